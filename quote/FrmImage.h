// `TFrmImage`: the hidden picture-resource window "图片资源". It is never
// shown; it exists to hold the small pictures that charts, panels and the
// signal-picture table hand out. `GetFrmImage` makes it on first use (no
// owner, not shown). Pictures come from the program's own assets.
//
// Pictures so far: `imgJJDB`, the picture of signal type 114 (asset "JJDB");
// `imgZBSZ`, the indicator-parameter icon charts draw left of a pane (asset
// "ZBSZ").
// The views add the rest of the window's pictures.
//
// The picture table (FrmImageTable.cpp): every picture and image list of the
// window in its fixed order, each picture from the asset of its component
// name (a missing asset leaves a blank picture of the table's size and a
// log line); each image list holds 12 pictures of 20 x 20, cut from a strip.
// GetSignalPicture picks the real-time signal arrow for a position, state
// and kind and hands the caller a picture of its own.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Form.h"
#include "platform/gfx/ImageList.h"

namespace qa {

class TImage;

// One row of the picture table: a picture component or an image list.
struct FrmImageEntry {
  std::string_view name;  // component name
  std::string_view asset;
  bool list;              // an image list of 12 pictures of 20 x 20
  int width;              // picture size (the list's picture size)
  int height;
};
// The table, in the window's order.
const std::vector<FrmImageEntry>& FrmImageTable();

// Which picture GetSignalPicture gives: a picture component (index -1) or
// a picture of an image list; name empty for none.
struct SignalPictureRef {
  std::string_view name;
  int index = -1;
  bool operator==(const SignalPictureRef&) const = default;
};
// position 0 up blue, 1 up red, 2 down blue, 3 down red; state 0 or the
// multi-period state; kinds bit 0 line kind, bit 1 bar kind (line wins).
SignalPictureRef SignalPictureOf(uint8_t position, uint16_t state, uint32_t kinds);

class TFrmImage : public TForm {
 public:
  TFrmImage();
  ~TFrmImage() override;

  TImage& imgJJDB() { return *img_jjdb_; }
  TImage& imgZBSZ() { return *img_zbsz_; }

  // A picture component or image list of the table by name; nullptr when
  // there is none.
  // The table is loaded on the first of these calls.
  TImage* FindPicture(std::string_view name);
  const TImageList* FindImageList(std::string_view name);
  // The signal picture (SignalPictureOf) as a new picture the caller owns;
  // nullptr for none.
  std::unique_ptr<TBitmap> GetSignalPicture(uint8_t position, uint16_t state, uint32_t kinds);

 private:
  TImage& AddPicture(const char* name, const char* asset);
  // Makes the table's pictures and lists once (a picture component of the
  // same name made before is kept).
  void EnsurePictureTable();

  bool table_built_ = false;

  std::vector<std::pair<std::string_view, std::unique_ptr<TImageList>>> image_lists_;
  TImage* img_jjdb_ = nullptr;  // children of the form
  TImage* img_zbsz_ = nullptr;
};

// The process's picture window, made on first use.
TFrmImage& GetFrmImage();
// Frees it (program end; tests). The next call makes a new one.
void FreeFrmImage();

}  // namespace qa
