/*
 * Sets up a two-page stock-pool window by filling two page specs with functions and handing them
 * to the pool base. Each spec fetches records of one signal from the web service, exposes their
 * common fields through AitsView, and compares and paints the columns special to that page. The go
 * links switch between the pages, and the second page's list is requested when it is first needed.
 * A single slot remembers the window that GetAITSForm made.
 */
#include "results/FrmQaAITS.h"

#include <algorithm>

#include "core/StockCode.h"
#include "platform/Conventions.h"
#include "platform/gfx/Screen.h"
#include "web/PoolApi.h"
#include "web/QaGraphics.h"

namespace qa::results {
namespace {

using namespace qa::web;

constexpr uint8_t kAitsSignal = 145;
constexpr int kAitsHintWidth = 240;
constexpr int kAitsBusinessWidth = 280;

// The slot only points at the window and does not own it; the screen or the static holder in
// GetAITSForm does. The destructor must clear it, or later callers would get a dangling pointer.
TfrmQaAITS*& AitsSlot() {
  static TfrmQaAITS* form = nullptr;
  return form;
}

// The addresses lead into the record itself, so the view is valid only as long as the record
// lives.
TQaPoolRecordView AitsView(TQaPoolObject& o) {
  auto& d = static_cast<TQaDYWQData&>(o);
  return {d.StockCode, &d.Plate, &d.RealPrice, &d.RealProfit, d.BuyDate};
}

// Serves both sorting and painting of the history page, so the order matches the values shown. A
// column outside 5 to 10 yields 0, which makes its rows compare as equal.
double AitsProfitKey(const TQaPoolObject& o, int column) {
  const auto& d = static_cast<const TQaDYWQProfit&>(o);
  switch (column) {
    case 5: return d.BuyPrice;
    case 6: return d.MaxProfit3;
    case 7: return d.MaxProfit5;
    case 8: return d.MaxProfit10;
    case 9: return d.MaxProfit20;
    case 10: return d.MaxProfit30;
  }
  return 0;
}

}  // namespace

std::string AitsHintText(int32_t value, const std::string& info) {
  return conv::Format("AI %d：%s(%s)。", {value, info, std::string("仅供参考")});
}

TfrmQaAITS::TfrmQaAITS(TScreen* screen) : TfrmQaPoolBase(screen, "frmQaAITS", "AI天使", TAutoShow{}) {
  TQaPoolPage::TSpec s1;
  s1.name = "S1";
  s1.columns = {{"序号", 72},     {"股票名称", 86}, {"所属行业", 88},         {"最新价格", 88},
                {"推荐时间", 88}, {"提示", kAitsHintWidth}, {"主营业务", kAitsBusinessWidth}};
  s1.sortable = 0x3E;  // 1..5
  s1.default_sort = 4;
  s1.my_filter = false;
  s1.go_caption = "查看历史涨幅排行";
  s1.fetch = [](int32_t from, int32_t to, const std::string&, TQaPoolObjects& list, std::string& error) {
    return RequestSignalPool(kAitsSignal, from, to, error, list);
  };
  s1.view = AitsView;
  // Only the hint column is decided here, by the signal value rather than the text, so 9 sorts
  // before 10. Other columns return 0.
  s1.compare = [](const TQaPoolObject& a, const TQaPoolObject& b, int column) {
    if (column != 5) return 0;
    const int32_t x = static_cast<const TQaDYWQData&>(a).SignalValue, y = static_cast<const TQaDYWQData&>(b).SignalValue;
    // Comparing instead of subtracting avoids overflow with values far apart.
    return x < y ? -1 : (x > y ? 1 : 0);
  };
  s1.draw_cell = [](Canvas& canvas, TQaPoolObject& o, int column, const TRect& r) {
    const auto& d = static_cast<const TQaDYWQData&>(o);
    const TRect inner{r.left + 4, r.top, r.right - 4, r.bottom};
    if (column == 5) {
      QaDrawText(canvas, AitsHintText(d.SignalValue, d.SignalInfo), inner, kQaLeft, kQaVCenter, 10, kQaFontName,
                 kQaTextColor);
    } else if (column == 6) {
      QaDrawText(canvas, d.MainBusiness, inner, kQaLeft, kQaVCenter, 10, kQaFontName, kQaTextColor);
    }
  };
  // The row must hold the taller of the two wrapped texts. The 8 taken off each width is the 4 of
  // padding that draw_cell leaves on both sides, so the hint wraps at 232 and the business text at
  // 272; change padding, font size or width in both places.
  s1.measure = [](TQaPoolObject& o) {
    const auto& d = static_cast<const TQaDYWQData&>(o);
    return std::max(QaWrappedHeight(AitsHintText(d.SignalValue, d.SignalInfo), kQaFontName, 10, kAitsHintWidth - 8),
                    QaWrappedHeight(d.MainBusiness, kQaFontName, 10, kAitsBusinessWidth - 8));
  };
  TQaPoolPage::TSpec s2;
  s2.name = "S2";
  s2.history = true;
  s2.columns = {{"序号", 72},      {"股票名称", 86},  {"所属行业", 88},  {"最新价格", 88},
                {"推荐时间", 88},  {"买入价格", 88},  {"3日涨幅", 88},   {"5日涨幅", 86},
                {"10日涨幅", 86},  {"20日涨幅", 86},  {"30日涨幅", 86}};
  // Bit n stands for column n: 0x7FE sets bits 1 to 10, leaving out the sequence number in column
  // 0.
  s2.sortable = 0x7FE;
  s2.default_sort = 9;
  s2.my_filter = false;
  s2.go_caption = "返回股票池";
  s2.fetch = [](int32_t from, int32_t to, const std::string&, TQaPoolObjects& list, std::string& error) {
    return RequestSignalPoolProfit(kAitsSignal, from, to, error, list);
  };
  s2.view = AitsView;
  s2.compare = [](const TQaPoolObject& a, const TQaPoolObject& b, int column) {
    const double x = AitsProfitKey(a, column), y = AitsProfitKey(b, column);
    return x < y ? -1 : (x > y ? 1 : 0);
  };
  s2.draw_cell = [](Canvas& canvas, TQaPoolObject& o, int column, const TRect& r) {
    const auto& d = static_cast<const TQaDYWQProfit&>(o);
    if (column == 5) {
      QaDrawText(canvas, conv::Format(std::string(PriceFormatOfCodeText(d.StockCode)), {d.BuyPrice}), r, kQaHCenter,
                 kQaVCenter, 10, kQaFontName, kQaTextColor);
      return;
    }
    // Gains are fractions: 0.1234 is drawn as "12.34%". A gain of exactly 0 takes the down colour.
    const double v = AitsProfitKey(o, column);
    QaDrawText(canvas, conv::FormatFixed(v * 100, 2) + "%", r, kQaHCenter, kQaVCenter, 10, kQaFontName,
               v > 0 ? kQaUpColor : kQaDownColor);
  };
  // The order of these two calls fixes the page numbers that S1(), S2() and ShowPage rely on.
  TQaPoolPage& p1 = AddPage(std::move(s1));
  TQaPoolPage& p2 = AddPage(std::move(s2));
  p1.on_go = [this] {
    ShowPage(1);
    // Asks only when there is nothing to show and no request is under way, so switching back and
    // forth does not repeat a filled list. A list that came back empty is asked for again.
    if (S2().Records().empty() && !S2().HasPending()) (void)S2().Request();
  };
  p2.on_go = [this] { ShowPage(0); };
}

TfrmQaAITS::~TfrmQaAITS() {
  // The comparison keeps a window constructed outside GetAITSForm from clearing the slot of
  // another one.
  if (AitsSlot() == this) AitsSlot() = nullptr;
}

TfrmQaAITS& GetAITSForm() {
  if (AitsSlot() == nullptr) {
    TScreen* screen = PoolScreen(nullptr);
    auto form = std::make_unique<TfrmQaAITS>(screen);
    // The pointer has to be taken before the move below, which leaves form empty.
    AitsSlot() = form.get();
    if (screen != nullptr) {
      screen->Adopt(std::move(form));
    } else {
      // Without a screen (no GUI yet) the window is kept here.
      static std::unique_ptr<TfrmQaAITS> kept;
      kept = std::move(form);
    }
  }
  return *AitsSlot();
}

TfrmQaAITS* AITSFormIfMade() { return AitsSlot(); }

}  // namespace qa::results
