// View kinds "periodbar [--mode M] [--period P | --custom N]" and "tabs":
// the period bar of the K-line views over a stand-in main window (its view
// mode from --mode; a click applies the period to the bar itself), and the
// left view strip beside a horizontal tab strip, and the quote overview's
// strip at the bottom.
#include <charconv>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/BaseView.h"
#include "views/NavBar.h"
#include "views/NavBarHost.h"
#include "views/Overview.h"
#include "views/TabSet.h"

namespace qa::cli {
namespace {

// Pads with zeros to at least six digits, so 255 becomes 0000FF. A value using the top byte prints
// up to eight, which still fits the buffer.
std::string Hex(TColor c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c));
  return buf;
}

// Accepts only text that is used up to its end, so "5d" fails, and a number within lo and hi, both
// included.
bool ParseInt(const std::string& v, int lo, int hi, int& out) {
  return std::from_chars(v.data(), v.data() + v.size(), out).ptr == v.data() + v.size() && out >= lo && out <= hi;
}

// The main window as far as the bar needs it.
class StandInHost : public IMainViewHost {
 public:
  // Keeps a reference to the bar, not a copy, so that a period applied through the host reaches
  // the bar on the form. The bar must outlive the host.
  explicit StandInHost(TNavBarStockGraph& bar, int mode) : bar_(bar), mode_(mode) {}
  int ViewMode() const override { return mode_; }
  void SetViewMode(int mode) override { mode_ = mode; }
  void ApplyPeriod(uint8_t period) override { bar_.SetPeriod(period); }
  void ApplyCustomDays(int days) override { bar_.SetCustomDays(days); }

 private:
  TNavBarStockGraph& bar_;
  int mode_;
};

// Joins the bar and its host in a loop: the bar reaches the host through the global registration,
// and the host sets the period or day count back on the bar.
class PeriodBarView : public CliView {
 public:
  PeriodBarView(ViewBuildContext& ctx, int mode, int period, int custom) : host_(bar_, mode) {
    // Registered before the bar is placed and set up, so a bar that asks for its host during those
    // steps finds this one.
    SetMainViewHost(&host_);
    bar_.PlaceOn(&ctx.form);
    bar_.SetAlign(TAlign::kTop);
    bar_.SetHeight(kPeriodBarHeight);
    bar_.SetStyle(ctx.style);
    bar_.SetCaptionLeft(kPeriodBarCaptionLeft);
    // A custom day count wins over a period when both were given; 0 means that none was.
    if (custom > 0) {
      bar_.SetCustomDays(custom);
    } else {
      bar_.SetPeriod(static_cast<uint8_t>(period));
    }
  }
  ~PeriodBarView() override {
    // Clears the global pointer only while it still names this host, so a host registered later by
    // another view is not removed.
    if (MainViewHost() == &host_) SetMainViewHost(nullptr);
  }

  void Dump(std::ostream& out) const override {
    // Lay the captions out as the paint box does.
    const int w = bar_.PaintBox().Width();
    const int h = bar_.PaintBox().Height();
    // A bar not yet laid out may have no width or height; the bitmap is kept at 1 by 1 or more so
    // there is still a canvas to paint on.
    TBitmap scratch(w > 0 ? w : 1, h > 0 ? h : 1);
    // Painting works out the button rectangles, so it has to come before they are read below.
    // PaintTo is not const, hence the cast.
    const_cast<TNavBarStockGraph&>(bar_).PaintTo(scratch.GetCanvas(), scratch.Width(), scratch.Height());
    out << "mode " << host_.ViewMode() << '\n'
        << "period " << static_cast<int>(bar_.HighlightPeriod()) << '\n'
        << "custom " << bar_.CustomDays() << '\n';
    for (int i = 0; i < kNavBarButtonCount; ++i) {
      const TNavBarBTRec& b = bar_.Buttons()[i];
      // Prints the four edges of the rectangle, not a width and height.
      out << "button " << i << ' ' << b.caption << ' ' << b.rect.left << ' ' << b.rect.top << ' ' << b.rect.right
          << ' ' << b.rect.bottom << ' ' << Hex(bar_.ButtonColor(i)) << '\n';
    }
  }

 private:
  // Must stay declared before host_: members are built in this order and destroyed in reverse, so
  // the host's reference to the bar holds for the host's whole life.
  TNavBarStockGraph bar_;
  StandInHost host_;
};

// Builds three strips, hands them to the form and keeps bare pointers for selecting, painting and
// dumping.
class TabsView : public CliView {
 public:
  explicit TabsView(ViewBuildContext& ctx) {
    auto left = std::make_unique<TTabSetEx>();
    left_ = left.get();
    left_->SetAlign(TAlign::kLeft);
    left_->SetWidth(kLeftStripWidth);
    left_->Tabs() = {"K线图", "分时图", "基本资料", "成交明细", "市场雷达"};
    auto top = std::make_unique<TTabSetEx>();
    top_ = top.get();
    top_->SetPainter(kTabPainterDB);
    top_->SetAlign(TAlign::kTop);
    top_->SetHeight(kPeriodBarHeight);
    top_->Tabs() = {"价", "笔", "联", "值"};
    auto overview = std::make_unique<TTabSet_HQYQ>();
    overview_ = overview.get();
    overview_->SetAlign(TAlign::kBottom);
    overview_->SetVisible(true);
    overview_->SetStyle(ctx.style);
    overview_->SetTabs({"笔", "价", "势", "联", "值"});
    // Ownership passes to the form here and the local unique_ptrs become empty, so the later calls
    // go through the member pointers.
    ctx.form.InsertControl(std::move(top));
    ctx.form.InsertControl(std::move(overview));
    ctx.form.InsertControl(std::move(left));
    left_->SetTabIndex(0);
    top_->SetTabIndex(1);
    overview_->SetTabIndex(0);
    left_->PaintPicture();
    top_->PaintPicture();
    overview_->PaintPicture();
  }

  void Dump(std::ostream& out) const override {
    DumpStrip(out, "left", *left_);
    DumpStrip(out, "top", *top_);
    DumpStrip(out, "overview", *overview_);
  }

 private:
  static void DumpStrip(std::ostream& out, const char* name, TTabSetEx& strip) {
    strip.PaintPicture();  // horizontal widths come from painting
    const TTabDraw* p = strip.Painter();
    for (int i = 0; i < static_cast<int>(strip.Tabs().size()); ++i) {
      out << "tab " << name << ' ' << i << ' ' << p->TabLeft(i) << ' ' << p->TabTop(i) << ' ' << p->TabRight(i)
          << ' ' << p->TabBottom(i) << '\n';
    }
  }

  // Not owned: the form holds the strips, so these are usable only as long as it keeps them.
  TTabSetEx* left_;
  TTabSetEx* top_;
  TTabSet_HQYQ* overview_;
};

}  // namespace

std::unique_ptr<CliView> BuildPeriodBarView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error) {
  int mode = kViewModeKline;
  int period = 0;
  int custom = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    // An option that comes last without its value matches no branch below and is reported as
    // unknown.
    const bool has_value = i + 1 < args.size();
    if (args[i] == "--mode" && has_value) {
      if (!ParseInt(args[++i], 0, 255, mode)) {
        error = "--mode wants 0 to 255";
        return nullptr;
      }
    } else if (args[i] == "--period" && has_value) {
      // The upper bound of 14 also keeps the later cast to uint8_t exact.
      if (!ParseInt(args[++i], 0, 14, period)) {
        error = "--period wants 0 to 14";
        return nullptr;
      }
    } else if (args[i] == "--custom" && has_value) {
      // Starting at 1 leaves 0 free to mean that no custom period was asked for.
      if (!ParseInt(args[++i], 1, 999, custom)) {
        error = "--custom wants 1 to 999 days";
        return nullptr;
      }
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  return std::make_unique<PeriodBarView>(ctx, mode, period, custom);
}

std::unique_ptr<CliView> BuildTabsView(ViewBuildContext& ctx, std::span<const std::string> args,
                                       std::string& error) {
  if (!args.empty()) {
    error = "unknown argument " + args[0];
    return nullptr;
  }
  return std::make_unique<TabsView>(ctx);
}

}  // namespace qa::cli
