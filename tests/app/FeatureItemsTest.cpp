// The main window's feature items over a small host fixture (a menu tree,
// recorded requests, status texts, shown lists and closes): the manager's
// item lifetime, the software-update decisions, the exit download on the
// fake clock, the grid-style menus, the plate updates, the 八阵图 and cloud
// search menus, the short-line region tags and the statistics save.
#include "app/FeatureItems.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/FeatureItemsData.h"
#include "app/FeatureItemsMenus.h"
#include "core/settings/LevelSignalShow.h"
#include "app/FeatureItemsPlates.h"
#include "app/FeatureItemsUpdate.h"
#include "app/UpdateRestart.h"
#include "chart/IndicatorParams.h"
#include "chart/ResultWindowLaunchers.h"
#include "core/StockCode.h"
#include "app/MyStocks.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "quote/DywqStatLists.h"
#include "quote/GlobalAccessors.h"
#include "quote/Socket.h"
#include "quote/StockServiceThread.h"
#include "tests/support/DataStateScript.h"
#include "tests/support/QuoteTestFixture.h"
#include "tests/support/TempDir.h"
#include "core/Period.h"
#include "core/settings/ViewSections.h"
#include "platform/gfx/Form.h"
#include "views/GridStyles.h"
#include "views/MultiStockView.h"

namespace qa::app {
namespace {

// One call to FakeHost::Request. The defaulted == compares the kind and the three arguments, so a
// test can check a whole request list, its order included, with a single EXPECT_EQ.
struct SentRequest {
  TItemRequest what;
  int32_t a, b, c;
  bool operator==(const SentRequest&) const = default;
};

// Walks the tree depth first and adds a child before its own children, so out follows menu order.
// The starting item itself is not tested, and a match does not stop the descent, so entries nested
// under a match are found as well.
void CollectItems(TMenuItem& item, std::string_view name, bool by_name, std::vector<TMenuItem*>& out) {
  for (int i = 0; i < item.Count(); ++i) {
    TMenuItem* child = item.Items(i);
    if (by_name ? child->Name() == name : child->Caption() == name) out.push_back(child);
    CollectItems(*child, name, by_name, out);
  }
}

// Host the items talk to in these tests. State the items read (connected, pane_type, view_mode,
// period) is set directly by the test, and what they ask for is recorded in plain fields and lists
// instead of being carried out. Only Request can go further, when a thread is set.
class FakeHost final : public IMainFormHost {
 public:
  HWND HostWindow() const override { return window; }
  TStockServiceThread* HostThread() const override { return thread; }
  bool HostConnected() const override { return connected; }
  // Names win over captions: the caption search runs only when no entry has the given name.
  // Several entries may share a caption, and then each of them is returned.
  std::vector<TMenuItem*> FindMenuItems(std::string_view name) override {
    std::vector<TMenuItem*> out;
    CollectItems(menu.Items(), name, true, out);
    if (out.empty()) CollectItems(menu.Items(), name, false, out);
    return out;
  }
  TAction* FindHostAction(std::string_view name) override { return actions.Find(std::string(name)); }
  TToolBar* FindToolBar(std::string_view) override { return nullptr; }
  // Panel and text are joined, so text "x" on panel 1 is recorded as "1:x". The third argument is
  // dropped and cannot be checked through this record.
  void SetHostStatus(int panel, const std::string& text, bool) override {
    status.push_back(std::to_string(panel) + ":" + text);
  }
  // Keeps the length and the mode but not the stocks, so a test sees "list 0 mode 1" and not which
  // stocks were passed.
  void ShowList(std::vector<TStock*> stocks, int mode) override {
    shown.push_back("list " + std::to_string(stocks.size()) + " mode " + std::to_string(mode));
  }
  void ShowCurrentList(int mode) override { shown.push_back("current mode " + std::to_string(mode)); }
  void SetListKind(int kind) override { list_kind = kind; }
  void PickStock(const std::string& code) override { picked.push_back(code); }
  int HostViewMode() const override { return view_mode; }
  int HostRealTimeState() const override { return real_time; }
  void SetHostRealTimeState(int state) override { real_time = state; }
  // Reads GridStyleIndex() and not applied_style. ApplyListGridStyle below only records its
  // argument, so applying a style on this host does not by itself change the answer here.
  int ListGridStyle() const override { return GridStyleIndex(); }
  void ApplyListGridStyle(int index) override { applied_style = index; }
  int ActivePaneType() const override { return pane_type; }
  void CloseHost() override { ++closes; }
  uint8_t HostChartPeriod() const override { return period; }
  int HostCustomDays() const override { return 10; }
  // The entries are copied, so the caller's vector may go away afterwards. Null clears the
  // forecast. A non-null but empty vector still counts as shown, because ForecastShown tests the
  // optional and not the size.
  void SetForecastEntries(const std::vector<RDataRecords_MNSJ>* entries) override {
    forecast = entries != nullptr ? std::optional(*entries) : std::nullopt;
  }
  bool ForecastShown() const override { return forecast.has_value(); }
  bool ChartsShowPaneType(int type) const override { return type == pane_type; }
  // The comparison view is always absent here; the other one is whatever the test put into multi,
  // null by default.
  TBaseView* MultiChartView(bool compare) const override { return compare ? nullptr : multi; }
  bool IsWebViewWindow(HWND window) const override { return window == 99; }
  void FocusHost() override { ++focused; }
  // Records first, then passes the request to the base implementation only if a thread is set.
  // Without a thread a test sees just the record; the server tests set one, and their requests
  // travel on to the quote server.
  void Request(TItemRequest what, int32_t a, int32_t b, int32_t c) override {
    requests.push_back({what, a, b, c});
    if (thread != nullptr) IMainFormHost::Request(what, a, b, c);
  }

  HWND window = 7;
  TStockServiceThread* thread = nullptr;
  TBaseView* multi = nullptr;
  uint8_t period = 0;
  TMainMenu menu;
  TActionList actions;
  bool connected = true;
  int view_mode = 0;
  int real_time = 1;
  int pane_type = 0;
  int list_kind = 0;
  // -1 means that nothing has been applied yet. The indexes the style tests expect start at 0, so
  // a missing ApplyListGridStyle call cannot pass for a correct one.
  int applied_style = -1;
  int closes = 0;
  int focused = 0;
  std::optional<std::vector<RDataRecords_MNSJ>> forecast;
  std::vector<std::string> status;
  std::vector<std::string> shown;
  std::vector<std::string> picked;
  std::vector<SentRequest> requests;
};

// Every test gets a fresh directory, clock, dialog script and host. The configuration, grid styles
// and plates are global to the process, so the destructor frees them; otherwise one test's
// settings would be seen by the next.
class FeatureItemsTest : public ::testing::Test {
 protected:
  // This body runs before the members are destroyed, so the globals are released while the
  // temporary directory and the host still exist.
  ~FeatureItemsTest() override {
    FreeProcessGridStyles();
    FreeStockPlateManager();
    FreeGlobalConfigs();
  }
  // Adds a top-level entry. Without a caption the name is used for both, so the entry is found by
  // either search of FindMenuItems. The reference points into host_.menu, so it is valid while the
  // entry stays in that tree.
  TMenuItem& AddMenu(const std::string& name, const std::string& caption = "") {
    TMenuItem& item = host_.menu.Items().Add(caption.empty() ? name : caption);
    item.SetName(name);
    return item;
  }
  // Reads the fixture's own script_. Tests that create a local DialogScript must look at that
  // script's log instead.
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> out;
    for (const auto& e : script_.Log()) out.push_back(e.text);
    return out;
  }

  // Declaration order matters: scoped_ refers to clock_, so the clock has to be built first and
  // destroyed after it. Destruction runs backwards, which takes host_ and its menus away before
  // the script, screen and loop.
  test::TempDir dir_{true};
  FakeClock clock_;
  ScopedClock scoped_{clock_};
  MessageLoop loop_;
  TScreen screen_{1280, 800};
  DialogScript script_;
  FakeHost host_;
};

// ---- manager ----------------------------------------------------------------------------------

TEST_F(FeatureItemsTest, ManagerFreesOnlyTheItemsMadeInItsOrderAndClosesThroughTheHost) {
  // Declared outside the block because the callback still writes to it while the manager is being
  // destroyed.
  std::vector<std::string> freed;
  {
    TMainFormManager manager(host_);
    manager.SetOnItemFreed([&](std::string_view name) { freed.emplace_back(name); });
    // Made in another order than they are freed.
    (void)manager.SoftwareUpdate();
    (void)manager.GridStyles();
    (void)manager.Plates();
    (void)manager.ForecastData();
    (void)manager.BrowserFocus();
    // Asking whether the item exists does not create it. The ExitDownload() accessor on the next
    // line does, and also connects the item's close callback to the host, which is why Finish() is
    // counted in closes.
    EXPECT_FALSE(manager.HasExitDownload());
    manager.ExitDownload().Finish();  // the accessor set its close callback
    EXPECT_EQ(host_.closes, 1);
  }
  // The list fills when the manager leaves its block. The exit download TMainFormItem_SJXZ was
  // made last yet is freed fourth, and TMainFormItem_RJSJ was made first yet goes last. Items that
  // were not asked for do not appear.
  EXPECT_EQ(freed, (std::vector<std::string>{"TMainFormItem_MNSJ", "TMainFormItem_TZWYJD", "TMainFormItem_StockPlate",
                                             "TMainFormItem_SJXZ", "TMainFormItem_GridStyle", "TMainFormItem_RJSJ"}));
}

// ---- software update --------------------------------------------------------------------------

std::vector<std::vector<std::string>>& Launched() {
  // One list for the whole process, shared by RecordLaunch and the tests. It is not reset by
  // itself, so the table test clears it before each row.
  static std::vector<std::vector<std::string>> launched;
  return launched;
}

// Records the bare file name followed by the arguments and starts nothing. For a path without a
// slash rfind gives npos, npos + 1 wraps to 0, and the whole string is kept. The result 42 differs
// from the -1 with which the test's launch hook reports a refusal.
int RecordLaunch(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> entry{program.substr(program.rfind('/') + 1)};
  entry.insert(entry.end(), args.begin(), args.end());
  Launched().push_back(entry);
  return 42;
}

// Asked when the updater is already as new as the server's (6 against 6 in the table) or when
// there is no updater at all.
constexpr const char* kQNewer = "当前已有最新版本，是否运行在线自动升级到最新版本？";
// Asked when the updater itself is behind: version 5 against the server's 6, or no version
// recorded.
constexpr const char* kQClose = "当前已有最新版本，现在运行在线升级，升级要关闭软件，是否关闭软件？";
// The four parts are packed one byte each from the top: 200 is 0xC8 and 1 is 0x01, which gives
// 0xC8010000. Held in 64 bits it stays positive (3355508736), while the int32_t in a request holds
// the same bits as -939458560.
constexpr int64_t kProgram = 0xC8010000;  // 200.1.0.0: above 2^31

// One row of the decision table: the inputs first, then the expected outcome. The rows are filled
// by position, so a field added or moved in the middle shifts the meaning of the values after it.
// The defaults let a row stop early.
struct RjsjCase {
  const char* name;
  // The version given to SoftwareVersion, packed as in kProgram. "No version" can come as -1 or as
  // 0xFFFFFFFF; in 64 bits these are different numbers, so the table has a row for each.
  int64_t lparam;
  bool updater = true;              // "QaUpdate.exe" in the program folder
  int64_t ini_version = -1;         // "QaUpdate.ini" Version; -1: no file
  std::vector<int> answers = {};    // box answers in turn
  // Without a value SoftwareVersionReply is not called at all, which is the state in which the
  // updater's version is still unknown.
  std::optional<uint32_t> reply = {};  // the server's updater version
  bool trusted = true;
  bool window_downloads = false;    // TAutoUpdateFrm's result
  // Expected:
  std::vector<const char*> questions = {};
  // One kProgramVersion request that carries the program's own packed version. It is expected in
  // exactly the rows where the updater exists.
  bool queued_1660 = false;
  // Expected in the two rows that have no updater and no newer version to offer.
  bool file_check = false;
  // File name and arguments of the one expected launch; no value means that nothing may be
  // started.
  std::optional<std::vector<std::string>> launched = {};
  // Goes with each expected launch, and also with the row where the update window did the
  // download. An updater that was refused must leave the program open.
  bool closed = false;
};

// Each row builds its own folder, dialog answers, hooks and item, feeds in the server's version
// and then, if the row has one, the updater's version, and compares everything the item did. The
// checks cover questions, requests, launches and closes, so an extra action fails as well as a
// missing one.
TEST_F(FeatureItemsTest, SoftwareUpdateDecisionsTable) {
  const std::vector<RjsjCase> cases = {
      {"no version", -1, true, -1, {}, {}, true, false, {}, true},
      {"no version as all 32 bits", 0xFFFFFFFF, true, -1, {}, {}, true, false, {}, true},
      {"no version, no updater", -1, false, -1, {}, {}, true, false, {}, false, true},
      {"lower", 0xC7000000, true, -1, {}, {}, true, false, {}, true},
      {"equal, no updater", kProgram, false, -1, {}, {}, true, false, {}, false, true},
      // A newer program asks once: with the updater, when its version is known.
      {"higher, older updater, No", 0xC8020000, true, 5, {kIdNo}, 6u, true, false, {kQClose}, true},
      {"higher, older updater, Yes", 0xC8020000, true, 5, {kIdYes}, 6u, true, false, {kQClose}, true, false,
       std::vector<std::string>{"QaUpdate.exe", "MainEnded"}, true},
      {"higher, no updater version recorded, Yes", 0xC8020000, true, -1, {kIdYes}, 6u, true, false, {kQClose},
       true, false, std::vector<std::string>{"QaUpdate.exe", "MainEnded"}, true},
      {"higher, updater current, Yes: every file", 0xC8020000, true, 6, {kIdYes}, 6u, true, false, {kQNewer},
       true, false, std::vector<std::string>{"QaUpdate.exe", "UpdateSoftware", "MainEnded"}, true},
      {"higher, updater current, No", 0xC8020000, true, 6, {kIdNo}, 6u, true, false, {kQNewer}, true},
      {"higher, the updater's version not yet known: no question", 0xC8020000, true, 5, {}, {}, true, false, {},
       true},
      {"higher, no updater, No", 0xC8020000, false, -1, {kIdNo}, {}, true, true, {kQNewer}},
      {"higher, Yes, no updater: the update window downloads", 0xC8020000, false, -1, {kIdYes}, {}, true, true,
       {kQNewer}, false, false, {}, true},
      {"automatic check, no recorded version: newer", -1, true, -1, {kIdYes}, 1u, true, false, {kQClose}, true,
       false, std::vector<std::string>{"QaUpdate.exe", "MainEnded"}, true},
      {"automatic check, updater current: not asked", -1, true, 6, {}, 6u, true, false, {}, true},
      {"versions compare unsigned", -1, true, 0x7FFFFFFF, {kIdYes}, 0x80000000u, true, false, {kQClose}, true,
       false, std::vector<std::string>{"QaUpdate.exe", "MainEnded"}, true},
      {"an unverified updater is not started, and the box says why", -1, true, 5, {kIdYes, kIdOk}, 6u, false, false,
       {kQClose, "升级程序QaUpdate.exe没有通过签名校验，不能开始升级。"}, true},
  };
  // The trusted branch of the launch hook calls RecordLaunch directly; installing it as the
  // process starter too makes a launch by the other route land in the same list.
  SetProcessStarter(&RecordLaunch);
  for (const RjsjCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Local to the loop, so the updater and the version file of one row are gone before the next
    // row starts.
    test::TempDir dir(true);
    if (c.updater) dir.Write(kUpdaterName, "#!");
    // The version file is found under either spelling (one written by the
    // updater, one left by an older build or a Windows copy).
    const char* spelling = (&c - cases.data()) % 2 == 0 ? "QaUpdate.ini" : "QaUpdate.Ini";
    // c refers into the vector, so &c - cases.data() is the row's index: even rows write
    // "QaUpdate.ini" and odd rows "QaUpdate.Ini". Row 5, the older updater answered No, uses the
    // second spelling and row 6 the first. A row with -1 gets no file.
    if (c.ini_version != -1) dir.Write(spelling, "[Setting]\nVersion=" + std::to_string(c.ini_version) + "\n");
    DialogScript script;
    for (int a : c.answers) script.AnswerBox(a);
    Launched().clear();
    bool file_check = false;
    SetSoftwareUpdateHooks({[] { return std::optional(FileVersion{200, 1, 0, 0}); },
                            [&](const std::string& path, const std::vector<std::string>& args, std::string* why) {
                              // A launch succeeds only if the row trusts the updater and the path
                              // ends in its name. Otherwise the reason is stored through why and
                              // -1 returned; the item is then expected to show a second box and to
                              // stay open.
                              if (c.trusted && path.ends_with(kUpdaterName)) return RecordLaunch(path, args);
                              *why = kProgramNotVerified;
                              return -1;
                            },
                            [&] { file_check = true; }, [&] { return c.window_downloads; }});
    FakeHost host;
    int closed = 0;
    TMainFormItem_RJSJ item(host);
    // The item asks for its close through this callback, so the local counter is checked and not
    // host.closes.
    item.SetCloseCallback([&] { ++closed; });
    item.Initialise();
    EXPECT_EQ(item.VersionText(), "200.1.0.0");
    EXPECT_EQ(item.PackedVersion(), static_cast<uint32_t>(kProgram));
    item.SoftwareVersion(c.lparam);
    // Must follow SoftwareVersion, since the question depends on both numbers. In the row that
    // leaves the reply out, a newer program version alone must not raise a question.
    if (c.reply) item.SoftwareVersionReply(*c.reply);

    std::vector<std::string> questions;
    for (const auto& e : script.Log()) questions.push_back(e.text);
    EXPECT_EQ(questions, std::vector<std::string>(c.questions.begin(), c.questions.end()));
    const std::vector<SentRequest> queued =
        c.queued_1660 ? std::vector<SentRequest>{{TItemRequest::kProgramVersion, static_cast<int32_t>(kProgram), 0, 0}}
                      : std::vector<SentRequest>{};
    EXPECT_EQ(host.requests, queued);
    EXPECT_EQ(file_check, c.file_check);
    EXPECT_EQ(Launched(), c.launched ? std::vector<std::vector<std::string>>{*c.launched}
                                     : std::vector<std::vector<std::string>>{});
    EXPECT_EQ(closed, c.closed ? 1 : 0);
    EXPECT_FALSE(item.NewerVersionReported());
    // Every scripted answer has to be used up. A row whose second box never opened would leave its
    // kIdOk pending and fail here.
    EXPECT_EQ(script.Pending(), 0u);
  }
  // The starter and the hooks are global to the process, and the hook lambdas capture locals of
  // the loop by reference. They have to be removed before another test can call them, and the
  // downloaded flag is put back for the same reason.
  SetProcessStarter(nullptr);
  SetSoftwareUpdateHooks({});
  SetSoftwareUpdateDownloaded(false);
}

// ---- data download at exit --------------------------------------------------------------------

TEST_F(FeatureItemsTest, ExitDownloadAsksOnceAndClosesAfterTheAnswerOrTheWait) {
  // One way a close can go. When may_close is true the window closes at once; otherwise the item
  // holds the close back and later asks for it itself, through its callback.
  struct Case {
    const char* name;
    bool connected;
    int gpsjxz;
    std::optional<int64_t> state;  // the 1692 wParam; none: the server stays silent
    int answer;                    // to the download question
    bool may_close;                // the first answer
    std::vector<SentRequest> requests;
    int closes;                    // after the answer or the wait
  };
  const std::vector<Case> cases = {
      {"offline", false, 1, {}, 0, true, {}, 0},
      {"download at exit off", true, 0, {}, 0, true, {}, 0},
      {"no answer within 1500 ms", true, 1, {}, 0, false, {{TItemRequest::kDataState, 0, 0, 0}}, 1},
      {"no newer data", true, 1, 0, 0, false, {{TItemRequest::kDataState, 0, 0, 0}}, 1},
      {"newer data, No", true, 1, 1, kIdNo, false, {{TItemRequest::kDataState, 0, 0, 0}}, 1},
      {"newer data, Yes", true, 1, 1, kIdYes, false,
       {{TItemRequest::kDataState, 0, 0, 0}, {TItemRequest::kNewestData, 0, 0, 0}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the configuration so that GetSysConfig() on the next line builds a new one and no
    // setting of the previous row remains.
    FreeGlobalConfigs();
    GetSysConfig().GetSJGXSZ().SetGPSJXZ(static_cast<uint8_t>(c.gpsjxz));
    DialogScript script;
    if (c.answer != 0) script.AnswerBox(c.answer);
    FakeHost host;
    host.connected = c.connected;
    TMainFormItem_SJXZ item(host);
    item.SetCloseCallback([&] { host.CloseHost(); });
    EXPECT_EQ(item.MayClose(), c.may_close);
    if (c.may_close) {
      // No request may leave when the close is allowed at once. The remaining checks assume a
      // waiting item, so these rows end here.
      EXPECT_TRUE(host.requests.empty());
      continue;
    }
    // A second close attempt during the wait is refused too and sends nothing new: the request
    // list below still holds a single kDataState.
    EXPECT_FALSE(item.MayClose());  // still waiting
    // The limit of 1500 ms is checked from both sides: nothing has closed at 1499, and the
    // silent-server row must have closed after one more millisecond.
    loop_.AdvanceClock(1499);
    EXPECT_EQ(host.closes, 0);
    if (c.state) item.StateReceived(*c.state);
    // For the rows that were answered at 1499 ms this passes the old deadline. It must not close a
    // second time after No, nor cut the download short after Yes, where closes stays 0.
    loop_.AdvanceClock(1);
    EXPECT_EQ(host.requests, c.requests);
    EXPECT_EQ(host.closes, c.closes);
    if (c.closes == 1) {
      EXPECT_TRUE(item.MayClose());  // the second close passes
      EXPECT_TRUE(item.StateAsked());
    } else {
      // Only the Yes row gets here, since it is the one that still waits for a download after the
      // deadline.
      ASSERT_EQ(script.Log().size(), 1u);
      EXPECT_EQ(script.Log()[0].text, "退出前，您是否要下载最新数据？");
      EXPECT_EQ(script.Log()[0].caption, "提示");
      // The download completes (1142 code 36): the window closes and may.
      EXPECT_TRUE(item.DownloadFinished());
      EXPECT_EQ(host.closes, 1);
      EXPECT_TRUE(item.MayClose());
    }
  }
}

// ---- grid styles ------------------------------------------------------------------------------

TEST_F(FeatureItemsTest, StyleMenusKeepFixedAndNamedEntriesAndDropDeletedStyles) {
  TXMLGridStyleDataSet& styles = LoadProcessGridStyles(dir_.path(), nullptr);
  // The menu checks below use the styles at index 0, 1 and 2, so the test stops here if the loaded
  // set is smaller.
  ASSERT_GE(styles.StyleCount(), 3);
  TXMLGridStyleNode user = styles.AddStyle();
  user.SetName("我的风格");
  // Copied into a string, so it stays usable after the style set is changed further down.
  const std::string second = styles.GetStyle(1).Name();
  TMenuItem& menu = AddMenu("pGridStyle", "版面风格");
  // The tag -1 marks a fixed entry. Such entries survive a rebuild although no style has their
  // caption, and the separator is kept in the same way.
  menu.Add("实时").SetTag(-1);
  menu.Add("-").SetTag(-1);
  TMenuItem& named = menu.Add(second);
  // A wrong tag on purpose: the entry is matched to its style by caption, and the rebuild replaces
  // 77 with the style's real index, 1.
  named.SetTag(77);
  // No style has this name and its tag is not -1, so the rebuild must remove it.
  menu.Add("旧风格").SetTag(9);
  TMainFormItem_GridStyle item(host_);
  item.BuildMenus();
  std::vector<std::pair<std::string, int64_t>> got;
  for (int i = 0; i < menu.Count(); ++i) got.emplace_back(menu.Items(i)->Caption(), menu.Items(i)->Tag());
  // The entry that already existed keeps position 2, and the other styles are appended in index
  // order without index 1. Position 3 therefore gets style 0 and position 4 style 2, so a style's
  // position does not follow from its index.
  std::vector<std::pair<std::string, int64_t>> want = {{"实时", -1}, {"-", -1}, {second, 1}};
  for (int i = 0; i < styles.StyleCount(); ++i) {
    if (i != 1) want.emplace_back(styles.GetStyle(i).Name(), i);
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(menu.Items(2), &named);  // kept in its place

  // The user style is deleted on disk: its entry goes at the next rebuild.
  styles.DeleteStyle(styles.IndexOfStyle("我的风格"));
  item.BuildMenus();
  EXPECT_EQ(menu.Find("我的风格"), nullptr);
  EXPECT_EQ(menu.Count(), 2 + styles.StyleCount());

  // Choosing an entry: the analysis state, its index, the list shown.
  menu.Items(3)->Click();
  // The click leaves the real-time state. Setting it back to 1 further down makes the idle update
  // take every check mark away.
  EXPECT_EQ(host_.real_time, 0);
  EXPECT_EQ(item.StyleIndex(), menu.Items(3)->Tag());
  EXPECT_EQ(host_.shown.back(), "current mode -1");
  // Check marks go by position, after the popup's two fixed entries.
  item.IdleUpdate();
  for (int i = 0; i < menu.Count(); ++i) EXPECT_EQ(menu.Items(i)->Checked(), i == 2 + item.StyleIndex()) << i;
  host_.real_time = 1;
  item.IdleUpdate();
  for (int i = 0; i < menu.Count(); ++i) EXPECT_FALSE(menu.Items(i)->Checked()) << i;
  // Choosing by name shows the current list with mode 1, where a click on a menu entry gave mode
  // -1. An unknown name returns false.
  EXPECT_TRUE(item.SelectStyleByName(second));
  EXPECT_EQ(host_.shown.back(), "current mode 1");
  EXPECT_FALSE(item.SelectStyleByName("没有这个"));
}

TEST_F(FeatureItemsTest, StyleIndexPastTheEndFallsBackToZeroAndIsWritten) {
  const TXMLGridStyleDataSet& styles = LoadProcessGridStyles(dir_.path(), nullptr);
  TMainFormItem_GridStyle item(host_);
  // Valid indexes run from 0 to StyleCount() - 1, so StyleCount() itself is the first value past
  // the end. A negative index falls back to 0 as well.
  for (const auto& [given, kept] : std::vector<std::pair<int, int>>{
           {2, 2}, {styles.StyleCount(), 0}, {styles.StyleCount() + 5, 0}, {-1, 0}}) {
    item.SetStyleIndex(given);
    EXPECT_EQ(item.StyleIndex(), kept);
    EXPECT_EQ(host_.applied_style, kept);
    // The default -9 is not an index that could be kept, so a key that was never written fails the
    // check.
    EXPECT_EQ(GetSysConfig().IniFile().ReadInteger("Setting", "GridStyleIndex", -9), kept);
  }
}

TEST_F(FeatureItemsTest, StyleDialogsSetTheIndexAndRebuildTheMenus) {
  TXMLGridStyleDataSet& styles = LoadProcessGridStyles(dir_.path(), nullptr);
  TMenuItem& menu = AddMenu("mGridStyle", "版面列表");
  TMainFormItem_GridStyle item(host_);
  std::vector<std::string> calls;
  SetGridStyleDialogHooks({[&] { calls.push_back("save layout"); },
                           [&](int index) {
                             calls.push_back("fields " + std::to_string(index));
                             // The hook adds a style first and then returns its index, as a dialog
                             // would that saves the user's new style. The item must take that
                             // index and rebuild the menu from the changed set.
                             styles.AddStyle().SetName("新风格");
                             return std::optional<int>(styles.StyleCount() - 1);
                           },
                           [&](int index) {
                             calls.push_back("manage " + std::to_string(index));
                             styles.DeleteStyle(styles.StyleCount() - 1);
                             return 99;  // past the end: 0
                           }});
  item.EditStyles();
  EXPECT_EQ(item.StyleIndex(), styles.StyleCount() - 1);
  EXPECT_NE(menu.Find("新风格"), nullptr);
  item.ManageStyles();
  EXPECT_EQ(item.StyleIndex(), 0);
  EXPECT_EQ(menu.Find("新风格"), nullptr);
  // With n styles at the start the added one gets index n, and that is what the manage hook
  // receives. The hook then deletes it, so StyleCount() is n again when this line builds the
  // expected text.
  EXPECT_EQ(calls, (std::vector<std::string>{"save layout", "fields 0", "manage " + std::to_string(styles.StyleCount())}));
  SetGridStyleDialogHooks({});
}

// ---- plates -----------------------------------------------------------------------------------

std::string PlateRecords(const std::vector<std::pair<std::string, std::string>>& plates) {
  // Builds the plate list as the server sends it: records of 56 bytes, made of 10 for the name in
  // GBK, 40 zero bytes and 6 for the code. "行业" takes 4 bytes and is padded with 6 zeros; "600000"
  // fills its field with no terminator. A name over 10 bytes is cut, possibly inside a character.
  std::string out;
  for (const auto& [name, code] : plates) {
    std::string field = Utf8ToGbk(name);
    field.resize(10, '\0');
    out += field + std::string(40, '\0');
    std::string c = code;
    c.resize(6, '\0');
    out += c;
  }
  return out;
}

// The steps share one plate manager, and its version is carried along: 5 at the start, 8 after the
// newer list, 0 after the forced update. Moving a step changes what "newer" means for the ones
// after it.
TEST_F(FeatureItemsTest, PlateVersionsDecideRequestsAndReplacement) {
  TStockPlateManager& plates = GetStockPlateManager();
  plates.SetKindVersion(5);
  TMainFormItem_StockPlate item(host_);
  struct Case {
    const char* name;
    bool connected;
    int32_t server;
    bool requests;
  };
  // Only a higher number from the server leads to a request: 5 against 5 does not, 6 does. The
  // offline row uses 9 to show that even a newer version asks for nothing without a connection.
  for (const Case& c : {Case{"offline", false, 9, false}, Case{"not newer", true, 5, false},
                        Case{"newer", true, 6, true}}) {
    SCOPED_TRACE(c.name);
    host_.connected = c.connected;
    host_.requests.clear();
    host_.status.clear();
    item.CheckPlateVersion(c.server);
    EXPECT_EQ(host_.requests.size(), c.requests ? 1u : 0u);
    EXPECT_EQ(host_.status, c.requests ? std::vector<std::string>{"1:正在更新最新板块数据..."}
                                       : std::vector<std::string>{});
  }

  // A list whose version is not above the local one changes only the text.
  const std::string records = PlateRecords({{"行业", "600000"}, {"概念", "000001"}});
  host_.status.clear();
  item.PlatesReceived(5, AsBytes(records));
  EXPECT_EQ(plates.SysPlates().Count(), 0);
  EXPECT_EQ(plates.KindVersion(), 5);
  EXPECT_EQ(host_.status, std::vector<std::string>{"1:更新最新板块数据完成。"});
  // A list that is not newer must not reach the disk either.
  EXPECT_FALSE(FileExists(dir_.Sub("SysKS.dat")));
  // A newer one replaces the set and writes "KindVersion".
  item.PlatesReceived(8, AsBytes(records));
  EXPECT_EQ(plates.SysPlates().Count(), 2);
  EXPECT_EQ(plates.KindVersion(), 8);
  EXPECT_EQ(GetSysConfig().IniFile().ReadInteger("Setting", "KindVersion", 0), 8);

  // "更新系统板块" asks again whatever the version and sets it to 0.
  host_.requests.clear();
  item.UpdateSystemPlates();
  EXPECT_EQ(host_.requests, (std::vector<SentRequest>{{TItemRequest::kStockPlates, 0, 0, 0}}));
  EXPECT_EQ(plates.KindVersion(), 0);

  // A chosen plate shows its stocks as a user-plate list.
  item.PlateChosen("行业", false);
  EXPECT_EQ(host_.shown.back(), "list 0 mode -1");
  // Kind 2 is what the host is told for a plate chosen by the user; the plate here has no known
  // stocks, which is why the list has length 0.
  EXPECT_EQ(host_.list_kind, 2);
}

TEST_F(FeatureItemsTest, UserPlateEditsGoThroughThePlateDialogsAndSave) {
  TStockManager& stocks = GetStockManager();
  TStock* a = stocks.AddOrUpdate("600000", "浦发银行", 1);
  TStock* b = stocks.AddOrUpdate("000001", "平安银行", 1);
  TStock* c = stocks.AddOrUpdate("600519", "贵州茅台", 1);
  MyStocks() = {a, b, c};
  TMainFormItem_StockPlate item(host_);
  IUserPlateEdits& edits = item;

  // The first code moves to the place of the second, and the others shift down: a, b, c becomes c,
  // a, b.
  edits.MoveInMyStocks("600519", "600000");
  EXPECT_EQ(MyStocks(), (std::vector<TStock*>{c, a, b}));
  edits.RemoveFromMyStocks("600000");
  EXPECT_EQ(MyStocks(), (std::vector<TStock*>{c, b}));
  // The file is rewritten on the change, one code per line with CR LF, in the order of the list.
  EXPECT_EQ(dir_.Read("MyStock.dat"), "600519\r\n000001\r\n");

  // The hooks capture chosen and picked by reference, so assigning to them later changes what the
  // next dialog returns. No value means that the user cancelled.
  std::optional<std::string> chosen = "银行";
  std::optional<std::vector<std::string>> picked;
  SetPlateDialogHooks({[&] { return chosen; }, [&](const std::string& plate, const std::vector<std::string>& codes) {
                         EXPECT_EQ(plate, "银行");
                         EXPECT_EQ(codes.size(), 3u);
                         return picked;
                       }});
  // Three boxes are expected, one for each add call, because a duplicate is reported too.
  script_.AnswerBox(kIdOk);
  script_.AnswerBox(kIdOk);
  script_.AnswerBox(kIdOk);
  edits.AddCodeToChosenPlate("600000");
  edits.AddCodeToChosenPlate("600000");
  edits.AddListToChosenPlate({"000001", "600519"});
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"浦发银行加入板块“银行”中成功。", "浦发银行已经在板块“银行”中存在。",
                                                  "当前全部股票加入“银行”板块中成功。"}));
  TUserStockPlate& user = GetStockPlateManager().UserPlates();
  // Two adds of 600000 and one of two codes give three entries; the duplicate was not stored
  // again.
  EXPECT_EQ(user.Count(), 3);
  // The batch window: cancelled changes nothing; two picked codes go at once.
  edits.RemoveCodesFromUserPlate("银行", {"600000", "000001", "600519"});
  EXPECT_EQ(user.Count(), 3);
  picked = std::vector<std::string>{"600000", "600519"};
  edits.RemoveCodesFromUserPlate("银行", {"600000", "000001", "600519"});
  EXPECT_EQ(user.Count(), 1);
  EXPECT_EQ(user.IndexOf("银行", "000001"), 0);
  // A second object loads the plates from disk, which shows that the removal was saved and not
  // just made in memory.
  TUserStockPlate reread;
  ASSERT_TRUE(reread.Load());
  EXPECT_EQ(reread.Count(), 1);
  // A cancelled plate dialog adds nothing.
  chosen.reset();
  edits.AddCodeToChosenPlate("600519");
  EXPECT_EQ(user.Count(), 1);
  SetPlateDialogHooks({});
  // The list holds plain pointers to stocks of the manager, so it is emptied before the stocks go.
  // The fixture's destructor clears neither of them.
  MyStocks().clear();
  stocks.ClearStocks();
}

// ---- 八阵图 and cloud-search menus ------------------------------------------------------------

TEST_F(FeatureItemsTest, BztMenuHoldsEightArraysWithThreePeriodsEach) {
  TMenuItem& root = AddMenu("mStockList_BZT_2", "dezav列表");
  TMainFormItem_BZT item(host_);
  item.Initialise();
  std::vector<std::pair<std::string, int64_t>> got;
  for (int i = 0; i < root.Count(); ++i) {
    const TMenuItem& entry = *root.Items(i);
    got.emplace_back(entry.Caption(), entry.Tag());
    // Stops the test before the loop below indexes entries that might not exist.
    ASSERT_EQ(entry.Count(), 3);
    for (int p = 0; p < 3; ++p) {
      EXPECT_EQ(entry.Items(p)->Caption(), kBztPeriods[static_cast<size_t>(p)]);
      EXPECT_EQ(entry.Items(p)->Tag(), p);
    }
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int64_t>>{{"初赢阵", 31}, {"中赢阵", 32}, {"大赢阵", 33},
                                                               {"稳赢阵", 34}, {"超赢阵", 35}, {"激进阵", 36},
                                                               {"止赢阵", -31}, {"风险阵", -32}}));
  // The request takes its two numbers from the tags along the path: -32 from the array entry and 2
  // from the period entry.
  root.Items(7)->Items(2)->Click();  // 风险阵, 月线
  ASSERT_EQ(host_.requests.size(), 1u);
  EXPECT_EQ(host_.requests[0].what, TItemRequest::kBztList);
  EXPECT_EQ(host_.requests[0].a, -32);
  EXPECT_EQ(host_.requests[0].b, 2);
  // An empty list is shown as soon as the request is made, without waiting for its answer.
  EXPECT_EQ(host_.shown.back(), "list 0 mode 1");
  host_.pane_type = kBztPaneType;
  // Added after Initialise(), so the idle update has to look the entry up at that moment for the
  // check mark to appear.
  TMenuItem& pane = AddMenu("mniBZT", "八阵图");
  item.IdleUpdate();
  EXPECT_TRUE(pane.Checked());
}

TEST_F(FeatureItemsTest, CloudSearchMenuHoldsFortyKindsAndSixSeparators) {
  // Signs are given for 17 and 41 only, the first and the last kind in the menu, whose captions
  // are checked below.
  SetSignalSignTable({{17, "甲"}, {41, "乙"}});
  TMenuItem& root = AddMenu("mStockList_YSS", "云搜索列表");
  TMenuItem& b = AddMenu("mYSS_B", "云搜索B");
  TMainFormItem_YSS item(host_);
  item.Initialise();
  EXPECT_FALSE(b.Visible());
  std::vector<int64_t> tags;
  int separators = 0;
  for (int i = 0; i < root.Count(); ++i) {
    const TMenuItem& e = *root.Items(i);
    if (e.IsLine()) {
      ++separators;
      // A separator is recorded as 0 because kYssKinds holds 0 at those places; the comparison
      // therefore checks the positions of the lines as well as the order of the kinds.
      tags.push_back(0);
      continue;
    }
    tags.push_back(e.Tag());
    EXPECT_EQ(e.GroupIndex(), 1);
  }
  EXPECT_EQ(separators, 6);
  EXPECT_EQ(tags, std::vector<int64_t>(kYssKinds.begin(), kYssKinds.end()));
  EXPECT_EQ(root.Items(0)->Caption(), "云搜索 - 甲");
  EXPECT_EQ(root.Items(root.Count() - 1)->Caption(), "云搜索 - 乙");

  host_.connected = false;
  // Without a connection a click shows one box and sends nothing. The same menu works as soon as
  // the connection is back, with no rebuild in between.
  script_.AnswerBox(kIdOk);
  root.Items(0)->Click();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"请连接服务器后,再执行云搜索!"});
  EXPECT_TRUE(host_.requests.empty());
  host_.connected = true;
  root.Items(1)->Click();
  ASSERT_EQ(host_.requests.size(), 1u);
  EXPECT_EQ(host_.requests[0].what, TItemRequest::kYssList);
  EXPECT_EQ(host_.requests[0].a, 18);
  SetSignalSignTable({});
}

// A tag is a base plus the period: 0 or 1000 for the day counts, 2000 or 3000 for the rates, plus
// 0 for 日, 1 for 周, 2 for 月 and 3 for 全部. The weekly rate of the weak menu is thus 3000 + 1 =
// 3001. The main menu and the popup have the same caption, and both must be filled.
TEST_F(FeatureItemsTest, ShortLineRegionEntriesCarryModeAndPeriod) {
  TMenuItem& strong = AddMenu("mDX_QS", "短线强势区域股票搜索");
  TMenuItem& popup_strong = AddMenu("pDX_QS", "短线强势区域股票搜索");
  TMenuItem& weak = AddMenu("mDX_RS", "短线超跌区域股票搜索");
  TMainFormItem_DX_QS_RS item(host_);
  item.Initialise();
  // Flattens two menu levels to "parent caption, entry caption, tag" strings, so one comparison
  // covers texts, order and tags.
  auto tags = [](const TMenuItem& parent) {
    std::vector<std::string> out;
    for (int i = 0; i < parent.Count(); ++i) {
      for (int k = 0; k < parent.Items(i)->Count(); ++k) {
        const TMenuItem& e = *parent.Items(i)->Items(k);
        out.push_back(parent.Items(i)->Caption() + e.Caption() + std::to_string(e.Tag()));
      }
    }
    return out;
  };
  const std::vector<std::string> strong_tags = {"强势率全部2003", "强势率日2000", "强势率周2001", "强势率月2002",
                                                "天数全部3",      "天数日0",      "天数周1",      "天数月2"};
  EXPECT_EQ(tags(strong), strong_tags);
  EXPECT_EQ(tags(popup_strong), strong_tags);
  EXPECT_EQ(tags(weak), (std::vector<std::string>{"弱势率全部3003", "弱势率日3000", "弱势率周3001", "弱势率月3002",
                                                  "天数全部1003", "天数日1000", "天数周1001", "天数月1002"}));
}

// ---- DYWQ levels ------------------------------------------------------------------------------

TEST_F(FeatureItemsTest, DywqLevelsFillTheVisibilityTablesAndCheckEntriesByPaneType) {
  // The high row holds its first two switches (off, on); the low row is missing.
  dir_.Write("SkyLedger.dat", "[Signal]\nSignalShow_High_0=101\n");
  // The tables are global to the process. They are zeroed before the item is made, so each 1 found
  // below was written by its constructor.
  LevelSignalShowFlags(1).fill(0);
  LevelSignalShowFlags(2).fill(0);
  const std::vector<std::pair<const char*, int>> panes = {
      {"碧波通宝之高点", 50}, {"碧波通宝之低点", 51}, {"碧波通宝之高低点人气", 84}, {"智能策略", 86}};
  for (const auto& [caption, type] : panes) AddMenu(caption);
  TMenuItem& high_low = AddMenu("mHighLow", "低点指标");
  TMenuItem& trade = AddMenu("mniDYWQ_JYTS", "交易提示");
  TMenuItem& levels = AddMenu("mLevels", "级别显示");
  TMainFormItem_DYWQ_GDD item(host_);
  EXPECT_EQ(LevelSignalShowFlags(1)[0], 0);
  EXPECT_EQ(LevelSignalShowFlags(1)[1], 1);
  // A switch that the row does not mention is on, and so is the first switch of the low row, which
  // is missing from the file.
  EXPECT_EQ(LevelSignalShowFlags(1)[kLevelSignalFlagCount - 1], 1);
  EXPECT_EQ(LevelSignalShowFlags(2)[0], 1);
  item.Initialise();
  EXPECT_FALSE(high_low.Visible());
  GlobalIndicatorParams().DywqShowFlags[1] = true;
  // 58 is the type of none of the four entries, so the last round checks that an earlier mark is
  // taken away again.
  for (int type : {50, 51, 84, 86, 58}) {
    host_.pane_type = type;
    item.IdleUpdate();
    for (const auto& [caption, pane] : panes) EXPECT_EQ(host_.FindMenuItem(caption)->Checked(), pane == type) << type;
  }
  EXPECT_FALSE(trade.Visible());
  EXPECT_TRUE(levels.Checked());
  GlobalIndicatorParams().DywqShowFlags[1] = false;
}

// ---- DYWQ statistics --------------------------------------------------------------------------

TEST_F(FeatureItemsTest, StatisticsSaveFailureAsksAndYesAsksForTheVersionAgain) {
  // Captured by reference in the codec hook, so setting it to true later makes the following saves
  // succeed.
  bool save_ok = false;
  std::vector<std::string> keys;
  SetDywqStatCodec({nullptr, [&](const TDataList_DYWQ_GLTJ_N&, const std::string&, std::string_view key) {
                      keys.emplace_back(key);
                      return save_ok;
                    }});
  TItemList_DYWQ_GLTJ& store = GetDywqStatList();
  store.SetDataVersion(3);
  // Lists with a record each (an empty list writes nothing).
  RSignalRecord_DYWQ_GLTJ_N one;
  one.Level = 1;
  store.FindByKind(kDywqStatKindHigh)->Put(one);
  store.FindByKind(kDywqStatKindLow)->Put(one);
  TMainFormItem_DYWQ_GLTJ item(host_);
  // Equal versions ask for nothing; the store is at 3, so 4 is the first number that starts an
  // update.
  item.VersionReceived(3);  // not newer
  EXPECT_TRUE(host_.requests.empty());
  item.VersionReceived(4);
  EXPECT_EQ(host_.requests, (std::vector<SentRequest>{{TItemRequest::kDywqStatData, 0, 0, 0}}));
  EXPECT_EQ(host_.status.back(), "1:正在更新最新碧波通宝系统数据...");
  // The lists are saved together: after the first one alone nothing is written and no box can
  // appear.
  item.DataReceived(kDywqStatKindHigh);
  EXPECT_TRUE(script_.Log().empty());  // the low list has not come yet
  script_.AnswerBox(kIdYes);
  item.DataReceived(kDywqStatKindLow);
  ASSERT_EQ(script_.Log().size(), 1u);
  EXPECT_EQ(script_.Log()[0].text, kDywqStatFailedText);
  EXPECT_EQ(script_.Log()[0].caption, "系统提示");
  // A failed save keeps the old version, so 4 still counts as newer when the server reports it
  // again after the Yes.
  EXPECT_EQ(store.DataVersion(), 3);
  EXPECT_TRUE(store.HasVersion(3));
  EXPECT_EQ(host_.requests.back(), (SentRequest{TItemRequest::kDywqStatVersion, 0, 0, 0}));

  // The failed round gave up at its first save, and this round saves both lists, which makes the
  // three keys compared below.
  save_ok = true;
  item.VersionReceived(4);
  item.DataReceived(kDywqStatKindHigh);
  item.DataReceived(kDywqStatKindLow);
  EXPECT_EQ(store.DataVersion(), 4);
  EXPECT_EQ(GetSysConfig().GetSJBB().GetHighLowDataVersion(), 4);
  EXPECT_EQ(host_.status.back(), "1:更新最新碧波通宝系统数据完成");
  // Every save used the program's key text (the high list first).
  EXPECT_EQ(keys, std::vector<std::string>(3, std::string(kDywqStatKeyText)));
  // The hook refers to locals of this test and the store outlives it, so both are reset here.
  SetDywqStatCodec({});
  store.SetDataVersion(-1);
  store.ClearAll();
}

TEST_F(FeatureItemsTest, CompanyDataFollowsANewerServerVersion) {
  // The stored 7 is not what the server's version is compared with. LocalVersion() is -1 without a
  // readable data file, so 3 counts as newer although it is below 7, and after the data arrive 3
  // replaces the stored 7.
  GetSysConfig().GetSJBB().SetStockF10DataVersion(7);
  TMainFormItem_F10 item(host_);
  item.Initialise();
  EXPECT_EQ(item.LocalVersion(), -1);  // no company-data file could be read
  item.VersionReceived(-1);
  EXPECT_TRUE(host_.requests.empty());
  item.VersionReceived(3);
  EXPECT_EQ(host_.requests, (std::vector<SentRequest>{{TItemRequest::kF10Data, 0, 0, 0}}));
  item.VersionReceived(3);  // already asked for that version
  EXPECT_EQ(host_.requests.size(), 1u);
  item.DataReceived();
  EXPECT_EQ(GetSysConfig().GetSJBB().GetStockF10DataVersion(), 3);
}

TEST_F(FeatureItemsTest, MultiChartViewTakesTheWindowsPeriodAndPaneCount) {
  TForm form(&screen_);
  TStockView_DGTL view(&form);
  host_.multi = &view;
  host_.period = kPeriodWeek;
  // The constructor takes the view from the host and gives it the host's period, so host_.multi
  // and host_.period must be set before this line.
  TMainFormItem_DGTL item(host_);
  ASSERT_EQ(item.View(), &view);
  EXPECT_EQ(view.GetPeriod(), kPeriodWeek);
  item.SetPaneCount(4);
  EXPECT_EQ(GetSysConfig().GetDGTL().GetViewType(), 4);
  // A stock picked in the list view goes to the window's pick (its chart,
  // the paging flag cleared).
  ASSERT_TRUE(view.GetOnSelectStock());
  // Calls the handler the item installed on the view, as the view does when a stock is picked.
  view.GetOnSelectStock()(view, "600000");
  EXPECT_EQ(host_.picked, std::vector<std::string>{"600000"});
  TMainFormItem_GPDB compare(host_);
  EXPECT_EQ(compare.View(), nullptr);  // the window has no comparison view
}

// ---- forecast data, browser focus -------------------------------------------------------------

TEST_F(FeatureItemsTest, ForecastEntriesFollowTheTrendChannelTest) {
  // CtrlF() works as a switch: it shows the entries when none are shown and clears them otherwise.
  // Which entries are shown depends on whether the active pane is the trend channel.
  GetSysConfig().GetMNSJ().SetEntries({{20, 0, 1.5}, {30, 0, 2.5}});
  TMainFormItem_MNSJ item(host_);
  EXPECT_TRUE(item.CtrlF());  // no trend channel: the stored entries
  ASSERT_TRUE(host_.forecast.has_value());
  EXPECT_EQ(host_.forecast->size(), 2u);
  host_.pane_type = kTrendChannelPaneType;
  item.IdleUpdate();  // the test result changed: the single entry
  ASSERT_TRUE(host_.forecast.has_value());
  EXPECT_EQ(*host_.forecast, (std::vector<RDataRecords_MNSJ>{{10, 0, 0.0}}));
  EXPECT_TRUE(item.CtrlF());  // shown: cleared
  EXPECT_FALSE(host_.forecast.has_value());
  host_.view_mode = 1;
  // In this view mode the key is not handled, and the result says so.
  EXPECT_FALSE(item.CtrlF());
}

// The steps go through one item and depend on each other. focused is a running count: the click in
// window 99 is remembered, the first click elsewhere brings the focus back once, and the last step
// leaves the count at 1 because nothing is remembered any more.
TEST_F(FeatureItemsTest, BrowserFocusReturnsAfterAClickOutsideTheWebView) {
  TMainFormItem_TZWYJD item(host_);
  host_.view_mode = 6;
  struct Step {
    HWND window;
    uint32_t msg;
    int focused;
  };
  for (const Step& s : {Step{99, 514, 0},    // into the web view
                        Step{99, 512, 0},    // a move is not looked at
                        Step{12, 517, 1},    // out of it: the focus comes back
                        Step{12, 514, 1}}) {  // already back
    Message m;
    m.window = s.window;
    m.msg = s.msg;
    item.OnAppMessage(m);
    EXPECT_EQ(host_.focused, s.focused);
  }
}

// ---- the exit download against the quote test server -----------------------------------------

class FeatureItemsServerTest : public test::QuoteServerTest {
 protected:
  // The fraction is the time of day: 0.625 × 24 h is 15:00 on 28 June 2024.
  FeatureItemsServerTest() : QuoteServerTest(conv::EncodeDate(2024, 6, 28) + 0.625) {}
  void SetUp() override {
    // A fatal failure in the base SetUp returns only from that function; the wrapper ends this one
    // as well, so the thread is not started without a working server.
    ASSERT_NO_FATAL_FAILURE(QuoteServerTest::SetUp());
    thread_.SetDefaultWindow(rec_.window);
    thread_.SetHost("127.0.0.1");
    thread_.SetPort(server_.tcp_port());
    ASSERT_TRUE(thread_.Start());
    thread_.Connect(rec_.window);
    // The connection is made on the service thread, so the loop has to be pumped until it is
    // reported.
    ASSERT_TRUE(test::PumpUntil(loop_, [&] { return thread_.IsConnected(); }));
  }
  void TearDown() override {
    // The service thread is joined first, so it can no longer use the connection or the
    // configuration when these go away.
    thread_.StopAndJoin();
    server_.Stop();
    FreeGlobalConfigs();
  }

  test::TempDir dir_{true};
  TScreen screen_{1280, 800};
  TStockServiceThread thread_{std::make_unique<TTcpSocket>()};
  test::DataStateScript data_state_{server_};
};

// Runs the whole exchange over a real connection: MayClose() asks for the data state, the reply
// opens the question, Yes asks for the newest data, and the end of the download closes the window.
// Each request must reach the server exactly once.
TEST_F(FeatureItemsServerTest, NewerDataAtExitAreDownloadedThenTheWindowCloses) {
  GetSysConfig().GetSJGXSZ().SetGPSJXZ(1);
  data_state_.SetFlag(1);
  FakeHost host;
  // With a thread set, FakeHost::Request passes requests on instead of just recording them, and
  // the replies come to the window of rec_.
  host.thread = &thread_;
  host.window = rec_.window;
  TMainFormItem_SJXZ item(host);
  item.SetCloseCallback([&] { host.CloseHost(); });
  // Does the main window's part: it hands the reply and the download status to the item. Status
  // messages with other codes than 36 are ignored, so progress does not count as the end.
  rec_.SetAlso([&](Message& m) {
    if (m.msg == kMsgDataStateReply) item.StateReceived(m.wparam);
    if (m.msg == kMsgDownloadStatus && m.wparam == 36) (void)item.DownloadFinished();
  });
  DialogScript script;
  // Queued before the close attempt, because the question opens while the loop is being pumped
  // below.
  script.AnswerBox(kIdYes);
  EXPECT_FALSE(item.MayClose());
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return host.closes == 1; }));
  EXPECT_EQ(rec_.Count(kMsgDataStateReply, 1), 1);
  EXPECT_EQ(rec_.Count(kMsgDownloadStatus, 36), 1);
  EXPECT_EQ(server_.FramesWithCommand(test::DataStateScript::kFrameDataState).size(), 1u);
  EXPECT_EQ(server_.FramesWithCommand(test::DataStateScript::kFrameNewestData).size(), 1u);
  ASSERT_EQ(script.Log().size(), 1u);
  EXPECT_EQ(script.Log()[0].text, "退出前，您是否要下载最新数据？");
  EXPECT_TRUE(item.MayClose());
}

TEST_F(FeatureItemsServerTest, NoNewerDataClosesWithoutAsking) {
  GetSysConfig().GetSJGXSZ().SetGPSJXZ(1);
  FakeHost host;
  host.thread = &thread_;
  host.window = rec_.window;
  TMainFormItem_SJXZ item(host);
  item.SetCloseCallback([&] { host.CloseHost(); });
  rec_.SetAlso([&](Message& m) {
    if (m.msg == kMsgDataStateReply) item.StateReceived(m.wparam);
  });
  DialogScript script;
  // No answer is scripted, because no question may appear. The first attempt is still refused,
  // since the item has to hear from the server before it knows that there is nothing to download.
  EXPECT_FALSE(item.MayClose());
  ASSERT_TRUE(test::PumpUntil(loop_, [&] { return host.closes == 1; }));
  EXPECT_TRUE(script.Log().empty());
  EXPECT_TRUE(server_.FramesWithCommand(test::DataStateScript::kFrameNewestData).empty());
}

}  // namespace
}  // namespace qa::app
