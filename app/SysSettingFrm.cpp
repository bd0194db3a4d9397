/*
 * Builds the system settings dialog, where a tree picks one of eight pages, and moves its values
 * between the controls and the global parameter blocks. RunSysSettingDialog fills the controls,
 * runs the form and, after OK, copies the values back, saves them and pushes them to the charts.
 * Most colour panels come from one table that also drives filling and copying, with the controls
 * found by name. The indicator and download pages are frames that read and write the settings
 * store themselves. Registration makes this and related dialogs available by class name and
 * connects the grid-style dialogs to their hooks.
 */
#include "app/SysSettingFrm.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "app/FeatureItemsMenus.h"
#include "app/Forms.h"
#include "app/GridFieldFrms.h"
#include "app/MainFrm.h"
#include "app/ParamSetupFrm.h"
#include "app/SignalOptionFrms.h"
#include "chart/IndicatorParams.h"
#include "core/IndicatorMap.h"
#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/IndicatorSections.h"
#include "core/settings/SystemSections.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/TreeView.h"
#include "quote/GlobalAccessors.h"
#include "views/BaseView.h"

namespace qa::app {
namespace {

// A colour setting of pages 1-4: the block field it edits.
struct SysSettingColorRow {
  // Zero-based index into the page control, also used to count the rows of each page during
  // layout.
  int page;
  // The key by which FillFrom and CopyTo find the panel again. It must be unique among the panels,
  // because ColorPanel returns the first match; captions may repeat.
  const char* name;
  const char* caption;
  // A pointer to member, so the same loop can read or write this field in whichever block it is
  // given.
  TColor RDataRecord_ZBCS::* field;
};

// The order within a page decides where each panel is placed. A new row is enough to get its panel
// built, filled and copied back.
constexpr SysSettingColorRow kSysSettingColorRows[] = {
    {1, "pnlUpKlineColor", "K线阳线颜色", &RDataRecord_ZBCS::UpKline},
    {1, "pnlDownKlineColor", "K线阴线颜色", &RDataRecord_ZBCS::DownKline},
    {1, "pnlDataColor", "数据颜色", &RDataRecord_ZBCS::DataColor},
    {1, "pnlTableLineColor", "标尺颜色", &RDataRecord_ZBCS::TableLineColor},
    {1, "pnlUpTrendLineColor", "上升趋势线颜色", &RDataRecord_ZBCS::UpTrendLine},
    {1, "pnlBuyColor", "买入信号颜色", &RDataRecord_ZBCS::BuyColor},
    {1, "pnlSaleColor", "卖出信号颜色", &RDataRecord_ZBCS::SaleColor},
    {1, "pnlDownTrendLineColor", "下降趋势线颜色", &RDataRecord_ZBCS::DownTrendLine},
    {1, "pnlTitleColor", "标题颜色", &RDataRecord_ZBCS::TitleColor},
    {1, "pnlRegionColor", "安全区域颜色", &RDataRecord_ZBCS::RegionColor},
    {1, "pnlNotRegionColor", "非安全区域颜色", &RDataRecord_ZBCS::NotRegionColor},
    {2, "pnlAveragePriceColor", "平均价格颜色", &RDataRecord_ZBCS::AveragePriceColor},
    {2, "pnlMinGridLineColor", "标尺颜色", &RDataRecord_ZBCS::MinGridLineColor},
    {2, "pnlReadTimePriceColor", "实时价格颜色", &RDataRecord_ZBCS::ReadTimePriceColor},
    {2, "pnlVolumeLineColor", "成交量颜色", &RDataRecord_ZBCS::VolumeLineColor},
    {2, "pnlMinDataGridLineColor", "边框颜色", &RDataRecord_ZBCS::MinDataGridLineColor},
    {2, "pnlTitleFontColor2", "标题颜色", &RDataRecord_ZBCS::TitleFontColor2},
    {2, "pnlContentFontColor2", "内容颜色", &RDataRecord_ZBCS::ContentFontColor2},
    {3, "pnlGridBackColor", "背景颜色", &RDataRecord_ZBCS::GridBackColor},
    {3, "pnlGridContentColor", "内容颜色", &RDataRecord_ZBCS::GridContentColor},
    {3, "pnlGridLineColor", "网格颜色", &RDataRecord_ZBCS::GridLineColor},
    {3, "pnlGridTitleColor", "标题颜色", &RDataRecord_ZBCS::GridTitleColor},
    {3, "pnlGridSelectBackColor", "选中背景颜色", &RDataRecord_ZBCS::GridSelectBackColor},
    {4, "pnlBackColor", "背景颜色", &RDataRecord_ZBCS::ImageBackColor},
    {4, "pnlLastCloseColor", "平盘字体颜色", &RDataRecord_ZBCS::LastCloseFontColor},
    {4, "pnlDownFontColor", "下跌字体颜色", &RDataRecord_ZBCS::DownFontColor},
    {4, "pnlUpFontColor", "上涨字体颜色", &RDataRecord_ZBCS::UpFontColor},
    {4, "pnlTitleFontColor1", "标题颜色", &RDataRecord_ZBCS::TitleFontColor1},
    {4, "pnlContentFontColor1", "内容颜色", &RDataRecord_ZBCS::ContentFontColor1},
    {4, "pnlCurrentLineColor", "选择线颜色", &RDataRecord_ZBCS::CurrentLineColor},
    {4, "pnlDrawLine", "画线颜色", &RDataRecord_ZBCS::DrawLineColor},
    {4, "pnlTitleColor_ZXG", "自选股名称颜色", &RDataRecord_ZBCS::TitleColor_ZXG},
};

// The position is the page number that the constructor, the colour table and the switch in
// RestoreDefaults rely on, so reordering the captions means changing all of them.
constexpr const char* kSysSettingPageCaptions[TSysSettingFrm::kPageCount] = {
    "网络设置", "K线图颜色设置", "行情设置颜色", "表格颜色设置", "外观设置", "方圆颜色设置", "常用指标", "数据下载"};

constexpr const char* kSysSettingLevelWords[5] = {"一", "二", "三", "四", "五"};

// Panels keep their own colour under themed windows; the caption follows it.
void SysSettingPaintPanel(TPanel& panel, TColor color) {
  panel.SetParentColor(false);
  // The panel's colour is where the dialog keeps the edited value: CopyTo reads it back from
  // there.
  panel.SetColor(color);
  Font f = panel.GetFont();
  f.color = SysSettingCaptionColor(color);
  panel.SetFont(f);
}

// Reads a leading number and ignores what follows it: "12x" gives 12. Empty text, text without a
// leading number and a number too large for int give def. A negative number is passed on, so range
// checks are left to the user of the result.
int SysSettingParseIndex(const std::string& s, int def) {
  int v = def;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() ? v : def;
}

}  // namespace

TColor SysSettingCaptionColor(TColor background) {
  const uint32_t r = background & 0xFF, g = (background >> 8) & 0xFF, b = (background >> 16) & 0xFF;
  // Each channel moves up by 80 and wraps at 255, so it ends well away from its old value: 100
  // becomes 180, and 200 becomes 25. The result for the low byte goes to the high byte and the
  // reverse: 0x000064 gives 0xB45050, and black gives 0x505050.
  return ((r + 80) % 255) << 16 | ((g + 80) % 255) << 8 | ((b + 80) % 255);
}

// ---- TFrmConfig_ZB -------------------------------------------------------------------------

TFrmConfig_ZB::TFrmConfig_ZB() {
  SetName("FrmConfig_ZB");
  SetBevelOuter(TBevelCut::kNone);
  SetBounds(0, 0, 400, 300);
  names_ = &Add<TListBox>();
  names_->SetName("lstName");
  names_->SetBounds(8, 8, 150, 280);
  chosen_ = &Add<TListBox>();
  chosen_->SetName("lstName_XZ");
  chosen_->SetBounds(240, 8, 150, 280);
  auto button = [this](const char* name, const char* caption, int top, std::function<void()> act) {
    TButton& b = Add<TButton>();
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(168, top, 64, 24);
    b.SetOnClick([act = std::move(act)](TControl&) { act(); });
  };
  button("btnAdd", "=>", 60, [this] { AddSelected(); });
  button("btnDel", "<=", 100, [this] { DeleteSelected(); });
  button("btnFront", "前移", 160, [this] { MoveUp(); });
  button("btnNext", "后移", 200, [this] { MoveDown(); });
  names_->SetOnDblClick([this](TControl&) { AddSelected(); });
  chosen_->SetOnDblClick([this](TControl&) { DeleteSelected(); });

  // The known names are sorted without regard to the order of the map, then joined so that they
  // pass through the same filter as a saved list.
  std::vector<std::string_view> all;
  for (const RIdentMapEntry_ZB& e : IndicatorMap()) all.push_back(e.name);
  std::stable_sort(all.begin(), all.end(), [](std::string_view a, std::string_view b) { return CompareText(a, b) < 0; });
  std::string joined;
  for (size_t i = 0; i < all.size(); ++i) {
    if (i > 0) joined += ',';
    joined += all[i];
  }
  names_->SetItems(OfferedNames(joined));
  // The chosen names come straight from the settings store when the frame is made;
  // TSysSettingFrm's FillFrom does not touch them.
  FillChosen(GetSysConfig().GetCYZBSZ().GetList());
}

// Splits the list at its commas and keeps the names that are both known and offered, in their
// given order and with repeats. Empty input gives an empty result.
std::vector<std::string> TFrmConfig_ZB::OfferedNames(std::string_view comma_list) {
  std::vector<std::string> out;
  if (comma_list.empty()) return out;
  size_t start = 0;
  while (true) {
    const size_t comma = comma_list.find(',', start);
    // The last item has no comma after it and takes the rest of the text. For "AB,C" the first
    // round takes 2 characters from 0 and moves start to 3, and the second takes "C" and ends.
    // After a trailing comma start equals the length, which substr still accepts.
    const std::string_view item = comma_list.substr(start, comma == std::string_view::npos ? comma : comma - start);
    uint8_t id = 0;
    if (FindIndicatorIdByName(item, id) && IsIndicatorOffered(id)) out.emplace_back(item);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

std::string TFrmConfig_ZB::DefaultList() {
  std::string out;
  for (const uint8_t id : DefaultIndicatorIds()) {
    if (!out.empty()) out += ',';
    out += GetIndicatorName(id);
  }
  return out;
}

// Names that are no longer offered vanish from the list here, so the next Save also drops them
// from the setting.
void TFrmConfig_ZB::FillChosen(std::string_view list) { chosen_->SetItems(OfferedNames(list)); }

void TFrmConfig_ZB::AddSelected() {
  const int i = names_->ItemIndex();
  // A double-click comes here as well as the button, and either can arrive with no row selected.
  if (i < 0 || i >= names_->Items().Count()) return;
  chosen_->AddItem(names_->Items()[i]);
}

void TFrmConfig_ZB::DeleteSelected() {
  const int i = chosen_->ItemIndex();
  if (i < 0 || i >= chosen_->Items().Count()) return;
  chosen_->DeleteItem(i);
}

void TFrmConfig_ZB::MoveUp() {
  const int i = chosen_->ItemIndex();
  // This stops both the top row and the case of no selection.
  if (i <= 0 || i >= chosen_->Items().Count()) return;
  // Copied before the delete, since the row's text is gone afterwards. Selecting the new row lets
  // repeated clicks carry the same name further.
  const std::string text = chosen_->Items()[i];
  chosen_->DeleteItem(i);
  chosen_->InsertItem(i - 1, text);
  chosen_->SetItemIndex(i - 1);
}

void TFrmConfig_ZB::MoveDown() {
  const int i = chosen_->ItemIndex();
  if (i < 0 || i >= chosen_->Items().Count() - 1) return;
  const std::string text = chosen_->Items()[i];
  chosen_->DeleteItem(i);
  // The delete has already moved the following rows up by one, so i + 1 is behind the old
  // neighbour: moving A in A,B,C leaves B,C and then gives B,A,C.
  chosen_->InsertItem(i + 1, text);
  chosen_->SetItemIndex(i + 1);
}

// Writes the names in the order shown, which is what makes the move buttons matter. An empty list
// is stored as an empty text.
void TFrmConfig_ZB::Save() {
  std::string list;
  for (int i = 0; i < chosen_->Items().Count(); ++i) {
    if (i > 0) list += ',';
    list += chosen_->Items()[i];
  }
  GetSysConfig().GetCYZBSZ().SetList(list);
}

void TFrmConfig_ZB::Reset() {
  const std::string list = DefaultList();
  // The store gets the defaults at once, not at OK. RestoreDefaults depends on the chosen list
  // being refilled here, because its own refresh leaves this frame out.
  GetSysConfig().GetCYZBSZ().SetList(list);
  FillChosen(list);
}

// ---- TFrmConfig_SJXZ -----------------------------------------------------------------------

TFrmConfig_SJXZ::TFrmConfig_SJXZ() {
  SetName("FrmConfig_SJXZ");
  SetBevelOuter(TBevelCut::kNone);
  SetBounds(0, 0, 400, 300);
  mode_ = &Add<TRadioGroup>();
  mode_->SetName("rgSJXZ");
  mode_->SetCaption("数据下载设置");
  mode_->SetBounds(8, 8, 380, 100);
  // The row number is the stored value (0 at login, 1 at exit, 2 by hand), so the rows must keep
  // this order.
  mode_->SetItems({"软件登录时下载每日数据", "软件退出时下载每日数据", "手动下载每日数据"});
  TGroupBox& update = Add<TGroupBox>();
  update.SetCaption("数据更新设置");
  update.SetBounds(8, 116, 380, 56);
  complete_ = &update.Add<TCheckBox>();
  complete_->SetName("chkSJBQ");
  complete_->SetCaption("显示股票时，自动下载该股票最新数据");
  complete_->SetBounds(12, 22, 340, 20);
  TConfigItem_SJGXSZ& item = GetSysConfig().GetSJGXSZ();
  // A stored value above 2 selects no row, and Save then leaves the stored value as it is unless
  // the user picks one.
  mode_->SetItemIndex(item.GetGPSJXZ() <= 2 ? item.GetGPSJXZ() : -1);
  complete_->SetChecked(item.GetGPSJBQ());
}

void TFrmConfig_SJXZ::Save() {
  TConfigItem_SJGXSZ& item = GetSysConfig().GetSJGXSZ();
  const int index = mode_->ItemIndex();
  if (index >= 0 && index <= 2) item.SetGPSJXZ(static_cast<uint8_t>(index));
  item.SetGPSJBQ(complete_->Checked());
}

// Changes only the controls; the store follows when Confirm calls Save. Row 1 is the download at
// program exit.
void TFrmConfig_SJXZ::ResetControls() {
  mode_->SetItemIndex(1);
  complete_->SetChecked(true);
}

// ---- TSysSettingFrm -------------------------------------------------------------------------

TSysSettingFrm::TSysSettingFrm(TScreen* screen) : TForm(screen) {
  SetName("SysSettingFrm");
  SetCaption("系统设置");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(600, 400);

  TGroupBox& list = Add<TGroupBox>();
  list.SetCaption("设置列表");
  list.SetBounds(8, 8, 150, 348);
  tree_ = &list.Add<TTreeView>();
  tree_->SetName("tv1");
  tree_->SetBounds(8, 20, 134, 320);
  tree_->SetReadOnly(true);
  tree_->SetOnChange([this](TTreeView&, TTreeNode*) { ShowPageOfNode(); });

  pages_ = &Add<TPageControl>();
  pages_->SetName("pgc1");
  pages_->SetBounds(166, 8, 426, 348);
  for (int p = 0; p < kPageCount; ++p) pages_->AddPage(kSysSettingPageCaptions[p]);

  auto check = [this](TWinControl& parent, const char* name, const char* caption, int left, int top) {
    TCheckBox& c = parent.Add<TCheckBox>();
    c.SetName(name);
    c.SetCaption(caption);
    c.SetBounds(left, top, 180, 20);
    // Entering the box in checks_ is what lets CheckBox find it by name.
    checks_.push_back(&c);
    return &c;
  };
  auto panel = [this](int page, const char* name, const char* caption, int left, int top, int width) {
    TPanel& p = pages_->Pages(page)->Add<TPanel>();
    p.SetName(name);
    p.SetCaption(caption);
    p.SetBounds(left, top, width, 28);
    p.SetOnClick([this](TControl& c) { PanelClicked(static_cast<TPanel&>(c)); });
    // Black is just a starting colour; callers must run FillFrom before showing the form to get
    // the real ones.
    SysSettingPaintPanel(p, kColorBlack);
    panels_.emplace_back(page, &p);
  };

  TTabSheet& net = *pages_->Pages(0);
  check(net, "chkIsAutoConnect", "自动连接服务器", 16, 16);
  check(net, "chkIsOpenPage", "自动弹出网络消息", 16, 44);
  check(net, "chkAutoShowMessage", "自动弹出最新消息", 16, 72);

  // One counter per page, so each page fills its own grid from the top even if the rows of several
  // pages were mixed in the table.
  int row_of_page[kPageCount] = {};
  for (const SysSettingColorRow& r : kSysSettingColorRows) {
    const int n = row_of_page[r.page]++;
    // Two columns, 200 apart, with rows 36 apart. The fourth panel of a page (n = 3) gets left 216
    // and top 52, or top 88 on page 4.
    int top = 16 + (n / 2) * 36;
    if (r.page == 4) top += 36;  // below the two switches
    panel(r.page, r.name, r.caption, 16 + (n % 2) * 200, top, 180);
  }
  TTabSheet& look = *pages_->Pages(4);
  check(look, "chkFontBold", "所有字体加粗", 16, 16);
  check(look, "chkLineBold", "所有线条加粗", 216, 16);

  TTabSheet& fy = *pages_->Pages(5);
  // Control names end in 1 to 5 while the arrays in the signal block start at 0, hence the level -
  // 1 here and in FillFrom and CopyTo.
  for (int level = 1; level <= 5; ++level) {
    const std::string n = std::to_string(level);
    const std::string caption = std::string("显示") + kSysSettingLevelWords[level - 1] + "级dozu图";
    TCheckBox& c = fy.Add<TCheckBox>();
    c.SetName("chkFy" + n);
    c.SetCaption(caption);
    c.SetBounds(16, 16 + (level - 1) * 36, 180, 20);
    checks_.push_back(&c);
    TPanel& p = fy.Add<TPanel>();
    p.SetName("pnlFy" + n);
    p.SetBounds(216, 12 + (level - 1) * 36, 120, 28);
    p.SetOnClick([this](TControl& ctl) { PanelClicked(static_cast<TPanel&>(ctl)); });
    SysSettingPaintPanel(p, kColorBlack);
    panels_.emplace_back(5, &p);
  }

  zb_ = &pages_->Pages(6)->Add<TFrmConfig_ZB>();
  sjxz_ = &pages_->Pages(7)->Add<TFrmConfig_SJXZ>();

  auto button = [this](const char* name, const char* caption, int left) {
    TButton& b = Add<TButton>();
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(left, 366, 80, 26);
    return &b;
  };
  button("btn1", "默认设置", 166)->SetOnClick([this](TControl&) { RestoreDefaults(); });
  TButton* ok = button("btnOk", "确定", 420);
  ok->SetDefault(true);
  // OK has no modal result of its own, unlike Cancel: Confirm saves the two frames first and then
  // sets it.
  ok->SetOnClick([this](TControl&) { Confirm(); });
  TButton* cancel = button("btnCancel", "取消", 510);
  cancel->SetCancel(true);
  cancel->SetModalResult(kMrCancel);
  // Comes last because the nodes take their captions and page pointers from the finished page
  // control.
  RebuildTree();
}

void TSysSettingFrm::RebuildTree() {
  tree_->Items().Clear();
  for (int p = 0; p < pages_->PageCount(); ++p) {
    // Each node sits at the top level, so its index equals the page number, and it carries the
    // page pointer that ShowPageOfNode reads back.
    tree_->Items().Add(nullptr, pages_->Pages(p)->Caption(), pages_->Pages(p));
  }
}

void TSysSettingFrm::ShowPageOfNode() {
  TTreeNode* node = tree_->Selected();
  // With an empty tree or no selection the pages stay as they are; this can be the case while the
  // tree is being rebuilt.
  if (tree_->Items().Count() == 0 || node == nullptr) return;
  auto* page = static_cast<TTabSheet*>(node->Data());
  // Hiding all tabs before showing one leaves the tree as the way to change pages.
  for (int p = 0; p < pages_->PageCount(); ++p) pages_->Pages(p)->SetTabVisible(false);
  if (page == nullptr) return;
  page->SetTabVisible(true);
  pages_->SetActivePage(page);
}

void TSysSettingFrm::DoShow() {
  RebuildTree();
  // Needed after the rebuild, which threw away the old nodes and with them the selection.
  SelectPage(start_page_);
  // Painting a panel with its own colour keeps the value and derives the caption colour again.
  for (auto& [page, p] : panels_) SysSettingPaintPanel(*p, p->Color());
  TForm::DoShow();
}

void TSysSettingFrm::SelectPage(int page) {
  // Out-of-range numbers, such as one parsed from a form argument, fall back to the first page.
  if (page < 0 || page >= tree_->Items().Count()) page = 0;
  tree_->SetSelected(tree_->Items().Item(page));
  // Called directly so that the page appears even if setting the selection raises no change event;
  // a second run gives the same state.
  ShowPageOfNode();
}

int TSysSettingFrm::ActivePage() const { return pages_->ActivePageIndex(); }

// Gives null for an unknown name. FillFrom and CopyTo use the result unchecked, so a panel must be
// renamed in the constructor or table and in both of them together.
TPanel* TSysSettingFrm::ColorPanel(std::string_view name) const {
  for (const auto& [page, p] : panels_) {
    if (p->Name() == name) return p;
  }
  return nullptr;
}

TCheckBox* TSysSettingFrm::CheckBox(std::string_view name) const {
  for (TCheckBox* c : checks_) {
    if (c->Name() == name) return c;
  }
  return nullptr;
}

std::vector<TPanel*> TSysSettingFrm::PagePanels(int page) const {
  std::vector<TPanel*> out;
  for (const auto& [p, panel] : panels_) {
    if (p == page) out.push_back(panel);
  }
  return out;
}

// Covers pages 0 to 5. It takes the blocks as arguments, so the values need not be the global
// ones.
void TSysSettingFrm::FillFrom(const TGlobalSettings& net, const RDataRecord_ZBCS& zbcs,
                              const RDataRecord_XHCS& xhcs) {
  CheckBox("chkIsAutoConnect")->SetChecked(net.auto_connect);
  CheckBox("chkIsOpenPage")->SetChecked(net.auto_open_web_page);
  CheckBox("chkAutoShowMessage")->SetChecked(net.auto_show_message);
  CheckBox("chkFontBold")->SetChecked(zbcs.FontBold);
  CheckBox("chkLineBold")->SetChecked(zbcs.LineBold);
  for (const SysSettingColorRow& r : kSysSettingColorRows) SysSettingPaintPanel(*ColorPanel(r.name), zbcs.*r.field);
  for (int level = 1; level <= 5; ++level) {
    const std::string n = std::to_string(level);
    CheckBox("chkFy" + n)->SetChecked(xhcs.QaRsiVisible[level - 1]);
    SysSettingPaintPanel(*ColorPanel("pnlFy" + n), xhcs.QaRsiColor[level - 1]);
  }
}

// The mirror of FillFrom: a control added to one needs its line in the other. Fields that have no
// control here keep their values, so the targets should already hold the current settings.
void TSysSettingFrm::CopyTo(TGlobalSettings& net, RDataRecord_ZBCS& zbcs, RDataRecord_XHCS& xhcs) const {
  net.auto_connect = CheckBox("chkIsAutoConnect")->Checked();
  net.auto_open_web_page = CheckBox("chkIsOpenPage")->Checked();
  net.auto_show_message = CheckBox("chkAutoShowMessage")->Checked();
  zbcs.FontBold = CheckBox("chkFontBold")->Checked();
  zbcs.LineBold = CheckBox("chkLineBold")->Checked();
  for (const SysSettingColorRow& r : kSysSettingColorRows) zbcs.*r.field = ColorPanel(r.name)->Color();
  for (int level = 1; level <= 5; ++level) {
    const std::string n = std::to_string(level);
    xhcs.QaRsiVisible[level - 1] = CheckBox("chkFy" + n)->Checked();
    xhcs.QaRsiColor[level - 1] = ColorPanel("pnlFy" + n)->Color();
  }
}

void TSysSettingFrm::FillFromGlobals() { FillFrom(GlobalSettings(), GlobalIndicatorParams(), GlobalSignalParams()); }

void TSysSettingFrm::PanelClicked(TPanel& panel) {
  TColorDialog dialog;
  dialog.SetColor(panel.Color());
  // Cancelling the colour dialog leaves the panel alone. An accepted colour stays in the panel
  // until CopyTo runs after OK.
  if (!dialog.Execute()) return;
  SysSettingPaintPanel(panel, dialog.Color());
  panel.Invalidate();
}

// Resets the selected page alone in the store, then reloads the globals and refills the controls
// of pages 0 to 5 from them. Edits on those pages that were not yet confirmed are therefore
// replaced too.
void TSysSettingFrm::RestoreDefaults() {
  TTreeNode* node = tree_->Selected();
  if (node == nullptr) return;
  TConfigFile_Sys& sys = GetSysConfig();
  switch (node->Index()) {
    case 0: sys.GetWLSZ().Reset(); break;
    case 1:
      sys.GetKXSZ().Reset();
      // Removed in addition to the section's reset, so that LoadSettings below finds no stored
      // value under this key.
      sys.IniFile().DeleteKey("Color", "NotRegionColor");
      break;
    case 2: sys.GetHQSZ().Reset(); break;
    case 3: sys.GetBGSZ().Reset(); break;
    case 4: sys.GetWGSZ().Reset(); break;
    case 5: sys.GetFYSZ().Reset(); break;
    case 6: zb_->Reset(); break;
    // Unlike the other cases this leaves the store alone until Confirm.
    case 7: sjxz_->ResetControls(); break;
    default: break;
  }
  LoadSettings();
  FillFromGlobals();
  Invalidate();
}

// Only the two frames are written here. The other pages still live in the controls, so whoever
// runs the form must call CopyTo after kMrOk, as RunSysSettingDialog does.
void TSysSettingFrm::Confirm() {
  zb_->Save();
  sjxz_->Save();
  SetModalResult(kMrOk);
}

// ---- caller side and registration --------------------------------------------------------

bool RunSysSettingDialog(TScreen* screen) {
  TSysSettingFrm dialog(screen);
  dialog.FillFromGlobals();
  if (dialog.ShowModal() != kMrOk) return false;
  // The globals must be updated first, since SaveSettings and PushGlobalParams take no arguments
  // and work from them.
  dialog.CopyTo(MutableGlobalSettings(), GlobalIndicatorParams(), GlobalSignalParams());
  // The new values are in force even when the file cannot take them (the
  // save logs why).
  (void)SaveSettings();
  PushGlobalParams();
  return true;
}

void RegisterSettingDialogs() {
  RegisterFormClass("TSysSettingFrm", [](const std::string& arg) {
    auto form = std::make_unique<TSysSettingFrm>();
    // Without this the panels would show their black starting colour.
    form->FillFromGlobals();
    // A missing or unreadable argument opens page 0; SelectPage checks the range when the form is
    // shown.
    form->SetStartPage(SysSettingParseIndex(arg, 0));
    return form;
  });
  RegisterFormClass("TParamSetupFrm", [](const std::string& arg) {
    auto form = std::make_unique<TParamSetupFrm>();
    form->SetIndicatorId(SysSettingParseIndex(arg, 0));
    return form;
  });
  RegisterSignalOptionDialogs();
  RegisterFormClass("TGridFieldFrm", [](const std::string& arg) {
    auto form = std::make_unique<TGridFieldFrm>();
    form->SetStyleIndex(SysSettingParseIndex(arg, 0));
    return form;
  });
  RegisterFormClass("TGridStyleFrm", [](const std::string& arg) {
    auto form = std::make_unique<TGridStyleFrm>();
    form->SetStyleIndex(SysSettingParseIndex(arg, 0));
    return form;
  });
  RegisterFormClass("TGridStyleDeleteFrm", [](const std::string& arg) {
    auto form = std::make_unique<TGridStyleDeleteFrm>();
    form->SetStyleIndex(SysSettingParseIndex(arg, 0));
    return form;
  });
  // The grid-style item of the main window edits and deletes styles here.
  TGridStyleDialogHooks grid = GridStyleDialogHooks();
  grid.field_dialog = [](int index) -> std::optional<int> {
    // The dialog works on a copy of the index, and what it leaves there is returned. No value
    // means the dialog was not accepted, which differs from returning the same index.
    int style = index;
    if (!RunGridFieldDialog(style)) return std::nullopt;
    return style;
  };
  grid.manage_dialog = [](int index) { return RunGridStyleDeleteDialog(index); };
  grid.save_list_layout = [] {
    // The main window is looked up at each call, not when the hook is set, so it may be made
    // later; without it or its list view nothing is saved.
    TMainFrm* frm = MainForm();
    if (TBaseView* list = frm != nullptr ? frm->View(TMainView::kAnalysisList) : nullptr) list->SaveSettings();
  };
  SetGridStyleDialogHooks(std::move(grid));
}

void UnregisterSettingDialogs() {
  UnregisterFormClass("TSysSettingFrm");
  UnregisterFormClass("TParamSetupFrm");
  for (const char* name : {"TGridFieldFrm", "TGridStyleFrm", "TGridStyleDeleteFrm"}) UnregisterFormClass(name);
  FreeGridFieldDialogs();
  // An empty set replaces the whole structure, so hooks that others put there go as well.
  SetGridStyleDialogHooks({});
  UnregisterSignalOptionDialogs();
}

}  // namespace qa::app
