// View kind "hints": one chart hint window of each class showing the same
// three lines (the name of signal type 114, a line with "电话", a long
// line), a text-list hint box asked for at (width - 20, height - 20), so it
// opens left of and above the point, and a scrolling text pane at the right.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/SignalTypeSets.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/StdControls.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/HintWindowA.h"
#include "views/TextListView.h"

namespace qa::cli {
namespace {

constexpr int kHintColumnWidth = 300;
constexpr int kMargin = 10;
constexpr TColor kHintBack = Rgb(40, 44, 64);

class HintsView : public CliView {
 public:
  explicit HintsView(ViewBuildContext& ctx) : form_(ctx.form) {
    RegisterChartHintWindows();
    form_.SetColor(ctx.style.ImageBackColor);
    const std::string name(GetSignalName(114, false));
    const std::string text = name + "\r\n客服电话：400-000-0000\r\n" +
                             "这是一行很长的提示文字，用来看看提示窗口在最大宽度之内如何折行显示。";
    int y = kMargin;
    for (std::string_view cls : kChartHintWindowClasses) {
      std::unique_ptr<THintWindow> w = CreateHintWindow(std::string(cls), form_.Screen());
      const TRect r = w->CalcHintRect(kHintColumnWidth, text, nullptr);
      w->SetCaption(text);
      w->SetColor(kHintBack);  // as the hint display sets it for chart hints
      w->SetBounds(0, 0, r.Width(), r.Height());
      TImage& img = form_.Add<TImage>();
      img.SetAutoSize(true);
      RenderControl(*w, img.Bitmap());
      img.PictureChanged();
      img.SetBounds(kMargin, y, r.Width(), r.Height());
      y += r.Height() + 8;
      hints_.push_back({std::string(cls), r.Width(), r.Height()});
    }

    // The scrolling pane on a host panel at the right.
    TPanel& host = form_.Add<TPanel>();
    host.SetBounds(kHintColumnWidth + 3 * kMargin, kMargin, form_.ClientWidth() - kHintColumnWidth - 4 * kMargin,
                   form_.ClientHeight() / 2);
    pane_ = std::make_unique<TTextListView>(&host);
    pane_->SetScrolling(true);
    for (int i = 1; i <= 12; ++i) {
      TTextListItem& item = pane_->Items().Add("第" + std::to_string(i) + "条\r\n" + text);
      item.TitleText = "第" + std::to_string(i) + "条";
      item.Selected = i == 2;
    }
    pane_->Refit();

    // The hint box near the bottom-right corner.
    box_ = std::make_unique<TTextListView>(&form_);
    box_->Width = 200;
    TTextListItem& item = box_->Items().Add(name + "\r\n" + text);
    item.TitleText = name;
    const TPoint at = form_.ClientToScreen({form_.ClientWidth() - 20, form_.ClientHeight() - 20});
    box_->Left = at.x;
    box_->Top = at.y;
    box_->TextColor = kColorBlue;
    box_->Show();
  }

  ~HintsView() override {
    box_.reset();
    pane_.reset();
  }

  void Dump(std::ostream& out) const override {
    for (const Hint& h : hints_) out << "hint " << h.cls << ' ' << h.width << ' ' << h.height << '\n';
    for (const TTextListView* v : {box_.get(), pane_.get()}) {
      const TControl& p = v->Panel();
      out << "textlist " << p.Left() << ' ' << p.Top() << ' ' << p.Width() << ' ' << p.Height() << '\n';
    }
  }

 private:
  struct Hint {
    std::string cls;
    int width;
    int height;
  };
  TForm& form_;
  std::vector<Hint> hints_;
  std::unique_ptr<TTextListView> pane_;
  std::unique_ptr<TTextListView> box_;
};

}  // namespace

std::unique_ptr<CliView> BuildHintsView(ViewBuildContext& ctx, std::span<const std::string> args,
                                        std::string& error) {
  if (!args.empty()) {
    error = "unknown argument " + args[0];
    return nullptr;
  }
  return std::make_unique<HintsView>(ctx);
}

}  // namespace qa::cli
