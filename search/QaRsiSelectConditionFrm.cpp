/*
 * Collects the conditions of a dozu chart search in a dialog, turns the controls into an engine
 * and runs it while the GUI thread goes on handling messages. AskConditions shows the dialog and
 * reports whether OK was pressed; Search does not show it but reads the controls as they stand,
 * through MakeEngine and then RunEngine. The engine holds a pointer to the dialog's progress
 * handler, so the dialog has to outlive the run. A single dialog is kept in a slot, which its
 * destructor clears through a callback.
 */
#include "search/QaRsiSelectConditionFrm.h"

#include <algorithm>

#include "chart/SearchHost.h"
#include "core/Log.h"
#include "core/UpdateNames.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "search/FangYuanSeek.h"
#include "search/SearchFrames.h"
#include "search/SeekRun.h"
#include "search/StatFormKit.h"

namespace qa::search {

namespace {

constexpr const char* kFyLevelCaptions[5] = {"显示一级", "显示二级", "显示三级", "显示四级", "显示五级"};

// The engine with the dialog's progress event before each stock.
class FyDialogSeek : public TQaFangYuanCalc {
 public:
  explicit FyDialogSeek(TSearchProgressEvent* progress) : progress_(progress) {}
  void Progress(TStock*) override {
    TStockIterator* it = Iterator();
    // Without an iterator or a handler there is no report and no chance to stop; the run simply
    // goes on.
    if (it == nullptr || progress_ == nullptr || !*progress_) return;
    // Counts from 1: the stock at index 0 is reported as position 1. The handler may overwrite
    // this variable, and a negative value left in it stops the iterator.
    int position = it->CurrentIndex() + 1;
    (*progress_)(it->Count(), position);
    if (position < 0) it->Stop(true);
  }

 private:
  TSearchProgressEvent* progress_;
};

}  // namespace

TQaRsiSelectConditionFrm::TQaRsiSelectConditionFrm(TScreen* screen) : TForm(screen) {
  SetName("QaRsiSelectConditionFrm");
  SetCaption("搜索dozu图条件");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(600, 400);
  plate_ = &Add<TfrmStockPlate>();
  plate_->SetBounds(8, 8, 336, 185);
  date_ = &Add<TfrmStockDate>();
  date_->SetBounds(8, 198, 336, 60);

  TGroupBox& line = Add<TGroupBox>();
  line.SetName("grpLine");
  line.SetCaption("信号");
  line.SetBounds(352, 8, 240, 46);
  const char* line_captions[3] = {"中线", "短线", "中短线"};
  for (int i = 0; i < 3; ++i) {
    lines_[i] = &line.Add<TRadioButton>();
    lines_[i]->SetName(std::string("rbLine") + std::to_string(i));
    lines_[i]->SetCaption(line_captions[i]);
    lines_[i]->SetBounds(8 + i * 74, 20, 70, 17);
  }
  lines_[0]->SetChecked(true);
  trend_ = &Add<TRadioGroup>();
  trend_->SetName("rgTrend");
  trend_->SetCaption("趋势");
  trend_->SetBounds(352, 58, 240, 40);
  trend_->SetColumns(3);
  // The item indexes reach the engine unchanged as Trend, and those of rgFangYuan as ChartKind, so
  // reordering the items would change the search.
  trend_->SetItems({"所有趋势", "上升趋势", "下降趋势"});
  trend_->SetItemIndex(0);
  kind_ = &Add<TRadioGroup>();
  kind_->SetName("rgFangYuan");
  kind_->SetCaption("dozu图");
  kind_->SetBounds(352, 102, 240, 40);
  kind_->SetColumns(3);
  kind_->SetItems({"方图", "圆图", "方圆图"});
  kind_->SetItemIndex(0);
  TGroupBox& levels = Add<TGroupBox>();
  levels.SetName("grpLevel");
  levels.SetCaption("级数");
  levels.SetBounds(352, 146, 240, 112);
  for (int i = 0; i < 5; ++i) {
    // Two boxes a row: i / 2 picks the row and i % 2 the column, so the fifth box (i = 4) lands at
    // x 12, y 76.
    levels_[i] = &statkit::AddCheck(levels, "chkLevel" + std::to_string(i + 1), kFyLevelCaptions[i], 12 + (i % 2) * 92,
                                    20 + (i / 2) * 28, 88, false);
  }
  continuous_ = &statkit::AddCheck(*this, "chkContinuous", "连续出现", 352, 266, 80, false);
  continuous_->SetOnClick([this](TControl&) { ContinuousClicked(); });
  days_ = &Add<TSpinEdit>();
  days_->SetName("edtDays");
  days_->SetBounds(436, 264, 50, 21);
  days_->SetRange(1, 9);
  days_->SetValue(2);
  days_->SetMaxLength(1);
  days_->SetKeyFilter([](char32_t ch) { return (ch >= U'1' && ch <= U'9') || ch == 8; });
  days_->SetEnabled(false);
  (void)statkit::AddLabel(*this, "lblDays", "天", 490, 268, 20);
  TButton& ok = statkit::AddButton(*this, "btnOK", "确定", 432, 364);
  ok.SetDefault(true);
  ok.SetOnClick([this](TControl&) { btnOKClick(); });
  TButton& cancel = statkit::AddButton(*this, "btnCancel", "取消", 516, 364);
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
  plate_->Init();
  // This dialog has the two plate pages only.
  if (TTabSheet* other = plate_->Pages().Pages(2)) other->SetTabVisible(false);
}

TQaRsiSelectConditionFrm::~TQaRsiSelectConditionFrm() {
  if (on_destroyed_) on_destroyed_();
}

// Goes back to the first plate page and resets the date frame at each showing, while line, trend,
// kind and levels stay as they were left.
void TQaRsiSelectConditionFrm::DoShow() {
  for (TRadioButton* b : lines_) b->SetEnabled(true);
  plate_->Pages().SetActivePageIndex(0);
  date_->Reset(false);
  TForm::DoShow();
}

// Ticking the box clears and locks levels one to four and ticks level five. Unticking unlocks the
// four but does not bring back their earlier ticks, and level five keeps its own.
void TQaRsiSelectConditionFrm::ContinuousClicked() {
  const bool on = continuous_->Checked();
  days_->SetEnabled(on);
  for (int i = 0; i < 4; ++i) {
    levels_[i]->SetEnabled(!on);
    if (on) levels_[i]->SetChecked(false);
  }
  if (on) levels_[4]->SetChecked(true);
}

// With no level ticked the dialog stays open, because the modal result is set after the check.
// This also catches level five being unticked by hand while consecutive days are on.
void TQaRsiSelectConditionFrm::btnOKClick() {
  if (std::none_of(std::begin(levels_), std::end(levels_), [](TCheckBox* c) { return c->Checked(); })) {
    (void)MessageBox("请选择方圆图的级数！", kMainProgramWindowTitle, kMbOk | kMbIconError);
    return;
  }
  SetModalResult(kMrOk);
}

bool TQaRsiSelectConditionFrm::NewestChosen() const { return date_->IsNewest(); }

int32_t TQaRsiSelectConditionFrm::DataDate() const { return date_->GetDate(); }

// The text is clamped here whatever the key filter let in: 12 gives 9, while 0 or text that is no
// number gives 1.
int TQaRsiSelectConditionFrm::RunDays() const {
  if (!continuous_->Checked()) return 1;
  const auto v = statkit::IntOf(days_->Text());
  return v && *v >= 1 ? std::min(*v, 9) : 1;
}

std::unique_ptr<TQaFangYuanCalc> TQaRsiSelectConditionFrm::MakeEngine() const {
  // The cast is needed because this method is const while the engine takes a non-const pointer;
  // the engine just calls the handler through it.
  auto seek = std::make_unique<FyDialogSeek>(const_cast<TSearchProgressEvent*>(&on_progress_));
  seek->SetNewest(NewestChosen());
  seek->SetDate(DataDate());
  seek->RunDays = RunDays();
  plate_->ConfigureSeek(*seek);
  // The bond boards never take part.
  auto& names = seek->PlateNames();
  // Comes after ConfigureSeek so that names set there are filtered too. The entry for all Shanghai
  // and Shenzhen data goes out together with the two bond boards.
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& n) { return n == "上海债券" || n == "深圳债券" || n == "上海深圳所有数据"; }),
              names.end());
  seek->SignalLine = lines_[1]->Checked() ? 1 : lines_[2]->Checked() ? 2 : 0;
  const int trend = trend_->ItemIndex();
  // An index outside 1 to 2 becomes 0, the item for all trends, so a negative index never wraps in
  // the unsigned cast.
  seek->Trend = static_cast<uint8_t>(trend >= 1 && trend <= 2 ? trend : 0);
  const int kind = kind_->ItemIndex();
  seek->ChartKind = static_cast<uint8_t>(kind >= 0 && kind <= 2 ? kind : 0);
  for (size_t i = 0; i < 5; ++i) seek->Levels[i] = levels_[i]->Checked();
  return seek;
}

// The callback writes to list and finished by reference, which is why this method waits for it in
// the message loop. If the run does not start, list stays empty.
void TQaRsiSelectConditionFrm::RunEngine(std::unique_ptr<TQaFangYuanCalc> engine, TSearchResultList& list) {
  list.clear();
  TSeekRun run(std::move(engine));
  bool finished = false;
  if (!run.Start([&](std::vector<TStock*> hits, bool ok, const std::string& error) {
        finished = true;
        if (!ok) WriteLog("dozu图搜索: " + error);
        // The hits are taken over even when the run reports an error, so list then holds whatever
        // the engine delivered.
        list = std::move(hits);
      })) {
    return;
  }
  if (MessageLoop* loop = MessageLoop::Current()) (void)loop->RunUntil([&] { return finished; });
}

bool TQaRsiSelectConditionFrm::AskConditions() { return TForm::ShowModal() == kMrOk; }

// The result is true whatever the run did; a failed run shows in the log, not in the return value.
bool TQaRsiSelectConditionFrm::Search(TSearchResultList& list) {
  list.clear();
  RunEngine(MakeEngine(), list);
  return true;
}

namespace {
// The screen owns the dialog (it goes with the other forms at the end);
// the slot forgets it when it is destroyed.
TQaRsiSelectConditionFrm*& FyDialogSlot() {
  static TQaRsiSelectConditionFrm* slot = nullptr;
  return slot;
}
std::unique_ptr<TQaRsiSelectConditionFrm>& FyDialogOwned() {
  static std::unique_ptr<TQaRsiSelectConditionFrm> owned;  // only without a screen (tests)
  return owned;
}
}  // namespace

TQaRsiSelectConditionFrm& GetQaRsiSelectConditionFrm() {
  if (FyDialogSlot() == nullptr) {
    auto made = std::make_unique<TQaRsiSelectConditionFrm>(TScreen::Current());
    TQaRsiSelectConditionFrm* form = made.get();
    form->SetOnDestroyed([form] {
      // Compares first, so that a dialog destroyed late does not clear the slot of a newer one.
      if (FyDialogSlot() == form) FyDialogSlot() = nullptr;
    });
    if (TScreen* screen = TScreen::Current()) {
      screen->Adopt(std::move(made));
      // Takes back the main form role if the dialog has got it by being adopted.
      if (screen->MainForm() == form) screen->SetMainForm(nullptr);
    } else {
      FyDialogOwned() = std::move(made);
    }
    FyDialogSlot() = form;
  }
  return *FyDialogSlot();
}

// The slot is emptied before the dialog goes, so a later Get makes a new one even if the released
// form is still being destroyed.
void FreeQaRsiSelectConditionFrm() {
  TQaRsiSelectConditionFrm* form = FyDialogSlot();
  if (form == nullptr) return;
  FyDialogSlot() = nullptr;
  if (FyDialogOwned()) {
    FyDialogOwned().reset();
  } else {
    form->Release();
  }
}

void RegisterFangYuanSearch(TSearchServices& services) {
  // The dialog is made when the service is first called, not at registration.
  services.QaRsiSelectConditionFrm = []() -> qa::TQaRsiSelectConditionFrm* { return &GetQaRsiSelectConditionFrm(); };
}

}  // namespace qa::search
