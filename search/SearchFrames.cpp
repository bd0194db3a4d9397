/*
 * Builds the panels on which a search dialog lets the user choose stocks, a date and a period, and
 * turns the state of their controls into engine settings or plain values. The constructors create
 * the controls with their default state; the stock panel also needs Init before its plate tree can
 * deliver anything. ConfigureSeek, GetDate, GetPeriod and GetDays read the controls at the moment
 * of the call, so a dialog asks them when it builds its engine. The Resize overrides can run
 * before the child controls exist, because the constructors set the bounds first, hence their null
 * checks.
 */
#include "search/SearchFrames.h"

#include <algorithm>
#include <charconv>

#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "core/StockPlateTreeView.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/TreeView.h"
#include "chart/SearchHost.h"
#include "search/StockSeek.h"

namespace qa::search {
namespace {

// These captions are data as well as labels: ConfigureSeek hands the caption of a ticked box to
// the engine as a plate name. The order matters too, since Init ticks entries 0 and 4.
constexpr const char* kBoardCaptions[] = {"上海A股", "上海B股", "上海基金", "上海指数",
                                          "深圳A股", "深圳B股", "深圳基金", "深圳指数"};

// The trimmed text as an integer; 0 when it is no number.
int32_t IntOrZero(const std::string& text) {
  const size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return 0;
  const size_t e = text.find_last_not_of(" \t\r\n");
  const char* first = text.data() + b;
  const char* last = text.data() + e + 1;
  // from_chars takes a minus sign but no plus, so one leading plus is stepped over here.
  if (*first == '+') ++first;
  int32_t v = 0;
  const auto r = std::from_chars(first, last, v);
  // The parse must reach the end of the trimmed text: " 600000 " gives 600000, while "12a" stops
  // at the "a" and gives 0. A number too large for int32_t fails through ec and gives 0 as well.
  return r.ec == std::errc() && r.ptr == last ? v : 0;
}

TCheckBox& AddCheck(TWinControl& parent, const char* name, const char* caption, int x, int y, int w = 90) {
  TCheckBox& c = parent.Add<TCheckBox>();
  c.SetName(name);
  c.SetCaption(caption);
  c.SetBounds(x, y, w, 17);
  return c;
}

}  // namespace

std::string LocalDataNote(int32_t ymd) {
  const auto date = conv::YmdToDate(ymd);
  return date ? "说明：本地数据截至" + conv::FormatDateTime("yyyy-mm-dd", *date) : std::string();
}

// ---- TfrmStockPlate ---------------------------------------------------------------------------

TfrmStockPlate::TfrmStockPlate() {
  SetName("frmStockPlate");
  SetBevelOuter(TBevelCut::kNone);
  SetBounds(0, 0, 330, 185);
  TGroupBox& group = Add<TGroupBox>();
  group.SetName("grpPlate");
  group.SetCaption("选择股票板块");
  group.SetBounds(0, 0, 330, 185);
  group.SetAlign(TAlign::kClient);
  pages_ = &group.Add<TPageControl>();
  pages_->SetName("pgcPlate");
  pages_->SetBounds(8, 18, 314, 160);

  TTabSheet& fixed = pages_->AddPage("固定板块");
  fixed.SetName("tsFixed");
  for (int i = 0; i < 8; ++i) {
    // Four boxes to a column: i = 5 falls in column 1, row 1, at x = 160, y = 30.
    boards_.push_back(&AddCheck(fixed, ("chkBoard" + std::to_string(i + 1)).c_str(), kBoardCaptions[i],
                                10 + (i / 4) * 150, 8 + (i % 4) * 22));
  }
  all_ = &AddCheck(fixed, "chkAllData", "上海深圳所有数据", 10, 100, 160);
  all_->SetOnClick([this](TControl&) { AllDataClicked(); });

  TTabSheet& sys = pages_->AddPage("系统板块");
  sys.SetName("tsSystem");
  tree_ = &sys.Add<TTreeView>();
  tree_->SetName("tvPlates");
  tree_->SetAlign(TAlign::kClient);

  TTabSheet& other = pages_->AddPage("其它");
  other.SetName("tsOther");
  current_list_ = &AddCheck(other, "chkCurrentList", "当前股票列表", 10, 8, 120);
  current_list_->SetChecked(true);
  one_stock_ = &AddCheck(other, "chkOneStock", "指定股票", 10, 34, 80);
  // The single-stock box and its code edit start hidden; a dialog that wants them shows them
  // through OneStock and CodeEdit.
  one_stock_->SetVisible(false);
  code_edit_ = &other.Add<TEdit>();
  code_edit_->SetName("edtCode");
  code_edit_->SetBounds(94, 32, 90, 21);
  code_edit_->SetVisible(false);
}

TfrmStockPlate::~TfrmStockPlate() {
  // Detaches the tree control while it and tree_view_ both still exist; tree_view_ is null when
  // Init never ran.
  if (tree_view_ != nullptr) tree_view_->AttachTreeView(nullptr);
}

// Ticking "all" ticks and locks the eight boards; unticking it unlocks and clears them, so an
// earlier choice of single boards is not restored.
void TfrmStockPlate::AllDataClicked() {
  const bool on = all_->Checked();
  for (TCheckBox* b : boards_) {
    b->SetEnabled(!on);
    b->SetChecked(on);
  }
}

void TfrmStockPlate::Init() {
  tree_view_ = std::make_unique<TStockPlateTreeView>(&GetStockPlateManager().SysPlates());
  tree_view_->AttachTreeView(tree_);
  pages_->SetActivePageIndex(0);
  all_->SetChecked(false);
  // Called directly so that the boards are reset even if the box was already off. The two ticks
  // below must follow it, since it clears every board.
  AllDataClicked();
  boards_[0]->SetChecked(true);
  boards_[4]->SetChecked(true);
}

void TfrmStockPlate::ConfigureSeek(TStockSeek_Plate& engine) const {
  // Each branch sets the plate kind, the all-stocks flag and the list flag together, so an engine
  // that was configured before keeps no mode from another page.
  switch (pages_->ActivePageIndex()) {
    case 0:
      engine.SetPlateKind(0);
      engine.SetAllStocks(all_->Checked());
      engine.SetListGiven(false);
      // With all stocks chosen, the engine's plate names are left as they were.
      if (!engine.AllStocks()) {
        engine.PlateNames().clear();
        for (TCheckBox* b : boards_) {
          if (b->Visible() && b->Checked()) engine.PlateNames().push_back(b->Caption());
        }
      }
      break;
    case 1:
      engine.SetPlateKind(1);
      engine.SetAllStocks(false);
      engine.SetListGiven(false);
      engine.PlateNames().clear();
      if (tree_view_ != nullptr) tree_view_->GetCheckedPlates(engine.PlateNames());
      break;
    // Takes any page index other than 0 and 1, and gives the engine explicit stocks instead of
    // plate names.
    default: {
      engine.SetPlateKind(2);
      engine.SetAllStocks(false);
      engine.SetListGiven(true);
      std::vector<TStock*>& list = engine.StockList();
      list.clear();
      const TStockManager& m = GetStockManager();
      if (current_list_->Checked()) {
        for (const std::string& code : HostListCodes()) {
          // Codes the stock manager does not know are dropped silently.
          if (TStock* s = m.FindStockByCode(code)) list.push_back(s);
        }
      }
      if (one_stock_->Checked()) {
        const int32_t code = IntOrZero(code_edit_->Text());
        // IntOrZero gives 0 for blank or malformed text, so such input adds no stock.
        if (code > 0) {
          if (TStock* s = m.FindStockByIntCode(code)) list.push_back(s);
        }
      }
      break;
    }
  }
}

void TfrmStockPlate::Resize() {
  TPanel::Resize();
  // The margins repeat the constructor's layout: a frame of 330 by 185 gives pages of 314 by 160.
  // The lower limit of 0 keeps a tiny frame from producing negative sizes.
  if (pages_ != nullptr) pages_->SetBounds(8, 18, std::max(Width() - 16, 0), std::max(Height() - 25, 0));
}

// ---- TfrmStockDate ----------------------------------------------------------------------------

TfrmStockDate::TfrmStockDate() {
  SetName("frmStockDate");
  SetBevelOuter(TBevelCut::kNone);
  SetBounds(0, 0, 330, 70);
  TGroupBox& group = Add<TGroupBox>();
  group.SetName("grpDate");
  group.SetCaption("搜索日期");
  group.SetBounds(0, 0, 330, 70);
  group.SetAlign(TAlign::kClient);
  newest_ = &group.Add<TRadioButton>();
  newest_->SetName("rbNewest");
  newest_->SetCaption("最新数据");
  newest_->SetBounds(10, 20, 80, 17);
  history_ = &group.Add<TRadioButton>();
  history_->SetName("rbHistory");
  history_->SetCaption("历史数据");
  history_->SetBounds(100, 20, 80, 17);
  picker_ = &group.Add<TDateTimePicker>();
  picker_->SetName("dtpDate");
  picker_->SetBounds(186, 18, 120, 21);
  picker_->SetEnabled(false);
  note_ = &group.Add<TLabel>();
  note_->SetName("lblNote");
  note_->SetAutoSize(false);
  note_->SetBounds(10, 42, 300, 14);
  newest_->SetChecked(true);
  newest_->SetOnClick([this](TControl&) { picker_->SetEnabled(false); });
  history_->SetOnClick([this](TControl&) { picker_->SetEnabled(true); });
}

void TfrmStockDate::Resize() {
  TPanel::Resize();
  if (note_ == nullptr) return;
  constexpr int kPickerWidth = 120;
  const int inner = std::max(Width() - 20, 0);
  // One row needs 186 + 120 + 10 = 316 px. At 300 px the picker drops to y = 40 and the note to y
  // = 66, so the note ends at 80, below the constructor's frame height of 70.
  if (Width() >= 186 + kPickerWidth + 10) {
    picker_->SetBounds(186, 18, kPickerWidth, 21);
    note_->SetBounds(10, 42, inner, 14);
  } else {
    picker_->SetBounds(10, 40, std::min(kPickerWidth, inner), 21);
    note_->SetBounds(10, 66, inner, 14);
  }
}

void TfrmStockDate::Reset(bool show_note) {
  newest_->SetChecked(true);
  picker_->SetEnabled(false);
  const int32_t newest = HostNewestDataDate();
  if (const auto date = conv::YmdToDate(newest)) {
    picker_->SetDateTime(*date);
    note_->SetCaption(show_note ? LocalDataNote(newest) : std::string());
  } else {
    // The cast cuts the fraction, which is the time of day, and leaves the bare date.
    picker_->SetDateTime(static_cast<double>(static_cast<int64_t>(Now())));
    note_->SetCaption("");
  }
}

bool TfrmStockDate::IsNewest() const { return newest_->Checked(); }

int32_t TfrmStockDate::GetDate() const {
  // The newest date is asked of the host again on each call, so it can be later than the one Reset
  // put in the picker.
  return IsNewest() ? HostNewestDataDate() : DateToYmd(picker_->DateTime());
}

// ---- TFrmPeriod ---------------------------------------------------------------------------------

TFrmPeriod::TFrmPeriod() {
  SetName("FrmPeriod");
  SetBevelOuter(TBevelCut::kNone);
  SetBounds(0, 0, 330, 70);
  periods_ = &Add<TRadioGroup>();
  periods_->SetName("rgPeriod");
  periods_->SetCaption("周期");
  periods_->SetBounds(0, 0, 240, 70);
  periods_->SetColumns(3);
  periods_->SetItems({"日线", "周线", "月线", "自定义"});
  periods_->SetItemIndex(0);
  days_ = &Add<TComboBox>();
  days_->SetName("cbDays");
  days_->SetStyle(TComboBoxStyle::kDropDownList);
  days_->SetBounds(248, 40, 70, 21);
  for (int d = 2; d <= 10; ++d) days_->AddItem(std::to_string(d) + "日");
  days_->SetItemIndex(0);
}

void TFrmPeriod::Resize() {
  TPanel::Resize();
  if (days_ == nullptr) return;
  constexpr int kDaysWidth = 70;
  const bool wide = Width() >= 248 + kDaysWidth;
  // Below 318 px the group gives up width so that the drop-down still fits: at 230 px it gets 152,
  // and the drop-down runs from 160 to 230.
  const int group = wide ? 240 : std::max(Width() - kDaysWidth - 8, 0);
  periods_->SetColumns(wide ? 3 : 2);
  periods_->SetBounds(0, 0, group, std::min(Height(), 70));
  days_->SetBounds(group + 8, 40, kDaysWidth, 21);
}

uint8_t TFrmPeriod::GetPeriod() const {
  switch (periods_->ItemIndex()) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return 2;
    // Covers the custom entry and also a group with no selection.
    default:
      return 3;
  }
}

int TFrmPeriod::GetDays() const {
  if (GetPeriod() != 3) return 1;
  for (int d = 2; d <= 10; ++d) {
    // Compares with text built exactly as in the constructor, so the two formats and the range 2
    // to 10 must change together.
    if (days_->Text() == std::to_string(d) + "日") return d;
  }
  return 1;
}

}  // namespace qa::search
