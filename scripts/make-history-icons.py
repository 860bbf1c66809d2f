#!/usr/bin/env python3
"""Writes the pictures of the history view's tabs as PNG (no imaging library
needed), drawn from plain shapes with the drawing of
make-notification-icons.py: windows/MainWindow/History/timeline_<tab>_tab_
<state>.png (24 x 24) for the tabs call (a handset), chat (a speech bubble)
and vm (the voice-mail sign), dark grey when normal and dark green when hovered."""
import importlib.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("icons", os.path.join(HERE, "make-notification-icons.py"))
icons = importlib.util.module_from_spec(spec)
spec.loader.exec_module(icons)

DARK = (0x3c, 0x3c, 0x3c)
STATES = {"normal": DARK, "hover": (0x2e, 0x5a, 0x00)}


def handset(colour):
    def shape(x, y):
        # A quarter ring from the ear piece (left) to the mouth piece (below).
        d = math.hypot(x - 17.0, y - 7.0)
        if 9.5 <= d <= 13.5 and x <= 17.0 and y >= 7.0:
            return colour
        if (x - 5.5) ** 2 + (y - 6.0) ** 2 <= 3.4 ** 2 or (x - 18.0) ** 2 + (y - 18.5) ** 2 <= 3.4 ** 2:
            return colour
        return None
    return shape


def bubble(colour):
    def shape(x, y):
        for dot in (7.5, 12.0, 16.5):
            if (x - dot) ** 2 + (y - 10.0) ** 2 <= 1.6 ** 2:
                return None
        if icons.inside_round_rect(x, y, 1.5, 2.5, 22.5, 17.5, 4.0):
            return colour
        if 17.0 <= y <= 22.0 and 5.0 <= x <= 11.0 - (y - 17.0) * 1.2:
            return colour
        return None
    return shape


def voicemail(colour):
    def shape(x, y):
        for cx in (6.5, 17.5):
            if 2.6 <= math.hypot(x - cx, y - 12.0) <= 4.6:
                return colour
        if 6.5 <= x <= 17.5 and 14.6 <= y <= 16.6:
            return colour
        return None
    return shape


def main(theme):
    for tab, drawing in (("call", handset), ("chat", bubble), ("vm", voicemail)):
        for state, colour in STATES.items():
            name = "windows/MainWindow/History/timeline_%s_tab_%s.png" % (tab, state)
            path = os.path.join(theme, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(icons.render(24, drawing(colour)))
            print(name)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "ui/themes/default")
