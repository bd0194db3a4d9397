#include "platform/gfx/CairoCanvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Fonts.h"
#include "platform/gfx/Image.h"

namespace qa {
namespace {

inline uint32_t Px(TColor c) { return ColorToPixel(ResolveColor(c)); }

// Lines as the text breaks them, unbounded: no width or height, no
// ellipsis, left aligned (one paragraph when `single_paragraph`).
void SetUnboundedLines(PangoLayout* layout, bool single_paragraph) {
  pango_layout_set_single_paragraph_mode(layout, single_paragraph);
  pango_layout_set_width(layout, -1);
  pango_layout_set_height(layout, -1);
  pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
}

// Sets a layout's text; invalid UTF-8 is mended first (the shaper would
// complain about it on every call).
void SetLayoutText(PangoLayout* layout, std::string_view text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  } else {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    pango_layout_set_text(layout, valid, -1);
    g_free(valid);
  }
}

void SetSource(cairo_t* cr, TColor color) {
  TColor c = ResolveColor(color);
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// What a pen does to one pixel: copy its colour, or XOR a mask into the
// colour bits (XOR, NOT-XOR and NOT are all XORs with some mask; the alpha
// byte is never touched, so an opaque picture stays opaque).
struct PixelOp {
  bool copy = true;
  uint32_t value = 0;  // the pixel (copy) or the mask (xor)

  static PixelOp ForPen(const Pen& pen) {
    uint32_t rgb = Px(pen.color) & 0x00FFFFFFu;
    switch (pen.mode) {
      case PenMode::kCopy: return {true, Px(pen.color)};
      case PenMode::kXor: return {false, rgb};
      case PenMode::kNotXor: return {false, rgb ^ 0x00FFFFFFu};
      case PenMode::kNot: return {false, 0x00FFFFFFu};
    }
    return {true, Px(pen.color)};
  }
  static PixelOp Copy(TColor c) { return {true, Px(c)}; }

  void Apply(uint32_t& d) const { d = copy ? value : (d ^ value); }
  void Span(uint32_t* p, int n) const {
    if (copy) {
      std::fill_n(p, n, value);
    } else {
      for (int i = 0; i < n; ++i) p[i] ^= value;
    }
  }
};

// Pattern of a styled pen: pixels on, period (0 = solid).
void PenPattern(PenStyle style, int& on, int& period) {
  switch (style) {
    case PenStyle::kDot: on = 3; period = 6; return;
    case PenStyle::kDash: on = 18; period = 24; return;
    default: on = 0; period = 0; return;
  }
}

TRect Normalized(const TRect& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

}  // namespace

// ---- numbers without shaping ------------------------------------------------------

namespace {

// The characters numbers are written with. A text of these alone (the most
// of what lists and quote panels draw) is laid out by adding the advances
// Pango gives each of them in the face: no itemizing, line breaking or
// shaping per text.
constexpr std::string_view kNumberChars = "0123456789.,+-%:/ ";

// A glyph's coverage as Cairo composites it: 8-bit alpha, its top-left
// (left, top) from the glyph's origin rounded to a whole pixel.
struct GlyphMask {
  bool made = false;
  bool ok = false;  // false: Cairo draws this glyph itself
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> alpha;  // width * height, rows top down
};

// One face's glyphs for kNumberChars, as Pango shapes them. Usable only when
// Pango shapes every pair of them (and runs of three alike) as the single
// characters, at offset 0 and in the same font: then a text of them laid
// out by Pango is exactly the glyphs side by side.
struct NumberFace {
  bool usable = false;
  PangoFont* font = nullptr;                // referenced
  cairo_scaled_font_t* scaled = nullptr;    // referenced
  int height = 0;                           // the line's height, pixels
  double baseline = 0;                      // from the line's top, pixels
  std::array<int32_t, 128> glyph{};         // -1: not drawn this way
  std::array<int32_t, 128> advance{};       // Pango units
  std::array<GlyphMask, 128> masks{};       // made on first use

  NumberFace() { glyph.fill(-1); }
  NumberFace(const NumberFace&) = delete;
  NumberFace& operator=(const NumberFace&) = delete;
  ~NumberFace() {
    if (scaled) cairo_scaled_font_destroy(scaled);
    if (font) g_object_unref(font);
  }
};

// Cairo rounds each glyph's position to a whole pixel (its image surfaces
// round glyph positions) before it composites the glyph's image there.
int RoundGlyphPosition(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// Renders the glyph of character u once into an 8-bit surface, as Cairo
// renders it for any target, and keeps its coverage.
const GlyphMask& MaskOf(NumberFace& face, unsigned char u) {
  GlyphMask& m = face.masks[u];
  if (m.made) return m;
  m.made = true;
  cairo_glyph_t g{static_cast<unsigned long>(face.glyph[u]), 0, 0};
  cairo_text_extents_t ext;
  cairo_scaled_font_glyph_extents(face.scaled, &g, 1, &ext);
  if (cairo_scaled_font_status(face.scaled) != CAIRO_STATUS_SUCCESS) return m;
  // The ink box with a margin for the antialiased edge.
  constexpr int kMargin = 3;
  const int x0 = static_cast<int>(std::floor(ext.x_bearing)) - kMargin;
  const int y0 = static_cast<int>(std::floor(ext.y_bearing)) - kMargin;
  const int x1 = static_cast<int>(std::ceil(ext.x_bearing + ext.width)) + kMargin;
  const int y1 = static_cast<int>(std::ceil(ext.y_bearing + ext.height)) + kMargin;
  if (x1 - x0 > 512 || y1 - y0 > 512) return m;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, x1 - x0, y1 - y0);
  cairo_t* cr = cairo_create(s);
  cairo_set_scaled_font(cr, face.scaled);
  cairo_set_source_rgb(cr, 0, 0, 0);
  g.x = -x0;
  g.y = -y0;
  cairo_show_glyphs(cr, &g, 1);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    m.left = x0;
    m.top = y0;
    m.width = x1 - x0;
    m.height = y1 - y0;
    m.alpha.resize(static_cast<size_t>(m.width) * static_cast<size_t>(m.height));
    for (int y = 0; y < m.height; ++y) {
      std::copy_n(data + static_cast<size_t>(y) * static_cast<size_t>(stride), m.width,
                  m.alpha.begin() + static_cast<ptrdiff_t>(y) * m.width);
    }
    // A glyph inked up to the margin may reach past it: Cairo draws it.
    auto inked = [](const uint8_t* from, const uint8_t* to) {
      return std::any_of(from, to, [](uint8_t a) { return a != 0; });
    };
    bool edge = false;
    for (int y = 0; y < m.height && !edge; ++y) {
      const uint8_t* row = m.alpha.data() + static_cast<size_t>(y) * static_cast<size_t>(m.width);
      edge = row[0] != 0 || row[m.width - 1] != 0 || ((y == 0 || y == m.height - 1) && inked(row, row + m.width));
    }
    m.ok = !edge;
    // Kept to its inked pixels (none for a blank).
    int ix0 = m.width, iy0 = m.height, ix1 = 0, iy1 = 0;
    for (int y = 0; y < m.height; ++y) {
      for (int x = 0; x < m.width; ++x) {
        if (m.alpha[static_cast<size_t>(y) * static_cast<size_t>(m.width) + static_cast<size_t>(x)] == 0) continue;
        ix0 = std::min(ix0, x);
        iy0 = std::min(iy0, y);
        ix1 = std::max(ix1, x + 1);
        iy1 = std::max(iy1, y + 1);
      }
    }
    if (ix1 <= ix0) ix0 = iy0 = ix1 = iy1 = 0;
    std::vector<uint8_t> ink(static_cast<size_t>(ix1 - ix0) * static_cast<size_t>(iy1 - iy0));
    for (int y = iy0; y < iy1; ++y) {
      std::copy_n(m.alpha.begin() + static_cast<ptrdiff_t>(y) * m.width + ix0, ix1 - ix0,
                  ink.begin() + static_cast<ptrdiff_t>(y - iy0) * (ix1 - ix0));
    }
    m.alpha = std::move(ink);
    m.left += ix0;
    m.top += iy0;
    m.width = ix1 - ix0;
    m.height = iy1 - iy0;
  }
  cairo_surface_destroy(s);
  return m;
}

// x * a / 255 per 8-bit channel, rounded as pixman does.
inline uint32_t MulChannels(uint32_t x, uint32_t a) {
  uint32_t lo = (x & 0x00FF00FFu) * a + 0x00800080u;
  lo = ((lo + ((lo >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t hi = ((x >> 8) & 0x00FF00FFu) * a + 0x00800080u;
  hi = (hi + ((hi >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
  return lo | hi;
}

// x + y per 8-bit channel, saturated.
inline uint32_t AddChannels(uint32_t x, uint32_t y) {
  uint32_t lo = (x & 0x00FF00FFu) + (y & 0x00FF00FFu);
  lo |= 0x01000100u - ((lo >> 8) & 0x00010001u);
  uint32_t hi = ((x >> 8) & 0x00FF00FFu) + ((y >> 8) & 0x00FF00FFu);
  hi |= 0x01000100u - ((hi >> 8) & 0x00010001u);
  return (lo & 0x00FF00FFu) | ((hi & 0x00FF00FFu) << 8);
}

// An opaque colour through coverage m over a premultiplied pixel, to the
// bit as pixman's OVER of a solid source through an 8-bit mask gives it.
inline uint32_t OverCoverage(uint32_t src, uint32_t m, uint32_t dst) {
  if (m == 0xFF) return src;
  const uint32_t s = MulChannels(src, m);
  return AddChannels(MulChannels(dst, 0xFF - (s >> 24)), s);
}

// The one run of a one-line layout, or null.
const PangoGlyphItem* SingleRun(PangoLayout* layout) {
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  if (line == nullptr || line->runs == nullptr || line->runs->next != nullptr) return nullptr;
  return static_cast<const PangoGlyphItem*>(line->runs->data);
}

// Measures kNumberChars in probe's font and checks Pango lays pairs of them
// out as the single characters.
void BuildNumberFace(PangoLayout* probe, NumberFace& face) {
  pango_layout_set_text(probe, "0", 1);
  const PangoGlyphItem* zero = SingleRun(probe);
  if (zero == nullptr || zero->item->analysis.font == nullptr) return;
  PangoFont* font = zero->item->analysis.font;
  int w = 0, h = 0;
  pango_layout_get_pixel_size(probe, &w, &h);
  face.height = h;
  face.baseline = pango_layout_get_baseline(probe) / double(PANGO_SCALE);
  face.font = PANGO_FONT(g_object_ref(font));
  for (char ch : kNumberChars) {
    pango_layout_set_text(probe, &ch, 1);
    const PangoGlyphItem* run = SingleRun(probe);
    if (run == nullptr || run->item->analysis.font != face.font || run->glyphs->num_glyphs != 1) continue;
    const PangoGlyphInfo& g = run->glyphs->glyphs[0];
    if ((g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0 || g.glyph == PANGO_GLYPH_EMPTY || g.geometry.x_offset != 0 ||
        g.geometry.y_offset != 0 || g.geometry.width < 0) {
      continue;
    }
    pango_layout_get_pixel_size(probe, &w, &h);
    if (h != face.height || pango_layout_get_baseline(probe) / double(PANGO_SCALE) != face.baseline) continue;
    const auto c = static_cast<unsigned char>(ch);
    face.glyph[c] = static_cast<int32_t>(g.glyph);
    face.advance[c] = g.geometry.width;
  }
  // Every ordered pair, and runs of three alike: kerning or a ligature
  // among them leaves the face unusable.
  std::string all;
  for (char a : kNumberChars) {
    if (face.glyph[static_cast<unsigned char>(a)] < 0) continue;
    for (char b : kNumberChars) {
      if (face.glyph[static_cast<unsigned char>(b)] < 0) continue;
      all += a;
      all += b;
    }
    all.append(3, a);
  }
  if (all.empty()) return;
  pango_layout_set_text(probe, all.data(), static_cast<int>(all.size()));
  PangoLayoutLine* line = pango_layout_get_line_readonly(probe, 0);
  if (line == nullptr || pango_layout_get_line_count(probe) != 1) return;
  int64_t sum = 0;
  for (GSList* r = line->runs; r != nullptr; r = r->next) {
    const auto* run = static_cast<const PangoGlyphItem*>(r->data);
    if (run->item->analysis.font != face.font) return;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
      const PangoGlyphInfo& g = run->glyphs->glyphs[i];
      const size_t at = static_cast<size_t>(run->item->offset + run->glyphs->log_clusters[i]);
      const auto c = static_cast<unsigned char>(all[at]);
      if (static_cast<int32_t>(g.glyph) != face.glyph[c] || g.geometry.width != face.advance[c] ||
          g.geometry.x_offset != 0 || g.geometry.y_offset != 0) {
        return;
      }
    }
  }
  for (char ch : all) sum += face.advance[static_cast<unsigned char>(ch)];
  int glyphs = 0;
  for (GSList* r = line->runs; r != nullptr; r = r->next) {
    glyphs += static_cast<const PangoGlyphItem*>(r->data)->glyphs->num_glyphs;
  }
  if (glyphs != static_cast<int>(all.size())) return;
  PangoRectangle logical;
  pango_layout_get_extents(probe, nullptr, &logical);
  if (logical.x != 0 || logical.width != sum) return;
  cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(face.font));
  if (scaled == nullptr || cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) return;
  face.scaled = cairo_scaled_font_reference(scaled);
  face.usable = true;
}

}  // namespace

struct CairoCanvas::Impl {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PangoLayout* layout = nullptr;
  uint32_t* bits = nullptr;
  int w = 0;
  int h = 0;
  uint32_t applied_clip = 0;
  uint32_t applied_font = 0;
  bool custom_attrs = false;  // DrawText set a mnemonic underline
  // The layout's text as last given (painters measure a text, then draw
  // it: the second time the layout keeps its lines).
  std::string text_now;
  bool text_set = false;
  // The number face of the applied font (null: not looked up yet for it),
  // and whether the last measured text is drawn from it.
  NumberFace* number_face = nullptr;
  uint32_t number_face_font = 0;
  bool measured_number = false;
  // One-line texts laid out in a font (its key, then the text), kept so a
  // text measured and drawn again (a list's names at every repaint, a
  // panel's labels) is not shaped again; `shown` is the one last measured.
  static constexpr size_t kMaxKeptLayouts = 512;
  std::string font_key;
  std::string kept_key;  // scratch
  std::unordered_map<std::string, PangoLayout*> kept;
  PangoLayout* shown = nullptr;

  ~Impl() { Release(); }

  void DropKeptLayouts() {
    for (auto& [key, l] : kept) g_object_unref(l);
    kept.clear();
    shown = nullptr;
  }

  // The kept layout of text in the applied font (SyncFont first), made as
  // SetText would lay the shared layout out for one line.
  PangoLayout* KeptLayout(std::string_view text) {
    kept_key.assign(font_key);
    kept_key += '\0';
    kept_key.append(text);
    auto it = kept.find(kept_key);
    if (it != kept.end()) return it->second;
    if (kept.size() >= kMaxKeptLayouts) DropKeptLayouts();
    PangoLayout* l = pango_layout_new(pango_layout_get_context(layout));
    pango_layout_set_font_description(l, pango_layout_get_font_description(layout));
    pango_layout_set_attributes(l, pango_layout_get_attributes(layout));
    SetLayoutText(l, text);
    SetUnboundedLines(l, true);
    kept.emplace(kept_key, l);
    return l;
  }

  void Release() {
    DropKeptLayouts();
    if (layout) g_object_unref(layout);
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
    layout = nullptr;
    cr = nullptr;
    surface = nullptr;
  }

  void Bind(TBitmap& bmp) {
    Release();
    w = bmp.Width();
    h = bmp.Height();
    bits = bmp.Bits();
    if (bmp.Empty()) {
      // No pixels: a scratch surface keeps text measuring working.
      w = h = 0;
      bits = nullptr;
      surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    } else {
      surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bits), CAIRO_FORMAT_ARGB32, w,
                                                    h, w * 4);
    }
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    layout = pango_cairo_create_layout(cr);
    PangoContext* ctx = pango_layout_get_context(layout);
    pango_cairo_context_set_resolution(ctx, 96.0);
    cairo_font_options_t* opts = cairo_font_options_create();
    cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(ctx, opts);
    cairo_font_options_destroy(opts);
    pango_layout_context_changed(layout);
    applied_clip = 0;
    applied_font = 0;
    custom_attrs = false;
    text_set = false;
    number_face = nullptr;
    number_face_font = 0;
    measured_number = false;
  }

  uint32_t* Row(int y) { return bits + size_t(y) * size_t(w); }

  // Fills r (device, right/bottom excluded) inside clip.
  void Fill(const TRect& r, const TRect& clip, const PixelOp& op) {
    TRect c = r.Intersect(clip);
    if (c.IsEmpty()) return;
    for (int y = c.top; y < c.bottom; ++y) op.Span(Row(y) + c.left, c.Width());
  }

  // A line from a to b (device), the end pixel left out unless include_end.
  // A pen wider than one pixel stamps a span across the line's minor axis.
  void Line(TPoint a, TPoint b, const TRect& clip, const PixelOp& op, int width, PenStyle style,
            bool include_end) {
    int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y);
    int steps = std::max(dx, dy) + (include_end ? 1 : 0);
    if (steps <= 0 || clip.IsEmpty()) return;
    int on = 0, period = 0;
    PenPattern(style, on, period);
    int wdt = std::max(1, width);
    int lo = (wdt - 1) / 2, hi = wdt / 2;
    int sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
    if (period == 0 && (dy == 0 || dx == 0)) {
      if (dy == 0) {  // horizontal: spans of rows
        int x0 = sx > 0 ? a.x : a.x - steps + 1;
        Fill({x0, a.y - lo, x0 + steps, a.y + hi + 1}, clip, op);
      } else {        // vertical: spans of columns
        int y0 = sy > 0 ? a.y : a.y - steps + 1;
        Fill({a.x - lo, y0, a.x + hi + 1, y0 + steps}, clip, op);
      }
      return;
    }
    bool x_major = dx >= dy;
    int major = x_major ? dx : dy, minor = x_major ? dy : dx;
    int err = 2 * minor - major;
    int x = a.x, y = a.y;
    for (int k = 0; k < steps; ++k) {
      if (period == 0 || k % period < on) {
        if (x_major) {
          if (x >= clip.left && x < clip.right) {
            int y0 = std::max(y - lo, clip.top), y1 = std::min(y + hi + 1, clip.bottom);
            for (int yy = y0; yy < y1; ++yy) op.Apply(Row(yy)[x]);
          }
        } else if (y >= clip.top && y < clip.bottom) {
          int x0 = std::max(x - lo, clip.left), x1 = std::min(x + hi + 1, clip.right);
          if (x1 > x0) op.Span(Row(y) + x0, x1 - x0);
        }
      }
      if (err > 0) {
        if (x_major) y += sy; else x += sx;
        err -= 2 * major;
      }
      err += 2 * minor;
      if (x_major) x += sx; else y += sy;
    }
  }

  void SyncClip(const Canvas& c) {
    if (applied_clip == c.ClipSerial()) return;
    const TRect& r = c.DeviceClip();
    cairo_reset_clip(cr);
    cairo_rectangle(cr, r.left, r.top, r.Width(), r.Height());
    cairo_clip(cr);
    applied_clip = c.ClipSerial();
  }

  void SetUnderline(bool whole, int start, int end) {
    PangoAttrList* list = nullptr;
    if (whole || start >= 0) {
      list = pango_attr_list_new();
      PangoAttribute* a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
      if (!whole) {
        a->start_index = static_cast<guint>(start);
        a->end_index = static_cast<guint>(end);
      }
      pango_attr_list_insert(list, a);
    }
    pango_layout_set_attributes(layout, list);
    if (list) pango_attr_list_unref(list);
  }

  void SyncFont(const Canvas& c) {
    if (applied_font != c.FontSerial()) {
      const Font& f = c.GetFont();
      PangoFontDescription* desc = pango_font_description_new();
      std::string families = FontFamilyList(f.name);
      pango_font_description_set_family(desc, families.c_str());
      pango_font_description_set_absolute_size(desc, std::max(1, f.height) * double(PANGO_SCALE));
      pango_font_description_set_weight(desc, f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
      pango_font_description_set_style(desc, f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
      pango_layout_set_font_description(layout, desc);
      pango_font_description_free(desc);
      SetUnderline(f.underline, -1, -1);
      applied_font = c.FontSerial();
      custom_attrs = false;
      font_key = families;
      font_key += '|';
      font_key += std::to_string(std::max(1, f.height));
      font_key += f.bold ? "|b" : "|";
      font_key += f.italic ? "i" : "";
      font_key += f.underline ? "u" : "";
    } else if (custom_attrs) {
      SetUnderline(c.GetFont().underline, -1, -1);
      custom_attrs = false;
    }
  }

  // Sets the layout's text (SetLayoutText).
  void SetText(std::string_view text, bool single_paragraph) {
    // The layout's setters below keep its lines when nothing changes; setting
    // the same text again would shape it anew.
    if (!text_set || text != text_now) {
      SetLayoutText(layout, text);
      text_now.assign(text);
      text_set = true;
    }
    SetUnboundedLines(layout, single_paragraph);
  }

  // Draws the shared layout, or the one given, with its top-left at (x, y),
  // clipped to clip.
  void ShowLayout(const Canvas& c, int x, int y, const TRect& clip, PangoLayout* which = nullptr) {
    if (clip.IsEmpty() || !bits) return;
    SyncClip(c);
    cairo_save(cr);
    if (clip != c.DeviceClip()) {
      cairo_rectangle(cr, clip.left, clip.top, clip.Width(), clip.Height());
      cairo_clip(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    SetSource(cr, c.GetFont().color);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, which != nullptr ? which : layout);
    cairo_restore(cr);
    cairo_surface_flush(surface);
  }

  // The number face of the canvas's font, built once per font and thread
  // (fonts and their maps are the thread's own); null when the font is
  // underlined or Pango lays numbers out otherwise.
  const NumberFace* NumberFaceOf(const Canvas& c) {
    SyncFont(c);
    if (number_face_font == c.FontSerial()) return number_face;
    number_face_font = c.FontSerial();
    number_face = nullptr;
    const Font& f = c.GetFont();
    if (f.underline) return nullptr;
    thread_local std::unordered_map<std::string, std::unique_ptr<NumberFace>> faces;
    std::string key = f.name;
    key += '|';
    key += std::to_string(f.height);
    key += f.bold ? "|b" : "|";
    key += f.italic ? "i" : "";
    auto& face = faces[key];
    if (face == nullptr) {
      face = std::make_unique<NumberFace>();
      PangoLayout* probe = pango_layout_new(pango_layout_get_context(layout));
      pango_layout_set_font_description(probe, pango_layout_get_font_description(layout));
      pango_layout_set_single_paragraph_mode(probe, true);
      BuildNumberFace(probe, *face);
      g_object_unref(probe);
    }
    if (face->usable) number_face = face.get();
    return number_face;
  }

  // The extent of text when it is a number the face lays out alone.
  bool MeasureNumber(const Canvas& c, std::string_view text, TSize& ext) {
    measured_number = false;
    if (text.empty() || text.size() > 64) return false;
    for (char ch : text) {
      if (static_cast<unsigned char>(ch) >= 128) return false;
    }
    const NumberFace* face = NumberFaceOf(c);
    if (face == nullptr) return false;
    int64_t sum = 0;
    for (char ch : text) {
      const auto u = static_cast<unsigned char>(ch);
      if (face->glyph[u] < 0) return false;
      sum += face->advance[u];
    }
    ext = {static_cast<int>((sum + PANGO_SCALE - 1) / PANGO_SCALE), face->height};
    measured_number = true;
    return true;
  }

  // Draws text, the number last measured, with its top-left at (x, y),
  // clipped to clip: the glyphs Pango would draw, where it would draw them.
  void ShowNumber(const Canvas& c, std::string_view text, int x, int y, const TRect& clip) {
    if (clip.IsEmpty() || !bits) return;
    SyncClip(c);
    std::array<cairo_glyph_t, 64> glyphs;
    const double base = y + number_face->baseline;
    int64_t pen = 0;
    int n = 0;
    for (char ch : text) {
      const auto u = static_cast<unsigned char>(ch);
      glyphs[static_cast<size_t>(n++)] = {static_cast<unsigned long>(number_face->glyph[u]),
                                          x + static_cast<double>(pen) / PANGO_SCALE, base};
      pen += number_face->advance[u];
    }
    if (BlendNumber(c, glyphs.data(), n, text, clip)) return;
    cairo_save(cr);
    if (clip != c.DeviceClip()) {
      cairo_rectangle(cr, clip.left, clip.top, clip.Width(), clip.Height());
      cairo_clip(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    SetSource(cr, c.GetFont().color);
    cairo_set_scaled_font(cr, number_face->scaled);
    cairo_show_glyphs(cr, glyphs.data(), n);
    cairo_restore(cr);
    cairo_surface_flush(surface);
  }

  // ShowNumber's glyphs blended by the canvas itself from their kept masks,
  // to the pixels Cairo gives: the font's colour goes over the pixels through
  // each glyph's coverage, or, where glyphs' boxes overlap, through their
  // coverage added up (saturated) into one mask, as pixman composites
  // glyphs. False, and nothing drawn, when a glyph's mask could not be kept.
  bool BlendNumber(const Canvas& c, const cairo_glyph_t* glyphs, int n, std::string_view text, const TRect& clip) {
    NumberFace& face = *number_face;
    int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    std::array<const GlyphMask*, 64> masks;
    std::array<TPoint, 64> at;
    for (int i = 0; i < n; ++i) {
      const GlyphMask& m = MaskOf(face, static_cast<unsigned char>(text[static_cast<size_t>(i)]));
      if (!m.ok) return false;
      masks[static_cast<size_t>(i)] = &m;
      at[static_cast<size_t>(i)] = {RoundGlyphPosition(glyphs[i].x) + m.left, RoundGlyphPosition(glyphs[i].y) + m.top};
      left = std::min(left, at[static_cast<size_t>(i)].x);
      top = std::min(top, at[static_cast<size_t>(i)].y);
      right = std::max(right, at[static_cast<size_t>(i)].x + m.width);
      bottom = std::max(bottom, at[static_cast<size_t>(i)].y + m.height);
    }
    if (n == 0) return true;
    const TRect limit = clip.Intersect(c.DeviceClip()).Intersect({0, 0, w, h});
    const TRect box = TRect{left, top, right, bottom}.Intersect(limit);
    if (box.IsEmpty()) return true;
    const uint32_t src = 0xFF000000u | (Px(c.GetFont().color) & 0x00FFFFFFu);
    // Glyphs whose boxes do not overlap go over the pixels one by one: their
    // sum of coverage is each one's own.
    bool overlap = false;
    int inked_right = INT32_MIN;  // right edge of the inked boxes so far
    for (int i = 0; i < n && !overlap; ++i) {
      const GlyphMask& m = *masks[static_cast<size_t>(i)];
      if (m.width == 0 || m.height == 0) continue;
      overlap = at[static_cast<size_t>(i)].x < inked_right;
      inked_right = std::max(inked_right, at[static_cast<size_t>(i)].x + m.width);
    }
    if (!overlap) {
      for (int i = 0; i < n; ++i) {
        const GlyphMask& m = *masks[static_cast<size_t>(i)];
        const TPoint p = at[static_cast<size_t>(i)];
        const int y0 = std::max(limit.top, p.y), y1 = std::min(limit.bottom, p.y + m.height);
        const int x0 = std::max(limit.left, p.x), x1 = std::min(limit.right, p.x + m.width);
        for (int y = y0; y < y1; ++y) {
          const uint8_t* cov =
              m.alpha.data() + static_cast<size_t>(y - p.y) * static_cast<size_t>(m.width) + (x0 - p.x);
          uint32_t* px = Row(y) + x0;
          for (int x = x0; x < x1; ++x, ++cov, ++px) {
            if (*cov != 0) *px = OverCoverage(src, *cov, *px);
          }
        }
      }
      return true;
    }
    const int bw = box.Width();
    thread_local std::vector<uint8_t> cover;
    cover.assign(static_cast<size_t>(bw) * static_cast<size_t>(box.Height()), 0);
    for (int i = 0; i < n; ++i) {
      const GlyphMask& m = *masks[static_cast<size_t>(i)];
      const TPoint p = at[static_cast<size_t>(i)];
      const int y0 = std::max(box.top, p.y), y1 = std::min(box.bottom, p.y + m.height);
      const int x0 = std::max(box.left, p.x), x1 = std::min(box.right, p.x + m.width);
      for (int y = y0; y < y1; ++y) {
        const uint8_t* from = m.alpha.data() + static_cast<size_t>(y - p.y) * static_cast<size_t>(m.width) + (x0 - p.x);
        uint8_t* to = cover.data() + static_cast<size_t>(y - box.top) * static_cast<size_t>(bw) + (x0 - box.left);
        for (int x = x0; x < x1; ++x, ++from, ++to) *to = static_cast<uint8_t>(std::min(255, *to + *from));
      }
    }
    for (int y = box.top; y < box.bottom; ++y) {
      const uint8_t* m = cover.data() + static_cast<size_t>(y - box.top) * static_cast<size_t>(bw);
      uint32_t* px = Row(y) + box.left;
      for (int x = 0; x < bw; ++x) {
        if (m[x] != 0) px[x] = OverCoverage(src, m[x], px[x]);
      }
    }
    return true;
  }

  // Stable metrics: one block per visible character of a single line.
  void StableLine(std::string_view text, int x, int y, int height, const TRect& clip, const PixelOp& op) {
    int line = StableLineHeight(height);
    long half = 0;
    for (size_t i = 0; i < text.size();) {
      char32_t ch = NextUtf8Char(text, i);
      int x0 = x + static_cast<int>(half / 2);
      half += ch < 0x1100 ? height : 2L * height;
      int x1 = x + static_cast<int>(half / 2);
      if (ch == ' ' || ch == '\t' || ch == 0x3000) continue;
      if (x1 - x0 >= 3) ++x0, --x1;
      Fill({x0, y + line / 6, std::max(x1, x0 + 1), y + line - line / 6}, clip, op);
    }
  }
};

// ---- text marks ------------------------------------------------------------------

namespace {

std::atomic<bool> g_keep_text_marks{false};

// The canvases that keep marks, by their bitmap (bitmaps may be drawn on
// other threads than the GUI thread).
std::mutex& MarksMutex() {
  static std::mutex mu;
  return mu;
}
std::unordered_map<const TBitmap*, const CairoCanvas*>& MarkedCanvases() {
  static std::unordered_map<const TBitmap*, const CairoCanvas*> all;
  return all;
}

TPoint Centre(const TRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

bool Holds(const TRect& r, TPoint p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

void SetKeepTextMarks(bool on) { g_keep_text_marks.store(on, std::memory_order_relaxed); }

bool KeepTextMarks() { return g_keep_text_marks.load(std::memory_order_relaxed); }

std::vector<TextMark> BitmapTextMarks(const TBitmap& picture) {
  std::lock_guard<std::mutex> lock(MarksMutex());
  auto it = MarkedCanvases().find(&picture);
  return it == MarkedCanvases().end() ? std::vector<TextMark>{} : it->second->TextMarks();
}

void CairoCanvas::MarkText(const TRect& device, const TRect& device_clip, std::string_view text) {
  // A text with no pixel inside the clip shows nothing; a blank one is no
  // text.
  if (device.IsEmpty() || device.Intersect(device_clip).IsEmpty()) return;
  if (text.find_first_not_of(" \t") == std::string_view::npos) return;
  std::lock_guard<std::mutex> lock(MarksMutex());
  for (TextMark& m : marks_) {
    if (m.rect == device) {  // drawn again on the same place
      m.text.assign(text);
      return;
    }
  }
  marks_.push_back({device, std::string(text)});
}

void CairoCanvas::TakeTextMarksOf(const TBitmap& source) {
  if (!registered_) return;
  std::vector<TextMark> marks = BitmapTextMarks(source);
  std::lock_guard<std::mutex> lock(MarksMutex());
  marks_ = std::move(marks);
}

void CairoCanvas::CoverTextMarks(const TRect& device) {
  if (marks_.empty() || device.IsEmpty()) return;
  std::lock_guard<std::mutex> lock(MarksMutex());
  std::erase_if(marks_, [&](const TextMark& m) { return Holds(device, Centre(m.rect)); });
}

void CairoCanvas::MarkPicture(const TRect& d, const TBitmap& picture, const TRect& src, bool opaque) {
  const TRect shown = d.Intersect(DeviceClip());
  if (shown.IsEmpty() || src.Width() <= 0 || src.Height() <= 0) return;
  if (opaque) CoverTextMarks(shown);
  // Their picture's coordinates, mapped through src onto d.
  auto map_x = [&](int x) { return d.left + (x - src.left) * d.Width() / src.Width(); };
  auto map_y = [&](int y) { return d.top + (y - src.top) * d.Height() / src.Height(); };
  for (const TextMark& m : BitmapTextMarks(picture)) {
    const TRect mapped{map_x(m.rect.left), map_y(m.rect.top), map_x(m.rect.right), map_y(m.rect.bottom)};
    if (Holds(shown, Centre(mapped))) MarkText(mapped, shown, m.text);
  }
}

CairoCanvas::CairoCanvas(TBitmap& target) : target_(target), impl_(std::make_unique<Impl>()) {
  Rebind();
  if (KeepTextMarks()) {
    std::lock_guard<std::mutex> lock(MarksMutex());
    MarkedCanvases()[&target_] = this;
    registered_ = true;
  }
}

CairoCanvas::~CairoCanvas() {
  if (registered_) {
    std::lock_guard<std::mutex> lock(MarksMutex());
    auto it = MarkedCanvases().find(&target_);
    if (it != MarkedCanvases().end() && it->second == this) MarkedCanvases().erase(it);
  }
}

void CairoCanvas::Rebind() {
  impl_->Bind(target_);
  SetSurfaceSize({impl_->w, impl_->h});
  if (!marks_.empty()) {
    // Kept pixels keep their texts.
    const TRect kept{0, 0, impl_->w, impl_->h};
    std::lock_guard<std::mutex> lock(MarksMutex());
    std::erase_if(marks_, [&](const TextMark& m) { return !Holds(kept, Centre(m.rect)); });
  }
}

bool CairoCanvas::SaveToPng(const std::string& path) const { return target_.SaveToPng(path); }

void CairoCanvas::DoLine(TPoint from, TPoint to) {
  const Pen& pen = GetPen();
  if (pen.style == PenStyle::kClear || !impl_->bits) return;
  TPoint o = Origin();
  impl_->Line({from.x + o.x, from.y + o.y}, {to.x + o.x, to.y + o.y}, DeviceClip(), PixelOp::ForPen(pen), pen.width,
              pen.style, false);
}

void CairoCanvas::DoPolyline(std::span<const TPoint> points) {
  const Pen& pen = GetPen();
  if (pen.style == PenStyle::kClear || !impl_->bits || points.size() < 2) return;
  TPoint o = Origin();
  PixelOp op = PixelOp::ForPen(pen);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    impl_->Line({points[i].x + o.x, points[i].y + o.y}, {points[i + 1].x + o.x, points[i + 1].y + o.y}, DeviceClip(),
                op, pen.width, pen.style, false);
  }
}

void CairoCanvas::DoPolygon(std::span<const TPoint> points) {
  if (!impl_->bits || points.size() < 2) return;
  TPoint o = Origin();
  const Brush& brush = GetBrush();
  if (brush.style == BrushStyle::kSolid && points.size() >= 3) {
    cairo_t* cr = impl_->cr;
    impl_->SyncClip(*this);
    cairo_new_path(cr);
    // Pixel centres inside the outline are filled, so the right and bottom
    // edges stay out as with rectangles.
    cairo_move_to(cr, points[0].x + o.x, points[0].y + o.y);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr, points[i].x + o.x, points[i].y + o.y);
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    SetSource(cr, brush.color);
    cairo_fill(cr);
    cairo_surface_flush(impl_->surface);
  }
  const Pen& pen = GetPen();
  if (pen.style == PenStyle::kClear) return;
  PixelOp op = PixelOp::ForPen(pen);
  for (size_t i = 0; i < points.size(); ++i) {
    const TPoint& a = points[i];
    const TPoint& b = points[(i + 1) % points.size()];
    impl_->Line({a.x + o.x, a.y + o.y}, {b.x + o.x, b.y + o.y}, DeviceClip(), op, pen.width, pen.style, false);
  }
}

void CairoCanvas::DoFillRect(const TRect& r) {
  const Brush& brush = GetBrush();
  if (brush.style != BrushStyle::kSolid || !impl_->bits) return;
  TPoint o = Origin();
  impl_->Fill(r.Offset(o.x, o.y), DeviceClip(), PixelOp::Copy(brush.color));
  if (!marks_.empty()) CoverTextMarks(Normalized(r).Offset(o.x, o.y).Intersect(DeviceClip()));
}

void CairoCanvas::DoFrameRect(const TRect& r) {
  const Brush& brush = GetBrush();
  if (brush.style != BrushStyle::kSolid || !impl_->bits || r.IsEmpty()) return;
  TPoint o = Origin();
  TRect d = r.Offset(o.x, o.y);
  PixelOp op = PixelOp::Copy(brush.color);
  const TRect& clip = DeviceClip();
  impl_->Fill({d.left, d.top, d.right, d.top + 1}, clip, op);
  impl_->Fill({d.left, d.bottom - 1, d.right, d.bottom}, clip, op);
  impl_->Fill({d.left, d.top + 1, d.left + 1, d.bottom - 1}, clip, op);
  impl_->Fill({d.right - 1, d.top + 1, d.right, d.bottom - 1}, clip, op);
}

void CairoCanvas::DoRectangle(const TRect& rect) {
  if (!impl_->bits) return;
  TPoint o = Origin();
  TRect d = Normalized(rect).Offset(o.x, o.y);
  if (d.IsEmpty()) return;
  const Pen& pen = GetPen();
  const Brush& brush = GetBrush();
  const TRect& clip = DeviceClip();
  bool outline = pen.style != PenStyle::kClear;
  if (brush.style == BrushStyle::kSolid) {
    impl_->Fill(outline ? d.Inflate(-1, -1) : d, clip, PixelOp::Copy(brush.color));
    if (!marks_.empty()) CoverTextMarks(d.Intersect(clip));
  }
  if (!outline) return;
  PixelOp op = PixelOp::ForPen(pen);
  int r = d.right - 1, b = d.bottom - 1;
  if (d.Width() == 1 || d.Height() == 1) {
    impl_->Line({d.left, d.top}, {r, b}, clip, op, pen.width, pen.style, true);
    return;
  }
  // A closed loop of four lines, each without its end pixel: every border
  // pixel is drawn once, so an XOR rectangle drawn twice disappears.
  impl_->Line({d.left, d.top}, {r, d.top}, clip, op, pen.width, pen.style, false);
  impl_->Line({r, d.top}, {r, b}, clip, op, pen.width, pen.style, false);
  impl_->Line({r, b}, {d.left, b}, clip, op, pen.width, pen.style, false);
  impl_->Line({d.left, b}, {d.left, d.top}, clip, op, pen.width, pen.style, false);
}

void CairoCanvas::DoEllipse(const TRect& rect) {
  if (!impl_->bits) return;
  TPoint o = Origin();
  TRect d = Normalized(rect).Offset(o.x, o.y);
  if (d.IsEmpty()) return;
  cairo_t* cr = impl_->cr;
  impl_->SyncClip(*this);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  double cx = (d.left + d.right) / 2.0, cy = (d.top + d.bottom) / 2.0;
  auto path = [&](double inset) {
    double rx = d.Width() / 2.0 - inset, ry = d.Height() / 2.0 - inset;
    cairo_new_path(cr);
    if (rx <= 0 || ry <= 0) return false;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    return true;
  };
  const Brush& brush = GetBrush();
  if (brush.style == BrushStyle::kSolid && path(0)) {
    SetSource(cr, brush.color);
    cairo_fill(cr);
  }
  const Pen& pen = GetPen();
  if (pen.style != PenStyle::kClear) {
    // The outline is drawn in copy mode whatever the pen mode.
    int width = std::max(1, pen.width);
    if (path(width / 2.0)) {
      SetSource(cr, pen.color);
      cairo_set_line_width(cr, width);
      cairo_stroke(cr);
    }
  }
  cairo_new_path(cr);
  cairo_surface_flush(impl_->surface);
}

void CairoCanvas::DoAlphaFill(const TRect& r, TColor color, uint8_t alpha) {
  if (!impl_->bits || alpha == 0) return;
  TPoint o = Origin();
  TRect c = r.Offset(o.x, o.y).Intersect(DeviceClip());
  if (c.IsEmpty()) return;
  if (alpha == 255) {
    impl_->Fill(c, c, PixelOp::Copy(color));
    return;
  }
  TColor rgb = ResolveColor(color);
  const uint32_t a = alpha, na = 255 - alpha;
  const uint32_t cr = GetRValue(rgb) * a + 127, cg = GetGValue(rgb) * a + 127, cb = GetBValue(rgb) * a + 127;
  for (int y = c.top; y < c.bottom; ++y) {
    uint32_t* p = impl_->Row(y);
    for (int x = c.left; x < c.right; ++x) {
      uint32_t d = p[x];
      uint32_t nr = (cr + ((d >> 16) & 0xFF) * na) / 255;
      uint32_t ng = (cg + ((d >> 8) & 0xFF) * na) / 255;
      uint32_t nb = (cb + (d & 0xFF) * na) / 255;
      p[x] = (d & 0xFF000000u) | (nr << 16) | (ng << 8) | nb;
    }
  }
}

TColor CairoCanvas::DoGetPixel(int x, int y) const {
  TPoint o = Origin();
  x += o.x;
  y += o.y;
  if (!impl_->bits || x < 0 || y < 0 || x >= impl_->w || y >= impl_->h) return kColorNone;
  return PixelToColor(impl_->Row(y)[x]);
}

void CairoCanvas::DoSetPixel(int x, int y, TColor c) {
  TPoint o = Origin();
  TPoint d{x + o.x, y + o.y};
  if (!impl_->bits || !DeviceClip().Contains(d)) return;
  impl_->Row(d.y)[d.x] = Px(c);
}

TSize CairoCanvas::DoTextExtent(std::string_view text) const {
  const Font& f = GetFont();
  if (StableFontMetrics()) return StableTextExtent(text, f.height);
  TSize number;
  if (impl_->MeasureNumber(*this, text, number)) return number;
  impl_->SyncFont(*this);
  impl_->shown = impl_->KeptLayout(text);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(impl_->shown, &w, &h);
  return {w, h};
}

int CairoCanvas::DoTextOut(int x, int y, std::string_view text) {
  TPoint o = Origin();
  TSize ext = DoTextExtent(text);  // also leaves the text in the layout, or the number measured
  TRect cell = Bounds(x + o.x, y + o.y, ext.cx, ext.cy);
  const Brush& brush = GetBrush();
  if (brush.style == BrushStyle::kSolid) impl_->Fill(cell, DeviceClip(), PixelOp::Copy(brush.color));
  if (!impl_->bits) return ext.cx;
  if (StableFontMetrics()) {
    impl_->StableLine(text, cell.left, cell.top, GetFont().height, DeviceClip(), PixelOp::Copy(GetFont().color));
  } else if (impl_->measured_number) {
    impl_->ShowNumber(*this, text, cell.left, cell.top, DeviceClip());
  } else {
    impl_->ShowLayout(*this, cell.left, cell.top, DeviceClip(), impl_->shown);
  }
  if (registered_) MarkText(cell, DeviceClip(), text);
  return ext.cx;
}

void CairoCanvas::DoTextRect(const TRect& r, int x, int y, std::string_view text) {
  if (!impl_->bits) return;
  TPoint o = Origin();
  TRect clip = r.Offset(o.x, o.y).Intersect(DeviceClip());
  if (GetBrush().style == BrushStyle::kSolid) impl_->Fill(clip, clip, PixelOp::Copy(GetBrush().color));
  if (clip.IsEmpty()) return;
  if (registered_) {
    const TSize ext = DoTextExtent(text);
    MarkText(Bounds(x + o.x, y + o.y, ext.cx, ext.cy), clip, text);
  }
  if (StableFontMetrics()) {
    impl_->StableLine(text, x + o.x, y + o.y, GetFont().height, clip, PixelOp::Copy(GetFont().color));
    return;
  }
  DoTextExtent(text);
  if (impl_->measured_number) {
    impl_->ShowNumber(*this, text, x + o.x, y + o.y, clip);
  } else {
    impl_->ShowLayout(*this, x + o.x, y + o.y, clip, impl_->shown);
  }
}

namespace {

// Text without its '&' mnemonic markers: "&&" stays one '&', and the byte
// range of the character after a single '&' is returned for underlining.
std::string StripPrefix(std::string_view text, int& ul_start, int& ul_end) {
  std::string out;
  out.reserve(text.size());
  ul_start = ul_end = -1;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '&') {
      out += '&';
      ++i;
      continue;
    }
    if (i + 1 < text.size() && ul_start < 0) {
      ul_start = static_cast<int>(out.size());
      size_t j = i + 1;
      NextUtf8Char(text, j);
      ul_end = ul_start + static_cast<int>(j - (i + 1));
    }
  }
  return out;
}

}  // namespace

int CairoCanvas::DoDrawText(std::string_view text, TRect& r, uint32_t flags) {
  const bool single = flags & kDtSingleLine;
  const bool wrap = (flags & kDtWordBreak) && !single;
  const bool ellipsis = flags & kDtEndEllipsis;
  int ul_start = -1, ul_end = -1;
  std::string buf;
  if (!(flags & kDtNoPrefix) && text.find('&') != std::string_view::npos) {
    buf = StripPrefix(text, ul_start, ul_end);
    text = buf;
  }
  if (single && text.find_first_of("\r\n") != std::string_view::npos) {
    if (buf.empty()) buf.assign(text);
    std::replace(buf.begin(), buf.end(), '\r', ' ');
    std::replace(buf.begin(), buf.end(), '\n', ' ');
    text = buf;
  }
  const int width = std::max(0, r.Width());
  const Font& font = GetFont();
  const bool stable = StableFontMetrics();

  int lw = 0, lh = 0, lx = 0;
  bool pango_width = false;  // the layout aligns within width itself
  std::vector<std::string> lines;
  if (stable) {
    lines = StableTextLines(text, single, wrap, ellipsis, width, font.height);
    for (const std::string& l : lines) lw = std::max(lw, StableTextExtent(l, font.height).cx);
    lh = static_cast<int>(lines.size()) * StableLineHeight(font.height);
  } else {
    impl_->SyncFont(*this);
    impl_->SetText(text, single);
    if (ul_start >= 0) {
      impl_->SetUnderline(font.underline, ul_start, ul_end);
      impl_->custom_attrs = true;
    }
    PangoLayout* layout = impl_->layout;
    if (wrap || ellipsis) {
      pango_layout_set_width(layout, std::max(1, width) * PANGO_SCALE);
      pango_width = true;
      if (ellipsis) {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        if (wrap) pango_layout_set_height(layout, std::max(1, r.Height()) * PANGO_SCALE);
      }
    }
    // One line without a width is placed below (x); the layout's alignment
    // matters only for lines within a width or several lines, and setting it
    // would lay a measured text out again.
    if (pango_width || !single) {
      pango_layout_set_alignment(layout, (flags & kDtCenter)  ? PANGO_ALIGN_CENTER
                                         : (flags & kDtRight) ? PANGO_ALIGN_RIGHT
                                                              : PANGO_ALIGN_LEFT);
    }
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    lw = logical.width;
    lh = logical.height;
    lx = pango_width ? logical.x : 0;
  }

  if (flags & kDtCalcRect) {
    r.right = r.left + lw;
    r.bottom = r.top + lh;
    return lh;
  }

  // Where the text block goes.
  int x = r.left;
  if (!pango_width) {
    if (flags & kDtCenter) x = r.left + (width - lw) / 2;
    else if (flags & kDtRight) x = r.right - lw;
  }
  int y = r.top;
  if (single && (flags & kDtVCenter)) y = r.top + (r.Height() - lh) / 2;
  else if (single && (flags & kDtBottom)) y = r.bottom - lh;
  const int result = (single && (flags & (kDtVCenter | kDtBottom))) ? y - r.top + lh : lh;
  if (!impl_->bits) return result;

  TPoint o = Origin();
  TRect clip = DeviceClip();
  if (!(flags & kDtNoClip)) clip = clip.Intersect(r.Offset(o.x, o.y));
  if (GetBrush().style == BrushStyle::kSolid) {
    impl_->Fill(Bounds(x + lx + o.x, y + o.y, lw, lh), clip, PixelOp::Copy(GetBrush().color));
  }
  if (clip.IsEmpty()) return result;
  if (registered_) MarkText(Bounds(x + lx + o.x, y + o.y, lw, lh), clip, text);
  if (stable) {
    PixelOp op = PixelOp::Copy(font.color);
    int line_h = StableLineHeight(font.height);
    for (size_t i = 0; i < lines.size(); ++i) {
      int w = StableTextExtent(lines[i], font.height).cx;
      int lx0 = x;
      if (flags & kDtCenter) lx0 = x + (lw - w) / 2;
      else if (flags & kDtRight) lx0 = x + lw - w;
      impl_->StableLine(lines[i], lx0 + o.x, y + o.y + static_cast<int>(i) * line_h, font.height, clip, op);
    }
  } else {
    impl_->ShowLayout(*this, x + o.x, y + o.y, clip);
  }
  return result;
}

void CairoCanvas::DoDrawBitmap(const TRect& dest, const TBitmap& picture, const TRect& src, uint8_t opacity) {
  if (!impl_->bits || picture.Empty() || dest.IsEmpty() || src.IsEmpty() || opacity == 0) return;
  if (&picture == &target_) return;  // drawing a picture onto itself is not supported
  TPoint o = Origin();
  TRect d = dest.Offset(o.x, o.y);
  const TRect& clip = DeviceClip();
  TRect whole{0, 0, picture.Width(), picture.Height()};
  if (registered_) MarkPicture(d, picture, src, opacity == 255 && !picture.HasAlpha());
  if (d.Width() == src.Width() && d.Height() == src.Height() && opacity == 255 && !picture.HasAlpha() &&
      src.Intersect(whole) == src) {
    // Unscaled opaque copy: straight rows.
    TRect c = d.Intersect(clip);
    for (int y = c.top; y < c.bottom; ++y) {
      const uint32_t* s = picture.Bits() + size_t(src.top + y - d.top) * picture.Width() + (src.left + c.left - d.left);
      std::copy_n(s, c.Width(), impl_->Row(y) + c.left);
    }
    return;
  }
  cairo_t* cr = impl_->cr;
  impl_->SyncClip(*this);
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(picture.Bits())),
      picture.HasAlpha() ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, picture.Width(), picture.Height(),
      picture.Width() * 4);
  cairo_save(cr);
  cairo_rectangle(cr, d.left, d.top, d.Width(), d.Height());
  cairo_clip(cr);
  cairo_translate(cr, d.left, d.top);
  cairo_scale(cr, double(d.Width()) / src.Width(), double(d.Height()) / src.Height());
  cairo_set_source_surface(cr, s, -src.left, -src.top);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_paint_with_alpha(cr, opacity / 255.0);
  cairo_restore(cr);
  cairo_surface_destroy(s);
  cairo_surface_flush(impl_->surface);
}

}  // namespace qa

// ---- raster access (platform/gfx/Raster.h) ----------------------------------------

#include "platform/gfx/Raster.h"

namespace qa {

bool RasterOf(Canvas& canvas, TRasterAccess& out) {
  auto* cairo = dynamic_cast<CairoCanvas*>(&canvas);
  if (cairo == nullptr) return false;
  TBitmap& b = cairo->Target();
  if (b.Empty() || b.Bits() == nullptr) return false;
  out.bits = b.Bits();
  out.width = b.Width();
  out.height = b.Height();
  return true;
}

}  // namespace qa
