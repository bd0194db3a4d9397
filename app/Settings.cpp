/*
 * Keeps one shared copy of the switches and moves it, with the colours of the global parameter
 * blocks, between the settings store and memory. LoadSettings fills both and then pushes the
 * parameters out. Changes made through MutableGlobalSettings stay in memory until SaveSettings
 * writes them. The remaining functions use none of that copy: they build a day bar from a quote,
 * test stocks against market groups, and look up strategy texts.
 */
#include "app/Settings.h"

#include <cstring>
#include <string>

#include "chart/IndicatorParams.h"
#include "core/settings/WebSites.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Sinks.h"
#include "core/Log.h"
#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/IniFile.h"
#include "quote/GlobalAccessors.h"

namespace qa::app {
namespace {

// Built on first use; the three switches are on until LoadSettings runs.
TGlobalSettings& SettingsCopiesOfApp() {
  static TGlobalSettings settings;
  return settings;
}

struct TStrategyText {
  int kind;
  std::string_view text;
};

// The kinds have gaps (61, 72, 76 and 78), so a text is found by searching for its kind, not by
// position.
constexpr TStrategyText kStrategyTexts[] = {
    {54, "可确定处于上升趋势，未来上涨预期强烈、具有爆发潜力、系统确定性较大的股票，非常适合于短线操作。"},
    {55, "对处于上升趋势状态，个股出现周期性盘整格局时，系统通过云算技术与智能比对，自动给出其次日（第二个交易周期）强劲上升的提示信号，本系统只适合于短线高手，如未达到预期涨幅请及时卖出。"},
    {56, "典型的看涨策略，不建议当天就参与，而是平价或低价买入，不要追涨与追高，建议分步建仓，越跌越买，不断摊平投资成本，本策略跟踪的都是后期上涨概率较大的个股。"},
    {57, "运用云计算技术，对技术面、基本面向好，当前走势强劲，后市具备拉升潜质的个股进行的信息提示，可进行后续的持有、建仓操作。"},
    {58, "持续跟踪处于调整末期，对走势存在由弱转强的个股进行智能判断，其在短期（或未来几个周期内）启稳向上突破的概率较大，系统会及时发出信号提示信息。"},
    {59, "个股本身长期处于阴跌盘整状态，即将启稳反弹的个股组合，其后期走势稳健，上涨潜力巨大，龙头品种有望创出新高。"},
    {60, "典型的看涨策略，表明市场的强势特征己得到确认，后期走势仍可看高一线。"},
    {62, "系统精选出来的个股，在短期内都具有极强的爆发力，即便没涨停，后期也会有不俗的市场表现，是短线投资者的不二之选。"},
    {63, "精选蓄势充分，技术面与走势面均有走强迹象，一旦市场热点配合，可能随时产生短线暴发式行情。"},
    {64, "属于典型的短线操作策略，凡符合系统触发条件的个股，其后出现急速拉升且未来几个周期连续上涨，甚至出现逼空行情的概率较大。"},
    {65, "针对个股结束短期调整状态，即将进入上升趋势过程中，成交量、换手率突然放大，对即将进入新一波上升趋势的个股发出的决策信息。"},
    {66, "本系统属于中线稳健策略，从稳定收益进行考虑，操作区别于激进与暴涨暴跌类型，期待获得长期、稳定的投资收益。"},
    {67, "“找涨停”的功能延伸，主要是捕捉中长线上涨预期较大的个股，在操作上需要控制好仓位，并不断通过波段操作降低成本，投资周期相对会长一些，在强势行情当中，走势往往会超出市场预期。"},
    {68, "精确跟踪处于横盘震荡，走势上让人感觉犹豫不决且涨跌趋势不明显的个股，运用云计算与人工智能技术进行智能判断，在其持续阴跌、即将止跌回升的重要拐点给出明确的买入提示，选入此策略的个股，后市均可看高一线。"},
    {69, "典型的看涨策略，如技术面与走势有效配合，后市仍可看高一线。"},
    {70, "是澜岳公司在其自主开发的人工智能证券AI平台上最新推出的智能化选股指标。一柱擎天指标是在之前指数及个股没有丝毫走强迹象的前提下，突然启动且强势上行，是低位锁定潜力股的不二之选。"},
    {71, "是澜岳公司在其自主开发的人工智能证券AI平台上最新推出的智能化选股指标。证券市场尤如金矿，超级矿机指标的作用是将之前成功案例通过其所处位置的不同，进行系统化提示，以达到高抛低吸的目的。"},
    {73, "本策略定位于领涨品种的强势突破，建议快进快出。"},
    {74, "本策略定位于对中线白马品种的跟踪，具有典型的高抛特征，建议逢反弹逐步离场。"},
    {75, "本策略定位于对超跌龙头品种的低吸，建议在其超跌后逢低吸纳，逢反弹逐步离场。"},
    {77, "本策略定位于个股箱体振荡中高点与低点的捕捉，具有典型的高抛低吸特征，建议提前做好仓位控制。"},
    {79, "本策略定位于盘中异动股的动态跟踪，具有典型的追涨杀跌特征，建议快进快出。"},
};

}  // namespace

std::string SoftwareSite() { return ReadWebSite(GetSysConfig().IniFile(), "SoftwareSite"); }

const TGlobalSettings& GlobalSettings() { return SettingsCopiesOfApp(); }
TGlobalSettings& MutableGlobalSettings() { return SettingsCopiesOfApp(); }

void LoadSettings() {
  TConfigFile_Sys& sys = GetSysConfig();
  TGlobalSettings& s = SettingsCopiesOfApp();
  s.auto_connect = sys.GetWLSZ().GetAutoConnect();
  s.auto_open_web_page = sys.GetWLSZ().GetIsAutoOpenWebPage();
  s.auto_show_message = sys.GetWLSZ().GetAutoShowMessage();
  LoadColors(sys, GlobalIndicatorParams(), GlobalSignalParams());
  // Must follow LoadColors, or the charts would be handed the old colours.
  PushGlobalParams();
}

bool SaveSettings() {
  TConfigFile_Sys& sys = GetSysConfig();
  const TGlobalSettings& s = SettingsCopiesOfApp();
  try {
    TIniFile& ini = sys.IniFile();
    ini.BeginUpdate();
    // The inner try gives BeginUpdate exactly one EndUpdate: a failing setter ends the update and
    // rethrows, while the EndUpdate of the normal path lies outside it and is not repeated if it
    // throws. An EIniFileException then becomes false in the outer catch; other exceptions reach
    // the caller.
    try {
      sys.GetWLSZ().SetAutoConnect(s.auto_connect);
      sys.GetWLSZ().SetIsAutoOpenWebPage(s.auto_open_web_page);
      sys.GetWLSZ().SetAutoShowMessage(s.auto_show_message);
      SaveColors(sys, GlobalIndicatorParams(), GlobalSignalParams());
    } catch (...) {
      ini.EndUpdate();
      throw;
    }
    ini.EndUpdate();
  } catch (const EIniFileException& e) {
    WriteLog(std::string("设置不能保存：") + e.what());
    return false;
  }
  return true;
}

void RealTimeToDayBar(int32_t date, const RDataRecords_RT_FJXX& real_time, RDataRecords_STK_ORG_K& day) {
  // Clears the caller's old bytes from the fields that are not assigned below.
  std::memset(&day, 0, sizeof day);
  const RRealTimeRecord& q = real_time.quote;
  day.code = q.code;
  day.date = date;
  day.base.prev_close = q.prev_close;  // byte 12
  day.base.open = q.open;              // byte 16
  day.base.close = q.last;             // byte 28
  day.base.high = q.high;              // byte 20
  day.base.low = q.low;                // byte 24
  day.base.volume = q.volume;          // byte 112
  day.base.amount = q.amount;          // byte 120
}

bool StockMatchesKind(const TStock& stock, uint32_t groups) {
  constexpr int kHongKong = 4, kUs = 5, kGlobal = 6;
  // The "Z" item of the code lists marks a global index.
  constexpr uint8_t kGlobalIndexListFlag = 0x02;
  const int group = stock.MarketGroup();
  if (group == kHongKong || group == kUs || group == kGlobal) {
    // need holds the bits that must all be in groups. A flagged Hong Kong stock needs 16 | 64 =
    // 80: groups 16 fails, since 16 & 80 is 16, and groups 80 passes. Without the flag, 16 is
    // enough.
    uint32_t need = 1u << group;
    if ((stock.ListFlags() & kGlobalIndexListFlag) != 0) need |= 1u << kGlobal;
    return (groups & need) == need;
  }
  return IsKindOfCodeText(stock.CodeText(), groups);
}

bool StockCodeMatchesKind(std::string_view code_text, uint32_t groups) {
  const TStock* stock = GetStockManager().FindStockByCode(code_text);
  // The null test comes first so that an unlisted code passes without being dereferenced.
  return stock == nullptr || StockMatchesKind(*stock, groups);
}

void CopyTextToClipboard(const std::string& text) { Clipboard().SetText(text); }

// The view points into a string literal and stays valid for the whole run. For an unlisted kind
// its data() is null, so test for empty before using the pointer.
std::string_view GetStrategyDescription(int kind) {
  for (const TStrategyText& t : kStrategyTexts) {
    if (t.kind == kind) return t.text;
  }
  return {};
}

}  // namespace qa::app
