/*
 * Connects the signal calculator's library section to the DYWQ library: each factory call builds a
 * runs object with a calculator of its own, and Run passes kind, bars, bounds and shown table on
 * to it. While the library is not loaded, the factory returns nullptr.
 */
#include "signals/DywqSectionLibrary.h"

#include "quote/outside/DywqDll.h"

namespace qa::signals {
namespace {

static_assert(std::is_same_v<TShownCodes, TShowSignalBuffer>, "one show table for the calculator and the bridge");

class TBridgeRuns : public TDywqRuns {
 public:
  TBridgeRuns(const TQaDywqDll& dll, const TDayList& list, int32_t only_new_count, bool only_new)
      : calc_(list, 0, 0, 0, only_new, only_new_count, dll) {}
  bool Run(int32_t kind, TDayList& list, const TShownCodes& shown, int32_t end, int32_t begin) override {
    // Eight runs a stock over a whole market: the table goes as one block.
    return calc_.RunWithPackedBuffer(kind, list, begin, end, shown);
  }

 private:
  TSignalCalc_DYWQ calc_;
};

}  // namespace

TDywqRunsFactory DywqRunsFactoryOf(const TQaDywqDll& dll) {
  // The lambda keeps a reference, so the library object must outlive the factory.
  return [&dll](const TDayList& list, int32_t only_new_count, bool only_new) -> std::unique_ptr<TDywqRuns> {
    if (!dll.Loaded()) return nullptr;
    return std::make_unique<TBridgeRuns>(dll, list, only_new_count, only_new);
  };
}

void InstallDywqSectionLibrary() {
  SetDywqRunsFactory([](const TDayList& list, int32_t only_new_count, bool only_new) {
    return DywqRunsFactoryOf(GetDywqDll())(list, only_new_count, only_new);
  });
}

}  // namespace qa::signals
