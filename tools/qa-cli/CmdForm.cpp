// form CLASS [--arg V] [--set NAME=TEXT] [--click NAME|CAPTION]
//      [--answer BUTTON] [--wait S] [--dump] [--png FILE]
// Makes a form of the program's form list headless (on a fake clock) and
// shows it, then runs the options in order on the active form (a dialog the
// form opened included): --set gives a control (by name) its text, --click
// presses a control found by name or caption, --answer queues the button
// (ok, cancel, yes, no) that the next message box gets. --wait runs the loop
// until the form closes or S seconds pass. Every box is printed as
// "box CAPTION: TEXT -> ANSWER". --dump prints the control tree, --png the
// picture. Exit 1 for an unknown class or control.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>

#include "app/Forms.h"
#include "platform/Clock.h"
#include "platform/Delphi.h"
#include "platform/Loop.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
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
  FakeClock clock(delphi::EncodeDate(2026, 1, 5) + 9.5 / 24, 1000);
  ScopedClock scoped_clock(clock);
  MessageLoop loop;
  TScreen screen(1280, 800);
  TApplication application(&screen, &loop);
  application.SetTitle("澜岳丰盈大趋势炒股软件 V1.0 2026 ");
  DialogScript dialogs;
  size_t printed_boxes = 0;
  auto print_boxes = [&] {
    for (; printed_boxes < dialogs.Log().size(); ++printed_boxes) {
      const DialogScript::Entry& e = dialogs.Log()[printed_boxes];
      ctx.out << e.kind << ' ' << e.caption << ": " << e.text << " -> " << e.answer << '\n';
    }
  };
  std::unique_ptr<TCustomForm> form = app::MakeForm(class_name, arg);
  if (!form) {
    ctx.err << "qa-cli: no form class " << class_name << "; registered:";
    for (const std::string& n : app::FormClassNames()) ctx.err << ' ' << n;
    ctx.err << '\n';
    return kExitFailure;
  }
  form->Show();
  loop.PumpUntilIdle();
  int status = kExitOk;
  for (const FormStep& step : steps) {
    TCustomForm* active = screen.ActiveForm() != nullptr ? screen.ActiveForm() : form.get();
    if (step.option == "--set") {
      const size_t eq = step.value.find('=');
      TControl* c = eq == std::string::npos ? nullptr : FindControlOfFormCmd(*active, step.value.substr(0, eq));
      if (c == nullptr) {
        ctx.err << "qa-cli: no control " << step.value << '\n';
        status = kExitFailure;
        break;
      }
      if (auto* edit = dynamic_cast<TCustomEdit*>(c)) edit->SetText(step.value.substr(eq + 1));
      else c->SetCaption(step.value.substr(eq + 1));
    } else if (step.option == "--click") {
      TControl* c = FindControlOfFormCmd(*active, step.value);
      if (c == nullptr) {
        ctx.err << "qa-cli: no control " << step.value << '\n';
        status = kExitFailure;
        break;
      }
      if (auto* button = dynamic_cast<TButton*>(c)) {
        button->Press();
      } else {
        const TPoint at = c->ClientToScreen({c->Width() / 2, c->Height() / 2});
        screen.Click(at.x, at.y);
      }
    } else if (step.option == "--answer") {
      int id = 0;
      if (!BoxAnswerOfFormCmd(step.value, id)) {
        ctx.err << "qa-cli: --answer takes ok, cancel, yes or no\n";
        status = kExitUsage;
        break;
      }
      dialogs.AnswerBox(id);
    } else if (step.option == "--wait") {
      int32_t seconds = 0;
      if (!ParseInt(step.value, seconds) || seconds < 0) {
        ctx.err << "qa-cli: --wait takes whole seconds\n";
        status = kExitUsage;
        break;
      }
      for (int64_t ms = 0; ms < int64_t{seconds} * 1000 && form->Visible(); ms += 50) loop.AdvanceClock(50);
    } else if (step.option == "--dump") {
      DumpControlOfFormCmd(*active, 0, ctx.out);
    } else if (step.option == "--png") {
      screen.UpdateAll();
      if (!SaveFormPicture(screen, *active, step.value)) {
        ctx.err << "qa-cli: cannot write " << step.value << '\n';
        status = kExitFailure;
        break;
      }
      ctx.out << step.value << '\n';
    }
    loop.PumpUntilIdle();
    print_boxes();
  }
  ctx.out << (form->Visible() ? "open" : "closed") << " result " << form->ModalResult() << '\n';
  form.reset();
  loop.PumpUntilIdle();
  return status;
}

}  // namespace qa::cli
