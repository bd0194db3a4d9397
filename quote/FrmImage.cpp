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
  TImage& img = Add<TImage>();
  img.SetName("imgJJDB");
  img.SetAutoSize(true);
  if (!LoadResourceBitmap("JJDB", img.Bitmap())) {
    GetDebugLog().LogValue("TFrmImage", "picture JJDB missing");
  }
  img.PictureChanged();
  img_jjdb_ = &img;
}

TFrmImage::~TFrmImage() = default;

TFrmImage& GetFrmImage() {
  std::unique_ptr<TFrmImage>& form = Instance();
  if (form == nullptr) form = std::make_unique<TFrmImage>();
  return *form;
}

void FreeFrmImage() { Instance().reset(); }

}  // namespace qa
