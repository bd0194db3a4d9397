/*
 * Runs four modal chart dialogs: forecast entries, bar count, chart colours and level visibility.
 * Each one is filled from the settings or the caller's record, edited only in its controls, and
 * written back on OK, so cancelling leaves the stored values as they were. The forecast and level
 * dialogs each have a shared object, made on first use and freed by UnregisterOptionForms; the Ask
 * functions build the other two for a single question. RegisterOptionForms also offers the four by
 * class name, and a form made that way is separate from the shared one.
 */
#include "app/OptionFrms.h"

#include <cstdint>
#include <memory>

#include "app/Forms.h"
#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/LevelSignalShow.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/Conventions.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/TreeView.h"
#include "quote/GlobalAccessors.h"

namespace qa::app {
namespace {

// Gives an empty title while no application object exists, so a message box can still be raised.
std::string OptionFrmsTitle() {
  TApplication* app = TApplication::Current();
  return app != nullptr ? app->Title() : std::string();
}

TButton& OptionFrmsButton(TWinControl& parent, const char* caption, int x, int y, int w = 75) {
  TButton& b = parent.Add<TButton>();
  b.SetCaption(caption);
  b.SetBounds(x, y, w, 25);
  return b;
}

TLabel& OptionFrmsLabel(TWinControl& parent, const char* caption, int x, int y, int w) {
  TLabel& l = parent.Add<TLabel>();
  l.SetCaption(caption);
  l.SetBounds(x, y, w, 16);
  return l;
}

// w and h are the client area, so the fixed control coordinates fit whatever the frame and title
// bar take.
void OptionFrmsDialog(TForm& form, const char* caption, int w, int h) {
  form.SetCaption(caption);
  form.SetBorderStyle(TFormBorderStyle::kDialog);
  form.SetPosition(TPosition::kScreenCenter);
  form.SetClientSize(w, h);
}

// Returns the pointer by reference, so Instance, Free and the destructor work on the same slot;
// null means there is no shared form.
TFrmMNSJ*& OptionFrmsMnsjInstance() {
  static TFrmMNSJ* instance = nullptr;
  return instance;
}

TFrmDYWQ_SZJB*& OptionFrmsLevelInstance() {
  static TFrmDYWQ_SZJB* instance = nullptr;
  return instance;
}

// Leaves carry level index + 1, groups and the root nothing.
void* OptionFrmsLevelData(int index) { return reinterpret_cast<void*>(static_cast<intptr_t>(index) + 1); }
// Undoes the + 1 of OptionFrmsLevelData. Level 0 is stored as 1 because a stored 0 would be a null
// pointer, which marks a group. Call it only for a node with data; a group would give -1.
int OptionFrmsLevelOf(const TTreeNode* node) { return static_cast<int>(reinterpret_cast<intptr_t>(node->Data())) - 1; }

}  // namespace

// ---- TFrmMNSJ -----------------------------------------------------------------------------

TFrmMNSJ::TFrmMNSJ(TScreen* screen) : TForm(screen) {
  OptionFrmsDialog(*this, "添加预测数据", 320, 200);
  OptionFrmsLabel(*this, "周期数（1-30）", 20, 12, 120);
  OptionFrmsLabel(*this, "周期总涨跌幅(%)", 160, 12, 140);
  for (int r = 0; r < kRows; ++r) {
    days_[r] = &Add<TEdit>();
    days_[r]->SetBounds(20, 34 + r * 30, 110, 22);
    // This 3 and the 10 below only stand until the form is shown, when ShowEntries overwrites
    // them.
    days_[r]->SetText("3");
    changes_[r] = &Add<TEdit>();
    changes_[r]->SetBounds(160, 34 + r * 30, 130, 22);
    changes_[r]->SetText("10");
  }
  OptionFrmsLabel(*this, "说明：添加多个周期的未来数据", 20, 130, 280);
  OptionFrmsButton(*this, "确定", 130, 162).SetOnClick([this](TControl&) { OkClicked(); });
  OptionFrmsButton(*this, "取消", 220, 162).SetModalResult(kMrCancel);
  SetOnShow([this](TControl&) { ShowEntries(); });
}

TFrmMNSJ::~TFrmMNSJ() {
  // Only the shared form empties the slot; a form made through the class registry dies without
  // touching it.
  if (OptionFrmsMnsjInstance() == this) OptionFrmsMnsjInstance() = nullptr;
}

TFrmMNSJ& TFrmMNSJ::Instance() {
  if (OptionFrmsMnsjInstance() == nullptr) OptionFrmsMnsjInstance() = new TFrmMNSJ();
  return *OptionFrmsMnsjInstance();
}

// The destructor resets the slot, so a second Free deletes null, which does nothing, and a later
// Instance makes a new form.
void TFrmMNSJ::Free() { delete OptionFrmsMnsjInstance(); }

// Runs at each show, so edits cancelled earlier do not come back. In fixed mode the one entry {10,
// 0, 0.0} puts 10 and 0 in the first row, zeros in the others, and greys them all.
void TFrmMNSJ::ShowEntries() {
  const std::vector<RDataRecords_MNSJ> entries =
      fixed_ ? std::vector<RDataRecords_MNSJ>{{10, 0, 0.0}} : GetSysConfig().GetMNSJ().GetEntries(false);
  for (int r = 0; r < kRows; ++r) {
    const bool has = r < static_cast<int>(entries.size());
    days_[r]->SetText(has ? std::to_string(entries[r].value) : "0");
    changes_[r]->SetText(has ? conv::FloatToStr(entries[r].amount) : "0");
    days_[r]->SetEnabled(!fixed_);
    changes_[r]->SetEnabled(!fixed_);
  }
}

std::vector<RDataRecords_MNSJ> TFrmMNSJ::Entries() const {
  std::vector<RDataRecords_MNSJ> out;
  for (int r = 0; r < kRows; ++r) {
    // Text that is not a number counts as 0 and drops the row, so the result can be shorter than
    // kRows or empty.
    const int32_t days = conv::StrToIntDef(days_[r]->Text(), 0);
    if (days > 0) out.push_back({days, 0, conv::StrToFloatDef(changes_[r]->Text(), 0.0)});
  }
  return out;
}

void TFrmMNSJ::OkClicked() {
  // All rows are checked before anything is stored. A count of 0 passes and means an unused row;
  // -1 or 31 keeps the dialog open.
  for (int r = 0; r < kRows; ++r) {
    const int32_t days = conv::StrToIntDef(days_[r]->Text(), 0);
    if (days < 0 || days > kMaxDays) {
      (void)MessageBox("请设置正确的周期数！", "提示", kMbOk | kMbIconError);
      return;
    }
  }
  if (!fixed_) GetSysConfig().GetMNSJ().SetEntries(Entries());
  SetModalResult(kMrOk);
}

// ---- TSetKLineNumberFrm -------------------------------------------------------------------

TSetKLineNumberFrm::TSetKLineNumberFrm(int current, TScreen* screen) : TForm(screen) {
  OptionFrmsDialog(*this, "K线数量设定", 300, 140);
  OptionFrmsLabel(*this, "请输入图形画面显示的K线数量", 20, 14, 260);
  days_ = &Add<TEdit>();
  days_->SetBounds(20, 38, 100, 22);
  days_->SetMaxLength(4);
  // Lets through digits and character 8, the backspace; without it the user could not delete by
  // key.
  days_->SetKeyFilter([](char32_t c) { return (c >= '0' && c <= '9') || c == 8; });
  days_->SetText(std::to_string(current));
  OptionFrmsLabel(*this, "（50根K线到1000根K线）", 130, 42, 160);
  TButton& ok = OptionFrmsButton(*this, "确定", 110, 100);
  ok.SetDefault(true);
  ok.SetOnClick([this](TControl&) { OkClicked(); });
  TButton& cancel = OptionFrmsButton(*this, "取消", 200, 100);
  cancel.SetModalResult(kMrCancel);
  cancel.SetCancel(true);
  SetOnShow([this](TControl&) { (void)days_->SetFocus(); });
}

int TSetKLineNumberFrm::Count() const { return conv::StrToIntDef(days_->Text(), 0); }

void TSetKLineNumberFrm::OkClicked() {
  const int n = Count();
  // The dialog can end with kMrOk only past this test, so AskKLineNumber may take Count() without
  // checking it again. Empty text reads as 0 and is refused.
  if (n < kMinBars || n > kMaxBars) {
    (void)MessageBox("图形画面显示的交易日数量在50－1000之间！", OptionFrmsTitle(), kMbOk | kMbIconError);
    (void)days_->SetFocus();
    return;
  }
  SetModalResult(kMrOk);
}

bool AskKLineNumber(int& count) {
  TSetKLineNumberFrm form(count);
  // count and the stored setting change only after OK; on cancel both keep their values.
  if (form.ShowModal() != kMrOk) return false;
  count = form.Count();
  GetSysConfig().GetKXS().SetKLineNumber(count);
  return true;
}

// ---- TColorOptionFrm ----------------------------------------------------------------------

namespace {

// Index i here must name the same colour as index i of kOptionFrmsColorFields, since the panels
// are built from one table and read through the other.
constexpr const char* kOptionFrmsColorCaptions[TColorOptionFrm::kPanelCount] = {
    "K线阳线颜色", "K线阴线颜色", "上升趋势线颜色", "下降趋势线颜色", "买入信号颜色",
    "卖出信号颜色", "背景颜色",   "标尺颜色",       "标题颜色",       "数据颜色"};

// The fields of the ten panels, in panel order.
TColor RDataRecord_ZBCS::*const kOptionFrmsColorFields[TColorOptionFrm::kPanelCount] = {
    &RDataRecord_ZBCS::UpKline,        &RDataRecord_ZBCS::DownKline,      &RDataRecord_ZBCS::UpTrendLine,
    &RDataRecord_ZBCS::DownTrendLine,  &RDataRecord_ZBCS::BuyColor,       &RDataRecord_ZBCS::SaleColor,
    &RDataRecord_ZBCS::ImageBackColor, &RDataRecord_ZBCS::TableLineColor, &RDataRecord_ZBCS::TitleColor,
    &RDataRecord_ZBCS::DataColor};

}  // namespace

TColorOptionFrm::TColorOptionFrm(TScreen* screen) : TForm(screen) {
  OptionFrmsDialog(*this, "颜色设置", 360, 260);
  for (int i = 0; i < kPanelCount; ++i) {
    panels_[i] = &Add<TPanel>();
    panels_[i]->SetCaption(kOptionFrmsColorCaptions[i]);
    // Two columns filled row by row: panel 5 falls in column 1, row 2, at x 184 and y 80.
    panels_[i]->SetBounds(12 + (i % 2) * 172, 12 + (i / 2) * 34, 164, 28);
    panels_[i]->SetOnClick([this, i](TControl&) { PanelClicked(i); });
  }
  font_bold_ = &Add<TCheckBox>();
  font_bold_->SetCaption("所有字体加粗");
  font_bold_->SetBounds(12, 186, 150, 20);
  line_bold_ = &Add<TCheckBox>();
  line_bold_->SetCaption("所有线条加粗");
  line_bold_->SetBounds(184, 186, 150, 20);
  TButton& ok = OptionFrmsButton(*this, "确定", 180, 224);
  ok.SetModalResult(kMrOk);
  ok.SetDefault(true);
  TButton& cancel = OptionFrmsButton(*this, "取消", 270, 224);
  cancel.SetModalResult(kMrCancel);
  cancel.SetCancel(true);
}

void TColorOptionFrm::SetPanelColor(int i, TColor c) {
  panels_[i]->SetColor(c);
  Font f = panels_[i]->GetFont();
  // Inverts the 24 colour bits so the caption stands out from its panel: black 0x000000 gives
  // white 0xFFFFFF.
  f.color = c ^ 0xFFFFFF;
  panels_[i]->SetFont(f);
}

void TColorOptionFrm::SetFrom(const RDataRecord_ZBCS& params) {
  for (int i = 0; i < kPanelCount; ++i) SetPanelColor(i, params.*kOptionFrmsColorFields[i]);
  font_bold_->SetChecked(params.FontBold);
  line_bold_->SetChecked(params.LineBold);
}

// Writes the ten colours and the two bold switches only; the other fields of params keep what the
// caller had in them.
void TColorOptionFrm::TakeInto(RDataRecord_ZBCS& params) const {
  for (int i = 0; i < kPanelCount; ++i) params.*kOptionFrmsColorFields[i] = panels_[i]->Color();
  params.FontBold = font_bold_->Checked();
  params.LineBold = line_bold_->Checked();
}

void TColorOptionFrm::PanelClicked(int i) {
  TColorDialog dialog;
  dialog.SetColor(panels_[i]->Color());
  if (dialog.Execute()) SetPanelColor(i, dialog.Color());
}

// params is untouched on cancel. Nothing is written to the settings here, so storing the result is
// up to the caller.
bool AskChartColors(RDataRecord_ZBCS& params) {
  TColorOptionFrm form;
  form.SetFrom(params);
  if (form.ShowModal() != kMrOk) return false;
  form.TakeInto(params);
  return true;
}

// ---- TFrmDYWQ_SZJB ------------------------------------------------------------------------

std::string LevelGroupCaption(int group) {
  std::string caption;
  // The first letter counts from 1, hence the - 1: group 187 gives 187 / 26 = 7, so 'G', and 187 %
  // 26 = 5, so 'F', together "GF". Two letters last up to group 701, "ZZ".
  if (group > 25) caption += static_cast<char>('A' + group / 26 - 1);
  caption += static_cast<char>('A' + group % 26);
  return caption;
}

TFrmDYWQ_SZJB::TFrmDYWQ_SZJB(TScreen* screen) : TForm(screen) {
  OptionFrmsDialog(*this, "设置级别信号可见", 340, 480);
  tree_ = &Add<TTreeView>();
  tree_->SetBounds(8, 8, 324, 420);
  tree_->SetCheckBoxes(true);
  // The tree passes a tick down to the children; NodeChecked carries it the other way, to the
  // groups above.
  tree_->SetAutoCheckChildren(true);
  tree_->SetReadOnly(true);
  tree_->SetOnChecked([this](TTreeView&, TTreeNode* node) { NodeChecked(node); });
  OptionFrmsButton(*this, "全部可见", 8, 440).SetOnClick([this](TControl&) { SetAll(true); });
  OptionFrmsButton(*this, "全部隐藏", 90, 440).SetOnClick([this](TControl&) { SetAll(false); });
  OptionFrmsButton(*this, "确  定", 176, 440).SetOnClick([this](TControl&) { OkClicked(); });
  OptionFrmsButton(*this, "取  消", 258, 440).SetModalResult(kMrCancel);
  SetOnShow([this](TControl&) { LoadFlags(); });
}

TFrmDYWQ_SZJB::~TFrmDYWQ_SZJB() {
  if (OptionFrmsLevelInstance() == this) OptionFrmsLevelInstance() = nullptr;
}

TFrmDYWQ_SZJB& TFrmDYWQ_SZJB::Instance() {
  if (OptionFrmsLevelInstance() == nullptr) OptionFrmsLevelInstance() = new TFrmDYWQ_SZJB();
  return *OptionFrmsLevelInstance();
}

void TFrmDYWQ_SZJB::Free() { delete OptionFrmsLevelInstance(); }

void TFrmDYWQ_SZJB::SetSide(int side) {
  // Anything but 1 means the low side. side_ starts at 0, so the first call always differs and
  // builds the tree.
  side = side == 1 ? 1 : 2;
  if (side == side_) return;
  side_ = side;
  SetCaption(side_ == 1 ? "设置级别信号可见——高点" : "设置级别信号可见——低点");
  Build();
}

// Makes a root, groups of 100 and one leaf a level, in ascending order, which OkClicked relies on.
// Level 250 is in group 2 as "C51". The ticks are not set here; LoadFlags does that.
void TFrmDYWQ_SZJB::Build() {
  TTreeNodes& nodes = tree_->Items();
  nodes.BeginUpdate();
  nodes.Clear();
  TTreeNode* root = nodes.AddChild(nullptr, "全部");
  const int count = LevelCount();
  std::string text;
  for (int first = 0, group = 0; first < count; first += 100, ++group) {
    const std::string caption = LevelGroupCaption(group);
    TTreeNode* g = nodes.AddChild(root, caption);
    // The last group may be short: 16410 high levels end in a group of 10.
    const int last = std::min(first + 100, count);
    for (int level = first; level < last; ++level) {
      text.assign(caption);
      text += std::to_string(level - first + 1);
      nodes.AddChild(g, text, OptionFrmsLevelData(level));
    }
  }
  root->SetExpanded(true);
  nodes.EndUpdate();
  ++builds_;
}

bool TFrmDYWQ_SZJB::SyncParents(TTreeNode* node) {
  if (!node->HasChildren()) return node->Checked();
  bool all = true;
  // The call stands before && all so that each child is visited even after one was found unticked;
  // the other way round its subtree would stay unsynchronised.
  for (int i = 0; i < node->Count(); ++i) all = SyncParents(node->Item(i)) && all;
  if (node->Checked() != all) node->SetChecked(all);
  return all;
}

void TFrmDYWQ_SZJB::LoadFlags() {
  // A form shown without a side gets the high side, since there is no tree to fill before SetSide.
  if (side_ == 0) SetSide(1);
  const TLevelSignalFlags& flags = LevelSignalShowFlags(side_);
  TTreeNodes& nodes = tree_->Items();
  nodes.BeginUpdate();
  for (TTreeNode* n = nodes.GetFirstNode(); n != nullptr; n = n->GetNext()) {
    if (!n->HasChildren() && n->Data() != nullptr) n->SetChecked(flags[OptionFrmsLevelOf(n)] != 0);
  }
  // Groups are set in one pass after the leaves, as their ticks depend on them.
  if (TTreeNode* root = nodes.GetFirstNode()) (void)SyncParents(root);
  nodes.EndUpdate();
}

void TFrmDYWQ_SZJB::NodeChecked(TTreeNode* node) {
  // The groups above follow their children at once.
  for (TTreeNode* p = node->Parent(); p != nullptr; p = p->Parent()) {
    bool all = true;
    for (int i = 0; i < p->Count() && all; ++i) all = p->Item(i)->Checked();
    // A group that already agrees with its children leaves the groups above it unchanged, so the
    // climb can stop.
    if (p->Checked() == all) break;
    p->SetChecked(all);
  }
}

// Changes ticks only; the flags follow on OK.
void TFrmDYWQ_SZJB::SetAll(bool on) {
  TTreeNodes& nodes = tree_->Items();
  nodes.BeginUpdate();
  if (TTreeNode* root = nodes.GetFirstNode()) root->SetCheckedSubtree(on);
  nodes.EndUpdate();
}

void TFrmDYWQ_SZJB::OkClicked() {
  TLevelSignalFlags& flags = LevelSignalShowFlags(side_);
  // Flags past the last leaf stay 0. The leaves come in level order, so the running index i is the
  // level that LoadFlags reads back.
  flags.fill(0);
  int i = 0;
  for (TTreeNode* n = tree_->Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
    if (!n->HasChildren() && n->Data() != nullptr && i < kLevelSignalFlagCount) flags[i++] = n->Checked() ? 1 : 0;
  }
  // The flags in memory are already changed, so a failed save is logged and the dialog still
  // closes with OK.
  try {
    SaveLevelSignalShowFlags(GetHLConfig(), side_);
  } catch (const std::exception& e) {
    WriteLog(std::string("SkyLedger.dat 不能保存：") + e.what());
  }
  SetModalResult(kMrOk);
}

bool ShowLevelSignalDialog(int side) {
  TFrmDYWQ_SZJB& form = TFrmDYWQ_SZJB::Instance();
  // The side must be set before the show, because showing loads that side's flags into the tree.
  // Keeping the form spares rebuilding thousands of nodes when the side is the same.
  form.SetSide(side);
  return form.ShowModal() == kMrOk;
}

void RegisterOptionForms() {
  RegisterFormClass("TFrmMNSJ", [](const std::string& arg) {
    auto form = std::make_unique<TFrmMNSJ>();
    form->SetFixedMode(arg == "1");
    return form;
  });
  RegisterFormClass("TSetKLineNumberFrm", [](const std::string&) {
    return std::make_unique<TSetKLineNumberFrm>(GetSysConfig().GetKXS().GetKLineNumber());
  });
  RegisterFormClass("TColorOptionFrm", [](const std::string&) { return std::make_unique<TColorOptionFrm>(); });
  RegisterFormClass("TFrmDYWQ_SZJB", [](const std::string& arg) {
    // An argument that is not a number opens the high side.
    auto form = std::make_unique<TFrmDYWQ_SZJB>();
    form->SetSide(conv::StrToIntDef(arg, 1));
    return form;
  });
}

void UnregisterOptionForms() {
  // These names must match those in RegisterOptionForms. The factories go first, then the shared
  // forms.
  for (const char* n : {"TFrmMNSJ", "TSetKLineNumberFrm", "TColorOptionFrm", "TFrmDYWQ_SZJB"}) UnregisterFormClass(n);
  TFrmMNSJ::Free();
  TFrmDYWQ_SZJB::Free();
}

}  // namespace qa::app
