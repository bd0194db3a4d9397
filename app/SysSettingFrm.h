// The system settings dialog `TSysSettingFrm` ("系统设置"): eight pages
// chosen from the tree on the left (network switches, K-line, quote, grid
// and appearance colours, the five 方圆 levels, the common indicators, the
// daily-data download mode). Colours are panels whose background is the
// value; a click opens the colour dialog.
//
// Pages 0-5 edit copies: the caller fills them from the globals and, on OK,
// copies them back and writes them (RunSysSettingDialog). The last two
// pages are frames that read their settings items when made and write them
// on OK. "默认设置" deletes the keys of the chosen page at once (page 7 only
// resets its controls), reloads the globals from the settings store and
// refills the dialog.
//
// Everything goes through the settings store (GetSysConfig). GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/Settings.h"
#include "core/IndicatorBlocks.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/StdControls.h"

namespace qa {
class TButton;
class TCheckBox;
class TListBox;
class TPageControl;
class TRadioGroup;
class TScreen;
class TTreeView;
}  // namespace qa

namespace qa::app {

// The caption colour of a colour panel: each channel moved by 80 modulo 255,
// the red and blue channels changing places.
TColor SysSettingCaptionColor(TColor background);

// The common-indicator page: offerable indicators on the left, the chosen
// list ([PARAM] "CYZB") on the right.
class TFrmConfig_ZB : public TPanel {
 public:
  TFrmConfig_ZB();

  // The names of a comma-separated list (only commas separate; blanks
  // belong to the name) that map to an offered indicator, in order.
  static std::vector<std::string> OfferedNames(std::string_view comma_list);
  // The default list: the display names of the default ids joined by commas.
  static std::string DefaultList();

  TListBox& Names() const { return *names_; }
  TListBox& Chosen() const { return *chosen_; }
  // "=>": appends the selected left entry (again when already chosen).
  void AddSelected();
  // "<=": removes the selected right entry.
  void DeleteSelected();
  // "前移" / "后移": the selected right entry one place, still selected.
  void MoveUp();
  void MoveDown();
  // Writes the chosen list, comma-joined, to [PARAM] "CYZB".
  void Save();
  // Writes the default list at once and rebuilds the chosen list from it.
  void Reset();

 private:
  void FillChosen(std::string_view list);
  TListBox* names_ = nullptr;
  TListBox* chosen_ = nullptr;
};

// The data-download page: [Setting] "GPSJXZ" and "GPSJBQ".
class TFrmConfig_SJXZ : public TPanel {
 public:
  TFrmConfig_SJXZ();
  TRadioGroup& Mode() const { return *mode_; }
  TCheckBox& Complete() const { return *complete_; }
  void Save();
  // Radio index 1 and the box ticked; nothing written.
  void ResetControls();

 private:
  TRadioGroup* mode_ = nullptr;
  TCheckBox* complete_ = nullptr;
};

class TSysSettingFrm : public TForm {
 public:
  static constexpr int kPageCount = 8;

  explicit TSysSettingFrm(TScreen* screen = nullptr);

  // Caller side: every check box and colour panel of pages 0-5.
  void FillFrom(const TGlobalSettings& net, const RDataRecord_ZBCS& zbcs, const RDataRecord_XHCS& xhcs);
  void CopyTo(TGlobalSettings& net, RDataRecord_ZBCS& zbcs, RDataRecord_XHCS& xhcs) const;
  // FillFrom of the program's globals.
  void FillFromGlobals();

  // The page shown when the dialog shows (0 by default).
  void SetStartPage(int page) { start_page_ = page; }
  // Selects the tree node of the page (which shows the page).
  void SelectPage(int page);
  int ActivePage() const;
  // "默认设置" for the page selected in the tree.
  void RestoreDefaults();
  // "确定": the two frames save, the dialog closes with OK.
  void Confirm();

  TTreeView& Tree() const { return *tree_; }
  TPageControl& Pages() const { return *pages_; }
  TFrmConfig_ZB& IndicatorFrame() const { return *zb_; }
  TFrmConfig_SJXZ& DownloadFrame() const { return *sjxz_; }
  // A colour panel or check box by control name; nullptr when none.
  TPanel* ColorPanel(std::string_view name) const;
  TCheckBox* CheckBox(std::string_view name) const;
  // The colour panels of one page, in table order.
  std::vector<TPanel*> PagePanels(int page) const;

 protected:
  void DoShow() override;

 private:
  void RebuildTree();
  void ShowPageOfNode();
  void PanelClicked(TPanel& panel);

  TTreeView* tree_ = nullptr;
  TPageControl* pages_ = nullptr;
  TFrmConfig_ZB* zb_ = nullptr;
  TFrmConfig_SJXZ* sjxz_ = nullptr;
  std::vector<std::pair<int, TPanel*>> panels_;        // (page, panel)
  std::vector<TCheckBox*> checks_;
  int start_page_ = 0;
};

// The main window's "系统设置": makes the dialog, fills it from the globals,
// shows it modally; on OK copies the values back, writes the six groups and
// hands the new blocks to every view. True on OK.
bool RunSysSettingDialog(TScreen* screen = nullptr);

// The settings, grid and signal option dialogs in the program's form list
// ("--arg": the page of TSysSettingFrm, the indicator id of TParamSetupFrm,
// the style index of the grid dialogs). Idempotent.
void RegisterSettingDialogs();
void UnregisterSettingDialogs();

}  // namespace qa::app
