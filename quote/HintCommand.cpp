/*
 * Styles hints as the application shows them, and shows a hint at a chosen point on demand.
 * THintCommand_A hooks ShowHint into the application, where a control's tag selects a row of
 * kHintStyles. ShowControlHint works without that object and drives the current application
 * directly.
 */
#include "quote/HintCommand.h"

#include <array>

#include "platform/gfx/Application.h"
#include "platform/gfx/Control.h"
#include "platform/gfx/HintWindow.h"

namespace qa {

namespace {

constexpr std::array<THintStyle, 4> kHintStyles = {{
    {kHintTagKLineMarks, 0x363636, "THintWindow_KXBZ"},
    {kHintTagDywqMessages, 0x2E2E2E, "THintWindow_DYWQ_TSXX"},
    {kHintTagDywqMessagesA, 0x2E2E2E, "THintWindow_DYWQ_TSXX_A"},
    {kHintTagDywqSignals, kColorNone, "THintWindow_DYWQ_ZB_NEW"},
}};

constexpr int kShowPause = 0;
constexpr int kHidePause = 300000;
constexpr int kShortPause = 100;

}  // namespace

std::span<const THintStyle> HintStyles() { return kHintStyles; }

THintCommand_A::THintCommand_A(TApplication* app) : app_(app != nullptr ? app : TApplication::Current()) {
  if (app_ != nullptr) {
    // The handler captures this, so the destructor has to take it out before the object goes.
    app_->SetOnShowHint(
        [this](std::string& hint_str, bool& can_show, THintInfo& info) { ShowHint(hint_str, can_show, info); });
  }
}

THintCommand_A::~THintCommand_A() {
  // Only the application that is still alive and current may be touched.
  if (app_ != nullptr && TApplication::Current() == app_) app_->SetOnShowHint(nullptr);
}

void THintCommand_A::ShowHint(std::string& hint_str, bool& can_show, THintInfo& info) {
  (void)can_show;
  TControl* control = info.hint_control;
  if (control == nullptr) return;
  for (const THintStyle& style : kHintStyles) {
    if (control->Tag() != style.tag) continue;
    // A style without its own colour takes the application's; with no application, the colour
    // already in info stays.
    info.hint_color = style.color != kColorNone ? style.color
                      : app_ != nullptr         ? app_->HintColor()
                                                : info.hint_color;
    const std::string name(style.window_class);
    if (HintWindowClassRegistered(name)) info.hint_window_class = name;
    control->SetTag(0);
    return;
  }
  // The predicate is empty until it is set, and calling an empty std::function throws.
  if (is_signal_button_ && is_signal_button_(control)) hint_str.clear();
}

void ShowControlHint(TControl& control, std::string_view text, TPoint point) {
  TApplication* app = TApplication::Current();
  if (text.empty()) {
    if (!control.ShowHint()) return;
    if (app != nullptr) app->CancelHint();
    control.SetShowHint(false);
    // Clearing the text lets the same text be shown again later; otherwise the equality test below
    // would drop it.
    control.SetHint(std::string());
    return;
  }
  // Repeated calls with one text do not restart the hint, and a new point alone does not move it.
  if (text == control.Hint()) return;
  control.SetHint(std::string(text));
  control.SetShowHint(true);
  if (app == nullptr) return;
  app->SetHintPause(kShowPause);
  app->SetHintHidePause(kHidePause);
  app->SetHintShortPause(kShortPause);
  app->ActivateHint(control.ClientToScreen(point));
}

}  // namespace qa
