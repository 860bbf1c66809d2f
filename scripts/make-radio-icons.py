#!/usr/bin/env python3
"""Writes the presence rules window's radio images (16 by 16 PNG): a ring,
and the ring with a filled dot for the chosen action."""
import os
import struct
import sys
import zlib


def png(size, chosen):
    rows = []
    c = (size - 1) / 2.0
    r = size / 2.0 - 0.5
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            d = ((x - c) ** 2 + (y - c) ** 2) ** 0.5
            if r - 1.5 < d <= r:
                row += b"\x80\x80\x80\xff"
            elif d <= r - 1.5:
                row += b"\x33\x66\xcc\xff" if chosen and d <= r - 4 else b"\xff\xff\xff\xff"
            else:
                row += b"\x00\x00\x00\x00"
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "ui/pc/qml/windows/PresenceRules"
    os.makedirs(folder, exist_ok=True)
    for name, chosen in (("radiobtn0.png", False), ("radiobtn1.png", True)):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png(16, chosen))


if __name__ == "__main__":
    main()
