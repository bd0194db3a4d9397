#!/usr/bin/env python3
"""Expected signal sections of bars40.csv, written from the calculator's
description alone (no code of the program): the up-share bytes 1-5, the
six mid-line and the six short-line fields of every bar, for a stock whose
code is an ordinary share. Run once; its output is sections40_expected.csv.

Usage: sections40.py bars40.csv > sections40_expected.csv
"""
import sys

def rnd(x):  # nearest integer, halves to even
    return int(round(x))

def load(path):
    bars = []
    for line in open(path):
        if line.startswith('#') or not line.strip():
            continue
        d, pc, o, c, h, l = (int(v) for v in line.split(','))
        bars.append(dict(date=d, prev=pc, open=o, close=c, high=h, low=l))
    return bars

FIELDS = ['close', 'high', 'low', 'open', 'prev']

def series(bars, field, mode):
    out = []
    x = 1.0 if mode == 2 else 0.0
    for i, b in enumerate(bars):
        v = b[FIELDS[field]]
        if v == 0:
            v = b['close']
        if v == 0:
            v = b['prev']
        if i > 0:
            before = bars[i - 1]['close']
            if mode == 1:
                if before > 0:
                    x += before - b['prev']
                v = rnd(v + x)
            elif mode == 2:
                if before > 0 and b['prev'] > 0:
                    x *= before / b['prev']
                v = rnd(v * x)
        out.append(v)
    return out

def up_shares(bars, mode=1):
    n = len(bars)
    c, p = series(bars, 0, mode), series(bars, 4, mode)
    diff = [c[i] - p[i] for i in range(n)]
    out = [[0] * 5 for _ in range(n)]
    for pos, w in enumerate([3, 5, 6, 7, 8]):
        for i in range(n):
            if w >= n or i < w - 1:
                out[i][pos] = 50
                continue
            window = diff[i - w + 1:i + 1]
            up = sum(v for v in window if v > 0)
            down = sum(-v for v in window if v < 0)
            out[i][pos] = int(up / (up + down) * 100) if up + down != 0 else 50
    return out

def step(prev_code, start_date, start_close, day_count, c, upper, lower, date):
    t, n, m, d = prev_code // 1000000, prev_code // 10000 % 100, prev_code // 100 % 100, prev_code % 100
    if c > upper:
        trend = 1
        change = t in (5, 9)
        turn = (not change) and t == 1 and m == 5
    elif c > lower:
        trend = t
        change = False
        turn = (t, m) in ((9, 9), (1, 1))
    else:
        trend = 9
        change = t in (5, 1)
        turn = (not change) and t == 9 and m == 5
    if change:
        return trend * 1000000 + 10000 + trend * 100 + 1, date, c, 1
    if turn:
        m = trend if m == 5 else 5
        if m != 5:
            n = min(n + 1, 99)
        d = 1
    else:
        d = min(d + 1, 99)
    return trend * 1000000 + n * 10000 + m * 100 + d, start_date, start_close, day_count + 1

def mid_line(bars):
    n = len(bars)
    out = [None] * n
    for i in range(min(n, 15)):
        out[i] = [bars[0]['date'], bars[0]['close'], 0, 0, 5000000, i + 1]
    if n < 15:
        return out
    # forward adjusted closes A and factors F, newest bar first
    A, F = [0.0] * n, [0.0] * n
    f, ref = 1.0, bars[-1]['close']
    for j in range(n - 1, -1, -1):
        F[j] = f
        c = bars[j]['close']
        if c == 0:
            continue
        if c != ref:
            f = f * ref / c
        ref = bars[j]['prev']
        A[j] = c * f
        F[j] = f
    def ma(k, w):  # mean of the last w values, fewer at the start
        lo = max(0, k - w + 1)
        return sum(A[lo:k + 1]) / (k + 1 - lo)
    for k in range(14, n):
        s4, s9, s14 = sum(A[k - 3:k + 1]), sum(A[k - 8:k + 1]), sum(A[k - 13:k + 1])
        m, o, t = s4 / 5 / F[k], s9 / 10 / F[k], s14 / 15 / F[k]
        p = [m * 5 / 4, (o - m) * 10, (t - o) * 30, (ma(k, 10) / F[k] - o) * 10]
        upper, lower = max(p), max(0.0, min(p))
        prev = out[k - 1]
        if prev[2] != 0:
            bu, bl = prev[2] * F[k - 1], prev[3] * F[k - 1]
        else:
            bu, bl = upper * F[k], lower * F[k]
        code, sd, sc, dc = step(prev[4], prev[0], prev[1], prev[5], A[k], bu, bl, bars[k]['date'])
        out[k] = [sd, rnd(sc), rnd(upper), rnd(lower), code, dc]
    return out

def short_line(bars):
    n = len(bars)
    P, H, L = series(bars, 0, 1), series(bars, 1, 1), series(bars, 2, 1)
    O = [0] * n
    for i in range(1, n):
        before = bars[i - 1]['close']
        O[i] = O[i - 1] + (before - bars[i]['prev'] if before != 0 else 0)
    ma20 = [sum(P[i - 19:i + 1]) // 20 if i >= 19 else 0 for i in range(n)]
    # KDJ work: RSV over 11 bars, K with 7, D with 2, on the additive series
    K, D = [0.0] * n, [0.0] * n
    for i in range(n):
        lo = max(0, i - 10)
        hh, ll = max(H[lo:i + 1]), min(L[lo:i + 1])
        rsv = 50.0 if hh - ll < 0.000001 else (P[i] - ll) / (hh - ll) * 100
        if i == 0:
            K[i] = D[i] = rsv
        else:
            K[i] = 6 / 7 * K[i - 1] + rsv / 7
            D[i] = 1 / 2 * D[i - 1] + K[i] / 2
    # MACD work 15/20/3
    DEA = [0.0] * n
    ef = es = float(P[0])
    for i in range(1, n):
        ef = P[i] * 2 / 16 + ef * 14 / 16
        es = P[i] * 2 / 21 + es * 19 / 21
        DEA[i] = (ef - es) * 2 / 4 + DEA[i - 1] * 2 / 4
    out = [None] * n
    out[0] = [bars[0]['date'], P[0], 0, 0, 5000000, 1]
    bh = bl = sh = sl = 0
    e15 = e20 = float(P[0])
    for i in range(1, n):
        bh, bl, sh, sl = max(bh, H[i]), min(bl, L[i]), max(sh, H[i]), min(sl, L[i])
        e15 = P[i] * 2 / 16 + e15 * 14 / 16
        e20 = P[i] * 2 / 21 + e20 * 19 / 21
        C = rnd((DEA[i] - (e15 * 14 / 16 - e20 * 19 / 21)) / (2 / 16 - 2 / 21))
        lo = max(0, i - 9)
        hh, ll = max(H[lo:i + 1]), min(L[lo:i + 1])
        Fk = rnd((7 * D[i] - 6 * K[i]) * (hh - ll) / 100 + ll)
        buy_cap = 0 if bh - bl > bl * 0.08 else rnd(bl + bl * 0.08)
        sell_cap = 0 if sh - sl > sh * 0.1045 else 100000000
        prev = out[i - 1]
        G = ma20[i]
        if prev[4] > 5000000 and G > sell_cap:
            G = sell_cap
        G = min(G, *(P[i - q] if i >= q else 0 for q in (15, 20, 30)))
        if i >= 20:
            G = min(G, rnd(sum(P[i - 18:i + 1]) / 19))
        E = ma20[i] if ma20[i] != 0 else P[i]
        upper, lower = max(C, Fk, G), min(C, Fk)
        if buy_cap != 0 and E < lower:
            lower = E
        if prev[2] != 0:
            bu, blw = prev[2] + O[i - 1], prev[3] + O[i - 1]
        else:
            bu, blw = upper, lower
        code, sd, sc, dc = step(prev[4], prev[0], prev[1] + O[i - 1], prev[5], P[i], bu, blw, bars[i]['date'])
        out[i] = [sd, sc - O[i], upper - O[i], lower - O[i], code, dc]
        if code == 1010101:
            bh, bl = H[i], L[i]
        elif code == 9010901:
            sh, sl = H[i], L[i]
    return out

def main():
    bars = load(sys.argv[1])
    fy, zx, dx = up_shares(bars), mid_line(bars), short_line(bars)
    print('# date, up-share bytes 1-5, mid-line start date, start close, upper, lower, state, days,'
          ' short-line the same six')
    for i, b in enumerate(bars):
        print(','.join(str(v) for v in [b['date']] + fy[i] + zx[i] + dx[i]))

if __name__ == '__main__':
    main()
