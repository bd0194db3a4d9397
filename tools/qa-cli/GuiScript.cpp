/*
 * Turns text script lines into mouse, keyboard, menu and dialog input for a headless form, and
 * prints or saves what the form shows. RunGuiScriptFile feeds lines to RunGuiScriptLine, which
 * finds the command by name in kCommands and hands it both the split words and the untouched rest
 * of the line. A handler reports bad arguments on ctx.err and returns false, which ends the run;
 * after a success the loop is pumped and the screen repainted, so the next line meets a settled
 * form. The printing functions work apart from the scripts and share only the text box flag.
 */
#include "tools/qa-cli/GuiScript.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/Loop.h"
#include "platform/gfx/CairoCanvas.h"
#include "platform/gfx/Control.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/TreeView.h"

namespace qa::cli {
namespace {

// The whole word must be a number: from_chars stops at the first foreign character, so "12" passes
// while "12px", "+12" and an empty word fail. A value too large for int fails through ec.
bool Int(const std::string& s, int* v) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
  return ec == std::errc() && p == s.data() + s.size();
}

// Reads n integers; an optional last word "right" picks the right button.
bool Coords(GuiScriptContext& ctx, GuiScriptArgs args, size_t n, int* v, TMouseButton* button) {
  // The extra word is accepted only when the caller passes a button pointer. With n = 2, "10 20
  // right" passes, while "10 20 left" and "10 20 30" are refused. The count is checked before
  // args[n] or any number is read.
  bool ok = args.size() == n || (button != nullptr && args.size() == n + 1 && args[n] == "right");
  for (size_t i = 0; ok && i < n; ++i) ok = Int(args[i], &v[i]);
  if (!ok) {
    ctx.err << "expected " << n << " numbers" << (button != nullptr ? " [right]" : "") << '\n';
    return false;
  }
  // More than n words can only mean "right" here, since the check above refused anything else.
  if (button != nullptr) *button = args.size() > n ? TMouseButton::kRight : TMouseButton::kLeft;
  return true;
}

bool CmdClick(GuiScriptContext& ctx, GuiScriptArgs args, std::string_view) {
  int v[2];
  TMouseButton b;
  if (!Coords(ctx, args, 2, v, &b)) return false;
  ctx.screen.MouseMove(v[0], v[1]);
  ctx.screen.Click(v[0], v[1], b);
  return true;
}

bool CmdDblClick(GuiScriptContext& ctx, GuiScriptArgs args, std::string_view) {
  int v[2];
  if (!Coords(ctx, args, 2, v, nullptr)) return false;
  ctx.screen.MouseMove(v[0], v[1]);
  ctx.screen.DoubleClick(v[0], v[1]);
  return true;
}

bool CmdDrag(GuiScriptContext& ctx, GuiScriptArgs args, std::string_view) {
  int v[4];
  TMouseButton b;
  if (!Coords(ctx, args, 4, v, &b)) return false;
  ctx.screen.Drag({v[0], v[1]}, {v[2], v[3]}, 8, b);
  return true;
}

// The right-button forms: "rclick X Y", "rdrag X1 Y1 X2 Y2".
bool CmdRightClick(GuiScriptContext& ctx, GuiScriptArgs args, std::string_view) {
  int v[2];
  if (!Coords(ctx, args, 2, v, nullptr)) return false;
  ctx.screen.MouseMove(v[0], v[1]);
  ctx.screen.Click(v[0], v[1], TMouseButton::kRight);
  return true;
}

bool CmdRightDrag(GuiScriptContext& ctx, GuiScriptArgs args, std::string_view) {
  int v[4];
  if (!Coords(ctx, args, 4, v, nullptr)) return false;
  ctx.screen.Drag({v[0], v[1]}, {v[2], v[3]}, 8, TMouseButton::kRight);
  return true;
}

bool CmdMove(GuiScriptContext& ctx, GuiScriptArgs args, std::string_view) {
  int v[2];
  if (!Coords(ctx, args, 2, v, nullptr)) return false;
  ctx.screen.MouseMove(v[0], v[1]);
  return true;
}

bool CmdWheel(GuiScriptContext& ctx, GuiScriptArgs args, std::string_view) {
  int v[3];
  if (!Coords(ctx, args, 3, v, nullptr)) return false;
  // The script counts notches while the screen takes wheel units, 120 to a notch as on Windows: D
  // = -2 becomes -240.
  ctx.screen.MouseWheel(v[0], v[1], v[2] * 120);
  return true;
}

bool CmdKey(GuiScriptContext& ctx, GuiScriptArgs args, std::string_view) {
  uint16_t key = 0;
  uint8_t shift = 0;
  char32_t ch = 0;
  if (args.size() != 1 || !ParseKeyName(args[0], &key, &shift, &ch)) {
    ctx.err << "unknown key\n";
    return false;
  }
  // The order is that of a real key press: down, character, up. Keys that type nothing, such as F2
  // or Left, have ch 0 and skip the KeyPress.
  ctx.screen.KeyDown(key, shift);
  if (ch != 0) ctx.screen.KeyPress(ch);
  ctx.screen.KeyUp(key, shift);
  return true;
}

bool CmdType(GuiScriptContext& ctx, GuiScriptArgs, std::string_view rest) {
  // Uses rest rather than args, so blanks between words are typed as written. The loop has no
  // increment of its own and relies on NextUtf8Char moving i past each character. Only KeyPress is
  // sent, with no KeyDown or KeyUp.
  for (size_t i = 0; i < rest.size();) ctx.screen.KeyPress(NextUtf8Char(rest, i));
  return true;
}

bool CmdWait(GuiScriptContext& ctx, GuiScriptArgs args, std::string_view) {
  int ms = 0;
  // Zero is allowed; a negative time is refused because the clock is only meant to move forward.
  if (args.size() != 1 || !Int(args[0], &ms) || ms < 0) {
    ctx.err << "wait needs milliseconds\n";
    return false;
  }
  if (!ctx.loop.AdvanceClock(ms)) {
    ctx.err << "wait needs the fake clock\n";
    return false;
  }
  return true;
}

bool CmdPng(GuiScriptContext& ctx, GuiScriptArgs args, std::string_view) {
  if (args.size() != 1) {
    ctx.err << "png needs a file\n";
    return false;
  }
  ctx.screen.UpdateAll();
  if (!SaveFormPicture(ctx.screen, ctx.form, args[0])) {
    ctx.err << "cannot write " << args[0] << '\n';
    return false;
  }
  return true;
}

bool CmdMenu(GuiScriptContext& ctx, GuiScriptArgs, std::string_view rest) {
  TMainMenu* menu = ctx.form.Menu();
  // The path is taken from rest, so item names may contain blanks. The null test must come first,
  // as the menu is dereferenced in the last condition.
  if (menu == nullptr || rest.empty() || !ClickMenuPath(*menu, rest, &ctx.screen)) {
    ctx.err << "no menu item " << rest << '\n';
    return false;
  }
  return true;
}

bool CmdPopup(GuiScriptContext& ctx, GuiScriptArgs, std::string_view rest) {
  TMenuWindow* shown = nullptr;
  // Popups that are not menu windows are passed over, and with several menus open the last one in
  // the list is used.
  for (TCustomForm* f : ctx.screen.Popups()) {
    if (auto* w = dynamic_cast<TMenuWindow*>(f)) shown = w;
  }
  if (shown == nullptr || rest.empty() || !ClickMenuPath(shown->Menu(), rest, &ctx.screen)) {
    ctx.err << "no popup item " << rest << '\n';
    return false;
  }
  return true;
}

bool CmdAnswer(GuiScriptContext& ctx, GuiScriptArgs args, std::string_view) {
  if (ctx.dialogs == nullptr || args.empty()) {
    ctx.err << "nothing to answer\n";
    return false;
  }
  const std::string& what = args[0];
  struct Box {
    const char* name;
    int id;
  };
  // These answers take no further word; "ok now" matches nothing here and ends at the usage
  // message below.
  for (Box b : {Box{"ok", kIdOk}, Box{"cancel", kIdCancel}, Box{"yes", kIdYes}, Box{"no", kIdNo}}) {
    if (what == b.name && args.size() == 1) {
      ctx.dialogs->AnswerBox(b.id);
      return true;
    }
  }
  // The filter index stays 0 unless a third word gives one. Words are split at blanks, so the path
  // has to be a single word; "-" cancels the dialog instead.
  int index = 0;
  if (what == "file" && (args.size() == 2 || (args.size() == 3 && Int(args[2], &index)))) {
    if (args[1] == "-") {
      ctx.dialogs->CancelFile();
    } else {
      ctx.dialogs->AnswerFile(args[1], index);
    }
    return true;
  }
  if (what == "colour" && args.size() == 2) {
    if (args[1] == "-") {
      ctx.dialogs->CancelColor();
      return true;
    }
    // Six hex digits with blue first and no "0x" prefix: "0000FF" is read as 255, pure red. Values
    // above FFFFFF or with trailing characters fall through to the usage message.
    unsigned value = 0;
    auto [p, ec] = std::from_chars(args[1].data(), args[1].data() + args[1].size(), value, 16);
    if (ec == std::errc() && p == args[1].data() + args[1].size() && value <= 0xFFFFFF) {
      ctx.dialogs->AnswerColor(value);
      return true;
    }
  }
  ctx.err << "answer ok|cancel|yes|no, answer file PATH|- [N] or answer colour BBGGRR|-\n";
  return false;
}

// The array size is written out, so a new row needs the count raised with it. Each name must be
// unique, since the lookup stops at the first match.
constexpr std::array<GuiScriptCommand, 14> kCommands = {{
    {"click", &CmdClick},
    {"dblclick", &CmdDblClick},
    {"drag", &CmdDrag},
    {"rclick", &CmdRightClick},
    {"rdrag", &CmdRightDrag},
    {"move", &CmdMove},
    {"wheel", &CmdWheel},
    {"key", &CmdKey},
    {"type", &CmdType},
    {"wait", &CmdWait},
    {"png", &CmdPng},
    {"menu", &CmdMenu},
    {"popup", &CmdPopup},
    {"answer", &CmdAnswer},
}};

// One key known by a word or sign; ch is the character it types without Ctrl or Alt, 0 for none.
struct NamedKey {
  std::string_view name;
  uint16_t key;
  char32_t ch;
};

// Names are matched with their exact case, and several keys have two spellings. The signs "+",
// "-", "*" and "/" stand for the numeric keypad keys.
constexpr NamedKey kKeys[] = {
    {"Left", kVkLeft, 0},      {"Right", kVkRight, 0},    {"Up", kVkUp, 0},          {"Down", kVkDown, 0},
    {"Home", kVkHome, 0},      {"End", kVkEnd, 0},        {"PageUp", kVkPrior, 0},   {"PageDown", kVkNext, 0},
    {"Esc", kVkEscape, 27},    {"Escape", kVkEscape, 27}, {"Enter", kVkReturn, 13},  {"Return", kVkReturn, 13},
    {"Tab", kVkTab, 0},        {"Space", kVkSpace, ' '},  {"Back", kVkBack, 8},      {"Backspace", kVkBack, 8},
    {"Delete", kVkDelete, 0},  {"Del", kVkDelete, 0},     {"Insert", kVkInsert, 0},  {"Ins", kVkInsert, 0},
    {"Apps", kVkApps, 0},      {"+", kVkAdd, '+'},        {"-", kVkSubtract, '-'},   {"*", kVkMultiply, '*'},
    {"/", kVkDivide, '/'},     {"Pause", kVkPause, 0},
};

}  // namespace

std::span<const GuiScriptCommand> GuiScriptCommands() { return kCommands; }

// Only the top-left corner goes through ClientToScreen; the resulting shift is then applied to all
// four edges. With r = (10, 5, 60, 25), a corner at screen (210, 155) and the form at (100, 100),
// dx is 100 and dy is 50, which prints 110 55 160 75.
void PrintPlace(std::ostream& out, const TCustomForm& form, const std::string& what, const TControl& c,
                const TRect& r) {
  const TPoint tl = c.ClientToScreen({r.left, r.top});
  const int dx = tl.x - r.left - form.Left(), dy = tl.y - r.top - form.Top();
  out << "place " << what << ' ' << r.left + dx << ' ' << r.top + dy << ' ' << r.right + dx << ' '
      << r.bottom + dy << '\n';
}

void PrintControlPlace(std::ostream& out, const TCustomForm& form, const std::string& what, const TControl& c) {
  PrintPlace(out, form, what, c, TRect{0, 0, c.Width(), c.Height()});
}

namespace {

// Walks the control tree depth first, a parent before its children. The form it starts from gets
// no line of its own, and a hidden child is skipped together with everything below it. Captions
// with a line break are left out because each place must fit on one line.
void PrintPlacesBelow(std::ostream& out, const TCustomForm& form, const TControl& c) {
  if (&c != &form && !c.Name().empty()) PrintControlPlace(out, form, "control/" + c.Name(), c);
  if (&c != &form && !c.Caption().empty() && c.Caption().find('\n') == std::string::npos) PrintControlPlace(out, form, "caption/" + c.Caption(), c);
  if (const auto* pages = dynamic_cast<const TPageControl*>(&c)) {
    // The shown tabs ("tab/CAPTION") and the strip's scroll arrows.
    for (int i = 0; i < pages->PageCount(); ++i) {
      const TRect r = pages->TabRect(i);
      // An empty rectangle means the tab is not on show, so there is nothing to click.
      if (!r.IsEmpty()) PrintPlace(out, form, "tab/" + pages->Pages(i)->Caption(), c, r);
    }
    if (const TRect arrows = pages->ScrollArrowsRect(); !arrows.IsEmpty()) {
      PrintPlace(out, form, "tabarrows/" + c.Name(), c, arrows);
    }
  }
  if (const auto* tree = dynamic_cast<const TTreeView*>(&c)) {
    // The walk covers the tree's nodes in order, and those without a display rectangle are
    // dropped.
    for (TTreeNode* n = tree->Items().GetFirstNode(); n != nullptr; n = n->GetNext()) {
      const TRect r = n->DisplayRect(true);
      if (!r.IsEmpty()) PrintPlace(out, form, "node/" + n->Text(), c, r);
    }
  }
  if (const auto* w = dynamic_cast<const TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) {
      if (w->Controls(i)->Visible()) PrintPlacesBelow(out, form, *w->Controls(i));
    }
  }
}

}  // namespace

void PrintFormPlaces(std::ostream& out, const TCustomForm& form) { PrintPlacesBelow(out, form, form); }

namespace {
// Shared by the whole process: once set, it changes the output of every later PrintFormTexts call.
bool g_print_text_boxes = false;
}  // namespace

void SetPrintTextBoxes(bool on) { g_print_text_boxes = on; }

void PrintFormTexts(std::ostream& out, TControl& form, int dx, int dy) {
  TBitmap picture;
  RenderControl(form, picture);
  const std::vector<TextMark> marks = BitmapTextMarks(picture);
  // Sorts pointers instead of copying the marks, so marks must outlive order and stay unchanged.
  // The text is the last tie-break because std::sort does not keep equal elements in order, and
  // the output should be comparable between runs.
  std::vector<const TextMark*> order;
  order.reserve(marks.size());
  for (const TextMark& m : marks) order.push_back(&m);
  std::sort(order.begin(), order.end(), [](const TextMark* a, const TextMark* b) {
    if (a->rect.top != b->rect.top) return a->rect.top < b->rect.top;
    if (a->rect.left != b->rect.left) return a->rect.left < b->rect.left;
    return a->text < b->text;
  });
  for (const TextMark* m : order) {
    // One line each: a line break inside the text is shown as a space.
    std::string text = m->text;
    for (char& c : text) {
      if (c == '\n' || c == '\r') c = ' ';
    }
    if (g_print_text_boxes) {
      out << "textbox " << m->rect.left + dx << ' ' << m->rect.top + dy << ' ' << m->rect.right + dx << ' '
          << m->rect.bottom + dy << ' ' << text << '\n';
    } else {
      out << "text " << m->rect.left + dx << ' ' << m->rect.top + dy << ' ' << text << '\n';
    }
  }
}

bool SaveFormPicture(TScreen& screen, TCustomForm& form, const std::string& path) {
  TBitmap picture;
  RenderControl(form, picture);
  // Popups are drawn before hints, so a hint ends up on top. Each goes to its screen position less
  // the form's: a popup at (150, 130) over a form at (100, 100) is drawn at (50, 30).
  for (const auto* layer : {&screen.Popups(), &screen.HintPopups()}) {
    for (TCustomForm* p : *layer) {
      if (!p->Visible()) continue;
      TBitmap pb;
      RenderControl(*p, pb);
      picture.GetCanvas().Draw(p->Left() - form.Left(), p->Top() - form.Top(), pb);
    }
  }
  return picture.SaveToPng(path);
}

// Strips modifiers from the front, then tries the named keys, the function keys and single letters
// or digits. The outputs count only when it returns true; shift may already be changed on failure.
bool ParseKeyName(std::string_view name, uint16_t* key, uint8_t* shift, char32_t* ch) {
  *shift = 0;
  // Modifiers first; a lone "+" is the key itself.
  for (;;) {
    size_t plus = name.find('+');
    // A plus sign at the start or end does not split the name. "Ctrl++" loses "Ctrl+" and leaves
    // "+", which the table knows, while "Ctrl+" stays whole and is refused as unknown.
    if (plus == std::string_view::npos || plus == 0 || plus + 1 >= name.size()) break;
    std::string_view mod = name.substr(0, plus);
    if (mod == "Ctrl") {
      *shift |= kSsCtrl;
    } else if (mod == "Shift") {
      *shift |= kSsShift;
    } else if (mod == "Alt") {
      *shift |= kSsAlt;
    } else {
      return false;
    }
    name.remove_prefix(plus + 1);
  }
  // Ctrl or Alt suppresses the character: "Enter" and "Shift+Enter" type 13, "Ctrl+Enter" types
  // nothing.
  for (const NamedKey& k : kKeys) {
    if (k.name == name) {
      *key = k.key;
      *ch = (*shift & (kSsCtrl | kSsAlt)) ? 0 : k.ch;
      return true;
    }
  }
  // Needs two characters, so a lone "F" is left to the letter branch. The codes of F1 to F24 are
  // consecutive, so F2 is kVkF1 + 1; "F25" is refused.
  if (name.size() >= 2 && name[0] == 'F') {
    int n = 0;
    auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (ec == std::errc() && p == name.data() + name.size() && n >= 1 && n <= 24) {
      *key = static_cast<uint16_t>(kVkF1 + n - 1);
      *ch = 0;
      return true;
    }
  }
  if (name.size() == 1) {
    char c = name[0];
    // Virtual key codes of letters and digits equal their upper-case ASCII codes, so "a" and "A"
    // name the same key. Shift alone decides the case typed: "A" types 'a', "Shift+A" types 'A'.
    // Ctrl turns letters into control characters, "Ctrl+A" into 1 and "Ctrl+Z" into 26, and Alt
    // silences them even along with Ctrl.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      *key = static_cast<uint16_t>(c);
      if (*shift & kSsAlt) {
        *ch = 0;
      } else if (*shift & kSsCtrl) {
        *ch = c >= 'A' && c <= 'Z' ? static_cast<char32_t>(c - 'A' + 1) : 0;
      } else if (c >= 'A' && c <= 'Z') {
        *ch = (*shift & kSsShift) ? c : c - 'A' + 'a';
      } else {
        *ch = c;
      }
      return true;
    }
  }
  return false;
}

// Trailing blanks and the '\r' of a Windows line end are cut first, so a "type" line cannot end in
// a space. Blank lines and comments count as success.
bool RunGuiScriptLine(GuiScriptContext& ctx, std::string_view line, int line_number) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
  size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos || line[start] == '#') return true;
  line.remove_prefix(start);
  size_t sp = line.find(' ');
  std::string_view name = line.substr(0, sp);
  // Exactly one space is removed after the command name; further ones stay in rest, so "type  a"
  // with two spaces types a space and then 'a'. args ignores such runs of blanks.
  std::string_view rest = sp == std::string_view::npos ? std::string_view() : line.substr(sp + 1);
  std::vector<std::string> args;
  std::istringstream words{std::string(rest)};
  for (std::string w; words >> w;) args.push_back(w);
  for (const GuiScriptCommand& c : GuiScriptCommands()) {
    if (c.name != name) continue;
    if (!c.run(ctx, args, rest)) {
      ctx.err << "line " << line_number << ": " << line << '\n';
      return false;
    }
    // Events are handled before the repaint so that their changes are drawn too. A failed command
    // returns above without either step.
    ctx.loop.PumpUntilIdle();
    ctx.screen.UpdateAll();
    return true;
  }
  ctx.err << "line " << line_number << ": unknown command " << name << '\n';
  return false;
}

bool RunGuiScriptFile(GuiScriptContext& ctx, const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    ctx.err << "qa-cli: cannot read " << path << '\n';
    return false;
  }
  int n = 0;
  // Lines are numbered from 1, counting blank and comment lines, so messages match an editor's
  // numbering. The first bad line stops the script, and what earlier lines did to the form stays.
  for (std::string line; std::getline(in, line);) {
    if (!RunGuiScriptLine(ctx, line, ++n)) return false;
  }
  return true;
}

}  // namespace qa::cli
