/*
 * Shows signal lists on three tabbed panels and fills them by one of two routes. Both clear the
 * grids once requests are sent. The intraday view leaves the filling to a later FillPZ, which
 * matches records to grids by title; the other registers a callback that calls FillKind, matching
 * by code byte. Both routes end in YssViewTakeCodes. AfterConstruction has to run first, because
 * the fill methods use the panel pointers it sets.
 */
#include "results/StockView_YSS.h"

#include <cstring>
#include <memory>

#include "chart/IndicatorParams.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Text.h"
#include "quote/ListProtocols.h"
#include "quote/RequestCommands.h"
#include "quote/StockProtocols.h"
#include "results/FrmJG.h"
#include "views/TabSet.h"

namespace qa::results {
namespace {

constexpr int kYssTabStripWidth = 30;

// The known stocks of the codes, in order.
void YssViewTakeCodes(TStockGrid_B& grid, const std::vector<int32_t>& codes) {
  // Replaces the old content, so an empty code list empties the grid; codes the stock manager does
  // not find are dropped.
  std::vector<TStock*>& stocks = grid.Stocks();
  stocks.clear();
  for (int32_t code : codes) {
    if (TStock* s = GetStockManager().FindStockByIntCode(code)) stocks.push_back(s);
  }
  grid.Refresh();
}

}  // namespace

std::string YssPickTitle(const RStockDatas_YSS_PZ& record) {
  // The fifth byte stays zero, so the text ends even when all four copied bytes are used.
  char text[5] = {};
  std::memcpy(text, &record.value, 4);
  return std::string(Trim(std::string_view(text)));
}

TStockView_YSS::TStockView_YSS(TWinControl* owner) : TBaseView(owner) {}

TStockView_YSS::~TStockView_YSS() = default;

void TStockView_YSS::AfterConstruction() {
  TStockGraphPanel& host = DisplayPanel();
  tabs_ = &host.Add<TTabSetEx>();
  tabs_->SetName("tsList");
  tabs_->SetBounds(0, 0, kYssTabStripWidth, host.Height());
  tabs_->SetAlign(TAlign::kLeft);
  tabs_->TabWidth = kYssTabStripWidth - 4;
  tabs_->TabHeight = 72;
  tabs_->Gap = 2;
  tabs_->Slant = 10;
  tabs_->Offset = 4;
  for (const char* caption : kCloudListCaptions) tabs_->Tabs().push_back(caption);
  for (int i = 0; i < kPanelCount; ++i) {
    TStockGrids_YSS& panel = host.Add<TStockGrids_YSS>(kCloudListCodes[i]);
    panel.SetName(std::string("pnlList") + std::to_string(i + 1));
    panel.SetVisible(false);
    panel.SetAlign(TAlign::kClient);
    panel.SetOnRowSelect([this](TStockGrid_A&, const std::string& code) {
      if (GetOnSelectStock()) GetOnSelectStock()(*this, code);
    });
    panels_[i] = &panel;
  }
  // Set after the panels exist, as ShowPanel uses each of them. All panels start hidden, and this
  // handler is what shows one.
  tabs_->SetOnChange([this](TTabSetEx& t) {
    ShowPanel(t.TabIndex());
    Refresh();
  });
  ApplyStyle();
  tabs_->SetTabIndex(0);
}

void TStockView_YSS::ShowPanel(int index) {
  for (int i = 0; i < kPanelCount; ++i) panels_[i]->SetVisible(i == index);
}

void TStockView_YSS::SelectTab(int index) { tabs_->SetTabIndex(index); }

int TStockView_YSS::TabIndex() const { return tabs_->TabIndex(); }

void TStockView_YSS::Refresh() {
  TBaseView::Refresh();
  if (tabs_ == nullptr) return;
  if (tabs_->TabIndex() < 0) tabs_->SetTabIndex(0);
  const int shown = tabs_->TabIndex();
  // A hidden panel is laid out only when its tab is picked, through the change handler.
  if (shown >= 0 && shown < kPanelCount) panels_[shown]->Layout();
}

void TStockView_YSS::ApplyStyle() {
  TBaseView::ApplyStyle();
  for (TStockGrids_YSS* p : panels_) {
    if (p != nullptr) p->ApplyStyleAll(GlobalIndicatorParams());
  }
}

void TStockView_YSS::FillKind(uint8_t code_byte, const std::vector<int32_t>& codes) {
  for (TStockGrids_YSS* p : panels_) {
    if (TStockGrid_YSS* g = p->GridOfCode(code_byte)) YssViewTakeCodes(*g, codes);
  }
}

void TStockView_YSS::FillPZ(const std::vector<RStockDatas_YSS_PZ>& records) {
  for (TStockGrids_YSS* p : panels_) {
    for (int i = 0; i < p->Count(); ++i) {
      TStockGrid_YSS& g = p->YssGrid(i);
      std::vector<int32_t> codes;
      const std::string title = g.CodeByte() == kEmptySignCode ? std::string() : g.Title();
      // A blank record has an empty title and would match an untitled grid without this test. Such
      // grids still get the empty list below, which clears them.
      if (!title.empty() && title != " ") {
        for (const RStockDatas_YSS_PZ& r : records) {
          if (YssPickTitle(r) == title) codes.push_back(r.code);
        }
      }
      YssViewTakeCodes(g, codes);
    }
  }
}

void TStockView_YSS::ClearAll() {
  for (TStockGrids_YSS* p : panels_) p->ClearAll();
}

bool TStockView_YSS_PZ::RequestData(HWND requester) {
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  line.Protocols().YSS_LB_PZ().Request(requester, LatestDataDate(TodayYmd()));
  ClearAll();
  return true;
}

bool TStockView_YSS_PH::RequestData(HWND requester) {
  IResultQuoteLine& line = ResultQuoteLine();
  if (!line.IsConnected()) return false;
  TStockProtocols_V1& p = line.Protocols();
  std::weak_ptr<TBaseView*> alive = AliveToken();
  // Holds a weak token rather than this, so a reply that comes after the token has expired is
  // dropped. It is set before the requests go out so that the first reply finds it.
  p.YSS_LB().SetCallback([alive](uint8_t kind, const std::vector<int32_t>& codes) {
    if (auto view = alive.lock()) static_cast<TStockView_YSS*>(*view)->FillKind(kind, codes);
  });
  const int32_t date = LatestDataDate(TodayYmd());
  for (int i = 0; i < kPanelCount; ++i) {
    for (int k = 0; k < Panel(i).Count(); ++k) {
      p.YSS_LB().Request(requester, Panel(i).YssGrid(k).CodeByte(), date, date);
    }
  }
  ClearAll();
  return true;
}

}  // namespace qa::results
