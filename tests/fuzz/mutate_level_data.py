#!/usr/bin/env python3
"""Random mutations of the shipped scenes and templates, each run through the game.

Every mutation changes one thing in one file of a copy of assets/ (a number made extreme, a
value of another kind, a key dropped or misspelt, a string made huge, hostile or a path that
climbs out, nesting piled deep, the bytes cut short or flipped) and runs the command that
loads it. A run passes when the game either accepts the file (exit 0) or rejects it with exit 1
and exactly one message on stderr that names the file; anything else (a crash, a sanitizer
report, an abort, a hang, a second message) is reported with the mutation that caused it.
Run it with an ASan/UBSan build of omnibus (cmake --preset asan).
"""

import argparse
import concurrent.futures
import copy
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time
from collections import Counter

SCENES = ["TestTrack", "GamePlay 1"]
# Templates and the command that loads them: the race scene's opponents and the test track's
# racers are loaded with their scenes; the player's bus by `race` before it starts.
TEMPLATES = {
    "resources/TestRacers/PlayerBus.json": "TestTrack",
    "resources/TestRacers/OpponentCoach.json": "TestTrack",
    "resources/TestRacers/OpponentMinibus.json": "TestTrack",
    "resources/Opponents/Coach.json": "GamePlay 1",
    "resources/Opponents/Minibus.json": "GamePlay 1",
    "resources/Effects/TyreSmoke.json": "GamePlay 1",
    "resources/HUD/RacerName.json": "GamePlay 1",
    "resources/PlayerVehicles/CityBus.json": "race",
    "resources/PlayerVehicles/DoubleDecker.json": "race",
}

EXTREME_NUMBERS = ["0", "-1", "1e39", "-1e39", "1e30", "1e999", "-1e999", "2147483647", "-2147483648",
                   "4294967303", "9223372036854775807", "18446744073709551616", "1e-45", "0.5", "1e300"]
HOSTILE_STRINGS = ["", "heavy", "../../../../etc/passwd", "/etc/passwd", "a\u0000b", "x" * 1_000_000,
                   "Nonexistent/Thing", "Track/Missing/Path", "\u00e9\u00e8\ud83d\ude8c", "#zzzzzz", "Circuit"]


def walk(value, path=()):
    """Every (path, value) inside a JSON document."""
    yield path, value
    if isinstance(value, dict):
        for key, child in value.items():
            yield from walk(child, path + (key,))
    elif isinstance(value, list):
        for index, child in enumerate(value):
            yield from walk(child, path + (index,))


def get(document, path):
    for step in path:
        document = document[step]
    return document


def put(document, path, value):
    if not path:
        return value
    get(document, path[:-1])[path[-1]] = value
    return document


def deep(levels, inner):
    text = inner
    for _ in range(levels):
        text = "[" + text + "]"
    return text


MARK = "\u2603MUTATION\u2603"  # stands in for raw JSON text spliced in after dumping


def mutate_json(rng, document, own_name):
    """One structured change; returns (text, what was done)."""
    places = list(walk(document))
    path, value = rng.choice(places)
    where = "/".join(str(p) for p in path) or "(root)"
    kind = rng.randrange(9)
    raw = None
    if kind == 0:
        numbers = [(p, v) for p, v in places if isinstance(v, (int, float)) and not isinstance(v, bool)]
        if numbers:
            path, value = rng.choice(numbers)
            where = "/".join(str(p) for p in path)
        raw = rng.choice(EXTREME_NUMBERS)
        what = f"{where} = {raw}"
    elif kind == 1:
        raw = rng.choice(['"heavy"', "[]", "{}", "null", "true", "[1, 2]", '{"type": "Nope"}', "-0"])
        what = f"{where} = {raw}"
    elif kind == 2 and path:
        parent = get(document, path[:-1])
        if isinstance(parent, dict):
            del parent[path[-1]]
        else:
            del parent[path[-1]]
        what = f"removed {where}"
    elif kind == 3:
        dicts = [(p, v) for p, v in places if isinstance(v, dict) and v]
        p, d = rng.choice(dicts)
        key = rng.choice(list(d))
        d[key[:-1] + "x" if key else "x"] = d.pop(key)
        what = f"renamed {'/'.join(map(str, p + (key,)))}"
    elif kind == 4:
        strings = [(p, v) for p, v in places if isinstance(v, str)]
        if strings:
            path, value = rng.choice(strings)
            where = "/".join(str(p) for p in path)
        replacement = rng.choice(HOSTILE_STRINGS + [own_name])
        document = put(document, path, replacement)
        what = f"{where} = {json.dumps(replacement)[:60]}"
    elif kind == 5:
        raw = deep(rng.choice([600, 5000, 100000]), "1")
        what = f"{where} = a list nested {raw.count('[')} deep"
    elif kind == 6:
        objects = [(p, v) for p, v in places if isinstance(v, dict) and "name" in v]
        if objects:
            p, entry = rng.choice(objects)
            levels = rng.choice([50, 200, 3000])
            raw = '{"name": "Link", "children": [' * levels + '{"name": "Link"}' + "]}" * levels
            entry.setdefault("children", []).append(MARK)
            path = None  # already in place
            what = f"a child chain {levels} deep under {'/'.join(map(str, p))}"
        else:
            what = "nothing to chain"
    elif kind == 7:
        vectors = [(p, v) for p, v in places if isinstance(v, list) and v and all(isinstance(x, (int, float)) for x in v)]
        if vectors:
            path, value = rng.choice(vectors)
            where = "/".join(str(p) for p in path)
        raw = "[" + ", ".join(rng.choice(["1e30", "1e39", "-1e30", "0", "1e5"]) for _ in range(rng.choice([1, 3, 4]))) + "]"
        what = f"{where} = {raw}"
    else:
        components = [(p, v) for p, v in places if isinstance(v, dict) and "type" in v]
        if components:
            p, c = rng.choice(components)
            c["type"] = rng.choice(["RaceManager", "BoxCollider", "Rigidbody", "Car_Controller", "WheelCollider",
                                    "Image", "AudioSource", "ParticleEmitter", "Terrain"])
            what = f"{'/'.join(map(str, p))} became a {c['type']}"
        else:
            what = "no component"
    if raw is not None and path is not None:
        document = put(document, path, MARK)
    text = json.dumps(document, ensure_ascii=rng.random() < 0.5)
    if raw is not None:
        text = text.replace(json.dumps(MARK, ensure_ascii=True), raw, 1).replace(json.dumps(MARK, ensure_ascii=False), raw, 1)
    return text, what


def mutate_bytes(rng, data):
    kind = rng.randrange(3)
    if kind == 0 and data:
        at = rng.randrange(len(data))
        return data[:at], f"cut at byte {at}"
    if kind == 1 and data:
        at = rng.randrange(len(data))
        return data[:at] + bytes([rng.randrange(256)]) + data[at + 1:], f"byte {at} changed"
    at = rng.randrange(len(data) + 1)
    noise = bytes(rng.randrange(256) for _ in range(rng.randint(1, 16)))
    return data[:at] + noise + data[at:], f"{len(noise)} bytes put in at {at}"


def pick(rng, index):
    if rng.random() < 0.45:
        scene = rng.choice(SCENES)
        return f"scenes/{scene}.json", scene
    relative = rng.choice(list(TEMPLATES))
    return relative, TEMPLATES[relative]


def command_for(omnibus, assets, target, prefs, relative):
    common = ["--assets", assets, "--prefs", prefs]
    if target == "race":
        vehicle = os.path.splitext(os.path.basename(relative))[0]
        return [omnibus, "race", "--laps", "1", "--opponents", "1", "--vehicle", vehicle, "--seed", "1"] + common
    return [omnibus, "run", "--headless", "--scene", target, "--frames", "120", "--seed", "1"] + common


def display_name(relative):
    return os.path.basename(relative) if relative.startswith("scenes/") else relative


def judge(outcome, relative):
    code, stderr = outcome
    if code == "hang":
        return "hang"
    if "ERROR: AddressSanitizer" in stderr or "runtime error:" in stderr or "LeakSanitizer" in stderr:
        return "sanitizer"
    if code not in (0, 1):
        return "crash"
    if code == 0:
        return "accepted"
    lines = [line for line in stderr.splitlines() if line.strip()]
    if len(lines) != 1:
        return "rejected, not one message"
    if display_name(relative) not in lines[0]:
        return "rejected, file not named"
    return "rejected"


def worker_run(args, mutation, workdir):
    """Applies one mutation to this worker's copy of the assets, runs it, puts the file back."""
    index, relative, target, text_or_bytes, what = mutation
    assets = os.path.join(workdir, "assets")
    file = os.path.join(assets, relative)
    with open(file, "rb") as f:
        original = f.read()
    with open(file, "wb") as f:
        f.write(text_or_bytes)
    prefs = os.path.join(workdir, "prefs.db")
    command = command_for(args.omnibus, assets, target, prefs, relative)
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              timeout=args.wall_limit, env=dict(os.environ, ALSOFT_DRIVERS="null"))
        outcome = (done.returncode, done.stderr.decode("utf-8", "replace"))
    except subprocess.TimeoutExpired:
        outcome = ("hang", "")
    finally:
        with open(file, "wb") as f:
            f.write(original)
        for name in os.listdir(workdir):
            if name.startswith("prefs.db"):
                os.remove(os.path.join(workdir, name))
    return index, relative, what, judge(outcome, relative), outcome


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--omnibus", required=True, help="an omnibus built with the sanitizers")
    parser.add_argument("--assets", required=True)
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--wall-limit", type=float, default=300)
    parser.add_argument("--keep", help="a folder to keep every failing mutated file in")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    mutations = []
    for index in range(args.count):
        relative, target = pick(rng, index)
        with open(os.path.join(args.assets, relative), "rb") as f:
            data = f.read()
        if rng.random() < 0.2:
            changed, what = mutate_bytes(rng, data)
        else:
            own = os.path.splitext(relative[len("resources/"):])[0] if relative.startswith("resources/") else "Missing"
            text, what = mutate_json(rng, json.loads(data), own)
            changed = text.encode("utf-8", "surrogatepass")
        mutations.append((index, relative, target, changed, what))

    verdicts = Counter()
    failures = []
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="omnibus-mutate-") as root:
        workdirs = []
        for k in range(args.jobs):
            workdir = os.path.join(root, f"worker-{k}")
            shutil.copytree(args.assets, os.path.join(workdir, "assets"))
            workdirs.append(workdir)
        free = list(workdirs)
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            pending = {}
            queue = list(mutations)
            done_count = 0
            while queue or pending:
                while queue and free:
                    workdir = free.pop()
                    pending[pool.submit(worker_run, args, queue.pop(0), workdir)] = workdir
                finished, _ = concurrent.futures.wait(pending, return_when=concurrent.futures.FIRST_COMPLETED)
                for future in finished:
                    free.append(pending.pop(future))
                    index, relative, what, verdict, outcome = future.result()
                    done_count += 1
                    verdicts[verdict] += 1
                    if verdict not in ("accepted", "rejected"):
                        failures.append((index, relative, what, verdict, outcome))
                        print(f"[{done_count}] {verdict}: {relative}: {what}\n    exit {outcome[0]}: "
                              f"{outcome[1].strip()[-600:]}", flush=True)
                        if args.keep:
                            os.makedirs(args.keep, exist_ok=True)
                            with open(os.path.join(args.keep, f"{index}-{os.path.basename(relative)}"), "wb") as f:
                                f.write(mutations[index][3])
                    elif done_count % 50 == 0:
                        print(f"[{done_count}/{len(mutations)}] {dict(verdicts)}", flush=True)

    print(f"\n{len(mutations)} mutations in {time.monotonic() - started:.0f} s")
    for verdict, count in sorted(verdicts.items()):
        print(f"  {verdict:28} {count}")
    passed = verdicts["accepted"] + verdicts["rejected"]
    print(f"{passed} passed, {len(mutations) - passed} failed")
    return 0 if not failures else 1


if __name__ == "__main__":
    sys.exit(main())
