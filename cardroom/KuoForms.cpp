/*
 * Builds the lobby's small dialogs in code: about, custom rules, invitation, chat, company,
 * network notice and the parameter settings. Each constructor creates and places its controls and
 * keeps pointers to those it needs later. Buttons either carry a modal result that ends the dialog
 * or leave the decision to a click handler, as sending a chat message and saving the settings do.
 * The settings form is the largest: it loads the stored values, registers an edit or combo box
 * under each section and key, and on OK walks the known keys to write them back.
 */
#include "cardroom/KuoForms.h"

#include "cardroom/KuoDesk.h"
#include "cardroom/KuoMainFrm.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/StdControls.h"

namespace qa::cardroom {
namespace {

// Gives a label a fixed height of 16; callers that need another font or height change the returned
// label afterwards.
TLabel& Text(TWinControl& parent, const std::string& caption, int l, int t, int w = 240) {
  TLabel& lab = parent.Add<TLabel>();
  lab.SetCaption(caption);
  lab.SetBounds(l, t, w, 16);
  return lab;
}

// With kMrNone the button does not end the dialog by itself, and its click handler decides.
TButton& Button(TWinControl& parent, const char* name, const char* caption, int l, int t, TModalResult r) {
  TButton& b = parent.Add<TButton>();
  b.SetName(name);
  b.SetCaption(caption);
  b.SetBounds(l, t, 76, 26);
  b.SetModalResult(r);
  return b;
}

// The index of fields_ and choices_, such as "MACD/N1". Both the building of the form and Save go
// through it, so the two cannot drift apart.
std::string Key(const std::string& section, const std::string& key) { return section + "/" + key; }

// A colour as the colour box shows it: a swatch of the colour and its name
// without the "cl" of the stored name ("clBlack" shows as black and
// "Black"); the items keep the stored names.
constexpr int kSwatchWidth = 22;

// Affects the display alone. "clBlack" gives "Black"; a bare "cl" or a "$" value comes back
// unchanged.
std::string ShownColorName(const std::string& stored) {
  if (stored.size() > 2 && stored.compare(0, 2, "cl") == 0) return stored.substr(2);
  return stored;
}

// Paints one row of a colour box. The item text is the stored name, so the colour is looked up
// from it each time; a name that cannot be read gets a black swatch.
void DrawColorItem(TComboBox& box, int index, TRect r, bool, Canvas& canvas) {
  const std::string& stored = box.Items()[index];
  uint32_t color = 0;
  if (!NameToColor(stored, &color)) color = kColorBlack;
  const TRect swatch{r.left + 2, r.top + 2, r.left + 2 + kSwatchWidth, r.bottom - 2};
  // Resets the pen, so the swatch outline does not depend on what was drawn before.
  canvas.SetPen(Pen{});
  canvas.SetBrushColor(color);
  canvas.Rectangle(swatch);
  // Clears the brush left from the swatch, so the name is drawn without a coloured background.
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.DrawText(ShownColorName(stored), TRect{swatch.right + 4, r.top, r.right, r.bottom},
                  kDtSingleLine | kDtVCenter | kDtNoPrefix);
}

}  // namespace

// ---- about ---------------------------------------------------------------------------

TFrmAbout::TFrmAbout(TScreen* screen, const TKuoSites& sites, const std::string& version,
                     std::function<bool(const std::string&)> open_url)
    : TForm(screen), credit_(sites.credit) {
  SetName("FrmAbout");
  SetCaption("关于弈趣");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(320, 200);
  TLabel& product = Text(*this, "澜 岳 弈 趣", 20, 16);
  // A changed copy; the label takes it at SetFont.
  Font f = product.GetFont();
  f.SetSize(16);
  f.bold = true;
  product.SetFont(f);
  // Replaces the bounds from Text, whose height of 16 is too low for the larger font.
  product.SetBounds(20, 14, 280, 26);
  version_ = &Text(*this, "版本号：" + version, 20, 52);
  phone_ = &Text(*this, "技术支持：" + sites.phone, 20, 76);
  phone_->SetOnDblClick([this](TControl&) { ShowCredit(); });
  TLabel& mail = Text(*this, "E-Mail：" + sites.email, 20, 100);
  // Shares its position with the web site label below, so just one of the two may be visible.
  mail.SetVisible(false);
  TLabel& site = Text(*this, "公司网站：" + sites.home, 20, 100);
  const std::string home = sites.home;
  // The handler runs after the constructor has returned, so it holds its own copies of the address
  // and the opener, not references to the parameters. An empty address or a missing opener makes
  // the click do nothing.
  site.SetOnClick([open_url, home](TControl&) {
    if (!home.empty() && open_url) (void)open_url(home);
  });
  Button(*this, "BtnOK", "确定", 122, 160, kMrOk).SetDefault(true);
}

const std::string& TFrmAbout::VersionText() const { return version_->Caption(); }

// Reuses the phone label for the credit: it moves up from 76 to 61, gets a smaller font and loses
// the phone number for as long as this form exists.
void TFrmAbout::ShowCredit() {
  phone_->SetTop(phone_->Top() - 15);
  Font f = phone_->GetFont();
  f.SetSize(8);
  phone_->SetFont(f);
  phone_->SetCaption(credit_);
}

// ---- custom rules ------------------------------------------------------------------------

TFrmSetRule::TFrmSetRule(TScreen* screen) : TForm(screen) {
  SetName("FrmSetRule");
  SetCaption("自定义规则");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(300, 200);
  const char* texts[5] = {"憋三", "开点", "见两不开点", "挂两不开，两个两或以上开", "两个大王可以杀一个大王"};
  // The boxes are named CheckBox1 to CheckBox5 but stored from index 0, 26 pixels apart, and all
  // start ticked.
  for (int i = 0; i < 5; ++i) {
    TCheckBox& c = Add<TCheckBox>();
    c.SetName("CheckBox" + std::to_string(i + 1));
    c.SetCaption(texts[i]);
    c.SetBounds(20, 12 + i * 26, 260, 20);
    c.SetChecked(true);
    rules_[i] = &c;
  }
  Button(*this, "BtnOK", "确定", 60, 160, kMrOk).SetOnClick([this](TControl&) { Hide(); });
  Button(*this, "BtnCancel", "取消", 160, 160, kMrCancel).SetOnClick([this](TControl&) { Hide(); });
}

// In look mode the rules can be read but not changed; the ticks themselves stay as they are.
void TFrmSetRule::SetBoolLook(bool on) {
  look_ = on;
  for (TCheckBox* c : rules_) c->SetEnabled(!on);
}

// ---- invitation, chat, company, note ----------------------------------------------------------

TFrmInvite::TFrmInvite(TScreen* screen) : TForm(screen) {
  SetName("FrmInvite");
  SetCaption("邀请打牌");
  SetBorderStyle(TFormBorderStyle::kToolWindow);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(260, 230);
  caption_ = &Text(*this, "", 8, 6);
  desk_ = &Add<TKuoDesk>();
  desk_->SetName("InviteDesk");
  // Centres the 160 wide desk in the 260 wide form; it ends at 186, above the button at 196.
  desk_->SetLeft(50);
  desk_->SetTop(26);
  Button(*this, "BtnCancel", "取  消", 92, 196, kMrCancel).SetOnClick([this](TControl&) { Hide(); });
}

TfrmChat::TfrmChat(TScreen* screen, const std::string& target) : TForm(screen) {
  SetName("frmChat");
  SetCaption("消息");
  SetBorderStyle(TFormBorderStyle::kToolWindow);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(320, 150);
  TGroupBox& g = Add<TGroupBox>();
  g.SetCaption("送给");
  g.SetBounds(8, 4, 304, 44);
  Text(g, "用户:", 10, 18, 40);
  Text(g, target, 54, 18, 200);
  message_ = &Add<TEdit>();
  message_->SetName("edMessage");
  message_->SetMaxLength(200);
  message_->SetBounds(8, 60, 304, 22);
  // No modal result of its own: Send sets it once there is a message.
  Button(*this, "BtnSend", "送讯息", 60, 112, kMrNone).SetOnClick([this](TControl&) { Send(); });
  Button(*this, "BtnCancel", "取消发送", 180, 112, kMrCancel);
}

// An empty message leaves the form open without any notice. Otherwise kMrOk ends it.
void TfrmChat::Send() {
  if (!message_->Text().empty()) SetModalResult(kMrOk);
}

TFrmCompany::TFrmCompany(TScreen* screen) : TForm(screen) {
  SetName("FrmCompany");
  SetCaption("澜岳公司简介");
  SetClientSize(400, 300);
  SetPosition(TPosition::kMainFormCenter);
}

TNoteFrm::TNoteFrm(TScreen* screen) : TForm(screen) {
  SetName("NoteFrm");
  SetCaption("澜岳弈趣提示");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(340, 110);
  Text(*this, "网络出现故障，请检查网络后重新进入弈趣世界！", 16, 24, 310);
  Button(*this, "BtnOK", "确定", 132, 70, kMrOk).SetOnClick([this](TControl&) { Hide(); });
}

// ---- the game's parameters --------------------------------------------------------------------

TJSetFrm::TJSetFrm(TScreen* screen, std::string folder) : TForm(screen), folder_(std::move(folder)) {
  SetName("JSetFrm");
  SetCaption("参数设置");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(420, 300);
  // Reads through folder_ because the constructor's parameter has already been moved from. Save
  // writes to the same folder.
  const TGameSettings values = TGameSettings::Load(folder_);
  TPageControl& pages = Add<TPageControl>();
  pages.SetName("PageControl1");
  pages.SetBounds(6, 6, 408, 250);
  // Adds one labelled number row, 30 pixels below the one before, and registers its edit. The
  // registration is what lets Save find the value; a row whose section and key are not in
  // GameSettingKeys() would be shown but not written.
  auto number = [&](TWinControl& page, const std::string& label, const char* section, const char* key, int row) {
    Text(page, label, 16, 16 + row * 30, 120);
    TEdit& e = page.Add<TEdit>();
    e.SetName(std::string(section) + "_" + key);
    e.SetBounds(140, 12 + row * 30, 60, 22);
    // Accepts the digits 0 to 9 alone, so no sign or decimal point can be typed.
    e.SetKeyFilter([](char32_t ch) { return ch >= U'0' && ch <= U'9'; });
    e.SetText(values.Get(section, key));
    fields_[Key(section, key)] = &e;
  };
  TTabSheet& lines = pages.AddPage("均线设置");
  // One row for each of the sections JLine1 to JLine4, with the days and the line's colour. The
  // sections count from 1 and the rows from 0, hence the i - 1 in the positions.
  for (int i = 1; i <= 4; ++i) {
    const std::string section = "JLine" + std::to_string(i);
    Text(lines, std::to_string(i) + ". ", 16, 16 + (i - 1) * 30, 24);
    TEdit& days = lines.Add<TEdit>();
    days.SetName(section + "_Days");
    days.SetBounds(44, 12 + (i - 1) * 30, 50, 22);
    days.SetKeyFilter([](char32_t ch) { return ch >= U'0' && ch <= U'9'; });
    days.SetText(values.Get(section, "Days"));
    fields_[Key(section, "Days")] = &days;
    Text(lines, "天", 98, 16 + (i - 1) * 30, 20);
    TComboBox& color = lines.Add<TComboBox>();
    color.SetName(section + "_Color");
    color.SetStyle(TComboBoxStyle::kDropDownList);
    color.SetBounds(124, 12 + (i - 1) * 30, 120, 22);
    color.SetOnDrawItem(DrawColorItem);
    for (const auto& [name, value] : NamedColors()) color.AddItem(name);
    uint32_t c = 0;
    const std::string stored = values.Get(section, "Color");
    // The first colour stays selected when the stored name cannot be read.
    int index = 0;
    if (NameToColor(stored, &c)) {
      // Going through the colour value gives the name the list uses, whatever way the colour was
      // written in the settings.
      const std::string canonical = ColorToName(c);
      for (int k = 0; k < color.Items().Count(); ++k) {
        if (color.Items()[k] == canonical) index = k;
      }
      // A colour without a name comes back as a "$" value that the list lacks. It is added at the
      // end and selected, so saving the form keeps it.
      if (canonical[0] == '$') index = color.AddItem(canonical);
    }
    color.SetItemIndex(index);
    choices_[Key(section, "Color")] = &color;
  }
  TTabSheet& macd = pages.AddPage("MACD");
  number(macd, "快速均线", "MACD", "N1", 0);
  number(macd, "慢速均线", "MACD", "N2", 1);
  number(macd, "MACD", "MACD", "N3", 2);
  TTabSheet& kdj = pages.AddPage("KDJ");
  number(kdj, "取样天数", "KDJ", "N1", 0);
  number(kdj, "平滑系数一", "KDJ", "N2", 1);
  number(kdj, "平滑系数二", "KDJ", "N3", 2);
  TTabSheet& rsi = pages.AddPage("RSI");
  number(rsi, "第一条", "RSI", "N1", 0);
  number(rsi, "第二条", "RSI", "N2", 1);
  number(rsi, "第三条", "RSI", "N3", 2);
  number(pages.AddPage("BRAR"), "BRAR参数", "BRAR", "N", 0);
  number(pages.AddPage("WR"), "威廉指标参数", "WR", "N", 0);
  TTabSheet& dmi = pages.AddPage("DMI");
  number(dmi, "参数一：", "DMI", "Dmi_ma", 0);
  number(dmi, "参数二：", "DMI", "Dmi_sen", 1);
  TTabSheet& bias = pages.AddPage("BIAS");
  number(bias, "天数参数1", "BIAS", "Bias_ma", 0);
  number(bias, "天数参数2", "BIAS", "Bias_sen", 1);
  number(bias, "天数参数3", "BIAS", "Bias_thr", 2);
  TTabSheet& cr = pages.AddPage("CR");
  number(cr, "参数一", "CR", "CR_ma", 0);
  for (int i = 1; i <= 4; ++i) {
    // Entry 0 is a filler, so that i serves as key index, label number and row alike; row 0 is
    // taken by CR_ma above.
    static const char* keys[5] = {"", "CR_ma1", "CR_ma2", "CR_ma3", "CR_ma4"};
    number(cr, "平均线" + std::to_string(i), "CR", keys[i], i);
  }
  TTabSheet& roc = pages.AddPage("Roc");
  number(roc, "Roc天数:", "Roc", "Roc_ma", 0);
  number(roc, "Roc平均线:", "Roc", "Roc_ma1", 1);
  TTabSheet& media = pages.AddPage("环境设置");
  const char* media_keys[2] = {"Sound", "Note"};
  const char* media_labels[2] = {"声音", "每日友情提示"};
  for (int i = 0; i < 2; ++i) {
    Text(media, media_labels[i], 16, 16 + i * 30, 110);
    TComboBox& box = media.Add<TComboBox>();
    box.SetName(std::string("Media_") + media_keys[i]);
    box.SetStyle(TComboBoxStyle::kDropDownList);
    box.SetBounds(130, 12 + i * 30, 60, 22);
    box.AddItem("开");
    box.AddItem("关");
    // Item 0 is on and item 1 is off. Any stored value other than "1", an empty one included,
    // shows as off.
    box.SetItemIndex(values.Get("Media", media_keys[i]) == "1" ? 0 : 1);
    choices_[Key("Media", media_keys[i])] = &box;
  }
  Text(media, "重新进入游戏后该设置生效", 16, 80, 260);

  // The form closes when Save succeeds; after a failed write it stays open with the entries still
  // in place.
  Button(*this, "BtnOK", "确定", 240, 266, kMrNone).SetOnClick([this](TControl&) {
    if (Save()) SetModalResult(kMrOk);
  });
  Button(*this, "BtnCancel", "取消", 330, 266, kMrCancel).SetCancel(true);
}

// Null when no edit was registered under the key, which Save uses to tell edits from combo boxes.
TEdit* TJSetFrm::Field(const std::string& section, const std::string& key) const {
  auto it = fields_.find(Key(section, key));
  return it == fields_.end() ? nullptr : it->second;
}

TComboBox* TJSetFrm::Choice(const std::string& section, const std::string& key) const {
  auto it = choices_.find(Key(section, key));
  return it == choices_.end() ? nullptr : it->second;
}

// Collects the values into a new TGameSettings, key by key in the order of GameSettingKeys(). A
// key with neither an edit nor a combo box is not set here and keeps what a new TGameSettings
// holds. The result is that of the file write.
bool TJSetFrm::Save() {
  TGameSettings values;
  for (const TGameSettingKey& k : GameSettingKeys()) {
    const std::string id = Key(k.section, k.key);
    if (TEdit* e = Field(k.section, k.key)) {
      std::string v = e->Text();
      // An emptied edit in a section that begins with "JLine" is stored as "0"; in other sections
      // the empty text is stored as it is.
      if (v.empty() && std::string(k.section).rfind("JLine", 0) == 0) v = "0";
      values.Set(k.section, k.key, v);
    } else if (TComboBox* c = Choice(k.section, k.key)) {
      if (std::string(k.section) == "Media") {
        // The reverse of the mapping in the constructor: item 0 is written as "1", anything else
        // as "0".
        values.Set(k.section, k.key, c->ItemIndex() == 0 ? "1" : "0");
      } else {
        // Writes the item's stored name, such as "clBlack", not the shortened one drawn in the
        // list. With nothing selected the key's default is used.
        values.Set(k.section, k.key, c->ItemIndex() >= 0 ? c->Items()[c->ItemIndex()] : k.def);
      }
    }
  }
  return values.Save(folder_);
}

}  // namespace qa::cardroom
