/*
 * Keeps three process-wide slots, one for the signal result launchers, one for the web and
 * stock-pool launchers and one for the sign texts, and supplies the base launchers that stand in
 * until a subsystem installs its own. A caller reaches a launcher through its accessor, which
 * fills an empty slot with the logging base object, so a call always has a target. The setters
 * swap a slot's content at any time. At static initialisation the three slots are also registered
 * with the hook census, whose checks read them directly.
 */
#include "chart/ResultWindowLaunchers.h"

#include "core/Log.h"
#include "core/HookCensus.h"
#include <typeinfo>

namespace qa {
namespace {

// A function-local static is built on first use, so the slot exists even when code running during
// static initialisation asks for it. WebSlot and SignTable rely on the same rule.
std::unique_ptr<TSignalResultLaunchers>& ResultSlot() {
  static std::unique_ptr<TSignalResultLaunchers> slot;
  return slot;
}

std::unique_ptr<TWebPoolLaunchers>& WebSlot() {
  static std::unique_ptr<TWebPoolLaunchers> slot;
  return slot;
}

std::map<int, std::string>& SignTable() {
  static std::map<int, std::string> table;
  return table;
}

}  // namespace

// ---- result windows --------------------------------------------------------------

TSignalResultLaunchers::~TSignalResultLaunchers() = default;

// A derived launcher that overrides only some operations still ends here for the others. The view
// is copied into a string because the concatenation needs one.
void TSignalResultLaunchers::NotInstalled(std::string_view operation) {
  WriteLog(std::string(operation) + ": result windows not installed");
}

void TSignalResultLaunchers::ShowFrmSCLD(TPoint) { NotInstalled("ShowFrmSCLD"); }
void TSignalResultLaunchers::RefreshRadars() { NotInstalled("RefreshRadars"); }
void TSignalResultLaunchers::AutoShowSignalResultForm(TWinControl*, int) { NotInstalled("AutoShowSignalResultForm"); }
void TSignalResultLaunchers::ShowSignalResultForm(TWinControl*, bool, int) { NotInstalled("ShowSignalResultForm"); }
void TSignalResultLaunchers::ShowFrmZXSS(TWinControl*, int) { NotInstalled("ShowFrmZXSS"); }
void TSignalResultLaunchers::AutoShowFrmZXSS(TWinControl*, int) { NotInstalled("AutoShowFrmZXSS"); }
void TSignalResultLaunchers::ReloadCloudSearches() { NotInstalled("ReloadCloudSearches"); }
void TSignalResultLaunchers::ShowRegionLevelSignalList(TWinControl*, bool) {
  NotInstalled("ShowRegionLevelSignalList");
}
void TSignalResultLaunchers::PushRegionLevelSignalList(TWinControl*) { NotInstalled("PushRegionLevelSignalList"); }
void TSignalResultLaunchers::ShowFrmGDD_FST(TWinControl*, bool, bool) { NotInstalled("ShowFrmGDD_FST"); }
// The class name goes into the log line, as in "ShowRecommendation TFrmKPL: result windows not
// installed".
void TSignalResultLaunchers::ShowRecommendation(TWinControl*, std::string_view window_class, bool) {
  NotInstalled("ShowRecommendation " + std::string(window_class));
}
void TSignalResultLaunchers::PushRecommendation(TWinControl*, std::string_view window_class) {
  NotInstalled("PushRecommendation " + std::string(window_class));
}
void TSignalResultLaunchers::CloseRecommendation(std::string_view) { NotInstalled("CloseRecommendation"); }
void TSignalResultLaunchers::SetNewSignalMark(bool) { NotInstalled("SetNewSignalMark"); }
void TSignalResultLaunchers::ShowNewestMessage(const RDataRecord_STK_XX&) { NotInstalled("ShowNewestMessage"); }
void TSignalResultLaunchers::SetNewestMessageMode(int) { NotInstalled("SetNewestMessageMode"); }
void TSignalResultLaunchers::ShowDisplaySignFrm() { NotInstalled("ShowDisplaySignFrm"); }
void TSignalResultLaunchers::ShowGoodNewsPage() { NotInstalled("ShowGoodNewsPage"); }
bool TSignalResultLaunchers::ForwardToFrmJGTJ(uint32_t msg, int64_t wparam, int64_t lparam) {
  (void)msg;
  (void)wparam;
  (void)lparam;
  return false;  // no summary window
}
void TSignalResultLaunchers::RadarTakesNewData() { NotInstalled("RadarTakesNewData"); }
void TSignalResultLaunchers::ShowFrmZWX_SSXG() { NotInstalled("ShowFrmZWX_SSXG"); }

void TSignalResultLaunchers::ShowClassicCase(int, int32_t) { NotInstalled("ShowClassicCase"); }

TSignalResultLaunchers& SignalResultLaunchers() {
  std::unique_ptr<TSignalResultLaunchers>& slot = ResultSlot();
  if (!slot) slot = std::make_unique<TSignalResultLaunchers>();
  return *slot;
}

// Destroys the launcher held before, so a reference obtained earlier from SignalResultLaunchers()
// dangles; fetch it anew for each use. After a null argument the slot stays empty until the
// accessor next runs.
void SetSignalResultLaunchers(std::unique_ptr<TSignalResultLaunchers> launchers) {
  ResultSlot() = std::move(launchers);
}

// ---- sign texts --------------------------------------------------------------------

std::string GetSignalSign_DYWQ(int kind, bool raise) {
  const std::map<int, std::string>& table = SignTable();
  // find, not operator[], because a lookup must not insert: an added entry would make the census
  // check count the table as installed.
  if (const auto it = table.find(kind); it != table.end()) return it->second;
  if (raise) throw ESignalSignError();
  return " ";
}

// Replaces the whole table without merging, so a kind missing from the new one becomes unknown.
void SetSignalSignTable(std::map<int, std::string> table) { SignTable() = std::move(table); }

// ---- web services and stock pools -----------------------------------------------------

TWebPoolLaunchers::~TWebPoolLaunchers() = default;

void TWebPoolLaunchers::NotInstalled(std::string_view operation) {
  WriteLog(std::string(operation) + ": web services not installed");
}

void TWebPoolLaunchers::RequestWebToken(HWND reply_window) {
  // The reply keeps its defaults: Ok false, Token and Error empty.
  NotInstalled("RequestWebToken");
  // The answer is posted like a real one, so the caller has one road.
  PostMessage(reply_window, kMsgWebToken, 0, 0, std::make_unique<TWebTokenReply>());
}

void TWebPoolLaunchers::SetWebToken(std::string) { NotInstalled("SetWebToken"); }
void TWebPoolLaunchers::ShowAITSForm() { NotInstalled("ShowAITSForm"); }
void TWebPoolLaunchers::ShowStockPool(TWinControl*, int) { NotInstalled("ShowStockPool"); }

TWebPoolLaunchers& WebPoolLaunchers() {
  std::unique_ptr<TWebPoolLaunchers>& slot = WebSlot();
  if (!slot) slot = std::make_unique<TWebPoolLaunchers>();
  return *slot;
}

void SetWebPoolLaunchers(std::unique_ptr<TWebPoolLaunchers> launchers) { WebSlot() = std::move(launchers); }

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// The checks read the slots, not the accessors, which would create a launcher. A lazily made base
// object has exactly the base type and counts as not installed; the null test must precede typeid,
// which throws on a dereferenced null pointer.
[[maybe_unused]] const bool kHookSlotsOfResultWindowLaunchers = RegisterHookSlots({
    {"SignalResultLaunchers", THookOwner::kStartUp, +[] { const auto* slot = ResultSlot().get(); return slot != nullptr && typeid(*slot) != typeid(TSignalResultLaunchers); }, "信号结果窗口（结果窗口）"},
    {"WebPoolLaunchers", THookOwner::kStartUp, +[] { const auto* slot = WebSlot().get(); return slot != nullptr && typeid(*slot) != typeid(TWebPoolLaunchers); }, "the stock-pool windows"},
    {"SignalSignTable", THookOwner::kStartUp, +[] { return !SignTable().empty(); }, "the signal result windows"},
});
}  // namespace
}  // namespace qa
