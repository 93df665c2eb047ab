"""Pictures of the game taken the way a player gets there: for each shot, a fresh preferences
store of its own with the values given, a UI script played by `omnibus screenshot`, and the last
frame written to docs/screenshots/NAME-SIZE.png, at 1280x720 and at a 19.5:9 phone's 2340x1080.
"""
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "docs" / "screenshots"
SIZES = ["1280x720", "2340x1080"]


def omnibus_from_args():
    """The game binary named on the command line, else the debug build's."""
    return pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "build" / "debug" / "src" / "app" / "omnibus"


def take(shots, omnibus=None):
    """`shots`: (name, scene, stored values {key: (type, value)}, script steps, seed)."""
    omnibus = omnibus or omnibus_from_args()
    for name, scene, prefs, steps, seed in shots:
        for size in SIZES:
            with tempfile.TemporaryDirectory() as folder:
                store = str(pathlib.Path(folder) / "prefs.db")
                for key, (kind, value) in prefs.items():
                    subprocess.run([omnibus, "prefs", "--prefs", store, "set", key, kind, value], check=True,
                                   stdout=subprocess.DEVNULL)
                script = pathlib.Path(folder) / "shot.txt"
                script.write_text("\n".join(steps) + "\n")
                out = OUT / f"{name}-{size}.png"
                subprocess.run([omnibus, "screenshot", "--scene", scene, "--script", str(script), "--size", size,
                                "--prefs", store, "--out", str(out), "--seed", seed], check=True,
                               stdout=subprocess.DEVNULL)
                print(f"wrote {out.relative_to(ROOT)}")
