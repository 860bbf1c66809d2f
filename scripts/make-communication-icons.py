#!/usr/bin/env python3
"""Writes the pictures of the communications window's footer as PNG (no
imaging library needed), drawn from plain shapes with the drawing of
make-notification-icons.py, 24 x 24, in the states the image button shows
(_normal, _hover, _active, _active_hover):
- windows/MainWindow/<name>_<state>.png for the toolbar's session actions:
  call (a handset), dapi_call (a handset over a desk phone), videocall (a
  camera), chat (a speech bubble; its normal picture is the chat
  notification's), webcollab (a screen); and call_end and
  dapi_call_end (a red handset) for a call button while its call goes on;
- windows/CommunicationsWindow/Footer/<name>_<state>.png for the footer
  buttons: mute (a microphone; struck through when active), dialpad (nine
  keys), options (three dots);
- windows/CommunicationsWindow/Footer/recording.png (a red dot) and
  chat_recording.png (a red dot in a bubble), 16 x 16;
drawn light, for the footer's grey."""
import importlib.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("icons", os.path.join(HERE, "make-notification-icons.py"))
icons = importlib.util.module_from_spec(spec)
spec.loader.exec_module(icons)

# Light on the footer's grey ("bottomBarBackground").
LIGHT = (0xf2, 0xf2, 0xf2)
HOVER = (0xc8, 0xf0, 0x7a)
ACTIVE = (0x9f, 0xd3, 0xff)
ACTIVE_HOVER = (0xd0, 0xea, 0xff)
RED = (0xff, 0x5a, 0x4a)
RED_HOVER = (0xff, 0x9a, 0x8a)
DARK = (0x3c, 0x3c, 0x3c)
STATES = {"normal": LIGHT, "hover": HOVER, "active": ACTIVE, "active_hover": ACTIVE_HOVER}
END_STATES = {"normal": RED, "hover": RED_HOVER, "active": RED, "active_hover": RED_HOVER}


def handset(colour):
    def shape(x, y):
        d = math.hypot(x - 17.0, y - 7.0)
        if 9.5 <= d <= 13.5 and x <= 17.0 and y >= 7.0:
            return colour
        if (x - 5.5) ** 2 + (y - 6.0) ** 2 <= 3.4 ** 2 or (x - 18.0) ** 2 + (y - 18.5) ** 2 <= 3.4 ** 2:
            return colour
        return None
    return shape


def desk_handset(colour):
    def shape(x, y):
        # A handset across the top, the phone's body below.
        if icons.inside_round_rect(x, y, 2.0, 3.0, 22.0, 8.0, 2.5):
            return colour
        if icons.inside_round_rect(x, y, 5.0, 11.0, 19.0, 21.0, 2.0):
            for kx in (8.5, 12.0, 15.5):
                for ky in (14.0, 18.0):
                    if (x - kx) ** 2 + (y - ky) ** 2 <= 1.1 ** 2:
                        return None
            return colour
        return None
    return shape


def camera(colour):
    def shape(x, y):
        if icons.inside_round_rect(x, y, 2.0, 6.0, 16.0, 18.0, 2.5):
            return colour
        # The lens' cone to the right.
        if 16.0 <= x <= 22.0 and abs(y - 12.0) <= 2.0 + (x - 16.0) * 0.75:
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


def screen(colour):
    def shape(x, y):
        if icons.inside_round_rect(x, y, 2.0, 3.0, 22.0, 16.0, 1.5) and not (4.0 < x < 20.0 and 5.0 < y < 14.0):
            return colour
        if 10.5 <= x <= 13.5 and 16.0 <= y <= 19.5:
            return colour
        if 7.0 <= x <= 17.0 and 19.5 <= y <= 21.0:
            return colour
        return None
    return shape


def microphone(colour, struck):
    def shape(x, y):
        if struck and abs((x - 3.0) - (y - 3.0)) <= 1.4 and 3.0 <= x <= 21.0:
            return RED
        if icons.inside_round_rect(x, y, 9.0, 2.0, 15.0, 14.0, 3.0):
            return colour
        d = math.hypot(x - 12.0, y - 9.0)
        if 6.0 <= d <= 7.5 and y >= 9.0:
            return colour
        if 11.2 <= x <= 12.8 and 16.0 <= y <= 20.0:
            return colour
        if 8.0 <= x <= 16.0 and 19.5 <= y <= 21.0:
            return colour
        return None
    return shape


def keys(colour):
    def shape(x, y):
        for kx in (6.0, 12.0, 18.0):
            for ky in (6.0, 12.0, 18.0):
                if (x - kx) ** 2 + (y - ky) ** 2 <= 2.2 ** 2:
                    return colour
        return None
    return shape


def dots(colour):
    def shape(x, y):
        for kx in (5.0, 12.0, 19.0):
            if (x - kx) ** 2 + (y - 12.0) ** 2 <= 2.3 ** 2:
                return colour
        return None
    return shape


def red_dot(x, y):
    return RED if (x - 8.0) ** 2 + (y - 8.0) ** 2 <= 5.0 ** 2 else None


def bubble_dot(x, y):
    if (x - 8.0) ** 2 + (y - 7.0) ** 2 <= 2.6 ** 2:
        return RED
    if icons.inside_round_rect(x, y, 1.0, 1.5, 15.0, 12.5, 3.0):
        return DARK
    if 12.0 <= y <= 15.0 and 3.5 <= x <= 7.5 - (y - 12.0) * 1.2:
        return DARK
    return None


def write(theme, name, size, drawing):
    path = os.path.join(theme, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(icons.render(size, drawing))
    print(name)


def main(theme):
    toolbar = {"call": handset, "dapi_call": desk_handset, "videocall": camera, "chat": bubble, "webcollab": screen}
    for name, drawing in toolbar.items():
        for state, colour in STATES.items():
            # The chat's normal picture is the notification's (make-notification-icons.py).
            if name == "chat" and state == "normal":
                continue
            write(theme, "windows/MainWindow/%s_%s.png" % (name, state), 24, drawing(colour))
    for name, drawing in (("call_end", handset), ("dapi_call_end", desk_handset)):
        for state, colour in END_STATES.items():
            write(theme, "windows/MainWindow/%s_%s.png" % (name, state), 24, drawing(colour))
    footer = {"dialpad": keys, "options": dots}
    for name, drawing in footer.items():
        for state, colour in STATES.items():
            write(theme, "windows/CommunicationsWindow/Footer/%s_%s.png" % (name, state), 24, drawing(colour))
    for state, colour in STATES.items():
        write(theme, "windows/CommunicationsWindow/Footer/mute_%s.png" % state, 24,
              microphone(colour, state.startswith("active")))
    write(theme, "windows/CommunicationsWindow/Footer/recording.png", 16, red_dot)
    write(theme, "windows/CommunicationsWindow/Footer/chat_recording.png", 16, bubble_dot)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "ui/themes/default")
