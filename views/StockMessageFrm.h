// `TStockMessageFrm`: the information window "信息". A view shows it modally
// with the full records of the messages under a click on the intraday
// chart: per message the title (centred), the date and time with the source
// (centred) and the content, in a white scrolling text pane; "复制" puts the
// collected text on the clipboard, "关闭" and Esc close.
//
// RegisterStockMessageWindow makes the views' stock-message window hook show
// this form (made on first use and kept for the run).
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Form.h"

namespace qa {

class TPanel;
class TButton;
class TTextListView;
struct RDataRecord_STK_XX;

class TStockMessageFrm : public TForm {
 public:
  TStockMessageFrm();
  ~TStockMessageFrm() override;

  // Fills the pane with the records (what showing does) without showing.
  void Fill(const std::vector<RDataRecord_STK_XX>& records);
  // Fill, then ShowModal.
  TModalResult ShowMessages(const std::vector<RDataRecord_STK_XX>& records);
  // "复制": the copy text onto the clipboard.
  void CopyToClipboard() const;

  // Title, date-and-source and content of each message, each followed by
  // CR LF, and an empty line after each message.
  const std::string& CopyText() const { return copy_text_; }
  TTextListView& TextPane() const { return *pane_; }
  TButton& CopyButton() const { return *copy_; }
  TButton& CloseButton() const { return *close_; }

 private:
  TPanel* text_panel_ = nullptr;
  TPanel* button_panel_ = nullptr;
  TButton* copy_ = nullptr;
  TButton* close_ = nullptr;
  std::unique_ptr<TTextListView> pane_;
  std::string copy_text_;
};

// The date-and-source line of a message: "yyyy年mm月dd日 hh:mm" + two
// spaces + source.
std::string StockMessageDateLine(const RDataRecord_STK_XX& record);

// Sets the views' stock-message window hook to this form (centred on the
// view's form); the form is made on first use.
void RegisterStockMessageWindow();
// The form the hook made, nullptr before its first use (tests, qa-cli).
TStockMessageFrm* StockMessageWindowIfAny();
// Drops the hook and frees the form.
void UnregisterStockMessageWindow();

}  // namespace qa
