#!/usr/bin/env python3
"""How fast and how big the headless plays are.

Runs every headless play that ctest knows (the tests named story_headless_*, with the very
commands and environment ctest gives them), one at a time so that they do not slow each other,
in the release build and in the debug build (sanitizers), and prints for each its story time,
its wall time, how many times faster than the story it ran, and its peak resident memory. The
budgets of chapter one's play are checked at the end.

    bench/plays.py                      # both presets, builds first
    bench/plays.py --preset release     # one preset
    bench/plays.py --only chapter1      # plays whose test name holds "chapter1"
    bench/plays.py --cores 0,1          # as on a two-core machine (taskset)
    bench/plays.py --no-build           # measure the builds as they are

Exit status 1 when a play fails or a budget is missed.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (preset, test-name pattern, what is checked, the limit)
BUDGETS = [
    ("release", r"chapter1_1080x1920$", "speed", 20.0),  # at least 20 times faster than the story
    ("release", r"chapter1_1080x1920$", "rss", 150.0),  # peak RSS under 150 MB
    ("debug", r"chapter1_1080x1920$", "wall", 30.0),  # under 30 s of wall time
]


def preset_environment(preset):
    """The environment the test preset gives every test (sanitizer options and the like)."""
    with open(os.path.join(ROOT, "CMakePresets.json")) as f:
        presets = json.load(f)
    by_name = {p["name"]: p for p in presets.get("testPresets", [])}
    env = {}
    chain = []
    name = preset
    while name:
        p = by_name.get(name)
        if not p:
            break
        chain.append(p)
        inherits = p.get("inherits")
        name = inherits[0] if isinstance(inherits, list) else inherits
    for p in reversed(chain):
        env.update(p.get("environment", {}))
    return env


def headless_plays(preset):
    """The story_headless_* tests of a preset's build: name, command, environment, folder."""
    out = subprocess.run(["ctest", "--preset", preset, "--show-only=json-v1"], cwd=ROOT,
                         check=True, capture_output=True, text=True).stdout
    plays = []
    for t in json.loads(out)["tests"]:
        name = t["name"]
        if not name.startswith("story_headless_") or re.search(r"_(clear|setup)$", name):
            continue
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        env = dict(item.split("=", 1) for item in props.get("ENVIRONMENT", []))
        plays.append((name, t["command"], env, props.get("WORKING_DIRECTORY", ROOT)))
    return plays


def run_play(command, env, cwd, cores):
    """Runs one play; returns (exit status, story seconds or None, wall seconds, peak RSS in MB)."""
    if cores:
        command = ["taskset", "-c", cores] + command
    start = time.monotonic()
    proc = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    output = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.monotonic() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    match = re.search(r"passed: ([0-9.]+) s of story time", output)
    story = float(match.group(1)) if match else None
    if proc.returncode != 0:
        sys.stderr.write(output[-2000:])
    return proc.returncode, story, wall, usage.ru_maxrss / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--preset", choices=["release", "debug"], action="append")
    parser.add_argument("--only", default="", help="a pattern the test names must match")
    parser.add_argument("--cores", default="", help="CPU list for taskset, e.g. 0,1")
    parser.add_argument("--no-build", action="store_true")
    args = parser.parse_args()
    presets = args.preset or ["release", "debug"]

    results = {}
    failed = False
    print(f"{'play':42} {'preset':8} {'story s':>8} {'wall s':>8} {'x story':>8} {'peak MB':>8}")
    for preset in presets:
        if not args.no_build:
            subprocess.run(["cmake", "--preset", preset], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
            subprocess.run(["cmake", "--build", "--preset", preset], cwd=ROOT, check=True,
                           stdout=subprocess.DEVNULL)
        # The fixtures the plays need: fresh folders, a scratch copy of the assets.
        subprocess.run(["ctest", "--preset", preset, "-R", "^story_headless_.*_(clear|setup)$"], cwd=ROOT,
                       check=True, stdout=subprocess.DEVNULL)
        env = dict(os.environ)
        env.update(preset_environment(preset))
        for name, command, test_env, cwd in headless_plays(preset):
            if args.only and not re.search(args.only, name):
                continue
            status, story, wall, rss = run_play(command, {**env, **test_env}, cwd, args.cores)
            results[(preset, name)] = (story, wall, rss)
            speed = f"{story / wall:8.1f}" if story else "       -"
            story_text = f"{story:8.2f}" if story else "  failed"
            print(f"{name:42} {preset:8} {story_text} {wall:8.2f} {speed} {rss:8.0f}", flush=True)
            failed |= status != 0

    print()
    for preset, pattern, what, limit in BUDGETS:
        for (p, name), (story, wall, rss) in results.items():
            if p != preset or not re.search(pattern, name) or story is None:
                continue
            if what == "speed":
                value, ok, text = story / wall, story / wall >= limit, f"{story / wall:.1f}x the story's speed (at least {limit:g}x)"
            elif what == "rss":
                value, ok, text = rss, rss < limit, f"peak RSS {rss:.0f} MB (under {limit:g} MB)"
            else:
                value, ok, text = wall, wall < limit, f"{wall:.1f} s of wall time (under {limit:g} s)"
            print(f"{'ok  ' if ok else 'MISS'} {name} {preset}: {text}")
            failed |= not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
