#!/usr/bin/env python3
"""Writes the pictures of the main window's list of active communications as
PNG (no imaging library needed), drawn from plain shapes with the drawing of
make-notification-icons.py and make-communication-icons.py, 20 x 20, in the
states the image button shows (_normal, _hover, _active, _active_hover):
- windows/MainWindow/ActiveCommunications/activecommunication_<name>_<state>.png:
  the answers start (a handset), startvideo (a camera), startchat (a speech
  bubble) and startdecline (a handset), white for the answer buttons' green
  and red; end_deskphone (a red desk phone), the hang-up of calls placed
  through the web services; the call buttons end (a red handset),
  mute (a microphone, struck through when active), hold (two bars),
  transfer (an arrow), conference (a plus) and park (a P in a box);
- windows/MainWindow/ActiveCommunications/newmsg.png (a bubble with a dot), 12 x 12;
- windows/options_dotted_<state>.png (three dots), 20 x 20;
drawn dark, for the list's light rows."""
import importlib.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def load(name):
    spec = importlib.util.spec_from_file_location(name.replace("-", "_"), os.path.join(HERE, name + ".py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


icons = load("make-notification-icons")
comms = load("make-communication-icons")

DARK = (0x3c, 0x3c, 0x3c)
HOVER = (0x2e, 0x5a, 0x00)
ACTIVE = (0x00, 0x5a, 0x9e)
ACTIVE_HOVER = (0x1f, 0x7a, 0xc4)
RED = (0xd8, 0x30, 0x20)
RED_HOVER = (0xf0, 0x60, 0x50)
STATES = {"normal": DARK, "hover": HOVER, "active": ACTIVE, "active_hover": ACTIVE_HOVER}
RED_STATES = {"normal": RED, "hover": RED_HOVER, "active": RED, "active_hover": RED_HOVER}
# The answers sit on the answer buttons' green and red: drawn white.
WHITE = (0xff, 0xff, 0xff)
PALE = (0xe8, 0xf4, 0xe0)
WHITE_STATES = {"normal": WHITE, "hover": PALE, "active": WHITE, "active_hover": PALE}
SIZE = 20


def scaled(drawing):
    """A 24 x 24 drawing shown at SIZE x SIZE."""
    factor = 24.0 / SIZE
    return lambda x, y: drawing(x * factor, y * factor)


def bars(colour):
    def shape(x, y):
        if 5.0 <= y <= 19.0 and (6.0 <= x <= 10.0 or 14.0 <= x <= 18.0):
            return colour
        return None
    return shape


def arrow(colour):
    def shape(x, y):
        if 3.0 <= x <= 15.0 and 10.5 <= y <= 13.5:
            return colour
        if 13.0 <= x <= 21.0 and abs(y - 12.0) <= (21.0 - x) * 0.9:
            return colour
        return None
    return shape


def plus(colour):
    def shape(x, y):
        if (10.5 <= x <= 13.5 and 4.0 <= y <= 20.0) or (4.0 <= x <= 20.0 and 10.5 <= y <= 13.5):
            return colour
        return None
    return shape


def park(colour):
    def shape(x, y):
        inside = icons.inside_round_rect(x, y, 3.0, 3.0, 21.0, 21.0, 3.0)
        if not inside:
            return None
        # The letter P cut out of the box.
        stem = 8.0 <= x <= 10.5 and 6.5 <= y <= 17.5
        bowl = 2.2 <= math.hypot(x - 12.0, y - 10.0) <= 4.2 and x >= 10.0
        top = 10.0 <= x <= 12.0 and (6.5 <= y <= 8.0 or 12.0 <= y <= 13.5)
        return None if stem or bowl or top else colour
    return shape


def write(theme, name, size, drawing):
    path = os.path.join(theme, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(icons.render(size, drawing))
    print(name)


def main(theme):
    folder = "windows/MainWindow/ActiveCommunications/activecommunication_%s_%s.png"
    pictures = [
        ("start", WHITE_STATES, comms.handset),
        ("startvideo", WHITE_STATES, comms.camera),
        ("startchat", WHITE_STATES, comms.bubble),
        ("startdecline", WHITE_STATES, comms.handset),
        ("end_deskphone", RED_STATES, comms.desk_handset),
        ("end", RED_STATES, comms.handset),
        ("hold", STATES, bars),
        ("transfer", STATES, arrow),
        ("conference", STATES, plus),
        ("park", STATES, park),
    ]
    for name, states, drawing in pictures:
        for state, colour in states.items():
            write(theme, folder % (name, state), SIZE, scaled(drawing(colour)))
    for state, colour in STATES.items():
        write(theme, folder % ("mute", state), SIZE, scaled(comms.microphone(colour, state.startswith("active"))))
        write(theme, "windows/options_dotted_%s.png" % state, SIZE, scaled(comms.dots(colour)))
    write(theme, "windows/MainWindow/ActiveCommunications/newmsg.png", 12,
          lambda x, y: comms.bubble_dot(x * 16.0 / 12, y * 16.0 / 12))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "ui/themes/default")
