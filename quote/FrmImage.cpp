/*
 * Builds the hidden picture window and holds its single instance. The constructor puts two
 * pictures on the form through AddPicture and keeps pointers to them. GetFrmImage fills the static
 * holder on the first call, and FreeFrmImage empties it.
 */
#include "quote/FrmImage.h"

#include <memory>

#include "core/Log.h"
#include "platform/gfx/Resources.h"
#include "platform/gfx/StdControls.h"

namespace qa {
namespace {

std::unique_ptr<TFrmImage>& Instance() {
  static std::unique_ptr<TFrmImage> form;
  return form;
}

}  // namespace

TFrmImage::TFrmImage() {
  SetName("FrmImage");
  SetCaption("图片资源");
  img_jjdb_ = &AddPicture("imgJJDB", "JJDB");
  img_zbsz_ = &AddPicture("imgZBSZ", "ZBSZ");
}

TImage& TFrmImage::AddPicture(const char* name, const char* asset) {
  TImage& img = Add<TImage>();
  img.SetName(name);
  img.SetAutoSize(true);
  // A missing asset is logged and nothing more: the image stays on the form, so the member pointer
  // is valid either way.
  if (!LoadResourceBitmap(asset, img.Bitmap())) {
    GetDebugLog().LogValue("TFrmImage", std::string("picture ") + asset + " missing");
  }
  img.PictureChanged();
  return img;
}

TFrmImage::~TFrmImage() = default;

TFrmImage& GetFrmImage() {
  std::unique_ptr<TFrmImage>& form = Instance();
  if (form == nullptr) form = std::make_unique<TFrmImage>();
  return *form;
}

// References got from GetFrmImage, and pointers to its pictures, dangle after this.
void FreeFrmImage() { Instance().reset(); }

}  // namespace qa
