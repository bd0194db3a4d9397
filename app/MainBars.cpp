// The main window's cool bar (CoolBar1) and its tool bars: the bands in
// their design order, the buttons bound to actions by name, the band and
// tool-bar toggles with their keys, the hide-all and auto-hide modes with
// the 300 ms timer (whose first tick shows the disclaimer) and the band
// layout kept in the main settings. The navigation buttons' states and the
// user-plate band's auto-hide are the idle pass's (MainIdleRules.cpp).
#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "app/DownloadFrms.h"
#include "app/Features.h"
#include "app/Forms.h"
#include "app/Globals.h"
#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/MainKeys.h"
#include "app/MainMenuTable.h"
#include "app/Shutdown.h"
#include "app/Settings.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/CoolBarLayout.h"
#include "core/settings/ViewSections.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/QuietTimer.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/ToolBars.h"
#include "quote/GlobalAccessors.h"
#include "quote/HintCommand.h"

namespace qa::app {
namespace {

// The bands in design order: control, new row, minimum height, minimum
// width, width (0: left as it is).
struct TMainBarsBand {
  // Becomes the tool bar's Name, and is the key by which the looks, buttons and toggles find their
  // bar.
  const char* control;
  bool new_row;
  // A minimum height of 0 gives the tool bar a height of 25 and leaves the band's own minimum
  // alone.
  int min_height, min_width, width;
};
// The row order is the order in which bands are added. Each control here also needs a row in
// kMainBarsLooks, because BuildCoolBar uses the look without testing for null.
constexpr TMainBarsBand kMainBarsBands[] = {
    {"ToolBar1", true, 53, 1200, 1306},    {"FuQuanBar", false, 53, 43, 56},
    {"tlbZNJG", true, 53, 600, 1366},      {"tlbTSLM", true, 53, 275, 1366},
    {"ToolBar2", true, 0, 397, 1366},      {"ZxListBar", true, 21, 449, 900},
    {"DxListBar", false, 21, 449, 462},    {"StockClassBar", true, 21, 505, 1179},
    {"ViewBar", false, 21, 170, 183},      {"tlbJBGJ", true, 20, 110, 379},
    {"tlbRODO", false, 20, 280, 539},      {"tlbJXSS", false, 20, 300, 440},
    {"tlbZWX", true, 20, 530, 1009},       {"tlbYSS", false, 20, 340, 353},
    {"tlbGPSS", true, 20, 450, 1366},      {"tlbGPTJ", true, 20, 700, 1366},
    {"tlbXTBK", true, 20, 0, 921},         {"MyStockKindBar", false, 20, 0, 441},
};

// The look of each tool bar: large (55 x 51 with pictures and captions) or
// small buttons of a width (0: auto-size), flat.
struct TMainBarsLook {
  const char* bar;
  bool large;
  // A small bar with 0 here starts from a button width of 60; large bars use the value as it
  // stands.
  int button_width;
  bool flat;
};
constexpr TMainBarsLook kMainBarsLooks[] = {
    {"ToolBar1", true, 55, true},       {"FuQuanBar", true, 43, true},     {"tlbZNJG", true, 55, false},
    {"tlbTSLM", true, 55, false},       {"ToolBar2", false, 0, false},     {"ZxListBar", false, 0, true},
    {"DxListBar", false, 0, true},      {"StockClassBar", false, 0, true}, {"ViewBar", false, 0, true},
    {"tlbJBGJ", false, 0, false},       {"tlbRODO", false, 91, false},     {"tlbJXSS", false, 91, false},
    {"tlbZWX", false, 127, false},      {"tlbYSS", false, 85, false},      {"tlbGPSS", false, 115, false},
    {"tlbGPTJ", false, 91, false},      {"tlbXTBK", false, 0, true},       {"MyStockKindBar", false, 79, true},
};

// The buttons: tool bar, caption, command run by name (an action, a main
// command or a main-menu entry: the menus' own jobs), Tag (board and index
// codes, passed to the main command), check group (0 none), hint, hidden.
struct TMainBarsButton {
  const char* bar;
  const char* caption;
  // The name is looked up among the actions, then the main commands, then the menu rows
  // (RunToolButtonCommand). Together with the tag it forms the button's Name, so the pair has to
  // stay unique.
  const char* action;
  // A nonzero tag keeps the button on its own click handler, since an action would not receive the
  // tag.
  int64_t tag;
  // Nonzero makes a grouped check button, 0 a plain one.
  int group;
  // A button with a hint is not bound to an action, which would replace the hint with its own.
  const char* hint;
  bool hidden;
};
// Buttons appear on their bar in this order. On large bars the order also deals out the pictures,
// so a row put in between changes the pictures of the large buttons after it.
constexpr TMainBarsButton kMainBarsButtons[] = {
    {"ToolBar1", "向前", "ActionPageBack", 0, 0, "", false},
    {"ToolBar1", "向后", "ActionPageForward", 0, 0, "", false},
    {"ToolBar1", "返回", "Back", 0, 0, "", false},
    {"ToolBar1", "数据", "ActionStockData", 0, 0, "", false},
    {"ToolBar1", "自选股", "MyStock", 0, 0, "", false},
    {"ToolBar1", "八阵图", "actBZT", 0, 0, "", false},
    {"ToolBar1", "服务器", "ActionConnect", 0, 0, "", false},
    {"ToolBar1", "中线", "ActionMiddleLine", 0, 1, "", false},
    {"ToolBar1", "短线", "ActionShortLine", 0, 1, "", false},
    {"ToolBar1", "域级", "ActionRegionLevel", 0, 1, "", false},
    {"ToolBar1", "盘后", "ActionViewAnalyse", 0, 2, "", false},
    {"ToolBar1", "实时", "ActionViewRealTime", 0, 2, "", false},
    {"ToolBar1", "搜一", "ActionSearch1", 0, 0, "", false},
    {"ToolBar1", "搜二", "ActionSearch2", 0, 0, "", false},
    {"ToolBar1", "KK网", "actKKW", 0, 0, "", true},
    {"ToolBar1", "Zod", "actZod", 0, 0, "", true},
    {"ToolBar1", "机会", "actJHTS", 0, 0, "", false},
    {"ToolBar1", "风险", "actFXTS", 0, 0, "", false},
    {"ToolBar1", "云股", "actStockList_PZYG", 0, 0, "", false},
    {"ToolBar1", "强势股", "actQSGTJ", 0, 0, "", false},
    {"ToolBar1", "增值服务", "actZZFW", 0, 0, "", true},
    {"ToolBar1", "使用技巧", "actSYJQ", 0, 0, "", false},
    {"FuQuanBar", "复权", "ActionFuQuan", 0, 0, "", false},
    {"tlbZNJG", "智能马", "actZNM", 0, 0, "", false},
    {"tlbZNJG", "找涨停", "actZZT", 0, 0, "", false},
    {"tlbZNJG", "抓大牛", "actZDN", 0, 0, "", false},
    {"tlbZNJG", "激进快枪", "actJJKQ", 0, 0, "", false},
    {"tlbZNJG", "出手就有", "actCSJY", 0, 0, "", false},
    {"tlbZNJG", "红霞满天", "actHXMT", 0, 0, "", false},
    {"tlbZNJG", "潜龙在渊", "actQLZY", 0, 0, "", false},
    {"tlbZNJG", "万里长空", "actWLCK", 0, 0, "", false},
    {"tlbZNJG", "芙蓉出水", "actFRCS", 0, 0, "", false},
    {"tlbZNJG", "含苞待放", "actHBDF", 0, 0, "", false},
    {"tlbZNJG", "飞马腾空", "actFMTK", 0, 0, "", false},
    {"tlbZNJG", "花开二度", "actHKED", 0, 0, "", false},
    {"tlbZNJG", "十拿九稳", "actSPBW", 0, 0, "", false},
    {"tlbZNJG", "曙光又现", "actSGYX", 0, 0, "", false},
    {"tlbZNJG", "空中加油", "actKZJY", 0, 0, "", false},
    {"tlbZNJG", "超级矿机", "actCJKJ", 0, 0, "", false},
    {"tlbZNJG", "一柱擎天", "actYZQT", 0, 0, "", false},
    {"tlbZNJG", "绝地反击", "actJDFJ", 0, 0, "", false},
    {"tlbZNJG", "守株待兔", "actSZDT", 0, 0, "", false},
    {"tlbZNJG", "乘胜追击", "actCSZJ", 0, 0, "", false},
    {"tlbZNJG", "股神指路", "actJNZB", 0, 0, "", false},
    {"tlbZNJG", "快进快出", "actKJKC", 0, 0, "", false},
    {"tlbZNJG", "vov", "actHNT", 0, 0, "", false},
    {"tlbZNJG", "丰盈搜索", "actFYSS", 0, 0, "", false},
    {"tlbZNJG", "根搜索", "actGSS", 0, 0, "", false},
    {"tlbZNJG", "牛根搜索", "actNGSS", 0, 0, "", false},
    {"tlbTSLM", "在线客服", "actOnlineHelp", 0, 0, "", false},
    {"tlbTSLM", "免费索股", "actMFSG", 0, 0, "", false},
    {"tlbTSLM", "软件讲解", "actRJJJSP", 0, 0, "", false},
    {"tlbTSLM", "股票定制", "actGPDZ", 0, 0, "", true},
    {"ZxListBar", "买入信号", "mZxBuySignal", 0, 0, "澜岳中线买入信号股票列表", false},
    {"ZxListBar", "卖出信号", "mZxSaleSignal", 0, 0, "澜岳中线卖出信号股票列表", false},
    {"ZxListBar", "买入排行", "mZxUpList", 0, 0, "澜岳中线上升趋势股票列表", false},
    {"ZxListBar", "卖出排行", "mZxDownList", 0, 0, "澜岳中线下降趋势股票列表", false},
    {"ZxListBar", "买入预览", "mZxForecastBuySignal", 0, 0, "澜岳中线买入信号预览", false},
    {"ZxListBar", "卖出预览", "mZxForecastSaleSignal", 0, 0, "澜岳中线卖出信号预览", false},
    {"ZxListBar", "组合查询", "mZxTrendQuery", 0, 0, "澜岳中线趋势组合查询", false},
    {"DxListBar", "买入信号", "mDxBuySignal", 0, 0, "澜岳短线买入信号股票列表", false},
    {"DxListBar", "卖出信号", "mDxSaleSignal", 0, 0, "澜岳短线卖出信号股票列表", false},
    {"DxListBar", "买入排行", "mDxUpList", 0, 0, "澜岳短线上升趋势股票列表", false},
    {"DxListBar", "卖出排行", "mDxDownList", 0, 0, "澜岳短线下降趋势股票列表", false},
    {"DxListBar", "买入预览", "mDxForecastBuySignal", 0, 0, "澜岳短线买入信号预览", false},
    {"DxListBar", "卖出预览", "mDxForecastSaleSignal", 0, 0, "澜岳短线卖出信号预览", false},
    {"DxListBar", "组合查询", "mDxTrendQuery", 0, 0, "澜岳短趋势组合查询", false},
    {"StockClassBar", "上海指数", "BoardList", 51, 0, "", false},
    {"StockClassBar", "深圳指数", "BoardList", 52, 0, "", false},
    {"StockClassBar", "全部指数", "BoardList", 50, 0, "", false},
    {"StockClassBar", "上证指数", "IndexChart", 490001, 0, "", false},
    {"StockClassBar", "上证180", "IndexChart", 490010, 0, "", false},
    {"StockClassBar", "深圳综指", "IndexChart", 399106, 0, "", false},
    {"StockClassBar", "深圳成指", "IndexChart", 399001, 0, "", false},
    {"StockClassBar", "上证Ｂ股", "IndexChart", 490003, 0, "", false},
    {"StockClassBar", "深圳Ｂ股", "IndexChart", 399108, 0, "", false},
    {"ViewBar", "全部股票", "BoardList", 100, 0, "", false},
    {"ViewBar", "4股同列", "mMultiImage4", 0, 0, "", false},
    {"ViewBar", "9股同列", "mMultiImage9", 0, 0, "", false},
    {"tlbJBGJ", "盈亏计算", "actYKJS", 0, 0, "", false},
    {"tlbJBGJ", "计算器", "actJSQ", 0, 0, "", false},
    {"tlbRODO", "设置dozu图", "actRODO_SZ", 0, 0, "", false},
    {"tlbRODO", "搜索dozu图", "actRODO_SS", 0, 0, "", false},
    {"tlbRODO", "dozu图统计", "actRODO_TJ", 0, 0, "", false},
    {"tlbJXSS", "创新高", "actCXG", 0, 0, "", false},
    {"tlbJXSS", "连续上涨", "actLXSZ", 0, 0, "", false},
    {"tlbJXSS", "连续下跌", "actLXXD", 0, 0, "", false},
    {"tlbJXSS", "涨停次数", "actGPZT_CS", 0, 0, "", false},
    {"tlbJXSS", "均线搜索", "actSearch_JX", 0, 0, "", false},
    {"tlbJXSS", "子午线在线搜索", "actZWX_DLYSS_ZX", 0, 0, "", false},
    {"tlbZWX", "子午线云搜索", "actZWX_YSS", 0, 0, "", false},
    {"tlbZWX", "子午线基准值搜索", "actZWX_JZZ", 0, 0, "", false},
    {"tlbZWX", "子午线队列云搜索", "actZWX_DLYSS", 0, 0, "", false},
    {"tlbZWX", "子午线渐次抬高云搜索", "actZWX_JCTG", 0, 0, "", false},
    {"tlbYSS", "高级云搜索A", "actSearch_YSS_A", 0, 0, "", false},
    {"tlbYSS", "云搜索 - 盘后", "actStockList_YSS_All", 0, 0, "", false},
    {"tlbYSS", "云搜索 - 盘中", "actStockList_YSS_PZ", 0, 0, "", false},
    {"tlbGPSS", "智能选股", "actSearch_GP_ZNXG", 0, 0, "", false},
    {"tlbGPSS", "涨跌排行", "actSearch_GP_ZDPH", 0, 0, "", false},
    {"tlbGPSS", "WR自定义搜索", "actSearch_WR", 0, 0, "", false},
    {"tlbGPSS", "股价连续上涨云搜索", "actSearch_GP_LXSZ", 0, 0, "", false},
    {"tlbGPTJ", "量化预测", "actLHYC_TGHD_MX", 0, 0, "", false},
    {"tlbGPTJ", "四只小猫", "actSZXM", 0, 0, "", false},
    {"tlbGPTJ", "加急电报", "actJJDB", 0, 0, "", false},
    {"tlbGPTJ", "XY荐股", "actXYJG", 0, 0, "", false},
    {"tlbGPTJ", "开盘量比荐股", "actStockList_KPL", 0, 0, "", false},
    {"tlbGPTJ", "生死信号荐股", "actSSXH", 0, 0, "", false},
    {"tlbGPTJ", "市场雷达", "actSCLD", 0, 0, "", false},
    {"tlbGPTJ", "子午线实时选股", "actZWX_SSXG", 0, 0, "", false},
};

// The toggles: action, caption, the control it acts on, the key (section,
// name), band toggle (else a tool-bar toggle).
struct TMainBarsToggle {
  const char* action;
  const char* caption;
  // Has to be the Name of a tool bar made from kMainBarsBands; otherwise the toggle finds nothing
  // to show or hide.
  const char* control;
  const char* section;
  const char* key;
  // A band toggle keeps its state in band_shown_ and goes through ToggleBand. A tool-bar toggle
  // keeps it in the action's own check mark and goes through ApplyToolBarToggle.
  bool band;
};
// Section and key are where the state is stored, so changing one makes the program forget the
// user's choice and fall back to shown.
constexpr TMainBarsToggle kMainBarsToggles[] = {
    {"ActionDisplayToolbar", "常用工具", "ToolBar1", "Setting", "DisplayToolbar", true},
    {"ActionDisplayFuQuan", "复权工具", "FuQuanBar", "Setting", "DisplayFuQuanBar", true},
    // The date button sits on ToolBar2: the toggle acts on that band.
    {"ActionDisplayDateTitle", "日期标题", "ToolBar2", "Setting", "DisplayDateTitle", true},
    {"ActionDisplayStockClass", "股票类别", "StockClassBar", "Setting", "DisplayStockClass", true},
    {"ActionDisplayZxListBar", "中线列表", "ZxListBar", "Setting", "DisplayZxListBar", true},
    {"ActionDisplayDxListBar", "短线列表", "DxListBar", "Setting", "DisplayDxListBar", true},
    {"ActionDisplayViewBar", "视图设置", "ViewBar", "Setting", "DisplayViewBar", true},
    {"ActionDisplayMyStockKindBar", "自定义板块", "MyStockKindBar", "Setting", "DisplayMyStockKindBar", true},
    {"actTSLM", "特色栏目", "tlbTSLM", "ToolBar", "TSLM", false},
    {"actZNJG", "智能荐股", "tlbZNJG", "ToolBar", "ZNJG", false},
    {"actJBGJ", "基本工具", "tlbJBGJ", "ToolBar", "JBGJ", false},
    {"actRODO", "dozu", "tlbRODO", "ToolBar", "RODO", false},
    {"actJXSS", "大搜索", "tlbJXSS", "ToolBar", "JXSS", false},
    {"actZWX", "子午线", "tlbZWX", "ToolBar", "ZWX", false},
    {"actYSS", "高级云搜索", "tlbYSS", "ToolBar", "YSS", false},
    {"actGPSS", "股票搜索", "tlbGPSS", "ToolBar", "GPSS", false},
    {"actGPTJ", "股票推荐", "tlbGPTJ", "ToolBar", "GPTJ", false},
    {"actXTBK", "系统板块", "tlbXTBK", "ToolBar", "XTBK", false},
};

// The cool bar's popup: toggles by action, "" for the separator, "*" for
// the entry "股票资讯" without a command.
constexpr const char* kMainBarsPopupOrder[] = {
    "ActionDisplayToolbar", "ActionDisplayFuQuan", "ActionDisplayDateTitle", "ActionDisplayStockClass",
    "actXTBK", "ActionDisplayViewBar", "actJBGJ", "ActionDisplayZxListBar", "ActionDisplayDxListBar", "actRODO",
    "actGPTJ", "actGPSS", "actZWX", "actJXSS", "*", "actTSLM", "actZNJG", "actYSS",
    "ActionDisplayMyStockKindBar", "", "actAutoHideToolBar", "actAllHideToolBar"};

// Pixels below the bar in which the pointer still counts as being on it, so that a small slip does
// not hide it.
constexpr int kMainBarsHideMargin = 5;
// The height above the window's top taken as its caption (the window
// manager draws it).
constexpr int kMainBarsCaptionZone = 30;

// Finds a toggle by its action or by its control. The pointer leads into the constant table and
// stays valid; an unknown name gives null.
const TMainBarsToggle* MainBarsToggleOf(std::string_view field, bool by_action) {
  for (const TMainBarsToggle& t : kMainBarsToggles) {
    if ((by_action ? t.action : t.control) == field) return &t;
  }
  return nullptr;
}

// The tag keeps apart buttons that share a command: BoardList with tag 51 becomes
// tbtn_BoardList_51, while MyStock with tag 0 is just tbtn_MyStock. BindToolButtonActions finds
// the table row again by this name.
std::string MainBarsButtonName(const TMainBarsButton& b) {
  std::string name = std::string("tbtn_") + b.action;
  if (b.tag != 0) name += "_" + std::to_string(b.tag);
  return name;
}

// A picture of our own for a large button: a rounded tile in a colour of
// the index with a simple mark.
TBitmap MainBarsPicture(int index) {
  // There are eight colours and four marks, and as 4 divides 8 the pictures repeat after eight:
  // index 9 gives colour 1 with the square, just like index 1.
  static constexpr TColor kTiles[] = {0x00B06020, 0x002080C0, 0x0030A050, 0x008040A0,
                                      0x000060C0, 0x00A08020, 0x00506070, 0x00C05080};
  TBitmap bmp(32, 32, kColorNone);
  Canvas& c = bmp.GetCanvas();
  c.SetBrushColor(kTiles[index % 8]);
  c.SetPenColor(kTiles[index % 8]);
  c.Ellipse({2, 2, 30, 30});
  c.SetBrushColor(kColorWhite);
  c.SetPenColor(kColorWhite);
  switch (index % 4) {
    case 0: c.Polygon({{10, 9}, {23, 16}, {10, 23}}); break;
    case 1: c.Rectangle(10, 10, 22, 22); break;
    case 2: c.Ellipse({11, 11, 21, 21}); break;
    default: c.Polygon({{16, 8}, {24, 22}, {8, 22}}); break;
  }
  return bmp;
}

}  // namespace

// ---- building ------------------------------------------------------------------------------------

void TMainFrm::BuildCoolBar() {
  // The steps build on each other. The bars must exist before the toggles can find them, and the
  // actions before the popup and the button binding look them up. The stored layout is loaded near
  // the end, and the shown-flags are applied once more after it.
  TConfigFile_Sys& config = GetSysConfig();
  TIniFile& ini = config.IniFile();
  cool_bar_ = &Add<TCoolBar>();
  cool_bar_->SetName("CoolBar1");
  // Below the menu bar: top-aligned controls stack in the order of their Top.
  const int below_menu = menu_->Bar() != nullptr ? menu_->Bar()->Top() + menu_->Bar()->Height() : 0;
  // The height of 10 is only a start, as the bar sizes itself to its bands.
  cool_bar_->SetBounds(0, below_menu, Width(), 10);
  cool_bar_->SetAlign(TAlign::kTop);
  cool_bar_->SetAutoSize(true);
  large_images_ = std::make_shared<TImageList>(32, 32);
  // Counts the buttons of large bars across all bands. It equals the number of images added so
  // far, so it is also the index of the next image.
  int picture = 0;

  // The index buttons show the chart of the index in their Tag.
  SetMainCommand("IndexChart", [](TMainFrm& frm, int64_t code) {
    frm.ShowStockChart(std::to_string(code));
  });
  for (const TMainBarsBand& band : kMainBarsBands) {
    const TMainBarsLook* look = nullptr;
    for (const TMainBarsLook& l : kMainBarsLooks) {
      // Matched by name, so the two tables need not have the same order.
      if (std::string_view(l.bar) == band.control) look = &l;
    }
    TToolBar& bar = cool_bar_->Add<TToolBar>();
    bar.SetName(band.control);
    bar.SetWrapable(false);
    bar.SetFlat(look->flat);
    if (look->large) {
      bar.SetImages(large_images_.get());
      bar.SetShowCaptions(true);
      bar.SetButtonSize(look->button_width, 51);
    } else {
      bar.SetShowCaptions(true);
      bar.SetButtonSize(look->button_width > 0 ? look->button_width : 60, 18);
    }
    bar.SetHeight(band.min_height > 0 ? band.min_height : 25);
    // ToolBarByName and BindToolButtonActions search this list; a bar that is not in it cannot be
    // toggled or bound.
    tool_bars_.push_back(&bar);
    TCoolBand& b = cool_bar_->AddBand(&bar);
    b.SetBreak(band.new_row);
    if (band.min_height > 0) b.SetMinHeight(band.min_height);
    b.SetMinWidth(band.min_width);
    // A width of 0 in the table leaves the band at the width it got when it was added.
    if (band.width > 0) b.SetWidth(band.width);

    if (std::string_view(band.control) == "ToolBar2") {
      // The date button and the hotline.
      date_button_->SetParent(&bar);
      // The date button already exists and is only moved here. Its alignment is cleared so that
      // the fixed bounds take effect.
      date_button_->SetAlign(TAlign::kNone);
      date_button_->SetBounds(0, 0, 260, 22);
      TButton& tel = bar.Add<TButton>();
      tel.SetName("btnTel");
      tel.SetBounds(262, 0, 200, 22);
      // Without a number there is no hotline to show.
      const std::string number = ini.ReadString("Setting", "ServiceTel", "");
      tel.SetCaption("客服热线：" + number);
      tel.SetVisible(!number.empty());
    }
    if (std::string_view(band.control) == "ZxListBar" || std::string_view(band.control) == "DxListBar") {
      TLabel& label = bar.Add<TLabel>();
      label.SetName(std::string(band.control) + "Label");
      label.SetCaption(std::string_view(band.control) == "ZxListBar" ? " 中 线 " : " 短 线 ");
    }
    for (const TMainBarsButton& def : kMainBarsButtons) {
      if (std::string_view(def.bar) != band.control) continue;
      // The button gets the image index before the image exists; the next line adds the image at
      // exactly that index. Small bars pass -1 for no picture.
      TToolButton& button = bar.AddButton(def.group != 0 ? TToolButtonStyle::kCheck : TToolButtonStyle::kButton,
                                          def.caption, look->large ? picture : -1);
      if (look->large) large_images_->Add(MainBarsPicture(picture++));
      button.SetName(MainBarsButtonName(def));
      button.SetTag(def.tag);
      button.SetGrouped(def.group != 0);
      if (def.hint[0] != '\0') button.SetHint(def.hint);
      // Hidden buttons are still created and named, so they can be found, and on a large bar they
      // use up a picture too.
      if (def.hidden) button.SetVisible(false);
      const std::string action = def.action;
      const std::string caption = def.caption;
      const int64_t tag = def.tag;
      button.SetOnClick([this, action, tag, caption](TControl& sender) {
        // Once BindToolButtonActions has bound an action, the action does the work; going on here
        // would run the command a second time.
        if (static_cast<TToolButton&>(sender).Action() != nullptr) return;  // the action runs
        (void)RunToolButtonCommand(action, tag, caption);
      });
    }
  }

  // The toggles with their keys; every flag read now.
  for (const TMainBarsToggle& t : kMainBarsToggles) {
    // A missing key counts as shown, so all bars appear on a first start.
    const bool on = ini.ReadBool(t.section, t.key, true);
    TAction* a = actions_->Find(t.action);
    // An action made elsewhere is reused with its own caption; the table's caption serves only new
    // ones.
    if (a == nullptr) a = &actions_->Add(t.action, t.caption);
    a->SetCategory("DisplayTools");
    const std::string control = t.control;
    if (t.band) {
      band_shown_.emplace_back(control, on);
      if (TCoolBand* band = cool_bar_->FindBand(ToolBarByName(control))) band->SetVisible(on);
      a->SetOnExecute([this, control](TAction&) { ToggleBand(control); });
      // The check mark is read back from band_shown_ on each update, so it follows the flag
      // however that was changed.
      a->SetOnUpdate([this, control](TAction& self) { self.SetChecked(BandShown(control)); });
    } else {
      // Here the action flips its own check mark when it runs, and ApplyToolBarToggle then reads
      // the new state.
      a->SetAutoCheck(true);
      a->SetChecked(on);
      if (TToolBar* bar = ToolBarByName(control)) bar->SetVisible(on);
      const std::string name = t.action;
      a->SetOnExecute([this, name](TAction&) { ApplyToolBarToggle(name); });
    }
  }
  TAction& all = actions_->Find("actAllHideToolBar") != nullptr ? *actions_->Find("actAllHideToolBar")
                                                                 : actions_->Add("actAllHideToolBar", "全部隐藏");
  // Both hide modes go through ToggleHideMode; true stands for the hide-all flag, false for
  // auto-hide. Their check marks come straight from the settings.
  all.SetOnExecute([this](TAction&) { ToggleHideMode(true); });
  all.SetOnUpdate([](TAction& self) { self.SetChecked(GetSysConfig().GetGJL().GetAllHide()); });
  TAction& autohide = actions_->Find("actAutoHideToolBar") != nullptr
                          ? *actions_->Find("actAutoHideToolBar")
                          : actions_->Add("actAutoHideToolBar", "自动隐藏");
  autohide.SetOnExecute([this](TAction&) { ToggleHideMode(false); });
  autohide.SetOnUpdate([](TAction& self) { self.SetChecked(GetSysConfig().GetGJL().GetAutoHideToolBar()); });

  // The pages opened from the tool bar come from settings and open with the
  // desktop's handler (http and https only).
  auto open_page = [](const std::string& url, const char* what) {
    // An empty address is logged just like one that could not be opened.
    if (url.empty() || !OpenDocument(url)) WriteLog(std::string("不能打开网页: ") + what);
  };
  TAction& zod = actions_->Find("actZod") != nullptr ? *actions_->Find("actZod") : actions_->Add("actZod", "Zod");
  zod.SetVisible(false);
  zod.SetOnExecute([open_page](TAction&) {
    open_page(GetSysConfig().IniFile().ReadString("Setting", "ZodPage", ""), "Zod");
  });
  TAction& tips = actions_->Find("actSYJQ") != nullptr ? *actions_->Find("actSYJQ") : actions_->Add("actSYJQ", "使用技巧");
  tips.SetOnExecute([open_page](TAction&) {
    const std::string site = SoftwareSite();
    // TipsPage is a path added to the configured site. Without a site the address stays empty, and
    // open_page only writes the log line.
    open_page(site.empty() ? std::string() : site + GetSysConfig().IniFile().ReadString("Setting", "TipsPage", "/rjsyjq/"),
              "使用技巧");
  });

  toolbar_popup_ = std::make_unique<TPopupMenu>();
  toolbar_popup_->SetName("ToolbarPopupMenu");
  // An action name that is not found is left out of the menu without a message, so the actions
  // have to be made above this point.
  for (const char* action : kMainBarsPopupOrder) {
    const std::string_view name = action;
    if (name.empty()) {
      toolbar_popup_->Items().AddSeparator();
    } else if (name == "*") {
      TMenuItem& item = toolbar_popup_->Items().Add("股票资讯");
      // This entry has no action; choosing it only flips its check mark.
      item.SetAutoCheck(true);
    } else if (TAction* a = actions_->Find(action)) {
      TMenuItem& item = toolbar_popup_->Items().Add(a->Caption());
      item.SetAction(a);
    }
  }
  cool_bar_->SetPopupMenu(toolbar_popup_.get());
  status_bar_->SetOnDblClick([this](TControl&) { StatusBarDoubleClick(); });

  TTimer& timer = Timer("yHideCoolBarTimer");
  timer.SetOnTimer([this] {
    TPoint p{};
    // Where the pointer really is: while a modal dialog shows, the motion
    // over this window does not come to it, and the bar the pointer left
    // would stay drawn until the dialog closed.
    if (TScreen* screen = Screen()) p = screen->PointerPos();
    // The tick comes first because it may show or hide the bar. The inputs stored next then hold
    // the state it left behind, which WakeCoolBarLook compares with.
    CoolBarTimerTick(p);
    cool_look_seen_ = CoolLookInputs(p);
    // The timer turns itself off when the pointer cannot matter, and WakeCoolBarLook turns it on
    // again.
    if (!CoolBarLookGoesOn(p)) Timer("yHideCoolBarTimer").SetEnabled(false);
  });
  // It looks where the pointer is three times a second while the pointer may
  // matter (CoolBarLookGoesOn); its ticks alone run no idle pass.
  SetTimerQuiet(timer, true);
  timer.SetEnabled(true);
  // The band layout is saved with the program's end.
  ShutdownHooks().save_tool_bars = [](TIniFile&) {
    // The form is looked up when the hook runs and not captured, so nothing is saved if there is
    // no main window by then.
    if (TMainFrm* frm = MainForm()) frm->SaveBarLayout();
  };
  // Binding comes after the toggle and page actions were added, so that buttons naming them, such
  // as actZod, find them.
  BindToolButtonActions();
  LoadBarLayout();
  // The shown-flags and the tool-bar toggles hold over a stored layout's
  // visibility (a band shows or hides with its tool bar).
  for (const auto& [control, shown] : band_shown_) {
    if (TCoolBand* band = cool_bar_->FindBand(ToolBarByName(control))) band->SetVisible(shown);
  }
  for (const TMainBarsToggle& t : kMainBarsToggles) {
    // The bands were handled in the loop above; for tool bars the action's check mark is the state
    // to apply.
    if (t.band) continue;
    const TAction* a = actions_->Find(t.action);
    if (TToolBar* bar = ToolBarByName(t.control); bar != nullptr && a != nullptr) bar->SetVisible(a->Checked());
  }
  UpdateNavigationButtons();
}

// Gives each button that has neither tag nor hint the action of its table row. A button whose
// action does not exist keeps its click handler, which looks the command up when pressed.
void TMainFrm::BindToolButtonActions() {
  for (TToolBar* bar : tool_bars_) {
    for (TToolButton* button : bar->Buttons()) {
      // Bound buttons are passed over, so a repeated call only binds the buttons whose actions
      // have been added since.
      if (button->Action() != nullptr) continue;
      for (const TMainBarsButton& def : kMainBarsButtons) {
        // Buttons without a table row, such as those from AddPlateButton, match nothing here and
        // keep the handler they were given.
        if (MainBarsButtonName(def) != button->Name()) continue;
        // Buttons with a Tag run their command with it, and buttons with a
        // hint of their own keep it (an action's caption and hint would
        // replace theirs): they keep their click.
        if (def.tag != 0 || def.hint[0] != '\0') break;
        if (TAction* a = actions_->Find(def.action)) {
          // Binding may carry the action's visibility and caption over to the button. The hidden
          // state is therefore noted first and set again after it.
          const bool hidden = !button->Visible();
          const std::string caption = def.caption;
          button->SetAction(a);
          // The table's caption wins over the action's, except for ActionStockData, whose button
          // keeps the caption the action gives it.
          if (button->Caption() != caption && std::string_view(def.action) != "ActionStockData") {
            button->SetCaption(caption);
          }
          if (hidden) button->SetVisible(false);
        }
        break;
      }
    }
  }
}

// Tries the action, then a main command, then a menu row, and tells the user when none of them
// exists. A button with a tag goes straight to the main command: for "上证180", IndexChart receives
// 490010 and opens that chart.
bool TMainFrm::RunToolButtonCommand(const std::string& name, int64_t tag, const std::string& caption) {
  if (tag == 0) {
    TAction* a = actions_->Find(name);
    // The action's own answer is returned, so a false from it does not lead to the other lookups.
    // An action without a handler counts as absent.
    if (a != nullptr && a->HasOnExecute()) return a->Execute();
  }
  if (MainMenuRunByName(name, tag)) return true;
  if (tag == 0) {
    const auto rows = MainMenuRows();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      // A submenu row has nothing to run, so the search goes on past it.
      if (rows[i].name == name && rows[i].cmd != TMenuCmd::kSubmenu) {
        RunMainMenuRow(i);
        return true;
      }
    }
  }
  ShowFeatureNotAvailable(caption, TFeatureCaller::kUser);
  return false;
}

// Answers whether RunToolButtonCommand would find something to run for the name, without running
// it. The sources are asked in the same order: action, main command, menu row.
bool TMainFrm::CommandRuns(std::string_view name) const {
  if (const TAction* a = actions_->Find(std::string(name)); a != nullptr && a->HasOnExecute()) return true;
  if (FindMainCommand(name) != nullptr) return true;
  for (const TMainMenuRow& r : MainMenuRows()) {
    if (r.name != name) continue;
    // An entry that hands over to another part's command runs only when
    // that part registered it (above); a menu of the bar runs nothing.
    return r.cmd != TMenuCmd::kSubmenu && r.cmd != TMenuCmd::kByName && r.cmd != TMenuCmd::kNone;
  }
  return false;
}

// Lists commands that the buttons, menu and keys name but nothing carries out. Each entry is the
// place and the command, such as "button ToolBar1/自选股 MyStock". It is complete only if called
// after the other parts have registered their commands.
std::vector<std::string> TMainFrm::CommandsNotRegistered() const {
  std::vector<std::string> missing;
  auto need = [&](std::string_view where, std::string_view name) {
    if (!CommandRuns(name)) missing.push_back(std::string(where) + " " + std::string(name));
  };
  for (const TMainBarsButton& def : kMainBarsButtons) {
    // A hidden button cannot be pressed, so its command may be missing.
    if (!def.hidden) need(std::string("button ") + def.bar + "/" + def.caption, def.action);
  }
  for (const TMainMenuRow& r : MainMenuRows()) {
    // An entry with an action runs it; one without runs by its own name.
    if (r.cmd == TMenuCmd::kByName && (r.flags & kMenuRowHidden) == 0) {
      need(std::string("menu ") + r.name, r.action != nullptr ? r.action : r.name);
    }
    // These rows depend on the one shared command BoardList, so if it is missing each of them is
    // reported.
    if (r.cmd == TMenuCmd::kBoardList) need(std::string("menu ") + r.name, "BoardList");
  }
  for (std::string_view name : KeyCommandNames()) need("key", name);
  return missing;
}

// Returns null for an unknown name and also before BuildCoolBar has filled the list.
TToolBar* TMainFrm::ToolBarByName(std::string_view name) const {
  for (TToolBar* bar : tool_bars_) {
    if (bar->Name() == name) return bar;
  }
  return nullptr;
}

// Takes the full name made by MainBarsButtonName, for example tbtn_IndexChart_399001.
TToolButton* TMainFrm::ToolButtonByName(std::string_view name) const {
  for (TToolBar* bar : tool_bars_) {
    for (TToolButton* button : bar->Buttons()) {
      if (button->Name() == name) return button;
    }
  }
  return nullptr;
}

TToolButton& TMainFrm::AddPlateButton(bool user, const std::string& caption, int64_t tag, std::function<void()> run) {
  // BuildCoolBar must have run, because the bar is used without a test for null.
  TToolBar& bar = *ToolBarByName(user ? "MyStockKindBar" : "tlbXTBK");
  TToolButton& button = bar.AddButton(TToolButtonStyle::kButton, caption);
  button.SetTag(tag);
  // The button takes over the callback; an empty one makes a button that does nothing.
  button.SetOnClick([run = std::move(run)](TControl&) {
    if (run) run();
  });
  return button;
}

// ---- toggles -----------------------------------------------------------------------------------------

bool TMainFrm::BandShown(std::string_view control) const {
  // A control without a band toggle has no flag and counts as not shown.
  for (const auto& [name, shown] : band_shown_) {
    if (name == control) return shown;
  }
  return false;
}

// Turns the stored flag around, applies it to the band and saves it at once. Names of tool-bar
// toggles are ignored here, as ApplyToolBarToggle handles them.
void TMainFrm::ToggleBand(std::string_view control) {
  const TMainBarsToggle* t = MainBarsToggleOf(control, false);
  if (t == nullptr || !t->band) return;
  bool* flag = nullptr;
  for (auto& [name, shown] : band_shown_) {
    if (name == control) flag = &shown;
  }
  if (flag == nullptr) return;
  if (control == "MyStockKindBar") plate_band_auto_hidden_ = false;  // the user's choice from now on
  if (TCoolBand* band = cool_bar_->FindBand(ToolBarByName(control))) {
    // Read before the band is shown, because showing it can change the widths in its row.
    const int w = band->Width();
    // The new state comes from the flag and not from the band, and the flag is then read back, so
    // it holds what the band really did.
    band->SetVisible(!*flag);
    *flag = band->Visible();
    // Applies when the band has just appeared second and on the same row as the first. If the
    // first band is 1306 wide and this one 260, the first shrinks to 1046 and this one keeps its
    // 260.
    if (control == "ToolBar2" && *flag && band->Index() == 1 && !band->Break()) {
      // The band before gives up the shown band's width.
      TCoolBand* first = cool_bar_->Band(0);
      first->SetWidth(first->Width() - w);
      band->SetWidth(w);
    }
  }
  GetSysConfig().IniFile().WriteBool(t->section, t->key, *flag);
}

// Called after the action has flipped its check mark; it brings the bar in line with the mark and
// stores it. A band toggle or an unknown action is ignored.
void TMainFrm::ApplyToolBarToggle(std::string_view action) {
  const TMainBarsToggle* t = MainBarsToggleOf(action, true);
  TAction* a = actions_->Find(std::string(action));
  if (t == nullptr || t->band || a == nullptr) return;
  if (TToolBar* bar = ToolBarByName(t->control)) bar->SetVisible(a->Checked());
  GetSysConfig().IniFile().WriteBool(t->section, t->key, a->Checked());
}

bool TMainFrm::HiddenMode() const { return GetSysConfig().GetGJL().IsToolBarHidden(); }

// Turns one of the two flags around and leaves the other alone. The bar then follows HiddenMode,
// which is asked only after the change.
void TMainFrm::ToggleHideMode(bool all) {
  TConfigItem_GJL& gjl = GetSysConfig().GetGJL();
  if (all) {
    gjl.SetAllHide(!gjl.GetAllHide());
  } else {
    gjl.SetAutoHideToolBar(!gjl.GetAutoHideToolBar());
  }
  if (HiddenMode()) {
    cool_bar_->SetVisible(false);
    // Without alignment the hidden bar takes no part in the layout, and CoolBarCursorRule can
    // later lay it over the contents.
    cool_bar_->SetAlign(TAlign::kNone);
  } else {
    // The top is set before the alignment, because top-aligned controls stack by their Top;
    // otherwise the bar could end up above the menu.
    if (menu_->Bar() != nullptr) cool_bar_->SetTop(menu_->Bar()->Top() + menu_->Bar()->Height());
    cool_bar_->SetAlign(TAlign::kTop);
    cool_bar_->SetVisible(true);
  }
}

void TMainFrm::HideCoolBarInHiddenMode() {
  // The test for null is needed because Resize calls this, and a resize can come before
  // BuildCoolBar has made the bar.
  if (cool_bar_ == nullptr || !HiddenMode() || !cool_bar_->Visible()) return;
  cool_bar_->SetVisible(false);
  cool_bar_->SetAlign(TAlign::kNone);
}

void TMainFrm::Resize() {
  TForm::Resize();
  // A resize in a hidden mode also puts away a bar that the pointer had brought up.
  HideCoolBarInHiddenMode();
}

// ---- auto-hide ---------------------------------------------------------------------------------------

void TMainFrm::CoolBarTimerTick(TPoint screen) {
  // The flag is cleared before the dialog opens, so the first-tick part cannot run twice.
  // license_shown_ is set even when the settings turn the disclaimer off.
  if (first_cool_tick_) {
    first_cool_tick_ = false;
    license_shown_ = true;
    if (StartupSettings().display_license) {
      TTimer& timer = Timer("yHideCoolBarTimer");
      timer.SetEnabled(false);
      // ShowModal returns only when the dialog closes, and events go on meanwhile. The stopped
      // timer keeps ticks away, and this flag keeps WakeCoolBarLook from starting it again.
      cool_look_held_ = true;
      try {
        if (std::unique_ptr<TCustomForm> frm = MakeForm("TLicenseFrm")) (void)frm->ShowModal();
      } catch (const std::exception& e) {
        // A failing dialog is only logged, so that the flag and the timer are still restored
        // below.
        WriteLog(std::string("TLicenseFrm ") + e.what());
      }
      cool_look_held_ = false;
      timer.SetEnabled(true);
    }
  }
  // The window manager draws the caption: the strip just above the window
  // counts as the caption, and the pointer there or over our menu bar shows
  // the hidden bar.
  const bool over_caption = screen.y < Top() && screen.y >= Top() - kMainBarsCaptionZone && screen.x >= Left() &&
                            screen.x < Left() + Width();
  bool over_menu = over_caption;
  if (TControl* bar = menu_->Bar()) {
    const TPoint local = bar->ScreenToClient(screen);
    over_menu = over_menu || (bar->Visible() && local.x >= 0 && local.y >= 0 && local.x < bar->Width() &&
                              local.y < bar->Height());
  }
  if (over_menu) {
    // Over the caption or menu the bar may only appear, never hide, so the tick ends here.
    CoolBarCursorRule(screen, true);
    return;
  }
  if (!HiddenMode() || !cool_bar_->Visible()) return;
  // Leaving the window on any side hides the bar at once, without the margin used inside it.
  if (screen.y < Top() || screen.y > Top() + Height() || screen.x < Left() || screen.x > Left() + Width()) {
    cool_bar_->SetVisible(false);
    return;
  }
  // With a bar 60 high the pointer may go down to 65 in the bar's coordinates; at 66 the bar is
  // hidden.
  if (cool_bar_->ScreenToClient(screen).y > cool_bar_->Height() + kMainBarsHideMargin) cool_bar_->SetVisible(false);
}

// Tells whether the timer has to keep ticking: until the first tick has run, and in a hidden mode
// while the bar is visible or the pointer is over the caption strip. With the bars shown normally
// there is nothing to watch.
bool TMainFrm::CoolBarLookGoesOn(TPoint screen) const {
  if (first_cool_tick_) return true;
  if (!HiddenMode()) return false;
  if (cool_bar_->Visible()) return true;
  return screen.y < Top() && screen.y >= Top() - kMainBarsCaptionZone && screen.x >= Left() &&
         screen.x < Left() + Width();
}

// Gathers what the tick's decision rests on: the pointer, the window's bounds, both hide flags,
// and the bar's visibility and height. A new condition in CoolBarTimerTick needs its input added
// here, or a change in it would not wake the timer.
std::array<int, 10> TMainFrm::CoolLookInputs(TPoint screen) const {
  const TConfigItem_GJL& gjl = GetSysConfig().GetGJL();
  return {screen.x, screen.y, Left(), Top(), Width(), Height(), gjl.GetAutoHideToolBar() ? 1 : 0,
          gjl.GetAllHide() ? 1 : 0, cool_bar_->Visible() ? 1 : 0, cool_bar_->Height()};
}

// Starts the timer again if a tick could have something to do. It does nothing before the window's
// first show, while the disclaimer is open, or when the first tick is over and no hide mode is on.
void TMainFrm::WakeCoolBarLook() {
  if (awaiting_first_show_ || cool_look_held_ || (!first_cool_tick_ && !HiddenMode())) return;
  TTimer& timer = Timer("yHideCoolBarTimer");
  if (timer.Enabled()) return;
  const TPoint p = Screen() != nullptr ? Screen()->PointerPos() : TPoint{};
  // If none of the inputs changed since the last tick, another one would come to the same result.
  // The first tick has nothing to compare with and always goes on.
  if (!first_cool_tick_ && CoolLookInputs(p) == cool_look_seen_) return;
  timer.SetEnabled(true);
}

// Brings up or puts away the bar in auto-hide mode. With hide-all on it does nothing, so the bar
// stays hidden even with the pointer over the menu.
void TMainFrm::CoolBarCursorRule(TPoint screen, bool over_menu) {
  const TConfigItem_GJL& gjl = GetSysConfig().GetGJL();
  if (!gjl.GetAutoHideToolBar() || gjl.GetAllHide()) return;
  if (over_menu) {
    if (!cool_bar_->Visible()) {
      cool_bar_->SetAlign(TAlign::kNone);
      // An unaligned bar no longer follows the window's width, so it is stretched to the client
      // width each time it appears.
      cool_bar_->SetBounds(0, cool_bar_->Top(), ClientWidth(), cool_bar_->Height());
      cool_bar_->SetVisible(true);
      // The bar now overlaps the contents below the menu and would otherwise be drawn behind them.
      cool_bar_->BringToFront();
    }
    return;
  }
  // Uses the same margin as the timer tick, so both hide the bar at the same pointer position.
  if (cool_bar_->Visible() && cool_bar_->ScreenToClient(screen).y > cool_bar_->Height() + kMainBarsHideMargin) {
    cool_bar_->SetVisible(false);
  }
}

// ---- navigation and the rest ------------------------------------------------------------------------

bool IsSignalToolButton(const TControl* control) {
  // A null control or one of another kind gives null from the cast and so false. The button is
  // recognised by the name of its bar, which therefore must not change on its own.
  const auto* button = dynamic_cast<const TToolButton*>(control);
  return button != nullptr && button->Parent() != nullptr && button->Parent()->Name() == "tlbZNJG";
}

void TMainFrm::StatusBarDoubleClick() {
  // The status window the run made after this window (Forms.h).
  if (const TDownLoadStatusFrm* status = TDownLoadStatusFrm::Current()) {
    // A double click shows the window if it is hidden and hides it if it is visible.
    ShowDownloadStatusWindow(!status->Visible());
    return;
  }
  WriteLog("下载状态窗口未建立");
}

void TMainFrm::LoadBarLayout() {
  // The adapter lets the settings code read and write the bands of this cool bar.
  TCoolBandsOf<TCoolBar> bands(*cool_bar_);
  try {
    LoadCoolBarLayout(GetSysConfig(), "CoolBar", bands);
  } catch (const std::exception& e) {
    // A layout that cannot be read is logged and the window still opens, with the bands as they
    // are at that point.
    WriteLog(std::string("工具栏布局不能读取：") + e.what());
  }
}

void TMainFrm::SaveBarLayout() {
  // Uses the same "CoolBar" name as LoadBarLayout, so the next start finds what is saved here.
  // Errors are not caught but go to the caller.
  TCoolBandsOf<TCoolBar> bands(*cool_bar_);
  SaveCoolBarLayout(GetSysConfig(), "CoolBar", bands);
}

}  // namespace qa::app
