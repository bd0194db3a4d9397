/*
 * Builds the bottom bar of a message window and hands back pointers to the parts, which the form's
 * own control tree holds. Placement is done by one routine that runs once here and again whenever
 * the panel is resized.
 */
#include "views/MessageButtons.h"

#include <utility>

#include "platform/gfx/Buttons.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/StdControls.h"

namespace qa {
namespace {

constexpr int kBarHeight = 36;
constexpr int kBarButtonWidth = 75;
constexpr int kBarButtonHeight = 25;

}  // namespace

TMessageButtons AddMessageButtons(TForm& form, std::function<void()> on_copy) {
  TMessageButtons bar;
  bar.panel = &form.Add<TPanel>();
  bar.panel->SetAlign(TAlign::kBottom);
  bar.panel->SetHeight(kBarHeight);
  bar.panel->SetBevelOuter(TBevelCut::kNone);
  bar.copy = &bar.panel->Add<TButton>();
  bar.copy->SetCaption("复制");
  bar.copy->SetOnClick([on_copy = std::move(on_copy)](TControl&) {
    if (on_copy) on_copy();
  });
  bar.close = &bar.panel->Add<TButton>();
  bar.close->SetCaption("关闭");
  bar.close->SetCancel(true);
  bar.close->SetModalResult(kMrCancel);
  bar.close->SetOnClick([&form](TControl&) {
    if (!form.Modal()) form.Close();
  });
  // The lambda outlives this function, so it copies the pointers. With a panel 400 wide, right is
  // 390, "关闭" starts at 315 and "复制" at 230, both 5 from the top.
  auto place = [bar] {
    const int top = (kBarHeight - kBarButtonHeight) / 2;
    const int right = bar.panel->Width() - 10;
    bar.close->SetBounds(right - kBarButtonWidth, top, kBarButtonWidth, kBarButtonHeight);
    bar.copy->SetBounds(right - 2 * kBarButtonWidth - 10, top, kBarButtonWidth, kBarButtonHeight);
  };
  bar.panel->SetOnResize([place](TControl&) { place(); });
  // The bar already has its width when the form was sized first.
  place();
  return bar;
}

}  // namespace qa
