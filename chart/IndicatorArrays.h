// Arithmetic of the classic indicators whose panes keep their results in
// arrays of their own: CCI, BIAS, EMV, DMI, ROC, BRAR, VR, TRIX, WMS/WR,
// WVAD, DMA, CR, ASI, MIKE and SAR, with two helpers (an EMA of a double
// array and a mean absolute deviation).
//
// Input: a day list (core/StockType.h) oldest first, prices in thousandths.
// Every function clears its output for an empty list and otherwise gives one
// element per bar; a value that cannot be computed (a zero divisor, too few
// bars) is 0. Moving averages of double arrays are core's MovingAverageD
// (the mean of the points so far for the first N - 1 points). A day count
// below 1 never divides: the function says what it gives then.
//
// Functions keep nothing between calls: any thread, different lists.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Period.h"
#include "core/StockType.h"

namespace qa {

struct TBIASRecord {
  double Bias1 = 0, Bias2 = 0, Bias3 = 0;
};
struct TEMVRecord {
  double Emv = 0, EmvAverage = 0;
};
struct TDMIRecord {
  double Pdi = 0, Mdi = 0, Adx = 0, Adxr = 0;
};
struct TROCRecord {
  double Roc = 0, RocAverage = 0;
};
struct TBRARRecord {
  double Br = 0, Ar = 0;
};
struct TVRRecord {
  double Vr = 0, VrAverage = 0;
};
struct TTRIXRecord {
  double Trix = 0, TrixAverage = 0;
};
struct TWVADRecord {
  double Wvad = 0, WvadAverage = 0;
};
struct TDMARecord {
  double Dma = 0, Ama = 0;
};
struct TCRRecord {
  double Cr = 0, CrAverage1 = 0, CrAverage2 = 0, CrAverage3 = 0, CrAverage4 = 0;
};
struct TMIKERecord {
  double Wr = 0, Mr = 0, Sr = 0, Ws = 0, Ms = 0, Ss = 0;
};
struct TSARRecord {
  double Sar = 0;
  int8_t Direction = 0;  // 1 rising, -1 falling, 0 not yet set
};

using TBIASArray = std::vector<TBIASRecord>;
using TEMVArray = std::vector<TEMVRecord>;
using TDMIArray = std::vector<TDMIRecord>;
using TROCArray = std::vector<TROCRecord>;
using TBRARArray = std::vector<TBRARRecord>;
using TVRArray = std::vector<TVRRecord>;
using TTRIXArray = std::vector<TTRIXRecord>;
using TWVADArray = std::vector<TWVADRecord>;
using TDMAArray = std::vector<TDMARecord>;
using TCRArray = std::vector<TCRRecord>;
using TMIKEArray = std::vector<TMIKERecord>;
using TSARDataArray = std::vector<TSARRecord>;

// out[0] = in[0]; out[i] = 2/(N+1) * in[i] + (N-1)/(N+1) * out[i-1].
// days < 1 gives zeros. `out` may be `values`.
void CalculateEMA(const TDoubleArray& values, int32_t days, TDoubleArray& out);
// Points 0..N-2 are 0 (all are when there are fewer than N values); from
// N-1 on the mean of |v - M| over the last N values, M their mean.
void MeanDeviation(const TDoubleArray& values, TDoubleArray& out, int32_t days);

// TP = (close + high + low) / 3; (TP - MA(TP)) / (MD(TP) * 0.015), 0 where
// the mean deviation is 0 (so the first N - 1 bars are 0).
void CalculateCCI(const TDayList& bars, int32_t days, TDoubleArray& out);
// (close - MAk) / MAk * 100 for the three day counts; a bar where any of
// the three averages is 0 gets 0 in all three.
void CalculateBIAS(const TDayList& bars, const int32_t (&days)[3], TBIASArray& out);
// raw = mid move / (amount / (high - low)) * (1 for an index, else 10000);
// 0 for bar 0, a flat bar or a zero box. Emv = MA(raw, N), average MA(Emv, M).
void CalculateEMV(const TDayList& bars, int32_t days, int32_t average_days, TEMVArray& out);
// +DI, -DI from EMA-smoothed TR and directional moves; ADX = EMA(DX, M),
// ADXR = EMA(ADX, M).
void CalculateDMI(const TDayList& bars, int32_t days, int32_t average_days, TDMIArray& out);
// (close - close N bars before) / that close * 100 from bar N on where that
// close is above 0; average MA(Roc, M). days < 1 gives zero Roc.
void CalculateROC(const TDayList& bars, int32_t days, int32_t average_days, TROCArray& out);
// Sums over bar i and up to N - 1 bars before it, never bar 0.
void CalculateBRAR(const TDayList& bars, int32_t days, TBRARArray& out);
// Vr over bar i and up to N - 1 before; the average of the last M Vr values
// from bar M + Round(M / 2.5) on (0 before, and everywhere when that bar is
// beyond the list or M < 1).
void CalculateVR(const TDayList& bars, int32_t days, int32_t average_days, TVRArray& out);
// Trix is the triple EMA of the close itself (in thousandths), the average
// its MA over M.
void CalculateTRIX(const TDayList& bars, int32_t days, int32_t average_days, TTRIXArray& out);
// (HHV - close) / (HHV - LLV) * 100 over the last N bars from bar N - 1 on;
// 0 before, for a flat window and everywhere for days < 1.
void CalculateWR(const TDayList& bars, int32_t days, TDoubleArray& out);
// Sum of (close - open) / (high - low) * volume over bar i and up to N - 1
// before it, / 1000; average MA(Wvad, M).
void CalculateWVAD(const TDayList& bars, int32_t days, int32_t average_days, TWVADArray& out);
// MA(close, S) - MA(close, L); average MA(Dma, M).
void CalculateDMA(const TDayList& bars, int32_t short_days, int32_t long_days, int32_t average_days,
                  TDMAArray& out);
// CR over N with four averages shifted back by Round(Mj / 2.5) (the fourth
// truncated) bars; see the .cpp for the early bars.
void CalculateCR(const TDayList& bars, const int32_t (&days)[5], TCRArray& out);
// Running sum of the swing index from bar 0.
void CalculateASI(const TDayList& bars, TDoubleArray& out);
// MIKE over N slots of highs and lows, empty slots 0 (so LV is 0 for bars
// 0..N-2). days < 1 gives zeros.
void CalculateMIKE(const TDayList& bars, int32_t days, TMIKEArray& out);
// Parabolic SAR starting after the first N bars; all zero (direction 0) when
// N is at least the bar count or below 1.
void CalculateSAR(const TDayList& bars, TSARDataArray& out, int32_t days);

}  // namespace qa
