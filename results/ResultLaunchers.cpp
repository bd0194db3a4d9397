/*
 * Routes launches and pushes to the result windows. A signal type is first reduced to a group key,
 * which finds or builds the one window its group shares; a window class is found by name and
 * reached through the accessors stored with it. A user's launch shows the window or brings it
 * forward and may request data, while a push opens a hidden registered window only when its option
 * agrees. The registries and window maps are plain statics without locks, so a group or class must
 * be registered before a launch needs it.
 */
#include "results/ResultLaunchers.h"

#include "results/FrmZWX_SSXG.h"
#include "results/FrmDYWQ_LSAN.h"
#include "results/FrmZNJG.h"
#include "results/OnlineSearchInstall.h"

#include <map>
#include <mutex>

#include "app/Features.h"
#include "app/MainMessages.h"
#include "core/HookCensus.h"
#include "core/Log.h"
#include "core/SignalTypeSets.h"
#include "core/Vocabulary.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Loop.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "quote/GlobalAccessors.h"
#include "quote/ResultWindows.h"
#include "results/FrmJG.h"
#include "results/FrmJG_B.h"

namespace qa::results {
namespace {

// Built on first use, so a registration made during static initialisation cannot meet a map that
// does not exist yet.
std::map<int, TSignalResultGroup>& Groups() {
  static std::map<int, TSignalResultGroup> groups;
  return groups;
}

// The group windows, owned by the screen they were made on (or by
// UnownedGroupForms without one); each leaves the map as it dies.
std::map<int, TFrmJG_B*>& GroupForms() {
  static std::map<int, TFrmJG_B*> forms;
  return forms;
}
std::map<int, std::unique_ptr<TFrmJG_B>>& UnownedGroupForms() {
  static std::map<int, std::unique_ptr<TFrmJG_B>> forms;
  return forms;
}

// The transparent comparator lets FindClass look up a string_view without building a string.
std::map<std::string, TResultWindowClass, std::less<>>& Classes() {
  static std::map<std::string, TResultWindowClass, std::less<>> classes;
  return classes;
}

bool InTypeRange(int type) { return type >= 0 && type < kSignalTypeCount; }

void IgnoreType(std::string_view operation, int type) {
  WriteLog(std::string(operation) + ": 信号类型超出范围 " + std::to_string(type));
}

std::string SignalCaption(int type) {
  const std::string_view name = GetSignalName(type, false);
  return name.empty() ? std::string("信号结果") : std::string(name);
}

std::string ClassCaption(std::string_view window_class) {
  if (const app::TLaunchRoute* route = app::FindLaunchRoute(window_class)) return std::string(route->caption);
  return std::string(window_class);
}

// An entry with neither get nor get_form counts as unregistered, so callers may pass the result to
// ClassForm without checking the accessors. The pointer survives later registrations, because map
// nodes do not move and a repeated name is assigned in place.
const TResultWindowClass* FindClass(std::string_view window_class) {
  const auto it = Classes().find(window_class);
  return it != Classes().end() && (it->second.get || it->second.get_form) ? &it->second : nullptr;
}

TForm& ClassForm(const TResultWindowClass& entry) {
  if (entry.get) return entry.get();
  return entry.get_form();
}

// Must not build a window, so it never falls back to get or get_form. An entry that sets neither
// made nor made_form reports no window even after one was built.
TForm* ClassFormIfMade(const TResultWindowClass& entry) {
  if (entry.made) return entry.made();
  return entry.made_form ? entry.made_form() : nullptr;
}

// The launch's request: the TFrmJG's own, else the entry's.
bool ClassRequest(const TResultWindowClass& entry, TForm& form) {
  // The cast holds only for a form that came from this entry's get, so pass the result of
  // ClassForm for the same entry.
  if (entry.get) return static_cast<TFrmJG&>(form).RequestData();
  return entry.request ? entry.request() : false;
}

// The high/low points' data-arrived message.
constexpr uint32_t kMsgLaunchGddPoints = 1723;

std::function<void()>& CloudSearchReload() {
  static std::function<void()> reload;
  return reload;
}

}  // namespace

// Types returned as themselves have a window of their own; the rest share one. The switch runs
// before the range test, which is why 86 keeps its own key although its neighbours 85 and 87 both
// give 85. Further examples: 124 gives 123, 109 gives 117, 110 gives 85, and 77, named nowhere,
// falls through to the default group 54.
int SignalGroupKey(int type) {
  if (!InTypeRange(type)) return -1;
  switch (type) {
    case 76: case 78: case 80: case 81: case 82: case 83: case 84: case 86: case 111: case 112: case 113:
    case 114: case 122: case 132: case 137: case 140: case 147: case 130: case 127: case 126:
      return type;
    case 123: case 124: case 125: case 146: case 148: case 151: case 152: case 153: case 154: case 155:
      return 123;
    case 109: case 115: case 116: case 117: case 118: case 119: case 120: case 121:
      return 117;
    default:
      break;
  }
  if (type == 85 || (type >= 87 && type <= 108) || type == 110) return 85;
  return 54;
}

void RegisterSignalResultGroup(int group_key, TSignalResultGroup group) { Groups()[group_key] = std::move(group); }

TSignalResultGroup SignalResultGroupOf(int group_key) {
  const auto it = Groups().find(group_key);
  return it != Groups().end() ? it->second : TSignalResultGroup{};
}

void RegisterResultWindowClass(std::string_view window_class, TResultWindowClass entry) {
  Classes()[std::string(window_class)] = std::move(entry);
}

bool IsResultWindowClassRegistered(std::string_view window_class) { return FindClass(window_class) != nullptr; }

// An out-of-range type gives key -1, under which no window is ever stored, so the lookup ends in
// null without a check of its own.
TFrmJG_B* SignalResultFormIfMade(int type) {
  const auto it = GroupForms().find(SignalGroupKey(type));
  return it != GroupForms().end() ? it->second : nullptr;
}

// Looks for the group's window first and builds it only when absent. The raw pointer is kept
// because ownership moves to the screen or to UnownedGroupForms halfway through. Null also comes
// back when the maker is empty or returns nothing, and the maps are then unchanged, so a later
// call tries again.
TFrmJG_B* GetSignalResultForm(int type, bool switch_type) {
  const int key = SignalGroupKey(type);
  if (key < 0) return nullptr;
  TFrmJG_B* form = SignalResultFormIfMade(type);
  if (form == nullptr) {
    const auto group = Groups().find(key);
    if (group == Groups().end() || !group->second.make) return nullptr;
    std::unique_ptr<TFrmJG_B> made = group->second.make();
    if (!made) return nullptr;
    form = made.get();
    // The entry is erased only while it still points at this window, so a window that dies late
    // cannot remove the entry of a successor under the same key.
    form->SetOnDestroyed([key, form] {
      const auto it = GroupForms().find(key);
      if (it != GroupForms().end() && it->second == form) GroupForms().erase(it);
    });
    // Entered before Create runs, so a lookup made during creation would find this window instead
    // of building a second one.
    GroupForms()[key] = form;
    if (TScreen* screen = form->Screen()) {
      screen->Adopt(std::move(made));
      // If adoption left this window as the screen's main form, that role is taken away again.
      if (screen->MainForm() == form) screen->SetMainForm(nullptr);
    } else {
      UnownedGroupForms()[key] = std::move(made);
    }
    form->Create();
    // A new window starts on its group key whatever type was asked for. For type 124 it is set to
    // 123 here, and to 124 just below only when switch_type is true.
    form->SetSignalType(key);
  }
  if (switch_type) form->SetSignalType(type);
  return form;
}

// The map is emptied before any window dies, so the destroy handlers find nothing to erase and
// cannot disturb the loop. Windows held by a screen are released one by one; those in
// UnownedGroupForms are skipped there and destroyed by the final clear, which keeps each from
// being freed twice.
void FreeSignalResultForms() {
  const std::map<int, TFrmJG_B*> forms = std::move(GroupForms());
  GroupForms().clear();
  for (const auto& [key, form] : forms) {
    if (UnownedGroupForms().count(key) == 0) form->Release();
  }
  UnownedGroupForms().clear();
}

// The order matters: the active form is read before Show, since showing can change it, and the
// display is told about the placement before the window appears. A window that is already visible
// is left untouched, as is its place.
void ShowBesideMain(TCustomForm& form, TWinControl* main, bool stay_above) {
  if (form.Visible()) return;
  TCustomForm* keeper = main != nullptr ? main->AsForm() : nullptr;
  TScreen* screen = form.Screen();
  // The window the user works in (the main window when none is active).
  TCustomForm* working = screen != nullptr ? screen->ActiveForm() : nullptr;
  if (working == nullptr || !working->Visible()) working = keeper;
  if (FormDisplay* display = GetFormDisplay(); display != nullptr && keeper != nullptr) {
    display->SetShownBeside(form, keeper, stay_above);
  }
  form.Show();
  // It stays the active one (a shown form's Show only activates it): on a
  // desktop its window kept the keyboard and its place.
  if (working != nullptr && working != &form && working->Visible()) working->Show();
}

void BringShownFormToFront(TCustomForm& form) {
  if (!form.Visible()) return;
  form.Show();
  if (FormDisplay* display = GetFormDisplay()) display->BringToFront(form);
}

// ---- TResultLaunchers ----------------------------------------------------------------------

void TResultLaunchers::ShowSignalResultForm(TWinControl*, bool reload, int kind) {
  if (!InTypeRange(kind)) return IgnoreType("ShowSignalResultForm", kind);
  TFrmJG_B* form = GetSignalResultForm(kind, true);
  if (form == nullptr) {
    app::ShowFeatureNotAvailable(SignalCaption(kind), app::TFeatureCaller::kUser);
    return;
  }
  if (!form->Visible()) {
    form->Show();
    if (reload) (void)form->RequestData();
    return;
  }
  // Shown already (perhaps by a push, under other windows): it comes to
  // the front.
  BringShownFormToFront(*form);
  const auto group = Groups().find(SignalGroupKey(kind));
  // A window that was hidden has already made its request above; a visible one asks again only if
  // its group opted in.
  if (reload && group != Groups().end() && group->second.reload_when_visible) (void)form->RequestData();
}

// A visible window takes the data but keeps the type it is showing; only a hidden one is switched
// to the pushed type, and only once it is certain to be shown. The group's window is built even
// when the option then keeps it hidden.
void TResultLaunchers::AutoShowSignalResultForm(TWinControl* main, int kind) {
  if (!InTypeRange(kind)) return IgnoreType("AutoShowSignalResultForm", kind);
  // The smart-recommendation pop-up hears of every pushed type first.
  AutoShowFrmZNJG(main != nullptr ? main->AsForm() : nullptr, kind);
  TFrmJG_B* form = GetSignalResultForm(kind, false);
  if (form == nullptr) {
    app::ShowFeatureNotAvailable(SignalCaption(kind), app::TFeatureCaller::kAutomatic);
    return;
  }
  // Data for a window that is open: it refills from its cache (the pushed
  // answers reach the main window, not the window that asked).
  if (form->Visible()) {
    form->DataArrived();
    return;
  }
  // The option is asked for the pushed type, not for its group key: 124 and 125 share window 123
  // but are looked up separately.
  if (!GetSysConfig().GetZDXS().GetOfSignal(kind)) return;
  form->SetSignalType(kind);
  ShowBesideMain(*form, main, true);
  // The strategy-pool window's frame asks for its data again (the menu's
  // launch does so through the window's request).
  const auto group = Groups().find(SignalGroupKey(kind));
  if (group != Groups().end() && group->second.after_push) group->second.after_push(*form);
}

void TResultLaunchers::ShowRecommendation(TWinControl*, std::string_view window_class, bool request) {
  const TResultWindowClass* entry = FindClass(window_class);
  if (entry == nullptr) {
    app::ShowFeatureNotAvailable(ClassCaption(window_class), app::TFeatureCaller::kUser);
    return;
  }
  TForm& form = ClassForm(*entry);
  // A visible window comes to the front, without a second request.
  if (form.Visible()) {
    BringShownFormToFront(form);
    return;
  }
  form.Show();
  if (request) (void)ClassRequest(*entry, form);
}

// The window is built only after the option agrees, so a push for a switched-off class costs no
// window. on_push has run by then, and it also runs for a window that is already visible.
void TResultLaunchers::PushRecommendation(TWinControl* main, std::string_view window_class) {
  const TResultWindowClass* entry = FindClass(window_class);
  if (entry == nullptr) {
    app::ShowFeatureNotAvailable(ClassCaption(window_class), app::TFeatureCaller::kAutomatic);
    return;
  }
  if (entry->on_push) entry->on_push();
  if (!entry->auto_show || !entry->auto_show()) return;
  TForm& form = ClassForm(*entry);
  if (form.Visible()) return;
  ShowBesideMain(form, main, true);
}

// Closing never builds a window: a registered class without an instance is left alone, and an
// unregistered one goes to the base launcher.
void TResultLaunchers::CloseRecommendation(std::string_view window_class) {
  const TResultWindowClass* entry = FindClass(window_class);
  if (entry == nullptr) {
    TSignalResultLaunchers::CloseRecommendation(window_class);
    return;
  }
  if (TForm* form = ClassFormIfMade(*entry)) form->Close();
}

// Passing an empty function hands reloads back to the base launcher.
void SetCloudSearchReload(std::function<void()> reload) { CloudSearchReload() = std::move(reload); }

void TResultLaunchers::ReloadCloudSearches() {
  if (CloudSearchReload()) {
    CloudSearchReload()();
  } else {
    TSignalResultLaunchers::ReloadCloudSearches();
  }
}

void TResultLaunchers::ShowFrmZXSS(TWinControl* main, int search_type) { LaunchOnlineSearch(main, search_type); }

void TResultLaunchers::AutoShowFrmZXSS(TWinControl* main, int search_type) { PushOnlineSearch(main, search_type); }

void TResultLaunchers::ShowRegionLevelSignalList(TWinControl* main, bool request) {
  LaunchRegionLevelList(main, request);
}

void TResultLaunchers::PushRegionLevelSignalList(TWinControl* main) { PushRegionLevelList(main); }

// The push path asks for an existing window first, so it builds one only when auto_show agrees.
// The reload flag counts only for a user's launch of a hidden window.
void TResultLaunchers::ShowFrmGDD_FST(TWinControl* main, bool from_push, bool reload) {
  const TResultWindowClass* entry = FindClass("TFrmGDD_FST");
  if (entry == nullptr) {
    app::ShowFeatureNotAvailable(ClassCaption("TFrmGDD_FST"),
                                 from_push ? app::TFeatureCaller::kAutomatic : app::TFeatureCaller::kUser);
    return;
  }
  if (from_push) {
    // A shown window takes the news itself; a hidden one shows when its
    // option asks for it.
    TForm* made = ClassFormIfMade(*entry);
    if (made != nullptr && made->Visible()) {
      // Posted rather than called, so the window handles it from the message loop after this
      // returns; without a current loop nothing is sent.
      if (MessageLoop* loop = MessageLoop::Current()) (void)loop->PostMessage(made->Handle(), kMsgLaunchGddPoints);
      return;
    }
    if (!entry->auto_show || !entry->auto_show()) return;
    ShowBesideMain(ClassForm(*entry), main, true);
    return;
  }
  TForm& form = ClassForm(*entry);
  if (form.Visible()) {
    BringShownFormToFront(form);
    return;
  }
  form.Show();
  if (reload) (void)ClassRequest(*entry, form);
}

void TResultLaunchers::ShowFrmZWX_SSXG() {
  if (TFrmZWX_SSXG* form = FrmZWX_SSXGIfMade()) form->ShowFromPush();
}

void TResultLaunchers::ShowClassicCase(int signal_type, int32_t value) { ShowClassicCaseWindow(signal_type, value); }

void InstallResultLaunchers() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetSignalResultLaunchers(std::make_unique<TResultLaunchers>());
    // The summary and meridian-pick windows add their own hooks when they
    // register (RegisterSignalPopups, RegisterZwxPickWindow).
    TResultWindowHooks hooks = GetResultWindowHooks();
    // Works on a copy of the current hooks and replaces just two, so hooks set earlier by others
    // survive.
    hooks.kpl_window = OnlineSearchKplWindow;
    // Asking for the handle builds the group's window if needed but leaves its type alone; an
    // unregistered group or out-of-range type gives 0.
    hooks.signal_result_window = [](int type) -> HWND {
      TFrmJG_B* form = GetSignalResultForm(type, false);
      return form != nullptr ? form->Handle() : 0;
    };
    SetResultWindowHooks(std::move(hooks));
  });
}

}  // namespace qa::results

// The seams of the result windows (see core/HookCensus.h): built-in
// behaviours that tests replace.
namespace qa {
namespace {
// The constant exists for the call that initialises it, which registers both slots at start-up.
// The plus sign turns each lambda into a plain function pointer.
[[maybe_unused]] const bool kHookSlotsOfResultLaunchers = RegisterHookSlots({
    {"results.ResultQuoteLine", THookOwner::kOverride, +[] { return true; }, ""},
    {"results.ResultMainSide", THookOwner::kOverride, +[] { return true; }, ""},
});
}  // namespace
}  // namespace qa
