/*
 * Hosts the search pages of a stock-pool window and ties their requests and quotes to the window's
 * life. The first show presets every page and starts a search on the first one only. After that
 * two timers drive the visible pages, one asking for quotes and one copying them into the rows.
 * Closing depends on the pages' pending requests: with none left the form is freed, otherwise it
 * hides and a third timer closes it again later.
 */
#include "results/PoolForm.h"

#include <string_view>

#include "app/MainFrm.h"
#include "core/TradeTime.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/VirtualDrawTree.h"
#include "quote/RealTimeProtocols.h"
#include "quote/StockProtocols.h"
#include "results/FrmJG.h"
#include "web/Holidays.h"

namespace qa::results {
namespace {

constexpr int64_t kPoolUpdateMs = 3000;
constexpr int64_t kPoolRefreshMs = 1000;
constexpr int64_t kPoolAutoCloseMs = 500;

}  // namespace

// Tries the screen of the form that holds `main`, then the main form's, then the current one. The
// result can still be null, so callers check it.
TScreen* PoolScreen(TWinControl* main) {
  if (main != nullptr) {
    if (TCustomForm* f = main->ParentForm(); f != nullptr && f->Screen() != nullptr) return f->Screen();
  }
  if (app::TMainFrm* m = app::MainForm(); m != nullptr && m->Screen() != nullptr) return m->Screen();
  return TScreen::Current();
}

TfrmQaPoolBase::TfrmQaPoolBase(TScreen* screen, const std::string& name, const std::string& caption,
                               TAutoShow auto_show)
    : TForm(screen), auto_show_(std::move(auto_show)) {
  SetName(name);
  SetCaption(caption);
  SetBorderStyle(TFormBorderStyle::kSingle);
  SetPosition(TPosition::kMainFormCenter);
  Font f;
  f.name = "微软雅黑";
  f.SetSize(9);
  SetFont(f);
  SetClientSize(kPoolWindowWidth, kPoolWindowHeight);
  SetColor(kColorWhite);
  tmr_update_ = std::make_unique<TTimer>();
  tmr_update_->SetInterval(kPoolUpdateMs);
  tmr_update_->SetOnTimer([this] { SubscribeQuotes(); });
  tmr_refresh_ = std::make_unique<TTimer>();
  tmr_refresh_->SetInterval(kPoolRefreshMs);
  tmr_refresh_->SetOnTimer([this] { RefreshQuotes(); });
  tmr_auto_close_ = std::make_unique<TTimer>();
  tmr_auto_close_->SetEnabled(false);
  tmr_auto_close_->SetInterval(kPoolAutoCloseMs);
  // Runs only after a close that found a request pending. Once the pages are done, Close() comes
  // back to CloseRequested, which then takes the kFree branch.
  tmr_auto_close_->SetOnTimer([this] {
    if (!ThreadsDone()) return;
    tmr_auto_close_->SetEnabled(false);
    Close();
  });
  SetOnClose([this](TCustomForm&, TCloseAction& action) { CloseRequested(action); });
}

TfrmQaPoolBase::~TfrmQaPoolBase() {
  // Cuts the requests loose first, since their handlers point into the pages that go away with
  // this form.
  for (TQaPoolPage* p : pages_) p->DetachPending();
}

TQaPoolPage& TfrmQaPoolBase::AddPage(TQaPoolPage::TSpec spec) {
  TQaPoolPage& page = Add<TQaPoolPage>(std::move(spec));
  page.SetAlign(TAlign::kClient);
  // True only for the first page, because the page is added to pages_ further down.
  page.SetVisible(pages_.empty());
  page.on_close_window = [this] { Close(); };
  const int index = static_cast<int>(pages_.size());
  pages_.push_back(&page);
  if (index == 0 && auto_show_.get) {
    chk_auto_popup_ = &page.Footer().Add<TCheckBox>();
    chk_auto_popup_->SetName("chkAutoPopup");
    chk_auto_popup_->SetCaption("有新数据时自动弹出");
    chk_auto_popup_->SetBounds(kPoolWindowWidth - 12 - 150, 6, 150, 20);
    chk_auto_popup_->SetAnchors(kAkTop | kAkRight);
    // Checked is set before the click handler is attached, so showing the stored flag does not
    // write it back.
    chk_auto_popup_->SetChecked(auto_show_.get());
    chk_auto_popup_->SetOnClick([this](TControl&) {
      if (auto_show_.set) auto_show_.set(chk_auto_popup_->Checked());
    });
  }
  return page;
}

void TfrmQaPoolBase::ShowPage(int i) {
  // An index out of range leaves the shown page as it is.
  if (i < 0 || i >= PageCount()) return;
  shown_ = i;
  for (int p = 0; p < PageCount(); ++p) pages_[static_cast<size_t>(p)]->SetVisible(p == i);
}

bool TfrmQaPoolBase::ThreadsDone() const {
  for (TQaPoolPage* p : pages_) {
    if (p->HasPending()) return false;
  }
  return true;
}

void TfrmQaPoolBase::DoShow() {
  TForm::DoShow();
  // Later shows keep the user's ranges and results.
  if (!first_show_) return;
  first_show_ = false;
  FirstShow();
}

void TfrmQaPoolBase::FirstShow() {
  const TDateTime latest = web::LatestTradeDay();
  for (TQaPoolPage* p : pages_) p->FirstShow(latest);
  if (!pages_.empty()) (void)pages_.front()->Request();
}

void TfrmQaPoolBase::CloseRequested(TCloseAction& action) {
  if (ThreadsDone()) {
    action = TCloseAction::kFree;
    return;
  }
  // A request still runs: its data and error go nowhere; the window hides
  // now and frees itself once the request's thread has ended.
  for (TQaPoolPage* p : pages_) p->DetachPendingResults();
  action = TCloseAction::kHide;
  tmr_auto_close_->SetEnabled(true);
}

void TfrmQaPoolBase::SubscribeQuotes() {
  if (!Visible() || !IsTradingWindowNow()) return;
  IResultQuoteLine& line = ResultQuoteLine();
  for (TQaPoolPage* p : pages_) {
    if (!p->Visible()) continue;
    const std::vector<std::string> codes = p->RowCodeTexts();
    if (codes.empty() || !line.IsConnected()) continue;
    // The views point into `codes`, which must therefore live until RequestList returns.
    std::vector<std::string_view> views(codes.begin(), codes.end());
    line.Protocols().RT_A().RequestList(Handle(), views);
  }
}

void TfrmQaPoolBase::RefreshQuotes() {
  if (!Visible()) return;
  for (TQaPoolPage* p : pages_) {
    if (p->Visible()) p->RefreshQuotes();
  }
}

}  // namespace qa::results
