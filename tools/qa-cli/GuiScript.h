// The event scripts that drive a headless form from qa-cli (one command a
// line, '#' starts a comment, coordinates are screen pixels):
//
//   click X Y [right]          press and release
//   dblclick X Y               a double-click
//   drag X1 Y1 X2 Y2 [right]   press, move in steps, release
//   rclick X Y                 click X Y right
//   rdrag X1 Y1 X2 Y2          drag X1 Y1 X2 Y2 right
//   move X Y                   the mouse moves there
//   wheel X Y D                D notches (positive: away from the user)
//   key NAME                   a key with modifiers: "Left", "PageDown",
//                              "Esc", "F2", "+", "Apps", "Ctrl+Down",
//                              "Shift+Tab", "A", "Enter"...
//   type TEXT                  the characters of TEXT (the rest of the line)
//   wait MS                    the fake clock moves on MS milliseconds
//   png FILE                   the form's picture as a PNG
//   menu PATH                  picks the main menu's item "文件/退出"
//   popup PATH                 picks an item of the popup menu showing
//   answer ok|cancel|yes|no    the next message box's button
//   answer file PATH|- [N]     the next file dialog's choice (N: filter)
//   answer colour BBGGRR|-     the next colour dialog's choice
//
// A modal form or dialog the script did not answer fails the run.
//
// After every line the loop runs until idle and the screen repaints. The
// table of commands is GuiScriptCommands(); a window that needs more (a
// message-box answer...) adds a row there.
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qa {
class MessageLoop;
class TScreen;
class TCustomForm;
class DialogScript;
class TControl;
struct TRect;
}  // namespace qa

namespace qa::cli {

struct GuiScriptContext {
  TScreen& screen;
  MessageLoop& loop;
  TCustomForm& form;  // what "png" saves
  std::ostream& out;
  std::ostream& err;
  DialogScript* dialogs;  // answers modal forms and dialogs; may be null
};

using GuiScriptArgs = std::span<const std::string>;
struct GuiScriptCommand {
  std::string_view name;
  // The rest of the line split at blanks; false (with a message on err) on
  // wrong arguments.
  bool (*run)(GuiScriptContext& ctx, GuiScriptArgs args, std::string_view rest);
};
std::span<const GuiScriptCommand> GuiScriptCommands();

// A key name ("Ctrl+Down", "F2", "+", "a") as a virtual key and shift state,
// and the character it types (0 for none). False for an unknown name.
bool ParseKeyName(std::string_view name, uint16_t* key, uint8_t* shift, char32_t* ch);

// One "place WHAT LEFT TOP RIGHT BOTTOM" line: r (in c's client
// coordinates) in the coordinates of form's picture (its top-left corner
// 0,0), where a script driving the real window clicks and probes.
void PrintPlace(std::ostream& out, const TCustomForm& form, const std::string& what, const TControl& c,
                const TRect& r);
void PrintControlPlace(std::ostream& out, const TCustomForm& form, const std::string& what, const TControl& c);
// The places of a form's visible controls, by name ("control/btnCancel")
// and by caption ("caption/取消"), and of its trees' shown nodes
// ("node/K线图颜色设置").
void PrintFormPlaces(std::ostream& out, const TCustomForm& form);

// Every text of the form's paint as "text L T STRING" (L, T: the text's
// top-left corner in the form's picture), top to bottom, then left to right.
// The form is painted once more onto a fresh picture; texts its views drew
// into their own pictures are there only when KeepTextMarks (CairoCanvas.h) was on
// before they drew (qa-cli's --dump turns it on at start).
// dx, dy move them (a dialog drawn over the main window's picture).
void PrintFormTexts(std::ostream& out, TControl& form, int dx = 0, int dy = 0);
// With boxes on, PrintFormTexts writes "textbox L T R B STRING" instead
// (R, B: the text's whole extent, also where the paint cut it off).
void SetPrintTextBoxes(bool on);

// The form's picture with the menus and hints showing over it, as a PNG.
bool SaveFormPicture(TScreen& screen, TCustomForm& form, const std::string& path);

// Runs one line; false on a bad line (reported on err with its number).
bool RunGuiScriptLine(GuiScriptContext& ctx, std::string_view line, int line_number);
// Runs the script file; false when it cannot be read or a line is bad.
bool RunGuiScriptFile(GuiScriptContext& ctx, const std::string& path);

}  // namespace qa::cli
