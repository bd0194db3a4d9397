// form CLASS [--arg V] [--set NAME=TEXT] [--click NAME|CAPTION]
//      [--answer BUTTON] [--wait S] [--dump] [--png FILE]
// Makes a form of the program's form list headless (on a fake clock) and
// shows it, then runs the options in order on the active form (a dialog the
// form opened included): --set gives a control (by name) its text, --click
// presses a control found by name or caption, --answer queues the button
// (ok, cancel, yes, no) that the next message box gets. --wait runs the loop
// until the form closes or S seconds pass. A dialog that opens takes the
// options that follow ("dialog CAPTION" ... "dialog CAPTION result N"; one
// left open when they run out is cancelled). Every box is printed as
// "box CAPTION: TEXT -> ANSWER" (UNSCRIPTED without an answer). --dump prints the control tree and the
// places of the named controls, tree nodes, shown tabs and tab scroll arrows (PrintFormPlaces), --png the
// picture; --click on a page scrolls its tab strip with the right arrow until its tab
// shows whole ("tab CAPTION scrolls N") and clicks the tab. Exit 1 for an unknown class or control.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/Forms.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/GuiScript.h"

namespace qa::cli {
namespace {

std::string ClassNameOfFormCmd(const TControl& c) {
  const char* mangled = typeid(c).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
  std::free(demangled);
  if (const size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

void DumpControlOfFormCmd(const TControl& c, int depth, std::ostream& out) {
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << ClassNameOfFormCmd(c);
  if (!c.Name().empty()) out << " name=" << c.Name();
  if (!c.Caption().empty()) out << " caption=\"" << c.Caption() << '"';
  out << ' ' << c.Left() << ' ' << c.Top() << ' ' << c.Width() << ' ' << c.Height();
  if (!c.Visible()) out << " hidden";
  out << '\n';
  if (const auto* w = dynamic_cast<const TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) DumpControlOfFormCmd(*w->Controls(i), depth + 1, out);
  }
}

TControl* FindControlOfFormCmd(TControl& c, const std::string& key) {
  if (c.Name() == key || (c.AsForm() == nullptr && c.Caption() == key)) return &c;
  if (auto* w = dynamic_cast<TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) {
      if (TControl* hit = FindControlOfFormCmd(*w->Controls(i), key)) return hit;
    }
  }
  return nullptr;
}

bool BoxAnswerOfFormCmd(const std::string& text, int& id) {
  if (text == "ok") id = kIdOk;
  else if (text == "cancel") id = kIdCancel;
  else if (text == "yes") id = kIdYes;
  else if (text == "no") id = kIdNo;
  else return false;
  return true;
}

struct FormStep {
  std::string option;
  std::string value;
};

// Runs the steps in order on the form that is active when each runs: a
// modal form that shows meanwhile (a dialog a click opened) takes the steps
// that follow, until one closes it; then the steps go on on the form below.
class FormDriver {
 public:
  FormDriver(CliContext& ctx, TScreen& screen, MessageLoop& loop, std::vector<FormStep> steps)
      : ctx_(ctx), screen_(screen), loop_(loop), steps_(std::move(steps)) {
    saved_hook_ = TCustomForm::GetModalHook();
    TCustomForm::SetModalHook([this](TCustomForm& form) { OnModal(form); });
  }
  ~FormDriver() { TCustomForm::SetModalHook(saved_hook_); }

  // False when a step failed (status() says how).
  bool Run(TCustomForm& form) {
    while (status_ == kExitOk && next_ < steps_.size()) {
      if (Done(form)) return true;
      RunStep(form, steps_[next_++]);
      loop_.PumpUntilIdle();
    }
    return status_ == kExitOk;
  }
  int status() const { return status_; }

 private:
  static bool Done(const TCustomForm& form) {
    return form.Modal() ? form.ModalResult() != kMrNone : !form.Visible();
  }

  void OnModal(TCustomForm& form) {
    if (auto* box = dynamic_cast<TMessageForm*>(&form)) {
      if (box->ModalResult() != kMrNone) return;
      int id = kIdCancel;
      std::string answer = "UNSCRIPTED";
      if (!answers_.empty()) {
        id = answers_.front();
        answers_.erase(answers_.begin());
      }
      if (box->PressButton(id)) {
        answer = id == kIdOk ? "ok" : id == kIdYes ? "yes" : id == kIdNo ? "no" : "cancel";
      } else {
        box->SetModalResult(kMrCancel);
      }
      ctx_.out << "box " << box->Caption() << ": " << box->Text() << " -> " << answer << '\n';
      return;
    }
    if (form.ModalResult() != kMrNone || driving_modal_ == &form) return;
    TCustomForm* outer = driving_modal_;
    driving_modal_ = &form;
    ctx_.out << "dialog " << form.Caption() << '\n';
    Run(form);
    // Steps ran out (or failed) with the dialog still open: it is cancelled.
    if (form.ModalResult() == kMrNone) form.SetModalResult(kMrCancel);
    ctx_.out << "dialog " << form.Caption() << " result " << form.ModalResult() << '\n';
    driving_modal_ = outer;
  }

  void Fail(const std::string& text, int status) {
    ctx_.err << "qa-cli: " << text << '\n';
    status_ = status;
  }

  void RunStep(TCustomForm& target, const FormStep& step) {
    if (step.option == "--set") {
      const size_t eq = step.value.find('=');
      TControl* c = eq == std::string::npos ? nullptr : FindControlOfFormCmd(target, step.value.substr(0, eq));
      if (c == nullptr) return Fail("no control " + step.value, kExitFailure);
      if (auto* edit = dynamic_cast<TCustomEdit*>(c)) edit->SetText(step.value.substr(eq + 1));
      else c->SetCaption(step.value.substr(eq + 1));
    } else if (step.option == "--click") {
      TControl* c = FindControlOfFormCmd(target, step.value);
      if (c == nullptr) return Fail("no control " + step.value, kExitFailure);
      if (auto* button = dynamic_cast<TButton*>(c)) {
        button->Press();
      } else if (auto* sheet = dynamic_cast<TTabSheet*>(c); sheet != nullptr && sheet->PageControl() != nullptr) {
        // As the user reaches a page: the tab strip's right arrow to the
        // strip's end while the tab is not whole in view, then its tab.
        TPageControl& pages = *sheet->PageControl();
        int scrolls = 0;
        for (;;) {
          const TRect arrows = pages.ScrollArrowsRect(), tab = pages.TabRect(sheet->PageIndex());
          // A tab that runs under the arrows is cut 2 pixels before them.
          const bool whole = !tab.IsEmpty() && (arrows.IsEmpty() || tab.right < arrows.left - 2);
          if (whole || arrows.IsEmpty()) break;
          const int first = pages.FirstShownTab();
          const TPoint at = pages.ClientToScreen({arrows.right - 4, (arrows.top + arrows.bottom) / 2});
          screen_.Click(at.x, at.y);
          if (pages.FirstShownTab() == first) break;  // the strip's end
          ++scrolls;
        }
        ctx_.out << "tab " << sheet->Caption() << " scrolls " << scrolls << '\n';
        const TRect tab = pages.TabRect(sheet->PageIndex());
        const TPoint at = pages.ClientToScreen({(tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2});
        screen_.Click(at.x, at.y);
      } else {
        const TPoint at = c->ClientToScreen({c->Width() / 2, c->Height() / 2});
        screen_.Click(at.x, at.y);
      }
    } else if (step.option == "--answer") {
      int id = 0;
      if (!BoxAnswerOfFormCmd(step.value, id)) return Fail("--answer takes ok, cancel, yes or no", kExitUsage);
      answers_.push_back(id);
    } else if (step.option == "--wait") {
      int32_t seconds = 0;
      if (!ParseInt(step.value, seconds) || seconds < 0) return Fail("--wait takes whole seconds", kExitUsage);
      for (int64_t ms = 0; ms < int64_t{seconds} * 1000 && !Done(target); ms += 50) loop_.AdvanceClock(50);
    } else if (step.option == "--dump") {
      DumpControlOfFormCmd(target, 0, ctx_.out);
      PrintFormPlaces(ctx_.out, target);
    } else if (step.option == "--png") {
      screen_.UpdateAll();
      if (!SaveFormPicture(screen_, target, step.value)) return Fail("cannot write " + step.value, kExitFailure);
      ctx_.out << step.value << '\n';
    }
  }

  CliContext& ctx_;
  TScreen& screen_;
  MessageLoop& loop_;
  std::vector<FormStep> steps_;
  size_t next_ = 0;
  std::vector<int> answers_;
  TCustomForm* driving_modal_ = nullptr;
  TCustomForm::ModalHook saved_hook_;
  int status_ = kExitOk;
};

}  // namespace

int CmdForm(CliContext& ctx, CliArgs args) {
  const char* usage =
      "usage: qa-cli [--home DIR] form CLASS [--arg V] [--set NAME=TEXT] [--click NAME|CAPTION] "
      "[--answer BUTTON] [--wait S] [--dump] [--png FILE]\n";
  if (args.empty() || args[0].empty() || args[0][0] == '-') {
    ctx.err << usage;
    return kExitUsage;
  }
  const std::string class_name = args[0];
  std::string arg;
  std::vector<FormStep> steps;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--dump") {
      steps.push_back({a, {}});
    } else if ((a == "--arg" || a == "--set" || a == "--click" || a == "--answer" || a == "--wait" ||
                a == "--png") && i + 1 < args.size()) {
      if (a == "--arg") arg = args[++i];
      else steps.push_back({a, args[++i]});
    } else {
      ctx.err << usage;
      return kExitUsage;
    }
  }
  if (MessageLoop::Current() != nullptr || TScreen::Current() != nullptr) {
    ctx.err << "qa-cli: form needs a process without a GUI loop\n";
    return kExitFailure;
  }
  app::RegisterAppForms();
  FakeClock clock(conv::EncodeDate(2026, 1, 5) + 9.5 / 24, 1000);
  ScopedClock scoped_clock(clock);
  MessageLoop loop;
  TScreen screen(1280, 800);
  TApplication application(&screen, &loop);
  application.SetTitle("澜岳丰盈大趋势炒股软件 V1.0 2026 ");
  std::unique_ptr<TCustomForm> form = app::MakeForm(class_name, arg);
  if (!form) {
    ctx.err << "qa-cli: no form class " << class_name << "; registered:";
    for (const std::string& n : app::FormClassNames()) ctx.err << ' ' << n;
    ctx.err << '\n';
    return kExitFailure;
  }
  int status = kExitOk;
  {
    FormDriver driver(ctx, screen, loop, std::move(steps));
    form->Show();
    loop.PumpUntilIdle();
    driver.Run(*form);
    status = driver.status();
  }
  ctx.out << (form->Visible() ? "open" : "closed") << " result " << form->ModalResult() << '\n';
  form.reset();
  loop.PumpUntilIdle();
  return status;
}

}  // namespace qa::cli
