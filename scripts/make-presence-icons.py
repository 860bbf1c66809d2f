#!/usr/bin/env python3
"""Writes the theme's presence icons: a filled disc in the state's colour
with a light ring, as PNG (no imaging library needed)."""
import os
import struct
import sys
import zlib

COLOURS = {
    "pending": (0xb0, 0xb0, 0xb0), "inactive": (0x9a, 0x9a, 0x9a), "offline": (0x9a, 0x9a, 0x9a),
    "away": (0xf2, 0xb1, 0x1c), "present": (0x5c, 0xb8, 0x2e), "online": (0x5c, 0xb8, 0x2e),
    "ondesk": (0x2e, 0x9c, 0xb8), "onlineondesk": (0x2e, 0x9c, 0xb8),
    "onmobile": (0x2e, 0x7c, 0xb8), "onlineonmobile": (0x2e, 0x7c, 0xb8),
    "busy": (0xd9, 0x3a, 0x2b), "inmeeting": (0xc0, 0x39, 0x8a), "busyinmeeting": (0xc0, 0x39, 0x8a),
    "incall": (0xb8, 0x2e, 0x2e), "busyincall": (0xb8, 0x2e, 0x2e), "dnd": (0x8b, 0x1a, 0x1a),
}


def png(size, rgb):
    rows = []
    c = (size - 1) / 2.0
    r = size / 2.0 - 0.5
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if d <= r - 1.5:
                row += bytes(rgb) + b"\xff"
            elif d <= r:
                row += b"\xff\xff\xff\xe0"
            else:
                row += b"\x00\x00\x00\x00"
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")


def main(folder):
    os.makedirs(folder, exist_ok=True)
    contact = ["pending", "inactive", "away", "present", "ondesk", "onmobile", "busy", "inmeeting", "incall", "dnd"]
    own = ["offline", "away", "online", "onlineondesk", "onlineonmobile", "busy", "busyinmeeting", "busyincall"]
    names = []
    for name in contact:
        names.append(("presence_%s_small.png" % name, 12, COLOURS[name]))
        names.append(("presence_%s_large.png" % name, 16, COLOURS[name]))
    for name in own:
        names.append(("ownpresence_%s.png" % name, 24, COLOURS[name]))
    for file_name, size, rgb in names:
        with open(os.path.join(folder, file_name), "wb") as out:
            out.write(png(size, rgb))
        print("images/presence/" + file_name)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "ui/themes/default/images/presence")
