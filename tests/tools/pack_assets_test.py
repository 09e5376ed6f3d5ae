#!/usr/bin/env python3
"""The package's packer (tools/package/pack_assets.py) on a small assets folder of its own: what
lands in the package and in what form, and what a second run makes again or takes away.

usage: pack_assets_test.py --picture-tool PATH --picture-diff PATH --cjpeg PATH --pngquant PATH --work DIR
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import time
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PACKER = os.path.join(HERE, "..", "..", "tools", "package", "pack_assets.py")
ARGS = None


def write_png(path, width, height, pixel):
    """An 8-bit RGBA PNG whose pixel (x, y) is pixel(x, y) = (r, g, b, a)."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as fh:
        fh.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
                 chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)


def files_below(folder):
    return sorted(os.path.relpath(os.path.join(base, f), folder).replace(os.sep, "/")
                  for base, _, names in os.walk(folder) for f in names)


# A sky: smooth gradients, where blocks and banding would show first.
def sky(x, y):
    return (40 + x, 90 + y, 200 - x // 2, 255)


# A round stamp on nothing, with more colours than a palette holds: the transparency must survive
# packing, and the colours stay close.
def stamp(x, y):
    inside = (x - 32) ** 2 + (y - 32) ** 2 < 24 ** 2
    return (220 - 2 * y, 60 + 2 * x, 40 + x + y, 255 if inside else 0)


# An effect texture: masks in every channel, alpha included, that a shader reads as numbers; most of
# it has alpha 0 with colours that still count. Few values, so that a palette would hold it all.
def masks(x, y):
    return ((x % 3) * 127, (y % 3) * 127, ((x + y) % 3) * 127, 255 if (x + y) % 7 == 0 else 0)


class PackAssets(unittest.TestCase):
    def setUp(self):
        self.work = os.path.join(ARGS.work, self.id().split(".")[-1])
        shutil.rmtree(self.work, ignore_errors=True)
        self.assets = os.path.join(self.work, "assets")
        self.out = os.path.join(self.work, "package", "assets")
        self.stamp = os.path.join(self.work, "package.stamp")
        a = self.assets
        write_png(os.path.join(a, "art", "sky.png"), 96, 64, sky)
        write_png(os.path.join(a, "art", "stamp.png"), 64, 64, stamp)
        write_png(os.path.join(a, "Cracks.png"), 64, 64, masks)
        write(os.path.join(a, "art", "sky.svg"), "<svg/>")
        write(os.path.join(a, "scenes", "home.json"), '{"nodes": [{"components": [{"type": "Text", "font": "DejaVuSans-Bold"}]}]}')
        write(os.path.join(a, "audio", "mixer.json"), "{}")
        write(os.path.join(a, "audio", "music", "home.json"), "{}")
        write(os.path.join(a, "audio", "quotes", "chapter1.txt"), "words")
        write(os.path.join(a, "demo", "tour.script"), "shot tour")
        with open(os.path.join(a, "audio", "music", "home.ogg"), "wb") as fh:
            fh.write(b"OggS" + bytes(range(256)) * 4)

    def pack(self, picture_tool=None):
        return subprocess.run([sys.executable, PACKER, "--assets", self.assets, "--out", self.out,
                               "--stamp", self.stamp, "--picture-tool", picture_tool or ARGS.picture_tool,
                               "--cjpeg", ARGS.cjpeg, "--pngquant", ARGS.pngquant], capture_output=True, text=True)

    def looks_as(self, original, packed, limit):
        done = subprocess.run([ARGS.picture_diff, original, packed, "--limit", str(limit)], capture_output=True,
                              text=True)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_what_lands_in_the_package(self):
        done = self.pack()
        self.assertEqual(done.returncode, 0, done.stderr)
        # Sources stay behind; the opaque picture is a JPEG, the other keeps its PNG; the font the
        # scene names and the engine's default come along; a clip and the texture are copied as
        # they are.
        self.assertEqual(files_below(self.out), [
            "Cracks.png", "art/sky.jpg", "art/stamp.png", "audio/mixer.json", "audio/music/home.ogg",
            "fonts/Comfortaa-Regular.ttf", "fonts/DejaVuSans-Bold.ttf", "scenes/home.json"])
        with open(os.path.join(self.out, "art", "sky.jpg"), "rb") as fh:
            self.assertEqual(fh.read(3), b"\xff\xd8\xff")
        # Colours weighted by opacity: a stamp packed without its transparency would be far off.
        self.looks_as(os.path.join(self.assets, "art", "sky.png"), os.path.join(self.out, "art", "sky.jpg"), 2)
        self.looks_as(os.path.join(self.assets, "art", "stamp.png"), os.path.join(self.out, "art", "stamp.png"), 2)
        for exact in ("audio/music/home.ogg", "Cracks.png"):
            with open(os.path.join(self.out, exact), "rb") as a, open(os.path.join(self.assets, exact), "rb") as b:
                self.assertEqual(a.read(), b.read(), exact)
        self.assertTrue(os.path.isfile(self.stamp))

    def test_a_second_run_follows_the_sources(self):
        self.assertEqual(self.pack().returncode, 0)
        os.utime(self.stamp, (1, 1))
        # Nothing changed: nothing is made, and the stamp is left alone.
        self.assertEqual(self.pack().returncode, 0)
        self.assertEqual(os.path.getmtime(self.stamp), 1)
        # The sky turns transparent and the scene is removed: the JPEG gives way to a PNG, the scene
        # leaves the package with its empty folder, and the stamp says so.
        write_png(os.path.join(self.assets, "art", "sky.png"), 96, 64, lambda x, y: (*sky(x, y)[:3], 128))
        os.remove(os.path.join(self.assets, "scenes", "home.json"))
        self.assertEqual(self.pack().returncode, 0)
        names = files_below(self.out)
        self.assertIn("art/sky.png", names)
        self.assertNotIn("art/sky.jpg", names)
        self.assertFalse(os.path.exists(os.path.join(self.out, "scenes")))
        self.assertNotIn("fonts/DejaVuSans-Bold.ttf", names)
        self.assertGreater(os.path.getmtime(self.stamp), 1)
        # A picture newer than its source, the packer and the picture tool is left alone; a picture
        # tool newer still (its rules changed) makes it again.
        tool = os.path.join(self.work, "picture-tool")
        shutil.copy2(ARGS.picture_tool, tool)
        made = os.path.join(self.out, "art", "stamp.png")
        later = max(time.time(), os.path.getmtime(PACKER)) + 100
        os.utime(made, (later, later))
        os.utime(tool, (1, 1))
        self.assertEqual(self.pack(tool).returncode, 0)
        self.assertEqual(os.path.getmtime(made), later)
        os.utime(tool, (later + 100, later + 100))
        self.assertEqual(self.pack(tool).returncode, 0)
        self.assertNotEqual(os.path.getmtime(made), later)

    def test_a_font_that_is_nowhere_fails(self):
        write(os.path.join(self.assets, "templates", "card.json"), '{"font": "NoSuchFont"}')
        done = self.pack()
        self.assertEqual(done.returncode, 1)
        self.assertIn("no font file for NoSuchFont", done.stderr)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    for name in ("--picture-tool", "--picture-diff", "--cjpeg", "--pngquant", "--work"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
