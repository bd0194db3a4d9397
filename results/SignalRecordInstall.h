// Start-up registration of the signal-record result windows (找涨停, 根搜索,
// viza, the intraday high/low points, 涨停宝, the XY picks).
#pragma once

namespace qa::results {

void InstallSignalRecordWindows();

}  // namespace qa::results
