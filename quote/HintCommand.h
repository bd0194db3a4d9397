// The application-wide hint hook and the hint shown at a point at once.
//
// THintCommand_A installs itself as the application's show-hint handler
// (the main window makes one at start-up). A control whose tag holds one of
// the four hint tags gets that tag's colour and hint-window class the next
// time its hint shows, and its tag goes back to 0, so the style applies
// once per setting. The hint-window classes are picked by name from the
// platform's hint-window registry; a class nobody registered leaves the
// plain hint window, in the tag's colour. The signal buttons of the main
// window's tool bar show no hint: the main window names them through a
// predicate (SetSignalToolButtonTest).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/gfx/GfxTypes.h"

namespace qa {

class TApplication;
class TControl;
struct THintInfo;

// The hint tags and what each picks.
struct THintStyle {
  int64_t tag;
  TColor color;       // kColorNone: the application's hint colour
  std::string_view window_class;
};
inline constexpr int64_t kHintTagKLineMarks = 11100001;
inline constexpr int64_t kHintTagDywqMessages = 11100002;
inline constexpr int64_t kHintTagDywqMessagesA = 11100003;
inline constexpr int64_t kHintTagDywqSignals = 11100004;
std::span<const THintStyle> HintStyles();

// The signal types whose tool buttons show no hint.
inline constexpr int kSignalToolButtonTypes[] = {54, 62, 67, 55, 56, 57, 58, 59, 60, 63, 64, 65,
                                                 66, 68, 69, 71, 70, 73, 74, 75, 77, 78, 79};

class THintCommand_A {
 public:
  using ControlTest = std::function<bool(const TControl* control)>;

  // Installs the handler on app (the current application when nullptr).
  explicit THintCommand_A(TApplication* app = nullptr);
  // Removes the handler when it is still the application's.
  ~THintCommand_A();
  THintCommand_A(const THintCommand_A&) = delete;
  THintCommand_A& operator=(const THintCommand_A&) = delete;

  // Names the signal tool buttons (none until set).
  void SetSignalToolButtonTest(ControlTest test) { is_signal_button_ = std::move(test); }

  // The handler itself: a tagged control gets its style (tag cleared);
  // a signal tool button gets an empty text; other hints pass unchanged.
  void ShowHint(std::string& hint_str, bool& can_show, THintInfo& info);

 private:
  TApplication* app_;
  ControlTest is_signal_button_;
};

// Shows text as control's hint at point (control client coordinates) at
// once, with the application's pauses set to 0 ms (show), 300,000 ms
// (hide) and 100 ms (short). An empty text hides the hint and turns the
// control's hint off; the text already shown changes nothing.
void ShowControlHint(TControl& control, std::string_view text, TPoint point);

}  // namespace qa
