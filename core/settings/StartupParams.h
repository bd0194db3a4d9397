// The start-up fill of the two parameter blocks from a settings file: the
// indicator block by LoadIndicatorParams and then the colour schemes; the
// signal block from section "StockParamCondition", its RSI-line colours by
// the search-line scheme, and its first two fields (RSI and WMS day counts)
// from the freshly filled indicator block. GUI thread only.
#pragma once

#include "core/IndicatorBlocks.h"

namespace qa {

class TConfigFile_XM;

// The signal block's own keys of section "StockParamCondition" (everything
// but the first two fields and the RSI-line scheme).
void LoadSignalParams(TConfigFile_XM& file, RDataRecord_XHCS& out);

// Fills both blocks as the program does at start-up.
void LoadStartupParams(TConfigFile_XM& file, RDataRecord_ZBCS& zbcs, RDataRecord_XHCS& xhcs);

}  // namespace qa
