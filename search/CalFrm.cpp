/*
 * Lays out the calculator dialog and links its edits to the calculation. A change in an input, the
 * market box or a rate runs Recalculate, which looks up the stock, passes the texts to
 * CalRecalculate and writes the results into the read-only edits. The rates live in rates_: DoShow
 * loads them from the settings, the rate edits change them in memory, and only SaveRates writes
 * them back.
 */
#include "search/CalFrm.h"

#include <stdexcept>

#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "platform/Conventions.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"

namespace qa::search {
namespace {

constexpr const char* kCalSection = "Calculate";

std::string CalMoney(double v) { return conv::Format("%.2f", {v}); }

}  // namespace

// Build creates the controls that the other methods reach by pointer or by name, so it has to run
// before any of them.
TCalFrm::TCalFrm(TScreen* screen) : TForm(screen), ini_(&GetSysConfig().IniFile()) { Build(); }

// The returned edit belongs to the form; Build keeps pointers to the four inputs only, and the
// output edits are found by name.
TEdit& TCalFrm::AddField(const std::string& name, const std::string& caption, int x, int y, bool read_only) {
  TLabel& l = Add<TLabel>();
  l.SetCaption(caption);
  l.SetBounds(x, y + 3, 64, 14);
  TEdit& e = Add<TEdit>();
  e.SetName(name);
  e.SetBounds(x + 68, y, 110, 21);
  e.SetReadOnly(read_only);
  return e;
}

namespace {
// Goes down into the group boxes as well, since the rate edits lie two levels below the form.
TEdit* CalFindEdit(const TWinControl& parent, const std::string& name) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    if (auto* e = dynamic_cast<TEdit*>(c); e != nullptr && e->Name() == name) return e;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      if (TEdit* found = CalFindEdit(*w, name)) return found;
    }
  }
  return nullptr;
}
}  // namespace

// Throws on an unknown name, so renaming an edit in Build means changing its uses in DoShow and
// Recalculate too.
TEdit& TCalFrm::Edit(const std::string& name) const {
  if (TEdit* e = CalFindEdit(*this, name)) return *e;
  throw std::out_of_range("TCalFrm has no edit " + name);
}

void TCalFrm::Build() {
  SetName("CalFrm");
  SetCaption("盈亏计算");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(420, 400);
  code_ = &AddField("yStockCode", "股票代码", 12, 12, false);
  market_ = &Add<TComboBox>();
  market_->SetName("cbbMarket");
  market_->SetStyle(TComboBoxStyle::kDropDownList);
  market_->SetItems({"沪深", "北京"});
  market_->SetItemIndex(0);
  market_->SetBounds(200, 12, 60, 21);
  buy_price_ = &AddField("yBuyPrice", "买入价格", 12, 40, false);
  count_ = &AddField("yBuyCount", "买入股数", 12, 68, false);
  sale_price_ = &AddField("ySalePrice", "卖出价格", 12, 96, false);
  (void)AddField("yCurrentPrice", "当前价格", 210, 40, true);
  (void)AddField("yStockName", "股票名称", 210, 68, true);
  (void)AddField("yBalancePrice", "盈亏价格", 12, 132, true);
  (void)AddField("yBuyFee", "买入费用", 12, 160, true);
  (void)AddField("ySaleFee", "卖出费用", 210, 160, true);
  (void)AddField("yBuyAmount", "投入资金", 12, 188, true);
  (void)AddField("ySaleAmount", "收回资金", 210, 188, true);
  (void)AddField("yProfit", "利润", 12, 216, true);
  (void)AddField("yPreProfit", "利润(%)", 210, 216, true);
  TGroupBox& group = Add<TGroupBox>();
  group.SetName("grpFee");
  group.SetCaption("费用参数");
  group.SetBounds(8, 250, 404, 100);
  struct RateBox {
    const char* caption;
    const char* fee;
    const char* tax;
    int x;
  };
  // The x position also tells the two boxes apart: 8 is the A box, and the choice of the rate
  // member below depends on it. Moving that box means changing the comparison as well.
  for (const RateBox& b : {RateBox{"A股", "yAPreFee", "yATax", 8}, RateBox{"B股", "yBPreFee", "yBTax", 204}}) {
    TGroupBox& box = group.Add<TGroupBox>();
    box.SetCaption(b.caption);
    box.SetBounds(b.x, 16, 192, 76);
    const char* names[2] = {b.fee, b.tax};
    const char* captions[2] = {"佣金", "印花税"};
    for (int k = 0; k < 2; ++k) {
      TLabel& l = box.Add<TLabel>();
      l.SetCaption(captions[k]);
      l.SetBounds(8, 20 + k * 26, 48, 14);
      TEdit& e = box.Add<TEdit>();
      e.SetName(names[k]);
      e.SetBounds(60, 16 + k * 26, 90, 21);
      TLabel& pct = box.Add<TLabel>();
      pct.SetCaption("%");
      pct.SetBounds(154, 20 + k * 26, 14, 14);
      // A pointer to member lets one handler serve all four edits: k picks commission or tax, the
      // box picks A or B.
      double TCalRates::*field = k == 0 ? (b.x == 8 ? &TCalRates::a_fee : &TCalRates::b_fee)
                                        : (b.x == 8 ? &TCalRates::a_tax : &TCalRates::b_tax);
      e.SetOnChange([this, &e, field](TControl&) {
        // DoShow fills these edits with text rounded to two decimals. Without this check, a change
        // event from that would write the rounded value back into rates_: a stored 0.125 would
        // lose its third decimal.
        if (showing_rates_) return;
        // Text that is no number counts as a rate of 0.
        rates_.*field = conv::StrToFloatDef(e.Text(), 0);
        Recalculate();
      });
    }
  }
  TButton& close = Add<TButton>();
  close.SetName("BitBtn1");
  close.SetCaption("关闭");
  close.SetBounds(230, 362, 80, 27);
  close.SetCancel(true);  // Escape; Enter steps through the fields
  close.SetOnClick([this](TControl&) { Close(); });
  TButton& save = Add<TButton>();
  save.SetName("BitBtn2");
  save.SetCaption("保存费用参数");
  save.SetBounds(320, 362, 92, 27);
  save.SetOnClick([this](TControl&) { SaveRates(); });

  // Key filters and the Enter chain code -> buy price -> count -> sale price -> code.
  for (TEdit* e : {code_, buy_price_, count_, sale_price_}) {
    const bool dot = e == buy_price_ || e == sale_price_;
    e->SetOnKeyPress([this, e, dot](TControl&, char32_t& key) {
      if (key == '\r') {
        // Setting the key to 0 swallows it, so the edit does not also handle the Enter that moves
        // the focus.
        key = 0;
        NextFocus(*e);
        return;
      }
      // Digits and Backspace (8) pass everywhere, the point only in the two price edits; code and
      // count are whole numbers.
      const bool ok = (key >= '0' && key <= '9') || key == 8 || (dot && key == '.');
      if (!ok) key = 0;
    });
    e->SetOnChange([this](TControl&) { Recalculate(); });
  }
  market_->SetOnChange([this](TControl&) { Recalculate(); });
  market_->SetOnSelect([this](TControl&) { Recalculate(); });
}

// Sale price leads back to the code, which closes the ring for entering the next trade.
void TCalFrm::NextFocus(TEdit& from) {
  TEdit* next = &from == code_ ? buy_price_ : &from == buy_price_ ? count_ : &from == count_ ? sale_price_ : code_;
  (void)next->SetFocus();
}

// The rates are read again each time the dialog is shown, so changes that were not saved are
// dropped.
void TCalFrm::DoShow() {
  TForm::DoShow();
  (void)code_->SetFocus();
  rates_.a_fee = ini_->ReadFloat(kCalSection, "APreFee", 0.35);
  rates_.b_fee = ini_->ReadFloat(kCalSection, "BPreFee", 0.35);
  rates_.a_tax = ini_->ReadFloat(kCalSection, "ATax", 0.20);
  rates_.b_tax = ini_->ReadFloat(kCalSection, "BTax", 0.20);
  // Raised only around the four SetText calls; left on, it would make the rate edits ignore the
  // user.
  showing_rates_ = true;
  Edit("yAPreFee").SetText(CalMoney(rates_.a_fee));
  Edit("yATax").SetText(CalMoney(rates_.a_tax));
  Edit("yBPreFee").SetText(CalMoney(rates_.b_fee));
  Edit("yBTax").SetText(CalMoney(rates_.b_tax));
  showing_rates_ = false;
}

// Price and name of the stock are refreshed even when there is no buy price yet; the result edits
// are written only after a computed result.
void TCalFrm::Recalculate() {
  std::string code(Trim(code_->Text()));
  // For the Beijing market a number from 1 to 999999 is converted before the lookup. Anything else
  // is looked up as typed.
  if (market_->ItemIndex() == 1) {
    const int32_t n = conv::StrToIntDef(code, 0);
    if (n > 0 && n < 1000000) code = std::to_string(ToBjCode(n));
  }
  const TStock* stock = GetStockManager().FindStockByCode(code);
  double current = 0;
  // Closes are in thousandths, so 10250 becomes 10.25. An unknown stock, or one without a last
  // day, leaves 0, which CalRecalculate takes as no current price.
  if (stock != nullptr && stock->LastDay() != nullptr) current = stock->LastDay()->base.close / 1000.0;
  Edit("yCurrentPrice").SetText(CalMoney(current));
  Edit("yStockName").SetText(stock != nullptr ? stock->Name() : std::string());
  TCalInput in;
  // The typed code goes in, not the converted one, because the choice of rates is defined on the
  // code as typed.
  in.code = code_->Text();
  in.buy_price = buy_price_->Text();
  in.count = count_->Text();
  in.sale_price = sale_price_->Text();
  in.current_price = current;
  in.rates = rates_;
  const TCalResult r = CalRecalculate(in);
  // Without a usable buy price the result edits keep their previous texts.
  if (!r.computed) return;
  // Only results are written back. A count or sale price that CalRecalculate filled in by default
  // does not appear in the input edits.
  Edit("yBalancePrice").SetText(CalMoney(r.balance_price));
  Edit("yBuyFee").SetText(CalMoney(r.buy_fee));
  Edit("ySaleFee").SetText(CalMoney(r.sale_fee));
  Edit("yBuyAmount").SetText(CalMoney(r.buy_amount));
  Edit("ySaleAmount").SetText(CalMoney(r.sale_amount));
  Edit("yProfit").SetText(CalMoney(r.profit));
  Edit("yPreProfit").SetText(CalMoney(r.profit_percent));
}

// Stores the values in rates_, not the texts of the edits, so a rate the user has not touched
// keeps all its decimals.
void TCalFrm::SaveRates() {
  try {
    // The key names must match those in DoShow, or the saved rates would not be found again. The
    // first write that throws skips the others and the success message.
    ini_->WriteFloat(kCalSection, "APreFee", rates_.a_fee);
    ini_->WriteFloat(kCalSection, "BPreFee", rates_.b_fee);
    ini_->WriteFloat(kCalSection, "ATax", rates_.a_tax);
    ini_->WriteFloat(kCalSection, "BTax", rates_.b_tax);
  } catch (const std::exception& e) {
    (void)MessageBox(e.what(), "参数保存", kMbOk | kMbIconError);
    return;
  }
  (void)MessageBox("费用参数保存成功!", "参数保存", kMbOk | kMbIconInformation);
}

}  // namespace qa::search
