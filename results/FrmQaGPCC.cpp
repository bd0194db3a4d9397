/*
 * Sets up a one-page pool window for the trades of the account's advisor pool, both open and sold.
 * The spec takes the user from AdvisorRequestUser, fetches that user's trades and shows buy and
 * sell data with the profit so far. A trade without a sell date counts as open, which decides what
 * the sell columns show. New prices enter through the record's own setter, and the columns that
 * depend on them are named for sorting again.
 */
#include "results/FrmQaGPCC.h"

#include <algorithm>

#include "core/StockCode.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/Conventions.h"
#include "quote/GlobalAccessors.h"
#include "results/FrmJG.h"
#include "web/AdvisorApi.h"
#include "web/QaGraphics.h"

namespace qa::results {
namespace {

using namespace qa::web;

// Used for both the column and the measuring of its text; the two must agree for rows to fit.
constexpr int kGpccInfoWidth = 176;

TQaPoolRecordView GpccView(TQaPoolObject& o) {
  auto& t = static_cast<TQaACPStockPool&>(o);
  return {t.StockCode, &t.Plate, &t.RealPrice, &t.RealProfit, t.BuyDate};
}

// Puts the date above the time; in this format "nn" is the minutes, since "mm" is the month.
std::string GpccTwoLines(TDateTime t) {
  return conv::FormatDateTime("yyyy-mm-dd", t) + "\n" + conv::FormatDateTime("hh:nn:ss", t);
}

std::string GpccPrice(const TQaACPStockPool& t, double v) {
  return conv::Format(std::string(PriceFormatOfCodeText(t.StockCode)), {v});
}

}  // namespace

// An empty result means there is no user to ask for.
std::string AdvisorRequestUser() {
  // The account counts once a login has connected the quote line.
  if (!ResultQuoteLine().IsConnected()) return {};
  return GetSysConfig().GetZH().GetUserID();
}

// Gives two lines: a profit of 0.0523 with three entries in Profits reads "+5.23%" over "(3日)".
// Zero also gets the plus; a negative number brings its own sign.
std::string AdvisorProfitText(const TQaACPStockPool& trade) {
  const double p = trade.CurrentProfit();
  return (p >= 0 ? "+" : "") + conv::FormatFixed(p * 100, 2) + "%\n(" + std::to_string(trade.Profits.size()) + "日)";
}

TfrmQaGPCC::TfrmQaGPCC(TScreen* screen)
    : TfrmQaPoolBase(screen, "frmQaGPCC", "zud股票池",
                     TAutoShow{[] { return GetSysConfig().GetZDXS().GetGPCC(); },
                               [](bool on) { GetSysConfig().GetZDXS().SetGPCC(on); }}) {
  TQaPoolPage::TSpec s;
  s.name = "S1";
  s.columns = {{"序号", 64},     {"股票名称", 86}, {"所属行业", 88}, {"最新价格", 88}, {"买入时间", 88},
               {"买入价格", 88}, {"卖出时间", 88}, {"卖出价格", 88}, {"盈亏比例", 88}, {"提示", kGpccInfoWidth}};
  s.sortable = 0x1FE;  // 1..8
  s.default_sort = 4;
  s.footer_lines = {"本公司力求提供完整、及时、准确的数据，但不对所提供数据的完整性、及时性、准确性承担任何责任，",
                    "股市有风险投资需谨慎"};
  // The function itself is stored, not its result, so the account need not be known when the
  // window is built.
  s.request_context = AdvisorRequestUser;
  s.fetch = [](int32_t from, int32_t to, const std::string& user, TQaPoolObjects& list, std::string& error) {
    return RequestUserStockPool(user, kAdvisorStockPool, from, to, 0, true, list, error);
  };
  s.file_signal = 149;
  s.view = GpccView;
  // An open trade's sell date is not above 0, so it compares lower than any sold trade. The sell
  // price is compared as stored, even where the cell shows "--".
  auto key = [](const TQaPoolObject& o, int column) {
    const auto& t = static_cast<const TQaACPStockPool&>(o);
    switch (column) {
      case 5: return t.BuyPrice;
      case 6: return t.SellDate;
      case 7: return t.SellPrice;
      case 8: return t.CurrentProfit();
    }
    return 0.0;
  };
  s.compare = [key](const TQaPoolObject& a, const TQaPoolObject& b, int column) {
    const double x = key(a, column), y = key(b, column);
    return x < y ? -1 : (x > y ? 1 : 0);
  };
  s.draw_cell = [](Canvas& canvas, TQaPoolObject& o, int column, const TRect& r) {
    const auto& t = static_cast<const TQaACPStockPool&>(o);
    // Both sell columns test this one flag, so they show "--" together.
    const bool open = !(t.SellDate > 0);
    switch (column) {
      case 5: QaDrawText(canvas, GpccPrice(t, t.BuyPrice), r, kQaHCenter, kQaVCenter, 10, kQaFontName, kQaTextColor); break;
      case 6:
        QaDrawText(canvas, open ? "--" : GpccTwoLines(t.SellDate), r, kQaHCenter, kQaVCenter, 10, kQaFontName,
                   kQaTextColor);
        break;
      case 7:
        QaDrawText(canvas, open ? "--" : GpccPrice(t, t.SellPrice), r, kQaHCenter, kQaVCenter, 10, kQaFontName,
                   kQaTextColor);
        break;
      case 8:
        // The colour turns at the same point as the sign in AdvisorProfitText: 0 has a plus and
        // the up colour.
        QaDrawText(canvas, AdvisorProfitText(t), r, kQaHCenter, kQaVCenter, 10, kQaFontName,
                   t.CurrentProfit() >= 0 ? kQaUpColor : kQaDownColor);
        break;
      case 9:
        QaDrawText(canvas, t.SignalInfo.empty() ? "--" : t.SignalInfo, {r.left + 4, r.top, r.right - 4, r.bottom},
                   kQaLeft, kQaVCenter, 10, kQaFontName, kQaTextColor);
        break;
    }
  };
  // Measures the same text that column 9 draws, with "--" for an empty hint, at 176 - 8 = 168 to
  // match the padding of 4 on each side.
  s.measure = [](TQaPoolObject& o) {
    const auto& t = static_cast<const TQaACPStockPool&>(o);
    return QaWrappedHeight(t.SignalInfo.empty() ? "--" : t.SignalInfo, kQaFontName, 10, kGpccInfoWidth - 8);
  };
  s.set_price = [](TQaPoolObject& o, double price) { static_cast<TQaACPStockPool&>(o).SetRealPrice(price); };
  s.refresh_all_rows = true;
  // Latest price and profit ratio are the sortable values that can move with a new price.
  s.resort_columns = {3, 8};
  TQaPoolPage& page = AddPage(std::move(s));
  (void)page;
}

}  // namespace qa::results
