/*
 * Builds the windows for two region pools from one pair of page specs, with the pool number
 * choosing the web request, the filing signal, the names and the auto-show setting. The first page
 * lists picks with wrapped business text and a stack of advisor comments, so its row height is
 * measured from the same texts and widths that the painters use. The second page shows gains over
 * several periods and sorts by the values it paints. The go links join the two, and the second
 * list is loaded on demand.
 */
#include "results/FrmQaGPCA.h"

#include <algorithm>

#include "core/StockCode.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Conventions.h"
#include "quote/GlobalAccessors.h"
#include "platform/gfx/Canvas.h"
#include "web/PoolApi.h"
#include "web/QaGraphics.h"

namespace qa::results {
namespace {

using namespace qa::web;

constexpr TColor kGpcaAdvisorColor = Rgb(99, 99, 99);
constexpr TColor kGpcaCertificateColor = Rgb(148, 148, 148);
constexpr TColor kGpcaCommentLineColor = Rgb(223, 223, 223);
// Height each comment needs besides its wrapped text: 6 above the text, 4 between text and name,
// 18 for the name line and 4 below it. GpcaDrawComments uses the same parts, so change them
// together.
constexpr int kGpcaCommentExtra = 32;
constexpr int kGpcaBusinessWidth = 322;
constexpr int kGpcaCommentWidth = 206;

const char* const kGpcaFooter[] = {
    "本公司力求提供完整、及时、准确的数据，但不对所提供数据的完整性、及时性、准确性承担任何责任，",
    "股市有风险投资需谨慎",
    "本股票池投资组合仅供参考，不做投资指导。组合中单只股票参考仓位不建议超过30%"};
constexpr const char* kGpcaS2Note = "*以推荐日的收盘价作为买入价，从第二天开始，N天内的最高价作为卖出价计算N天涨幅";

// Hands out addresses inside the record, so the view must not outlive it.
TQaPoolRecordView GpcaRegionView(TQaPoolObject& o) {
  auto& r = static_cast<TQaRegionBase&>(o);
  return {r.StockCode, &r.Plate, &r.RealPrice, &r.RealProfit, r.BuyDate};
}

// Adds up the blocks as GpcaDrawComments stacks them: wrapped texts of 30 and 45 take 62 + 77 =
// 139. Without comments the result is 0.
int GpcaCommentsHeight(const TQaRegionBase& r, int width) {
  int h = 0;
  for (const TQaRegionComment& c : r.Comments) h += QaWrappedHeight(c.Comment, kQaFontName, 9, width - 8) + kGpcaCommentExtra;
  return h;
}

// Walks down the cell with y as the top of the current block. It wraps to the actual cell width,
// while the row height was measured for kGpcaCommentWidth, so a narrower cell could need more
// height than the row has.
void GpcaDrawComments(Canvas& canvas, const TQaRegionBase& r, const TRect& cell) {
  int y = cell.top;
  for (size_t i = 0; i < r.Comments.size(); ++i) {
    const TQaRegionComment& c = r.Comments[i];
    const int th = QaWrappedHeight(c.Comment, kQaFontName, 9, cell.Width() - 8);
    const TRect text{cell.left + 4, y + 6, cell.right - 4, y + 6 + th};
    QaDrawText(canvas, c.Comment, text, kQaLeft, kQaTop, 9, kQaFontName, kQaTextColor);
    const std::string name = "※ " + RegionCommentName(c);
    const int nw = QaMeasureText(name, kQaFontName, 9).cx;
    // The name box is exactly as wide as the measured name, so that the certificate can start
    // right where it ends.
    const TRect name_r{cell.left + 4, text.bottom + 4, cell.left + 4 + nw, text.bottom + 22};
    QaDrawText(canvas, name, name_r, kQaLeft, kQaTop, 9, kQaFontName, kGpcaAdvisorColor);
    QaDrawText(canvas, "(" + c.Certificate + ")", {name_r.right, name_r.top, cell.right - 4, name_r.bottom}, kQaLeft,
               kQaTop, 9, kQaFontName, kGpcaCertificateColor);
    y += th + kGpcaCommentExtra;
    // y has already moved to the next block, so the line falls on the last pixel row of the
    // finished one; the last comment gets none.
    if (i + 1 < r.Comments.size()) QaDrawLine(canvas, {cell.left + 4, y - 1}, {cell.right - 4, y - 1}, 255, 1, kGpcaCommentLineColor);
  }
}

// Takes a fraction: 0.0567 becomes "5.67%".
std::string GpcaPercent(double v) { return conv::FormatFixed(v * 100, 2) + "%"; }

}  // namespace

// Takes the first name that is not empty, in the order real name, nickname, advisor. The last is
// returned unchecked and may be empty.
std::string RegionCommentName(const TQaRegionComment& c) {
  if (!c.RealName.empty()) return c.RealName;
  if (!c.NikeName.empty()) return c.NikeName;
  return c.Advisor;
}

// The tallest of comments, business text and the standard row height wins, so a record with
// neither text still gets a normal row.
int RegionS1RowHeight(const TQaPoolObject& record) {
  const auto& r = static_cast<const TQaRegionBase&>(record);
  return std::max({GpcaCommentsHeight(r, kGpcaCommentWidth),
                   QaWrappedHeight(r.MainBusiness, kQaFontName, 10, kGpcaBusinessWidth - 8), kPoolRowHeight});
}

// Only pool 1 selects the base request and its signal; any other number is treated as pool 2.
TQaPoolPage::TSpec RegionS1Spec(int pool) {
  TQaPoolPage::TSpec s;
  s.name = "S1";
  s.columns = {{"序号", 64},     {"股票名称", 86}, {"所属行业", 88},  {"最新价格", 88},
               {"推荐时间", 88}, {"主营业务", kGpcaBusinessWidth}, {"老师点评", kGpcaCommentWidth}};
  // Bits 1 to 4 allow sorting by name, industry, price and pick time; the two text columns stay
  // out.
  s.sortable = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4);
  s.default_sort = 4;
  s.go_caption = "查看历史涨幅排行";
  s.footer_lines.assign(std::begin(kGpcaFooter), std::end(kGpcaFooter));
  // The pool number is captured by value because the spec is used after this function has
  // returned.
  s.fetch = [pool](int32_t from, int32_t to, const std::string&, TQaPoolObjects& list, std::string& error) {
    return pool == 1 ? RequestRegionBasePool(1, from, to, list, error) : RequestRegionPlusPool(2, from, to, list, error);
  };
  s.file_signal = pool == 1 ? 150 : 141;
  s.view = GpcaRegionView;
  s.draw_cell = [](Canvas& canvas, TQaPoolObject& o, int column, const TRect& r) {
    auto& rec = static_cast<TQaRegionBase&>(o);
    if (column == 5) {
      QaDrawText(canvas, rec.MainBusiness, {r.left + 4, r.top, r.right - 4, r.bottom}, kQaLeft, kQaVCenter, 10,
                 kQaFontName, kQaTextColor);
    } else if (column == 6) {
      GpcaDrawComments(canvas, rec, r);
    }
  };
  s.measure = [](TQaPoolObject& o) { return RegionS1RowHeight(o); };
  return s;
}

TQaPoolPage::TSpec RegionS2Spec(int pool) {
  TQaPoolPage::TSpec s;
  s.name = "S2";
  s.history = true;
  s.columns = {{"序号", 64},     {"股票名称", 86}, {"所属行业", 88}, {"最新价格", 88},
               {"推荐时间", 88}, {"买入价格", 88}, {"3日内涨", 88},  {"5日内涨", 88},
               {"10日内涨", 88}, {"20日内涨", 88}, {"30日内涨", 88}};
  s.sortable = 0x7FE;  // 1..10
  s.default_sort = 9;
  s.go_caption = "返回股票池";
  s.footer_lines = {kGpcaS2Note};
  s.fetch = [pool](int32_t from, int32_t to, const std::string&, TQaPoolObjects& list, std::string& error) {
    return pool == 1 ? RequestRegionBaseHistory(1, from, to, list, error)
                     : RequestRegionPlusHistory(2, from, to, list, error);
  };
  s.view = GpcaRegionView;
  // One key function feeds both compare and draw_cell. The cast is unchecked, so the history
  // requests of both pools must deliver TQaRegionBaseProfit records.
  auto key = [](const TQaPoolObject& o, int column) {
    const auto& r = static_cast<const TQaRegionBaseProfit&>(o);
    switch (column) {
      case 5: return r.BuyPrice;
      case 6: return r.MaxProfit3;
      case 7: return r.MaxProfit5;
      case 8: return r.MaxProfit10;
      case 9: return r.MaxProfit20;
      case 10: return r.MaxProfit30;
    }
    // Written as 0.0 because the lambda's return type is deduced and every return must agree; a
    // plain 0 would not compile.
    return 0.0;
  };
  s.compare = [key](const TQaPoolObject& a, const TQaPoolObject& b, int column) {
    const double x = key(a, column), y = key(b, column);
    return x < y ? -1 : (x > y ? 1 : 0);
  };
  s.draw_cell = [key](Canvas& canvas, TQaPoolObject& o, int column, const TRect& r) {
    const auto& rec = static_cast<const TQaRegionBaseProfit&>(o);
    if (column == 5) {
      QaDrawText(canvas, conv::Format(std::string(PriceFormatOfCodeText(rec.StockCode)), {rec.BuyPrice}), r,
                 kQaHCenter, kQaVCenter, 10, kQaFontName, kQaTextColor);
    } else {
      const double v = key(o, column);
      // Only gains above 0 get the up colour; 0 is painted like a loss.
      QaDrawText(canvas, GpcaPercent(v), r, kQaHCenter, kQaVCenter, 10, kQaFontName, v > 0 ? kQaUpColor : kQaDownColor);
    }
  };
  return s;
}

TfrmQaGPCA::TfrmQaGPCA(TScreen* screen) : TfrmQaGPCA(screen, 1) {}

// Shared by both windows: the pool number picks object name, caption and the setting behind the
// auto-show box, so each window remembers its own choice.
TfrmQaGPCA::TfrmQaGPCA(TScreen* screen, int pool)
    : TfrmQaPoolBase(screen, pool == 1 ? "frmQaGPCA" : "frmQaGPCB", pool == 1 ? "稳健股票池" : "激进股票池",
                     pool == 1 ? TAutoShow{[] { return GetSysConfig().GetZDXS().GetGPCA(); },
                                           [](bool on) { GetSysConfig().GetZDXS().SetGPCA(on); }}
                               : TAutoShow{[] { return GetSysConfig().GetZDXS().GetGPCB(); },
                                           [](bool on) { GetSysConfig().GetZDXS().SetGPCB(on); }}) {
  // The first page added becomes Page(0) and the second Page(1), as S1() and S2() expect.
  TQaPoolPage& s1 = AddPage(RegionS1Spec(pool));
  TQaPoolPage& s2 = AddPage(RegionS2Spec(pool));
  s1.on_go = [this] {
    ShowPage(1);
    // Loads the history on the first visit, and again later only if the list is still empty and no
    // request is pending.
    if (S2().Records().empty() && !S2().HasPending()) (void)S2().Request();
  };
  s2.on_go = [this] { ShowPage(0); };
}

TfrmQaGPCB::TfrmQaGPCB(TScreen* screen) : TfrmQaGPCA(screen, 2) {}

}  // namespace qa::results
