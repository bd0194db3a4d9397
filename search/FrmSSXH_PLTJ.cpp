/*
 * Provides two dialogs that write stock data to Excel-named files, and registers both by class
 * name. The first counts signals over two day spans by running a stock seek on a worker, waits for
 * it in a nested message loop and then writes the collected rows. The second exports the day rows
 * of a fixed list of stocks for one picked date, directly on the calling thread. The choices of
 * the first dialog outlive the form in a static record, since the form is built anew for each use.
 */
#include "search/FrmSSXH_PLTJ.h"

#include <cstdio>
#include <memory>

#include "chart/IndicatorParams.h"
#include "chart/SearchHost.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/DayRowExport.h"
#include "search/LifeSignalStats.h"
#include "search/SeekRun.h"
#include "search/StatFormKit.h"

namespace qa::search {

using statkit::AddButton;
using statkit::AddLabel;
using statkit::AddNote;

// ---- TFrmSSXH_PLTJ ----------------------------------------------------------------------------

TFrmSSXH_PLTJ::TFrmSSXH_PLTJ(TScreen* screen) : TForm(screen) {
  SetName("FrmSSXH_PLTJ");
  SetCaption("生命信号频率统计");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(340, 210);
  // Builds one labelled number field; the label takes the field's name with "lbl" in front. The
  // range of 1 to 1000 keeps zero and negative day counts from being entered.
  const auto spin = [this](const char* name, const char* caption, int y) {
    (void)AddLabel(*this, std::string("lbl") + name, caption, 24, y + 3, 70);
    TSpinEdit& e = Add<TSpinEdit>();
    e.SetName(name);
    e.SetBounds(96, y, 80, 21);
    e.SetRange(1, 1000);
    e.SetValue(1);
    return &e;
  };
  se_day1_ = spin("seDay1", "天数(N)：", 16);
  se_day2_ = spin("seDay2", "天数(M)：", 46);
  chk_btjwl_ = &statkit::AddCheck(*this, "chkBTJWL", "不统计M日内生命信号次数为0的股票", 24, 78, 290, true);
  TButton& save = AddButton(*this, "btnSave", "保  存", 150, 108);
  save.SetDefault(true);
  save.SetOnClick([this](TControl&) { btnSaveClick(); });
  TButton& close = AddButton(*this, "btnClose", "关  闭", 240, 108);
  close.SetCancel(true);
  close.SetModalResult(kMrCancel);
  (void)AddNote(*this, "lbl6",
                "说明：\r\n统计当前N日内出现过生命信号的股票，在M日内出现生命信号的次数，将结果保存成文件。", 12,
                146, 316, 56);
}

// Returns false without writing when the engine rejects its settings, the run can't start, fails
// or is stopped. The argument order differs from the engine's: here skip_zero stands between n and
// m, there it comes last.
bool TFrmSSXH_PLTJ::SaveStatistics(const std::string& file_name, int32_t n, bool skip_zero, int32_t m) {
  auto seek = std::make_unique<TStockSeek_SSXH_PLTJ>(n, m, skip_zero);
  if (!seek->Valid()) return false;
  // Taken before the move, because the rows and the stopped state are read from the engine after
  // the run. The pointer is good only while run exists.
  TStockSeek_SSXH_PLTJ* engine = seek.get();
  TSeekRun run(std::move(seek));
  bool finished = false, ok = false;
  // The callback writes to locals of this method by reference, so the method has to stay until the
  // outcome has arrived; the loop below does that waiting.
  if (!run.Start([&](std::vector<TStock*>, bool run_ok, const std::string& error) {
        finished = true;
        ok = run_ok;
        if (!run_ok) WriteLog("生命信号频率统计: " + error);
      })) {
    return false;
  }
  // The run's worker tests; this loop keeps the windows and the status bar
  // live until its outcome arrives.
  if (MessageLoop* loop = MessageLoop::Current()) (void)loop->RunUntil([&] { return finished; });
  // Stopping is checked apart from success, so that a run cut short does not leave a file with
  // partial counts.
  if (!ok || engine->Stopped()) {
    if (engine->Stopped()) WriteLog("生命信号频率统计: 已停止，未写文件");
    return false;
  }
  return SaveLifeSignalCounts(file_name, n, m, engine->RowArray());
}

void TFrmSSXH_PLTJ::btnSaveClick() {
  TSaveDialog dialog;
  dialog.SetDefaultExt("xls");
  dialog.SetFileName("生命信号频率统计");
  // The pattern goes with the name, so the list shows the Excel files.
  dialog.SetFilter("Excel文件(*.xls)|*.xls");
  dialog.SetInitialDir(ProgramDir());
  // Cancelling the file dialog returns to the form with its settings intact.
  if (!dialog.Execute()) return;
  {
    statkit::Hourglass busy(Screen());
    (void)SaveStatistics(dialog.FileName(), se_day1_->Value(), chk_btjwl_->Checked(), se_day2_->Value());
  }
  SetModalResult(kMrOk);
}

namespace {
// The dialog's choices between two uses (the form itself lives for one).
struct FrequencyChoices {
  // The same starting values as the controls get in the constructor, so the first use shows no
  // difference.
  int n = 1, m = 1;
  bool skip = true;
};
// The static record lasts until the program ends; it is not written to the settings.
FrequencyChoices& LastFrequencyChoices() {
  static FrequencyChoices c;
  return c;
}
}  // namespace

bool ShowFrmSSXH_PLTJ() {
  TFrmSSXH_PLTJ frm(TScreen::Current());
  FrequencyChoices& c = LastFrequencyChoices();
  frm.Day1().SetValue(c.n);
  frm.Day2().SetValue(c.m);
  frm.SkipZero().SetChecked(c.skip);
  const bool ok = frm.ShowModal() == kMrOk;
  // Stored however the form was closed, so values changed before a cancel are offered again next
  // time.
  c = {frm.Day1().Value(), frm.Day2().Value(), frm.SkipZero().Checked()};
  return ok;
}

// ---- TFrmZWX_SJSC -----------------------------------------------------------------------------

TFrmZWX_SJSC::TFrmZWX_SJSC(std::vector<const TStock*> stocks, TScreen* screen)
    : TForm(screen), stocks_(std::move(stocks)) {
  // The stock pointers are borrowed, not owned: the stocks must outlive the form, which reads them
  // only when saving.
  SetName("FrmZWX_SJSC");
  SetCaption("子午线数据输出");
  SetBorderStyle(TFormBorderStyle::kSingle);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(330, 170);
  TGroupBox& group = Add<TGroupBox>();
  group.SetName("grp1");
  group.SetBounds(12, 8, 306, 56);
  (void)AddLabel(group, "lblDate", "日期：", 16, 24, 40);
  picker_ = &group.Add<TDateTimePicker>();
  picker_->SetName("dtpDate");
  picker_->SetBounds(60, 20, 120, 21);
  // If the host's newest data date does not convert to a valid date, the picker starts at today,
  // with the time of day cut off.
  const std::optional<TDateTime> newest = conv::YmdToDate(HostNewestDataDate());
  picker_->SetDateTime(newest ? *newest : static_cast<double>(static_cast<int64_t>(Now())));
  (void)AddNote(*this, "lblNote",
                "注意：输出前应确保本地股票历史日线数据完整，否则会导致输出结果异常，可通过“下载历史数据”功能补全数据。",
                12, 72, 306, 56);
  TButton& save = AddButton(*this, "btnSave", "保存", 243, 134);
  save.SetOnClick([this](TControl&) { btnSaveClick(); });
}

void TFrmZWX_SJSC::btnSaveClick() {
  // Read once, so the proposed file name and the exported rows are sure to use the same date.
  const int32_t date = conv::DateToYmd(picker_->DateTime());
  TSaveDialog dialog;
  dialog.SetDefaultExt("xls");
  dialog.SetFileName(std::to_string(date) + ".xls");
  dialog.SetFilter("Excel文件(*.xls)|*.xls");
  dialog.SetInitialDir(ProgramDir());
  if (dialog.Execute()) {
    statkit::Hourglass busy(Screen());
    // The list goes in by address, and the rows are computed with the global indicator parameters
    // as they stand at this moment.
    if (!ExportDayRows(&stocks_, date, dialog.FileName(), GlobalIndicatorParams())) {
      WriteLog("子午线数据输出: " + dialog.FileName() + " 未写入");
    }
  }
  SetModalResult(kMrOk);
}

// ---- registration -----------------------------------------------------------------------------

void RegisterLifeSignalDialogs() {
  RegisterSearchDialog("TFrmSSXH_PLTJ", [](int, TSearchResultList&) {
    return ShowFrmSSXH_PLTJ();
  });
  RegisterSearchDialog("TFrmZWX_SJSC", [](int, TSearchResultList&) {
    // Takes a snapshot of the host's current list in list order, leaving out codes the stock
    // manager does not know. Later changes to that list do not affect the open dialog.
    std::vector<const TStock*> stocks;
    for (const std::string& code : HostListCodes()) {
      if (const TStock* s = GetStockManager().FindStockByCode(code)) stocks.push_back(s);
    }
    TFrmZWX_SJSC frm(std::move(stocks), TScreen::Current());
    return frm.ShowModal() == kMrOk;
  });
}

}  // namespace qa::search
