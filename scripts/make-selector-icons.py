#!/usr/bin/env python3
"""Writes the share source selector's pictures as PNG (no imaging library
needed), with the drawing of make-notification-icons.py:
windows/CommunicationsWindow/WebCollab/monitor.png (a 32 x 32 screen on a
stand, dark grey) and share_selectedapp.png (a 12 x 12 white tick)."""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("icons", os.path.join(HERE, "make-notification-icons.py"))
icons = importlib.util.module_from_spec(spec)
spec.loader.exec_module(icons)

GREY = (0x4a, 0x4a, 0x4a)
WHITE = (0xff, 0xff, 0xff)


def monitor(x, y):
    frame = icons.inside_round_rect(x, y, 3.0, 5.0, 29.0, 23.0, 2.0)
    screen = icons.inside_round_rect(x, y, 5.0, 7.0, 27.0, 21.0, 0.5)
    if frame and not screen:
        return GREY
    if 14.0 <= x <= 18.0 and 23.0 <= y <= 26.0:
        return GREY
    if icons.inside_round_rect(x, y, 9.0, 26.0, 23.0, 28.0, 1.0):
        return GREY
    return None


def tick(x, y):
    # Two strokes 2 px wide: (2, 6) to (5, 9), and (5, 9) to (10, 3).
    def near(ax, ay, bx, by):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= 1.0
    if near(2.0, 6.0, 5.0, 9.0) or near(5.0, 9.0, 10.0, 3.0):
        return WHITE
    return None


def main(folder):
    for name, size, drawing in (("monitor.png", 32, monitor), ("share_selectedapp.png", 12, tick)):
        path = os.path.join(folder, "windows/CommunicationsWindow/WebCollab", name)
        with open(path, "wb") as out:
            out.write(icons.render(size, drawing))
        print(path)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "ui/pc/qml")
