// The company values of a stock's basic-value block (TStock::BasicData) that
// the quote lists show. The block's head (capitals, profit, report date,
// earnings per share) has fixed places; the further values sit in its last
// 40 bytes as little-endian 32-bit floats, in this order: net assets per
// share, total assets (10,000 yuan), net assets, main business income,
// investment income, net profit, return on equity (percent); the last 12
// bytes are unused.
#pragma once

#include <cstddef>

#include "core/Stock.h"

namespace qa {

struct TCompanyValues {
  double NetAssetsPerShare = 0;
  double EarningsPerShare = 0;
  double TotalAssets = 0;
  double NetAssets = 0;
  double MainIncome = 0;
  double InvestmentIncome = 0;
  double NetProfit = 0;
  double ReturnOnEquity = 0;
};

// Byte offsets inside the block of the further values.
inline constexpr size_t kBasicNetAssetsPerShare = kBasicRest;
inline constexpr size_t kBasicTotalAssets = kBasicRest + 4;
inline constexpr size_t kBasicNetAssets = kBasicRest + 8;
inline constexpr size_t kBasicMainIncome = kBasicRest + 12;
inline constexpr size_t kBasicInvestmentIncome = kBasicRest + 16;
inline constexpr size_t kBasicNetProfit = kBasicRest + 20;
inline constexpr size_t kBasicReturnOnEquity = kBasicRest + 24;

TCompanyValues ReadCompanyValues(const TBasicValues& block);
// Writes the values into a block (earnings per share at its head place).
void WriteCompanyValues(const TCompanyValues& values, TBasicValues& block);

}  // namespace qa
