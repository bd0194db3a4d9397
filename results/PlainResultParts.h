// Parts the plain result forms (their own grid, no TFrmJG base) build in
// the same way: panels without bevel, the description line, the red
// disclaimer frame and the black "无 数 据" hint centred over the grid's
// panel. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

namespace qa {
class TLabel;
class TPanel;
class TWinControl;
enum class TAlign : uint8_t;
}  // namespace qa

namespace qa::results {

// A panel without bevel or caption, aligned; `size` is its width (left,
// right) or height (top, bottom).
TPanel& AddPlainResultPanel(TWinControl& parent, const char* name, TAlign align, int size);
// The description line at the top of the form.
TLabel& AddResultDescription(TWinControl& parent, const std::string& text);
// The disclaimer frame at the bottom of `parent`, `height` high (three
// lines of its 12 px face, the first one empty, at our line spacing).
TPanel& AddResultDisclaimer(TWinControl& parent, int height = 42);
// The hint panel (hidden) on `parent`, over the grid panel.
TPanel& AddResultHint(TWinControl& parent);
// Centres the hint on its parent (integer halves).
void CenterResultHint(TPanel& hint);

}  // namespace qa::results
