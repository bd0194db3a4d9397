/*
 * Shows message records in one reusable modal form and keeps a plain-text copy of them for the
 * clipboard. RegisterStockMessageWindow installs a handler that makes the form on first use, sets
 * its owner, fills it and runs it. Fill builds the pane's items and the copy text in the same
 * loop, so both hold the same messages.
 */
#include "views/StockMessageFrm.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/Conventions.h"
#include "platform/Sinks.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/StdControls.h"
#include "quote/MessageManage.h"
#include "views/BaseView.h"
#include "views/MessageButtons.h"
#include "views/TextListView.h"

namespace qa {
namespace {


std::unique_ptr<TStockMessageFrm>& MessageFrmInstance() {
  static std::unique_ptr<TStockMessageFrm> form;
  return form;
}

}  // namespace

std::string StockMessageDateLine(const RDataRecord_STK_XX& record) {
  // In this format mm is the month, so minutes are written nn: 5 March 2024, 9:30 gives
  // "2024年03月05日 09:30" before the two spaces and the source.
  return conv::FormatDateTime("yyyy年mm月dd日 hh:nn", record.DateTime) + "  " + record.Source;
}

TStockMessageFrm::TStockMessageFrm() {
  SetName("StockMessageFrm");
  SetCaption("信息");
  SetBounds(0, 0, 520, 420);
  SetPosition(TPosition::kOwnerFormCenter);
  // Lets the form see keys before the focused control does, so Esc works wherever the focus is.
  SetKeyPreview(true);

  const TMessageButtons bar = AddMessageButtons(*this, [this] { CopyToClipboard(); });
  button_panel_ = bar.panel;
  copy_ = bar.copy;
  close_ = bar.close;

  text_panel_ = &Add<TPanel>();
  text_panel_->SetAlign(TAlign::kClient);
  text_panel_->SetBevelOuter(TBevelCut::kNone);
  pane_ = std::make_unique<TTextListView>(text_panel_);
  text_panel_->SetOnResize([this](TControl&) {
    if (pane_->Shown()) pane_->Refit();
  });
  SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState) {
    if (key != kVkEscape) return;
    // Zeroing the key marks it as handled, so the focused control does not get Esc as well.
    key = 0;
    // A modal run ends through its result; Close serves a form shown without ShowModal.
    if (Modal()) {
      SetModalResult(kMrCancel);
    } else {
      Close();
    }
  });
  Realign();
}

// Removes the pane while text_panel_, which it was built on, still exists.
TStockMessageFrm::~TStockMessageFrm() { pane_.reset(); }

void TStockMessageFrm::Fill(const std::vector<RDataRecord_STK_XX>& records) {
  TTextListView& pane = *pane_;
  // The form is reused, so items and copy text of the previous showing are cleared first.
  pane.Items().Clear();
  pane.SetAlignment(kTextListAlignFill);
  pane.SetScrolling(true);
  pane.TextColor = kColorBlack;
  pane.SelTextColor = kColorBlack;
  pane.BackColor = kColorWhite;
  // Selection colours equal the normal ones, so a selected item looks like the rest.
  pane.SelBackColor = kColorWhite;
  pane.ListFont().SetSize(9);
  copy_text_.clear();
  for (const RDataRecord_STK_XX& r : records) {
    TTextListItem& title = pane.Items().Add(r.Title);
    title.TextAlign = 1;
    title.TitleText = r.Title;
    const std::string date_line = StockMessageDateLine(r);
    pane.Items().Add(date_line).TextAlign = 1;
    pane.Items().Add(r.Content).TextAlign = 0;
    copy_text_ += r.Title + "\r\n" + date_line + "\r\n" + r.Content + "\r\n\r\n";
  }
  // Once, after all items are in, since the layout depends on the full list.
  pane.Refit();
}

TModalResult TStockMessageFrm::ShowMessages(const std::vector<RDataRecord_STK_XX>& records) {
  Fill(records);
  return ShowModal();
}

void TStockMessageFrm::CopyToClipboard() const { Clipboard().SetText(copy_text_); }

void RegisterStockMessageWindow() {
  SetStockMessageWindow([](TWinControl* owner, const std::vector<RDataRecord_STK_XX>& records) {
    std::unique_ptr<TStockMessageFrm>& form = MessageFrmInstance();
    if (form == nullptr) form = std::make_unique<TStockMessageFrm>();
    // Set at each call because the one form serves several views; without an owner it must not
    // keep the last one.
    form->SetOwner(owner != nullptr ? owner->ParentForm() : nullptr);
    (void)form->ShowMessages(records);
  });
}

TStockMessageFrm* StockMessageWindowIfAny() { return MessageFrmInstance().get(); }

void UnregisterStockMessageWindow() {
  // The hook goes first, so no later call through it can make the form again.
  SetStockMessageWindow(nullptr);
  MessageFrmInstance().reset();
}

}  // namespace qa
