#!/usr/bin/env python3
"""Checks the curves tool against reference designs written from textbook forms.

Biquads come from the audio-EQ cookbook's w0/alpha formulas and are evaluated with
scipy.signal.freqz; Butterworth high-passes from scipy.signal.butter (checked against the analytic
magnitude |H|^2 = 1 / (1 + (tan(pi fc / fs) / tan(pi f / fs))^(2N))); the fractional-octave
smoothing is a float64 transcription of its definition. Each case prints one line; the run fails
when any case is outside its tolerance.

usage: reference.py CURVES_TOOL
"""

import json
import math
import subprocess
import sys
import tempfile

import numpy as np
from scipy import signal

TOOL = sys.argv[1] if len(sys.argv) > 1 else "curves"
FILTER_RATE = 96000.0
DATA_RATE = 48000.0
POINTS, FMIN, FMAX = 1080, 30.0, 20000.0
failures = []


def run(*args, expect=0):
    result = subprocess.run([TOOL, *map(str, args)], capture_output=True, text=True)
    if result.returncode != expect:
        raise SystemExit(f"curves {' '.join(map(str, args))}: exit {result.returncode}, expected {expect}\n{result.stderr}")
    return json.loads(result.stdout) if result.stdout.strip() else None


def report(name, ok, detail):
    print(f"{'ok  ' if ok else 'FAIL'} {name}: {detail}")
    if not ok:
        failures.append(name)


def grid():
    i = np.arange(POINTS)
    return np.exp(math.log(FMIN) + i / (POINTS - 1) * (math.log(FMAX) - math.log(FMIN)))


def check_grid(out):
    f = np.array(out["frequencies"])
    return f.size == POINTS and np.max(np.abs(f / grid() - 1)) < 1e-5


def db_of(h):
    return 20 * np.log10(np.maximum(np.abs(h), 1e-300))


def compare(name, out, reference_db, tolerance, floor=-100.0, split=None):
    """Compares where the reference is above the floor; split = (frequency, tolerance below it)."""
    if not out["valid"] or not check_grid(out):
        report(name, False, "invalid output or grid")
        return
    f = np.array(out["frequencies"])
    got = np.array(out["db"])
    mask = reference_db > floor
    limit = np.full(f.shape, tolerance)
    if split:
        limit[f <= split[0]] = split[1]
    error = np.abs(got - reference_db)[mask]
    worst = float(np.max(error / limit[mask])) if error.size else 0.0
    report(name, worst <= 1.0, f"max error {float(np.max(error)) if error.size else 0:.6f} dB ({worst:.2f} of tolerance)")


# Cookbook sections ---------------------------------------------------------------------------
def peaking(f0, gain_db, q, fs):
    a = 10 ** (gain_db / 40)
    w0 = 2 * math.pi * f0 / fs
    alpha = math.sin(w0) / (2 * q)
    return [1 + alpha * a, -2 * math.cos(w0), 1 - alpha * a], [1 + alpha / a, -2 * math.cos(w0), 1 - alpha / a]


def shelf(f0, gain_db, fs, high, q=None, slope=None):
    a = 10 ** (gain_db / 40)
    w0 = 2 * math.pi * f0 / fs
    if slope is not None:
        alpha = math.sin(w0) / 2 * math.sqrt((a + 1 / a) * (1 / slope - 1) + 2)
    else:
        alpha = math.sin(w0) / (2 * q)
    c, r = math.cos(w0), 2 * math.sqrt(a) * alpha
    if not high:
        b = [a * ((a + 1) - (a - 1) * c + r), 2 * a * ((a - 1) - (a + 1) * c), a * ((a + 1) - (a - 1) * c - r)]
        d = [(a + 1) + (a - 1) * c + r, -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - r]
    else:
        b = [a * ((a + 1) + (a - 1) * c + r), -2 * a * ((a - 1) + (a + 1) * c), a * ((a + 1) + (a - 1) * c - r)]
        d = [(a + 1) - (a - 1) * c + r, 2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - r]
    return b, d


def second_order_pass(f0, gain_db, q, fs, high):
    g = 10 ** (gain_db / 20)
    w0 = 2 * math.pi * f0 / fs
    alpha = math.sin(w0) / (2 * q)
    c = math.cos(w0)
    b = [(1 + c) / 2, -(1 + c), (1 + c) / 2] if high else [(1 - c) / 2, 1 - c, (1 - c) / 2]
    return [g * x for x in b], [1 + alpha, -2 * c, 1 - alpha]


def response(sections, f, fs):
    h = np.ones(f.shape, dtype=complex)
    for b, a in sections:
        h *= signal.freqz(b, a, worN=f, fs=fs)[1]
    return h


def butter_highpass(order, fc, f, fs):
    sos = signal.butter(order, fc, "highpass", fs=fs, output="sos")
    return signal.sosfreqz(sos, worN=f, fs=fs)[1]


def analytic_highpass_db(order, fc, f, fs):
    ratio = math.tan(math.pi * fc / fs) / np.tan(np.pi * f / fs)
    return -10 * np.log10(1 + ratio ** (2 * order))


def voice_sections(rows, fs):
    sections = []
    for kind, gain, q, f0 in rows:
        if kind == 1:
            sections.append(shelf(f0, gain, fs, False, slope=q))
        elif kind == 2:
            sections.append(shelf(f0, gain, fs, True, slope=q))
        elif kind == 3:
            sections.append(peaking(f0, gain, q, fs))
        elif kind == 4:
            sections.append(second_order_pass(f0, gain, q, fs, False))
        elif kind == 5:
            sections.append(second_order_pass(f0, gain, q, fs, True))
        elif kind == 6:
            sections.append(([10 ** (gain / 20), 0, 0], [1, 0, 0]))
    return sections


# Smoothing, transcribed in float64 --------------------------------------------------------------
def smooth(spectrum, fraction):
    s = np.asarray(spectrum, dtype=np.float64)
    n = s.size
    out = s.copy()
    if n < 2 or not fraction > 0:
        return out
    logs = np.zeros(n)
    logs[1:] = np.log(np.arange(1, n))
    weights = np.arange(1025) / 1024.0
    d = 2.0 ** (fraction / 2)
    last = n - 1
    for j in range(1, n):
        lo, hi = j / d, j * d
        if hi >= last:
            lo, hi = j * j / last, float(last)
        k, m = int(lo), int(hi)
        e, h_frac = lo - k, hi - m
        g, h = math.log(lo), math.log(hi)
        if h <= g:
            continue  # zero width: keeps its own value
        scale = 1024.0 / (h - g)
        t1, t2, a, b = [], [], [], []
        start = k
        if e != 0:
            t1.append(g); a.append((1 - e) * s[k] + e * s[k + 1]); t2.append(logs[k + 1]); b.append(s[k + 1])
            start = k + 1
        if m > start:
            t1.extend(logs[start:m]); a.extend(s[start:m]); t2.extend(logs[start + 1:m + 1]); b.extend(s[start + 1:m + 1])
        if h_frac != 0:
            t1.append(logs[m]); a.append(s[m]); t2.append(h); b.append((1 - h_frac) * s[m] + h_frac * s[m + 1])
        t1, t2, a, b = map(np.array, (t1, t2, a, b))
        i1 = np.clip(((t1 - g) * scale).astype(int), 0, 1024)
        i2 = np.clip(((t2 - g) * scale).astype(int), 0, 1024)
        w = (t2 - t1) * (weights[i2] - weights[i1])
        if w.sum() != 0:
            out[j] = np.sum(w * (a + b) / 2) / w.sum()
    return out


def interpolated_db(power, f, fs):
    n = power.size
    table = np.zeros(n + 4)
    table[1:n + 1] = 10 * np.log10(np.maximum(power, 1e-30))
    c = np.minimum(2.0 / fs * f * (n - 1), n - 1)
    k = c.astype(int)
    x = c - k
    p0, p1, p2, p3 = table[k], table[k + 1], table[k + 2], table[k + 3]
    return (p0 * ((1 - 0.5 * x) * x - 0.5) * x + p1 * ((1.5 * x - 2.5) * x * x + 1)
            + p2 * ((2 - 1.5 * x) * x + 0.5) * x + p3 * (0.5 * x - 0.5) * x * x)


# Cases ------------------------------------------------------------------------------------------
def main():
    f = grid()

    for kind, f0, gain, q in [("peak", 1000, 6, 1), ("peak", 80, -10, 4), ("peak", 15000, 3, 0.5), ("peak", 2500, 0, 2),
                              ("lowshelf", 120, -6, 0.7071), ("lowshelf", 50, 2.5, 1), ("highshelf", 8000, 4, 0.7071),
                              ("highshelf", 4000, -2.5, 0.5)]:
        out = run("biquad", "--section", f"{kind}:{f0}:{gain}:{q}")
        if kind == "peak":
            b, a = peaking(f0, gain, q, FILTER_RATE)
        else:
            b, a = shelf(f0, gain, FILTER_RATE, kind == "highshelf", q=q)
        compare(f"biquad {kind} {f0} Hz {gain} dB q {q}", out, db_of(response([(b, a)], f, FILTER_RATE)), 0.005)

    out = run("biquad", "--section", "peak:160:-4:0.6", "--section", "peak:1800:1:0.6")
    compare("biquad two peaks", out, db_of(response([peaking(160, -4, 0.6, FILTER_RATE), peaking(1800, 1, 0.6, FILTER_RATE)], f, FILTER_RATE)), 0.005)
    flat = run("biquad", "--section", "peak:2500:0:7")
    report("biquad 0 dB peak is flat", max(abs(v) for v in flat["db"]) < 1e-5, f"max {max(abs(v) for v in flat['db']):.2e} dB")

    for order in range(1, 9):
        for fc in (35, 80):
            out = run("highpass", "--order", order, "--freq", fc)
            reference = db_of(butter_highpass(order, fc, f, FILTER_RATE))
            analytic = analytic_highpass_db(order, fc, f, FILTER_RATE)
            agree = np.max(np.abs(reference - analytic)[reference > -100]) < 1e-6
            report(f"reference butter order {order} agrees with |H|^2", agree, "")
            compare(f"highpass order {order} at {fc} Hz", out, reference, 0.005)
        at = run("highpass", "--order", order, "--freq", 80, "--min", 80, "--max", 160, "--points", 2)
        report(f"highpass order {order} at its cutoff", abs(at["db"][0] + 3.0103) <= 0.001, f"{at['db'][0]:.5f} dB")
    run("highpass", "--order", 9, "--freq", 80, expect=1)
    run("highpass", "--order", 4, "--freq", "nan", expect=1)

    contours = [(50, 8, (120, 0.7071, -6), (2677.38, 0.7071, 0), (8000, 0.7071, 0), (160, 0.6, -4), (1800, 0.6, 1)),
                (5, 4, (80.0428, 0.7071, 1.5), (2000, 0.7071, 2.5), (5000, 0.7071, -2.5), (180, 0.6, -3), (1000, 1, 0)),
                (80, 6, (185, 0.6, 1), (1500, 0.7071, 1.5), (4000, 0.6, 1), (250, 0.4, -3), (1200, 3, 4))]
    for hpf, order, low, mid, high, desk1, desk2 in contours:
        out = run("contour", "--hpf", hpf, "--order", order, *sum((["--" + n, ":".join(map(str, v))] for n, v in
                  zip(("low", "mid", "high", "desk1", "desk2"), (low, mid, high, desk1, desk2))), []))
        h = butter_highpass(order, hpf, f, FILTER_RATE) * response(
            [shelf(low[0], low[2], FILTER_RATE, False, q=low[1]), peaking(mid[0], mid[2], mid[1], FILTER_RATE),
             shelf(high[0], high[2], FILTER_RATE, True, q=high[1]), peaking(desk1[0], desk1[2], desk1[1], FILTER_RATE),
             peaking(desk2[0], desk2[2], desk2[1], FILTER_RATE)], f, FILTER_RATE)
        compare(f"contour hpf {hpf} order {order}", out, db_of(h), 0.005)
    run("contour", "--hpf", 50, "--order", 4, "--low", "100:0.7:0", "--mid", "2000:0.7:0", "--high", "8000:0.7:0",
        "--desk1", "160:0:-4", "--desk2", "1800:0.6:1", expect=1)

    for family, item in (("cadrin", 3), ("gavet", 5), ("dolvek", 12), ("gavet", 2)):
        out = run("preset", "--family", family, "--item", item)
        row = out["row"]
        desk_on = row["preset"] == 2
        desk2 = row.get("desk2", [1000, 0, 1])
        h = butter_highpass(row["order"], row["hpf"], f, FILTER_RATE) * response(
            [shelf(row["low"][0], row["low"][1], FILTER_RATE, False, q=row["low"][2]),
             peaking(row["mid"][0], row["mid"][1], row["mid"][2], FILTER_RATE),
             shelf(row["high"][0], row["high"][1], FILTER_RATE, True, q=row["high"][2]),
             peaking(row["desk"][0], row["desk"][1] if desk_on else 0, row["desk"][2], FILTER_RATE),
             peaking(desk2[0], desk2[1] if desk_on else 0, desk2[2], FILTER_RATE)], f, FILTER_RATE)
        compare(f"preset {family} {item} \"{row['name']}\"", out, db_of(h), 0.005)

    for code, voice in ((137, 1), (137, 4), (138, 3), (139, 6), (191, 1), (191, 16), (182, 2), (182, 13)):
        out = run("voice", "--device", code, "--voice", voice)
        h = response(voice_sections(out["sections"], FILTER_RATE), f, FILTER_RATE)
        compare(f"voice {code}/{voice}", out, db_of(h), 0.05, split=(100.0, 0.25))
    for code in (137, 191, 182):
        out = run("voice", "--device", code, "--voice", 0)
        report(f"voice {code}/0 is exactly 0 dB", all(v == 0 for v in out["db"]), "")
    run("voice", "--device", 183, "--voice", 0, expect=1)

    with tempfile.TemporaryDirectory() as folder:
        room = run_text("room")
        correction = run_text("room", "--correction")
        spectrum_file, correction_file = f"{folder}/response.txt", f"{folder}/correction.txt"
        open(spectrum_file, "w").write(room)
        open(correction_file, "w").write(correction)
        spectrum = np.array([float(v) for v in room.split()])
        gains = np.array([float(v) for v in correction.split()])

        out = run("smooth", "--spectrum", spectrum_file)
        reference = smooth(spectrum.astype(np.float32), 1 / 3)
        got = np.array(out["values"])
        relative = np.abs(got / reference - 1)
        report("smoothing 8193 bins by 1/3 octave", np.max(relative) <= 0.002, f"max {np.max(relative) * 100:.4f} % per bin")

        product = (spectrum.astype(np.float32) * gains.astype(np.float32)).astype(np.float32)
        for fraction in (1 / 3, 0):
            out = run("response", "--spectrum", spectrum_file, "--smoothing", fraction)
            compare(f"response smoothing {fraction:.3f}", out, interpolated_db(smooth(spectrum.astype(np.float32), fraction), f, DATA_RATE), 0.01)
            out = run("after", "--spectrum", spectrum_file, "--correction", correction_file, "--device", 137, "--voice", 0, "--smoothing", fraction)
            compare(f"after correction over voice 0, smoothing {fraction:.3f}", out, interpolated_db(smooth(product, fraction), f, DATA_RATE), 0.01)

    run("response", "--spectrum", "/nonexistent/spectrum.txt", expect=2)
    run("biquad", "--section", "peak:1000:x:1", expect=2)

    print(f"{len(failures)} failed" if failures else "all cases within tolerance")
    return 1 if failures else 0


def run_text(*args):
    result = subprocess.run([TOOL, *args], capture_output=True, text=True, check=True)
    return result.stdout


if __name__ == "__main__":
    sys.exit(main())
