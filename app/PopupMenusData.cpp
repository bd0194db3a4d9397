/*
 * Holds the popup menus' rows as compile-time tables and turns a chosen table into menu items,
 * with the period arithmetic for the commands beside it. A name goes into PopupMenuTable, the rows
 * it gives go into BuildPopupMenu, and that hangs each row under its parent and ties it to the
 * caller's run function, submenu rows excepted. Row order is a rule: a submenu row must stand
 * before the rows whose path runs through it. Click handlers point back into the table, so a table
 * must outlive the menu built from it. The period functions keep no state and work from their
 * arguments alone.
 */
#include "app/PopupMenus.h"

#include <string>

#include "core/Period.h"
#include "platform/gfx/Menus.h"

namespace qa::app {
namespace {

using PopupMenusCmd = TPopupCommand;

// mImagePopupMenu
constexpr TPopupEntry kPopupMenusImage[] = {
    {"返回", "N4", PopupMenusCmd::kBack, 0, "Back", false, false},
    {"股票复权 ", "mniFuQuan", PopupMenusCmd::kAction, 0, "ActionFuQuan", false, false},
    {"股票对比", "mniDPDB", PopupMenusCmd::kViewMode, 10, "", false, false},
    {"调整指标参数", "mniZBCS", PopupMenusCmd::kNamed, 0, "", false, false},
    {"股票搜索", "mni179", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"股票搜索/短线强势区域股票搜索", "mniStockSeek_DX_QS_1", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"股票搜索/短线超跌区域股票搜索", "mniStockSeek_DX_RS_1", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"股票搜索/云搜索 - 盘后", "mniStockList_YSS_All_1", PopupMenusCmd::kAction, 0, "actStockList_YSS_All", false, false},
    {"股票搜索/云搜索 - 盘中", "mniStockList_YSS_PZ_1", PopupMenusCmd::kAction, 0, "actStockList_YSS_PZ", false, false},
    {"股票搜索/盘中云股", "mniStockList_PZYG_1", PopupMenusCmd::kAction, 0, "actStockList_PZYG", false, false},
    {"股票搜索/开盘量比荐股", "mniStockList_KPL_1", PopupMenusCmd::kAction, 0, "actStockList_KPL", false, false},
    {"画线工具", "N58", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"画线工具/趋势线", "mTwoPoint", PopupMenusCmd::kDrawTool, 1, "", false, false},
    {"画线工具/百分比线", "mPrecentLine", PopupMenusCmd::kDrawTool, 3, "", false, false},
    {"画线工具/黄金分割线", "mGoldLine", PopupMenusCmd::kDrawTool, 4, "", false, false},
    {"画线工具/平行线", "mParallelLine", PopupMenusCmd::kDrawTool, 2, "", false, false},
    {"画线工具/清除画线", "N59", PopupMenusCmd::kClearLines, 0, "", false, false},
    {"分时视图", "N163", PopupMenusCmd::kF5Switch, 0, "", false, false},
    {"全屏K线", "yDisplayRealTime", PopupMenusCmd::kFullScreenKline, 0, "", false, false},
    {"声音提示", "yHintSound", PopupMenusCmd::kHintSound, 0, "", false, false},
    {"详细数据", "N13", PopupMenusCmd::kViewMode, 2, "ActionStockData", false, false},
    {"数据修复", "mniSJXF", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"数据修复/向上修复", "mniSJXF_XS", PopupMenusCmd::kRepair, 1, "", false, false},
    {"数据修复/向下修复", "mniSJXF_XX", PopupMenusCmd::kRepair, 0, "", false, false},
    {"数据修复/取消修复", "mniSJXF_QX", PopupMenusCmd::kRepair, 2, "", false, false},
    {"数据修复/全部取消", "mniSJXF_QBQX", PopupMenusCmd::kRepair, 3, "", false, false},
    {"预测数据", "mniMNSJ", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"预测数据/添加预测数据", "mniMNSJ_Add", PopupMenusCmd::kNamed, 0, "", false, false},
    {"预测数据/清除预测数据", "mniMNSJ_Del", PopupMenusCmd::kNamed, 0, "", false, false},
    {"K线周期", "N89", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"K线周期/1分钟", "mMinStockData1", PopupMenusCmd::kMinutePeriod, 1, "", false, false},
    {"K线周期/5分钟", "mMinStockData5", PopupMenusCmd::kMinutePeriod, 5, "", false, false},
    {"K线周期/10分钟", "mMinStockData10", PopupMenusCmd::kMinutePeriod, 10, "", false, false},
    {"K线周期/15分钟", "mMinStockData15", PopupMenusCmd::kMinutePeriod, 15, "", false, false},
    {"K线周期/30分钟", "mMinStockData30", PopupMenusCmd::kMinutePeriod, 30, "", false, false},
    {"K线周期/60分钟", "mMinStockData60", PopupMenusCmd::kMinutePeriod, 60, "", false, false},
    {"K线周期/80分钟", "mMinStockData80", PopupMenusCmd::kMinutePeriod, 80, "", false, false},
    {"K线周期/90分钟", "mMinStockData90", PopupMenusCmd::kMinutePeriod, 90, "", false, false},
    {"K线周期/120分钟", "mMinStockData120", PopupMenusCmd::kMinutePeriod, 120, "", false, false},
    {"K线周期/日线", "mDayLine", PopupMenusCmd::kPeriod, 0, "", false, false},
    {"K线周期/周线", "mWeekLine", PopupMenusCmd::kPeriod, 1, "", false, false},
    {"K线周期/月线", "mMonthLine", PopupMenusCmd::kPeriod, 2, "", false, false},
    {"K线周期/季线", "mniQuarterLine", PopupMenusCmd::kPeriod, 13, "", false, false},
    {"K线周期/年线", "mniYearLine", PopupMenusCmd::kPeriod, 14, "", false, false},
    {"K线周期/自定义", "mniN83", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"K线周期/自定义/自定义周期线", "mCustomLine", PopupMenusCmd::kCustomPeriod, 0, "", false, false},
    {"K线周期/自定义/周期天数定义", "mSetCustomPeriod", PopupMenusCmd::kCustomDaysDialog, 0, "", false, false},
    {"K线周期/自定义/2天", "mniPeriod_Day2", PopupMenusCmd::kCustomDays, 2, "", false, false},
    {"K线周期/自定义/3天", "mniPeriod_Day3", PopupMenusCmd::kCustomDays, 3, "", false, false},
    {"K线周期/自定义/4天", "mniPeriod_Day4", PopupMenusCmd::kCustomDays, 4, "", false, false},
    {"K线周期/自定义/5天", "mniPeriod_Day5", PopupMenusCmd::kCustomDays, 5, "", false, false},
    {"K线周期/自定义/6天", "mniPeriod_Day6", PopupMenusCmd::kCustomDays, 6, "", false, false},
    {"K线周期/自定义/7天", "mniPeriod_Day7", PopupMenusCmd::kCustomDays, 7, "", false, false},
    {"K线周期/自定义/8天", "mniPeriod_Day8", PopupMenusCmd::kCustomDays, 8, "", false, false},
    {"K线周期/自定义/9天", "mniPeriod_Day9", PopupMenusCmd::kCustomDays, 9, "", false, false},
    {"K线周期/自定义/10天", "mniPeriod_Day10", PopupMenusCmd::kCustomDays, 10, "", false, false},
    {"K线周期/自定义/11天", "mniPeriod_Day11", PopupMenusCmd::kCustomDays, 11, "", false, false},
    {"K线周期/自定义/12天", "mniPeriod_Day12", PopupMenusCmd::kCustomDays, 12, "", false, false},
    {"K线周期/自定义/13天", "mniPeriod_Day13", PopupMenusCmd::kCustomDays, 13, "", false, false},
    {"K线周期/自定义/14天", "mniPeriod_Day14", PopupMenusCmd::kCustomDays, 14, "", false, false},
    {"K线周期/自定义/15天", "mniPeriod_Day15", PopupMenusCmd::kCustomDays, 15, "", false, false},
    {"资金流向(试用)", "mniBS", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"资金流向(试用)/BST(总资金流向指标)", "mniBST", PopupMenusCmd::kPane, 55, "", false, true},
    {"资金流向(试用)/BSD(大单资金流向指标)", "mniBSDD", PopupMenusCmd::kPane, 56, "", false, true},
    {"资金流向(试用)/BSLJ(资金累计流入指标)", "mniBSLJ", PopupMenusCmd::kPane, 57, "", false, true},
    {"子午线", "mniZWLine", PopupMenusCmd::kPane, 59, "", false, false},
    {"乾坤线", "mChenProbability", PopupMenusCmd::kPane, 61, "", true, false},
    {"八阵图", "mniBZT", PopupMenusCmd::kPane, 58, "", true, true},
    {"碧波通宝之高点", "mNewHighSignal", PopupMenusCmd::kPane, 50, "", true, true},
    {"碧波通宝之低点", "mNewLowSignal", PopupMenusCmd::kPane, 51, "", true, true},
    {"碧波通宝之高低点人气", "mniDYWQ_GDDRQ", PopupMenusCmd::kPane, 84, "", false, true},
    {"碧波通宝显示设置", "mniDYWQ_S", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"碧波通宝显示设置/级别显示", "mniDYWQ_ZBXH", PopupMenusCmd::kDywqFlag, 1, "", true, false},
    {"碧波通宝显示设置/信息显示", "mniDYWQ_ZBWB", PopupMenusCmd::kDywqFlag, 2, "", false, false},
    {"碧波通宝显示设置/历史案例", "mniDYWQ_LSAN", PopupMenusCmd::kDywqFlag, 3, "", false, false},
    {"碧波通宝显示设置/周期提示", "mniDYWQ_ZQTS", PopupMenusCmd::kDywqFlag, 4, "", false, false},
    {"碧波通宝显示设置/交易提示", "mniDYWQ_JYTS", PopupMenusCmd::kDywqFlag, 5, "", false, false},
    {"碧波通宝显示设置/设置高点可见", "mShowHigh", PopupMenusCmd::kNamed, 0, "", true, false},
    {"碧波通宝显示设置/设置低点可见", "mShowLow", PopupMenusCmd::kNamed, 0, "", true, false},
    {"澜岳域加级别图", "mRegionLevelSignal", PopupMenusCmd::kPane, 48, "", false, true},
    {"澜岳域加人气图", "mniYJJBRQ", PopupMenusCmd::kPane, 82, "", false, true},
    {"澜岳短线信号图", "mQaSignal", PopupMenusCmd::kPane, 11, "", false, true},
    {"澜岳短线趋势图", "mQaTrendLine", PopupMenusCmd::kPane, 12, "", false, true},
    {"澜岳中线趋势图", "mTrendLine", PopupMenusCmd::kPane, 1, "", false, true},
    {"澜岳中线信号图", "mSignal", PopupMenusCmd::kPane, 4, "", false, true},
    {"澜岳中线人气图", "mniZXRQ", PopupMenusCmd::kPane, 81, "", false, true},
    {"澜岳dozu图", "mRodo", PopupMenusCmd::kPane, 54, "", false, false},
    {"常用指标", "mniN178", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"常用指标/K线和均线", "mKline", PopupMenusCmd::kPane, 0, "", false, false},
    {"常用指标/VOL（成交量）", "mAmountLine", PopupMenusCmd::kPane, 2, "", false, false},
    {"常用指标/AMO（成交额）", "mMoneyLine", PopupMenusCmd::kPane, 14, "", false, false},
    {"常用指标/KDJ指标(1)", "mKDJ1", PopupMenusCmd::kPane, 6, "", false, false},
    {"常用指标/KDJ指标(2)", "mKDJ2", PopupMenusCmd::kPane, 7, "", false, false},
    {"常用指标/RSI指标(1)", "mRSI1", PopupMenusCmd::kPane, 8, "", false, false},
    {"常用指标/RSI指标(2)", "mRSI2", PopupMenusCmd::kPane, 9, "", false, false},
    {"常用指标/MACD", "mMACD", PopupMenusCmd::kPane, 3, "", false, false},
    {"特色指标", "mniN177", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"特色指标/八卦线", "mniLine_BGX", PopupMenusCmd::kPane, 72, "", false, false},
    {"特色指标/彩虹线", "mRainbow", PopupMenusCmd::kPane, 52, "", false, false},
    {"特色指标/多空线", "mZhuliSanhu", PopupMenusCmd::kPane, 53, "", false, false},
    {"特色指标/红绿灯", "mniHLD", PopupMenusCmd::kPane, 94, "", false, false},
    {"特色指标/牛熊分界", "mniLine_NXFJ", PopupMenusCmd::kPane, 79, "", false, false},
    {"特色指标/推背神图", "mniLine_TBT", PopupMenusCmd::kPane, 74, "", false, false},
    {"特色指标/虚拟成交量", "mVAmountLine", PopupMenusCmd::kPane, 60, "", false, false},
    {"特色指标/澜岳趋势通道", "mniLine_QAQSTD", PopupMenusCmd::kPane, 78, "", false, false},
    {"特色指标/融资融券", "mniRZRQ", PopupMenusCmd::kPane, 63, "", false, false},
    {"特色指标/市场人气", "mniSCRQ", PopupMenusCmd::kPane, 62, "", false, false},
    {"特色指标/J值区间统计", "mniKDJ2_JZTJ", PopupMenusCmd::kPane, 80, "", false, false},
    {"特色指标/开盘成交量", "mniKPL", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"特色指标/开盘成交量/集合竞价", "mniKPL_JHJJ", PopupMenusCmd::kPane, 69, "", false, false},
    {"特色指标/开盘成交量/5分钟", "mniKPL_MIN5", PopupMenusCmd::kPane, 70, "", false, false},
    {"特色指标/开盘成交量/30分钟", "mniKPL_MIN30", PopupMenusCmd::kPane, 71, "", false, false},
    {"特色指标/集合竞价成交量", "mniJHJJ", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"特色指标/集合竞价成交量/开盘量", "mniJHJJ_KP", PopupMenusCmd::kPane, 88, "", false, false},
    {"特色指标/集合竞价成交量/收盘量", "mniJHJJ_SP", PopupMenusCmd::kPane, 89, "", false, false},
    {"特色指标/AI天使", "mniLine_QAAI", PopupMenusCmd::kPane, 93, "", false, false},
    {"特色指标/财富球", "mniLine_CFQ", PopupMenusCmd::kPane, 91, "", false, false},
    {"特色指标/vov", "mniHNT1", PopupMenusCmd::kPane, 83, "", false, true},
    {"特色指标/丰盈搜索", "mniFYSS1", PopupMenusCmd::kPane, 85, "", false, true},
    {"特色指标/加急电报", "mniLine_JJDB", PopupMenusCmd::kPane, 92, "", false, false},
    {"特色指标/智能策略", "mniDYWQ_ZNCL", PopupMenusCmd::kPane, 86, "", false, true},
    {"特色指标/新生死信号", "mniLine_SSXH", PopupMenusCmd::kPane, 73, "", false, false},
    {"特色指标/新生死信号(多周期预测)", "mniLine_SSXH_DZQYC", PopupMenusCmd::kPane, 76, "", false, false},
    {"特色指标/稳健股票池", "mniLine_YJJB_GPC_A", PopupMenusCmd::kPane, 95, "", false, false},
    {"特色指标/激进股票池", "mniLine_YJJB_GPC_B", PopupMenusCmd::kPane, 96, "", false, false},
    {"特色指标/zud股票池", "mniLine_YJJB_GPC_C", PopupMenusCmd::kPane, 97, "", false, false},
    {"特色指标/高点指标", "mHighSignal", PopupMenusCmd::kPane, 49, "", true, false},
    {"特色指标/低点指标", "mHighLow", PopupMenusCmd::kPane, 47, "", true, false},
    {"特色指标/洗盘周期", "mWash", PopupMenusCmd::kPane, 41, "", true, false},
    {"特色指标/实时信号", "N110", PopupMenusCmd::kPane, 42, "", true, false},
    {"特色指标/测试指标", "N103", PopupMenusCmd::kPane, 38, "", true, false},
    {"特色指标/My中线", "My1", PopupMenusCmd::kPane, 34, "", true, false},
    {"特色指标/My短线", "My2", PopupMenusCmd::kPane, 35, "", true, false},
    {"特色指标/成本线", "N108", PopupMenusCmd::kPane, 40, "", true, false},
    {"特色指标/澜岳区域指标", "mLevelSignal", PopupMenusCmd::kPane, 45, "", true, false},
    {"特色指标/澜岳级别指标", "N410", PopupMenusCmd::kPane, 46, "", true, false},
    {"特色指标/新分级指标", "N111", PopupMenusCmd::kPane, 43, "", true, false},
    {"特色指标/分级指标", "N107", PopupMenusCmd::kPane, 39, "", true, false},
    {"特色指标/分级指标2", "N112", PopupMenusCmd::kPane, 44, "", true, false},
    {"更多指标", "N72", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"更多指标/ATR（真实波幅）", "mniATR", PopupMenusCmd::kPane, 90, "", false, false},
    {"更多指标/ASI（振动升降指标）", "mASI", PopupMenusCmd::kPane, 25, "", false, false},
    {"更多指标/BIAS（乖离率）", "mBIAS", PopupMenusCmd::kPane, 26, "", false, false},
    {"更多指标/BOLL（布林线）", "mBOLL", PopupMenusCmd::kPane, 10, "", false, false},
    {"更多指标/BRAR（买卖意愿指标）", "mBRAR", PopupMenusCmd::kPane, 29, "", false, false},
    {"更多指标/CCI（顺势指标）", "mCCI", PopupMenusCmd::kPane, 19, "", false, false},
    {"更多指标/CR（综合人气指标）", "mCR", PopupMenusCmd::kPane, 24, "", false, false},
    {"更多指标/DMA（平均线差指标）", "mDMA", PopupMenusCmd::kPane, 16, "", false, false},
    {"更多指标/DMI（趋向指标）", "mDMI", PopupMenusCmd::kPane, 22, "", false, false},
    {"更多指标/EMV（简易波动指标）", "mEMV", PopupMenusCmd::kPane, 18, "", false, false},
    {"更多指标/EXPMA（指数平均数）", "mEXPMA", PopupMenusCmd::kPane, 17, "", false, false},
    {"更多指标/MIKE（麦克指标）", "mMIKE", PopupMenusCmd::kPane, 28, "", false, false},
    {"更多指标/OBV（能量潮）", "mOBV", PopupMenusCmd::kPane, 13, "", false, false},
    {"更多指标/ROC（变动率指标）", "mROC", PopupMenusCmd::kPane, 20, "", false, false},
    {"更多指标/SAR（停损点）", "mSAR", PopupMenusCmd::kPane, 21, "", true, false},
    {"更多指标/TRIX（三重指数平滑移动平均）", "mTrix", PopupMenusCmd::kPane, 15, "", false, false},
    {"更多指标/VR（成交量变异率）", "mVR", PopupMenusCmd::kPane, 23, "", false, false},
    {"更多指标/WMS%（威廉指标）", "mWMS", PopupMenusCmd::kPane, 5, "", false, false},
    {"更多指标/WR（威廉指标）", "mWR", PopupMenusCmd::kPane, 30, "", false, false},
    {"更多指标/WVAD（威廉变异离散量）", "mWVAD", PopupMenusCmd::kPane, 27, "", false, false},
    {"内部指标", "N94", PopupMenusCmd::kSubmenu, 0, "", true, false},
    {"内部指标/澜岳信号图１", "mMACDSignal", PopupMenusCmd::kPane, 32, "", true, false},
    {"内部指标/澜岳信号图２", "mKDJSignal", PopupMenusCmd::kPane, 33, "", true, false},
    {"内部指标/能量值", "mEnergy", PopupMenusCmd::kPane, 37, "", true, false},
    {"内部指标/价格OBV指标", "mMyObv", PopupMenusCmd::kPane, 36, "", true, false},
    {"加入自选股", "mniZXG_ADD", PopupMenusCmd::kAction, 0, "actZXG_ADD", false, false},
    {"加入自定义板块", "N97", PopupMenusCmd::kNamed, 0, "", false, false},
    {"删除该股所有数据", "mDeleteOnStockDayData", PopupMenusCmd::kNamed, 0, "", false, false},
    {"更新数据", "mUpdateOnStockDayData", PopupMenusCmd::kUpdateData, 0, "", false, false},
    {"全部隐藏", "N1", PopupMenusCmd::kAction, 0, "actAllHideToolBar", false, false},
};

// PopupMenu5
constexpr TPopupEntry kPopupMenusMinute[] = {
    {"返回", "MenuItem1", PopupMenusCmd::kBack, 0, "Back", false, false},
    {"分析视图", "N165", PopupMenusCmd::kF5Switch, 0, "", false, false},
    {"新闻资讯", "mniXWZX", PopupMenusCmd::kNone, 0, "", true, false},
    {"叠加大盘", "mniDJDP", PopupMenusCmd::kIndexOverlay, 0, "", false, false},
    {"多日分时", "mniDRFS", PopupMenusCmd::kSubmenu, 0, "", false, false},
    {"多日分时/当日分时", "mniDRFS1", PopupMenusCmd::kMinuteDays, 1, "", false, false},
    {"多日分时/最近2日", "mniDRFS2", PopupMenusCmd::kMinuteDays, 2, "", false, false},
    {"多日分时/最近3日", "mniDRFS3", PopupMenusCmd::kMinuteDays, 3, "", false, false},
    {"多日分时/最近4日", "mniDRFS4", PopupMenusCmd::kMinuteDays, 4, "", false, false},
    {"多日分时/最近5日", "mniDRFS5", PopupMenusCmd::kMinuteDays, 5, "", false, false},
    {"多日分时/最近6日", "mniDRFS6", PopupMenusCmd::kMinuteDays, 6, "", false, false},
    {"多日分时/最近7日", "mniDRFS7", PopupMenusCmd::kMinuteDays, 7, "", false, false},
    {"多日分时/最近8日", "mniDRFS8", PopupMenusCmd::kMinuteDays, 8, "", false, false},
    {"多日分时/最近9日", "mniDRFS9", PopupMenusCmd::kMinuteDays, 9, "", false, false},
    {"多日分时/最近10日", "mniDRFS10", PopupMenusCmd::kMinuteDays, 10, "", false, false},
    {"加入自选股", "mniZXG_ADD1", PopupMenusCmd::kAction, 0, "actZXG_ADD", false, false},
    {"加入自定义板块", "MenuItem82", PopupMenusCmd::kNamed, 0, "", false, false},
    {"删除该股所有数据", "MenuItem83", PopupMenusCmd::kNamed, 0, "", false, false},
};

// PopupMenu2
constexpr TPopupEntry kPopupMenusDayData[] = {
    {"返回", "N33", PopupMenusCmd::kBack, 0, "Back", false, false},
    {"图形", "K1", PopupMenusCmd::kAction, 0, "StockImage", false, false},
    {"删除当天数据", "N63", PopupMenusCmd::kNamed, 0, "", false, false},
};

// pmZBQH_KXT
constexpr TPopupEntry kPopupMenusVolume[] = {
    {"成交量", "mniAmountLine", PopupMenusCmd::kPane, 2, "", false, false},
    {"成交额", "mniMoneyLine", PopupMenusCmd::kPane, 14, "", false, false},
    {"虚拟成交量", "mniVAmountLine", PopupMenusCmd::kPane, 60, "", false, false},
    {"集合竞价", "mniKPL_JHJJ_", PopupMenusCmd::kPane, 69, "", false, false},
    {"5分钟", "mniKPL_MIN5_", PopupMenusCmd::kPane, 70, "", false, false},
    {"30分钟", "mniKPL_MIN30_", PopupMenusCmd::kPane, 71, "", false, false},
};

// pmKXQJTJ
constexpr TPopupEntry kPopupMenusRange[] = {
    {"区间统计", "mniKXQJTJ", PopupMenusCmd::kRangeStatistics, 0, "", false, false},
};

// pmBigGraph_FJTJ
constexpr TPopupEntry kPopupMenusBigPrice[] = {
    {"缩小", "mniSmallGraph_FJTJ", PopupMenusCmd::kPriceTable, 0, "", false, false},
    {"按成交量排序", "mniSortByVolume_FJTJ", PopupMenusCmd::kPriceTable, 1, "", false, false},
    {"显示成交金额", "mniDispalyMoney_FJTJ", PopupMenusCmd::kPriceTable, 2, "", false, false},
    {"向前翻页", "mniPrevPage_FJTJ", PopupMenusCmd::kPriceTable, 3, "", false, false},
    {"向后翻页", "mniNextPage_FJTJ", PopupMenusCmd::kPriceTable, 4, "", false, false},
};

// pmSmallGraph_FJTJ
constexpr TPopupEntry kPopupMenusSmallPrice[] = {
    {"放大", "mniBigGraph_FJTJ", PopupMenusCmd::kPriceTable, 5, "", false, false},
};

// Serves callers that walk through the menus. It repeats by hand the names tested in
// PopupMenuTable, in the same order, and nothing ties the two at compile time: a new menu needs
// its table, its test there and its entry here. A name listed here without a test there would
// yield no rows and so an empty menu.
constexpr std::string_view kPopupMenusNames[] = {"mImagePopupMenu", "PopupMenu5",      "PopupMenu2",
                                                 "pmZBQH_KXT",      "pmKXQJTJ",        "pmBigGraph_FJTJ",
                                                 "pmSmallGraph_FJTJ"};

}  // namespace

// Compares the name exactly, upper and lower case included. The result is a view, not a copy: the
// tables are constexpr arrays at namespace scope, so it stays valid for the whole run. Each array
// converts to a span of its own length, so adding a row to a table needs no count changed
// elsewhere.
std::span<const TPopupEntry> PopupMenuTable(std::string_view menu_name) {
  if (menu_name == "mImagePopupMenu") return kPopupMenusImage;
  if (menu_name == "PopupMenu5") return kPopupMenusMinute;
  if (menu_name == "PopupMenu2") return kPopupMenusDayData;
  if (menu_name == "pmZBQH_KXT") return kPopupMenusVolume;
  if (menu_name == "pmKXQJTJ") return kPopupMenusRange;
  if (menu_name == "pmBigGraph_FJTJ") return kPopupMenusBigPrice;
  if (menu_name == "pmSmallGraph_FJTJ") return kPopupMenusSmallPrice;
  // An unknown name gives a span without rows rather than an error. Passed on to BuildPopupMenu,
  // it clears the menu and adds nothing, so a mistyped name shows up as an empty menu.
  return {};
}

// The span views the static array and may be stored. Each name in it, given to PopupMenuTable,
// yields a table of at least one row.
std::span<const std::string_view> PopupMenuNames() { return kPopupMenusNames; }

// Makes one pass over the rows, finding parents among the items already added by this call. The
// fields action and chart_views_only are not applied here: they reach run inside the row, and run
// has to honour them. An empty run is accepted and gives a menu whose entries show but do nothing
// when picked.
void BuildPopupMenu(TPopupMenu& menu, std::span<const TPopupEntry> table,
                    const std::function<void(const TPopupEntry& entry, TMenuItem& item)>& run) {
  // Makes the call repeatable: without it a second build would add the rows again beside the old
  // ones.
  menu.Items().Clear();
  for (const TPopupEntry& entry : table) {
    // The last slash splits the path, whatever the depth: "K线周期/自定义/5天" gives the parent path
    // "K线周期/自定义" and the caption "5天". A caption therefore cannot contain this slash itself, since
    // the part before it would be taken for a parent.
    const size_t slash = entry.path.rfind('/');
    // These two defaults serve a path without a slash, such as "返回": the row goes to the top level
    // under its whole path.
    TMenuItem* parent = &menu.Items();
    std::string_view caption = entry.path;
    if (slash != std::string_view::npos) {
      // The parent part has to be spelt as in the parent's own row. When nothing is found the row
      // is dropped without a message, and rows that would sit below it then lose their parent as
      // well.
      parent = menu.Items().FindPath(entry.path.substr(0, slash));
      caption = entry.path.substr(slash + 1);
      if (parent == nullptr) continue;  // a table fault: the parent row comes first
    }
    // The item gets the last part of the path alone; the full path stays in the row. Run can still
    // tell the "5分钟" of the K-line periods from the one under the opening volume by looking at
    // entry.path.
    TMenuItem& item = parent->Add(std::string(caption));
    item.SetName(std::string(entry.name));
    // A Tag has a meaning only together with the row's command: 1 is the trend line for kDrawTool,
    // the weekly line for kPeriod and one minute for kMinutePeriod.
    item.SetTag(entry.tag);
    // Hidden rows are still built, named and given their handler, so an item can be shown later
    // without a rebuild. Skipping them would also take away parents: "内部指标" is hidden, and its own
    // rows are looked up beneath it.
    item.SetVisible(!entry.hidden);
    // A kNone row does get a handler, so run must cope with that command. Testing run keeps an
    // empty std::function out of the handler, where calling it would throw std::bad_function_call
    // at the click.
    if (entry.command != PopupMenusCmd::kSubmenu && run) {
      // The loop variable is a reference to the table's own element, so this address outlasts the
      // loop and lives as long as the table. The static tables above meet that; a table put
      // together at run time must be kept as long as the menu.
      const TPopupEntry* row = &entry;
      // The function is captured by value, so each item owns a copy and the caller's may go away
      // after the build. Whatever that function holds by reference must still outlive the menu.
      item.SetOnClick([row, run](TMenuItem& sender) { run(*row, sender); });
    }
  }
}

// The kMinutePeriod rows carry minutes, not period codes, so their Tag must be translated before
// use. Taken directly as a code, Tag 1 would mean the weekly line, as it does in the kPeriod rows.
// The cases match the nine minute rows of mImagePopupMenu; a new minute row needs a case here and,
// to take part in the stepping, an entry in kCycle.
int MinutePeriodCode(int minutes) {
  switch (minutes) {
    case 1: return kPeriodMin1;
    case 5: return kPeriodMin5;
    case 10: return kPeriodMin10;
    case 15: return kPeriodMin15;
    case 30: return kPeriodMin30;
    case 60: return kPeriodMin60;
    case 80: return kPeriodMin80;
    case 90: return kPeriodMin90;
    case 120: return kPeriodMin120;
    // Only exact values count and nothing is rounded: 20 gives -1, not the code for 15 or 30
    // minutes. Callers must test for -1 before using the result as a period.
    default: return -1;
  }
}

int NextPeriodInCycle(int period) {
  // Each code must stand here once. The search stops at the first match, so if a code were entered
  // twice, stepping would loop between its two places and never reach the periods after the
  // second.
  static constexpr int kCycle[] = {kPeriodDay,   kPeriodWeek,  kPeriodMonth, kPeriodQuarter, kPeriodYear,
                                   kPeriodCustom, kPeriodMin1, kPeriodMin5,  kPeriodMin10,   kPeriodMin15,
                                   kPeriodMin30, kPeriodMin60, kPeriodMin80, kPeriodMin90,   kPeriodMin120};
  // Taken from the array, now 15 entries, so the wrap below follows when a period is added. The
  // cast keeps the comparison with i signed.
  constexpr int n = static_cast<int>(std::size(kCycle));
  for (int i = 0; i < n; ++i) {
    // The remainder closes the ring. From 120 minutes at i = 14, (14 + 1) % 15 = 0 leads back to
    // the day; from the year at i = 4, 5 % 15 = 5 gives the custom period.
    if (kCycle[i] == period) return kCycle[(i + 1) % n];
  }
  // A code not in the ring does not fall back to the day, so the caller can tell it apart and
  // leave the chart as it is.
  return -1;
}

// Compares the wanted period with the one on show and returns the step still needed; the caller
// carries it out. For a plain period the code alone decides and both day counts are ignored. The
// custom period is one code for many day counts, so there the count has to match too. The period
// is not checked against a list, so it must already be a valid code.
TResultPeriodStep ResultPeriodStep(int period, int days, int current_period, int current_custom_days) {
  if (period == kPeriodCustom) {
    // A count below 2 asks for nothing, even if the chart shows another period. The chart's own
    // count matters only while it is on the custom period: with 5 days asked and 5 stored, a day
    // chart still gets {kCustom, 5}, a custom chart gets nothing, and a custom chart of 3 days
    // gets {kCustom, 5}.
    if (days > 1 && (current_period != kPeriodCustom || days != current_custom_days)) {
      return {TResultPeriodStep::kCustom, days};
    }
    // Must return here. Falling through to the test below would turn a custom request with too few
    // days into a kPeriod step carrying kPeriodCustom and no day count.
    return {};
  }
  // Here value is a period code, while in the custom step it is a day count, so it must be read by
  // kind. A weekly result on a day chart gives kPeriod with the weekly code; on a weekly chart it
  // gives nothing.
  if (period != current_period) return {TResultPeriodStep::kPeriod, period};
  // Empty braces leave the member defaults, kNothing and 0, so two results that ask for nothing
  // compare equal.
  return {};
}

}  // namespace qa::app
