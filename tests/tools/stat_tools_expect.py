#!/usr/bin/env python3
"""Expected results of the swing table and the moving-average search over a
program folder's day files, computed apart from the program's code.

usage: stat_tools_expect.py FOLDER swing START END SWING UP DOWN
       stat_tools_expect.py FOLDER avgline KIND DIRECTION C1,C2,...

Reads every per-stock base file (STK/*/*.org: 48-byte records XOR 0x5A:
code, date, previous close, open, close, high, low, carried as int32, volume
and amount as int64, little-endian) and the newest day file of the market
(its bars lie over the stored ones of their date). Prints, one stock a line
in code-text order:

swing: "CODE BARS RISE SWING UP DOWN CHANGE HIGHEST" for every stock with a
  bar from START to END (yyyymmdd): the counts of days whose rise, amplitude,
  upper and lower shadow (percent of the previous close) exceed 0, SWING, UP
  and DOWN, and the interval change and highest rise in percent ("%.2f").
avgline: the codes whose day-bar moving averages of the closes (KIND 0) or
  volumes (KIND 1) of the given day counts (a 0 ends the list) are stacked
  downwards and all rising (DIRECTION 0) or the other way and all falling (1)
  on the last bar; the slope of a tenth average is not tested.
The files hold no ex-rights gaps, so adjusted bars equal the stored ones.
"""
import glob
import os
import struct
import sys


def read_records(path):
    data = bytes(b ^ 0x5A for b in open(path, "rb").read())
    out = []
    for off in range(0, len(data) - len(data) % 48, 48):
        code, date, prev, opn, close, high, low, _carried, volume, amount = struct.unpack_from("<8i2q", data, off)
        out.append((code, date, prev, opn, close, high, low, volume))
    return out


def stocks(folder):
    out = {}
    for path in glob.glob(os.path.join(folder, "STK", "*", "*.org")):
        recs = read_records(path)
        if recs:
            out[recs[0][0]] = {r[1]: r for r in recs}
    return [(code, [out[code][d] for d in sorted(out[code])]) for code in sorted(out, key=lambda c: "%06d" % c)]


def swing(folder, start, end, t_swing, t_up, t_down):
    lines = []
    for code, bars in stocks(folder):
        rng = [b for b in bars if start <= b[1] <= end]
        if not rng:
            continue
        rise = amp = up = down = 0
        for _c, _d, pc, o, c, h, lo, _v in rng:
            if pc <= 0:
                continue
            rise += (c - pc) / pc * 100 > 0
            amp += (h - lo) / pc * 100 > t_swing
            up += (h - max(o, c)) / pc * 100 > t_up
            down += (min(o, c) - lo) / pc * 100 > t_down
        base = rng[0][2]
        change = (rng[-1][4] - base) / base * 100 if base else 0.0
        highest = (max(b[5] for b in rng) - base) / base * 100 if base else 0.0
        lines.append("%06d %d %d %d %d %d %.2f %.2f" % (code, len(rng), rise, amp, up, down, change, highest))
    return lines


def averages(values, n):
    out = []
    for i in range(len(values)):
        window = values[max(0, i - n + 1) : i + 1]
        out.append(sum(window) / len(window))
    return out


def avgline(folder, kind, direction, counts):
    used = []
    for c in counts:
        if c == 0:
            break
        used.append(c)
    codes = []
    for code, bars in stocks(folder):
        values = [float(b[4] if kind == 0 else b[7]) for b in bars]
        ok = True
        last, prev = [], []
        for n in used:
            if len(values) < n:
                ok = False
                break
            ma = averages(values, n)
            last.append(ma[-1] if len(ma) >= 2 else 0.0)
            prev.append(ma[-2] if len(ma) >= 2 else 0.0)
        if not ok:
            continue
        for i in range(min(len(used), 9)):
            nxt = i + 1 < len(used)
            if direction == 0:
                if last[i] < prev[i] or (nxt and last[i] < last[i + 1]):
                    ok = False
            else:
                if last[i] > prev[i] or (nxt and last[i] > last[i + 1]):
                    ok = False
        if ok:
            codes.append("%06d" % code)
    return codes


def main():
    folder, what = sys.argv[1], sys.argv[2]
    if what == "swing":
        a = [int(x) for x in sys.argv[3:8]]
        print("\n".join(swing(folder, *a)))
    elif what == "avgline":
        counts = [int(x) for x in sys.argv[5].split(",")]
        print("\n".join(avgline(folder, int(sys.argv[3]), int(sys.argv[4]), counts)))
    else:
        sys.exit("unknown mode " + what)


if __name__ == "__main__":
    main()
