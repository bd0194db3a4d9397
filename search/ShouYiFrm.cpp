/*
 * Computes the yield of a series of trades for one stock or the whole market and shows a row per
 * stock with counts of gains, losses and ties. Calculate reads the controls, then starts a run
 * whose test adjusts a stock's bars, builds its trades and adds the result to a Shared block under
 * a mutex. Progress messages reach WndProc, which moves the bar and refreshes the counts. Finished
 * takes the rows over, adds the names and shows them; sorting and export then work on rows_
 * without the lock.
 */
#include "search/ShouYiFrm.h"

#include <algorithm>
#include <fstream>

#include "core/DayList.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/RecordFile.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Text.h"
#include "platform/Threads.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/StdControls.h"
#include "search/StatToolRun.h"
#include "search/ToolWindow.h"

namespace qa::search {
namespace {

constexpr const char* kShouYiProgramTitle = "澜岳丰盈大趋势炒股软件 V1.0 2026 ";

TToolWindow<TShouYiFrm>& ShouYiHolder() {
  static TToolWindow<TShouYiFrm> holder;
  return holder;
}

}  // namespace

// What the worker hands over: the rows and counts so far.
struct TShouYiFrm::Shared {
  // Guards the fields below, which the test writes while the window reads the counts.
  std::mutex mutex;
  std::vector<TShouYiRow> rows;
  std::vector<std::string> log;
  // A stock with trades adds to exactly one of these under the same lock as its row; one without
  // trades adds to none.
  int up = 0, down = 0, flat = 0;
};

TShouYiFrm::TShouYiFrm(TScreen* screen) : TForm(screen), run_(std::make_unique<TStatToolRun>()) {
  run_->SetDayLoader(&LoadAllSeekDays);  // every data kind of the stock
  Build();
}

TShouYiFrm::~TShouYiFrm() {
  // The holder must forget the window first, or it would keep a pointer to a destroyed one. The
  // run goes next, while the members used by its finish callback still exist.
  ShouYiHolder().Forget(this);
  run_.reset();
}

void TShouYiFrm::SetDayLoader(TSeekDayLoader loader) { run_->SetDayLoader(std::move(loader)); }

void TShouYiFrm::Build() {
  SetName("ShouYiFrm");
  SetCaption("收益计算");
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(560, 480);
  auto label = [this](const std::string& name, const std::string& caption, int x, int y, int w) -> TLabel& {
    TLabel& l = Add<TLabel>();
    l.SetName(name);
    l.SetCaption(caption);
    l.SetBounds(x, y, w, 14);
    return l;
  };
  (void)label("lblCode", "股票代码：", 12, 14, 64);
  code_ = &Add<TEdit>();
  code_->SetName("eStockCode");
  code_->SetBounds(78, 10, 80, 21);
  market_ = &Add<TComboBox>();
  market_->SetName("cbbMarket");
  market_->SetStyle(TComboBoxStyle::kDropDownList);
  market_->SetItems({"沪深", "北京"});
  market_->SetItemIndex(0);
  market_->SetBounds(164, 10, 60, 21);
  (void)label("lblStart", "开始日期：", 12, 42, 64);
  // Cutting off the fraction drops the time of day: 46000.75 becomes 46000, so both pickers start
  // at midnight today.
  const TDateTime today = static_cast<double>(static_cast<int64_t>(Now()));
  start_ = &Add<TDateTimePicker>();
  start_->SetName("dtpStart");
  start_->SetBounds(78, 38, 100, 21);
  start_->SetDateTime(today);
  (void)label("lblEnd", "结束日期：", 190, 42, 64);
  end_ = &Add<TDateTimePicker>();
  end_->SetName("dtpEnd");
  end_->SetBounds(256, 38, 100, 21);
  end_->SetDateTime(today);
  type_ = &Add<TComboBox>();
  type_->SetName("cbType");
  type_->SetStyle(TComboBoxStyle::kDropDownList);
  // The order matters: Calculate casts the item's index straight to TYieldKind.
  type_->SetItems({"中线", "短线", "域", "时间段"});
  type_->SetItemIndex(0);
  type_->SetBounds(236, 10, 80, 21);
  progress_ = &Add<TProgressBar>();
  progress_->SetName("pbStock");
  progress_->SetBounds(12, 68, 536, 14);
  stock_code_ = &label("lblStockCode", "", 12, 88, 80);
  stock_name_ = &label("lblStockName", "", 96, 88, 116);
  // The four counts, 80 px apart, the last ending under the list's right
  // edge (548).
  const char* captions[4] = {"涨：", "跌：", "平：", "准确率："};
  const char* names[4] = {"lblZhang", "lblDie", "lblPing", "lblZhunQue"};
  for (int i = 0; i < 4; ++i) {
    (void)label(std::string(names[i]) + "Caption", captions[i], 214 + i * 80, 88, i == 3 ? 52 : 24);
    // The values start at 240, 320, 400 and 508, the last further right for its wider caption. The
    // indices 0 to 3 are up, down, flat and ratio, as UpdateCounts and ExportTo expect.
    counts_[i] = &label(names[i], "0", (i == 3 ? 268 : 240) + i * 80, 88, 40);
  }
  calculate_ = &Add<TButton>();
  calculate_->SetName("btCalculate");
  calculate_->SetCaption("计算");
  calculate_->SetBounds(380, 8, 52, 25);
  calculate_->SetOnClick([this](TControl&) { (void)Calculate(); });
  stop_ = &Add<TButton>();
  stop_->SetName("btStop");
  stop_->SetCaption("停止");
  // Same place as the calculate button: one of the two is visible at a time, switched by Calculate
  // and Finished.
  stop_->SetBounds(380, 8, 52, 25);
  stop_->SetVisible(false);
  stop_->SetOnClick([this](TControl&) { Stop(); });
  TButton& export_button = Add<TButton>();
  export_button.SetName("btExport");
  export_button.SetCaption("导出");
  export_button.SetBounds(438, 8, 52, 25);
  export_button.SetOnClick([this](TControl&) {
    if (Running()) return;
    TSaveDialog dialog;
    dialog.SetFilter("Text files (*.txt)|*.txt");
    if (dialog.Execute()) (void)ExportTo(dialog.FileName());
  });
  TButton& quit = Add<TButton>();
  quit.SetName("btQuit");
  quit.SetCaption("退出");
  quit.SetBounds(496, 8, 52, 25);
  quit.SetOnClick([this](TControl&) { Close(); });
  list_ = &Add<TListView>();
  list_->SetName("ListView1");
  list_->SetRowSelect(true);
  list_->SetBounds(12, 108, 536, 360);
  list_->AddColumn("股票代码", 100);
  list_->AddColumn("股票名称", 120);
  list_->AddColumn("收益率(%)", 120, TAlignment::kRightJustify);
  list_->AddColumn("信号组数", 100, TAlignment::kRightJustify);
  list_->SetOnColumnClick([this](TListView&, int column) { SortBy(column); });
  SetOnCloseQuery([this](TCustomForm&, bool& can_close) {
    // Closing drops a pass still going.
    if (Running()) run_->Cancel();
    can_close = true;
  });
}

// Returns 0 for anything that is not a positive number, which Calculate reports as invalid.
// Leading zeros do no harm: "000001" gives 1. The second market entry maps the number to its
// Beijing code.
int32_t TShouYiFrm::ReadCode() const {
  const int32_t code = conv::StrToIntDef(std::string(Trim(code_->Text())), 0);
  if (code <= 0) return 0;
  return market_->ItemIndex() == 1 ? ToBjCode(code) : code;
}

bool TShouYiFrm::Running() const { return run_->Running(); }
// Just a request: the buttons change back when Finished runs.
void TShouYiFrm::Stop() { run_->RequestStop(); }

bool TShouYiFrm::Calculate() {
  if (Running()) return false;
  std::vector<TStock*> stocks;
  // An empty code box means every stock of the manager. The flag is a member because UpdateCounts
  // needs it later.
  whole_market_ = Trim(code_->Text()).empty();
  if (whole_market_) {
    for (const auto& s : GetStockManager().Stocks()) stocks.push_back(s.get());
  } else {
    const int32_t code = ReadCode();
    if (code == 0) {
      (void)MessageBox("请输入有效的股票代码", kShouYiProgramTitle, kMbOk | kMbIconWarning);
      return false;
    }
    if (TStock* s = GetStockManager().FindStockByIntCode(code)) stocks.push_back(s);
  }
  // Dates and kind are read here and captured by value, so the test does not touch the window's
  // controls.
  const int32_t start = conv::DateToYmd(start_->DateTime());
  const int32_t end = conv::DateToYmd(end_->DateTime());
  list_->Clear();
  rows_.clear();
  for (TLabel* l : counts_) l->SetCaption("0");
  if (stocks.empty()) return false;
  progress_->SetRange(0, whole_market_ ? static_cast<int>(stocks.size()) - 1 : 1);
  progress_->SetPosition(0);
  // A new block for each pass: the test holds its own reference, so a leftover of an earlier pass
  // cannot write into this one's results.
  shared_ = std::make_shared<Shared>();
  // Keeps the run's order, so that WndProc can turn a progress number into a stock.
  pass_stocks_ = stocks;
  run_->SetStocks(stocks);
  const auto kind = static_cast<TYieldKind>(std::clamp(type_->ItemIndex(), 0, 3));
  const bool started = run_->Start(
      Handle(),
      [shared = shared_, start, end, kind](TSeekStock& stock) {
        const TDayList& days = stock.Days();
        if (days.empty()) return false;
        // Both indices come from the raw bars but are applied to the adjusted ones, so the
        // adjusted list must keep the same bars in the same order.
        const int32_t first = YieldDayIndex(days, start);
        const int32_t last = YieldDayIndex(days, end);
        TDayList adjusted;
        AdjustExRights(days, adjusted, true, false);
        const std::string code_text = stock.Id().code_text;
        std::vector<std::string> log;
        // An end before the start shrinks the range to the start bar: first 120 and last 80 give
        // 120 to 120.
        const std::vector<int32_t> trades = BuildYieldTrades(adjusted, kind, first, std::max(first, last));
        if (trades.empty()) return false;
        const TYieldResult r =
            YieldOfTrades(adjusted, trades, code_text, [&log](const std::string& line) { log.push_back(line); });
        TShouYiRow row;
        row.code = stock.Code();
        // A factor of 1 means no change; 1.25 gives a yield of 25, shown as "25.00".
        row.yield = (r.factor - 1) * 100;
        row.groups = r.groups;
        row.row.code = IntCodeDisplayText(stock.Code(), true);
        row.row.yield = conv::FormatFixed(row.yield, 2);
        row.row.groups = std::to_string(r.groups);
        // Taken after the calculation, with the log lines gathered locally, so the window waits
        // only for these short updates.
        std::lock_guard lock(shared->mutex);
        // The sign is judged before rounding: a factor of 1.00001 counts as up although its row
        // shows "0.00".
        const double q = r.factor - 1;
        if (q < 0) {
          ++shared->down;
        } else if (q > 0) {
          ++shared->up;
        } else {
          ++shared->flat;
        }
        shared->rows.push_back(std::move(row));
        shared->log.insert(shared->log.end(), log.begin(), log.end());
        return true;
      },
      [this](std::vector<TStock*>, bool, bool) { Finished(whole_market_); });
  if (!started) return false;
  calculate_->SetVisible(false);
  stop_->SetVisible(true);
  return true;
}

int64_t TShouYiFrm::WndProc(Message& m) {
  if (m.msg == kWmSeekProgress) {
    // Progress counts from 1 and the stocks from 0; the range check below also covers a progress
    // of 0, which gives -1.
    const int index = static_cast<int>(m.lparam) - 1;
    progress_->SetPosition(index);
    if (index >= 0 && static_cast<size_t>(index) < pass_stocks_.size()) {
      const TStock* s = pass_stocks_[static_cast<size_t>(index)];
      stock_code_->SetCaption(IntCodeDisplayText(s->Code(), true));
      stock_name_->SetCaption(s->Name());
    }
    UpdateCounts();
    return run_->ProgressAnswer(m.lparam);
  }
  return TForm::WndProc(m);
}

void TShouYiFrm::UpdateCounts() {
  if (!shared_) return;
  int up = 0, down = 0, flat = 0;
  {
    // The counts are copied under the lock and the captions set after it, so drawing does not hold
    // up the test.
    std::lock_guard lock(shared_->mutex);
    up = shared_->up;
    down = shared_->down;
    flat = shared_->flat;
  }
  counts_[0]->SetCaption(std::to_string(up));
  counts_[1]->SetCaption(std::to_string(down));
  counts_[2]->SetCaption(std::to_string(flat));
  if (whole_market_ && up + down + flat > 0) {
    // A fraction, not a percentage: 30 up, 15 down and 5 flat give 0.6. For a single stock the
    // label stays at "0".
    counts_[3]->SetCaption(conv::FloatToStr(static_cast<double>(up) / (up + down + flat)));
  }
}

void TShouYiFrm::Finished(bool) {
  UpdateCounts();
  {
    std::lock_guard lock(shared_->mutex);
    // Moves the rows out but leaves the counts, so a later UpdateCounts still shows the right
    // totals.
    rows_ = std::move(shared_->rows);
    for (const std::string& line : shared_->log) WriteLog(line);
    shared_->log.clear();
  }
  // Names are read here, on the window's thread.
  for (TShouYiRow& r : rows_) {
    if (const TStock* s = GetStockManager().FindStockByIntCode(r.code)) r.row.name = s->Name();
  }
  ShowRows();
  stop_->SetVisible(false);
  calculate_->SetVisible(true);
}

void TShouYiFrm::ShowRows() {
  list_->BeginUpdate();
  list_->Clear();
  for (const TShouYiRow& r : rows_) (void)list_->AddItem(r.row.code, {r.row.name, r.row.yield, r.row.groups});
  list_->EndUpdate();
}

void TShouYiFrm::SortBy(int column) {
  auto lower = [](std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  };
  // Yield and groups compare as numbers, since as text "10.00" would come before "9.00". The
  // stable sort keeps the former order among equals, and sorting rows_ itself makes the export
  // follow the list.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const TShouYiRow& a, const TShouYiRow& b) {
    switch (column) {
      case 2: return a.yield < b.yield;
      case 3: return a.groups < b.groups;
      default: return lower(a.row.code) < lower(b.row.code);  // code and name columns compare the codes
    }
  });
  ShowRows();
}

std::string TShouYiFrm::CountText(int which) const { return counts_[which]->Caption(); }

bool TShouYiFrm::ExportTo(const std::string& chosen) {
  if (Running()) return false;
  std::vector<TYieldRow> rows;
  rows.reserve(rows_.size());
  for (const TShouYiRow& r : rows_) rows.push_back(r.row);
  const std::string text = YieldExportText(rows, CountText(0), CountText(1), CountText(2), CountText(3));
  const std::string path = YieldExportPath(chosen);
  // Binary mode keeps line ends as the text has them. The flush below brings out write errors
  // still hidden in the buffer, so true means the stream accepted everything.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string gbk = Utf8ToGbk(text);
  if (out) out.write(gbk.data(), static_cast<std::streamsize>(gbk.size()));
  if (!out || !out.flush()) {
    WriteLog("导出文件出错：cannot write " + path);
    return false;
  }
  return true;
}

TShouYiFrm& GetShouYiFrm() { return ShouYiHolder().Get(); }
TShouYiFrm* ShouYiFrmIfMade() { return ShouYiHolder().IfMade(); }
void FreeShouYiFrm() { ShouYiHolder().Free(); }

}  // namespace qa::search
