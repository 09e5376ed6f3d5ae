#!/usr/bin/env python3
"""Every speed and size figure the story has a budget for, measured the same way each time.

    taskset -c 2-14 bench/figures.py            # builds the release preset first
    taskset -c 2-14 bench/figures.py --no-build --runs 5
    taskset -c 2-14 bench/figures.py --no-build --against ../other-checkout   # in turns with another
    bench/figures.py --skip-chapter             # leaves out the long window play of chapter one

In the release build, on Mesa's software rasteriser; the starts and the scene load at each mode's
own default size (a headless run draws 1080 x 1920, a window is 540 x 960), chapter one's play at
the 1080 x 1920 its script is written for; the window figures in a real window on a virtual
display (an Xvfb this script starts and stops). The program says when its frames come
with --timings (app/timings.hpp); the start figures are timed from here, from starting the
process to reading its "first frame shown" line. Each figure is the median of --runs runs; where
two things are compared (a cold start and a warm one, this checkout and the one --against names)
their runs take turns.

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


def run_story(story, args, env, until=None):
    """Runs the program; returns (exit status, its output lines, ms from start to the first line
    matching `until`, or None)."""
    start = time.perf_counter()
    proc = subprocess.Popen([story] + args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    lines, seen = [], None
    for line in proc.stdout:
        if seen is None and until and until.match(line):
            seen = (time.perf_counter() - start) * 1000
        lines.append(line.rstrip("\n"))
    proc.wait()
    if proc.returncode != 0:
        sys.stderr.write("\n".join(lines[-20:]) + "\n")
    return proc.returncode, lines, seen


class Tree:
    """One checkout's release build, and what its runs keep from one to the next (the warm shader
    caches). Each *_round method measures one run of its figures into `found`."""

    KINDS = {"headless": ["--headless", "--draw-every-frame"], "window": []}

    def __init__(self, root, scratch, display):
        self.root = os.path.abspath(root)
        self.story = os.path.join(self.root, "build", "release", "app", "story")
        self.scratch = scratch
        self.display = display
        self.caches = {}
        self.found = {}

    def add(self, figure, value):
        self.found.setdefault(figure, []).append(value)

    def env(self, cache, window=True):
        return environment(cache, self.display if window else None)

    def warm_cache(self, name, warm_up):
        """A shader cache a first run filled, made the first time it is asked for."""
        if name not in self.caches:
            self.caches[name] = self.scratch.folder(name)
            warm_up(self.caches[name])
        return self.caches[name]

    def start_round(self):
        """Cold and warm starts, headless and in a window, one after the other."""
        one_frame = self.scratch.script("one-frame.script", "wait 0.01\n")
        for kind, args in self.KINDS.items():
            command = args + ["--script", one_frame, "--timings"]
            window = kind == "window"
            warm = self.warm_cache(f"start-{kind}", lambda cache: run_story(
                self.story, command + ["--data-dir", self.scratch.folder("data")], self.env(cache, window)))
            for heat in ("cold", "warm"):
                cache = self.scratch.folder("cold-cache") if heat == "cold" else warm
                status, _, ms = run_story(self.story, command + ["--data-dir", self.scratch.folder("data")],
                                          self.env(cache, window), FIRST_FRAME)
                if status == 0 and ms is not None:
                    self.add(f"start, {kind}, {heat}", ms)
                if heat == "cold":
                    shutil.rmtree(cache, ignore_errors=True)

    def load_round(self):
        """Home to chapter one in a window, warm: the taps of chapter one's playthrough."""
        script = self.scratch.script("to-chapter-one.script", "\n".join([
            "wait 1.5", "tap Canvas/home/panel/title/play", "wait 1.2",
            "tap Canvas/home/panel/chapters/scroll/list/1", "wait 0.5", 'tap "Canvas/home/panel/chp title/arrow"',
            "wait 1", "expect scene 1", ""]))
        command = ["--script", script, "--timings"]
        cache = self.warm_cache("load", lambda cache: run_story(
            self.story, command + ["--data-dir", self.scratch.folder("data")], self.env(cache)))
        status, lines, _ = run_story(self.story, command + ["--data-dir", self.scratch.folder("data")],
                                     self.env(cache))
        shown = [float(m.group(2)) for m in map(SCENE_SHOWN.match, lines) if m and m.group(1) == "1"]
        if status == 0 and shown:
            self.add("scene load, home to chapter one", shown[0])

    def frame_round(self):
        """The longest frame of chapter one's playthrough in a window, warm, at the size it is
        written for (its drags and gates are laid out for a phone's 1080 x 1920)."""
        script = os.path.join(self.root, "tests", "playthrough", "chapter1.script")
        command = ["--size", "1080x1920", "--script", script]
        cache = self.warm_cache("frames", lambda cache: run_story(
            self.story, command + ["--data-dir", self.scratch.folder("data")], self.env(cache)))
        status, lines, _ = run_story(self.story, command + ["--data-dir", self.scratch.folder("data"), "--timings"],
                                     self.env(cache))
        frames = [(m.group(1), float(m.group(3))) for m in map(SCENE_FRAMES.match, lines) if m]
        if status == 0 and frames:
            worst = max(frames, key=lambda f: f[1])
            print(f"  {self.root}: chapter one in a window, longest frame {worst[1]:.1f} ms (in \"{worst[0]}\")",
                  flush=True)
            self.add("longest frame, window, home and chapter one", worst[1])

    def memory_round(self):
        """Peak RSS of the headless plays, as bench/plays.py measures them, each from fresh folders."""
        plays.ROOT = self.root
        env = dict(os.environ)
        env.update(plays.preset_environment("release"))
        wanted = {"story_headless_whole_story": "peak RSS, whole story, headless",
                  "story_headless_chapter1_1080x1920": "peak RSS, chapter one, headless"}
        tests = {name: (command, test_env, cwd) for name, command, test_env, cwd in plays.headless_plays("release")}
        for name, figure in wanted.items():
            if name not in tests:
                continue
            subprocess.run(["ctest", "--preset", "release", "-R", f"^{name}_(clear|setup)$"], cwd=self.root,
                           check=True, stdout=subprocess.DEVNULL)
            command, test_env, cwd = tests[name]
            status, story, _, rss = plays.run_play(command, {**env, **test_env}, cwd, "")
            if status == 0 and story is not None:
                self.add(figure, rss)


def package_figure(root):
    """The package's size, where the branch builds one; nothing where it does not."""
    size_tool = os.path.join(root, "tools", "package", "size.py")
    if not os.path.exists(size_tool):
        return None
    built = subprocess.run(["cmake", "--build", "--preset", "release", "--target", "package"], cwd=root,
                           stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
    if built.returncode != 0:
        return None
    out = subprocess.run([sys.executable, size_tool, os.path.join(root, "build", "release", "package")], cwd=root,
                         capture_output=True, text=True).stdout
    print(out, end="")
    total = re.search(r"(?im)^\s*total\D*([0-9.]+)\s*(k|M|G)i?B", out)
    if not total:
        return None
    scale = {"k": 1 / 1024, "M": 1, "G": 1024}[total.group(2)]
    return float(total.group(1)) * scale


def report(figure, values, budget, unit):
    """One table cell: the median, or why there is none."""
    if not values:
        return "not measured" if figure == "package" else "failed", None
    median = statistics.median(values)
    return f"{median:.0f} {unit}", median < budget


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="runs of each figure (default 5)")
    parser.add_argument("--frame-runs", type=int, default=3,
                        help="window plays of chapter one for the longest frame (default 3)")
    parser.add_argument("--skip-chapter", action="store_true", help="leave out the window play of chapter one")
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("--against", help="another checkout, built the same way, measured in turns with this one")
    args = parser.parse_args()
    roots = [ROOT] + ([os.path.abspath(args.against)] if args.against else [])

    if not args.no_build:
        for root in roots:
            subprocess.run(["cmake", "--preset", "release"], cwd=root, check=True, stdout=subprocess.DEVNULL)
            subprocess.run(["cmake", "--build", "--preset", "release"], cwd=root, check=True,
                           stdout=subprocess.DEVNULL)

    scratch = Scratch()
    display = VirtualDisplay()
    trees = [Tree(root, scratch, display.display) for root in roots]
    try:
        # Each run of a figure goes to every tree in turn, so that a busy machine weighs on all alike.
        print("measuring the starts ...", flush=True)
        for _ in range(args.runs):
            for tree in trees:
                tree.start_round()
        print("measuring the scene load ...", flush=True)
        for _ in range(args.runs):
            for tree in trees:
                tree.load_round()
        if not args.skip_chapter:
            print("playing chapter one in a window ...", flush=True)
            for _ in range(args.frame_runs):
                for tree in trees:
                    tree.frame_round()
        print("measuring the headless plays' memory ...", flush=True)
        for _ in range(max(1, min(args.runs, 3))):
            for tree in trees:
                tree.memory_round()
    finally:
        display.stop()
        scratch.remove()
    for tree in trees:
        size = package_figure(tree.root)
        if size is not None:
            tree.add("package", size)

    print()
    header = f"{'figure':46} {'median':>12} {'budget':>10}  holds  runs"
    if len(trees) > 1:
        header += f"   | {os.path.basename(trees[1].root)}: median, holds, runs"
    print(header)
    missed = False
    for figure, (budget, unit) in BUDGETS.items():
        if figure.startswith("longest frame") and args.skip_chapter:
            print(f"{figure:46} {'not run':>12} {f'< {budget} {unit}':>10}")
            continue
        cells = []
        for i, tree in enumerate(trees):
            values = tree.found.get(figure, [])
            text, holds = report(figure, values, budget, unit)
            if i == 0 and figure != "package":
                missed |= holds is not True
            mark = "" if holds is None else "yes" if holds else "NO"
            cells.append((text, mark, " ".join(f"{v:.0f}" for v in values)))
        text, mark, spread = cells[0]
        line = f"{figure:46} {text:>12} {f'< {budget} {unit}':>10}  {mark:5}  {spread}"
        if len(cells) > 1:
            line += f"   | {cells[1][0]}, {cells[1][1] or '-'}, {cells[1][2]}"
        print(line)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
