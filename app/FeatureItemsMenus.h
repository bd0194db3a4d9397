// The feature items that build and keep menus of the main window:
//
//   TMainFormItem_GridStyle  the grid-style menus ("版面列表" mGridStyle and
//                            the popups pGridStyle, pGridStyle2): one entry
//                            per style of "GridStyle.Xml", selection by entry
//                            and by name, the style index ([Setting]
//                            "GridStyleIndex"), the two style dialogs, reload.
//   TMainFormItem_BZT        the 八阵图 array lists under "dezav列表".
//   TMainFormItem_YSS        the cloud-search lists under "云搜索列表".
//   TMainFormItem_JXSS, _ZWX, _SSGP  states of the search entries.
//   TMainFormItem_DX_QS_RS   the short-line region submenus.
//   TMainFormItem_DYWQ_GDD   the DYWQ high/low entries and their checks.
//
// Entries the window lacks are skipped. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/FeatureItems.h"

namespace qa::app {

// ---- grid styles ----------------------------------------------------------------------------

// The two style dialogs (the grid column dialogs register them).
struct TGridStyleDialogHooks {
  // The analysis list view saves its column layout.
  std::function<void()> save_list_layout;
  // TGridFieldFrm with the index: the dialog's index on OK, else nullopt.
  std::function<std::optional<int>(int index)> field_dialog;
  // TGridStyleDeleteFrm with the index: the dialog's index afterwards.
  std::function<int(int index)> manage_dialog;
};
void SetGridStyleDialogHooks(TGridStyleDialogHooks hooks);
TGridStyleDialogHooks& GridStyleDialogHooks();

class TMainFormItem_GridStyle final : public TMainFormItem {
 public:
  using TMainFormItem::TMainFormItem;
  std::string_view ClassName() const override { return "TMainFormItem_GridStyle"; }

  // The three menus of the window from the style set.
  void BuildMenus();
  // One menu from the style set (see the .cpp).
  void BuildStyleMenu(TMenuItem& menu);
  // A style entry: the analysis state, its Tag as the index, the list shown.
  void SelectStyle(const TMenuItem& entry);
  // "短线", "中线", ...: the same, the list shown in view mode 1. False when
  // no style has that name.
  bool SelectStyleByName(std::string_view name);
  // An index at or beyond the style count (or below 0) becomes 0; stored,
  // applied to the analysis list and written as [Setting] "GridStyleIndex".
  void SetStyleIndex(int index);
  int StyleIndex() const;
  // "版面设置" and "版面管理".
  void EditStyles();
  void ManageStyles();
  // After the styles changed on disk.
  void Reload();
  // The check marks of the three menus' style entries.
  void CheckStyleMenus();
  void IdleUpdate();
};

// ---- 八阵图 lists ----------------------------------------------------------------------------

struct TBztArray {
  const char* caption;
  int id;
};
inline constexpr std::array<TBztArray, 8> kBztArrays = {{{"初赢阵", 31},
                                                         {"中赢阵", 32},
                                                         {"大赢阵", 33},
                                                         {"稳赢阵", 34},
                                                         {"超赢阵", 35},
                                                         {"激进阵", 36},
                                                         {"止赢阵", -31},
                                                         {"风险阵", -32}}};
inline constexpr std::array<const char*, 3> kBztPeriods = {"日线", "周线", "月线"};
inline constexpr int kBztPaneType = 58;

class TMainFormItem_BZT final : public TMainFormItem {
 public:
  using TMainFormItem::TMainFormItem;
  ~TMainFormItem_BZT() override;
  std::string_view ClassName() const override { return "TMainFormItem_BZT"; }

  // The eight entries with their period entries under mStockList_BZT_2,
  // and the two reply callbacks.
  void Initialise();
  // A period entry: asks for its parent's array in its period.
  void RequestList(const TMenuItem& period_entry);
  void ListReceived(const std::vector<int32_t>& codes);
  void IdleUpdate();

 private:
  bool bound_ = false;
};

// ---- cloud searches --------------------------------------------------------------------------

// The cloud-search kinds of "云搜索列表" in order; 0 stands for a separator.
inline constexpr std::array<int, 46> kYssKinds = {17, 18, 19, 20, 21, 22, 30, 31, 34, 35, 36, 37, 29, 38, 39, 33,
                                                  0,  55, 56, 57, 58, 59, 60, 61, 62, 0,  26, 43, 44, 0,  27, 42,
                                                  0,  32, 40, 46, 0,  51, 52, 53, 54, 63, 66, 0,  28, 41};

class TMainFormItem_YSS final : public TMainFormItem {
 public:
  using TMainFormItem::TMainFormItem;
  ~TMainFormItem_YSS() override;
  std::string_view ClassName() const override { return "TMainFormItem_YSS"; }

  // Hides "云搜索B" and fills mStockList_YSS.
  void Initialise();
  // A kind entry: the list of that kind, or the refusal while offline.
  void RequestList(int kind);
  void ListReceived(const std::vector<int32_t>& codes);
  void IdleUpdate();

 private:
  bool bound_ = false;
};

class TMainFormItem_JXSS final : public TMainFormItem {
 public:
  using TMainFormItem::TMainFormItem;
  std::string_view ClassName() const override { return "TMainFormItem_JXSS"; }
  void IdleUpdate();
};

class TMainFormItem_ZWX final : public TMainFormItem {
 public:
  using TMainFormItem::TMainFormItem;
  std::string_view ClassName() const override { return "TMainFormItem_ZWX"; }
  void IdleUpdate();
};

class TMainFormItem_SSGP final : public TMainFormItem {
 public:
  using TMainFormItem::TMainFormItem;
  std::string_view ClassName() const override { return "TMainFormItem_SSGP"; }
  void Initialise();
};

// ---- short-line regions ----------------------------------------------------------------------

class TMainFormItem_DX_QS_RS final : public TMainFormItem {
 public:
  using TMainFormItem::TMainFormItem;
  std::string_view ClassName() const override { return "TMainFormItem_DX_QS_RS"; }
  void Initialise();
  // Tag mode*1000 + period: TFrmDX_QS_RS; on OK its list shown in mode 1.
  void RunEntry(int64_t tag);
  void IdleUpdate();
};

// ---- DYWQ levels -----------------------------------------------------------------------------

// The visibility of the DYWQ high and low signals lives in
// core/settings/LevelSignalShow.h (the overlays read it, the level dialog
// edits it).

class TMainFormItem_DYWQ_GDD final : public TMainFormItem {
 public:
  // Reads both visibility tables back from "SkyLedger.dat" (rows it lacks
  // leave their levels shown).
  explicit TMainFormItem_DYWQ_GDD(IMainFormHost& host);
  std::string_view ClassName() const override { return "TMainFormItem_DYWQ_GDD"; }
  void Initialise();
  void IdleUpdate();
};

}  // namespace qa::app
