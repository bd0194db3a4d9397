#!/usr/bin/env python3
"""Expected results of the rise ranking and the continuous-rise search over
a program folder's day files, computed apart from the program's code.

usage: search_expect.py FOLDER ranking DATE
       search_expect.py FOLDER rise PERCENT

Reads every per-stock base file (STK/*/*.org: 48-byte records XOR 0x5A:
code, date, previous close, open, close, high, low, carried as int32, volume
and amount as int64, little-endian) and prints the codes, one a line:

ranking: the stocks of 上海A股 and 深圳A股 with a bar on DATE, by the rise
  (close - previous close) / previous close of that bar, largest first (as
  32-bit floats; equal rises keep code order).
rise: the stocks of 上海A股 and 深圳A股 whose last two bars close above
  their 60-bar average (integer, the first bars average what they have) and
  whose last three closes rise twice, each rise below PERCENT %.
The files hold no ex-rights gaps, so adjusted bars equal the stored ones.
"""
import glob
import os
import struct
import sys


def board_a(code):
    sh_a = 600000 <= code <= 699999
    sz_a = (1 <= code <= 9999 and not 1001 <= code <= 1199) or 300000 <= code <= 309999
    return sh_a or sz_a


def read_bars(path):
    data = bytes(b ^ 0x5A for b in open(path, "rb").read())
    bars = []
    for off in range(0, len(data) - len(data) % 48, 48):
        code, date, prev, _open, close = struct.unpack_from("<5i", data, off)
        bars.append((date, prev, close))
    bars.sort()
    return code if bars else None, bars


def stocks(folder):
    out = {}
    for path in glob.glob(os.path.join(folder, "STK", "*", "*.org")):
        code, bars = read_bars(path)
        if code is not None and board_a(code):
            out[code] = bars
    return [(code, out[code]) for code in sorted(out, key=lambda c: "%06d" % c)]


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def ranking(folder, date):
    rows = []
    for order, (code, bars) in enumerate(stocks(folder)):
        for d, prev, close in bars:
            if d == date and prev > 0:
                rows.append((-f32((close - prev) / prev), order, code))
    return [code for _, _, code in sorted(rows)]


def ma60(closes, i):
    first = max(0, i - 59)
    window = closes[first : i + 1]
    return sum(window) // len(window)


def rise(folder, percent):
    limit = percent / 100.0
    out = []
    for code, bars in stocks(folder):
        closes = [c for _, _, c in bars]
        i = len(closes) - 1
        if i < 2:
            continue
        if not all(closes[k] >= 0 and closes[k] > ma60(closes, k) for k in (i, i - 1)):
            continue
        if not closes[i - 2] < closes[i - 1] < closes[i]:
            continue
        if all(closes[k - 1] > 0 and (closes[k] - closes[k - 1]) / closes[k - 1] < limit for k in (i, i - 1)):
            out.append(code)
    return out


def main():
    folder, what, arg = sys.argv[1], sys.argv[2], sys.argv[3]
    codes = ranking(folder, int(arg)) if what == "ranking" else rise(folder, float(arg))
    for code in codes:
        print("%06d" % code)


if __name__ == "__main__":
    main()
