/*
 * Converts between a stock's packed byte block and a struct of doubles. One pair of helpers builds
 * and splits each float byte by byte, so the layout does not depend on the host's byte order.
 * Reader and writer must use the same offset for a field.
 */
#include "core/BasicValues.h"

#include <bit>
#include <cstdint>

namespace qa {

namespace {

double FloatAt(const TBasicValues& block, size_t at) {
  uint32_t bits = 0;
  // Lowest byte first: 00 00 80 3F gives 0x3F800000, which is 1.0.
  for (size_t i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(block[at + i]) << (8 * i);
  return static_cast<double>(std::bit_cast<float>(bits));
}

void PutFloat(TBasicValues& block, size_t at, double v) {
  // Narrowing to float keeps about seven digits, so values may read back slightly changed.
  const uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(v));
  for (size_t i = 0; i < 4; ++i) block[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

TCompanyValues ReadCompanyValues(const TBasicValues& block) {
  TCompanyValues v;
  v.NetAssetsPerShare = FloatAt(block, kBasicNetAssetsPerShare);
  v.EarningsPerShare = FloatAt(block, kBasicEps);
  v.TotalAssets = FloatAt(block, kBasicTotalAssets);
  v.NetAssets = FloatAt(block, kBasicNetAssets);
  v.MainIncome = FloatAt(block, kBasicMainIncome);
  v.InvestmentIncome = FloatAt(block, kBasicInvestmentIncome);
  v.NetProfit = FloatAt(block, kBasicNetProfit);
  v.ReturnOnEquity = FloatAt(block, kBasicReturnOnEquity);
  return v;
}

void WriteCompanyValues(const TCompanyValues& v, TBasicValues& block) {
  // Bytes outside these eight fields keep their content.
  PutFloat(block, kBasicNetAssetsPerShare, v.NetAssetsPerShare);
  PutFloat(block, kBasicEps, v.EarningsPerShare);
  PutFloat(block, kBasicTotalAssets, v.TotalAssets);
  PutFloat(block, kBasicNetAssets, v.NetAssets);
  PutFloat(block, kBasicMainIncome, v.MainIncome);
  PutFloat(block, kBasicInvestmentIncome, v.InvestmentIncome);
  PutFloat(block, kBasicNetProfit, v.NetProfit);
  PutFloat(block, kBasicReturnOnEquity, v.ReturnOnEquity);
}

}  // namespace qa
