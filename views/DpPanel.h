// The index strip at the bottom of the main window: one quote line for each
// of four indexes ("490001", "399001", "399005", "399006"), each following
// the real-time store and the up/down store. A double-click on a line raises
// OnSelectIndex with its code.
//
// A line shows, from x = 3 with a blank after each part: the first four GBK
// bytes of the index name (cut on a character boundary) in grey; the last
// price, the change and the change percentage in the up/down colour of the
// last price against the previous close; the amount in yellow. An index
// without a real-time record leaves its part blank. A line narrower than its
// text at 12 pt (a quarter of a 1024-pixel window) takes a smaller font, down
// to 8 pt, then a narrower gap between the parts, then leaves out the parts
// from the right that do not fit whole: the text never runs past the line.
//
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "views/StockGraph.h"

namespace qa {

inline constexpr int kDpPanelHeight = 24;
inline constexpr TColor kDpNameColor = 11842740;  // 180-180-180

// One coloured part of a line.
struct RDpTextPart {
  std::string text;
  TColor color = 0;
  bool operator==(const RDpTextPart&) const = default;
};

// Where a line's parts go: the font size, and the left of each part shown
// (the parts from shown on are left out); right is where the text ends.
struct RDpLineFit {
  int font_size = 12;
  std::vector<int> left;
  size_t shown = 0;
  int right = 0;
};

inline constexpr int kDpFontSize = 12;
inline constexpr int kDpSmallestFontSize = 8;

// The fit of parts into a line `width` pixels wide, measured on c (its font
// name set). The first that fits of: 12 pt down to 8 pt with a blank after
// each part; else 8 pt with the whole parts that fit, a blank apart.
RDpLineFit FitDpLine(Canvas& c, const std::vector<RDpTextPart>& parts, int width);

class TStockGraph_ZSHQ : public TStockGraph {
 public:
  using SelectEvent = std::function<void(TStockGraph_ZSHQ& sender)>;
  TStockGraph_ZSHQ();
  // The parts the next paint draws (none without a record).
  std::vector<RDpTextPart> Parts() const;
  // A notification (a push of any stock, the up/down counts) repaints the
  // line only when its parts or its size changed since it was painted.
  void Update() override;
  void Paint() override;
  // The fit of the last paint (empty before it, or without a record).
  const RDpLineFit& LastFit() const { return last_fit_; }
  void SetOnDoubleClick(SelectEvent e) { on_double_click_ = std::move(e); }

 private:
  SelectEvent on_double_click_;
  RDpLineFit last_fit_;
  // What of the index's quote the texts are made of: the same source makes
  // the same parts, so a notification that leaves it alone builds none.
  struct RDpSource {
    bool quoted = false;
    int32_t code = 0;
    std::array<char, 8> name = {};
    int32_t prev_close = 0;
    int32_t last = 0;
    int64_t amount = 0;
    TColor color = 0;
    bool operator==(const RDpSource&) const = default;
  };
  RDpSource Source() const;
  static std::vector<RDpTextPart> PartsOf(const RDpSource& source);

  // What the last paint drew, at which size, and its source (or a later
  // source found to make the same parts).
  bool painted_ = false;
  RDpSource painted_source_;
  std::vector<RDpTextPart> painted_parts_;
  int painted_width_ = 0;
  int painted_height_ = 0;
};

class TDpPanel {
 public:
  using SelectIndexEvent = std::function<void(TDpPanel& sender, const std::string& code)>;
  static constexpr std::array<const char*, 4> kCodes = {"490001", "399001", "399005", "399006"};

  TDpPanel();
  ~TDpPanel();
  TDpPanel(const TDpPanel&) = delete;
  TDpPanel& operator=(const TDpPanel&) = delete;

  // Puts the strip at the bottom of the window (null takes it off).
  void AttachTo(TWinControl* window);
  void ApplyStyle();
  void Repaint();
  // Each line W div n wide, the last the rest.
  void Layout();

  void SetOnSelectIndex(SelectIndexEvent e) { on_select_index_ = std::move(e); }
  const SelectIndexEvent& OnSelectIndex() const { return on_select_index_; }
  TCompositeStockGraph& Strip() const { return *strip_; }
  TStockGraph_ZSHQ& Line(int i) const { return *lines_[static_cast<size_t>(i)]; }
  int LineCount() const { return static_cast<int>(lines_.size()); }

 private:
  std::unique_ptr<TCompositeStockGraph> strip_;
  std::vector<std::unique_ptr<TStockGraph_ZSHQ>> lines_;
  SelectIndexEvent on_select_index_;
};

// The first `bytes` GBK bytes of a UTF-8 text, cut on a character boundary.
std::string LeadingGbkBytes(std::string_view utf8, size_t bytes);

}  // namespace qa
