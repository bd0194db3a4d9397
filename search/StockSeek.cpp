/*
 * Runs a test over a series of stocks and collects those that pass. Execute gets an iterator from
 * CreateIterator, calls BeforeRun, then Progress and Test for each stock, and AfterRun at the end;
 * derived classes change these steps. Test receives a TSeekStock, which loads its own history when
 * Days is first called. The progress classes can end the loop early by stopping the iterator.
 */
#include "search/StockSeek.h"

#include <mutex>
#include <utility>

#include "core/DayList.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "platform/Threads.h"
#include "chart/SearchHost.h"

namespace qa::search {

// ---- iterators --------------------------------------------------------------------------

TStockListIterator::TStockListIterator(const std::vector<TStock*>& list) : list_(list) {
  SetRange(0, static_cast<int32_t>(list.size()) - 1);
}

int32_t TStockListIterator::Count() const { return static_cast<int32_t>(list_.size()); }

TStock* TStockListIterator::Current() const {
  const int32_t i = CurrentIndex();
  return i >= 0 && i < Count() ? list_[static_cast<size_t>(i)] : nullptr;
}

TStockManagerIterator::TStockManagerIterator(const TStockManager& manager) : manager_(manager) {
  SetRange(0, manager.Count() - 1);
}

int32_t TStockManagerIterator::Count() const { return manager_.Count(); }

TStock* TStockManagerIterator::Current() const { return manager_.Items(CurrentIndex()); }

// ---- TSeekStock ---------------------------------------------------------------------------

namespace {
// A stock object of its own: the manager's stock and its history stay as
// the views left them.
template <class Load>
bool LoadSeekCopy(const TSeekStockId& id, TDayList& out, Load load) {
  TStock copy(id.code_text, id.market_group);
  bool found = false;
  {
    std::lock_guard lock(GlobalDataLock());
    found = load(copy);
  }
  // Handed over even when the load reports false, so out loses its earlier content either way.
  out = std::move(copy.DayList());
  return found;
}
}  // namespace

bool LoadSeekDaysFromFiles(const TSeekStockId& id, TDayList& out) {
  return LoadSeekCopy(id, out, [](TStock& s) { return s.LoadData(day_kind::kRx); });
}

bool LoadAllSeekDays(const TSeekStockId& id, TDayList& out) {
  return LoadSeekCopy(id, out, [](TStock& s) { return s.LoadAllData(); });
}

TSeekStock::TSeekStock(TStock& stock, TSeekDayLoader loader)
    : stock_(&stock), loader_(std::move(loader)) {
  // Identity and newest day are copied here, so Days works without reading the manager's stock
  // again.
  id_.code = stock.Code();
  id_.code_text = stock.CodeText();
  id_.market_group = stock.MarketGroup();
  if (const RDataRecord_STK_DAY* last = stock.LastDay()) {
    last_in_memory_ = std::make_unique<RDataRecord_STK_DAY>(*last);
  }
}

const TDayList& TSeekStock::Days() {
  if (loaded_) return days_;
  // Set before the loader runs, so a failed load is not tried again.
  loaded_ = true;
  if (loader_) (void)loader_(id_, days_);
  if (last_in_memory_ != nullptr && last_in_memory_->key_date > 0) {
    int32_t index = -1;
    // Merges the day held in memory. With loaded keys 10, 20 and 30, a memory key of 30 replaces
    // that entry, 40 is appended, and 25 is left out because it falls between loaded days.
    if (FindDayByDate(days_, last_in_memory_->key_date, index)) {
      days_[static_cast<size_t>(index)] = std::move(last_in_memory_);
    } else if (index == static_cast<int32_t>(days_.size()) || days_.empty()) {
      days_.push_back(std::move(last_in_memory_));
    }
  }
  return days_;
}

// ---- TCustomStockSeek ------------------------------------------------------------------------

TCustomStockSeek::TCustomStockSeek() : loader_(LoadSeekDaysFromFiles) {}
TCustomStockSeek::~TCustomStockSeek() = default;

std::unique_ptr<TStockIterator> TCustomStockSeek::CreateIterator() {
  return std::make_unique<TStockManagerIterator>(GetStockManager());
}

void TCustomStockSeek::Progress(TStock* /*stock*/) {}
bool TCustomStockSeek::Test(TSeekStock& /*stock*/) { return false; }
void TCustomStockSeek::BeforeRun() {}
void TCustomStockSeek::AfterRun() {}

bool ExecuteMarked(TCustomStockSeek& seek, std::vector<TStock*>& list, std::string_view what) {
  list.clear();
  if (!GetStockManager().SetBusy(true)) {
    WriteLog(std::string(what) + ": 另一个搜索正在进行");
    return false;
  }
  // Declared after the busy check, so a refused run does not drop the mark of the scan that holds
  // it.
  struct Release {
    ~Release() { (void)GetStockManager().SetBusy(false); }
  } release;
  return seek.Execute(&list);
}

// An early stop also returns true, with the hits so far in the list. An exception skips AfterRun,
// but the iterator is still released.
bool TCustomStockSeek::Execute(std::vector<TStock*>* list) {
  if (list == nullptr) return false;
  list->clear();
  iterator_ = CreateIterator();
  if (iterator_ == nullptr) return true;
  // The iterator goes with the run on every exit, a failing one too.
  struct Release {
    std::unique_ptr<TStockIterator>& it;
    ~Release() { it.reset(); }
  } release{iterator_};
  BeforeRun();
  for (iterator_->First(); !iterator_->IsDone(); iterator_->Next()) {
    TStock* stock = iterator_->Current();
    // Comes before the null check, so empty positions count as progress too. After a stop
    // requested here this stock is still tested, as IsDone is asked later.
    Progress(stock);
    if (stock == nullptr) continue;
    TSeekStock item(*stock, loader_);
    if (Test(item)) list->push_back(stock);
  }
  AfterRun();
  return true;
}

// ---- TStockSeek_Data -----------------------------------------------------------------------

void TStockSeek_Data::BeforeRun() { Prepare(); }
// An override of BeforeRun or AfterRun must call these, as TStockSeek_Progress_ZCT does, or
// Prepare and Finish are not run.
void TStockSeek_Data::AfterRun() { Finish(); }
void TStockSeek_Data::Prepare() {}
void TStockSeek_Data::Finish() {}

TStockSeek_Data& TStockSeek_Data::SetNewest(bool newest) {
  newest_ = newest ? 1 : 0;
  return *this;
}

TStockSeek_Data& TStockSeek_Data::SetDate(int32_t ymd) {
  date_ = ymd;
  return *this;
}

// ---- TStockSeek_Plate ----------------------------------------------------------------------

std::unique_ptr<TStockIterator> TStockSeek_Plate::CreateIterator() {
  if (AllStocks()) return std::make_unique<TStockManagerIterator>(GetStockManager());
  // A given list is used as it stands; otherwise it is rebuilt from the plate names on each run.
  if (!ListGiven()) (void)BuildStockList();
  return std::make_unique<TStockListIterator>(stock_list_);
}

void TStockSeek_Plate::SetPlateKind(uint8_t kind) {
  plate_kind_ = kind;
  if (kind != 0) all_stocks_ = 0;
}

// Clears the list first, so a list supplied by the caller would be lost here; the ListGiven test
// in CreateIterator prevents that.
bool TStockSeek_Plate::BuildStockList() {
  stock_list_.clear();
  TStockPlateManager& plates = GetStockPlateManager();
  if (plate_kind_ == 0) {
    plates.BasePlate().GetStocks(plate_names_, stock_list_);
  } else if (plate_kind_ == 1) {
    plates.SysPlates().GetStocks(plate_names_, stock_list_);
  }
  return !stock_list_.empty();
}

// ---- progress ------------------------------------------------------------------------------

void TStockSeek_Progress::Progress(TStock* /*stock*/) {
  TStockIterator* it = Iterator();
  if (it == nullptr) return;
  // SendMessage waits for the window's answer, so the run pauses until the message is handled.
  // With a range of 0 to 9 the first message carries 9 and 1.
  const int64_t answer = SendMessage(window_, kWmSeekProgress, it->LastIndex(), it->CurrentIndex() + 1);
  // The answer is a signed 32-bit integer.
  if (static_cast<int32_t>(answer) < 0) it->Stop(true);
}

// The window must be stored before Execute, as Progress sends to it; the flag is cleared even when
// Execute throws.
bool TStockSeek_Progress::ExecuteFor(HWND window, std::vector<TStock*>* list) {
  running_ = 1;
  window_ = window;
  struct Clear {
    uint8_t& flag;
    ~Clear() { flag = 0; }
  } clear{running_};
  return Execute(list);
}

void TStockSeek_Progress_ZCT::Progress(TStock* /*stock*/) {
  TStockIterator* it = Iterator();
  if (it == nullptr) return;
  // The status bar's stop button ends the run after this stock.
  if (HostStepProgress(it->CurrentIndex() + 1, 0) < 0) it->Stop(true);
}

void TStockSeek_Progress_ZCT::BeforeRun() {
  HostBeginProgress(Iterator() != nullptr ? Iterator()->Count() : 0);
  TStockSeek_Plate::BeforeRun();
}

// Reverses the order of BeforeRun, so Finish runs before the progress display is ended.
void TStockSeek_Progress_ZCT::AfterRun() {
  TStockSeek_Plate::AfterRun();
  HostEndProgress();
}

}  // namespace qa::search
