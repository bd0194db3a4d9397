// View kind "minuteview CODE [--days N]": the intraday view of the display
// area for a stock (or, for an index code, the index view) with its chart,
// trade list and side panel, as the main window shows it in view mode 6.
// Keys sent to the form go to the view (F2 the trade list, Escape back,
// Ctrl+Up / Ctrl+Down the day count, Page Up / Down in the list). Without a
// server the store holds a synthetic day for the code.
//
// --dump: "mode M" (0 chart, 1 trade list), "days N", "code CODE" and, when
// the view asked the main window to switch, "switch KIND".
#include <charconv>
#include <memory>
#include <ostream>
#include <string>

#include "core/StockCode.h"
#include "core/settings/ViewSections.h"
#include "platform/gfx/Form.h"
#include "tools/qa-cli/ProgramViews.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/MinuteGraphs.h"
#include "views/MinuteView.h"

namespace qa::cli {
namespace {

class MinuteViewsCliView final : public CliView {
 public:
  MinuteViewsCliView(ViewBuildContext& ctx, const std::string& code, int days) {
    MinuteDaysSetting().SetDays(days);
    if (IsMinuteIndexCode(code)) {
      view_ = MakeProgramView<TStockView_FS>(app::TMainView::kMinuteIndex, &ctx.form);
    } else {
      view_ = MakeProgramView<TStockView_FS>(app::TMainView::kMinuteStock, &ctx.form);
    }
    view_->SetOnSwitchView([this](TBaseView&, int kind) { switched_ = kind; });
    view_->SetVisible(true);
    view_->ApplyStyle();
    EnsureIntradayTicks(code);
    view_->SetStockCode(code);
    view_->Refresh();
    ctx.form.SetKeyPreview(true);
    ctx.form.SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState shift) { view_->KeyDown(key, shift); });
    ctx.form.SetOnKeyPress([this](TControl&, char32_t& key) {
      if (view_->KeyPress(key)) key = 0;
    });
  }
  ~MinuteViewsCliView() override { view_.reset(); }

  void Dump(std::ostream& out) const override {
    out << "mode " << (view_->IsTradeList() ? 1 : 0) << '\n'
        << "days " << view_->Chart().Days() << '\n'
        << "code " << view_->StockCode() << '\n';
    if (switched_ >= 0) out << "switch " << switched_ << '\n';
  }

 private:
  std::unique_ptr<TStockView_FS> view_;
  int switched_ = -1;
};

}  // namespace

std::unique_ptr<CliView> BuildMinuteViewsView(ViewBuildContext& ctx, std::span<const std::string> args,
                                              std::string& error) {
  std::string code;
  int days = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--days" && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (std::from_chars(v.data(), v.data() + v.size(), days).ptr != v.data() + v.size() || days < 1 ||
          days > kMinuteDaysMax) {
        error = "--days wants 1 to 10";
        return nullptr;
      }
    } else if (code.empty() && args[i].rfind("--", 0) != 0) {
      code = args[i];
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  if (!IsPrefixedCode(code) && CodeOfText(code) <= 0) {
    error = "minuteview wants a stock code";
    return nullptr;
  }
  if (!IsPrefixedCode(code)) code = FormatCode6(CodeOfText(code));
  return std::make_unique<MinuteViewsCliView>(ctx, code, days);
}

}  // namespace qa::cli
