// The steps of `qa-cli window main` after the login: keys, typed text,
// clicks, hovers and drags through the screen, a popup menu's entry, and a
// main menu entry with the steps its dialog or window takes.

#include "tools/qa-cli/CmdWindowMain.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/MainFrm.h"
#include "app/PopupMenus.h"
#include "chart/ChartPaneData.h"
#include "chart/StockCalculate.h"
#include "chart/StockImage.h"
#include "core/Globals.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "core/StockPlateTreeView.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/CairoCanvas.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Control.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/LineChart.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/TreeView.h"
#include "platform/gfx/VirtualDrawTree.h"
#include "quote/ChartRequests.h"
#include "quote/ConnectionController.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "results/FrmDX_QS_RS.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/GuiScript.h"
#include "views/BaseView.h"
#include "views/GridEngine.h"
#include "views/ImageView.h"
#include "views/KlinePanelSchedule.h"
#include "views/MinuteGraphs.h"
#include "views/MinuteOverlays.h"
#include "views/MinuteView.h"
#include "views/Overview.h"
#include "views/StockGraph.h"
#include "views/StockGridView.h"
#include "views/TextListView.h"
#include "web/HttpPool.h"

namespace qa::cli {
namespace {

// The program takes one wheel step per 150 ms.
constexpr int64_t kWindowMainWheelGapMs = 150;

// Runs the steps through the screen as the user's keys, printing the state
// after each.
// Moves the mouse to the screen point and runs the loop until a hint shows
// there or the application's hint pause (and a little) has passed.
void WindowMainHover(MessageLoop& loop, TScreen& screen, int x, int y) {
  TApplication* app = TApplication::Current();
  if (app != nullptr) app->ClearHintLog();
  (void)screen.MouseMove(x, y);
  loop.PumpUntilIdle();
  if (app == nullptr) return;
  (void)WindowMainRunUntil(loop, app->HintPause() + 200, [&] { return app->HintWindow() != nullptr; });
  loop.PumpUntilIdle();
}

std::string WindowMainPlainCaption(std::string c) {
  c.erase(std::remove(c.begin(), c.end(), '&'), c.end());
  return c;
}

// The dialog's control named `target`, else the first whose caption (without
// "&") is `target`, in tree order.
TControl* FindDialogControl(TControl& c, const std::string& target, bool by_caption) {
  if (by_caption ? WindowMainPlainCaption(c.Caption()) == target : c.Name() == target) return &c;
  if (auto* w = dynamic_cast<TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) {
      if (TControl* found = FindDialogControl(*w->Controls(i), target, by_caption)) return found;
    }
  }
  return nullptr;
}

// A tree node of the dialog whose text is `target`.
TTreeNode* FindDialogTreeNode(TControl& c, const std::string& target) {
  if (auto* tree = dynamic_cast<TTreeView*>(&c)) {
    for (int i = 0; i < tree->Items().Count(); ++i) {
      if (tree->Items().Item(i)->Text() == target) return tree->Items().Item(i);
    }
  }
  if (auto* w = dynamic_cast<TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) {
      if (TTreeNode* found = FindDialogTreeNode(*w->Controls(i), target)) return found;
    }
  }
  return nullptr;
}

bool WindowMainOnText(const std::string& t) { return t == "1" || t == "true" || t == "on" || t == "yes"; }

// Runs one --set or --click on the dialog as the user's typing or click
// would; false (with a line on err) when the dialog has no such control or
// the text does not fit it.
bool RunDialogStep(CliContext& ctx, TCustomForm& dialog, const WindowMainDialogStep& step) {
  TControl* c = FindDialogControl(dialog, step.target, false);
  if (c == nullptr) c = FindDialogControl(dialog, step.target, true);
  if (step.op == "move") {
    const size_t comma = step.text.find(',');
    int x = 0, y = 0;
    const bool point =
        comma != std::string::npos &&
        std::from_chars(step.text.data(), step.text.data() + comma, x).ec == std::errc() &&
        std::from_chars(step.text.data() + comma + 1, step.text.data() + step.text.size(), y).ec == std::errc();
    if (c == nullptr || !point || dialog.Screen() == nullptr) {
      ctx.err << "qa-cli: cannot move over " << step.target << '\n';
      return false;
    }
    const TPoint at = c->ClientToScreen({x, y});
    (void)dialog.Screen()->MouseMove(at.x, at.y);
    ctx.out << "dialog-move " << step.target << ' ' << x << ',' << y << '\n';
    return true;
  }
  if (c == nullptr) {
    if (TTreeNode* node = FindDialogTreeNode(dialog, step.target)) {
      const bool on = step.set ? WindowMainOnText(step.text) : !IsTreeNodeChecked(node);
      SetTreeNodeCheckedDeep(node, on);
      ctx.out << "dialog-" << (step.set ? "set " : "click ") << step.target << '\n';
      return true;
    }
    ctx.err << "qa-cli: the dialog has no control " << step.target << '\n';
    return false;
  }
  bool done = true;
  if (auto* sheet = dynamic_cast<TTabSheet*>(c)) {
    if (sheet->PageControl() != nullptr) sheet->PageControl()->SetActivePage(sheet);
  } else if (auto* check = dynamic_cast<TCheckBox*>(c)) {
    check->SetChecked(step.set ? WindowMainOnText(step.text) : !check->Checked());
  } else if (auto* radio = dynamic_cast<TRadioButton*>(c)) {
    radio->SetChecked(step.set ? WindowMainOnText(step.text) : true);
  } else if (auto* button = dynamic_cast<TButton*>(c); button != nullptr && !step.set) {
    button->Press();
  } else if (auto* group = dynamic_cast<TRadioGroup*>(c); group != nullptr && step.set) {
    const auto& items = group->Items();
    const auto it = std::find(items.begin(), items.end(), step.text);
    int index = -1;
    if (it != items.end()) {
      index = static_cast<int>(it - items.begin());
    } else {
      const auto r = std::from_chars(step.text.data(), step.text.data() + step.text.size(), index);
      if (r.ec != std::errc() || index < 0 || index >= static_cast<int>(items.size())) index = -1;
    }
    done = index >= 0;
    if (done) group->SetItemIndex(index);
  } else if (auto* combo = dynamic_cast<TComboBox*>(c); combo != nullptr && step.set) {
    const int index = combo->Items().IndexOf(step.text);
    if (index >= 0) {
      combo->SetItemIndex(index);
    } else {
      combo->SetText(step.text);
    }
  } else if (auto* picker = dynamic_cast<TDateTimePicker*>(c); picker != nullptr && step.set) {
    std::string digits;
    for (char ch : step.text) {
      if (ch >= '0' && ch <= '9') digits += ch;
    }
    int ymd = 0;
    (void)std::from_chars(digits.data(), digits.data() + digits.size(), ymd);
    const auto date = conv::YmdToDate(ymd);
    done = digits.size() == 8 && date.has_value();
    if (done) picker->SetDateTime(*date);
  } else if (auto* edit = dynamic_cast<TCustomEdit*>(c); edit != nullptr && step.set) {
    edit->SetText(step.text);
  } else {
    done = false;
  }
  if (!done) {
    ctx.err << "qa-cli: cannot " << (step.set ? "set " : "click ") << step.target << '\n';
    return false;
  }
  ctx.out << "dialog-" << (step.set ? "set " : "click ") << step.target << '\n';
  return true;
}

// A modal dialog a step opens while `running` is set is drawn over the main
// window into `png` (with --dump its places, texts and pages printed) and
// cancelled; `written` tells whether the PNG was written. Once the step has
// run, its answer is withdrawn: a later form (a dialog of a later step, the
// exit confirmation) gets its own answer, not this one.
struct StepDialog {
  bool running = true;
  bool written = false;
  uint64_t answer = 0;  // the script's answer, withdrawn once the step has run
};

// The dialog drawn over the main window into `png`, with --dump its places
// and texts; true when the PNG was written.
bool DrawDialogOver(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm, TCustomForm& dialog, const std::string& png,
                    bool dump) {
  loop.PumpUntilIdle();
  frm.UpdateSurface();
  dialog.UpdateSurface();
  TBitmap picture;
  RenderControl(frm, picture);
  TBitmap over;
  RenderControl(dialog, over);
  picture.GetCanvas().Draw(dialog.Left() - frm.Left(), dialog.Top() - frm.Top(), over);
  const bool written = picture.SaveToPng(png);
  if (dump) {
    ctx.out << "place dialog " << dialog.Left() - frm.Left() << ' ' << dialog.Top() - frm.Top() << ' '
            << dialog.Left() - frm.Left() + dialog.Width() << ' ' << dialog.Top() - frm.Top() + dialog.Height() << '\n';
    PrintFormPlaces(ctx.out, dialog);
    PrintFormTexts(ctx.out, dialog, dialog.Left() - frm.Left(), dialog.Top() - frm.Top());
  }
  return written;
}

// Runs the loop until the dialog's control of that name or caption shows
// and takes input; false (with a line on err) after kWindowMainSearchWaitMs.
bool WaitForDialogControl(CliContext& ctx, MessageLoop& loop, TCustomForm& dialog, const std::string& target) {
  auto ready = [&] {
    TControl* c = FindDialogControl(dialog, target, false);
    if (c == nullptr) c = FindDialogControl(dialog, target, true);
    return c != nullptr && c->Visible() && c->Enabled();
  };
  if (!WindowMainRunUntil(loop, kWindowMainSearchWaitMs, ready)) {
    ctx.err << "qa-cli: the dialog's " << target << " did not come back\n";
    return false;
  }
  loop.PumpUntilIdle();
  ctx.out << "dialog-wait " << target << '\n';
  return true;
}

std::shared_ptr<StepDialog> AnswerStepDialog(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm,
                                             DialogScript& script, const std::string& png, bool dump) {
  auto state = std::make_shared<StepDialog>();
  state->answer = script.AnswerForm([&ctx, &loop, &frm, png, dump, state](TCustomForm& dialog) {
    if (!state->running) {
      dialog.SetModalResult(kMrOk);
      return;
    }
    loop.PumpUntilIdle();
    frm.UpdateSurface();
    dialog.UpdateSurface();
    TBitmap picture;
    RenderControl(frm, picture);
    TBitmap over;
    RenderControl(dialog, over);
    picture.GetCanvas().Draw(dialog.Left() - frm.Left(), dialog.Top() - frm.Top(), over);
    state->written = picture.SaveToPng(png);
    ctx.out << "dialog " << dialog.Name() << " \"" << dialog.Caption() << "\"\n";
    PrintDialogPages(ctx.out, dialog);
    if (dump) {
      // The dialog's places, and where its picture lies in the PNG.
      ctx.out << "place dialog " << dialog.Left() - frm.Left() << ' ' << dialog.Top() - frm.Top() << ' '
              << dialog.Left() - frm.Left() + dialog.Width() << ' ' << dialog.Top() - frm.Top() + dialog.Height()
              << '\n';
      PrintFormPlaces(ctx.out, dialog);
      PrintFormTexts(ctx.out, dialog, dialog.Left() - frm.Left(), dialog.Top() - frm.Top());
    }
    dialog.SetModalResult(kMrCancel);
  });
  return state;
}

// A window (not modal) that a menu entry showed: drawn over the main window
// into `png` as a dialog is, with --dump its places and texts; it is left
// open (the close of the main window closes it). True when the PNG was
// written.
bool DrawShownWindow(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm, TCustomForm& window,
                     const std::string& png, bool dump) {
  loop.PumpUntilIdle();
  frm.UpdateSurface();
  window.UpdateSurface();
  TBitmap picture;
  RenderControl(frm, picture);
  TBitmap over;
  RenderControl(window, over);
  const int dx = window.Left() - frm.Left(), dy = window.Top() - frm.Top();
  picture.GetCanvas().Draw(dx, dy, over);
  const bool written = picture.SaveToPng(png);
  ctx.out << "window " << window.Name() << " \"" << window.Caption() << "\"\n";
  if (dump) {
    ctx.out << "place window " << dx << ' ' << dy << ' ' << dx + window.Width() << ' ' << dy + window.Height() << '\n';
    PrintFormPlaces(ctx.out, window);
    PrintFormTexts(ctx.out, window, dx, dy);
    PrintWindowTrees(ctx.out, window);
  }
  return written;
}

// The data kinds the K-line chart's panes ask of the server that the
// current stock has no answer to yet (day-based periods only; empty when no
// K-line chart is shown).
DataKindSet UnansweredPaneKinds(app::TMainFrm& frm) {
  auto* kline = dynamic_cast<TImageDisplayBaseView*>(frm.CurrentView());
  if (kline == nullptr || !kline->HasCharts() || !kline->IsVisible() || !IsDayBasedPeriod(kline->Period())) return {};
  TStock* stock = GetStockManager().FindStockByCode(kline->StockCode());
  if (stock == nullptr) return {};
  TChartPaneList panes;
  for (int i = 0; i < kline->PaneCount(); ++i) panes.Add(kline->Chart(i));
  DataKindSet kinds = PaneDataKinds(panes.Panes());
  std::lock_guard lock(GlobalDataLock());
  for (size_t k = 0; k < kinds.size(); ++k) {
    if (kinds.test(k) && stock->GetKindStatus(static_cast<int>(k)).update_time != 0) kinds.reset(k);
  }
  return kinds;
}

// Waits until the server has answered every data kind the shown chart's
// panes need, then until the chart has read them (its own reload after the
// replies), so that what is drawn next holds the answers. Gives up after
// kWindowMainPaneDataWaitMs (a kind the server answers with no records
// leaves no mark), naming the kinds still missing.
void WaitForPaneData(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm) {
  if (frm.Connection() == nullptr) return;
  const TLoginOutcome login = frm.Connection()->LastOutcome();
  if (login != TLoginOutcome::kFirstOk && login != TLoginOutcome::kReloginOk) return;
  if (UnansweredPaneKinds(frm).none()) {
    // Already answered before the step: the chart read them as it opened.
  } else {
    (void)WindowMainRunUntil(loop, kWindowMainPaneDataWaitMs, [&] { return UnansweredPaneKinds(frm).none(); });
    const DataKindSet missing = UnansweredPaneKinds(frm);
    if (missing.any()) {
      ctx.err << "qa-cli: no server answer for the chart's data kinds";
      for (size_t k = 0; k < missing.size(); ++k) {
        if (missing.test(k)) ctx.err << ' ' << k;
      }
      ctx.err << '\n';
    }
  }
  // The chart reads the answers itself, a moment after the last of them.
  if (auto* kline = dynamic_cast<TImageDisplayBaseView*>(frm.CurrentView())) {
    bool expired = false;
    TTimer limit(&loop);
    limit.SetInterval(kWindowMainPaneDataWaitMs);
    limit.SetOnTimer([&] { expired = true; });
    (void)loop.RunUntil([&] { return expired || !kline->ArrivalRefresh().Timer().Enabled(); });
  }
  loop.PumpUntilIdle();
}

// What the dialog steps of one --menu entry share: where they report, the
// script answering the forms, the PNG a "draw" step writes.
struct DialogStepRun {
  CliContext& ctx;
  MessageLoop& loop;
  app::TMainFrm& frm;
  DialogScript& script;
  const std::string& png;
  bool dump = false;
  int& status;
  bool drawn = false;
};

bool DialogNamed(const TCustomForm& dialog, const std::string& name) {
  return dialog.Name() == name || WindowMainPlainCaption(dialog.Caption()) == name;
}

// Runs the steps on `dialog` (a modal dialog, or a window shown not
// modally) in order, until the dialog closes. A step with a "dialog NAME"
// block answers the modal dialog the step opens with the block's steps (a
// dialog that a dialog opens: an analysis window's condition dialog); a
// dialog the block leaves open is cancelled, and a step that opened no
// dialog, or another than NAME, fails the run.
void RunDialogSteps(DialogStepRun& run, TCustomForm& dialog, const std::vector<WindowMainDialogStep>& steps) {
  CliContext& ctx = run.ctx;
  MessageLoop& loop = run.loop;
  for (const WindowMainDialogStep& step : steps) {
    if (dialog.ModalResult() != kMrNone) break;
    if (step.op == "file") {
      run.script.AnswerFile(step.text);
      ctx.out << "dialog-file " << step.text << '\n';
      continue;
    }
    if (step.op == "wait close") {
      bool expired = false;
      TTimer limit(&loop);
      limit.SetInterval(kWindowMainSearchWaitMs);
      limit.SetOnTimer([&] { expired = true; });
      (void)loop.RunUntil([&] { return dialog.ModalResult() != kMrNone || expired; });
      ctx.out << "dialog-wait " << (expired ? "expired" : "closed") << '\n';
      if (expired) run.status = kExitFailure;
      continue;
    }
    uint64_t inner_answer = 0;
    if (!step.inner_name.empty()) {
      inner_answer = run.script.AnswerForm([&run, &step](TCustomForm& inner) {
        run.loop.PumpUntilIdle();
        run.ctx.out << "dialog " << inner.Name() << " \"" << inner.Caption() << "\"\n";
        if (!DialogNamed(inner, step.inner_name)) {
          run.ctx.err << "qa-cli: " << step.target << " opened " << inner.Name() << ", not " << step.inner_name << '\n';
          run.status = kExitFailure;
        } else {
          RunDialogSteps(run, inner, step.inner);
        }
        if (inner.ModalResult() == kMrNone) inner.SetModalResult(kMrCancel);
        run.ctx.out << "dialog-end " << inner.Name() << '\n';
      });
    }
    if (step.op == "wait") {
      if (!WaitForDialogControl(ctx, loop, dialog, step.target)) run.status = kExitFailure;
    } else if (step.op == "draw") {
      run.drawn = DrawDialogOver(ctx, loop, run.frm, dialog, run.png, run.dump);
      if (!run.drawn) run.status = kExitFailure;
    } else if (!RunDialogStep(ctx, dialog, step)) {
      run.status = kExitFailure;
    }
    loop.PumpUntilIdle();
    if (inner_answer != 0 && run.script.Withdraw(inner_answer)) {
      ctx.err << "qa-cli: " << step.target << " opened no dialog " << step.inner_name << '\n';
      run.status = kExitFailure;
    }
  }
}

}  // namespace

void RunWindowMainKeySteps(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm, const WindowMainOptions& o,
                           const std::function<void()>& settle) {
  TScreen* screen = frm.Screen();
  if (screen == nullptr) return;
  int number = 0;
  int64_t last_wheel_ms = -1;
  for (const WindowMainKeyStep& step : o.key_steps) {
    if (step.wheel) {
      // A notch at least 150 ms after the last one (the program takes one
      // wheel step per 150 ms).
      if (last_wheel_ms >= 0) {
        (void)WindowMainRunUntil(loop, 4 * kWindowMainWheelGapMs,
                                 [&] { return TickCountMs() - last_wheel_ms >= kWindowMainWheelGapMs; });
      }
      (void)screen->MouseMove(frm.Left() + step.x, frm.Top() + step.y);
      (void)screen->MouseWheel(frm.Left() + step.x, frm.Top() + step.y, step.wheel_delta);
      last_wheel_ms = TickCountMs();
      loop.PumpUntilIdle();
    } else if (step.right_drag) {
      // Pressed, moved in steps with the button held, released: as the
      // user's right-drag across a chart.
      (void)screen->Drag({frm.Left() + step.x, frm.Top() + step.y}, {frm.Left() + step.x2, frm.Top() + step.y2}, 4,
                         TMouseButton::kRight);
      loop.PumpUntilIdle();
    } else if (step.click && step.hover) {
      // The mouse rests at the point; a hint it raises shows after the
      // application's pause, as the user's resting mouse sees it.
      WindowMainHover(loop, *screen, frm.Left() + step.x, frm.Top() + step.y);
    } else if (step.click) {
      // The point is in the picture's coordinates: the window's own.
      if (step.double_click) {
        (void)screen->DoubleClick(frm.Left() + step.x, frm.Top() + step.y);
      } else {
        (void)screen->Click(frm.Left() + step.x, frm.Top() + step.y);
      }
      loop.PumpUntilIdle();
    } else if (step.menu) {
      TMenuItem* item = frm.Menu().Items().FindPath(step.text);
      if (item == nullptr || item->Count() > 0) {
        ctx.err << "qa-cli: no menu entry " << step.text << '\n';
      } else {
        item->Click();
      }
      loop.PumpUntilIdle();
    } else if (step.typed) {
      // Each character as a key stroke (its key down first, as a keyboard
      // sends it), or as the character alone when no key names it.
      for (char c : step.text) {
        uint16_t key = 0;
        uint8_t shift = 0;
        char32_t ch = 0;
        const bool has_key = ParseKeyName(std::string(1, c), &key, &shift, &ch);
        if (has_key) (void)screen->KeyDown(key, shift);
        (void)screen->KeyPress(static_cast<unsigned char>(c));
        if (has_key) (void)screen->KeyUp(key, shift);
        loop.PumpUntilIdle();
      }
    } else {
      uint16_t key = 0;
      uint8_t shift = 0;
      char32_t ch = 0;
      (void)ParseKeyName(step.text, &key, &shift, &ch);
      (void)screen->KeyDown(key, shift);
      if (ch != 0) (void)screen->KeyPress(ch);
      (void)screen->KeyUp(key, shift);
      loop.PumpUntilIdle();
    }
    const char* kind = step.wheel          ? "wheel "
                       : step.right_drag   ? "rdrag "
                       : step.hover        ? "hover "
                       : step.double_click ? "dclick "
                       : step.click        ? "click "
                       : step.menu         ? "menu "
                       : step.typed        ? "type "
                                           : "key ";
    ctx.out << "step " << kind << step.text << ": mode " << frm.ViewMode() << " period "
            << static_cast<int>(frm.ChartPeriod()) << " code " << frm.CurrentCode() << " box \"" << frm.CodeBoxText()
            << "\"\n";
    // A display-area popup menu the step opened.
    for (const std::string_view name : app::PopupMenuNames()) {
      const TPopupMenu* menu = frm.ChartPopup(name);
      if (menu != nullptr && menu->WindowCount() > 0) ctx.out << "popup-shown " << name << '\n';
    }
    if (step.hover) PrintWindowMainHint(ctx.out, frm);
    // Typed text is answered by the program alone (the code box's list).
    if (!step.typed) settle();
    ++number;
    if (!o.step_png.empty()) {
      screen->UpdateAll();
      frm.UpdateSurface();
      const std::string file = o.step_png + "-" + std::to_string(number) + ".png";
      if (frm.Surface().SaveToPng(file)) ctx.out << "step-png " << file << '\n';
    }
    if (!o.step_dump.empty()) {
      // The state after the step as --dump prints it at the end: the status
      // panels, the places and the paint's texts, with the picture.
      std::ostringstream dump;
      for (int i = 0; i < 5; ++i) dump << "panel " << i << ' ' << frm.StatusPanelText(i) << '\n';
      dump << "mode " << frm.ViewMode() << ' ' << app::ViewModeName(frm.ViewMode()) << '\n';
      PrintWindowMainPlaces(dump, loop, frm);
      screen->UpdateAll();
      frm.UpdateSurface();
      PrintFormTexts(dump, frm);
      const std::string base = o.step_dump + "-" + std::to_string(number);
      std::ofstream text(base + ".txt", std::ios::binary);
      text << dump.str();
      text.close();
      if (!text || !SaveFormPicture(*screen, frm, base + ".png")) {
        ctx.err << "qa-cli: cannot write " << base << '\n';
      } else {
        ctx.out << "step-dump " << base << '\n';
      }
    }
  }
}

// "X,Y" with two decimal numbers: a click at a point of the picture.
bool WindowMainIsPoint(const std::string& v) {
  const size_t comma = v.find(',');
  if (comma == std::string::npos || comma == 0 || comma + 1 == v.size()) return false;
  return std::all_of(v.begin(), v.begin() + static_cast<long>(comma), [](char c) { return c >= '0' && c <= '9'; }) &&
         std::all_of(v.begin() + static_cast<long>(comma) + 1, v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Picks the popup entry "MENU/PATH"; false (with a line on err) when the
// menu or the entry is not there. A dialog the entry opens is handled as
// AnswerStepDialog says; `png_written` tells whether it wrote the PNG.
bool RunWindowMainPopup(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm, DialogScript& script,
                        const std::string& spec, const std::string& png, bool dump, bool& png_written) {
  const size_t slash = spec.find('/');
  const std::string menu_name = spec.substr(0, slash);
  TPopupMenu* menu = menu_name == "ToolbarPopupMenu" ? &frm.ToolbarPopup() : frm.ChartPopup(menu_name);
  if (menu == nullptr || slash == std::string::npos) {
    ctx.err << "qa-cli: no popup menu " << menu_name << '\n';
    return false;
  }
  TMenuItem* item = menu->Items().FindPath(spec.substr(slash + 1));
  if (item == nullptr || item->Count() > 0) {
    ctx.err << "qa-cli: no entry " << spec << '\n';
    return false;
  }
  const auto state = AnswerStepDialog(ctx, loop, frm, script, png, dump);
  // As the user opens it: the menu's popup handler runs first; a menu an
  // earlier step opened (a right-drag's release) is picked from as it
  // shows. With --dump the shown menu's entries are printed in its
  // window's own coordinates ("place popup/CAPTION ...", captions without
  // "&").
  if (menu->WindowCount() == 0) menu->Popup(frm.Left() + frm.Width() / 2, frm.Top() + frm.Height() / 2, frm.Screen());
  loop.PumpUntilIdle();
  if (dump && menu->WindowCount() > 0) {
    const TMenuWindow* top = menu->Windows(0);
    for (const TMenuWindow::Entry& e : top->Entries()) {
      if (e.item->IsLine()) continue;
      ctx.out << "place popup/" << MenuPathText(e.item->Caption()) << ' ' << e.rect.left << ' ' << e.rect.top << ' '
              << e.rect.right << ' ' << e.rect.bottom << '\n';
    }
    // A path through submenus: each one opened as a click on its entry
    // opens it, its entries printed in the first window's coordinates
    // ("place popup/SUBMENU/CAPTION ...") where the submenu opens when the
    // screen has room for it (this window's screen may have moved it).
    const std::string path = spec.substr(slash + 1);
    const TMenuWindow* level = top;
    int base_x = 0, base_y = 0;  // the level's place in the first window's coordinates
    for (size_t cut = path.find('/'); cut != std::string::npos && level != nullptr; cut = path.find('/', cut + 1)) {
      TMenuItem* parent = menu->Items().FindPath(path.substr(0, cut));
      const auto entry = std::find_if(level->Entries().begin(), level->Entries().end(),
                                      [&](const TMenuWindow::Entry& e) { return e.item == parent; });
      if (parent == nullptr || entry == level->Entries().end()) break;
      const TRect r = entry->rect.Offset(level->Left(), level->Top());
      base_x += entry->rect.right - 2;
      base_y += entry->rect.top - TMenuWindow::kBorder;
      level = menu->OpenSubMenu(*parent, {r.right - 2, r.top - TMenuWindow::kBorder}, frm.Screen());
      loop.PumpUntilIdle();
      if (level == nullptr) break;
      for (const TMenuWindow::Entry& e : level->Entries()) {
        if (e.item->IsLine()) continue;
        ctx.out << "place popup/" << path.substr(0, cut) << '/' << MenuPathText(e.item->Caption()) << ' '
                << e.rect.left + base_x << ' ' << e.rect.top + base_y << ' ' << e.rect.right + base_x << ' '
                << e.rect.bottom + base_y << '\n';
      }
    }
  }
  menu->CloseMenu();
  item->Click();
  loop.PumpUntilIdle();
  // An entry that opened no dialog leaves no answer behind for the next one.
  (void)script.Withdraw(state->answer);
  state->running = false;
  png_written = state->written;
  // A pane switched by the entry asks for its data: drawn with it.
  if (!png_written) WaitForPaneData(ctx, loop, frm);
  ctx.out << "popup " << spec << '\n';
  if (png_written) ctx.out << "png " << png << '\n';
  return true;
}

// Runs the menu entry at `path`. A modal dialog it opens is drawn over the
// main window into `png` and cancelled; a window it shows (not modal) is
// drawn there after `settle` (the server's answers to its requests);
// true when that PNG was written.
bool RunWindowMainMenuStep(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm, DialogScript& script,
                           const std::string& path, const std::string& png, bool dump, int& status,
                           const std::function<void()>& settle, const std::vector<WindowMainDialogStep>& dialog_steps) {
  TMenuItem* item = frm.Menu().Items().FindPath(path);
  if (item == nullptr) {
    ctx.err << "qa-cli: no menu entry " << path << '\n';
    status = kExitFailure;
    return false;
  }
  if (!dialog_steps.empty()) {
    // The dialog the entry opens takes the steps as the user's; one that the
    // steps leave open is cancelled. Then a search it started runs to its
    // end (the window's loop running meanwhile) and the window is the PNG.
    auto running = std::make_shared<bool>(true);
    auto taken = std::make_shared<bool>(false);
    DialogStepRun run{ctx, loop, frm, script, png, dump, status};
    script.AnswerForm([&run, &dialog_steps, running, taken](TCustomForm& dialog) {
      if (!*running) {
        dialog.SetModalResult(kMrOk);
        return;
      }
      *running = false;
      *taken = true;
      run.loop.PumpUntilIdle();
      run.ctx.out << "dialog " << dialog.Name() << " \"" << dialog.Caption() << "\"\n";
      RunDialogSteps(run, dialog, dialog_steps);
      if (dialog.ModalResult() == kMrNone) dialog.SetModalResult(kMrCancel);
    });
    ctx.out << "menu " << path << '\n';
    std::vector<TCustomForm*> visible_before;
    TScreen* forms = frm.Screen();
    for (int i = 0; forms != nullptr && i < forms->FormCount(); ++i) {
      if (forms->Forms(i)->Visible()) visible_before.push_back(forms->Forms(i));
    }
    item->Click();
    *running = false;
    bool expired = false;
    TTimer limit(&loop);
    limit.SetInterval(kWindowMainSearchWaitMs);
    limit.SetOnTimer([&] { expired = true; });
    (void)loop.RunUntil([&] { return (frm.BackgroundSearch() == nullptr && !frm.ScanRunning()) || expired; });
    if (expired) {
      ctx.err << "qa-cli: the search did not end within " << kWindowMainSearchWaitMs / 1000 << " s\n";
      status = kExitFailure;
    }
    loop.PumpUntilIdle();
    // The codes of the list view's rows, in order.
    ctx.out << "list";
    for (const std::string& code : frm.GetListCodes()) ctx.out << ' ' << code;
    ctx.out << '\n';
    // A window the dialog's search showed (a result window) is the PNG.
    for (int i = 0; forms != nullptr && i < forms->FormCount(); ++i) {
      TCustomForm* f = forms->Forms(i);
      if (f == &frm || !f->Visible() ||
          std::find(visible_before.begin(), visible_before.end(), f) != visible_before.end()) {
        continue;
      }
      // No dialog took the steps: the window the entry showed (not modal)
      // takes them, once its data is in.
      if (!*taken) {
        if (settle) settle();
        ctx.out << "window-steps " << f->Name() << '\n';
        RunDialogSteps(run, *f, dialog_steps);
      }
      if (!DrawShownWindow(ctx, loop, frm, *f, png, dump)) return false;
      ctx.out << "png " << png << '\n';
      return true;
    }
    // The dialog drawn by a "draw" step is the PNG.
    if (run.drawn) ctx.out << "png " << png << '\n';
    return run.drawn;
  }
  // The answer is the entry's only while the entry runs: an entry that opens
  // no dialog takes it back, so that no later form is answered with it.
  const auto state = AnswerStepDialog(ctx, loop, frm, script, png, dump);
  ctx.out << "menu " << path << '\n';
  std::vector<TCustomForm*> shown_before;
  TScreen* screen = frm.Screen();
  for (int i = 0; screen != nullptr && i < screen->FormCount(); ++i) {
    if (screen->Forms(i)->Visible()) shown_before.push_back(screen->Forms(i));
  }
  item->Click();
  loop.PumpUntilIdle();
  (void)script.Withdraw(state->answer);
  state->running = false;
  if (!state->written && screen != nullptr) {
    for (int i = 0; i < screen->FormCount(); ++i) {
      TCustomForm* f = screen->Forms(i);
      if (f == &frm || !f->Visible() || std::find(shown_before.begin(), shown_before.end(), f) != shown_before.end()) {
        continue;
      }
      if (settle) settle();
      state->written = f->Visible() && DrawShownWindow(ctx, loop, frm, *f, png, dump);
      break;
    }
  }
  if (state->written) ctx.out << "png " << png << '\n';
  return state->written;
}

}  // namespace qa::cli
