#!/usr/bin/env python3
"""Prints the share, in whole percent, of a binary PPM screenshot's pixels (as grim writes them)
that have the colour given, each channel within TOLERANCE of it (0 unless given):
screenshot_share.py SHOT RRGGBB [TOLERANCE]. Every 97th pixel is sampled, which is plenty for a
full-screen picture.
"""
import sys

STEP = 97


def pixels(path):
    data = open(path, "rb").read()
    # header: magic, width, height, maximum, each followed by one white-space character
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    body = data[at + 1:]
    return [body[i:i + 3] for i in range(0, len(body) - 2, 3 * STEP)]


shot, wanted = pixels(sys.argv[1]), bytes.fromhex(sys.argv[2])
tolerance = int(sys.argv[3]) if len(sys.argv) > 3 else 0


def near(pixel):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, wanted))


print(100 * sum(1 for p in shot if near(p)) // max(len(shot), 1))
