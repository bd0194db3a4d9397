#!/usr/bin/env python3
"""Life/death signal bars of a close series, written from the signal's
description alone: MACD 9/14/3 from the first close, red and green runs of
the MACD bar, the DIF divergence test with its confirmation, every bar final.
Prints one line per signal bar: index, kind (1 life, 2 death), level (DIF,
6 decimals).

Usage: ssxh60.py ssxh60.csv > ssxh60_expected.csv
"""
import sys

def macd(closes, fast=9, slow=14, sig=3):
    ef = es = closes[0]
    dea = 0.0
    dif_l, bar_l = [0.0], [0.0]
    for c in closes[1:]:
        ef = ef * (fast - 1) / (fast + 1) + c * 2 / (fast + 1)
        es = es * (slow - 1) / (slow + 1) + c * 2 / (slow + 1)
        dif = ef - es
        dea = dea * (sig - 1) / (sig + 1) + dif * 2 / (sig + 1)
        dif_l.append(dif)
        bar_l.append((dif - dea) * 2)
    return dif_l, bar_l

def runs(bar):
    out = []  # [colour, first, last]
    for i, b in enumerate(bar):
        c = 1 if b > 0 else 2 if b < 0 else 0
        if c == 0:
            continue
        if out and out[-1][0] == c:
            out[-1][2] = i
        else:
            out.append([c, i, i])
    return out

def signals(closes):
    dif, bar = macd(closes)
    rs = runs(bar)
    found = []
    for i in range(1, len(rs)):
        colour = rs[i][0]
        life = colour == 1
        other = 2 if life else 1
        p = i - 1
        if rs[p][0] != other or rs[p][2] - rs[p][1] < 1:
            continue
        ext = min if life else max
        def price(r):
            return ext(closes[r[1]:r[2] + 1])
        def difx(r):
            vals = dif[r[1]:r[2] + 1]
            v = ext(vals)
            return v, r[1] + vals.index(v)
        pp = price(rs[p])
        match = None
        for n in range(p - 1, -1, -1):
            if rs[n][0] != other or rs[n][2] - rs[n][1] < 1:
                continue
            pn = price(rs[n])
            if (pn < pp) if life else (pn > pp):
                break
            if pn == pp:
                continue
            if (difx(rs[p])[0] > difx(rs[n])[0]) if life else (difx(rs[p])[0] < difx(rs[n])[0]):
                match = n
                break
        if match is None:
            continue
        span = closes[rs[match][1]:rs[p - 1][2] + 1]
        if life and not min(span) > pp:
            continue
        if not life and not max(span) < pp:
            continue
        a, b = difx(rs[match])[1], difx(rs[p])[1]
        level = (max if life else min)(dif[a:b + 1])
        found.append((rs[i][1], 1 if life else 2, level))
    return found

closes = [int(l.split(',')[1]) for l in open(sys.argv[1]) if l.strip() and not l.startswith('#')]
for i, k, lv in signals(closes):
    print('%d,%d,%.6f' % (i, k, lv))
