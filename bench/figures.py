#!/usr/bin/env python3
"""Every speed and size figure the story has a budget for, measured the same way each time.

    taskset -c 2-14 bench/figures.py            # builds the release preset first
    taskset -c 2-14 bench/figures.py --no-build --runs 5
    taskset -c 2-14 bench/figures.py --no-build --tree ../other-checkout   # the same figures of another
    bench/figures.py --skip-chapter             # leaves out the long window play of chapter one

In the release build, on Mesa's software rasteriser; the starts and the scene load at each mode's
own default size (a headless run draws 1080 x 1920, a window is 540 x 960), chapter one's play at
the 1080 x 1920 its script is written for; the window figures in a real window on a virtual
display (an Xvfb this script starts and stops). The program says when its frames come
with --timings (app/timings.hpp); the start figures are timed from here, from starting the
process to reading its "first frame shown" line. Each figure is the median of --runs runs; where
two things are compared (a cold start and a warm one) their runs take turns.

  start        process start to the first home frame, headless (every frame drawn) and in a window,
               cold (Mesa's shader cache empty, as on the first run after a build) and warm
  scene load   home to chapter one in a window: from the start of the frame whose tap loads it to
               the end of the chapter's first frame (warm)
  frames       the longest frame after the first in a window, playing chapter one's playthrough
               from the home screen through the chapter and home again (warm)
  peak RSS     chapter one's headless play and the whole story's (bench/plays.py plays them)
  package      the size of the package, where the branch has tools/package/size.py

Exit status 1 when a figure misses its budget or a play fails.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import plays  # noqa: E402  (the headless plays: their commands, environment and peak memory)

ROOT = plays.ROOT
BUILD = os.path.join(ROOT, "build", "release")
STORY = os.path.join(BUILD, "app", "story")


def use_tree(root):
    """Measures the checkout at `root` (its release build and its ctest plays) instead of this one."""
    global ROOT, BUILD, STORY
    ROOT = plays.ROOT = os.path.abspath(root)
    BUILD = os.path.join(ROOT, "build", "release")
    STORY = os.path.join(BUILD, "app", "story")

# (figure, budget, unit): a figure holds when it is under its budget.
BUDGETS = {
    "start, headless, cold": (250, "ms"),
    "start, headless, warm": (250, "ms"),
    "start, window, cold": (250, "ms"),
    "start, window, warm": (250, "ms"),
    "scene load, home to chapter one": (100, "ms"),
    "longest frame, window, home and chapter one": (50, "ms"),
    "peak RSS, whole story, headless": (200, "MB"),
    "peak RSS, chapter one, headless": (150, "MB"),
    "package": (15, "MB"),
}

FIRST_FRAME = re.compile(r"^timings: first frame shown at ([0-9.]+) ms")
SCENE_SHOWN = re.compile(r'^timings: scene "([^"]*)" shown ([0-9.]+) ms after')
SCENE_FRAMES = re.compile(r'^timings: scene "([^"]*)": (\d+) frames, the longest ([0-9.]+) ms')


class Scratch:
    """Folders of one run: preferences, scripts, shader caches; removed at the end."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="story-figures-")
        self.count = 0

    def folder(self, name):
        self.count += 1
        path = os.path.join(self.root, f"{name}-{self.count}")
        os.makedirs(path)
        return path

    def script(self, name, text):
        path = os.path.join(self.root, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class VirtualDisplay:
    """An Xvfb of our own for the window runs, on a display number it picks itself."""

    def __init__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x2048x24",
                                      "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def environment(cache, display=None):
    env = dict(os.environ)
    env["MESA_SHADER_CACHE_DIR"] = cache
    env.pop("MESA_SHADER_CACHE_DISABLE", None)
    env["SDL_AUDIODRIVER"] = "dummy"  # the same mixing work everywhere, and no device's messages
    if display:
        env["DISPLAY"] = display
        env.pop("SDL_VIDEODRIVER", None)
    return env


def run_story(args, env, until=None):
    """Runs the program; returns (exit status, its output lines, ms from start to the first line
    matching `until`, or None)."""
    start = time.perf_counter()
    proc = subprocess.Popen([STORY] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines, seen = [], None
    for line in proc.stdout:
        if seen is None and until and until.match(line):
            seen = (time.perf_counter() - start) * 1000
        lines.append(line.rstrip("\n"))
    proc.wait()
    if proc.returncode != 0:
        sys.stderr.write("\n".join(lines[-20:]) + "\n")
    return proc.returncode, lines, seen


def start_figures(scratch, runs, display):
    """Cold and warm starts, headless and in a window, taking turns."""
    one_frame = scratch.script("one-frame.script", "wait 0.01\n")
    kinds = {
        "headless": ["--headless", "--draw-every-frame"],
        "window": [],
    }
    warm_cache = {kind: scratch.folder("warm-cache") for kind in kinds}
    for kind, args in kinds.items():  # fills each warm cache once before the first warm run
        run_story(args + ["--script", one_frame, "--data-dir", scratch.folder("data"), "--timings"],
                  environment(warm_cache[kind], display if kind == "window" else None))
    found = {f"start, {kind}, {heat}": [] for kind in kinds for heat in ("cold", "warm")}
    for _ in range(runs):
        for kind, args in kinds.items():
            for heat in ("cold", "warm"):
                cache = scratch.folder("cold-cache") if heat == "cold" else warm_cache[kind]
                env = environment(cache, display if kind == "window" else None)
                status, _, ms = run_story(
                    args + ["--script", one_frame, "--data-dir", scratch.folder("data"), "--timings"], env,
                    FIRST_FRAME)
                if status == 0 and ms is not None:
                    found[f"start, {kind}, {heat}"].append(ms)
                if heat == "cold":
                    shutil.rmtree(cache, ignore_errors=True)
    return found


def scene_load_figures(scratch, runs, display):
    """Home to chapter one in a window, warm: its taps from chapter one's playthrough."""
    script = scratch.script("to-chapter-one.script", "\n".join([
        "wait 1.5", "tap Canvas/home/panel/title/play", "wait 1.2", "tap Canvas/home/panel/chapters/scroll/list/1",
        "wait 0.5", 'tap "Canvas/home/panel/chp title/arrow"', "wait 1", "expect scene 1", ""]))
    cache = scratch.folder("load-cache")
    loads = []
    for i in range(runs + 1):  # the first fills the shader cache
        status, lines, _ = run_story(["--script", script, "--data-dir", scratch.folder("data"),
                                      "--timings"], environment(cache, display))
        shown = [float(m.group(2)) for m in map(SCENE_SHOWN.match, lines) if m and m.group(1) == "1"]
        if i > 0 and status == 0 and shown:
            loads.append(shown[0])
    return {"scene load, home to chapter one": loads}


def frame_figures(scratch, runs, display):
    """The longest frame of chapter one's playthrough in a window, warm, at the size it is written
    for (its drags and gates are laid out for a phone's 1080 x 1920)."""
    script = os.path.join(ROOT, "tests", "playthrough", "chapter1.script")
    size = ["--size", "1080x1920"]
    cache = scratch.folder("frames-cache")
    longest = []
    for i in range(runs + 1):  # the first fills the shader cache
        if i == 0:
            run_story(size + ["--script", script, "--data-dir", scratch.folder("data")], environment(cache, display))
            continue
        status, lines, _ = run_story(size + ["--script", script, "--data-dir", scratch.folder("data"), "--timings"],
                                     environment(cache, display))
        frames = [(m.group(1), float(m.group(3))) for m in map(SCENE_FRAMES.match, lines) if m]
        if status == 0 and frames:
            worst = max(frames, key=lambda f: f[1])
            print(f"  chapter one in a window: longest frame {worst[1]:.1f} ms (in \"{worst[0]}\")", flush=True)
            longest.append(worst[1])
    return {"longest frame, window, home and chapter one": longest}


def memory_figures(runs):
    """Peak RSS of the headless plays, as bench/plays.py measures them."""
    env = dict(os.environ)
    env.update(plays.preset_environment("release"))
    wanted = {"story_headless_whole_story": "peak RSS, whole story, headless",
              "story_headless_chapter1_1080x1920": "peak RSS, chapter one, headless"}
    found = {figure: [] for figure in wanted.values()}
    tests = {name: (command, test_env, cwd) for name, command, test_env, cwd in plays.headless_plays("release")}
    for _ in range(runs):
        for name, figure in wanted.items():
            if name not in tests:
                continue
            # Each play starts from fresh preferences and shots, as ctest gives it.
            subprocess.run(["ctest", "--preset", "release", "-R", f"^{name}_(clear|setup)$"], cwd=ROOT, check=True,
                           stdout=subprocess.DEVNULL)
            command, test_env, cwd = tests[name]
            status, story, _, rss = plays.run_play(command, {**env, **test_env}, cwd, "")
            if status == 0 and story is not None:
                found[figure].append(rss)
    return found


def package_figure():
    """The package's size, where the branch builds one; nothing where it does not."""
    size_tool = os.path.join(ROOT, "tools", "package", "size.py")
    if not os.path.exists(size_tool):
        return None
    built = subprocess.run(["cmake", "--build", "--preset", "release", "--target", "package"], cwd=ROOT,
                           stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
    if built.returncode != 0:
        return None
    out = subprocess.run([sys.executable, size_tool, os.path.join(BUILD, "package")], cwd=ROOT,
                         capture_output=True, text=True).stdout
    print(out, end="")
    total = re.search(r"(?im)^\s*total\D*([0-9.]+)\s*(k|M|G)i?B", out)
    if not total:
        return None
    scale = {"k": 1 / 1024, "M": 1, "G": 1024}[total.group(2)]
    return float(total.group(1)) * scale


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="runs of each figure (default 5)")
    parser.add_argument("--frame-runs", type=int, default=3,
                        help="window plays of chapter one for the longest frame (default 3)")
    parser.add_argument("--skip-chapter", action="store_true", help="leave out the window play of chapter one")
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("--tree", help="measure another checkout of the story (built the same way)")
    args = parser.parse_args()
    if args.tree:
        use_tree(args.tree)

    if not args.no_build:
        subprocess.run(["cmake", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", "--preset", "release"], cwd=ROOT, check=True, stdout=subprocess.DEVNULL)

    scratch = Scratch()
    display = VirtualDisplay()
    found = {}
    try:
        print("measuring the starts ...", flush=True)
        found.update(start_figures(scratch, args.runs, display.display))
        print("measuring the scene load ...", flush=True)
        found.update(scene_load_figures(scratch, args.runs, display.display))
        if not args.skip_chapter:
            print("playing chapter one in a window ...", flush=True)
            found.update(frame_figures(scratch, args.frame_runs, display.display))
        print("measuring the headless plays' memory ...", flush=True)
        found.update(memory_figures(max(1, min(args.runs, 3))))
    finally:
        display.stop()
        scratch.remove()
    package = package_figure()

    print()
    print(f"{'figure':46} {'median':>10} {'budget':>10}  holds  runs")
    missed = False
    for figure, (budget, unit) in BUDGETS.items():
        if figure == "package":
            values = [package] if package is not None else []
        else:
            values = found.get(figure, [])
        if figure not in found and figure != "package":
            print(f"{figure:46} {'not run':>10} {f'< {budget} {unit}':>10}")
            continue
        if not values:
            text = "not measured" if figure == "package" else "failed"
            print(f"{figure:46} {text:>10} {f'< {budget} {unit}':>10}")
            missed |= figure != "package"
            continue
        median = statistics.median(values)
        holds = median < budget
        missed |= not holds
        spread = " ".join(f"{v:.0f}" for v in values)
        print(f"{figure:46} {f'{median:.0f} {unit}':>10} {f'< {budget} {unit}':>10}  "
              f"{'yes' if holds else 'NO ':5}  {spread}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
