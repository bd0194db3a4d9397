/*
 * Wraps a work function in a stock seek, runs it through TSeekRun and reports the end to the
 * caller's done function. Start sets the busy mark, which Unmark drops on completion, on a failed
 * start or on Cancel.
 */
#include "search/StatToolRun.h"

#include "core/StockManager.h"
#include "search/SeekRun.h"

namespace qa::search {
namespace {

class StatToolRunSeek final : public TStockSeek {
 public:
  explicit StatToolRunSeek(TStatToolRun::TWork work) : work_(std::move(work)) {}
  bool Test(TSeekStock& stock) override { return work_(stock); }

 private:
  TStatToolRun::TWork work_;
};

}  // namespace

TStatToolRun::TStatToolRun() : loader_(&LoadSeekDaysFromFiles) {}

TStatToolRun::~TStatToolRun() { Cancel(); }

bool TStatToolRun::Running() const { return run_ != nullptr && run_->Running(); }

void TStatToolRun::Unmark() {
  if (marked_) (void)GetStockManager().SetBusy(false);
  marked_ = false;
}

bool TStatToolRun::Start(HWND window, TWork work, TDone done) {
  if (Running()) return false;
  auto seek = std::make_unique<StatToolRunSeek>(std::move(work));
  if (stocks_given_) {
    // A kind other than 0 turns off the all-stocks choice, and the given list then keeps
    // CreateIterator from rebuilding it.
    seek->SetPlateKind(2);
    seek->SetListGiven(true);
    seek->StockList() = stocks_;
  } else {
    seek->SetAllStocks(true);
  }
  seek->SetDayLoader(loader_);
  seek->SetProgressWindow(window);
  stop_ = false;
  // Remembers whether this run got the mark, so Unmark leaves another scan's mark alone.
  marked_ = GetStockManager().SetBusy(true);
  run_ = std::make_unique<TSeekRun>(std::move(seek));
  const bool started = run_->Start([this, done = std::move(done)](std::vector<TStock*> hits, bool ok, const std::string&) {
    Unmark();
    if (done) done(std::move(hits), ok, stop_);
  });
  if (!started) Unmark();
  return started;
}

void TStatToolRun::Cancel() {
  if (run_ != nullptr) run_->Cancel();
  Unmark();
}

}  // namespace qa::search
