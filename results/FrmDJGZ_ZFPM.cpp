/*
 * Sorts result records into four grids by their level count and keeps the quotes of those stocks
 * current. The form's three setters all end in SetRecords, which stores the records, fills the
 * view and sends the first quote request. After that a timer repeats the request, and an observer
 * on the real-time store refills the grids from the stored records. The timer runs only between
 * DoShow and DoHide.
 */
#include "results/FrmDJGZ_ZFPM.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "chart/IndicatorParams.h"
#include "core/Observer.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Loop.h"
#include "quote/QuoteStores.h"
#include "quote/RealTimeData.h"
#include "quote/RealTimeProtocols.h"
#include "quote/StockProtocols.h"
#include "results/FrmJG.h"
#include "results/ResultMainSide.h"
#include "views/StockGraph.h"

namespace qa::results {

// ---- TStockView_DJGZ_ZFPM -----------------------------------------------------------------

TStockView_DJGZ_ZFPM::TStockView_DJGZ_ZFPM(TWinControl* owner) : TBaseView(owner) {}

TStockView_DJGZ_ZFPM::~TStockView_DJGZ_ZFPM() = default;

void TStockView_DJGZ_ZFPM::AfterConstruction() {
  TStockGraphPanel& host = DisplayPanel();
  for (int k = 0; k < 4; ++k) {
    TStockGrid_DJGZ_ZFPM& g = host.Add<TStockGrid_DJGZ_ZFPM>(kResonanceLevels[k]);
    g.SetName(std::string("grdLevel") + std::to_string(kResonanceLevels[k]));
    g.Build();
    g.SetTitle(kResonanceTitles[k]);
    // The handler is looked up at each click, because the form sets it only after the view has
    // been constructed.
    g.SetOnRowSelect([this](TStockGrid_A&, const std::string& code) {
      if (GetOnSelectStock()) GetOnSelectStock()(*this, code);
    });
    grids_[k] = &g;
  }
}

void TStockView_DJGZ_ZFPM::Refresh() {
  TBaseView::Refresh();
  const TStockGraphPanel& host = DisplayPanel();
  // The division drops a remainder, which the last column takes: a host 622 wide gives 155, 155,
  // 155 and 157.
  const int w = host.ClientWidth() / 4;
  for (int k = 0; k < 4; ++k) {
    // The entries are null until AfterConstruction has made the grids.
    if (grids_[k] == nullptr) continue;
    const int width = k == 3 ? host.ClientWidth() - w * 3 : w;
    grids_[k]->SetBounds(w * k, 0, std::max(0, width), host.ClientHeight());
    grids_[k]->Refresh();
  }
}

void TStockView_DJGZ_ZFPM::ApplyStyle() {
  TBaseView::ApplyStyle();
  for (TStockGrid_DJGZ_ZFPM* g : grids_) {
    if (g != nullptr) g->ApplyStyle(GlobalIndicatorParams());
  }
}

void TStockView_DJGZ_ZFPM::Fill(const std::vector<RDataRecords_DJGZ>& records) {
  for (int k = 0; k < 4; ++k) {
    TStockGrid_DJGZ_ZFPM& g = *grids_[k];
    const bool last = k == 3;
    std::vector<TStock*>& stocks = g.Stocks();
    stocks.clear();
    std::set<int32_t> seen;
    for (const RDataRecords_DJGZ& r : records) {
      // A count of 7 goes to the last column only, and a count of 1 to none.
      const bool match = last ? r.count >= g.Level() : r.count == g.Level();
      // The set belongs to one column and takes matching records only: two records of count 2 give
      // a stock one row, while counts of 2 and 3 put it in both columns.
      if (!match || !seen.insert(r.key).second) continue;
      if (TStock* s = GetStockManager().FindStockByIntCode(r.key)) stocks.push_back(s);
    }
    g.Refresh();
  }
}

// ---- TFrmDJGZ_ZFPM ------------------------------------------------------------------------

TFrmDJGZ_ZFPM::TFrmDJGZ_ZFPM(TScreen* screen) : TForm(screen) {
  SetName("FrmDJGZ_ZFPM");
  SetCaption("多级共振涨幅排名");
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(622, 451);
  SetMinSize(600, 450);
  view_ = CreateView<TStockView_DJGZ_ZFPM>(this);
  view_->SetOnSelectStock([](TBaseView&, const std::string& code) { ResultMainSide().ShowStockChart(code); });
  view_->ApplyStyle();
  timer_ = std::make_unique<TTimer>();
  timer_->SetEnabled(false);
  timer_->SetInterval(kResonanceRefreshMs);
  timer_->SetOnTimer([this] { TimerTick(); });
  observer_ = std::make_unique<TObserver>(&GetRealTimeData());
  observer_->on_update_ = [this](TObserver*) {
    // A store change while the form is hidden is passed over; records_ is kept, so a later change
    // can still refill the view.
    if (Visible()) view_->Fill(records_);
  };
}

TFrmDJGZ_ZFPM::~TFrmDJGZ_ZFPM() {
  // The callbacks of the observer and the timer use view_, records_ and codes_, so both go first.
  // Left to the member order, the two vectors would be destroyed before them.
  observer_.reset();
  timer_.reset();
  view_.reset();
}

void TFrmDJGZ_ZFPM::SetRecords(const std::vector<RDataRecords_DJGZ>& records) {
  records_ = records;
  view_->Fill(records_);
  codes_.clear();
  std::set<int32_t> distinct;
  for (const RDataRecords_DJGZ& r : records_) {
    // Codes are collected from all records, including those whose count fits no column.
    if (distinct.insert(r.key).second) codes_.push_back(FormatCode6(r.key));
  }
  RequestQuotes();
}

void TFrmDJGZ_ZFPM::RequestQuotes() {
  IResultQuoteLine& line = ResultQuoteLine();
  if (codes_.empty() || !line.IsConnected()) return;
  // The views borrow the strings of codes_, so codes_ must not change before the request call
  // returns.
  std::vector<std::string_view> views(codes_.begin(), codes_.end());
  line.Protocols().RT_A().RequestList(Handle(), views);
}

void TFrmDJGZ_ZFPM::SetSummaryRows(const std::vector<RCodeText>& rows) { SetRecords(DjgzFromTextCounts(rows)); }

void TFrmDJGZ_ZFPM::SetPickRecords(const std::vector<RDataRecords_PZYG>& records) {
  SetRecords(PzygCodeCounts(records));
}

void TFrmDJGZ_ZFPM::TimerTick() {
  // Without a connection the timer keeps running, so requests resume by themselves once the line
  // is back.
  if (!ResultQuoteLine().IsConnected()) return;
  // The comparison is strict: at 150000 exactly one more request goes out, at 150001 the timer
  // stops until the form is shown again.
  if (kMarketCloseHns < GetRealTimeData().Time()) {
    timer_->SetEnabled(false);
    return;
  }
  RequestQuotes();
}

void TFrmDJGZ_ZFPM::DoShow() {
  TForm::DoShow();
  view_->Refresh();
  timer_->SetEnabled(true);
}

void TFrmDJGZ_ZFPM::DoHide() {
  timer_->SetEnabled(false);
  TForm::DoHide();
}

}  // namespace qa::results
