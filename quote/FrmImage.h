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
// GUI thread only.
#pragma once

#include "platform/gfx/Form.h"

namespace qa {

class TImage;

class TFrmImage : public TForm {
 public:
  TFrmImage();
  ~TFrmImage() override;

  TImage& imgJJDB() { return *img_jjdb_; }
  TImage& imgZBSZ() { return *img_zbsz_; }

 private:
  TImage& AddPicture(const char* name, const char* asset);

  TImage* img_jjdb_ = nullptr;  // children of the form
  TImage* img_zbsz_ = nullptr;
};

// The process's picture window, made on first use.
TFrmImage& GetFrmImage();
// Frees it (program end; tests). The next call makes a new one.
void FreeFrmImage();

}  // namespace qa
