#!/usr/bin/env python3
"""Writes the seed corpus of the MJA reader's fuzz target from the JPEG
reader's seeds (an 8x8 colour picture and an 8x8 grey one): a few frames
without alpha, a pair with alpha, and a file cut inside its last frame.
Run from the repository root."""
import os
import struct

JPEGS = "fuzz/corpus/jpeg_loader"
OUT = "fuzz/corpus/mja_reader"


def read(name):
    with open(os.path.join(JPEGS, name), "rb") as f:
        return f.read()


def mja(fps, alpha, frames):
    out = b"MJA" + bytes([1 if alpha else 0]) + struct.pack("<I", fps)
    for colour, grey in frames:
        out += struct.pack("<I", len(colour)) + colour
        if alpha:
            out += struct.pack("<I", len(grey)) + grey
    return out


def main():
    colour = read("colour.jpg")
    grey = read("grey.jpg")
    os.makedirs(OUT, exist_ok=True)
    seeds = {
        "three_frames.mja": mja(10, False, [(colour, None)] * 3),
        "alpha_pair.mja": mja(30, True, [(colour, grey)] * 2),
        "cut_short.mja": mja(10, False, [(colour, None)] * 2)[:-100],
        "grey_frame.mja": mja(1, False, [(grey, None)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
