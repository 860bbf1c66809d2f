#!/usr/bin/env python3
"""Writes the share pane's button pictures as PNG (no imaging library
needed), with the drawing of make-notification-icons.py, 24 x 24, in the
states the image button shows (_normal, _hover):
windows/CommunicationsWindow/WebCollab/wc_play (a triangle), wc_pause (two
bars) and wc_link (two chain links), drawn light for the pane's dark
background."""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("icons", os.path.join(HERE, "make-notification-icons.py"))
icons = importlib.util.module_from_spec(spec)
spec.loader.exec_module(icons)

STATES = {"normal": (0xf2, 0xf2, 0xf2), "hover": (0xc8, 0xf0, 0x7a)}


def play(colour):
    def shape(x, y):
        # A triangle pointing right: (7, 4), (7, 20), (19, 12).
        if 7.0 <= x <= 19.0 and abs(y - 12.0) <= (19.0 - x) * 8.0 / 12.0:
            return colour
        return None
    return shape


def pause(colour):
    def shape(x, y):
        if icons.inside_round_rect(x, y, 6.0, 4.0, 10.5, 20.0, 1.0) or icons.inside_round_rect(x, y, 13.5, 4.0, 18.0, 20.0, 1.0):
            return colour
        return None
    return shape


def link(colour):
    def ring(x, y, left, top, right, bottom):
        return icons.inside_round_rect(x, y, left, top, right, bottom, 3.5) and not icons.inside_round_rect(
            x, y, left + 2.0, top + 2.0, right - 2.0, bottom - 2.0, 1.5)

    def shape(x, y):
        if ring(x, y, 2.0, 8.0, 14.0, 16.0) or ring(x, y, 10.0, 8.0, 22.0, 16.0):
            return colour
        return None
    return shape


def main(theme):
    for name, drawing in (("wc_play", play), ("wc_pause", pause), ("wc_link", link)):
        for state, colour in STATES.items():
            name_out = "windows/CommunicationsWindow/WebCollab/%s_%s.png" % (name, state)
            path = os.path.join(theme, name_out)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as out:
                out.write(icons.render(24, drawing(colour)))
            print(name_out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "ui/themes/default")
