#!/usr/bin/env python3
"""Races many random races headless and reports every one that went wrong.

Each race is a separate `omnibus race` with a random type, laps, opponents, bus, difficulty and
seed. A race goes wrong when the process crashes (or exits with another code than 0 or 1), hangs
(no end within the wall-clock limit), does not end by its race-time cap, leaves a NaN or an
infinity in its results or events, or ends with a racer that neither finished nor is out.
The soak's own seed picks the races, so a run can be repeated race for race; every bad race is
printed as the command line that repeats it.
"""

import argparse
import concurrent.futures
import json
import math
import os
import random
import subprocess
import sys
import tempfile
import time
from collections import Counter, defaultdict

TYPES = ["Circuit", "LapKnockout", "TimeTrial", "SpeedTrap", "Checkpoints", "Elimination", "Drift"]
DIFFICULTIES = [None, "Easy", "Medium", "Hard"]


def pick_races(count, seed, vehicles, max_laps, max_opponents):
    rng = random.Random(seed)
    races = []
    for index in range(count):
        race = {
            "index": index,
            "type": rng.choice(TYPES),
            "laps": rng.randint(1, max_laps),
            "opponents": rng.randint(0, max_opponents),
            "vehicle": rng.choice(vehicles),
            "difficulty": rng.choice(DIFFICULTIES),
            "seed": rng.randrange(0, 1 << 62),
        }
        races.append(race)
    return races


def arguments(race):
    args = ["race", "--type", race["type"], "--laps", str(race["laps"]), "--opponents", str(race["opponents"]),
            "--vehicle", race["vehicle"], "--seed", str(race["seed"])]
    if race["difficulty"]:
        args += ["--difficulty", race["difficulty"]]
    return args


def not_finite(value):
    """A number JSON could not hold (written as null) or that is NaN or infinite."""
    return value is None or (isinstance(value, float) and not math.isfinite(value))


def judge(race, outcome, results_file, events_file):
    """What went wrong with one race, or None."""
    code, stderr = outcome
    if code == "hang":
        return "hang", "no end within the wall-clock limit"
    if code < 0 or code not in (0, 1):
        return "crash", f"exit {code}: {stderr.strip()[-400:]}"
    if code == 1:
        if "no end after" in stderr:
            return "did not end", stderr.strip()[-400:]
        return "failed", stderr.strip()[-400:]
    try:
        with open(results_file) as f:
            results = json.load(f)
    except (OSError, ValueError) as e:
        return "failed", f"no readable results: {e}"
    for racer in results["racers"]:
        for key in ("totalTime", "bestLap", "driftPoints", "speedRecord"):
            if not_finite(racer.get(key, 0)):
                return "nan", f"{racer['name']}: {key} is {racer.get(key)}"
    if not_finite(results.get("simulatedSeconds", 0)):
        return "nan", "simulatedSeconds is not finite"
    try:
        with open(events_file) as f:
            for number, line in enumerate(f, 1):
                if "NaN" in line or "Infinity" in line:
                    return "nan", f"event line {number}: {line.strip()[:200]}"
    except OSError:
        pass
    unfinished = [r["name"] for r in results["racers"] if not r["finished"] and not r["knockedOut"]]
    # A time trial ends when the player has driven the laps; it has no finish to reach.
    if unfinished and race["type"] != "TimeTrial":
        return "unfinished", "neither finished nor out: " + ", ".join(unfinished)
    return None


def run_one(omnibus, assets, race, workdir, wall_limit):
    results_file = os.path.join(workdir, f"race-{race['index']}.json")
    events_file = os.path.join(workdir, f"race-{race['index']}.jsonl")
    command = [omnibus] + arguments(race) + ["--assets", assets, "--json", results_file, "--events", events_file]
    start = time.monotonic()
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                              text=True, errors="replace", timeout=wall_limit)
        outcome = (done.returncode, done.stderr)
    except subprocess.TimeoutExpired:
        outcome = ("hang", "")
    wall = time.monotonic() - start
    verdict = judge(race, outcome, results_file, events_file)
    for name in (results_file, events_file):
        try:
            os.remove(name)
        except OSError:
            pass
    return race, verdict, wall


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--omnibus", required=True, help="the omnibus executable")
    parser.add_argument("--assets", required=True, help="the assets folder (buses are picked from it)")
    parser.add_argument("--races", type=int, default=1000)
    parser.add_argument("--jobs", type=int, default=3, help="races at a time")
    parser.add_argument("--seed", type=int, default=17, help="picks the races")
    parser.add_argument("--max-laps", type=int, default=3)
    parser.add_argument("--max-opponents", type=int, default=7)
    parser.add_argument("--wall-limit", type=float, default=900, help="seconds before a race counts as hung")
    args = parser.parse_args()

    vehicles = sorted(name[:-5] for name in os.listdir(os.path.join(args.assets, "resources", "PlayerVehicles"))
                      if name.endswith(".json"))
    races = pick_races(args.races, args.seed, vehicles, args.max_laps, args.max_opponents)
    verdicts = Counter()
    by_type = defaultdict(Counter)
    bad = []
    walls = []
    started = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="omnibus-soak-") as workdir:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            futures = [pool.submit(run_one, args.omnibus, args.assets, race, workdir, args.wall_limit) for race in races]
            for done, future in enumerate(concurrent.futures.as_completed(futures), 1):
                race, verdict, wall = future.result()
                walls.append(wall)
                kind = verdict[0] if verdict else "ok"
                verdicts[kind] += 1
                by_type[race["type"]][kind] += 1
                if verdict:
                    bad.append((race, verdict))
                    print(f"[{done}/{len(races)}] {kind}: omnibus {' '.join(arguments(race))}\n    {verdict[1]}",
                          flush=True)
                elif done % 50 == 0:
                    print(f"[{done}/{len(races)}] {dict(verdicts)}", flush=True)

    print(f"\n{len(races)} races in {time.monotonic() - started:.0f} s wall "
          f"(one race: median {sorted(walls)[len(walls) // 2]:.1f} s, longest {max(walls):.1f} s)")
    for kind in ("ok", "crash", "hang", "nan", "did not end", "unfinished", "failed"):
        print(f"  {kind:12} {verdicts[kind]}")
    print("by race type:")
    for race_type in TYPES:
        counts = by_type[race_type]
        print(f"  {race_type:12} " + ", ".join(f"{k} {v}" for k, v in sorted(counts.items())))
    print(f"{verdicts['ok']} passed, {len(races) - verdicts['ok']} failed")
    return 0 if not bad else 1


if __name__ == "__main__":
    sys.exit(main())
