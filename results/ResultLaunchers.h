// The result windows' launchers and their registry. The main window opens
// every result window through SignalResultLaunchers() (chart/
// ResultWindowLaunchers.h); the launchers installed here find the window in
// two registries that each result window fills at start-up:
//  - signal-type groups: the group key of a type (the factory's table)
//    -> a maker of the group's TFrmJG_B window, one instance per group;
//  - window classes ("TFrmSZXM", ...) -> the class's accessor and its
//    [AutoShow] option.
// A type or class nobody registered takes the not-available path: a user's
// launch gets the program's "该功能暂未提供：" box, a push only a log line.
// Types outside 0..155 are ignored (logged).
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "chart/ResultWindowLaunchers.h"

namespace qa {
class TCustomForm;
class TForm;
}

namespace qa::results {

class TFrmJG;
class TFrmJG_B;

// The group key of a signal type (GetSignalResultForm's table); -1 outside
// 0..155.
int SignalGroupKey(int type);

struct TSignalResultGroup {
  // Makes the group's window (not yet created; the registry creates it and
  // switches it to the group key).
  std::function<std::unique_ptr<TFrmJG_B>()> make;
  // A visible window asks again on a launch with reload (the strategy-pool
  // window); others are left as they are.
  bool reload_when_visible = false;
  // Run after a push showed the window (the strategy-pool window's frame
  // asks for its data again); empty: nothing.
  std::function<void(TFrmJG_B&)> after_push{};
};
void RegisterSignalResultGroup(int group_key, TSignalResultGroup group);
// The group registered under the key (empty when none).
TSignalResultGroup SignalResultGroupOf(int group_key);

struct TResultWindowClass {
  std::function<TFrmJG&()> get;      // the instance, made on first use
  std::function<TFrmJG*()> made;     // the instance when it exists, else null
  std::function<bool()> auto_show;   // the push option; empty: pushes show nothing
  // Windows on another base than TFrmJG: the instance (made on first use),
  // the instance when it exists, and the user launch's request.
  std::function<TForm&()> get_form{};
  std::function<TForm*()> made_form{};
  std::function<bool()> request{};
  // Run first by a push (a window that reloads from its cache), whatever
  // the option says.
  std::function<void()> on_push{};
};
void RegisterResultWindowClass(std::string_view window_class, TResultWindowClass entry);
bool IsResultWindowClassRegistered(std::string_view window_class);

// The window of the type's group, made on first use (and switched to the
// group key); with `switch_type` also switched to `type`. Null when the type
// is outside 0..155 or its group is not registered.
TFrmJG_B* GetSignalResultForm(int type, bool switch_type);
// The group's window when it exists (no window is made).
TFrmJG_B* SignalResultFormIfMade(int type);
// Frees the group windows (the program's end, tests).
void FreeSignalResultForms();

// What message 1703 with type 72 runs (the cloud-search windows register it).
void SetCloudSearchReload(std::function<void()> reload);

// Shows `form` when hidden as a window the program brings up on its own
// beside `main` (a push, never the user's launch): the window the user
// works in (the active form; `main` when none is) stays the active one and,
// on a desktop, keeps the keyboard and its place; the new window does not
// take the keyboard when it maps and, with `stay_above`, stays above the
// main window (unless it would hide it: then it goes under the window
// holding the keyboard).
void ShowBesideMain(TCustomForm& form, TWinControl* main, bool stay_above);
// A user's launch of a window already shown (a push may have shown it under
// other windows): it becomes the active form and, on a desktop, comes to
// the front with the keyboard. Nothing for a hidden form.
void BringShownFormToFront(TCustomForm& form);

class TResultLaunchers : public TSignalResultLaunchers {
 public:
  void ShowSignalResultForm(TWinControl* main, bool reload, int kind) override;
  void AutoShowSignalResultForm(TWinControl* main, int kind) override;
  void ShowRecommendation(TWinControl* main, std::string_view window_class, bool request) override;
  void PushRecommendation(TWinControl* main, std::string_view window_class) override;
  void CloseRecommendation(std::string_view window_class) override;
  // Message 1703 with type 72: the visible cloud-search windows reload.
  void ReloadCloudSearches() override;
  // The signal pop-ups, the summary window and the message toast
  // (SignalPopupsInstall.cpp).
  void ShowFrmSCLD(TPoint screen_point) override;
  int FrmSCLDWidth() override;
  void RefreshRadars() override;
  void RadarTakesNewData() override;
  void SetNewSignalMark(bool on) override;
  void ShowNewestMessage(const RDataRecord_STK_XX& message) override;
  void SetNewestMessageMode(int mode) override;
  void ShowDisplaySignFrm() override;
  void ShowGoodNewsPage() override;
  bool ForwardToFrmJGTJ(uint32_t msg, int64_t wparam, int64_t lparam) override;
  // User launches of windows not built yet: the not-available box.
  void ShowFrmZXSS(TWinControl* main, int search_type) override;
  void AutoShowFrmZXSS(TWinControl* main, int search_type) override;
  void ShowRegionLevelSignalList(TWinControl* main, bool request) override;
  void PushRegionLevelSignalList(TWinControl* main) override;
  void ShowFrmGDD_FST(TWinControl* main, bool from_push, bool reload) override;
  // The real-time meridian pick window, when it exists: shown, refilled.
  void ShowFrmZWX_SSXG() override;
  // The classic-case window "经典案例赏析" with the case of (type, code).
  void ShowClassicCase(int signal_type, int32_t value) override;
};

// Installs the launchers and the window hooks (once a process).
void InstallResultLaunchers();

}  // namespace qa::results
