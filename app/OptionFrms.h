// The chart option dialogs of the main window's chart commands: forecast
// bars ("添加预测数据", TFrmMNSJ), the bar count ("K线数量设定",
// TSetKLineNumberFrm), the chart colours ("颜色设置", TColorOptionFrm) and the
// visibility of the 碧波通宝 levels ("设置级别信号可见", TFrmDYWQ_SZJB).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/IndicatorBlocks.h"
#include "core/RecordTypes.h"
#include "platform/gfx/Form.h"

namespace qa {
class TCheckBox;
class TEdit;
class TPanel;
class TTreeNode;
class TTreeView;
}  // namespace qa

namespace qa::app {

// ---- TFrmMNSJ -------------------------------------------------------------------------------

class TFrmMNSJ final : public TForm {
 public:
  static constexpr int kRows = 3;
  static constexpr int kMaxDays = 30;

  explicit TFrmMNSJ(TScreen* screen = nullptr);
  ~TFrmMNSJ() override;
  // Made on first use.
  static TFrmMNSJ& Instance();
  static void Free();

  // Fixed mode shows the built-in entry greyed and stores nothing.
  void SetFixedMode(bool fixed) { fixed_ = fixed; }
  bool FixedMode() const { return fixed_; }
  TEdit& edtDays(int row) const { return *days_[row]; }
  TEdit& edtZDF(int row) const { return *changes_[row]; }
  void OkClicked();
  // The rows with a count above 0, in row order.
  std::vector<RDataRecords_MNSJ> Entries() const;

 private:
  void ShowEntries();
  bool fixed_ = false;
  TEdit* days_[kRows] = {};
  TEdit* changes_[kRows] = {};
};

// ---- TSetKLineNumberFrm -----------------------------------------------------------------------

class TSetKLineNumberFrm final : public TForm {
 public:
  static constexpr int kMinBars = 50;
  static constexpr int kMaxBars = 1000;

  explicit TSetKLineNumberFrm(int current = 100, TScreen* screen = nullptr);
  TEdit& yDays() const { return *days_; }
  void OkClicked();
  int Count() const;

 private:
  TEdit* days_;
};
// "图形时间跨度...": asks for the count starting from `count`; on OK writes
// [Setting] "KLineNumber" and sets count.
bool AskKLineNumber(int& count);

// ---- TColorOptionFrm --------------------------------------------------------------------------

class TColorOptionFrm final : public TForm {
 public:
  static constexpr int kPanelCount = 10;

  explicit TColorOptionFrm(TScreen* screen = nullptr);
  void SetFrom(const RDataRecord_ZBCS& params);
  void TakeInto(RDataRecord_ZBCS& params) const;
  TPanel& ColorPanel(int i) const { return *panels_[i]; }
  TCheckBox& FontBoldBox() const { return *font_bold_; }
  TCheckBox& LineBoldBox() const { return *line_bold_; }
  // Opens the colour dialog for panel i.
  void PanelClicked(int i);

 private:
  void SetPanelColor(int i, TColor c);
  TPanel* panels_[kPanelCount] = {};
  TCheckBox *font_bold_ = nullptr, *line_bold_ = nullptr;
};
// "颜色设置...": on OK the colours go back into params.
bool AskChartColors(RDataRecord_ZBCS& params);

// ---- TFrmDYWQ_SZJB ----------------------------------------------------------------------------

// Levels of each side and the caption of a group of a hundred (0 "A", 25
// "Z", 26 "AA", 27 "AB", 52 "BA").
inline constexpr int kHighLevelCount = 16410;
inline constexpr int kLowLevelCount = 18779;
std::string LevelGroupCaption(int group);

class TFrmDYWQ_SZJB final : public TForm {
 public:
  explicit TFrmDYWQ_SZJB(TScreen* screen = nullptr);
  ~TFrmDYWQ_SZJB() override;
  static TFrmDYWQ_SZJB& Instance();
  static void Free();

  // 1 high, 2 low; the tree is rebuilt only when the side changes.
  void SetSide(int side);
  int Side() const { return side_; }
  int LevelCount() const { return side_ == 1 ? kHighLevelCount : kLowLevelCount; }
  TTreeView& TreeView1() const { return *tree_; }
  // How many times the tree was built (a rebuild is visible in tests).
  int Builds() const { return builds_; }
  // Leaves from the side's flags, then every group from its children.
  void LoadFlags();
  void SetAll(bool on);
  void OkClicked();

 private:
  void Build();
  // Ticks each node with children exactly when all its children are.
  static bool SyncParents(TTreeNode* node);
  void NodeChecked(TTreeNode* node);
  TTreeView* tree_ = nullptr;
  int side_ = 0;
  int builds_ = 0;
};
// "设置高点可见" (1) / "设置低点可见" (2): true on OK (the overlays redraw).
bool ShowLevelSignalDialog(int side);

void RegisterOptionForms();
void UnregisterOptionForms();

}  // namespace qa::app
