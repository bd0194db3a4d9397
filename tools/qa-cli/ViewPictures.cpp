// View kind "pictures [--signal POS,STATE,KINDS ...]": every picture and
// image-list entry of the picture window with its name, in the window's
// order, and the signal picture chosen for each --signal (STATE and KINDS
// decimal or 0x hex).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/StdControls.h"
#include "quote/FrmImage.h"
#include "tools/qa-cli/ViewKinds.h"

namespace qa::cli {
namespace {

// The limits checked while parsing match what the picture lookup takes: position at most 255,
// state 16 bits, kinds 32 bits. Position is an int here and is narrowed only at the call.
struct SignalAsk {
  int position;
  uint16_t state;
  uint32_t kinds;
};

// Splits the text at commas and needs exactly three whole numbers. out is written only after all
// three pass, so a refused text leaves it untouched.
bool ParseSignal(const std::string& text, SignalAsk& out) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Runs one step past the last character, so that the end of the text closes the final part like
  // a comma. "1,2" gives two parts and is refused; "1,,3" gives an empty middle part, on which
  // stoul throws.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',') {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  if (parts.size() != 3) return false;
  try {
    size_t used = 0;
    // Base 0 lets the prefix choose the base: 0x10 is 16, while a bare leading zero means octal,
    // so 010 is 8.
    const unsigned long p = std::stoul(parts[0], &used, 0);
    // stoul stops quietly at the first character it cannot use; comparing the used length refuses
    // "3x".
    if (used != parts[0].size() || p > 255) return false;
    const unsigned long s = std::stoul(parts[1], &used, 0);
    if (used != parts[1].size() || s > 0xFFFF) return false;
    const unsigned long k = std::stoul(parts[2], &used, 0);
    // Matters where unsigned long has 64 bits. Where it has 32, stoul throws on larger numbers and
    // the catch below refuses them.
    if (used != parts[2].size() || k > 0xFFFFFFFFul) return false;
    out = {static_cast<int>(p), static_cast<uint16_t>(s), static_cast<uint32_t>(k)};
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Does all lookups once in the constructor and stores the results twice: as text lines for the
// dump and as rows of bitmaps for painting. Neither output goes back to the picture window.
class PicturesView : public CliView {
 public:
  PicturesView(ViewBuildContext& ctx, std::vector<SignalAsk> asks) : asks_(std::move(asks)) {
    TFrmImage& pictures = GetFrmImage();
    TPaintBox& box = ctx.form.Add<TPaintBox>();
    box.SetAlign(TAlign::kClient);
    for (const FrmImageEntry& e : FrmImageTable()) {
      Row row{std::string(e.name), {}};
      if (e.list) {
        // A list that is not found still gets its line, with count and size 0, and a row with only
        // its name, so gaps show up in the dump.
        const TImageList* list = pictures.FindImageList(e.name);
        lines_.push_back("list " + std::string(e.name) + ' ' + std::to_string(list ? list->Count() : 0) + ' ' +
                         std::to_string(list ? list->Width() : 0) + ' ' + std::to_string(list ? list->Height() : 0));
        for (int i = 0; list != nullptr && i < list->Count(); ++i) row.pictures.push_back(*list->Get(i));
      } else {
        TImage* img = pictures.FindPicture(e.name);
        // A missing picture becomes an empty bitmap: it dumps as 0 0, and painting skips it but
        // keeps its place.
        const TBitmap pic = img != nullptr ? img->Bitmap() : TBitmap();
        lines_.push_back("picture " + std::string(e.name) + ' ' + std::to_string(pic.Width()) + ' ' +
                         std::to_string(pic.Height()));
        row.pictures.push_back(pic);
      }
      rows_.push_back(std::move(row));
    }
    for (const SignalAsk& a : asks_) {
      // Gives the name and index for the text line; the bitmap comes from GetSignalPicture below,
      // asked with the same three values.
      const SignalPictureRef ref = SignalPictureOf(static_cast<uint8_t>(a.position), a.state, a.kinds);
      const std::string name = ref.name.empty() ? "none" : std::string(ref.name);
      lines_.push_back("signal " + std::to_string(a.position) + ' ' + std::to_string(a.state) + ' ' +
                       std::to_string(a.kinds) + ' ' + name + ' ' + std::to_string(ref.index));
      std::unique_ptr<TBitmap> pic = pictures.GetSignalPicture(static_cast<uint8_t>(a.position), a.state, a.kinds);
      Row row{"signal " + std::to_string(a.position) + "," + std::to_string(a.state) + "," + std::to_string(a.kinds),
              {}};
      if (pic) row.pictures.push_back(*pic);
      rows_.push_back(std::move(row));
    }
    // The colours are copied out so the paint handler can hold them by value, as it runs long
    // after the constructor's ctx reference has ended.
    const TColor back = ctx.style.ImageBackColor;
    const TColor text = ctx.style.ContentFontColor1;
    box.SetOnPaint([this, back, text](TPaintBox& sender, Canvas& c) {
      c.SetBrushColor(back);
      c.FillRect(sender.ClientRect());
      c.SetBrushStyle(BrushStyle::kClear);
      c.SetFontColor(text);
      // One row per picture or list: the name, then its pictures 22 apart;
      // rows flow down and on into the next column of 480.
      constexpr int kColumnW = 480;
      constexpr int kNameW = 180;
      int x = 4;
      int y = 4;
      for (const Row& row : rows_) {
        // A row is as high as its tallest picture but at least 16, which leaves room for the name
        // when there are none.
        int h = 16;
        for (const TBitmap& p : row.pictures) h = std::max(h, p.Height());
        // With a height of 300, a row of 16 at y = 290 would end at 306, so it moves to the top of
        // the next column. The y > 4 test keeps a row taller than the box in the column it starts,
        // instead of leaving an empty one behind.
        if (y + h > sender.Height() && y > 4) {
          x += kColumnW;
          y = 4;
        }
        c.TextOut(x, y, row.name);
        int px = x + kNameW;
        for (const TBitmap& p : row.pictures) {
          if (!p.Empty()) c.Draw(px, y, p);
          // Narrow and empty pictures advance by 22, wider ones by their width plus 2, so a
          // picture 40 wide moves on by 42.
          px += std::max(p.Width(), 20) + 2;
        }
        y += h + 4;
      }
      // Undoes the clear brush set for the text, so the canvas is handed back with a solid one.
      c.SetBrushStyle(BrushStyle::kSolid);
    });
  }

  void Dump(std::ostream& out) const override {
    for (const std::string& l : lines_) out << l << '\n';
  }

 private:
  struct Row {
    std::string name;
    std::vector<TBitmap> pictures;
  };
  std::vector<SignalAsk> asks_;
  std::vector<std::string> lines_;
  std::vector<Row> rows_;
};

}  // namespace

std::unique_ptr<CliView> BuildPicturesView(ViewBuildContext& ctx, std::span<const std::string> args,
                                           std::string& error) {
  std::vector<SignalAsk> asks;
  for (size_t i = 0; i < args.size(); ++i) {
    SignalAsk a{};
    // The value is parsed before it is consumed; if it is malformed, i still points at --signal
    // and the message names that option.
    if (args[i] == "--signal" && i + 1 < args.size() && ParseSignal(args[i + 1], a)) {
      asks.push_back(a);
      ++i;
    } else {
      error = "unknown or malformed argument " + args[i] + " (--signal POS,STATE,KINDS)";
      return nullptr;
    }
  }
  return std::make_unique<PicturesView>(ctx, std::move(asks));
}

}  // namespace qa::cli
