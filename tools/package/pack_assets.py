#!/usr/bin/env python3
"""The package's assets (what a phone build carries, and what the web bundle holds), made from a
build's staged assets folder.

What the story loads, and nothing of the sources beside it: the SVG art, the music and sound
descriptions, the speech texts and the demo's script stay behind. Of the art (art/, the pictures
drawn from the SVG sources), every picture whose pixels are all opaque becomes a JPEG (cjpeg; the
engine takes NAME.jpg where there is no NAME.png), every other one has its colours quantised by
pngquant (kept as it was where that would not be smaller or good enough). The effect textures
beside the art are data more than pictures (crack masks one to a channel, alpha included, offsets
and noise that shaders read as numbers): any lossy form would change what the effects draw, so
they are copied exactly, as the build wrote them. The fonts the scenes and templates name, and
the engine's default, come from the system's font folders into fonts/, where the engine looks
first; the engine's fallback font, for characters the story's fonts lack, only when the scenes or
templates hold text beyond ASCII (the story's fonts cover ASCII). Clips are packed as they are.

Only what changed since the last run (a source, the packer, its picture tool) is made again, and
files whose source is gone are removed. When anything changed, the stamp file is touched: the web
build packs the folder again after that.

usage: pack_assets.py --assets DIR --out DIR --stamp FILE --picture-tool PATH --cjpeg PATH --pngquant PATH
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

# Where the engine finds fonts that are not among the assets (engine/render/font.cpp), and the
# names it asks for whatever the scenes say (FontLibrary::defaultName and fallbackName).
SYSTEM_FONT_DIRS = ["/usr/share/fonts/truetype/comfortaa", "/usr/share/fonts/truetype/dejavu"]
DEFAULT_FONT, FALLBACK_FONT = "Comfortaa-Regular", "DejaVuSans"
CLIPS = (".wav", ".ogg")
JPEG_QUALITY = "82"
PNGQUANT_QUALITY = "90-90"


def is_source(rel):
    """Whether a staged file is a source the build made something from, not content."""
    parts = rel.split("/")
    if rel.endswith(".svg"):
        return True
    if parts[0] == "demo":
        return True
    # audio/KIND/NAME.*: only the clips; audio/mixer.json and the like are content.
    if parts[0] == "audio" and len(parts) > 2 and not rel.endswith(CLIPS):
        return True
    return False


def fonts_named(assets):
    """The fonts the story asks for: those its scenes and templates name, the default, and the
    fallback where their text goes beyond ASCII."""
    names = {DEFAULT_FONT}
    for folder in ("scenes", "templates"):
        for base, _, files in os.walk(os.path.join(assets, folder)):
            for f in files:
                if f.endswith(".json"):
                    with open(os.path.join(base, f), encoding="utf-8") as fh:
                        text = fh.read()
                    names.update(re.findall(r'"font"\s*:\s*"([^"]+)"', text))
                    if not text.isascii():
                        names.add(FALLBACK_FONT)
    return sorted(names)


def find_font(assets, name):
    """The file the engine would read for a font name (FontLibrary::resolve)."""
    for stem in (name, name + "-Regular"):
        for path in (os.path.join(assets, stem + ".ttf"), os.path.join(assets, "fonts", stem + ".ttf")):
            if os.path.isfile(path):
                return path
        for folder in SYSTEM_FONT_DIRS:
            path = os.path.join(folder, os.path.basename(stem) + ".ttf")
            if os.path.isfile(path):
                return path
    return None


def up_to_date(source, out, rules):
    """Whether OUT was made from SOURCE as it is now, by the rules as they are now: a packer or a
    picture tool newer than OUT (a quality changed, a kind of file packed otherwise) makes it again."""
    return os.path.exists(out) and os.path.getmtime(out) >= max(os.path.getmtime(source), rules)


def copy(source, out):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    shutil.copyfile(source, out)


def picture(source, stem, tool, cjpeg, pngquant):
    """Makes STEM.jpg or STEM.png from a PNG; returns the path made."""
    os.makedirs(os.path.dirname(stem), exist_ok=True)
    jpg, png, ppm = stem + ".jpg", stem + ".png", stem + ".ppm"
    done = subprocess.run([tool, source, ppm], stderr=subprocess.PIPE, text=True)
    if done.returncode == 0:
        # Baseline with optimised tables: smaller than progressive for these pictures, and quicker
        # for the engine to decode.
        encoded = subprocess.run([cjpeg, "-quality", JPEG_QUALITY, "-optimize", "-outfile", jpg, ppm],
                                 stderr=subprocess.PIPE, text=True)
        os.remove(ppm)
        if encoded.returncode != 0:
            raise RuntimeError(encoded.stderr.strip() or f"{cjpeg} failed on {source}")
        return jpg
    if done.returncode != 3:
        raise RuntimeError(done.stderr.strip() or f"{tool} failed on {source}")
    # 98: it would not be smaller, 99: not good enough at that quality. Either way, the original.
    done = subprocess.run([pngquant, "--quality", PNGQUANT_QUALITY, "--speed", "3", "--strip",
                           "--skip-if-larger", "--force", "--output", png, source],
                          stderr=subprocess.PIPE, text=True)
    if done.returncode == 0:
        return png
    if done.returncode not in (98, 99):
        raise RuntimeError(done.stderr.strip() or f"pngquant failed on {source}")
    copy(source, png)
    return png


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--assets", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--stamp", required=True)
    parser.add_argument("--picture-tool", required=True)
    parser.add_argument("--cjpeg", required=True)
    parser.add_argument("--pngquant", required=True)
    args = parser.parse_args()
    assets, out = os.path.abspath(args.assets), os.path.abspath(args.out)
    for tool, package in ((args.cjpeg, "libjpeg-turbo-progs"), (args.pngquant, "pngquant")):
        if not os.path.exists(tool):
            print(f"pack_assets: no {tool} (Debian's {package}): scripts/install-deps installs it", file=sys.stderr)
            return 1

    wanted = {}  # output path -> (kind, source)
    for base, dirs, files in os.walk(assets):
        dirs.sort()
        for f in sorted(files):
            source = os.path.join(base, f)
            rel = os.path.relpath(source, assets).replace(os.sep, "/")
            if is_source(rel):
                continue
            if rel.endswith(".png") and rel.startswith("art/"):
                stem = os.path.join(out, rel[:-4])
                wanted[stem] = ("picture", source)
            else:
                wanted[os.path.join(out, rel)] = ("copy", source)
    missing = []
    for name in fonts_named(assets):
        path = find_font(assets, name)
        if path is None:
            missing.append(name)
        elif not path.startswith(assets + os.sep):
            wanted[os.path.join(out, "fonts", os.path.basename(path))] = ("copy", path)
    if missing:
        print("pack_assets: no font file for " + ", ".join(missing) + " (looked in the assets and " +
              ", ".join(SYSTEM_FONT_DIRS) + ")", file=sys.stderr)
        return 1

    rules = max(os.path.getmtime(p) for p in (os.path.abspath(__file__), args.picture_tool))
    made = set()
    changed = False
    jobs = int(os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or len(os.sched_getaffinity(0)))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        pending = {}
        for target, (kind, source) in wanted.items():
            if kind == "copy":
                made.add(target)
                if not up_to_date(source, target, rules):
                    copy(source, target)
                    changed = True
                continue
            done = [p for p in (target + ".jpg", target + ".png") if up_to_date(source, p, rules)]
            if done:
                made.add(done[0])
                continue
            pending[pool.submit(picture, source, target, args.picture_tool, args.cjpeg, args.pngquant)] = target
        for future in concurrent.futures.as_completed(pending):
            try:
                made.add(future.result())
            except RuntimeError as e:
                print(f"pack_assets: {e}", file=sys.stderr)
                return 1
            changed = True

    # Whatever is not made from a source now is gone from the bundle too (a picture that turned
    # opaque leaves its old PNG, a removed scene its file).
    for base, dirs, files in os.walk(out, topdown=False):
        for f in files:
            path = os.path.join(base, f)
            if path not in made:
                os.remove(path)
                changed = True
        if base != out and not os.listdir(base):
            os.rmdir(base)
    stamp = args.stamp
    if changed or not os.path.exists(stamp):
        with open(stamp, "w") as fh:
            fh.write("packed\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
