/*
 * Collects the settings of a long statistics calculation, runs it on a separate thread and keeps
 * the dialog responsive meanwhile. btnCalcClick turns the controls into a calculator, stores the
 * run in run_ and starts the thread, while a timer copies the atomic progress counters to the bar.
 * The thread's last act is to post a task that leads to Finished; cancelling goes through StopRun
 * instead. Both take the run out of run_ first, so a run is ended by one of them only, and both
 * join the thread before the Run is released.
 */
#include "search/FrmSSXH_GLTJ.h"

#include <algorithm>
#include <atomic>

#include "chart/SignalSubsystem.h"
#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "quote/GlobalAccessors.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "search/MinDataFile.h"
#include "search/SSXHProbability.h"
#include "search/StatFormKit.h"

namespace qa::search {

using statkit::AddButton;
using statkit::AddLabel;

namespace {
constexpr const char* kProbabilityPeriodCaptions[8] = {"日线", "周线", "月线", "5分钟", "10分钟",
                                                       "15分钟", "30分钟", "60分钟"};
// Runs parallel to the captions: checkbox i stands for code i of this table. The codes skip 3, so
// the "5分钟" box at index 3 has code 4.
constexpr uint8_t kProbabilityPeriodCodes[8] = {0, 1, 2, 4, 5, 6, 7, 8};
// Cuts off the fraction, which is the time of day, leaving midnight of the current day.
TDateTime ProbabilityToday() { return static_cast<double>(static_cast<int64_t>(Now())); }
// Narrows each button of `group` to its caption, so that controls placed
// in the group beside the buttons (the date pickers) overlap none of them.
// The group keeps its size, so its buttons are not arranged again.
void FitButtonsToCaptions(TRadioGroup& group) {
  constexpr int kDotAndGap = 17 + 4;  // the radio dot before the text, a little room after it
  for (int i = 0; TRadioButton* b = group.Button(i); ++i) {
    // The minimum means a button can shrink but not grow beyond the width the group gave it.
    b->SetWidth(std::min(b->Width(), MeasureText(b->GetFont(), b->Caption()).cx + kDotAndGap));
  }
}

}  // namespace

// One run: its calculator, progress and thread; the posted completion holds
// it weakly, so a dialog gone before it arrives is never touched.
struct TFrmSSXH_GLTJ::Run {
  std::unique_ptr<TCalc_SSXH_GLTJ> calc;
  TDywqStatProgress progress;
  // Must be joined before the Run is destroyed, since destroying a joinable std::thread terminates
  // the program.
  std::thread thread;
  // Written by the worker before it posts its completion, and read in Finished after the join.
  std::atomic<bool> ok{false};
  // Set to null when the run is ended, which turns a completion task still in the queue into a
  // no-op.
  TFrmSSXH_GLTJ* form = nullptr;
  TCursor saved_cursor = kCrDefault;
  std::unique_ptr<TTimer> timer;
};

TFrmSSXH_GLTJ::TFrmSSXH_GLTJ(TScreen* screen) : TForm(screen) {
  SetName("FrmSSXH_GLTJ");
  SetCaption("生死信号概率统计");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(420, 450);

  menu_ = std::make_unique<TMainMenu>();
  menu_->SetName("MainMenu1");
  TMenuItem& system = menu_->Items().Add("系统");
  system.SetName("mniSystem");
  TMenuItem& split = system.Add("生成分钟数据文件(单只股票)", [this](TMenuItem&) { SplitMinuteFilesClick(); });
  split.SetName("mniSplitMinuteFiles");
  menu_->Attach(*this);
  // The controls below the dialog's menu bar.
  TPanel& host = Add<TPanel>();
  host.SetName("pnlBody");
  host.SetCaption("");
  host.SetBevelOuter(TBevelCut::kNone);
  host.SetAlign(TAlign::kClient);

  rg_date_type_ = &host.Add<TRadioGroup>();
  rg_date_type_->SetName("rgDateType");
  rg_date_type_->SetCaption("日期");
  rg_date_type_->SetBounds(8, 6, 404, 70);
  // The order matters: MakeCalc takes index 1 as the custom range and reads the two pickers only
  // then.
  rg_date_type_->SetItems({"全部交易日期范围", "自定义日期范围"});
  rg_date_type_->SetItemIndex(0);
  // The dates sit in the group, beside "自定义日期范围".
  FitButtonsToCaptions(*rg_date_type_);
  dtp_begin_ = &rg_date_type_->Add<TDateTimePicker>();
  dtp_begin_->SetName("dtpBeginDate");
  dtp_begin_->SetBounds(132, 40, 110, 21);
  (void)AddLabel(*rg_date_type_, "lblTo", "至", 250, 43, 14);
  dtp_end_ = &rg_date_type_->Add<TDateTimePicker>();
  dtp_end_->SetName("dtpEndDate");
  dtp_end_->SetBounds(270, 40, 110, 21);

  TGroupBox& period = host.Add<TGroupBox>();
  period.SetName("grpPeriod");
  period.SetCaption("周期");
  period.SetBounds(8, 80, 404, 64);
  for (int i = 0; i < 8; ++i) {
    // Four boxes to a row: box 5 falls in column 1, row 1, at x 108 and y 40.
    periods_[i] = &statkit::AddCheck(period, "chkPeriod" + std::to_string(i), kProbabilityPeriodCaptions[i],
                                     12 + (i % 4) * 96, 18 + (i / 4) * 22, 90, true);
  }

  TGroupBox& condition = host.Add<TGroupBox>();
  condition.SetName("grpCondtion");
  condition.SetCaption("条件(可选)");
  condition.SetBounds(8, 148, 404, 84);
  TPageControl& pages = condition.Add<TPageControl>();
  pages.SetName("pgcCondition");
  pages.SetBounds(8, 16, 388, 62);
  TTabSheet& life = pages.AddPage("生命信号");
  life.SetName("tsLife");
  (void)AddLabel(life, "lblDay_MA_U", "日均线向上", 80, 12, 80);
  edt_day_ma_u_ = &life.Add<TEdit>();
  edt_day_ma_u_->SetName("edtDay_MA_U");
  edt_day_ma_u_->SetBounds(12, 8, 60, 21);
  edt_day_ma_u_->SetText("0");
  TTabSheet& death = pages.AddPage("死亡信号");
  death.SetName("tsDeath");
  (void)AddLabel(death, "lblDay_MA_D", "日均线向下", 80, 12, 80);
  edt_day_ma_d_ = &death.Add<TEdit>();
  edt_day_ma_d_->SetName("edtDay_MA_D");
  edt_day_ma_d_->SetBounds(12, 8, 60, 21);
  edt_day_ma_d_->SetText("0");

  TGroupBox& other = host.Add<TGroupBox>();
  other.SetName("grpOther");
  other.SetCaption("其它设置");
  other.SetBounds(8, 236, 404, 46);
  (void)AddLabel(other, "lblCalcThread", "计算线程数目：", 12, 20, 90);
  edt_calc_thread_ = &other.Add<TEdit>();
  edt_calc_thread_->SetName("edtCalcThread");
  edt_calc_thread_->SetBounds(104, 16, 50, 21);
  edt_calc_thread_->SetText("2");

  TGroupBox& file = host.Add<TGroupBox>();
  file.SetName("grpFile");
  file.SetCaption("文件");
  file.SetBounds(8, 286, 404, 74);
  (void)AddLabel(file, "lblFileName", "文件名称：", 12, 20, 70);
  edt_file_name_ = &file.Add<TEdit>();
  edt_file_name_->SetName("edtFileName");
  edt_file_name_->SetBounds(84, 16, 306, 21);
  (void)AddLabel(file, "lblFilePath", "文件路径：", 12, 46, 70);
  edt_file_path_ = &file.Add<TEdit>();
  edt_file_path_->SetName("edtFilePath");
  edt_file_path_->SetBounds(84, 42, 276, 21);
  TButton& browse = AddButton(file, "btnFilePath", "…", 364, 41, 26, 23);
  browse.SetOnClick([this](TControl&) { btnFilePathClick(); });

  progress_bar_ = &host.Add<TProgressBar>();
  progress_bar_->SetName("pbCalc");
  progress_bar_->SetBounds(8, 368, 230, 16);
  progress_bar_->SetVisible(false);
  btn_calc_ = &AddButton(host, "btnCalc", "计算", 250, 364);
  btn_calc_->SetOnClick([this](TControl&) { btnCalcClick(); });
  TButton& close = AddButton(host, "btnClose", "取消", 336, 364);
  close.SetCancel(true);
  close.SetModalResult(kMrCancel);
  lbl_hint_ = &statkit::AddNote(host, "lblHint", "", 8, 398, 404, 20);
}

// The thread works on the Run through a raw pointer, so it has to be stopped and joined while the
// form and its controls still exist.
TFrmSSXH_GLTJ::~TFrmSSXH_GLTJ() { StopRun(); }

// Resets the dates, file name, folder and hint at each show, and replaces the constructor's thread
// count with the configured one. The period boxes and the moving-average days are left as they
// are.
void TFrmSSXH_GLTJ::DoShow() {
  dtp_begin_->SetDateTime(ProbabilityToday());
  dtp_end_->SetDateTime(ProbabilityToday());
  edt_calc_thread_->SetText(std::to_string(GetSysConfig().GetDYWQ_GLTJ().GetCalcThread()));
  edt_file_name_->SetText("新生死信号概率统计");
  edt_file_path_->SetText(ProgramDir() + "/");
  lbl_hint_->SetCaption("");
  TForm::DoShow();
}

bool TFrmSSXH_GLTJ::CloseQuery() {
  // The tables of the period in hand are not written.
  StopRun();
  return TForm::CloseQuery();
}

void TFrmSSXH_GLTJ::btnFilePathClick() {
  TSaveDialog dialog;
  dialog.SetDefaultExt("*.xls");
  // Only the folder of the chosen file is used; the name typed in the save dialog does not reach
  // the file name edit.
  if (dialog.Execute()) edt_file_path_->SetText(ExtractFileDir(dialog.FileName()) + "/");
}

void TFrmSSXH_GLTJ::SplitMinuteFilesClick() {
  {
    // The inner block limits the hourglass to the splitting itself, so it is over before the
    // message box opens.
    statkit::Hourglass busy(Screen());
    if (!TDataFile_Min_STK().SplitDateFiles()) WriteLog("生成分钟数据文件(单只股票): 没有完成");
  }
  (void)MessageBox("生成分钟数据文件完成（单只股票）。", Caption(), kMbOk | kMbIconInformation);
}

std::unique_ptr<TCalc_SSXH_GLTJ> TFrmSSXH_GLTJ::MakeCalc() const {
  auto calc = std::make_unique<TCalc_SSXH_GLTJ>();
  if (rg_date_type_->ItemIndex() == 1) {
    calc->SetDates(conv::DateToYmd(dtp_begin_->DateTime()), conv::DateToYmd(dtp_end_->DateTime()));
  } else {
    // The pair -1, -1 stands for the whole date range.
    calc->SetDates(-1, -1);
  }
  uint16_t set = 0;
  for (int i = 0; i < 8; ++i) {
    // The bit position is the period code, not the box index. With all eight boxes checked the set
    // is 503: bits 0, 1, 2 and 4 to 8.
    if (periods_[i]->Checked()) set |= static_cast<uint16_t>(1u << kProbabilityPeriodCodes[i]);
  }
  calc->PeriodSet = set;
  // Text that is not a number counts as 0 days here, and as 2 threads below.
  calc->LifeDays = statkit::IntOf(edt_day_ma_u_->Text()).value_or(0);
  calc->DeathDays = statkit::IntOf(edt_day_ma_d_->Text()).value_or(0);
  calc->SetThreadCount(statkit::IntOf(edt_calc_thread_->Text()).value_or(2));
  calc->FileName = std::string(Trim(edt_file_name_->Text()));
  std::string path(Trim(edt_file_path_->Text()));
  // Gives a non-empty path a closing slash, so "/tmp/out" becomes "/tmp/out/". An empty path stays
  // empty, which lets btnCalcClick refuse it.
  if (!path.empty() && path.back() != '/') path += '/';
  calc->FilePath = path;
  return calc;
}

void TFrmSSXH_GLTJ::btnCalcClick() {
  // A run is already in hand; a second one would replace the Run that the live thread is using.
  if (run_ != nullptr) return;
  lbl_hint_->SetCaption("");
  auto run = std::make_shared<Run>();
  run->calc = MakeCalc();
  run->form = this;
  TCalc_SSXH_GLTJ& calc = *run->calc;
  // Settings the run would refuse fail at once.
  if (calc.PeriodSet == 0 || calc.FilePath.empty() || calc.FileName.empty() ||
      statkit::IntOf(edt_calc_thread_->Text()).value_or(2) < 1) {
    // This refusal comes before run_, the button and the cursor are touched, so there is nothing
    // to undo. A thread count of 0 is refused, while unreadable text passes as 2.
    lbl_hint_->SetCaption("计算失败");
    return;
  }
  if (setup_) {
    setup_(calc);
  } else {
    calc.PrepareStocks();  // the stock manager is read here, on the GUI thread
  }
  run_ = run;
  btn_calc_->SetEnabled(false);
  progress_bar_->SetPosition(0);
  progress_bar_->SetVisible(true);
  if (Screen() != nullptr) {
    run->saved_cursor = Screen()->Cursor();
    Screen()->SetCursor(kCrHourGlass);
  }
  // Without a message loop there is no timer: the bar stands still, but the calculation runs all
  // the same.
  if (MessageLoop* loop = MessageLoop::Current()) {
    run->timer = std::make_unique<TTimer>(loop);
    run->timer->SetInterval(200);
    run->timer->SetOnTimer([this] { ShowProgress(); });
  }
  std::weak_ptr<Run> weak = run;
  // The thread gets a raw pointer and a weak one, so it never owns the Run. The raw pointer stays
  // valid because StopRun and Finished keep their shared pointer until after the join.
  run->thread = std::thread([weak, r = run.get()] {
    r->ok = r->calc->Execute(&r->progress);
    (void)PostThreadTask([weak] {
      // The weak pointer belongs to this one run, so a late completion can't end a newer run
      // started in the meantime.
      std::shared_ptr<Run> s = weak.lock();
      if (s != nullptr && s->form != nullptr) s->form->Finished();
    });
  });
}

void TFrmSSXH_GLTJ::ShowProgress() {
  if (run_ == nullptr) return;
  const int total = run_->progress.total.load();
  // Until the worker has published a total, the range is 0 to 1 rather than empty.
  progress_bar_->SetRange(0, total > 0 ? total : 1);
  progress_bar_->SetPosition(run_->progress.done.load());
  progress_bar_->Invalidate();
}

const std::atomic<bool>* TFrmSSXH_GLTJ::StopFlag() const {
  return run_ != nullptr ? &run_->progress.stop : nullptr;
}

// Does nothing when no run is active, so closing and destroying the dialog may both call it. The
// stop flag must be set before the join, otherwise the GUI thread would wait for the whole
// calculation; even so it blocks until the worker has returned.
void TFrmSSXH_GLTJ::StopRun() {
  std::shared_ptr<Run> run = std::move(run_);
  if (run == nullptr) return;
  run->form = nullptr;
  run->progress.stop = true;
  if (run->thread.joinable()) run->thread.join();
  run->timer.reset();
  if (Screen() != nullptr) Screen()->SetCursor(run->saved_cursor);
  btn_calc_->SetEnabled(true);
  progress_bar_->SetVisible(false);
  WriteLog("生死信号概率统计: 计算已取消");
}

// The join is short, because posting this completion was the thread's last step. Success stores
// the thread count and closes the dialog with OK; failure leaves it open for another try.
void TFrmSSXH_GLTJ::Finished() {
  std::shared_ptr<Run> run = std::move(run_);
  if (run == nullptr) return;
  run->form = nullptr;
  if (run->thread.joinable()) run->thread.join();
  run->timer.reset();
  if (Screen() != nullptr) Screen()->SetCursor(run->saved_cursor);
  btn_calc_->SetEnabled(true);
  progress_bar_->SetVisible(false);
  if (run->ok) {
    // Stores the count the calculator reports, not the text in the edit, and only after a
    // successful run.
    GetSysConfig().GetDYWQ_GLTJ().SetCalcThread(run->calc->ThreadCount());
    lbl_hint_->SetCaption("计算成功");
    SetModalResult(kMrOk);
  } else {
    lbl_hint_->SetCaption("计算失败");
  }
}

void RegisterProbabilityDialog() {
  // The dialog lives on the stack for one use, and the caller gets true only when it ended with
  // OK.
  RegisterSearchDialog("TFrmSSXH_GLTJ", [](int, TSearchResultList&) {
    TFrmSSXH_GLTJ frm(TScreen::Current());
    return frm.ShowModal() == kMrOk;
  });
}

}  // namespace qa::search
