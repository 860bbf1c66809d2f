#!/usr/bin/env python3
"""Writes the theme's pictures of the notification pop-ups as PNG (no imaging
library needed), drawn like the presence icons from plain shapes:
- windows/MainWindow/chat_normal.png (24 x 24): a speech bubble in the
  theme's button green with three light dots, the sign of a chat pop-up;
- images/presence/avatar.png (80 x 80): a grey head and shoulders on a light
  square, the picture of a guest who has none."""
import os
import struct
import sys
import zlib

GREEN = (0x82, 0xc6, 0x00)
LIGHT = (0xf2, 0xf2, 0xf2)
GREY = (0x9a, 0x9a, 0x9a)
WHITE = (0xff, 0xff, 0xff)
SAMPLES = 4  # per axis, for smooth edges


def encode(size, pixels):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            row += bytes(pixels[y * size + x])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")


def render(size, colour_at):
    """colour_at(x, y) gives an (r, g, b) or None for a point; the pixel is
    the average of SAMPLES x SAMPLES points."""
    pixels = []
    for y in range(size):
        for x in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                    if c is not None:
                        r, g, b, a = r + c[0], g + c[1], b + c[2], a + 1
            if a == 0:
                pixels.append((0, 0, 0, 0))
            else:
                pixels.append((r // a, g // a, b // a, 255 * a // (SAMPLES * SAMPLES)))
    return encode(size, pixels)


def inside_round_rect(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2 and left <= x <= right and top <= y <= bottom


def chat_bubble(x, y):
    for dot in (7.5, 12.0, 16.5):
        if (x - dot) ** 2 + (y - 10.0) ** 2 <= 1.6 ** 2:
            return WHITE
    if inside_round_rect(x, y, 1.5, 2.5, 22.5, 17.5, 4.0):
        return GREEN
    # The tail under the bubble's left half.
    if 17.0 <= y <= 22.0 and 5.0 <= x <= 11.0 - (y - 17.0) * 1.2:
        return GREEN
    return None


def avatar(x, y):
    if (x - 40.0) ** 2 + (y - 30.0) ** 2 <= 15.0 ** 2:
        return GREY
    if y >= 50.0 and (x - 40.0) ** 2 / 30.0 ** 2 + (y - 80.0) ** 2 / 30.0 ** 2 <= 1.0:
        return GREY
    return LIGHT


def main(theme):
    pictures = [
        ("windows/MainWindow/chat_normal.png", 24, chat_bubble),
        ("images/presence/avatar.png", 80, avatar),
    ]
    for name, size, shape in pictures:
        path = os.path.join(theme, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(render(size, shape))
        print(name)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "ui/themes/default")
