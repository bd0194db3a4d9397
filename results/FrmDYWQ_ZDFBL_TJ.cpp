/*
 * Collects the choices for one statistics run, hands them to the shared calculator and waits for
 * it inside a nested message loop, so that the click handler stays on the stack until the run is
 * over. The saved thread count and date come in when the dialog is shown and go back only after a
 * successful run. While a run lasts, the calculation thread and the GUI share one progress object:
 * the counts are read by a timer and the stop flag is set by the button. That object and the
 * handler's locals must outlive the thread, which is why closing is refused during a run and the
 * thread is joined before anything is released.
 */
#include "results/FrmDYWQ_ZDFBL_TJ.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "app/Forms.h"
#include "chart/SignalSubsystem.h"
#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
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
#include "platform/gfx/StdControls.h"
#include "quote/DywqStatLists.h"
#include "quote/GlobalAccessors.h"

namespace qa::results {
namespace {

// Accepts the text only when all of it, after trimming, is one decimal integer: " 4 " gives 4,
// while "4a", an empty text or a value too large for int gives nullopt. A minus sign is accepted,
// so the range is not checked here.
std::optional<int> DialogNumber(std::string_view text) {
  text = Trim(text);
  int v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

// The cast drops the fraction, which is the time of day: 45000.75 becomes 45000.
TDateTime Today() { return static_cast<double>(static_cast<int64_t>(Now())); }

// Narrows each button of `group` to its caption, so that controls placed
// in the group beside the buttons (the date pickers) overlap none of them.
// The group keeps its size, so its buttons are not arranged again.
void FitButtonsToCaptions(TRadioGroup& group) {
  constexpr int kDotAndGap = 17 + 4;  // the radio dot before the text, a little room after it
  for (int i = 0; TRadioButton* b = group.Button(i); ++i) {
    // The minimum means a button is never widened. A 330 wide button with a 100 wide caption
    // shrinks to 121. The loop ends at the first index without a button.
    b->SetWidth(std::min(b->Width(), MeasureText(b->GetFont(), b->Caption()).cx + kDotAndGap));
  }
}

}  // namespace

TFrmDYWQ_ZDFBL_TJ::TFrmDYWQ_ZDFBL_TJ(TScreen* screen) : TForm(screen) {
  SetName("FrmDYWQ_ZDFBL_TJ");
  SetCaption("碧波通宝级别涨跌幅比率统计");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(362, 395);
  Font f;
  f.name = "宋体";
  f.height = 12;  // 9 pt
  SetFont(f);

  rg_data_kind_ = &Add<TRadioGroup>();
  rg_data_kind_->SetName("rgDataKind");
  rg_data_kind_->SetCaption("数据类型");
  rg_data_kind_->SetBounds(8, 6, 346, 44);
  rg_data_kind_->SetColumns(2);
  // btnCalcClick goes by position: index 1 selects the key, so the order of these items matters.
  rg_data_kind_->SetItems({"非加密数据(服务器端使用)", "加密数据(客户端使用)"});
  rg_data_kind_->SetItemIndex(0);

  rg_date_kind_ = &Add<TRadioGroup>();
  rg_date_kind_->SetName("rgDateKind");
  rg_date_kind_->SetCaption("日期范围");
  rg_date_kind_->SetBounds(8, 54, 346, 92);
  // The order is fixed by btnCalcClick, where index 1 reads the calculation date, index 2 the
  // begin and end dates, and index 0 no picker.
  rg_date_kind_->SetItems({"全部交易日期范围", "从上次计算日期到当日", "自定义日期范围"});
  rg_date_kind_->SetItemIndex(0);
  // The dates sit in the group, beside the choice they belong to.
  FitButtonsToCaptions(*rg_date_kind_);
  dtp_calc_date_ = &rg_date_kind_->Add<TDateTimePicker>();
  dtp_calc_date_->SetName("dtpCalcDate");
  dtp_calc_date_->SetBounds(182, 38, 110, 21);
  dtp_begin_date_ = &rg_date_kind_->Add<TDateTimePicker>();
  dtp_begin_date_->SetName("dtpBeginDate");
  dtp_begin_date_->SetBounds(122, 64, 100, 21);
  TLabel& to = rg_date_kind_->Add<TLabel>();
  to.SetName("lblTo");
  to.SetCaption("至");
  to.SetBounds(226, 67, 14, 14);
  dtp_end_date_ = &rg_date_kind_->Add<TDateTimePicker>();
  dtp_end_date_->SetName("dtpEndDate");
  dtp_end_date_->SetBounds(242, 64, 100, 21);

  TGroupBox& files = Add<TGroupBox>();
  files.SetName("grpFileKind");
  files.SetCaption("文件类型");
  files.SetBounds(8, 150, 346, 44);
  chk_file_kind_ejz_ = &files.Add<TCheckBox>();
  chk_file_kind_ejz_->SetName("chkFileKind_EJZ");
  chk_file_kind_ejz_->SetCaption("二进制数据文件");
  chk_file_kind_ejz_->SetBounds(12, 18, 140, 17);
  chk_file_kind_ejz_->SetChecked(true);
  chk_file_kind_txt_ = &files.Add<TCheckBox>();
  chk_file_kind_txt_->SetName("chkFileKind_Txt");
  chk_file_kind_txt_->SetCaption("文本文件");
  chk_file_kind_txt_->SetBounds(180, 18, 120, 17);
  chk_file_kind_txt_->SetChecked(true);

  rg_file_path_ = &Add<TRadioGroup>();
  rg_file_path_->SetName("rgFilePath");
  rg_file_path_->SetCaption("文件保存位置");
  rg_file_path_->SetBounds(8, 198, 346, 42);
  rg_file_path_->SetColumns(2);
  rg_file_path_->SetItems({"默认位置", "指定位置"});
  rg_file_path_->SetItemIndex(0);
  edt_file_path_ = &Add<TEdit>();
  edt_file_path_->SetName("edtFilePath");
  edt_file_path_->SetBounds(16, 245, 300, 21);
  TButton& browse = Add<TButton>();
  browse.SetName("btnFilePath");
  browse.SetCaption("…");
  browse.SetBounds(320, 244, 26, 23);
  browse.SetOnClick([this](TControl&) { btnFilePathClick(); });

  TGroupBox& other = Add<TGroupBox>();
  other.SetName("GroupBox2");
  other.SetCaption("其它设置");
  other.SetBounds(8, 272, 346, 68);
  TLabel& threads = other.Add<TLabel>();
  threads.SetName("Label1");
  threads.SetCaption("计算线程数目：");
  threads.SetBounds(12, 21, 90, 14);
  edt_calc_thread_ = &other.Add<TEdit>();
  edt_calc_thread_->SetName("edtCalcThread");
  edt_calc_thread_->SetText("2");
  edt_calc_thread_->SetBounds(104, 18, 50, 21);
  chk_data_refresh_ = &other.Add<TCheckBox>();
  chk_data_refresh_->SetName("chkDataRefresh");
  chk_data_refresh_->SetCaption("计算完成后，读取二进制文件刷新内存数据");
  chk_data_refresh_->SetBounds(12, 44, 320, 17);
  chk_data_refresh_->SetChecked(true);

  lbl_progress_ = &Add<TLabel>();
  lbl_progress_->SetName("lblProgress");
  lbl_progress_->SetBounds(12, 360, 150, 14);
  btn_stop_ = &Add<TButton>();
  btn_stop_->SetName("btnStop");
  btn_stop_->SetCaption("停止");
  btn_stop_->SetBounds(176, 354, 75, 25);
  // Shown only while a run is in progress.
  btn_stop_->SetVisible(false);
  btn_stop_->SetOnClick([this](TControl&) { btnStopClick(); });
  btn_calc_ = &Add<TButton>();
  btn_calc_->SetName("btnCalc");
  btn_calc_->SetCaption("计  算");
  btn_calc_->SetBounds(264, 354, 90, 25);
  btn_calc_->SetOnClick([this](TControl&) { btnCalcClick(); });
}

TFrmDYWQ_ZDFBL_TJ::~TFrmDYWQ_ZDFBL_TJ() = default;

void TFrmDYWQ_ZDFBL_TJ::DoShow() {
  TConfigItem_DYWQ_GLTJ& cfg = GetSysConfig().GetDYWQ_GLTJ();
  edt_calc_thread_->SetText(std::to_string(cfg.GetCalcThread()));
  const int32_t last = cfg.GetCalcDate();
  // A stored date of 0 or below, or one that is no valid calendar date, leaves the picker on
  // today.
  const std::optional<TDateTime> date = last > 0 ? conv::YmdToDate(last) : std::nullopt;
  dtp_calc_date_->SetDateTime(date.value_or(Today()));
  dtp_end_date_->SetDateTime(Today());
  dtp_begin_date_->SetDateTime(Today());
  TForm::DoShow();
}

bool TFrmDYWQ_ZDFBL_TJ::CloseQuery() {
  // A run in progress ends first (its stop button); the dialog closes when
  // it has.
  if (running_) {
    // This only raises the stop flag. The form has to stay, because the thread still writes to
    // progress_ and btnCalcClick is still waiting further up the stack.
    btnStopClick();
    return false;
  }
  return TForm::CloseQuery();
}

void TFrmDYWQ_ZDFBL_TJ::btnFilePathClick() {
  TSaveDialog dialog;
  dialog.SetDefaultExt("*.xls");
  if (dialog.Execute()) {
    // Only the folder of the chosen file is kept, as the output names come from the statistics
    // lists: "/data/a.xls" gives "/data/".
    edt_file_path_->SetText(ExtractFileDir(dialog.FileName()) + "/");
  } else {
    // Cancelling clears the path, and with an empty path btnCalcClick uses the default place even
    // if "指定位置" is chosen.
    edt_file_path_->SetText("");
  }
}

void TFrmDYWQ_ZDFBL_TJ::btnStopClick() {
  // Without a run there is no progress object and the click does nothing. The handler does not
  // wait for the thread to end.
  if (progress_ != nullptr) progress_->stop = true;
}

void TFrmDYWQ_ZDFBL_TJ::ShowProgress() {
  if (progress_ == nullptr) return;
  // Gives for example "高点 120/4800". Any kind other than the high one is shown as "低点".
  lbl_progress_->SetCaption(std::string(progress_->kind.load() == kDywqStatKindHigh ? "高点" : "低点") + " " +
                            std::to_string(progress_->done.load()) + "/" + std::to_string(progress_->total.load()));
  lbl_progress_->Invalidate();
}

void TFrmDYWQ_ZDFBL_TJ::btnCalcClick() {
  // The nested loop below keeps delivering events, so this method can be entered again while a run
  // is in progress.
  if (running_) return;
  btn_calc_->SetEnabled(false);
  TQaCalc_DYWQ_GLTJ& calc = GetDywqStatCalc();
  const int date_kind = rg_date_kind_->ItemIndex();
  // -1 stands for a bound that is not given: choice 1 passes only a start, such as (20240105, -1),
  // and the full range passes -1 twice.
  if (date_kind == 1) {
    calc.SetDates(conv::DateToYmd(dtp_calc_date_->DateTime()), -1);
  } else if (date_kind == 2) {
    calc.SetDates(conv::DateToYmd(dtp_begin_date_->DateTime()), conv::DateToYmd(dtp_end_date_->DateTime()));
  } else {
    calc.SetDates(-1, -1);
  }
  // Text that is no number counts as 2 threads.
  calc.SetThreadCount(DialogNumber(edt_calc_thread_->Text()).value_or(2));
  // The same key goes to the calculation and to the reload after it, so the files are read back
  // the way they were written.
  const std::string key = rg_data_kind_->ItemIndex() == 1 ? std::string(kDywqStatKeyText) : std::string();
  std::string high = GetDywqStatList().FindByKind(kDywqStatKindHigh)->FileName();
  std::string low = GetDywqStatList().FindByKind(kDywqStatKindLow)->FileName();
  const std::string folder(Trim(edt_file_path_->Text()));
  if (rg_file_path_->ItemIndex() == 1 && !folder.empty()) {
    // Only the folder changes; the file names of the statistics lists are kept.
    high = JoinPath(folder, ExtractFileName(high));
    low = JoinPath(folder, ExtractFileName(low));
  }
  // Bit 2 asks for the binary files and bit 4 for the text files, so both give 6. With 0 no run
  // starts, and the dialog still closes with last_ok_ false.
  const int flags = (chk_file_kind_ejz_->Checked() ? 2 : 0) + (chk_file_kind_txt_->Checked() ? 4 : 0);
  last_ok_ = false;
  if (flags != 0) {
    calc.PrepareStocks();  // the stock manager is read here, on the GUI thread
    // A new object for each run, so a stop flag from an earlier run cannot end this one.
    progress_ = std::make_unique<TDywqStatProgress>();
    running_ = true;
    btn_stop_->SetVisible(true);
    MessageLoop* loop = MessageLoop::Current();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    bool ok = false;
    // The thread holds references to locals and a raw pointer to the progress object; the join
    // below keeps them valid for as long as it runs.
    std::thread run([&calc, &ok, key, flags, low, high, finished, progress = progress_.get()] {
      ok = calc.CalcStatistics(key, flags, low, high, progress);
      // Set before the wake-up is posted, so that the loop finds the flag already true when it
      // tests its condition again.
      finished->store(true);
      (void)PostThreadTask([] {});  // wakes the dialog's loop
    });
    // Without a message loop there is no progress display, and the join alone waits for the
    // result.
    if (loop != nullptr) {
      progress_timer_ = std::make_unique<TTimer>(loop);
      progress_timer_->SetInterval(200);
      progress_timer_->SetOnTimer([this] { ShowProgress(); });
      (void)loop->RunUntil([&] { return finished->load(); });
      progress_timer_.reset();
    }
    // After the join ok can be read without a race and progress_ has no other user.
    run.join();
    // Shows the final counts, which the last timer tick may have missed.
    ShowProgress();
    running_ = false;
    btn_stop_->SetVisible(false);
    last_ok_ = ok;
    if (ok) {
      TConfigItem_DYWQ_GLTJ& cfg = GetSysConfig().GetDYWQ_GLTJ();
      cfg.SetCalcThread(calc.ThreadCount());
      // Only the choice that continues from the last date moves the stored date; a full or custom
      // range leaves it alone.
      if (date_kind == 1) cfg.SetCalcDate(calc.ReferenceDate());
      // The reload needs binary files from this run, hence the test of bit 2. A failed reload is
      // logged but leaves last_ok_ true.
      if (chk_data_refresh_->Checked() && (flags & 2) != 0 &&
          !GetDywqStatList().LoadFromFiles(high, low, key)) {
        WriteLog("碧波通宝级别涨跌幅比率统计: 读取 " + high + " / " + low + " 失败");
      }
    } else {
      // The stop flag tells a stopped run from a failed one, so it is read before progress_ is
      // released.
      WriteLog(progress_->stop ? "碧波通宝级别涨跌幅比率统计: 计算已停止，未写文件"
                               : "碧波通宝级别涨跌幅比率统计: 计算失败，未写文件");
    }
    progress_.reset();
  }
  btn_calc_->SetEnabled(true);
  // Set however the run ended; LastRunOk tells the caller whether it succeeded.
  SetModalResult(kMrOk);
}

void RegisterDywqStatDialog() {
  app::RegisterFormClass("TFrmDYWQ_ZDFBL_TJ",
                         [](const std::string&) { return std::make_unique<TFrmDYWQ_ZDFBL_TJ>(); });
}

}  // namespace qa::results
