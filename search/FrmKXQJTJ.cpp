/*
 * Shows a fixed set of statistics about a stretch of chart bars as captioned read-only edits. The
 * chart side stores a selection through the service object and then calls its Show, which opens
 * the shared window modally. Showing it clears the old texts, gathers the bars and settings from
 * the selected chart, and copies the finished report texts into the edits. The selection must be
 * stored before the window is shown, because the report is built at that moment.
 */
#include "search/FrmKXQJTJ.h"

#include "chart/StockImage.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/StdControls.h"
#include "search/ToolWindow.h"

namespace qa::search {
namespace {

TToolWindow<TFrmKXQJTJWindow>& KxqjtjHolder() {
  static TToolWindow<TFrmKXQJTJWindow> holder;
  return holder;
}

struct KxqjtjField {
  const char* label;
  const char* edit;
};
// The order is binding: entry i labels edit i, which receives text i of the report, and FieldText
// finds it by the numeric value of TIntervalField. Moving a row here alone would put values under
// the wrong captions.
constexpr KxqjtjField kKxqjtjFields[kIvFieldCount] = {
    {"开始时间", "edtStartTime"}, {"结束时间", "edtEndTime"},   {"区间开盘", "edtOpenPrice"},
    {"区间收盘", "edtClosePrice"}, {"区间最高", "edtHighPrice"}, {"区间最低", "edtLowPrice"},
    {"区间总量", "edtVolume"},    {"区间金额", "edtMoney"},     {"区间均价", "edtAveragePrice"},
    {"区间天量", "edtMaxVolume"}, {"区间地量", "edtMinVolume"}, {"区间涨幅", "edtZhangFu"},
    {"区间振幅", "edtZhenFu"},    {"区间换手", "edtHSL"},       {"最大涨幅", "edtZDZF"},
    {"最小涨幅", "edtZXZF"},      {"周期个数", "edtZQGS"},      {"日线个数", "edtRXGS"},
    {"自然日数", "edtZRRS"},      {"阳线个数", "edtYangXian"},  {"阴线个数", "edtYinXian"},
    {"平线个数", "edtPingXian"},  {"上涨个数", "edtSZGS"},      {"下跌个数", "edtXDGS"},
    {"平盘个数", "edtPPGS"},
};

// The chart services' window: shows this window modally.
class KxqjtjService final : public TFrmKXQJTJ {
 public:
  void SetSelection(const RDataRecord_KXQJTJ& selection) override { GetFrmKXQJTJWindow().SetSelection(selection); }
  void Show() override { (void)GetFrmKXQJTJWindow().ShowModal(); }
};

}  // namespace

TFrmKXQJTJWindow::TFrmKXQJTJWindow(TScreen* screen) : TForm(screen) {
  SetName("FrmKXQJTJ");
  SetCaption("区间统计");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  // Rounds up so that an odd count gives the left column the extra row. With 25 fields there are
  // 13 rows: 0 to 12 go left, 13 to 24 go right, and field 14 lands in column 1, row 1.
  const int rows = (kIvFieldCount + 1) / 2;
  SetClientSize(560, 20 + rows * 28 + 44);
  for (int i = 0; i < kIvFieldCount; ++i) {
    const int col = i < rows ? 0 : 1;
    const int row = i < rows ? i : i - rows;
    TLabel& l = Add<TLabel>();
    l.SetCaption(kKxqjtjFields[i].label);
    l.SetBounds(12 + col * 276, 14 + row * 28, 60, 14);
    TEdit& e = Add<TEdit>();
    e.SetName(kKxqjtjFields[i].edit);
    e.SetReadOnly(true);
    e.SetBounds(76 + col * 276, 10 + row * 28, 190, 21);
    edits_[static_cast<size_t>(i)] = &e;
  }
  TButton& close = Add<TButton>();
  close.SetName("btnClose");
  close.SetCaption("关  闭");
  close.SetBounds(240, 20 + rows * 28 + 8, 80, 27);
  close.SetModalResult(kMrCancel);
  // The modal result ends a modal show; Close is needed only when the window was shown
  // non-modally.
  close.SetOnClick([this](TControl&) {
    if (!Modal()) Close();
  });
}

TFrmKXQJTJWindow::~TFrmKXQJTJWindow() { KxqjtjHolder().Forget(this); }

const std::string& TFrmKXQJTJWindow::FieldText(TIntervalField f) const {
  return edits_[static_cast<size_t>(f)]->Text();
}

void TFrmKXQJTJWindow::ClearFields() {
  SetCaption("区间统计");
  for (TEdit* e : edits_) e->SetText("");
}

void TFrmKXQJTJWindow::DoShow() {
  TForm::DoShow();
  // Clearing comes first because BuildReport can return early, and the previous selection's
  // figures would then remain on view.
  ClearFields();
  BuildReport();
}

// Without a chart or a valid code the caption stays plain and the edits stay empty. The chart is
// reached through the stored raw pointer, so it must still exist when the window is shown.
void TFrmKXQJTJWindow::BuildReport() {
  TStockImage* chart = selection_.Chart;
  if (chart == nullptr) return;
  const std::string& code_text = chart->StockCode();
  if (!IsValidCodeText(code_text)) return;
  const std::string title = chart->FullTitle("");
  SetCaption("区间统计 " + title);
  if (title.empty()) return;
  TIntervalInput in;
  in.pane_bars = chart->PaneBars();
  in.day_list = chart->Bars();
  in.code = CodeOfText(code_text);
  in.period = chart->Period();
  in.custom_days = chart->CustomDays();
  in.start_date = selection_.StartDate;
  in.start_time = selection_.StartTime;
  in.end_date = selection_.EndDate;
  in.end_time = selection_.EndTime;
  // The turnover function stays unset when the stock is not found or has no float shares, so the
  // report can't ask for a rate based on zero shares.
  if (const TStock* stock = GetStockManager().FindStockByCode(code_text); stock != nullptr && stock->FloatShares() > 0) {
    in.turnover = [stock](double volume) { return stock->TurnoverRate(volume); };
  }
  const TIntervalTexts texts = BuildIntervalReport(in);
  for (int i = 0; i < kIvFieldCount; ++i) edits_[static_cast<size_t>(i)]->SetText(texts[static_cast<size_t>(i)]);
}

TFrmKXQJTJWindow& GetFrmKXQJTJWindow() { return KxqjtjHolder().Get(); }
void FreeFrmKXQJTJWindow() { KxqjtjHolder().Free(); }

// The service holds no window pointer; it asks for the shared window on each call.
TFrmKXQJTJ* GetFrmKXQJTJService() {
  static KxqjtjService service;
  return &service;
}

}  // namespace qa::search
