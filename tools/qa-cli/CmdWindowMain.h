// The parts of `qa-cli window main` (CmdWindowMain.cpp, whose first comment
// describes the command): its options and steps as parsed, what it prints of
// the window (CmdWindowMainDump.cpp) and the steps it runs after the login
// (CmdWindowMainSteps.cpp). GUI thread only, like the window itself.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/qa-cli/Cli.h"

namespace qa {
class DialogScript;
class MessageLoop;
class TControl;
class TMenuItem;
}  // namespace qa

namespace qa::app {
class TMainFrm;
}  // namespace qa::app

namespace qa::cli {

// The longest wait for a dialog's own work: a search it runs, a control it
// shows again when that work has ended.
inline constexpr int64_t kWindowMainSearchWaitMs = 300000;
// How long a step waits for the server's answers to its chart's data kinds.
inline constexpr int64_t kWindowMainPaneDataWaitMs = 8000;

// One --type, --keys, --menu-step or --click step: typed text, one named
// key, a main menu entry's path, or a click of the left button at a point
// of the window's picture.
struct WindowMainKeyStep {
  bool typed = false;
  bool menu = false;
  std::string text;
  bool click = false;
  int x = 0, y = 0;
  // With click: the mouse only moves there (--hover), or clicks twice
  // (--dclick).
  bool hover = false;
  bool double_click = false;
  // With click: a right-button drag from x,y to x2,y2 (--rdrag).
  bool right_drag = false;
  int x2 = 0, y2 = 0;
  // With click: one wheel step of `wheel` at x,y (--wheel; below 0 towards
  // the user).
  bool wheel = false;
  int wheel_delta = 0;
};

// One --set NAME=TEXT or --click NAME|CAPTION for the dialog --menu opens;
// from an --events file also "wait NAME|CAPTION" (the loop runs until that
// control shows and takes input: a dialog's own background work has ended)
// and "draw" (the dialog as it stands, over the main window, into the PNG).
struct WindowMainDialogStep {
  bool set = false;
  std::string target;
  std::string text;
  // "", "wait" (for a control), "draw", "file" (the next file dialog's
  // answer, in text) or "wait close" (the loop runs until the dialog has
  // closed: a run it started has ended).
  std::string op{};
  // From an --events file's "dialog NAME" ... "end" block after the step:
  // the modal dialog the step opens (its name or caption NAME) takes these
  // steps, as the outer one takes its own; `inner_name` empty: no block.
  std::string inner_name{};
  std::vector<WindowMainDialogStep> inner{};
};

struct WindowMainOptions {
  std::vector<WindowMainKeyStep> key_steps;
  std::vector<WindowMainDialogStep> dialog_steps;
  std::string code;
  int width = 0, height = 0;
  bool dump = false;
  bool boxes = false;
  bool live = false;
  std::string png;
  std::string popup;
  std::string menu;
  int64_t settle_ms = 0;
  std::string step_png;
  std::string step_dump;
};

// Runs the loop until done() holds or limit_ms have passed; returns done().
bool WindowMainRunUntil(MessageLoop& loop, int64_t limit_ms, const std::function<bool()>& done);

// --dump: the control tree, the menus ("menu ..." lines) and the places of
// the main window ("place WHAT L T R B").
void DumpWindowMainTree(std::ostream& out, const TControl& c, int depth);
void DumpWindowMainMenu(std::ostream& out, const TMenuItem& item, int depth);
void PrintWindowMainPlaces(std::ostream& out, MessageLoop& loop, app::TMainFrm& frm);
// The hint the last hover raised ("hint ..." or "hint none").
void PrintWindowMainHint(std::ostream& out, app::TMainFrm& frm);
// One "dialog-page CAPTION" line for each page control's active page.
void PrintDialogPages(std::ostream& out, const TControl& c);
// The rows of a window's owner-drawn lists and its axis charts' plots.
void PrintWindowTrees(std::ostream& out, const TControl& c);

// "X,Y" with two decimal numbers: a --click at a point, not at a control.
bool WindowMainIsPoint(const std::string& v);
// The --type, --keys, --menu-step, --click, --dclick, --hover and --rdrag
// steps in order, each followed by a line of the state and by `settle`.
void RunWindowMainKeySteps(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm, const WindowMainOptions& o,
                           const std::function<void()>& settle);
// --popup MENU/PATH; false (with a line on err) when the menu or the entry
// is not there.
bool RunWindowMainPopup(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm, DialogScript& script,
                        const std::string& spec, const std::string& png, bool dump, bool& png_written);
// --menu PATH with the dialog steps; true when the PNG was written.
bool RunWindowMainMenuStep(CliContext& ctx, MessageLoop& loop, app::TMainFrm& frm, DialogScript& script,
                           const std::string& path, const std::string& png, bool dump, int& status,
                           const std::function<void()>& settle, const std::vector<WindowMainDialogStep>& dialog_steps);

}  // namespace qa::cli
