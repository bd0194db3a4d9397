// What the chart engine asks of the quote service side and of the program's
// pictures while it draws: the stock's bar annotations, the DYWQ signal of a
// kind, hint texts and pictures of signal kinds, the connection state and the
// calculation-state records.
//
// The chart engine only calls these hooks; the quote and view layers install
// the real ones at start-up (SetChartServices). A hook left empty answers
// "nothing there": no annotations, no signal, no picture, disconnected.
//
// GUI thread only: the hooks are called while a pane paints or answers a
// hint, and they read GUI-thread stores.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/RecordTypes.h"
#include "platform/gfx/GfxTypes.h"

namespace qa {

class TBitmap;

// One K-line annotation of a stock, decoded for drawing.
struct TBarAnnotation {
  int32_t Date = 0;   // key date of the bar it belongs to
  uint8_t Kind = 0;   // event type 0..9
  std::string Tag;    // short text (four characters)
  TColor Color = 0;   // badge colour
  std::string Title;  // up to 30 characters
  std::string Text;   // up to 100 characters
};
using TBarAnnotations = std::vector<TBarAnnotation>;

// A calculation-state record: its date and state byte (2 and 4 real time,
// 3 noon, 5 close).
struct TCalcStateRecord {
  int32_t Date = 0;
  uint8_t State = 0;
};

struct TChartServices {
  // Fills `out` (emptied first) with the stock's K-line annotations.
  std::function<void(std::string_view code, TBarAnnotations& out)> LoadBarAnnotations;
  // The stock's current DYWQ signal of `kind` for the period (and, for the
  // custom period, the day count) at the real-time store's date; false when
  // there is none.
  std::function<bool(int kind, uint8_t period, int32_t custom_days, std::string_view code,
                     RDataRecord_DYWQ_ZB& out)>
      FindDywqSignal;
  // The hint text of a DYWQ signal kind with its day count; empty for none.
  std::function<std::string(int kind, int32_t days)> DywqSignalHintText;
  // The picture of a signal type; null for none. The picture outlives every
  // pane.
  std::function<const TBitmap*(int signal_type)> SignalPicture;
  // Whether the quote service is connected.
  std::function<bool()> QuoteConnected;
  // The real-time store's date (yyyymmdd).
  std::function<int32_t()> RealtimeDate;
  // The calculation-state record of a data kind for a stock code (0 =
  // market-wide); false when there is none.
  std::function<bool(int kind, int32_t code, TCalcStateRecord& out)> CalcState;
};

// The installed hooks (empty ones at first).
const TChartServices& ChartServices();
// Replaces the hooks. Start-up and tests only.
void SetChartServices(TChartServices services);
// The real-time store's date through the hook; 0 without one.
int32_t ChartRealtimeDate();

}  // namespace qa
