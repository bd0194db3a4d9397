#!/usr/bin/env python3
"""The interval report of a chart's right-drag over day bars, computed apart
from the program's code: the texts the interval window shows for an A-share
stock's day chart.

usage: interval_expect.py BARS START END

BARS holds one day bar a line, oldest first: "DATE PREV OPEN HIGH LOW CLOSE
VOLUME AMOUNT" (prices in thousandths, volume in shares, amount in yuan).
Prints "NAME TEXT" for each field from the bar dated START to the one dated
END (yyyymmdd), both inclusive, in the window's order; a field that stays
empty prints its name alone.
"""
import datetime
import decimal
import sys


def fixed(x, places):
    """x with `places` decimals as the program writes a number: the value's
    17 significant digits rounded to 15, then to the places, each time half
    away from zero (so 100.5 shows as 101, 1.005 as 1.01); no sign on a
    value that shows as zero."""
    if x == 0:
        return "%.*f" % (places, 0.0)
    d = decimal.Decimal(format(x, ".16e"))
    up = decimal.ROUND_HALF_UP
    d = d.quantize(decimal.Decimal(1).scaleb(d.adjusted() - 14), rounding=up)
    text = format(d.quantize(decimal.Decimal(1).scaleb(-places), rounding=up), "f")
    return text.lstrip("-") if decimal.Decimal(text) == 0 else text


def price(v):
    return fixed(v / 1000.0, 2)


def amount_text(x, medium_places):
    # Above a hundred million in 亿, above a hundred thousand in 万.
    if abs(x) > 1e8:
        return fixed(x / 1e8, 2) + "亿"
    if abs(x) > 100000:
        return fixed(x / 1e4, medium_places) + "万"
    return fixed(x, 0)


def volume_text(shares):
    return amount_text(shares / 100.0, 1)  # lots


def money_text(yuan):
    return amount_text(float(yuan), 0)


def percent(base, value):
    return fixed(value / base * 100 if base else 0.0, 2) + "%"


def ymd(d):
    return datetime.date(d // 10000, d // 100 % 100, d % 100)


def report(bars, start, end):
    rng = [b for b in bars if start <= b[0] <= end]
    first, last = rng[0], rng[-1]
    base = first[1]
    high = max(b[3] for b in rng)
    low = min(b[4] for b in rng)
    volume = sum(b[6] for b in rng)
    amount = sum(b[7] for b in rng)
    changes = [(b[5] - b[1]) / b[1] * 100 for b in rng if b[1] != 0]
    close = last[5]
    change = (close - base) if base and close else 0
    out = [
        ("开始时间", ymd(start).isoformat()),
        ("结束时间", ymd(end).isoformat()),
        ("区间开盘", price(first[2])),
        ("区间收盘", price(close)),
        ("区间最高", price(high)),
        ("区间最低", price(low)),
        ("区间总量", volume_text(volume)),
        ("区间金额", money_text(amount)),
        ("区间均价", fixed(amount / volume, 2) if volume > 0 and amount > 0 else ""),
        ("区间天量", volume_text(max(b[6] for b in rng))),
        ("区间地量", volume_text(min(b[6] for b in rng))),
        ("区间涨幅", "%s(%s)" % (price(change), percent(base, close - base) if base and close else "0.00%")),
        ("区间振幅", "%s(%s)" % (price(high - low), percent(base, high - low))),
        ("最大涨幅", fixed(max(changes) if changes else 0.0, 2) + "%"),
        ("最小涨幅", fixed(min(changes) if changes else 0.0, 2) + "%"),
        ("周期个数", str(len(rng))),
        ("日线个数", str(len(rng))),
        ("自然日数", str((ymd(end) - ymd(start)).days + 1)),
        ("阳线个数", str(sum(b[2] < b[5] for b in rng))),
        ("阴线个数", str(sum(b[5] < b[2] for b in rng))),
        ("平线个数", str(sum(b[5] == b[2] for b in rng))),
        ("上涨个数", str(sum(b[1] < b[5] for b in rng))),
        ("下跌个数", str(sum(b[5] < b[1] for b in rng))),
        ("平盘个数", str(sum(b[5] == b[1] for b in rng))),
    ]
    return out


def main():
    path, start, end = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    bars = []
    for line in open(path):
        f = line.split()
        if len(f) == 8:
            bars.append(tuple(int(x) for x in f))
    for name, text in report(bars, start, end):
        print(("%s %s" % (name, text)).rstrip())


if __name__ == "__main__":
    main()
