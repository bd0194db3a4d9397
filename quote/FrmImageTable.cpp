// The picture table of the picture window and the signal-picture choice.
#include <algorithm>

#include "core/Log.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/StdControls.h"
#include "quote/FrmImage.h"

namespace qa {
namespace {

// Also the length of kStateKeys, so an index from SignalPictureOf (0 to 11) names an existing
// picture once a list is padded to this count.
constexpr int kListCount = 12;
constexpr int kListPicture = 20;

// The state keys of the image-list pictures, by picture number.
constexpr uint16_t kStateKeys[kListCount] = {0, 16, 17, 32, 33, 64, 65, 128, 129, 256, 257, 1};

// Arrow pictures and lists by kind (0 line, 1 bar) and position.
constexpr std::string_view kArrowPictures[2][4] = {
    {"imgSSXH_XSJT_Blue_DIF", "imgSSXH_XSJT_RED_DIF", "imgSSXH_XXJT_Blue_DIF", "imgSSXH_XXJT_Red_DIF"},
    {"imgSSXH_XSJT_Blue_BAR", "imgSSXH_XSJT_RED_BAR", "imgSSXH_XXJT_Blue_BAR", "imgSSXH_XXJT_Red_BAR"}};
// These names must match FrmImageTable letter for letter, including the mixed "RED" and "Red",
// because the lookup compares exactly and gives nullptr otherwise.
constexpr std::string_view kArrowLists[2][4] = {
    {"ilSSXH_XSJT_Blue_DIF", "ilSSXH_XSJT_RED_DIF", "ilSSXH_XXJT_Blue_DIF", "ilSSXH_XXJT_Red_DIF"},
    {"ilSSXH_XSJT_Blue_BAR", "ilSSXH_XSJT_RED_BAR", "ilSSXH_XXJT_Blue_BAR", "ilSSXH_XXJT_Red_BAR"}};

// Cuts the strip into list-sized pictures, keeping their transparency (the
// list's own AddStrip draws them onto white).
void AddStripKeepingAlpha(TImageList& list, const TBitmap& strip) {
  const int w = list.Width();
  // Limits the copied rows to what both bitmaps have, so a strip lower than the list's pictures is
  // not read past its end.
  const int h = std::min(list.Height(), strip.Height());
  // Only whole pictures are cut: with a width of 20, a strip of 250 pixels gives 12 and the last
  // 10 pixels are dropped. The test w > 0 stops a zero width from looping forever.
  for (int i = 0; w > 0 && (i + 1) * w <= strip.Width(); ++i) {
    TBitmap one(w, list.Height());
    one.SetHasAlpha(strip.HasAlpha());
    for (int y = 0; y < h; ++y) {
      // Pixels lie row after row: for picture 3, row 2 of a strip 240 wide, the copy starts at 2 *
      // 240 + 3 * 20 = 540.
      const uint32_t* from = strip.Bits() + static_cast<size_t>(y) * strip.Width() + static_cast<size_t>(i) * w;
      std::copy(from, from + w, one.Bits() + static_cast<size_t>(y) * w);
    }
    list.Add(one);
  }
}

}  // namespace

// Built once and kept for the whole run. The names are views of string literals, so image_lists_
// can hold them without copying. An empty asset (imgJT) means a blank picture that is not logged
// as missing.
const std::vector<FrmImageEntry>& FrmImageTable() {
  static const std::vector<FrmImageEntry> table = {
      {"imgSSXH_XSJT_RED_DIF", "imgSSXH_XSJT_RED_DIF", false, 20, 20},
      {"imgSSXH_XXJT_Blue_DIF", "imgSSXH_XXJT_Blue_DIF", false, 20, 20},
      {"imgSSXH_XSJT_Blue_DIF", "imgSSXH_XSJT_Blue_DIF", false, 20, 20},
      {"imgSSXH_XXJT_Red_DIF", "imgSSXH_XXJT_Red_DIF", false, 20, 20},
      {"ilSSXH_XSJT_Blue_DIF", "ilSSXH_XSJT_Blue_DIF", true, 20, 20},
      {"ilSSXH_XSJT_RED_DIF", "ilSSXH_XSJT_RED_DIF", true, 20, 20},
      {"ilSSXH_XXJT_Blue_DIF", "ilSSXH_XXJT_Blue_DIF", true, 20, 20},
      {"ilSSXH_XXJT_Red_DIF", "ilSSXH_XXJT_Red_DIF", true, 20, 20},
      {"imgJT", "", false, 20, 20},
      {"SmillImage", "SmillImage", false, 20, 20},
      {"CryImage", "CryImage", false, 20, 20},
      {"imgSSXH_XSJT_RED_BAR", "imgSSXH_XSJT_RED_BAR", false, 20, 20},
      {"imgSSXH_XXJT_Blue_BAR", "imgSSXH_XXJT_Blue_BAR", false, 20, 20},
      {"imgSSXH_XSJT_Blue_BAR", "imgSSXH_XSJT_Blue_BAR", false, 20, 20},
      {"imgSSXH_XXJT_Red_BAR", "imgSSXH_XXJT_Red_BAR", false, 20, 20},
      {"ilSSXH_XSJT_RED_BAR", "ilSSXH_XSJT_RED_BAR", true, 20, 20},
      {"ilSSXH_XSJT_Blue_BAR", "ilSSXH_XSJT_Blue_BAR", true, 20, 20},
      {"ilSSXH_XXJT_Red_BAR", "ilSSXH_XXJT_Red_BAR", true, 20, 20},
      {"ilSSXH_XXJT_Blue_BAR", "ilSSXH_XXJT_Blue_BAR", true, 20, 20},
      {"imgMGZH", "imgMGZH", false, 56, 32},
      {"imgTSZH", "imgTSZH", false, 56, 27},
      {"imgHNT_MR", "imgHNT_MR", false, 25, 25},
      {"imgHNT_MC", "imgHNT_MC", false, 25, 25},
      {"imgFYSS", "imgFYSS", false, 19, 19},
      {"imgZBSZ", "ZBSZ", false, 35, 16},
      {"imgJJDB", "JJDB", false, 20, 20},
      {"imgDYWQ_LSAN", "imgDYWQ_LSAN", false, 20, 20},
      {"imgDYWQ_ZBWB_BZ", "imgDYWQ_ZBWB_BZ", false, 9, 10},
      {"imgHelp", "imgHelp", false, 10, 10},
      {"imgCFQ1", "imgCFQ1", false, 22, 63},
      {"imgCFQ2", "imgCFQ2", false, 22, 71},
      {"imgCFQ3", "imgCFQ3", false, 25, 85},
  };
  return table;
}

// Turns the arguments into a name and an index without touching the window. An empty name means no
// picture, index -1 a single arrow, and 0 or more a place in an image list.
SignalPictureRef SignalPictureOf(uint8_t position, uint16_t state, uint32_t kinds) {
  int kind;
  if (kinds & 0x1) kind = 0;
  else if (kinds & 0x2) kind = 1;
  else return {};
  if (position > 3) return {};
  if (state == 0) return {kArrowPictures[kind][position], -1};
  uint16_t key = 0;
  // The highest set bit from 8 down to 4 decides and lower ones are ignored; bit 0 then adds 1.
  // State 161 (128 + 32 + 1) gives key 128, then 129, which is index 8. State 1 gives key 1, index
  // 11; state 2 has none of these bits and gives key 0, index 0.
  for (int bit = 8; bit >= 4; --bit) {
    if (state & (1u << bit)) {
      key = static_cast<uint16_t>(1u << bit);
      break;
    }
  }
  if (state & 0x1) key = static_cast<uint16_t>(key + 1);
  const auto* it = std::find(std::begin(kStateKeys), std::end(kStateKeys), key);
  const int index = it == std::end(kStateKeys) ? 0 : static_cast<int>(it - std::begin(kStateKeys));
  return {kArrowLists[kind][position], index};
}

void TFrmImage::EnsurePictureTable() {
  if (table_built_) return;
  // Set before the loop because FindPicture, called below, enters this method again; with the flag
  // still false it would recurse without end.
  table_built_ = true;
  for (const FrmImageEntry& e : FrmImageTable()) {
    TBitmap loaded;
    const bool have = !e.asset.empty() && LoadResourceBitmap(e.asset, loaded);
    if (!have && !e.asset.empty()) {
      GetDebugLog().LogValue("TFrmImage", "picture " + std::string(e.asset) + " missing");
    }
    if (e.list) {
      auto list = std::make_unique<TImageList>(e.width, e.height);
      if (have) AddStripKeepingAlpha(*list, loaded);
      // Reports a strip of the wrong length. A short or missing one is then padded with blank
      // pictures, while surplus pictures stay in the list.
      if (list->Count() != kListCount) {
        GetDebugLog().LogValue("TFrmImage", "image list " + std::string(e.name) + " has " +
                                                std::to_string(list->Count()) + " pictures");
      }
      while (list->Count() < kListCount) list->Add(TBitmap(kListPicture, kListPicture));
      image_lists_.emplace_back(e.name, std::move(list));
      continue;
    }
    // Keeps the images the constructor added (imgJJDB and imgZBSZ), so img_jjdb_ and img_zbsz_
    // point to the same objects that a search by name finds.
    if (FindPicture(e.name) != nullptr) continue;  // made before
    TImage& img = Add<TImage>();
    img.SetName(std::string(e.name));
    img.SetAutoSize(true);
    if (have) {
      img.Bitmap() = std::move(loaded);
    } else {
      img.Bitmap().SetSize(e.width, e.height);
      img.Bitmap().Clear(kColorWhite);
    }
    img.PictureChanged();
  }
}

TImage* TFrmImage::FindPicture(std::string_view name) {
  EnsurePictureTable();
  for (int i = 0; i < ControlCount(); ++i) {
    // The first control with the name ends the search; if it is not a TImage, the cast gives
    // nullptr.
    if (Controls(i)->Name() == name) return dynamic_cast<TImage*>(Controls(i));
  }
  return nullptr;
}

// The form keeps ownership of the list, so the pointer is good only as long as the form lives.
const TImageList* TFrmImage::FindImageList(std::string_view name) {
  EnsurePictureTable();
  for (const auto& [n, list] : image_lists_) {
    if (n == name) return list.get();
  }
  return nullptr;
}

// Returns a copy, so the caller may change it or keep it after FreeFrmImage. When SignalPictureOf
// gives no name, it returns before the table is loaded.
std::unique_ptr<TBitmap> TFrmImage::GetSignalPicture(uint8_t position, uint16_t state, uint32_t kinds) {
  const SignalPictureRef ref = SignalPictureOf(position, state, kinds);
  if (ref.name.empty()) return nullptr;
  if (ref.index < 0) {
    TImage* img = FindPicture(ref.name);
    return img != nullptr ? std::make_unique<TBitmap>(img->Bitmap()) : nullptr;
  }
  const TImageList* list = FindImageList(ref.name);
  const TBitmap* pic = list != nullptr ? list->Get(ref.index) : nullptr;
  return pic != nullptr ? std::make_unique<TBitmap>(*pic) : nullptr;
}

}  // namespace qa
