#!/usr/bin/env python3
"""Writes the seed corpora of the font fuzz targets: small pre-rendered font
files of every version (indexes cut short after the records the seeds use)
and glyph cache indexes. Run from the repository root."""
import os
import struct
import zlib


def png(width, height, grey):
    """A tiny 8-bit PNG, grey or RGBA, with a diagonal pattern."""
    channels = 1 if grey else 4
    rows = b"".join(
        b"\0" + bytes(((x + y) * 37) & 0xFF for x in range(width) for _ in range(channels))
        for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, height, 8, 0 if grey else 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) +
            chunk(b"IEND", b""))


def rft(magic, records, entries):
    """`records` index records; `entries` maps record numbers to bytes."""
    out = bytearray(magic + b"\0" * (8 * records))
    for record, body in sorted(entries.items()):
        struct.pack_into("<II", out, 4 + 8 * record, len(out), len(body))
        out += body
    return bytes(out)


def index(entries):
    out = struct.pack("<I", len(entries))
    for name, page, rect in entries:
        out += struct.pack("<I", len(name)) + name
        out += struct.pack("<iiiIIIIi", 24, 1, 1, 0xFFFFFF, 0, 0x80, 8 * 65536 + 0x41, page)
        out += struct.pack("<ffff", *rect)
    return out


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


rft_dir = "fuzz/corpus/font_rft"
glyph = png(6, 8, True)
colour = png(6, 8, False)
# "A" (0x41) is record 32 in versions 0 to 2 and record 33 in version 3.
write(rft_dir, "rft0", rft(b"rft0", 40, {32: glyph, 0: glyph}))
write(rft_dir, "rft1", rft(b"rft1", 40, {32: glyph}))
write(rft_dir, "rft2", rft(b"rft2", 40, {32: colour}))
write(rft_dir, "rft3_sjis", rft(b"rft3", 40, {0: b"[FONT]\nCHARSET=SJIS\nUNDERSCORE_SIZE=1\n", 33: glyph}))
write(rft_dir, "rft3_utf8", rft(b"rft3", 40, {0: b"[FONT]\nCHARSET=UTF-8\nCOLOR_32=1\n", 33: colour}))
write(rft_dir, "bad_offset", rft(b"rft1", 40, {32: glyph})[:-10])

index_dir = "fuzz/corpus/font_cache_index"
write(index_dir, "two", index([(b"game.ttf", 0, (0, 0, 13, 27)), (b"", 1, (14, 0, 20, 5))]))
write(index_dir, "empty", index([]))
