// Small helpers of the statistics dialogs of this folder: controls placed
// with a name and a caption, red notes, digit-only edits, numbers read from
// edits, the hourglass while a handler works, and the registry behind the
// main window's ShowDialog (chart/SearchServices.h) for the dialogs that the
// menu shows by class name.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "chart/SearchServices.h"
#include "platform/gfx/Event.h"

namespace qa {
class TButton;
class TCheckBox;
class TCustomEdit;
class TGrid;
class TLabel;
class TScreen;
class TWinControl;
}  // namespace qa

namespace qa::search::statkit {

TLabel& AddLabel(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y, int w,
                 int h = 14);
// A red label (the dialogs' notes), word-wrapped.
TLabel& AddNote(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y, int w,
                int h);
TButton& AddButton(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y, int w = 75,
                   int h = 25);
TCheckBox& AddCheck(TWinControl& parent, const std::string& name, const std::string& caption, int x, int y, int w,
                    bool checked);
// Digits and backspace only, at most max_chars characters.
void DigitsOnly(TCustomEdit& edit, int max_chars);
// The trimmed text as an integer; nullopt when it is none.
std::optional<int32_t> IntOf(std::string_view text);

// The grid's header and rows as tab-separated text lines in the encoding of
// the other text exports (core/TextLines.h: GBK, CR LF, replaced whole); an
// empty row-number cell gets its row number. False when it cannot be
// written (logged).
[[nodiscard]] bool SaveGridText(const TGrid& grid, const std::string& path);

// The hourglass on the screen for a scope; the earlier cursor comes back
// in every case.
class Hourglass {
 public:
  explicit Hourglass(TScreen* screen);
  ~Hourglass();
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  TScreen* screen_;
  TCursor saved_;
};

}  // namespace qa::search::statkit

namespace qa::search {

// The dialogs the main menu shows by class name: true on OK; those that
// produce stocks fill the list.
using TSearchDialogShower = std::function<bool(int tag, TSearchResultList& list)>;
// A later registration of the same name replaces the earlier one.
void RegisterSearchDialog(std::string name, TSearchDialogShower shower);
// Sets SearchServices().ShowDialog to the registry; a name nobody
// registered goes to the ShowDialog installed before, when there was one.
void InstallSearchDialogs();

}  // namespace qa::search
