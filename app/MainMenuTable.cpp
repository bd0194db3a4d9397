/*
 * Holds the main menu and the action list as constant rows, and keeps the registry through which
 * other units attach code to a command name. The rows are pure data: readers get them as spans,
 * and the category, auto-check and hidden lookups answer questions about an action by its name.
 * The registry is the one mutable state here; SetMainCommand writes it and FindMainCommand reads
 * it, so a command has to be registered before the lookup that needs it. The remaining functions
 * stand apart from that data: a recursive menu search by name, a generator of two-byte codes, and
 * a joiner of site base and path.
 */
#include "app/MainMenuTable.h"

#include <map>

#include "platform/gfx/Menus.h"

namespace qa::app {
namespace {

using MainMenuTableCmd = TMenuCmd;
// These constants are plain aliases, so a row stores the TMenuCmd enumerator itself and code may
// compare it with either spelling. A kSubmenu row does not have to be followed by children:
// mGridStyle, for instance, is the last row of its menu and the next row is back at depth 0, so a
// reader of the table must accept a submenu that is empty.
constexpr MainMenuTableCmd kMmtSub = MainMenuTableCmd::kSubmenu;
constexpr MainMenuTableCmd kMmtNone = MainMenuTableCmd::kNone;
// The row's n is the view mode: 3 for mMultiImage4, 4 for mMultiImage9 and 9 for mniStockPool.
// These numbers are not positions in the menu, so moving a row must leave its n alone.
constexpr MainMenuTableCmd kMmtView = MainMenuTableCmd::kViewMode;
// The row names no function, so the link to the code that runs is the spelling of its action or
// name. Renaming either one here without renaming the handler or the SetMainCommand registration
// breaks that link, and the compiler cannot notice it.
constexpr MainMenuTableCmd kMmtName = MainMenuTableCmd::kByName;
// Rows of this kind keep n at 0 and are told apart by their Tag alone, for example 1 for
// mStockClass and 3 for mSzStockA. One registered command serves them all, so a new board row
// needs its own Tag.
constexpr MainMenuTableCmd kMmtBoard = MainMenuTableCmd::kBoardList;
// The text must match the name of a form class exactly. Two rows may share one form: mniDYWQ_GLTJ2
// and mniDYWQ_GLTJ both carry TFrmDYWQ_ZDFBL_TJ under different entry names.
constexpr MainMenuTableCmd kMmtModal = MainMenuTableCmd::kModal;
constexpr MainMenuTableCmd kMmtSearch = MainMenuTableCmd::kSearchDialog;
// This kind also decides the category of an action. MainActionCategory searches the menu rows for
// it, so giving a row this kind, or taking it away, can move the action between "DYWQ" and "Tool"
// as well as change what it runs.
constexpr MainMenuTableCmd kMmtSignal = MainMenuTableCmd::kSignalResult;
constexpr MainMenuTableCmd kMmtRecommend = MainMenuTableCmd::kRecommend;
constexpr MainMenuTableCmd kMmtOnline = MainMenuTableCmd::kOnlineSearch;
constexpr MainMenuTableCmd kMmtResult = MainMenuTableCmd::kResultOp;
constexpr MainMenuTableCmd kMmtPool = MainMenuTableCmd::kWebPool;
constexpr MainMenuTableCmd kMmtBrowser = MainMenuTableCmd::kBrowser;
constexpr MainMenuTableCmd kMmtWeb = MainMenuTableCmd::kWebWindow;
constexpr MainMenuTableCmd kMmtOwn = MainMenuTableCmd::kOwn;
// Flags are single bits joined with |, so they must be tested with & and not with ==. The row
// mMultiImage9, for example, holds kMenuRowF9 | kMenuRowRadio, which is 4 + 8 = 12. A hidden menu
// does not repeat the bit on its children: mInnerTools has it while its first entry N29 has flags
// 0, so a row's own flags do not tell whether a parent is hidden.
constexpr uint8_t kMmtHid = kMenuRowHidden;

// depth, caption, name, action, command, n, text, Tag, flags
constexpr TMainMenuRow kMainMenuTableRows[] = {
    {0, "股票类别", "mClass", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "短线", "N67", "ActionShortLine", kMmtOwn, 0, nullptr, 0, 0},
    {1, "中线", "N68", "ActionMiddleLine", kMmtOwn, 0, nullptr, 0, 0},
    {1, "自选股", "mMyStock", "MyStock", kMmtName, 0, nullptr, 0, 0},
    {1, "系统板块", "mSysStockKind", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "上海指数板块", "mSysStockKind_SHZS", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "深圳指数板块", "mSysStockKind_SZZS", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "行业板块", "mSysStockKind_HY", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "地区板块", "mSysStockKind_DQ", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "其他板块", "mSysStockKind_QT", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "沪深300板块", "mSysStockKind_HS300", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "自定义板块", "mMyStockKind", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "A股", "mniA1", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "沪深A股", "mAllStockA", nullptr, kMmtBoard, 0, nullptr, 11, 0},
    {2, "上海A股", "mStockClass", nullptr, kMmtBoard, 0, nullptr, 1, 0},
    {2, "深圳A股", "mSzStockA", nullptr, kMmtBoard, 0, nullptr, 3, 0},
    {2, "北证A股", "mBjStockA", nullptr, kMmtBoard, 0, nullptr, 5, 0},
    {1, "B股", "mniB1", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "上海B股", "mShStockB", nullptr, kMmtBoard, 0, nullptr, 2, 0},
    {2, "深圳B股", "mSzStockB", nullptr, kMmtBoard, 0, nullptr, 4, 0},
    {2, "沪深B股", "mAllStockB", nullptr, kMmtBoard, 0, nullptr, 22, 0},
    {1, "基金", "mniFund", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "上海基金", "mShFund", nullptr, kMmtBoard, 0, nullptr, 7, 0},
    {2, "深圳基金", "mSzFund", nullptr, kMmtBoard, 0, nullptr, 8, 0},
    {2, "全部基金", "mAllFund", nullptr, kMmtBoard, 0, nullptr, 54, 0},
    {1, "指数", "mniZS", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "上海指数", "N36", nullptr, kMmtBoard, 0, nullptr, 51, 0},
    {2, "深圳指数", "N40", nullptr, kMmtBoard, 0, nullptr, 52, 0},
    {2, "板块指数", "mniBKZS", nullptr, kMmtBoard, 0, nullptr, 56, 0},
    {2, "全部指数", "N41", nullptr, kMmtBoard, 0, nullptr, 50, 0},
    {1, "其它", "mniOther", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "科创板CDR", "mniStock_KCB_CDR", nullptr, kMmtBoard, 0, nullptr, 58, 0},
    {2, "融资融券", "mniStockList_RZRQ", nullptr, kMmtName, 0, nullptr, 0, 0},
    {2, "港股", "mStockHK", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {3, "香港指数", "mStockZS_HK", nullptr, kMmtBoard, 0, nullptr, 201, 0},
    {3, "香港主板", "mStockZB_HK", nullptr, kMmtBoard, 0, nullptr, 202, 0},
    {3, "香港创业板", "mStockCYB_HK", nullptr, kMmtBoard, 0, nullptr, 203, 0},
    {2, "美股", "mStockUS", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {3, "美股指数", "mStockZS_US", nullptr, kMmtBoard, 0, nullptr, 210, 0},
    {3, "纽交所NYSE", "mStockNYSE_US", nullptr, kMmtBoard, 0, nullptr, 211, 0},
    {3, "纳斯达克NASDAQ", "mStockNASDAQ_US", nullptr, kMmtBoard, 0, nullptr, 212, 0},
    {3, "美交所AMEX", "mStockAMEX_US", nullptr, kMmtBoard, 0, nullptr, 213, 0},
    {2, "全球指数", "mStockQQ", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {3, "全球股市", "mStockZS_QQ", nullptr, kMmtBoard, 0, nullptr, 220, 0},
    {3, "亚洲股市", "mStockZS_YZ", nullptr, kMmtBoard, 0, nullptr, 221, 0},
    {3, "欧洲股市", "mStockZS_OZ", nullptr, kMmtBoard, 0, nullptr, 222, 0},
    {3, "美洲股市", "mStockZS_MZ", nullptr, kMmtBoard, 0, nullptr, 223, 0},
    {3, "澳洲股市", "mStockZS_AZ", nullptr, kMmtBoard, 0, nullptr, 224, 0},
    {3, "其它指数", "mStockZS_QT", nullptr, kMmtBoard, 0, nullptr, 225, 0},
    {1, "科创板", "mniStock_KCB", nullptr, kMmtBoard, 0, nullptr, 57, 0},
    {1, "创业板", "mStockCYB", nullptr, kMmtBoard, 0, nullptr, 53, 0},
    {1, "可转债", "mniKZQ", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "上海可转债", "mniKZQ_SH", nullptr, kMmtBoard, 0, nullptr, 59, 0},
    {2, "深圳可转债", "mniKZQ_SZ", nullptr, kMmtBoard, 0, nullptr, 60, 0},
    {2, "全部可转债", "mniKZQ_SH_SZ", nullptr, kMmtBoard, 0, nullptr, 61, 0},
    {1, "全部股票", "mAllStock", nullptr, kMmtBoard, 0, nullptr, 100, 0},
    {1, "导出股票列表", "mExportStockList", "ActionExportStockList", kMmtName, 0, nullptr, 0, 0},
    {1, "导入股票列表", "mImportStockList", "ActionImportStockList", kMmtName, 0, nullptr, 0, 0},
    {1, "导出股票数据", "mExportStockData", nullptr, kMmtName, 0, nullptr, 0, 0},

    {0, "中线列表", "mZxList", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "澜岳中线买入信号股票列表", "mZxBuySignal", nullptr, kMmtName, 0, nullptr, 0, 0},
    {1, "澜岳中线卖出信号股票列表", "mZxSaleSignal", nullptr, kMmtName, 1, nullptr, 0, 0},
    {1, "澜岳中线上升趋势股票列表", "mZxUpList", nullptr, kMmtName, 2, nullptr, 0, 0},
    {1, "澜岳中线下降趋势股票列表", "mZxDownList", nullptr, kMmtName, 3, nullptr, 0, 0},
    {1, "澜岳中线趋势组合查询列表", "mZxTrendQuery", nullptr, kMmtName, 0, nullptr, 0, 0},
    {1, "澜岳中线买入信号预览列表", "mZxForecastBuySignal", nullptr, kMmtName, 0, nullptr, 0, 0},
    {1, "澜岳中线卖出信号预览列表", "mZxForecastSaleSignal", nullptr, kMmtName, 0, nullptr, 0, 0},
    {1, "澜岳中线趋势价格查询列表", "mZxTrendPriceQuery", nullptr, kMmtName, 0, nullptr, 0, 0},

    {0, "短线列表", "mDxList", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "澜岳短线买入信号股票列表", "mDxBuySignal", nullptr, kMmtName, 4, nullptr, 0, 0},
    {1, "澜岳短线卖出信号股票列表", "mDxSaleSignal", nullptr, kMmtName, 5, nullptr, 0, 0},
    {1, "澜岳短线上升趋势股票列表", "mDxUpList", nullptr, kMmtName, 6, nullptr, 0, 0},
    {1, "澜岳短线下降趋势股票列表", "mDxDownList", nullptr, kMmtName, 7, nullptr, 0, 0},
    {1, "澜岳短线趋势组合查询列表", "mDxTrendQuery", nullptr, kMmtName, 0, nullptr, 0, 0},
    {1, "澜岳短线买入信号预览列表", "mDxForecastBuySignal", nullptr, kMmtName, 0, nullptr, 0, 0},
    {1, "澜岳短线卖出信号预览列表", "mDxForecastSaleSignal", nullptr, kMmtName, 0, nullptr, 0, 0},

    {0, "信号搜索", "mniSignalSearch", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "中线短线同时买入信号股票搜索", "mZxDxBuyList", nullptr, kMmtName, 8, nullptr, 0, 0},
    {1, "中线短线同时卖出信号股票搜索", "mZxDxSaleList", nullptr, kMmtName, 9, nullptr, 0, 0},
    {1, "中线短线同时上升趋势股票搜索", "mZxDxUpList", nullptr, kMmtName, 10, nullptr, 0, 0},
    {1, "中线短线同时下降趋势股票搜索", "mZxDxDownList", nullptr, kMmtName, 11, nullptr, 0, 0},
    {1, "短线强势区域股票搜索", "mniStockSeek_DX_QS", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "短线超跌区域股票搜索", "mniStockSeek_DX_RS", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "搜一(域加级别5级以上信号股票搜索)", "mRegionLevelSignalSearch", "ActionSearch1", kMmtName, 0, nullptr, 0, 0},
    {1, "搜二(实时域加级别5级以上股票搜索)", "mRtRegionLevelSignalSearch", "ActionSearch2", kMmtResult, 0, "RegionLevel", 0, 0},
    {1, "dezav", "mniStockPool", "actBZT", kMmtView, 9, nullptr, 0, 0},
    {1, "dezav列表", "mStockList_BZT_2", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "碧波通宝", "mniDYWQ", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "高点列表", "mStockList_H", nullptr, kMmtName, 0, nullptr, 0, 0},
    {2, "低点列表", "mStockList_L", nullptr, kMmtName, 0, nullptr, 0, 0},
    {2, "高点搜索(基本)", "N1111", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {3, "日", "mBaseSearch_H_D", nullptr, kMmtName, 0, nullptr, 0, 0},
    {3, "周", "mBaseSearch_H_W", nullptr, kMmtName, 0, nullptr, 0, 0},
    {3, "月", "mBaseSearch_H_M", nullptr, kMmtName, 0, nullptr, 0, 0},
    {3, "自定义", "mBaseSearch_H_ZDY", nullptr, kMmtName, 0, nullptr, 0, 0},
    {2, "低点搜索(基本)", "N1112", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {3, "日", "mBaseSearch_L_D", nullptr, kMmtName, 0, nullptr, 0, 0},
    {3, "周", "mBaseSearch_L_W", nullptr, kMmtName, 0, nullptr, 0, 0},
    {3, "月", "mBaseSearch_L_M", nullptr, kMmtName, 0, nullptr, 0, 0},
    {3, "自定义", "mBaseSearch_L_ZDY", nullptr, kMmtName, 0, nullptr, 0, 0},
    {2, "高点搜索(高级)", "mAdvanceSearch_H", nullptr, kMmtName, 0, nullptr, 0, 0},
    {2, "低点搜索(高级)", "mAdvanceSearch_L", nullptr, kMmtName, 0, nullptr, 0, 0},

    {0, "视图(&V)", "mView", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "一图", "mOneImage", nullptr, kMmtName, 1, nullptr, 0, 0},
    {1, "二图", "mTwoImage", nullptr, kMmtName, 2, nullptr, 0, 0},
    {1, "三图", "mThreeImage", nullptr, kMmtName, 3, nullptr, 0, 0},
    {1, "四图", "mFourImage", nullptr, kMmtName, 4, nullptr, 0, 0},
    {1, "五图", "mFiveImage", nullptr, kMmtName, 5, nullptr, 0, 0},
    {1, "股票列表", "mTableList", nullptr, kMmtOwn, 0, nullptr, 0, kMenuRowF1 | kMenuRowRadio},
    {1, "多股同列-4图", "mMultiImage4", nullptr, kMmtView, 3, nullptr, 0, kMenuRowRadio},
    {1, "多股同列-9图", "mMultiImage9", nullptr, kMmtView, 4, nullptr, 0, kMenuRowF9 | kMenuRowRadio},
    {1, "颜色设置...", "mColorSet", nullptr, kMmtName, 0, nullptr, 0, 0},
    {1, "图形时间跨度...", "mTimeLength", nullptr, kMmtName, 0, nullptr, 0, 0},
    {1, "澜岳信号设置...", "mQaOptionSetup", nullptr, kMmtModal, 0, "TQaOptionSetupFrm", 0, 0},
    {1, "工具条显示", "N27", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "常用工具", "mDisplayToolbar", "ActionDisplayToolbar", kMmtName, 0, nullptr, 0, 0},
    {2, "复权工具", "N9", "ActionDisplayFuQuan", kMmtName, 0, nullptr, 0, 0},
    {2, "日期标题", "mDisplayDateTitle", "ActionDisplayDateTitle", kMmtName, 0, nullptr, 0, 0},
    {2, "股票类别", "mDisplayStockClass", "ActionDisplayStockClass", kMmtName, 0, nullptr, 0, 0},
    {2, "系统板块", "mniXTBK", "actXTBK", kMmtName, 0, nullptr, 0, 0},
    {2, "视图设置", "mDisplayViewBar", "ActionDisplayViewBar", kMmtName, 0, nullptr, 0, 0},
    {2, "基本工具", "mniJBGJ", "actJBGJ", kMmtName, 0, nullptr, 0, 0},
    {2, "中线列表", "mDisplayZxListBar", "ActionDisplayZxListBar", kMmtName, 0, nullptr, 0, 0},
    {2, "短线列表", "mDisplayDxListBar", "ActionDisplayDxListBar", kMmtName, 0, nullptr, 0, 0},
    {2, "dozu", "mniRODO", "actRODO", kMmtName, 0, nullptr, 0, 0},
    {2, "股票推荐", "mniGPTJ", "actGPTJ", kMmtName, 0, nullptr, 0, 0},
    {2, "股票搜索", "mniGPSS", "actGPSS", kMmtName, 0, nullptr, 0, 0},
    {2, "子午线", "mniZWX", "actZWX", kMmtName, 0, nullptr, 0, 0},
    {2, "大搜索", "mniJXSS", "actJXSS", kMmtName, 0, nullptr, 0, 0},
    {2, "特色栏目", "mniTSLM2", "actTSLM", kMmtName, 0, nullptr, 0, 0},
    {2, "智能荐股", "actZNJG1", "actZNJG", kMmtName, 0, nullptr, 0, 0},
    {2, "高级云搜索", "mniYSS", "actYSS", kMmtName, 0, nullptr, 0, 0},
    {2, "自定义板块", "N95", "ActionDisplayMyStockKindBar", kMmtName, 0, nullptr, 0, 0},
    {2, "自动隐藏", "N49", "actAutoHideToolBar", kMmtName, 0, nullptr, 0, 0},
    {2, "全部隐藏", "mniAllHideToolBar", "actAllHideToolBar", kMmtName, 0, nullptr, 0, 0},
    {1, "悬浮窗口", "mniXFCK", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "机会锦囊", "mniJHJN", nullptr, kMmtOwn, 0, nullptr, 0, kMenuRowCheck},
    {2, "智能荐股", "mniZNJG_XFC", nullptr, kMmtOwn, 0, nullptr, 0, kMenuRowCheck},
    {1, "显示数据下载信息", "mDisplayDownLoadMsg", nullptr, kMmtName, 0, nullptr, 0, 0},
    {1, "版面管理", "mGridStyleDelete", nullptr, kMmtName, 0, nullptr, 0, 0},
    {1, "版面设置", "N157", nullptr, kMmtOwn, 0, nullptr, 0, 0},
    {1, "版面列表", "mGridStyle", nullptr, kMmtSub, 0, nullptr, 0, 0},

    {0, "工具(&T)", "mTools", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "盈亏计算", "mniYKJS", "actYKJS", kMmtSearch, 0, "TCalFrm", 0, 0},
    {1, "计算器", "mCalculator", "actJSQ", kMmtOwn, 0, nullptr, 0, 0},
    {1, "增值服务", "mniZZFW", "actZZFW", kMmtOwn, 0, nullptr, 0, kMmtHid},
    {1, "大搜索", "mniTool_JX", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "创新高", "mniCXG", "actCXG", kMmtOnline, 0, nullptr, 0, 0},
    {2, "根搜索", "mniGSS", "actGSS", kMmtSignal, 85, nullptr, 0, 0},
    {2, "牛根搜索", "mniNGSS", "actNGSS", kMmtSignal, 117, nullptr, 0, 0},
    {2, "连续上涨", "mniLXSZ", "actLXSZ", kMmtOnline, 2, nullptr, 0, 0},
    {2, "连续下跌", "mniLXXD", "actLXXD", kMmtOnline, 1, nullptr, 0, 0},
    {2, "涨停次数", "mniGPZT_CS", "actGPZT_CS", kMmtRecommend, 1, "TFrmGPZT_CS", 0, 0},
    {2, "viza(桦总)", "mniBWSS_LZ", "actBWSS_LZ", kMmtSignal, 130, nullptr, 0, 0},
    {2, "子午线队列云搜索(在线)", "mniZWX_DLYSS_ZX", "actZWX_DLYSS_ZX", kMmtRecommend, 1, "TFrmZWX_DLYSS_ZX", 0, 0},
    {2, "均线搜索", "mniSearch_JX", "actSearch_JX", kMmtName, 0, nullptr, 0, 0},
    {1, "子午线", "mniTool_ZWX", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "子午线云搜索", "mniZWX_YSS", "actZWX_YSS", kMmtSearch, 1, "TFrmZWX_YSS", 0, 0},
    {2, "子午线基准值搜索", "mniZWX_JZZ", "actZWX_JZZ", kMmtSearch, 1, "TFrmZWX_JZZ", 0, 0},
    {2, "子午线队列云搜索", "mniZWX_DLYSS", "actZWX_DLYSS", kMmtSearch, 1, "TFrmZWX_DLYSS", 0, 0},
    {2, "子午线渐次抬高云搜索", "mniZWX_JCTG", "actZWX_JCTG", kMmtSearch, 1, "TFrmZWX_JCTG", 0, 0},
    {2, "子午线自定义队列云搜索", "mniZWX_ZDY_DLYSS", "actZWX_ZDY_DLYSS", kMmtSearch, 0, "TFrmZWX_ZDY_DLYSS", 0, 0},
    {2, "子午线数据输出", "mniZWX_SJSC", "actZWX_SJSC", kMmtSearch, 0, "TFrmZWX_SJSC", 0, 0},
    {1, "澜岳荐股", "mniTool_JG", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "荐股信号汇总", "mniJGTJ", nullptr, kMmtRecommend, 0, "TFrmJGTJ", 0, 0},
    {2, "智能马", "mniZNM", "actZNM", kMmtSignal, 54, nullptr, 0, 0},
    {2, "找涨停", "mniZZT", "actZZT", kMmtSignal, 62, nullptr, 0, 0},
    {2, "抓大牛", "mniZDN", "actZDN", kMmtSignal, 67, nullptr, 0, 0},
    {2, "激进快枪", "mniJJKQ", "actJJKQ", kMmtSignal, 55, nullptr, 0, 0},
    {2, "出手就有", "mniCSJY", "actCSJY", kMmtSignal, 56, nullptr, 0, 0},
    {2, "红霞满天", "mniHXMT", "actHXMT", kMmtSignal, 57, nullptr, 0, 0},
    {2, "潜龙在渊", "mniQLZY", "actQLZY", kMmtSignal, 58, nullptr, 0, 0},
    {2, "万里长空", "mniWLCK", "actWLCK", kMmtSignal, 59, nullptr, 0, 0},
    {2, "芙蓉出水", "mniFRCS", "actFRCS", kMmtSignal, 60, nullptr, 0, 0},
    {2, "含苞待放", "mniHBDF", "actHBDF", kMmtSignal, 63, nullptr, 0, 0},
    {2, "飞马腾空", "mniFMTK", "actFMTK", kMmtSignal, 64, nullptr, 0, 0},
    {2, "花开二度", "mniHKED", "actHKED", kMmtSignal, 65, nullptr, 0, 0},
    {2, "十拿九稳", "mniSPBW", "actSPBW", kMmtSignal, 66, nullptr, 0, 0},
    {2, "曙光又现", "mniSGYX", "actSGYX", kMmtSignal, 68, nullptr, 0, 0},
    {2, "空中加油", "mniKZJY", "actKZJY", kMmtSignal, 69, nullptr, 0, 0},
    {2, "超级矿机", "mniCJKJ", "actCJKJ", kMmtSignal, 71, nullptr, 0, 0},
    {2, "一柱擎天", "mniYZQT", "actYZQT", kMmtSignal, 70, nullptr, 0, 0},
    {2, "绝地反击", "mniJDFJ", "actJDFJ", kMmtSignal, 75, nullptr, 0, 0},
    {2, "守株待兔", "mniSZDT", "actSZDT", kMmtSignal, 74, nullptr, 0, 0},
    {2, "乘胜追击", "mniCSZJ", "actCSZJ", kMmtSignal, 73, nullptr, 0, 0},
    {2, "股神指路", "mniJNZB", "actJNZB", kMmtSignal, 77, nullptr, 0, 0},
    {2, "快进快出", "mniKJKC", "actKJKC", kMmtSignal, 79, nullptr, 0, 0},
    {2, "短线英雄", "mniDXYX", "actDXYX", kMmtSignal, 128, nullptr, 0, 0},
    {2, "百步穿杨", "mniBBCY", "actBBCY", kMmtSignal, 129, nullptr, 0, 0},
    {2, "AI天使", "mniQAAI", "actQAAI", kMmtPool, -1, nullptr, 0, 0},
    {2, "涨停宝", "mniZTB", "actZTB", kMmtRecommend, 1, "TFrmZTB", 0, 0},
    {2, "vov", "mniHNT", "actHNT", kMmtSignal, 78, nullptr, 0, 0},
    {2, "财富球", "mniCFQ", "actCFQ", kMmtSignal, 132, nullptr, 0, 0},
    {2, "XY荐股", "mniXYJG", "actXYJG", kMmtRecommend, 1, "TFrmXYJG", 0, 0},
    {2, "财库密码", "mniCKMM", "actCKMM", kMmtSignal, 137, nullptr, 0, 0},
    {2, "ziza", "mniBWSS", "actBWSS", kMmtSignal, 127, nullptr, 0, 0},
    {2, "盘中云股", "mniStockList_PZYG", "actStockList_PZYG", kMmtRecommend, 1, "TFrmPZYG", 0, 0},
    {2, "量化预测", "mniLHYC_TGHD_MX", "actLHYC_TGHD_MX", kMmtRecommend, 1, "TFrmLHYC", 0, 0},
    {2, "机会提示", "mniJHTS", "actJHTS", kMmtRecommend, 1, "TFrmJHTS", 0, 0},
    {2, "激进股池", "mniJJGC", "actJJGC", kMmtSignal, 147, nullptr, 0, 0},
    {2, "风险提示", "mniFXTS", "actFXTS", kMmtRecommend, 1, "TFrmFXTS", 0, 0},
    {2, "加急电报", "mniJJDB", "actJJDB", kMmtSignal, 114, nullptr, 0, 0},
    {2, "交易提示", "mniJYTS1", "actJYTS1", kMmtSignal, 122, nullptr, 0, 0},
    {2, "didu", "mniNLTX", "actNLTX", kMmtSignal, 123, nullptr, 0, 0},
    {2, "四只小猫", "mniSZXM", "actSZXM", kMmtRecommend, 1, "TFrmSZXM", 0, 0},
    {2, "强势股推荐", "mniQSGTJ", "actQSGTJ", kMmtRecommend, 1, "TFrmQSGTJ", 0, 0},
    {2, "开盘量比荐股", "mniStockList_KPL", "actStockList_KPL", kMmtRecommend, 1, "TFrmKPL", 0, 0},
    {2, "子午线实时选股", "mniZWX_SSXG", "actZWX_SSXG", kMmtRecommend, 1, "TFrmZWX_SSXG", 0, 0},
    {2, "云计算新生死信号", "mniSSXH", "actSSXH", kMmtRecommend, 1, "TFrmSSXH", 0, 0},
    {2, "激进战法之牛股跟踪器", "mniJJZF_NGGZ", "actJJZF_NGGZ", kMmtSignal, 140, nullptr, 0, 0},
    {2, "投顾人员执业证书编号", "mniTGRYZS", "actTGRYZS", kMmtWeb, 1, "/jdhg/", 0, 0},
    {1, "丰盈搜索", "mniFYSS_ALL", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "丰盈搜索", "mniFYSS", "actFYSS", kMmtSignal, 76, nullptr, 0, 0},
    {2, "丰盈搜索A", "mniFYSS_A", "actFYSS_A", kMmtSignal, 80, nullptr, 0, 0},
    {2, "丰盈搜索B", "mniFYSS_B", "actFYSS_B", kMmtSignal, 81, nullptr, 0, 0},
    {2, "丰盈搜索K", "mniFYSS_K", "actFYSS_K", kMmtSignal, 82, nullptr, 0, 0},
    {2, "丰盈搜索M", "mniFYSS_M", "actFYSS_M", kMmtSignal, 83, nullptr, 0, 0},
    {2, "丰盈搜索W", "mniFYSS_W", "actFYSS_W", kMmtSignal, 84, nullptr, 0, 0},
    {2, "丰盈搜索W+", "mniFYSS_WPlus", "actFYSS_WPlus", kMmtSignal, 86, nullptr, 0, 0},
    {1, "股票雷达", "mniTool_LD", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "市场雷达", "mniSCLD", "actSCLD", kMmtResult, 0, "SCLD", 0, 0},
    {2, "自选股雷达", "mniZXGLD", "actZXGLD", kMmtRecommend, 0, "TFrmZXGLD", 0, 0},
    {2, "市场雷达（涨幅统计）", "mniSCLD_ZFTJ", "actSCLD_ZFTJ", kMmtRecommend, 1, "TFrmSCLD_ZFTJ", 0, 0},
    {1, "股票搜索", "mniN74", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "智能选股", "mniSearch_GP_ZNXG", "actSearch_GP_ZNXG", kMmtName, 0, nullptr, 0, 0},
    {2, "涨跌排行", "mniSearch_GP_ZDPH", "actSearch_GP_ZDPH", kMmtName, 0, nullptr, 0, 0},
    {2, "股票强势搜索", "mniDYWQ_QSSS", nullptr, kMmtName, 0, nullptr, 0, 0},
    {2, "WR自定义搜索", "mniSearch_WR", "actSearch_WR", kMmtName, 0, nullptr, 0, 0},
    {2, "股票指标多选查询", "mniDYWQ_DXCX", nullptr, kMmtName, 0, nullptr, 0, 0},
    {2, "股价连续上涨云搜索", "mniSearch_GP_LXSZ", "actSearch_GP_LXSZ", kMmtName, 0, nullptr, 0, 0},
    {1, "dozu图", "mniTool_RODO", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "dozu图统计", "mniRODO_TJ", "actRODO_TJ", kMmtOwn, 0, nullptr, 0, 0},
    {2, "dozu图搜索", "mniRODO_SS", "actRODO_SS", kMmtName, 0, nullptr, 0, 0},
    {2, "dozu图设置", "mniRODO_SZ", "actRODO_SZ", kMmtName, 0, nullptr, 0, 0},
    {1, "高级云搜索", "mniTool_YSS", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "云搜索 - 盘后", "mniStockList_YSS_All", "actStockList_YSS_All", kMmtRecommend, 1, "TFrmYSS_PH", 0, 0},
    {2, "云搜索 - 盘中", "mniStockList_YSS_PZ", "actStockList_YSS_PZ", kMmtRecommend, 1, "TFrmYSS", 0, 0},
    {2, "云搜索A", "mniSearch_YSS_A", "actSearch_YSS_A", kMmtName, 0, nullptr, 0, 0},
    {2, "云搜索B", "mSearch_YSS_B", nullptr, kMmtName, 0, nullptr, 0, 0},
    {2, "云搜索列表", "mStockList_YSS", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "域加级别股票池", "mniTool_YJGC", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "稳健股票池", "mniTool_YJGC_GPCA", "actGPCA", kMmtPool, 0, nullptr, 0, 0},
    {2, "激进股票池", "mniTool_YJGC_GPCB", "actGPCB", kMmtPool, 1, nullptr, 0, 0},
    {2, "zud股票池", "mniTool_YJGC_GPCC", "actGPCC", kMmtPool, 2, nullptr, 0, 0},
    {1, "分时图高低点信号", "mniDYWQ_GDD_FS", "actDYWQ_GDD_FS", kMmtResult, 0, "GDD_FST", 0, 0},
    {1, "数据统计", "mniN75", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "股票振幅统计分析", "mniSearch_GP_ZFTJ", "actSearch_GP_ZFTJ", kMmtSearch, 1, "TStockSwingFrm", 0, 0},
    {2, "碧波通宝概率统计(高低点涨跌幅概率)", "mniDYWQ_GLTJ2", nullptr, kMmtModal, 0, "TFrmDYWQ_ZDFBL_TJ", 0, 0},
    {2, "生死信号概率统计", "mniSSXH_GLTJ", nullptr, kMmtSearch, 0, "TFrmSSXH_GLTJ", 0, 0},
    {2, "生命信号频率统计", "mniSSXH_PLTJ", nullptr, kMmtSearch, 0, "TFrmSSXH_PLTJ", 0, 0},

    {0, "内部工具", "mInnerTools", nullptr, kMmtSub, 0, nullptr, 0, kMmtHid},
    {1, "股票代码信息", "N29", nullptr, kMmtModal, 0, "TStockMsgFrm", 0, 0},
    {1, "指标选股", "mZhiBiaoXuanGu", nullptr, kMmtName, 0, nullptr, 0, 0},
    {1, "设置指标标记参数", "N52", nullptr, kMmtOwn, 0, nullptr, 0, 0},
    {1, "设置澜岳信号参数", "N56", nullptr, kMmtModal, 0, "TQaSignalParamFrm", 0, 0},
    {1, "设置KDJ/MACD信号参数", "N54", nullptr, kMmtModal, 0, "TSignalAverageDaysFrm", 0, 0},
    {1, "显示分时信号", "N102", nullptr, kMmtResult, 0, "DisplaySign", 0, 0},
    {1, "请求所有分时信号", "N104", nullptr, kMmtOwn, 0, nullptr, 0, 0},
    {1, "请求单只股票信息", "aaaa1", nullptr, kMmtOwn, 0, nullptr, 0, 0},
    {1, "碧波通宝统计", "N184", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "级别涨跌幅家数(低点)", "mStockStat_UD_L", nullptr, kMmtName, 0, nullptr, 0, 0},
    {2, "级别涨跌幅家数(高点)", "mStockStat_UD_H", nullptr, kMmtName, 0, nullptr, 0, 0},
    {2, "高级搜索中间结果(高点)", "mAdvanceSearch_H_R", nullptr, kMmtName, 0, nullptr, 0, 0},
    {2, "高级搜索中间结果(低点)", "mAdvanceSearch_L_R", nullptr, kMmtName, 0, nullptr, 0, 0},
    {2, "碧波通宝概率统计(高低点涨跌幅概率)", "mniDYWQ_GLTJ", nullptr, kMmtModal, 0, "TFrmDYWQ_ZDFBL_TJ", 0, 0},
    {1, "均线指标设置...", "mAverageLineSet", nullptr, kMmtModal, 0, "TAverageLineSetFrm", 0, kMmtHid},
    {1, "搜索洗刷刷", "mSearchWash", nullptr, kMmtName, 0, nullptr, 0, kMmtHid},
    {1, "显示全部实时级别信号", "N121", nullptr, kMmtResult, 0, "RegionLevelShow", 0, kMmtHid},

    {0, "未公开工具", "mNoOpenTools", nullptr, kMmtSub, 0, nullptr, 0, kMmtHid},
    {1, "均线统计", "mAverageStat", nullptr, kMmtSearch, 0, "TAverageStatFrm", 0, 0},
    {1, "生成拼音字库", "N17", nullptr, kMmtOwn, 0, nullptr, 0, 0},
    {1, "收益计算", "N123", nullptr, kMmtSearch, 0, "TShouYiFrm", 0, 0},
    {1, "KKFFT", "KKFFT1", nullptr, kMmtSearch, 0, "TKKFFTFrm", 0, 0},

    {0, "数据", "mData", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "下载最新数据", "mGetNewDataFromNet", nullptr, kMmtOwn, 0, nullptr, 0, 0},
    {1, "下载历史数据", "mDownLoadHistoryData", nullptr, kMmtName, 0, nullptr, 0, 0},
    {1, "显示最新数据", "N11", "SelectNewestDate", kMmtOwn, 0, nullptr, 0, 0},
    {1, "显示历史数据", "N14", "ActionSelectDataDate", kMmtOwn, 0, nullptr, 0, 0},
    {1, "手工添加数据...", "mniData_SDTJ", nullptr, kMmtModal, 0, "TSetStockDataFrm", 0, 0},
    {1, "计算搜索数据(短线)", "mniCalcData_DX", nullptr, kMmtOwn, 0, nullptr, 0, 0},

    {0, "系统(&H)", "mSystem", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "服务器设置...", "mServerOption", nullptr, kMmtNone, 0, nullptr, 0, kMmtHid},
    {1, "连接服务器...", "mConnectServer", "ActionConnectServer", kMmtOwn, 0, nullptr, 0, 0},
    {1, "断开服务器", "mDisconnectServer", nullptr, kMmtOwn, 0, nullptr, 0, 0},
    {1, "在线自动升级", "mUpdate", nullptr, kMmtOwn, 0, nullptr, 0, 0},
    {1, "更新系统板块", "mUpdateSysKind", nullptr, kMmtName, 0, nullptr, 0, 0},
    {1, "数据计算状态", "mniJSZT", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "状态查看", "mniJSZT_CK", "actJSZT_CK", kMmtRecommend, 1, "TFrmJSZT", 0, 0},
    {2, "状态报警", "mniJSZT_BJ", "actJSZT_BJ", kMmtModal, 0, "TFrmJSZT_BJ", 0, 0},
    {1, "设定自选股...", "mSetMyStock", "SetMyStock", kMmtModal, 0, "TSetMyStockFrm", 0, 0},
    {1, "设定自选板块...", "mSetMyStockKind", nullptr, kMmtModal, 0, "TMyStockKindFrm", 0, 0},
    {1, "技术指标参数设置...", "mTechParam", nullptr, kMmtModal, 0, "TParamSetupFrm", 0, 0},
    {1, "系统设置", "mSysSetting", nullptr, kMmtModal, 0, "TSysSettingFrm", 0, 0},
    {1, "个性化数据同步", "mniGXHSJTB", nullptr, kMmtModal, 0, "TFrmGXHSJTB", 0, 0},
    {1, "系统状态", "mniXTZT", nullptr, kMmtModal, 0, "TFrmXTZT", 0, 0},
    {1, "退出系统", "mExitSystem", nullptr, kMmtOwn, 0, nullptr, 0, 0},

    {0, "操盘必读(&R)", "mQaMsg", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "澜岳官方网站", "N81", nullptr, kMmtBrowser, 0, "", 0, 0},
    {1, "添加新信息", "mAddNewMessage", "ActionNewInformation", kMmtOwn, 0, nullptr, 0, 0},
    {1, "最新股票信息", "N66", "ActionGetNewestStockMessage", kMmtName, 0, nullptr, 0, 0},
    {1, "全部澜岳信息", "N76", "ActionGetStockMessage", kMmtName, 0, nullptr, 0, 0},
    {1, "最新操作提示", "mNewestOperateRemind", nullptr, kMmtName, 0, nullptr, 0, kMmtHid},
    {1, "全部操作提示", "mAllOperateRemind", nullptr, kMmtName, 0, nullptr, 0, kMmtHid},

    {0, "帮助(&H)", "mHelp", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {1, "当前版本", "N28", nullptr, kMmtOwn, 0, nullptr, 0, 0},
    {1, "升级历史纪录", "N57", nullptr, kMmtModal, 0, "TUpdateHistoryFrm", 0, 0},
    {1, "澜岳系统综述", "N82", nullptr, kMmtBrowser, 0, "/NewFAQ/seven.html", 0, 0},
    {1, "基本功能操作指南", "N84", nullptr, kMmtBrowser, 0, "/FAQ/FAQ-1-3.html", 0, 0},
    {1, "特色功能操作指南", "N83", nullptr, kMmtBrowser, 0, "/FAQ/FAQ-1-8.html", 0, 0},
    {1, "特色栏目", "mniTSLM", nullptr, kMmtSub, 0, nullptr, 0, 0},
    {2, "免费索股", "mniMFSG", "actMFSG", kMmtRecommend, 0, "TFrmMFSG", 0, 0},
    {2, "股票定制", "mniGPDZ", "actGPDZ", kMmtBrowser, 2, "", 0, kMmtHid},
    {2, "软件讲解", "mniRJJJSP", "actRJJJSP", kMmtBrowser, 1, "/softtv/", 0, 0},
    {1, "在线客服", "mniOnlineHelp", "actOnlineHelp", kMmtModal, 0, "TOnlineHelpFrm", 0, 0},
    {1, "投资理财风险提示", "mniTZLC_FXTS", nullptr, kMmtOwn, 0, nullptr, 0, 0},
    {1, "投资理财安全警示", "mniLCAQ", nullptr, kMmtOwn, 0, nullptr, 0, 0},
    {1, "*董事长邮箱*", "mniN84", nullptr, kMmtOwn, 0, nullptr, 0, 0},
};

// MainActionCategory does not search these rows for the signal kind. The three actFYSS entries
// still get a category because their prefix matches first; a signal action added here under
// another prefix would come out as "Tool" unless it is also named in that function. Columns are
// name, caption, command, n and text, with no Tag and no flags, so hiding one of these actions
// takes an entry in kMainMenuTableHidden.
constexpr TMainActionRow kMainMenuTableExtraActions[] = {
    {"ActionStockData", "数据", kMmtOwn, 0, nullptr},
    {"StockImage", "图形", kMmtName, 0, nullptr},
    {"ActionViewAnalyse", "盘后", kMmtName, 0, nullptr},
    {"ActionViewRealTime", "实时", kMmtName, 0, nullptr},
    {"actFYSS_QPlus", "actFYSS_QPlus", kMmtSignal, 111, nullptr},
    {"actFYSS_VPlus", "actFYSS_VPlus", kMmtSignal, 112, nullptr},
    {"actFYSS_KPlus", "actFYSS_KPlus", kMmtSignal, 113, nullptr},
    {"MakeQueryData", "生成历史数据查询库", kMmtNone, 0, nullptr},
    {"ActionStockClass", "股票类别", kMmtNone, 0, nullptr},
    {"ActionUpList", "上升趋势", kMmtNone, 0, nullptr},
    {"ActionDownList", "下降趋势", kMmtNone, 0, nullptr},
    {"ActionChuQuan", "除权", kMmtNone, 0, nullptr},
    {"actSearch_JL", "均量搜索", kMmtNone, 0, nullptr},
    {"ActionFuQuan", "复权", kMmtName, 0, nullptr},
    {"actSYJQ", "使用技巧", kMmtName, 0, nullptr},
    {"actKKW", "KK网", kMmtName, 0, nullptr},
    // The chart, paging and list commands of the tool bars and keys.
    {"ActionZoomout", "放大", kMmtName, 0, nullptr},
    {"ActionZommin", "缩小", kMmtName, 0, nullptr},
    {"ActionPageBack", "向前", kMmtName, 0, nullptr},
    {"ActionPageForward", "向后", kMmtName, 0, nullptr},
    {"Back", "返回", kMmtName, 0, nullptr},
    {"ActionRegionLevel", "域级", kMmtOwn, 0, nullptr},
    {"actZXG_ADD", "加入自选股", kMmtName, 0, nullptr},
    {"actZXG_DEL", "删除选中股票从当前板块", kMmtName, 0, nullptr},
};

// Being in this list has two effects: MainActionAutoCheck returns true for the name, and
// MainActionCategory puts it in "DisplayTools". Every name here belongs to a row of the N27
// submenu, but that submenu also has rows left out on purpose of the lookup, such as
// ActionDisplayToolbar, for which the answer is false. Names are compared whole, so "actZWX" does
// not cover "actZWX_YSS".
constexpr std::string_view kMainMenuTableAutoCheck[] = {"actXTBK", "actJBGJ", "actRODO", "actGPTJ", "actGPSS",
                                                        "actZWX",  "actJXSS", "actTSLM", "actZNJG", "actYSS"};
// This list works on actions, separately from the kMmtHid flag on menu rows, and the two have to
// be kept in step by hand. actGPDZ and actZZFW also have rows carrying that flag, while actKKW
// appears only among the extra actions, so this list is the only place that marks it.
constexpr std::string_view kMainMenuTableHidden[] = {"actGPDZ", "actKKW", "actZZFW"};

// The map is a function-local static, built on the first call, so a unit may register commands
// even from its own static initialisers without depending on the order in which units are
// initialised. std::less<> makes the comparison transparent, which lets find take a string_view
// without building a std::string. Nothing here locks the map; the GUI-thread rule of the header is
// what protects it.
std::map<std::string, TMainCommand, std::less<>>& MainMenuTableCommands() {
  static std::map<std::string, TMainCommand, std::less<>> commands;
  return commands;
}

}  // namespace

// The order of the rows carries the structure: a row belongs to the nearest earlier row whose
// depth is one less. mSysStockKind_SHZS at depth 2 therefore sits under mSysStockKind at depth 1,
// which sits under mClass at depth 0. Moving a submenu means moving its children with it, or they
// attach to whatever row comes before them. The span views a constant array with static storage,
// so it and the strings in it stay valid for the whole run.
std::span<const TMainMenuRow> MainMenuRows() { return kMainMenuTableRows; }
std::span<const TMainActionRow> MainExtraActionRows() { return kMainMenuTableExtraActions; }

// Picks the category by a chain of tests in which the first match wins, so the order is part of
// the result. "actZWX" is an auto-check action and returns "DisplayTools" before the prefix test
// further down, while "actZWX_YSS" passes that test and returns "ZWX". The result views a string
// literal and never dangles.
std::string_view MainActionCategory(std::string_view a) {
  // actBZT is listed by name although its row has the view-mode kind, because this function does
  // not look at that kind. A new view action has to be added to this condition to be counted as
  // "View".
  if (a == "ActionStockData" || a == "StockImage" || a == "MyStock" || a == "ActionViewAnalyse" ||
      a == "ActionViewRealTime" || a == "actBZT") {
    return "View";
  }
  // The prefix covers the ActionDisplay switches, so a new one needs no edit here. The auto-check
  // names follow no common pattern and come from their list, which must be consulted before the
  // "actZWX" prefix below.
  if (a.starts_with("ActionDisplay") || a == "actAutoHideToolBar" || a == "actAllHideToolBar" ||
      a == "ActionNewInformation" || a == "ActionGetStockMessage" || a == "ActionGetNewestStockMessage" ||
      MainActionAutoCheck(a)) {
    return "DisplayTools";
  }
  if (a == "actMFSG" || a == "actRJJJSP") return "TSLM";
  // This has to come before the search of the menu rows. The rows with this prefix are signal
  // rows, for example actFYSS with n 76, and would otherwise be returned as "DYWQ".
  if (a.starts_with("actFYSS")) return "FYSS";
  // The menu rows reaching this test are search dialogs or recommendation windows, which the
  // signal search below would pass over; without the prefix test they would end up as "Tool".
  if (a.starts_with("actZWX")) return "ZWX";
  // These actions open recommendation windows, so the signal search below cannot find them and
  // they are named one by one. The kind alone does not lead here: actZTB is a recommendation row
  // too, is not named, and falls through to "Tool".
  if (a == "actStockList_YSS_All" || a == "actStockList_YSS_PZ" || a == "actStockList_PZYG" || a == "actFXTS" ||
      a == "actJHTS" || a == "actQSGTJ" || a == "actXYJG") {
    return "DYWQ";
  }
  for (const TMainMenuRow& r : kMainMenuTableRows) {
    // The null test must stay first. Many rows have no action, and comparing a null const char*
    // with a string_view would read through the null pointer. The entry mniGSS shows a match: its
    // action actGSS has the signal kind, so the answer is "DYWQ".
    if (r.action != nullptr && r.action == a && r.cmd == TMenuCmd::kSignalResult) return "DYWQ";
  }
  // The fallback also takes names that are in neither table, and the empty name, so a misspelt
  // action yields "Tool" and not an error.
  return "Tool";
}

// A linear search by exact, case-sensitive name. An unknown or empty name gives false.
// MainActionCategory calls this as well, so a change to the matching here also shifts categories.
bool MainActionAutoCheck(std::string_view action) {
  for (std::string_view a : kMainMenuTableAutoCheck) {
    if (a == action) return true;
  }
  return false;
}

// Answers only for the action name. It does not look at the flags of the menu rows, so false does
// not mean that the entry carrying the action is visible.
bool MainActionHidden(std::string_view action) {
  for (std::string_view a : kMainMenuTableHidden) {
    if (a == action) return true;
  }
  return false;
}

// The test on command keeps an invariant: an empty std::function never enters the map, because
// passing one removes the name instead. Whoever gets a non-null pointer from FindMainCommand can
// therefore call it without testing it again. The name is not checked against the tables, so a
// registration under a misspelt name is stored silently and is found only under that same
// spelling.
void SetMainCommand(std::string name, TMainCommand command) {
  if (command) {
    // A second registration of the same name replaces the first, so the last one wins and there is
    // no chain of handlers. The replacement happens inside the existing map node, which means that
    // a pointer obtained earlier from FindMainCommand now leads to the new command.
    MainMenuTableCommands()[std::move(name)] = std::move(command);
  } else {
    // Erasing a name that was never registered does nothing, so callers may remove a command
    // without checking for it first.
    MainMenuTableCommands().erase(name);
  }
}

// Returns a pointer into the registry, not a copy. Map nodes do not move, so registering other
// names leaves it valid, but removing this name ends its life; look the command up when it is
// needed instead of keeping the pointer. A null result only says that nothing is registered under
// the name; the default kind in the tables is not consulted here.
const TMainCommand* FindMainCommand(std::string_view name) {
  auto& commands = MainMenuTableCommands();
  auto it = commands.find(name);
  return it != commands.end() ? &it->second : nullptr;
}

namespace {
// Searches depth first: each child is compared, then its whole subtree, before the next sibling.
// If a name occurs twice, the first one in that order is returned, even when a later one lies
// nearer the top. The item passed in is not compared itself, and an item without children ends the
// recursion with nullptr.
TMenuItem* MainMenuTableFind(TMenuItem& item, std::string_view name) {
  for (int i = 0; i < item.Count(); ++i) {
    TMenuItem* child = item.Items(i);
    if (child->Name() == name) return child;
    // A hit deep in the tree is handed straight up through every level, so the remaining siblings
    // are not visited.
    if (TMenuItem* found = MainMenuTableFind(*child, name)) return found;
  }
  return nullptr;
}
}  // namespace

// The search starts below the root item of the menu, so asking for the root's own name gives
// nullptr unless an item beneath it has the same name. It walks the live items, not the table, so
// items added at run time are found too.
TMenuItem* FindMenuItemByName(TMenu& menu, std::string_view name) { return MainMenuTableFind(menu.Items(), name); }

// There are 95 lead and 95 trail values, giving 9025 codes or 18050 bytes. That fills 180 lines of
// 100 bytes, and the last 25 codes, lead 255 with trail 231 to 255, stay in the buffer and are not
// written. With one newline per line the result is 18180 bytes. These are raw bytes and not UTF-8,
// so the text must be written out without conversion.
std::string PinyinTableText() {
  std::string out;
  std::string line;
  // The counters are int because the upper bound is 255: an unsigned char would wrap to 0 after
  // 255 and the loop would never end.
  for (int lead = 161; lead <= 255; ++lead) {
    for (int trail = 161; trail <= 255; ++trail) {
      // Where char is signed, 161 becomes a negative value, but the stored bit pattern is still
      // 0xA1, which is what counts in the output.
      line += static_cast<char>(lead);
      line += static_cast<char>(trail);
      // The buffer grows by two bytes at a time and so reaches 100 exactly. It is not reset when
      // the lead byte changes, so lines run across leads: the first holds lead 161 with trail 161
      // to 210, the second holds trail 211 to 255 and then lead 162 with trail 161 to 165.
      if (line.size() == 100) {
        out += line;
        out += "\n";
        // Without this the size would move past 100, the equality test would never hold again and
        // only the first line would be produced.
        line.clear();
      }
    }
  }
  return out;
}

// Joins the two parts as text, with no escaping and no check of either. No slash is ever inserted,
// so one of the two has to bring it; the non-empty paths in the menu rows all begin with one.
std::string MainMenuPageUrl(std::string_view base, std::string_view path) {
  // An empty base yields an empty result even when a path is given, so a bare path is never
  // returned as if it were a page. Callers can test the result for emptiness to learn that no site
  // is set.
  if (base.empty()) return {};
  // Trailing slashes are taken off this copy only when the path starts with one, so "base//" and
  // "/softtv/" give "base/softtv/". With an empty path the base keeps its trailing slash. The
  // out.empty() test in the loop comes first because back() must not be called on an empty string,
  // which a base made only of slashes would become.
  std::string out(base);
  while (!out.empty() && out.back() == '/' && !path.empty() && path.front() == '/') out.pop_back();
  out += path;
  return out;
}

}  // namespace qa::app
