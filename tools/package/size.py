#!/usr/bin/env python3
"""What a package or a web bundle weighs, by kind, beside its budget.

    python3 tools/package/size.py build/release/package    # a native build's package
    python3 tools/package/size.py build/web/site           # the web bundle (scripts/web)

A package (<build>/package: the story program and assets/) is told by kind: the program, the
pictures (the art) as JPEG and as PNG, the effect textures, the clips (music, quotes, sound effects; their format is said), the
fonts, the scenes, templates, shaders and the rest; its total stands beside the whole story's
budget of 15 MB. A web bundle is told by file, and assets.data by the kinds of the files inside it
(as assets.js lists them); story.wasm and story.js also gzipped, as a server sends them, the
wasm beside its budget of 1 MB gzipped. 1 MB is 1,000,000 bytes, 1 kB 1,000.
"""
import gzip
import json
import os
import sys

PACKAGE_BUDGET = 15_000_000
WASM_GZIPPED_BUDGET = 1_000_000
CLIP_FORMATS = {".wav": "WAV", ".ogg": "Ogg Vorbis"}
CLIP_KINDS = {"music": "music", "quotes": "quotes", "sfx": "sound effects"}
ORDER = ["program", "pictures, JPEG", "pictures, PNG", "effect textures, PNG", "music", "quotes", "sound effects", "fonts", "scenes",
         "templates", "shaders", "other"]


def kind_of(rel):
    """The kind of a file below an assets folder ('art/home/title.jpg' is 'pictures, JPEG')."""
    parts = rel.split("/")
    ext = os.path.splitext(rel)[1].lower()
    if ext == ".jpg":
        return "pictures, JPEG"
    if ext == ".png":
        return "pictures, PNG" if parts[0] == "art" else "effect textures, PNG"
    if ext in CLIP_FORMATS and len(parts) == 3 and parts[0] == "audio" and parts[1] in CLIP_KINDS:
        return CLIP_KINDS[parts[1]]
    if ext in (".ttf", ".otf"):
        return "fonts"
    if parts[0] in ("scenes", "templates", "shaders") and len(parts) > 1:
        return parts[0]
    return "other"


class Tally:
    def __init__(self):
        self.bytes, self.files, self.formats = {}, {}, {}

    def add(self, kind, size, rel=""):
        self.bytes[kind] = self.bytes.get(kind, 0) + size
        self.files[kind] = self.files.get(kind, 0) + 1
        fmt = CLIP_FORMATS.get(os.path.splitext(rel)[1].lower())
        if fmt and kind in CLIP_KINDS.values():
            self.formats.setdefault(kind, set()).add(fmt)

    def total(self):
        return sum(self.bytes.values())

    def lines(self, indent):
        for kind in ORDER:
            if kind not in self.bytes:
                continue
            label = f"{kind} ({self.files[kind]}"
            if kind in self.formats:
                label += ", " + " and ".join(sorted(self.formats[kind]))
            label += ")"
            yield f"{indent}{label:<34}{mb(self.bytes[kind]):>10}"


def mb(size):
    return f"{size / 1e6:.2f} MB" if size >= 100_000 else f"{size / 1e3:.1f} kB"


def budget(size, limit):
    if size <= limit:
        return f"budget {mb(limit)}: within, {mb(limit - size)} to spare"
    return f"budget {mb(limit)}: OVER by {mb(size - limit)}"


def gzipped(path):
    with open(path, "rb") as fh:
        return len(gzip.compress(fh.read(), compresslevel=9, mtime=0))


def package(folder):
    tally = Tally()
    assets = os.path.join(folder, "assets")
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            tally.add("program" if os.access(path, os.X_OK) else "other", os.path.getsize(path))
    for base, _, files in os.walk(assets):
        for f in files:
            path = os.path.join(base, f)
            rel = os.path.relpath(path, assets).replace(os.sep, "/")
            tally.add(kind_of(rel), os.path.getsize(path), rel)
    print(f"the package {folder}")
    for line in tally.lines("  "):
        print(line)
    total = tally.total()
    print(f"  {'in all':<34}{mb(total):>10}   the whole story's {budget(total, PACKAGE_BUDGET)}")


def packed_files(assets_js):
    """(path below /assets, size) of every file in assets.data, from the metadata assets.js holds."""
    with open(assets_js, encoding="utf-8") as fh:
        text = fh.read()
    at = text.rfind("loadPackage({")
    if at < 0:
        raise ValueError(f"{assets_js} holds no file list (loadPackage)")
    metadata, _ = json.JSONDecoder().raw_decode(text, at + len("loadPackage("))
    for f in metadata["files"]:
        name = f["filename"]
        yield name[len("/assets/"):] if name.startswith("/assets/") else name.lstrip("/"), f["end"] - f["start"]


def web(folder):
    print(f"the web bundle {folder}")
    data = os.path.join(folder, "assets.data")
    tally = Tally()
    for rel, size in packed_files(os.path.join(folder, "assets.js")):
        tally.add(kind_of(rel), size, rel)
    if tally.total() != os.path.getsize(data):
        raise ValueError(f"assets.js lists {tally.total()} bytes, assets.data holds {os.path.getsize(data)}")
    print(f"  {'assets.data':<34}{mb(os.path.getsize(data)):>10}")
    for line in tally.lines("    "):
        print(line)
    total = total_gzipped = os.path.getsize(data)
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if name == "assets.data" or not os.path.isfile(path):
            continue
        size = os.path.getsize(path)
        total += size
        line = f"  {name:<34}{mb(size):>10}"
        if name.endswith((".wasm", ".js", ".html")):
            packed = gzipped(path)
            total_gzipped += packed
            line += f", {mb(packed)} gzipped"
            if name == "story.wasm":
                line += f"   {budget(packed, WASM_GZIPPED_BUDGET)} gzipped"
        else:
            total_gzipped += size
        print(line)
    print(f"  {'in all':<34}{mb(total):>10}, {mb(total_gzipped)} with the code gzipped")


def main(argv):
    if not argv or argv[0] in ("-h", "--help"):
        print(__doc__.strip())
        return 0 if argv else 2
    for i, folder in enumerate(argv):
        if i:
            print()
        if os.path.isfile(os.path.join(folder, "assets.data")):
            web(folder)
        elif os.path.isdir(os.path.join(folder, "assets")):
            package(folder)
        else:
            print(f"size: {folder} is neither a package (no assets/) nor a web bundle (no assets.data)",
                  file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
