#!/usr/bin/env python3
"""Writes the default theme's sounds: short synthesised tones, 16-bit PCM
mono WAVE files at 16 kHz. Run it after changing a tone:

    scripts/make-sounds.py [output folder]   (default ui/themes/default/sounds)
"""
import math
import os
import struct
import sys
import wave

RATE = 16000


def tone(parts, seconds, volume=0.45, fade=0.01):
    """A tone of the given frequencies (summed) with short fades."""
    n = int(RATE * seconds)
    f = max(1, int(RATE * fade))
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(math.sin(2 * math.pi * p * t) for p in parts) / len(parts)
        envelope = min(1.0, i / f, (n - 1 - i) / f)
        out.append(v * volume * envelope)
    return out


def bell(frequency, seconds, volume=0.5):
    """A struck tone that dies away."""
    n = int(RATE * seconds)
    return [volume * math.exp(-4.0 * i / n) * math.sin(2 * math.pi * frequency * i / RATE)
            * min(1.0, i / 40) for i in range(n)]


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def write(folder, name, samples):
    path = os.path.join(folder, name)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "ui", "themes", "default", "sounds")
    os.makedirs(folder, exist_ok=True)
    ring = tone([440, 480], 0.4) + silence(0.2) + tone([440, 480], 0.4) + silence(0.8)
    write(folder, "ring_classic.wav", ring)
    write(folder, "ring_chime.wav", bell(880, 0.35) + bell(660, 0.35) + bell(523, 0.6) + silence(0.5))
    write(folder, "calling.wav", tone([425], 1.0, 0.35) + silence(1.0))
    write(folder, "call_waiting.wav", tone([440], 0.2, 0.3) + silence(0.2) + tone([440], 0.2, 0.3) + silence(0.8))
    write(folder, "incoming_message.wav", bell(1046, 0.15, 0.4) + bell(1318, 0.3, 0.4))
    write(folder, "contact_online.wav", bell(660, 0.15, 0.35) + bell(880, 0.25, 0.35))
    write(folder, "contact_offline.wav", bell(880, 0.15, 0.35) + bell(660, 0.25, 0.35))


if __name__ == "__main__":
    main()
