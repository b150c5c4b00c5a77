#!/usr/bin/env python3
"""Writes the seeds of fuzz_curves (tests/fuzz/corpus/fuzz_curves): the curves as the application
sets them up (the main graph's voice and measured curves, the contour view's filters and total)
for each family, with a synthetic room response, plus a few edge cases. The layout is the one
FuzzCurves.cpp reads: a header of 256 bytes at most, then the two assets' floats alternating.

usage: make_curves_seeds.py [FOLDER]
"""

import math
import os
import struct
import sys

HEADER_BYTES = 256


def pixels(n):
    """The harness reads a pixel size as (uint16 % 2048) - 16."""
    return struct.pack("<H", n + 16)


def place(width, height, fmin=30.0, fmax=20000.0, dbmin=-12.0, dbmax=12.0):
    return pixels(width) + pixels(height) + struct.pack("<4f", fmin, fmax, dbmin, dbmax)


def header(mode, count, rate, fraction, voice, filters, contour, line, mapping, width=1080, height=295):
    code, index = voice
    out = struct.pack("<Bi2f", mode, count, fraction, rate)
    out += place(width, height) + struct.pack("<f2i", 96000.0, code, index)
    out += place(width, height)
    out += place(width, height) + struct.pack("<f", 96000.0)
    for kind, frequency, gain, q in filters:
        out += struct.pack("<i3f", kind, frequency, gain, q)
    hpf, order, bands = contour
    out += place(width, height) + struct.pack("<2fi", 96000.0, hpf, order)
    for frequency, q, gain in bands:
        out += struct.pack("<3f", frequency, q, gain)
    out += struct.pack("<f", line) + place(width, height)
    f, lo, hi, start, end = mapping
    out += struct.pack("<3f", f, lo, hi) + pixels(start) + pixels(end)
    assert len(out) <= HEADER_BYTES, len(out)
    return out + bytes(HEADER_BYTES - len(out))


def room(bins, seed):
    """A room's power response: modes at the bottom, a gentle tilt, and a correction around 1."""
    floats = []
    for i in range(bins):
        f = i * 24000.0 / (bins - 1)
        power = (1.0 + 0.6 * math.sin(f / 37.0 + seed)) * (1.0 / (1.0 + f / 12000.0))
        correction = 1.0 + 0.3 * math.cos(f / 91.0 + seed)
        floats += [power, correction]
    return struct.pack(f"<{len(floats)}f", *floats)


LOW_SHELF, HIGH_SHELF, PEAK = 1, 2, 0
NAN, INF = float("nan"), float("inf")

SEEDS = {
    # Cadrin "Large Desk Corner" with voice 4, a third-octave smoothing of 200 bins.
    "cadrin_large_desk_corner": header(
        0, 200, 48000.0, 1 / 3, (137, 4), [(LOW_SHELF, 120, -6, 0.7071), (PEAK, 180, -6, 0.6)],
        (5.0, 4, [(120, 0.7071, -6), (2677.38, 0.7071, 0), (8000, 0.7071, 0), (180, 0.6, -6), (1000, 1, 0)]),
        120.0, (1000.0, 30.0, 20000.0, 0, 1080)) + room(200, 0),
    # Gavet "Large Format Console" with voice 16: the two desk peaks, an 8th-order high-pass.
    "gavet_large_format_console": header(
        0, 120, 48000.0, 1 / 3, (191, 16), [(PEAK, 160, -2, 0.6), (PEAK, 1800, 0.5, 0.6)],
        (40.0, 8, [(80.0428, 0.7071, 1), (2000, 0.7071, 0), (8000, 0.7071, 0), (160, 0.6, -2), (1800, 0.6, 0.5)]),
        500.0, (2000.0, 30.0, 20000.0, 0, 1080)) + room(120, 1),
    # Dolvek "Warm LF" with voice 13 and a high shelf band; one bin, smoothing off.
    "dolvek_warm_lf": header(
        0, 1, 48000.0, 0.0, (182, 13), [(HIGH_SHELF, 8000, 1, 0.6), (LOW_SHELF, 185, 1, 0.6)],
        (50.0, 6, [(185, 0.6, 1), (2677.38, 0.7071, 0), (8000, 0.6, 0), (250, 0.4, -3), (1200, 3, 4)]),
        15000.0, (15000.0, 30.0, 20000.0, 0, 1080)) + room(64, 2),
    # A whole asset, as a speaker sends it (raw count 8193; a raw count is never smoothed).
    "whole_asset_unsmoothed": header(
        0xFF, 8193, 48000.0, 0.0, (138, 3), [(PEAK, 1000, 6, 1), (HIGH_SHELF, 4000, -2.5, 0.5)],
        (35.0, 4, [(100, 0.7071, 0), (2000, 0.7071, 0), (8000, 0.7071, 0), (180, 0.6, 0), (1000, 1, 0)]),
        50.0, (30.0, 30.0, 20000.0, 0, 1080)) + room(1024, 3),
    # A count beyond any asset and one below zero.
    "count_out_of_range": header(
        0xFF, 1 << 30, 48000.0, 0.0, (139, 29), [(PEAK, 1000, 0, 2), (PEAK, 1000, 0, 2)],
        (80.0, 4, [(400, 0.7071, 6), (5000, 0.7071, -4), (15000, 0.7071, 6), (500, 0.6, -6), (1000, 1, 0)]),
        400.0, (20000.0, 30.0, 20000.0, 0, 1080)),
    "count_negative": header(
        0xFF, -5, 48000.0, 1 / 3, (191, 21), [(LOW_SHELF, 50, -10, 0.7071), (PEAK, 5000, 4, 8)],
        (60.0, 8, [(50, 0.7071, -10), (500, 0.7071, 4), (2000, 0.7071, -6), (100, 0.6, -4), (500, 0.6, 1)]),
        2000.0, (100.0, 30.0, 20000.0, 0, 1080)) + room(16, 4),
    # Values a faulty speaker or graph could give: not numbers, infinities, zero and reversed ranges.
    "not_numbers": header(
        0, 40, NAN, INF, (137, -1), [(LOW_SHELF, NAN, 6, 0.7071), (HIGH_SHELF, 8000, INF, 0)],
        (0.0, 9, [(NAN, 0.7071, 0), (2000, 0, 0), (8000, 0.7071, INF), (180, -1, 0), (1000, 1, NAN)]),
        NAN, (NAN, 20000.0, 30.0, 1080, 0), width=1, height=0)
        + struct.pack("<8f", NAN, 1.0, -1.0, INF, 0.0, 1e-45, 3e38, -0.0),
    "small_graph_reversed_range": header(
        0, 255, 96000.0, 2.0, (182, 0), [(PEAK, 100, 3, 0.1), (LOW_SHELF, 25000, 3, 4)],
        (45000.0, 1, [(20, 0.1, 12), (47000, 10, -12), (10, 0.01, 3), (1, 100, -3), (40000, 0.5, 24)]),
        1e6, (-5.0, 0.0, -1.0, -16, 2031), width=2, height=3) + room(8, 5),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus", "fuzz_curves")
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(data)
    print(f"{len(SEEDS)} seeds in {folder}")


if __name__ == "__main__":
    main()
