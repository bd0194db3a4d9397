// The control gallery of `qa-cli gallery`: one form showing every standard
// control, each with handlers that print a line per event ("tree select
// 上海", "button OK"), so an event script (GuiScript.h) can be checked by
// its output.
//
// Adding controls: write a build function that places them on the form
// (explicit bounds; a name for each, which the "control" lines print) and
// add a row to GalleryParts() in Gallery.cpp.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace qa {
class TForm;
class TImageList;
}  // namespace qa

namespace qa::cli {

struct GalleryContext {
  TForm& form;
  std::ostream& out;  // handler lines
  TImageList& images;  // 16 x 16 pictures shared by the parts
};

struct GalleryPart {
  std::string_view name;
  void (*build)(GalleryContext& ctx);
};
std::span<const GalleryPart> GalleryParts();

// Builds every part on the form (1000 x 700).
void BuildGallery(GalleryContext& ctx);
// Prints "control NAME X Y W H" (screen coordinates) for every named
// control of the form, parents before children, in tree order.
void PrintControls(TForm& form, std::ostream& out);

}  // namespace qa::cli
