/*
 * Gives the statistics dialogs their common pieces: functions that make and place controls, a
 * strict number parser, a grid writer and a cursor guard. The second half keeps one program-wide
 * table from dialog names to functions. RegisterSearchDialog fills it, and InstallSearchDialogs
 * wraps the current ShowDialog service in a lookup of that table.
 */
#include "search/StatFormKit.h"

#include <charconv>
#include <map>

#include "core/Log.h"
#include "core/TextLines.h"
#include "platform/Text.h"
#include "views/GridEngine.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"

namespace qa::search::statkit {

TLabel& AddLabel(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y, int w,
                 int h) {
  TLabel& l = parent.Add<TLabel>();
  l.SetName(name);
  l.SetCaption(caption);
  l.SetBounds(x, y, w, h);
  return l;
}

TLabel& AddNote(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y, int w,
                int h) {
  TLabel& l = AddLabel(parent, name, caption, x, y, w, h);
  // A note keeps its box: sizing itself to an empty caption would leave
  // one blank's width for a text set later.
  l.SetAutoSize(false);
  // The label may have sized itself to the caption before auto-size went off, so the box is set
  // again.
  l.SetBounds(x, y, w, h);
  l.SetWordWrap(true);
  Font f = l.GetFont();
  f.color = kColorRed;
  l.SetFont(f);
  return l;
}

TButton& AddButton(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y, int w,
                   int h) {
  TButton& b = parent.Add<TButton>();
  b.SetName(name);
  b.SetCaption(caption);
  b.SetBounds(x, y, w, h);
  return b;
}

TCheckBox& AddCheck(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y, int w,
                    bool checked) {
  TCheckBox& c = parent.Add<TCheckBox>();
  c.SetName(name);
  c.SetCaption(caption);
  c.SetBounds(x, y, w, 17);
  c.SetChecked(checked);
  return c;
}

void DigitsOnly(TCustomEdit& edit, int max_chars) {
  edit.SetMaxLength(max_chars);
  edit.SetKeyFilter([](char32_t ch) { return (ch >= U'0' && ch <= U'9') || ch == 8; });
}

std::optional<int32_t> IntOf(std::string_view text) {
  text = Trim(text);
  int32_t v = 0;
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character it cannot use, so the end test refuses "12a". A number
  // outside int32 fails through ec, and "-5" is accepted.
  if (text.empty() || ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

bool SaveGridText(const TGrid& grid, const std::string& path) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& caption : grid.Captions()) line += caption + '\t';
  lines.push_back(line);
  const int cols = static_cast<int>(grid.Captions().size());
  for (int r = 1; r < grid.GetRowCount(); ++r) {
    // The line was moved into the list on the previous pass, so clear puts it back in a known
    // state.
    line.clear();
    for (int c = 0; c < cols; ++c) {
      std::string text = grid.GetDataCellText(r, c);
      if (c == 0 && text.empty()) text = std::to_string(r);
      line += text + '\t';
    }
    lines.push_back(std::move(line));
  }
  if (!WriteTextLines(path, lines)) {
    WriteLog("文本输出失败：" + path);
    return false;
  }
  return true;
}

// Guards may be nested: an inner one saves the hourglass and puts it back, and the outer one
// restores the cursor from before. With a null screen the guard does nothing.
Hourglass::Hourglass(TScreen* screen) : screen_(screen), saved_(screen != nullptr ? screen->Cursor() : kCrDefault) {
  if (screen_ != nullptr) screen_->SetCursor(kCrHourGlass);
}

Hourglass::~Hourglass() {
  if (screen_ != nullptr) screen_->SetCursor(saved_);
}

}  // namespace qa::search::statkit

namespace qa::search {
namespace {

// Built on first use, so a registration made during static initialisation finds it ready.
// std::less<> lets find take a string_view without building a string.
std::map<std::string, TSearchDialogShower, std::less<>>& SearchDialogRegistry() {
  static std::map<std::string, TSearchDialogShower, std::less<>> registry;
  return registry;
}

}  // namespace

void RegisterSearchDialog(std::string name, TSearchDialogShower shower) {
  SearchDialogRegistry()[std::move(name)] = std::move(shower);
}

void InstallSearchDialogs() {
  TSearchServices services = SearchServices();
  TShowSearchDialog before = services.ShowDialog;
  services.ShowDialog = [before](std::string_view name, int tag, TSearchResultList& list) {
    // Looked up when a dialog is asked for, so names registered after the installation are found
    // too.
    const auto& registry = SearchDialogRegistry();
    const auto it = registry.find(name);
    if (it != registry.end()) return it->second(tag, list);
    return before ? before(name, tag, list) : false;
  };
  SetSearchServices(std::move(services));
}

}  // namespace qa::search
