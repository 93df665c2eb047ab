#!/usr/bin/env python3
"""Takes the replay and ghost pictures in docs/screenshots/: a replay of a three-lap race of
eight buses played back from its file with the replay bar on screen (1280x720 and a 19.5:9
phone's 2340x1080), and a time trial's second lap with the ghost of the first one ahead.

    python3 tools/make_replay_screenshots.py [path/to/omnibus]   # default build/debug

Each run uses a fresh preferences store of its own, so the pictures do not depend on whoever
ran the game before.
"""
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
OUT = ROOT / "docs" / "screenshots"


def run(*args):
    subprocess.run([str(a) for a in args], check=True, stdout=subprocess.DEVNULL)


def main():
    omnibus = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build" / "debug" / "src" / "app" / "omnibus"
    with tempfile.TemporaryDirectory() as folder:
        replay = pathlib.Path(folder) / "race.replay"
        run(omnibus, "race", "--laps", "3", "--opponents", "7", "--seed", "1", "--replay-out", replay)
        # Six seconds in, the pack pulls away from the grid past the first camera spot.
        for size in ["1280x720", "2340x1080"]:
            out = OUT / f"Replay-{size}.png"
            run(omnibus, "screenshot", "--replay", replay, "--at", "6", "--size", size, "--out", out)
            print(f"wrote {out.relative_to(ROOT)}")

        # The AI drives the time trial; at this point of the second lap the ghost of the first
        # one runs ahead of the player's bus.
        store = pathlib.Path(folder) / "prefs.db"
        for key, kind, value in [("uname", "string", "Alex"), ("RaceType", "string", "TimeTrial")]:
            run(omnibus, "prefs", "--prefs", store, "set", key, kind, value)
        out = OUT / "TimeTrial-ghost-1280x720.png"
        run(omnibus, "screenshot", "--scene", "GamePlay 1", "--ai-player", "--seconds", "175", "--frame-time", "0.02",
            "--seed", "1", "--prefs", store, "--out", out)
        print(f"wrote {out.relative_to(ROOT)}")


if __name__ == "__main__":
    main()
