#!/usr/bin/env python3
"""Packs PNG images into one Windows icon file: make-icon.py ICON PNG...

Each PNG is one size of the icon (at most 256 pixels a side); Windows Vista and later read
PNG-compressed icon images as they are."""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("not a PNG image")
    return struct.unpack(">II", data[16:24])


def main():
    icon, *images = sys.argv[1:]
    pngs = [open(path, "rb").read() for path in images]
    offset = 6 + 16 * len(pngs)
    directory = b""
    for png in pngs:
        width, height = png_size(png)
        if width > 256 or height > 256:
            raise SystemExit("an icon image is at most 256 pixels a side")
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
    with open(icon, "wb") as out:
        out.write(struct.pack("<HHH", 0, 1, len(pngs)) + directory + b"".join(pngs))


main()
