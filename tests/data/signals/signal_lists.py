#!/usr/bin/env python3
"""The stocks of the mid-line buy list and the short-line sell list of a
program folder's local history: every stock whose mid-line state on the
newest date is 1010101, and every stock whose short-line state is 9010901,
computed by sections40.py's rules from the stocks' base bars
(STK/RX/<code>.org, 48-byte records XOR 0x5A: code, date, previous close,
open, close, high, low, spare, volume, amount).

Usage: signal_lists.py PROGRAM_FOLDER > lists.txt
Prints "newest DATE", then "zx-buy CODE..." and "dx-sell CODE...".
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sections40 import mid_line, short_line  # noqa: E402

INDEX_LIKE = lambda code: code == 880005 or 395000 <= code <= 395999

def bars_of(path):
    raw = bytes(b ^ 0x5A for b in open(path, 'rb').read())
    bars = []
    for off in range(0, len(raw) - len(raw) % 48, 48):
        code, date, pc, o, c, h, l = struct.unpack_from('<7i', raw, off)
        bars.append(dict(code=code, date=date, prev=pc, open=o, close=c, high=h, low=l))
    return bars

def main():
    folder = os.path.join(sys.argv[1], 'STK', 'RX')
    stocks = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith('.org'):
            stocks[name[:-4]] = bars_of(os.path.join(folder, name))
    newest = stocks['490001'][-1]['date']
    zx_buy, dx_sell = [], []
    for code, bars in stocks.items():
        if not bars or bars[-1]['date'] != newest or INDEX_LIKE(int(code)):
            continue
        if mid_line(bars)[-1][4] == 1010101:
            zx_buy.append(code)
        if short_line(bars)[-1][4] == 9010901:
            dx_sell.append(code)
    print('newest', newest)
    print('zx-buy', ' '.join(zx_buy))
    print('dx-sell', ' '.join(dx_sell))

main()
