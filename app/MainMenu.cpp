// The main window's menu: MainMenu1 and the actions built from the menu
// table, the dispatch of every command kind, the program's small menu
// commands, the notice timer and the minute views' mode follow-up.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Features.h"
#include "app/Forms.h"
#include "app/MainFrm.h"
#include "app/FeatureItemsMenus.h"
#include "app/FeatureItemsUpdate.h"
#include "app/MainMenuTable.h"
#include "app/MyStocks.h"
#include "app/NoticeTasks.h"
#include "chart/ResultWindowLaunchers.h"
#include "chart/SearchServices.h"
#include "core/settings/WebSites.h"
#include "core/Log.h"
#include "core/TradeTime.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/QuietTimer.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/LogicCaches.h"
#include "quote/StockServiceThread.h"
#include "views/BaseView.h"
#include "views/InfoPanelWeb.h"
#include "views/MinuteView.h"
#include "views/NewInformationFrm.h"
#include "views/TabSetStk.h"
#include "views/WebView.h"

namespace qa::app {
namespace {

// The settings of the outside addresses and programs ([Web] and [Setting]
// of QaStock.ini); none is shipped.
constexpr const char* kMainMenuSiteKeys[] = {"HomePage", "SoftwareSite", "CustomSite"};

// The site number is an index into kMainMenuSiteKeys: 0 reads HomePage, 1 SoftwareSite, 2
// CustomSite. A number outside 0 to 2 gives an empty base, and the bound must grow with the key
// table.
std::string MainMenuSiteBase(int site) {
  if (site < 0 || site > 2) return {};
  return ReadWebSite(GetSysConfig().IniFile(), kMainMenuSiteKeys[site]);
}

// The first of the calculators found on PATH.
std::string MainMenuDefaultCalculator() {
  // The order is the order of preference. Names are the outer loop and directories the inner one,
  // so gnome-calculator in the last PATH directory wins over xcalc in the first.
  static constexpr const char* kCandidates[] = {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk",
                                                "mate-calc", "xcalc"};
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  const std::string dirs(path);
  for (const char* name : kCandidates) {
    size_t start = 0;
    // The walk ends once start has passed the end of the string. For "/bin:/usr" (9 characters)
    // the pieces start at 0 and 5; the second ends at 9, so start becomes 10 and the loop stops.
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      const std::string dir = dirs.substr(start, end - start);
      // An empty PATH element conventionally means the current directory; it is skipped here, so a
      // program lying there is not picked up.
      if (!dir.empty()) {
        // The error_code overload makes a missing or unreadable directory count as "not found"
        // instead of throwing out of a menu command.
        std::error_code ec;
        // The result is the bare name, not the full path, so whoever starts the program has to
        // search PATH again.
        if (std::filesystem::is_regular_file(std::filesystem::path(dir) / name, ec)) return name;
      }
      start = end + 1;
    }
  }
  return {};
}

constexpr const char* kMainMenuFxtsText =
    "投资理财风险提示\n\n"
    "1. 澜岳软件提供的各类信号、列表与统计，均由历史数据按固定方法计算得出，只反映过去的市场表现，"
    "不构成对任何股票未来走势的预测或保证。\n"
    "2. 股票市场受政策、经济、公司经营及突发事件等多种因素影响，任何分析方法都有失效的可能。\n"
    "3. 软件提示仅供参考，请您结合自身的风险承受能力独立判断、谨慎决策，盈亏自负。\n"
    "4. 请勿借贷入市，请勿将全部资金投入单一股票。\n\n"
    "股市有风险，投资需谨慎。";

constexpr const char* kMainMenuLcaqText =
    "投资理财安全警示\n\n"
    "近期有不法分子冒用澜岳名义，以“内幕消息”、“保证收益”、“带单荐股”等方式诱骗投资者"
    "缴纳会费或转账汇款。\n\n"
    "澜岳郑重声明：澜岳从未通过电话、短信、社交群组向个人推荐具体股票，也从不承诺任何投资收益，"
    "更不会要求您向个人账户转账。\n\n"
    "请通过正规渠道获取服务，遇到可疑情况请立即向公安机关报案。";

// Builds a fixed-size notice with one wrapped text and an OK button. The caller owns the form;
// GetFrmInfo_FXTS and GetFrmInfo_LCAQ keep theirs in a member.
std::unique_ptr<TForm> MainMenuNoticeForm(TScreen* screen, const char* name, const char* caption, const char* text,
                                          int width, int height) {
  auto form = std::make_unique<TForm>(screen);
  form->SetName(name);
  form->SetCaption(caption);
  form->SetBorderStyle(TFormBorderStyle::kSingle);
  form->SetPosition(TPosition::kMainFormCenter);
  form->SetClientSize(width, height);
  TButton& ok = form->Add<TButton>();
  ok.SetName("btnOK");
  ok.SetCaption("确  定");
  // The button is centred 40 above the lower edge and the text ends 8 above it. For 567 x 440 the
  // button stands at (238, 400), and the label runs from 16 to 392.
  ok.SetBounds((width - 90) / 2, height - 40, 90, 28);
  ok.SetDefault(true);
  ok.SetModalResult(kMrOk);
  TLabel& label = form->Add<TLabel>();
  label.SetName("lblText");
  label.SetBounds(16, 16, width - 32, height - 64);
  label.SetAutoSize(false);
  label.SetWordWrap(true);
  Font font;
  font.name = "宋体";
  font.height = 16;
  label.SetFont(font);
  label.SetCaption(text);
  return form;
}

}  // namespace

// ---- building ---------------------------------------------------------------------------

void TMainFrm::BuildMainMenu() {
  // The frame's first two menus give way to the table's twelve; their
  // actions stay in the list.
  for (int i = menu_->Items().Count() - 1; i >= 0; --i) {
    // The loop runs backwards because Delete moves the later items down by one. The name is a
    // reference into the item, so it must not be read after the Delete.
    const std::string& n = menu_->Items().Items(i)->Name();
    if (n == "mSystem" || n == "mView") menu_->Items().Delete(i);
  }
  const auto rows = MainMenuRows();
  // Finds the action by name or creates it, then fills in what is missing. Since an existing
  // handler is kept, the first part to set one wins, and binding the same name twice changes
  // nothing about what it runs.
  auto bind = [this](const std::string& name, const std::string& caption, std::function<void()> run) -> TAction& {
    // An action another part made keeps its caption (its tool button shows
    // it); the menu entry keeps the row's own.
    TAction* a = actions_->Find(name);
    if (a == nullptr) a = &actions_->Add(name, caption);
    if (a->Caption().empty()) a->SetCaption(caption);
    // Category and auto-check come from the table even for an action another part made, unlike the
    // caption and the handler.
    a->SetCategory(std::string(MainActionCategory(name)));
    a->SetAutoCheck(MainActionAutoCheck(name));
    // This only hides. An action that some other part has made invisible is not shown again here.
    if (MainActionHidden(name)) a->SetVisible(false);
    // An action another part made keeps its handler.
    if (!a->HasOnExecute()) a->SetOnExecute([run = std::move(run)](TAction&) { run(); });
    return *a;
  };
  // A stack of open submenus: parents[d] is the item that receives the rows of depth d, with the
  // menu's root at 0. A submenu row of depth 0 pushes itself, the rows of depth 1 after it go into
  // it, and the next row of depth 0 cuts the stack back to the root.
  std::vector<TMenuItem*> parents{&menu_->Items()};
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const TMainMenuRow& r = rows[i];
    // The table must not go deeper than one level below an open submenu row. A larger depth would
    // make resize append null pointers, and the Add below would go through one of them.
    parents.resize(static_cast<size_t>(r.depth) + 1);
    TMenuItem& item = parents.back()->Add(r.caption);
    item.SetName(r.name);
    // The tag on the item is a copy. RunMainMenuRow passes on the tag of the table row, so
    // changing it on the item does not change what the command gets.
    item.SetTag(r.tag);
    if (r.cmd == TMenuCmd::kSubmenu) {
      parents.push_back(&item);
    } else if (r.action != nullptr) {
      // The handler keeps the row's index, not the reference r, which belongs to this loop.
      // RunMainMenuRow looks the row up again, so both must see the table in the same order.
      item.SetAction(&bind(r.action, r.caption, [this, i] { RunMainMenuRow(i); }));
      // Set after the action is attached, so that the row's caption is the last one given to the
      // item even when bind found an action with a different caption.
      item.SetCaption(r.caption);
    } else {
      item.SetOnClick([this, i](TMenuItem&) { RunMainMenuRow(i); });
    }
    if ((r.flags & kMenuRowRadio) != 0) {
      item.SetRadioItem(true);
      item.SetGroupIndex(kMainMenuViewGroup);
    }
    if ((r.flags & kMenuRowF1) != 0) item.SetShortCut(kVkF1);
    // The function keys have consecutive key codes, so F1 plus 8 is F9.
    if ((r.flags & kMenuRowF9) != 0) item.SetShortCut(static_cast<TShortCut>(kVkF1 + 8));
    // Commands such as mniJHJN invert the mark themselves in MainMenuRunOwn. If the click had
    // already flipped it, the command would turn it straight back.
    if ((r.flags & kMenuRowCheck) != 0) item.SetAutoCheck(false);
    if ((r.flags & kMenuRowHidden) != 0) item.SetVisible(false);
  }
  // These actions are bound after the menu rows. When a name occurs in both tables, the handler
  // made for the menu row therefore stays.
  for (const TMainActionRow& r : MainExtraActionRows()) {
    // The values are copied into locals so that the handler, which lives on in the action,
    // captures its own copies and not the loop's row.
    const std::string name = r.name;
    const TMenuCmd cmd = r.cmd;
    const int n = r.n;
    const std::string caption = r.caption;
    (void)bind(name, caption, [this, name, cmd, n, caption] {
      // A shorter dispatch than RunMainMenuRow. Kinds not named here, such as kModal or kBrowser,
      // run only through a command registered under the action's name; without one the user gets
      // the "not available" notice.
      if (cmd == TMenuCmd::kNone) {
        WriteLog("菜单命令无动作：" + caption);
      } else if (cmd == TMenuCmd::kOwn) {
        // There is no menu entry behind the call, so the sender is null. MainMenuRunOwn then looks
        // the entry up itself or falls back to the name in its log lines.
        MainMenuRunOwn(name, nullptr);
      } else if (cmd == TMenuCmd::kSignalResult) {
        if (const TMainCommand* c = FindMainCommand(name)) {
          (*c)(*this, 0);
          return;
        }
        (void)RunFeature(TFeature::kResultWindows, caption, TFeatureCaller::kUser,
                         [this, n] { SignalResultLaunchers().ShowSignalResultForm(this, true, n); });
      } else if (name == "ActionStockData") {
        ShowListInMode(kModeList);
      } else if (!MainMenuRunByName(name, 0)) {
        ShowFeatureNotAvailable(caption, TFeatureCaller::kUser);
      }
    });
  }
  // The floating windows' entries show their stored state.
  if (TMenuItem* jhjn = MainMenuItem("mniJHJN")) jhjn->SetChecked(GetSysConfig().GetGJL().GetJHJN());
  // Only the check mark is restored here; the window itself is not opened by this.
  if (TMenuItem* xfc = MainMenuItem("mniZNJG_XFC")) xfc->SetChecked(GetSysConfig().GetZNJG_XFC().GetVisible());
  // The state is worked out at each update of the action, not stored, so connecting or losing the
  // server needs no call here. Without a service thread the action stays enabled.
  if (TAction* connect = actions_->Find("ActionConnectServer")) {
    connect->SetOnUpdate([this](TAction& a) {
      a.SetEnabled(thread_ == nullptr || !thread_->IsConnected());
    });
  }
  // The notice timer. Its tick only looks whether a notice is due (one in
  // four minutes of trading): quiet. (The minute views' mode follow-up is
  // installed where the views are made, CreateMainViews.)
  Timer("tmrNoticeTasks").SetOnTimer([this] { NoticeTick(); });
  SetTimerQuiet(Timer("tmrNoticeTasks"), true);
  // No interval is set here. NoticeTick sets the next one at the end of each tick, so only the
  // first tick depends on the interval the timer already has.
  Timer("tmrNoticeTasks").SetEnabled(true);
}

// Gives null when the menu has no entry of that name, so callers have to test the result.
TMenuItem* TMainFrm::MainMenuItem(std::string_view name) const { return FindMenuItemByName(*menu_, name); }

// ---- dispatch ---------------------------------------------------------------------------

bool TMainFrm::MainMenuRunByName(const std::string& name, int64_t tag) {
  // The result says whether a command was registered and called, not whether it succeeded. Callers
  // take false as the sign to use their own fallback.
  if (const TMainCommand* c = FindMainCommand(name)) {
    (*c)(*this, tag);
    return true;
  }
  return false;
}

// Runs one table row. A command registered under the action's name is tried first, then one under
// the entry's name, and only then the row's own kind; at most one of them runs.
void TMainFrm::RunMainMenuRow(int index) {
  const auto rows = MainMenuRows();
  if (index < 0 || index >= static_cast<int>(rows.size())) return;
  const TMainMenuRow& r = rows[index];
  const std::string caption = r.caption;
  // A command registered for the action or the entry replaces the table's.
  if (r.action != nullptr && MainMenuRunByName(r.action, r.tag)) return;
  if (MainMenuRunByName(r.name, r.tag)) return;
  // This helper and the bodies given to RunFeature below capture locals by reference. They are
  // valid only during this call, so they must not be stored or run later.
  auto not_available = [&] { ShowFeatureNotAvailable(caption, TFeatureCaller::kUser); };
  auto result_windows = [&](const std::function<void()>& run) {
    (void)RunFeature(TFeature::kResultWindows, caption, TFeatureCaller::kUser, run);
  };
  switch (r.cmd) {
    case TMenuCmd::kSubmenu: return;
    case TMenuCmd::kNone: WriteLog("菜单命令无动作：" + caption); return;
    case TMenuCmd::kViewMode: SetViewMode(r.n); return;
    case TMenuCmd::kByName: {
      // Another part's action of the entry's name, when it has a handler.
      TAction* a = actions_->Find(r.name);
      if (a != nullptr && a->HasOnExecute()) {
        (void)a->Execute();
        return;
      }
      not_available();
      return;
    }
    case TMenuCmd::kBoardList:
      // Every entry of this kind goes to the same registered command, so the tag is all that tells
      // it which entry was chosen.
      if (!MainMenuRunByName("BoardList", r.tag)) not_available();
      return;
    case TMenuCmd::kModal: {
      // The row's text names the form to make. The form is freed when this case returns, that is,
      // after the follow-up work below.
      std::unique_ptr<TCustomForm> form = MakeForm(r.text);
      if (!form) {
        not_available();
        return;
      }
      // A cancelled dialog ends here. Only an accepted one triggers the follow-up, and entries not
      // named below have none.
      if (form->ShowModal() != kMrOk) return;
      const std::string_view entry = r.name;
      if (entry == "mSetMyStock") {
        (void)RunCommand("MyStock");
      } else if (entry == "mQaOptionSetup" || entry == "N54" || entry == "mTechParam" || entry == "N56" ||
                 entry == "mSysSetting") {
        // The views take the global parameter and colour blocks again.
        RefreshAllViewStyles();
      }
      return;
    }
    case TMenuCmd::kSearchDialog: {
      const std::string cls = r.text;
      // Only rows with 1 here put the stocks found into the main list; for the others the dialog
      // runs and its result is dropped.
      const bool to_list = r.n == 1;
      (void)RunFeature(TFeature::kStockSearch, caption, TFeatureCaller::kUser, [&] {
        const TSearchServices& s = SearchServices();
        if (!s.ShowDialog) {
          not_available();
          return;
        }
        TSearchResultList found;
        // The dialog is called before to_list is looked at, so it is shown in both cases. When it
        // returns false, the current list stays untouched.
        if (!s.ShowDialog(cls, static_cast<int>(r.tag), found) || !to_list) return;
        std::vector<TStock*>& list = CurrentStockList();
        // CurrentStockList gives a reference, so this replaces the shared list's contents in
        // place. It must come before ShowListInMode, which is to show the new stocks. An accepted
        // search with no hits leaves the list empty.
        list = std::move(found);
        SetListSource(0);
        ShowListInMode(kModeList);
      });
      return;
    }
    case TMenuCmd::kSignalResult:
      result_windows([&] { SignalResultLaunchers().ShowSignalResultForm(this, true, r.n); });
      return;
    case TMenuCmd::kRecommend:
      result_windows([&] { SignalResultLaunchers().ShowRecommendation(this, r.text, r.n != 0); });
      return;
    case TMenuCmd::kOnlineSearch:
      result_windows([&] { SignalResultLaunchers().ShowFrmZXSS(this, r.n); });
      return;
    case TMenuCmd::kResultOp: {
      const std::string op = r.text;
      result_windows([&] {
        TSignalResultLaunchers& l = SignalResultLaunchers();
        if (op == "SCLD") {
          // The point is the middle of the main window's width, 100 below its top. With Left 200,
          // Width 1000 and Top 50 it is (700, 150).
          l.ShowFrmSCLD(TPoint{Left() + Width() / 2, Top() + 100});
        } else if (op == "GDD_FST") {
          l.ShowFrmGDD_FST(this, false, true);
        } else if (op == "RegionLevel") {
          l.ShowRegionLevelSignalList(this, true);
        } else if (op == "RegionLevelShow") {
          l.ShowRegionLevelSignalList(this, false);
        } else {
          // Reached for any operation text not named above, so a new operation in the table needs
          // its own branch here.
          l.ShowDisplaySignFrm();
        }
      });
      return;
    }
    case TMenuCmd::kWebPool:
      (void)RunFeature(TFeature::kWebServices, caption, TFeatureCaller::kUser, [&] {
        // A negative number stands for the AITS form, which is no numbered pool; 0 and above are
        // passed on as the pool's number.
        if (r.n < 0) {
          WebPoolLaunchers().ShowAITSForm();
        } else {
          WebPoolLaunchers().ShowStockPool(this, r.n);
        }
      });
      return;
    case TMenuCmd::kBrowser: MainMenuOpenPage(r.n, r.text, caption, false); return;
    case TMenuCmd::kWebWindow: MainMenuOpenPage(r.n, r.text, caption, true); return;
    // The entry is looked up so that the command can read and change its check mark and use its
    // caption in log lines.
    case TMenuCmd::kOwn: MainMenuRunOwn(r.name, MainMenuItem(r.name)); return;
  }
}

// Joins the site's stored base with the path and opens the page, either through OpenDocument or,
// with web_window, in the program's own window.
void TMainFrm::MainMenuOpenPage(int site, const std::string& path, const std::string& caption, bool web_window) {
  const std::string url = MainMenuPageUrl(MainMenuSiteBase(site), path);
  if (url.empty()) {
    WriteLog(caption + "：未设置网站地址 [Web] " + kMainMenuSiteKeys[site]);
    return;
  }
  if (!web_window) {
    // A failure to open is not reported.
    (void)OpenDocument(url);
    return;
  }
  // One window is made on first use and shared with the mniZZFW command, so a new page takes the
  // place of the old one. The cast holds only as long as nothing but a TFrmWeb is put into
  // menu_web_.
  if (!menu_web_) menu_web_ = std::make_unique<TFrmWeb>();
  static_cast<TFrmWeb&>(*menu_web_).ShowPage(caption, url, 750, 1065);
}

// ---- the program's own small commands ---------------------------------------------------

TForm& TMainFrm::GetFrmInfo_FXTS() {
  // The form is built at the first call and kept, so later calls show the same object and the
  // returned reference stays good while the member is not reset.
  if (!info_fxts_) {
    info_fxts_ = MainMenuNoticeForm(Screen(), "FrmInfo_FXTS", "投资理财风险提示", kMainMenuFxtsText, 567, 440);
  }
  return *info_fxts_;
}

TForm& TMainFrm::GetFrmInfo_LCAQ() {
  if (!info_lcaq_) {
    info_lcaq_ = MainMenuNoticeForm(Screen(), "FrmInfo_LCAQ", "投资理财安全警示", kMainMenuLcaqText, 572, 337);
  }
  return *info_lcaq_;
}

// Runs the commands of kind kOwn, chosen by entry or action name. The sender may be null, as it is
// for the actions without a menu entry, so each branch has to test it before use.
void TMainFrm::MainMenuRunOwn(const std::string& name, TMenuItem* sender) {
  TIniFile& ini = GetSysConfig().IniFile();
  if (name == "mTableList") {
    ShowListInMode(kModeList);
  } else if (name == "mniJHJN" || name == "mniZNJG_XFC") {
    // The check mark and the stored flag change only when the floating
    // window can follow them.
    const bool jhjn = name == "mniJHJN";
    const char* caption = jhjn ? "机会锦囊" : "智能荐股";
    if (!FeatureInstalled(TFeature::kResultWindows)) {
      ShowFeatureNotAvailable(caption, TFeatureCaller::kUser);
      return;
    }
    if (sender == nullptr) sender = MainMenuItem(name);
    // The new state is the opposite of the mark. Without an entry it is false, so the flag is
    // stored as off and the window is closed.
    const bool on = sender != nullptr && !sender->Checked();
    if (sender != nullptr) sender->SetChecked(on);
    if (jhjn) {
      GetSysConfig().GetGJL().SetJHJN(on);
    } else {
      GetSysConfig().GetZNJG_XFC().SetVisible(on);
    }
    const std::string_view cls = jhjn ? "TFrmJHJN" : "TFrmZNJG_XFC";
    if (on) {
      SignalResultLaunchers().ShowRecommendation(this, cls, false);
    } else {
      SignalResultLaunchers().CloseRecommendation(cls);
    }
  } else if (name == "N67" || name == "N68" || name == "ActionRegionLevel") {
    // The list grid styles of the tool bar's check group.
    const char* style = name == "N67" ? "短线" : name == "N68" ? "中线" : "域加级别";
    // The styles are looked up by their displayed name, so a style renamed by the user is no
    // longer found and only the log line is written.
    if (!FormManager().GridStyles().SelectStyleByName(style)) WriteLog(std::string("没有版面风格：") + style);
  } else if (name == "N11") {
    ShowNewestData();
  } else if (name == "N14") {
    ChooseHistoryDate();
  } else if (name == "mAddNewMessage") {
    TNewInformationFrm& compose = GetNewInformationFrm();
    // The thread is handed over at each opening, since the form outlives this call and thread_ may
    // have changed since the last time.
    compose.SetServiceThread(thread_);
    compose.Show();
  } else if (name == "mUpdate") {
    FormManager().SoftwareUpdate().UserUpdate();
  } else if (name == "N157") {
    FormManager().GridStyles().EditStyles();
  } else if (name == "N52") {
    SetMarkingConditions();
  } else if (name == "N104" || name == "aaaa1" || name == "mGetNewDataFromNet") {
    // Requests of the quote server; nothing but a log line while it is not
    // connected.
    if (thread_ == nullptr || !thread_->IsConnected()) {
      WriteLog(std::string(sender != nullptr ? sender->Caption() : name) + "：未连接服务器");
      return;
    }
    // The test above has returned for a missing or unconnected thread, so the three requests may
    // use thread_ directly.
    if (name == "N104") {
      thread_->RequestAllIntradaySignals(Handle());
    } else if (name == "aaaa1") {
      thread_->RequestMessageTitles(Handle(), 1);
    } else {
      thread_->RequestNewestData(Handle());
      // Of the three requests only this one is followed by a wait; it is labelled with the entry's
      // caption, or with the name when there is no sender.
      WaitForDownload(sender != nullptr ? sender->Caption() : name);
    }
  } else if (name == "mCalculator") {
    // The configured program comes first; PATH is searched only when the setting is empty. A
    // configured program that fails to start is logged and not replaced by one from PATH.
    std::string program = ini.ReadString("Setting", "Calculator", "");
    if (program.empty()) program = MainMenuDefaultCalculator();
    if (program.empty()) {
      WriteLog("计算器: no calculator found ([Setting] Calculator)");
    } else if (StartProgram(program, {}) < 0) {
      WriteLog("计算器: cannot start " + program);
    }
  } else if (name == "mniZZFW") {
    // The account goes only to an https page and the address is never
    // written anywhere.
    const std::string base = MainMenuSiteBase(1);
    if (!base.starts_with("https://")) {
      WriteLog("增值服务：[Web] SoftwareSite is not an https address");
      return;
    }
    TConfigItem_ZH& zh = GetSysConfig().GetZH();
    const std::string path = "/TGzz/index.aspx?account=" + EncodeQueryValue(zh.GetUserID()) +
                             "&password=" + EncodeQueryValue(zh.GetPassword());
    if (!menu_web_) menu_web_ = std::make_unique<TFrmWeb>();
    static_cast<TFrmWeb&>(*menu_web_).ShowPage("增值服务", MainMenuPageUrl(base, path), 750, 1065);
  } else if (name == "mniRODO_TJ") {
    (void)RunFeature(TFeature::kStockSearch, "dozu图统计", TFeatureCaller::kUser, [] {
      const TSearchServices& s = SearchServices();
      if (s.FyStatFrm) {
        // The launcher may give null, in which case there is nothing to refresh. The refresh comes
        // before the dialog is shown.
        if (TFyStatFrm* f = s.FyStatFrm()) f->Refresh();
      }
      // ShowDialog needs a result list, but this entry drops it, so the main stock list does not
      // change.
      TSearchResultList unused;
      if (s.ShowDialog) {
        (void)s.ShowDialog("TFyStatFrm", 0, unused);
      } else {
        ShowFeatureNotAvailable("dozu图统计", TFeatureCaller::kUser);
      }
    });
  } else if (name == "mConnectServer") {
    (void)RunCommand("ActionConnect");
  } else if (name == "mDisconnectServer") {
    Disconnect();
  } else if (name == "mExitSystem") {
    Close();
  } else if (name == "N28") {
    (void)MessageBox("当前软件版本为：2026", kProgramTitle, kMbOk | kMbIconInformation);
  } else if (name == "mniN84") {
    const std::string mail = ini.ReadString("Setting", "ContactMail", "");
    (void)MessageBox("董事长邮箱：" + mail, kProgramTitle, kMbOk | kMbIconInformation);
  } else if (name == "mniCalcData_DX") {
    if (MessageBox("计算搜索数据(短线)需要几分钟时间，你是否继续？", kProgramTitle, kMbYesNo | kMbIconQuestion) !=
        kIdYes) {
      return;
    }
    TScreen* screen = Screen();
    // The cursor is saved so that the one in use before comes back, not simply the default.
    const TCursor saved = screen != nullptr ? screen->Cursor() : kCrDefault;
    if (screen != nullptr) screen->SetCursor(kCrHourGlass);
    // A failure is logged here and goes no further, so control still reaches the line that
    // restores the cursor.
    try {
      // The three caches in one pass over the stocks' files.
      DataManager().CalcShortTermSearchData(newest_date_);
    } catch (const std::exception& e) {
      WriteLog(std::string("计算搜索数据(短线)出现错误：") + e.what());
    }
    if (screen != nullptr) screen->SetCursor(saved);
  } else if (name == "mniTZLC_FXTS") {
    (void)GetFrmInfo_FXTS().ShowModal();
  } else if (name == "mniLCAQ") {
    (void)GetFrmInfo_LCAQ().ShowModal();
  } else if (name == "N17") {
    // The path is relative, so the file lands in the current directory and replaces an earlier
    // one. Binary mode writes the table's bytes without converting line ends.
    std::ofstream out("pyzk.txt", std::ios::binary | std::ios::trunc);
    out << PinyinTableText();
    // A failed open leaves the stream in its error state, so this one test covers both opening and
    // writing.
    if (!out) WriteLog("生成拼音字库: cannot write pyzk.txt");
  } else {
    ShowFeatureNotAvailable(name, TFeatureCaller::kUser);
  }
}

// ---- notice timer and minute views ------------------------------------------------------

void TMainFrm::NoticeTick() {
  // When the notice_connected_ callback is set, it decides alone and the thread is not asked.
  const bool connected = notice_connected_ ? notice_connected_() : thread_ != nullptr && thread_->IsConnected();
  // The time is read once, so the due test, the stored time and the next interval all rest on the
  // same moment.
  const double now = Now();
  const TTradeTime& sessions = GetTradeTime(490001);
  // The time is stored before the interval is worked out below, so after a due notice the next
  // tick is measured from this one.
  if (NoticeTickDue(connected, last_notice_time_, now, sessions.InSessionAt(now))) last_notice_time_ = now;
  // The interval is set anew at every tick, due or not. The session test goes along as a function
  // because other times than now may have to be tested.
  Timer("tmrNoticeTasks")
      .SetInterval(NoticeNextTickMs(connected, last_notice_time_, now,
                                    [&sessions](double t) { return sessions.InSessionAt(t); }));
}

IMinuteViewControl* TMainFrm::CurrentMinuteView() {
  // The result is null outside the minute mode, and also when the current view is missing or does
  // not implement the interface, so callers must test it.
  if (view_mode_ != kModeMinute) return nullptr;
  return dynamic_cast<IMinuteViewControl*>(current_view_);
}

void TMainFrm::SyncWithMinuteView() {
  // Does nothing as long as the tabs have not been made.
  if (stock_tabs_ != nullptr) stock_tabs_->SyncWithMinuteView();
}

}  // namespace qa::app
