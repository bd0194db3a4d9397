// Small dialogs paint their whole client area and show their buttons'
// captions whole (spaced captions such as "确　　　定" lose spaces, never
// glyphs), as drawn by the form's own paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "app/GridFieldFrms.h"
#include "app/MyStockFrms.h"
#include "app/ServerFrms.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/CairoCanvas.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Image.h"
#include "quote/ServerInfoList.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/FlatBand.h"
#include "views/CustomDaysFrm.h"

namespace qa::app {
namespace {

using test::FlatBandShare;

// Draws small dialogs into bitmaps and checks the picture together with the record of where each
// text was drawn. This function walks the control tree and compares each visible button with the
// text marks of the form's picture. A mark belongs to a button when its centre lies inside it, so
// text that runs over an edge is still counted and then fails the edge checks. Marks are recorded
// only while the fixture has them switched on, so that must happen before a form is drawn.
void CheckButtonCaptions(TControl& c, const std::vector<TextMark>& marks, const std::string& dialog) {
  if (auto* button = dynamic_cast<TButton*>(&c); button != nullptr && button->Visible()) {
    const TPoint tl = button->ClientToScreen({0, 0});
    const TCustomForm* form = button->ParentForm();
    // Turns the screen position into form coordinates, which the marks use, and takes 2 pixels off
    // each side for the border: a button from 10 to 85 leaves 12 to 83.
    const TRect inner = Bounds(tl.x - form->Left(), tl.y - form->Top(), button->Width(), button->Height()).Inflate(-2, -2);
    int shown = 0;
    for (const TextMark& m : marks) {
      const TPoint centre{(m.rect.left + m.rect.right) / 2, (m.rect.top + m.rect.bottom) / 2};
      if (!inner.Contains(centre)) continue;
      ++shown;
      EXPECT_GE(m.rect.left, inner.left) << dialog << ": " << m.text;
      EXPECT_LE(m.rect.right, inner.right) << dialog << ": " << m.text;
    }
    // A caption that was not drawn at all leaves no mark and would pass the checks above.
    EXPECT_GE(shown, 1) << dialog << ": " << button->Caption();
  }
  if (auto* w = dynamic_cast<TWinControl*>(&c)) {
    for (int i = 0; i < w->ControlCount(); ++i) CheckButtonCaptions(*w->Controls(i), marks, dialog);
  }
}

class DialogPaintTest : public test::GuiTest {
 protected:
  DialogPaintTest() { SetKeepTextMarks(true); }
  ~DialogPaintTest() override { SetKeepTextMarks(false); }
};

TEST_F(DialogPaintTest, NoFlatBandAndWholeButtonCaptions) {
  // Declared before the forms because the network dialog is given its address.
  TCustomServerInfoList servers;
  struct Case {
    const char* name;
    std::function<std::unique_ptr<TCustomForm>()> make;
  } cases[] = {
      {"版面删除", [&] { return std::make_unique<TGridStyleDeleteFrm>(&screen_); }},
      {"添加自定义板块", [&] { return std::make_unique<TAddStockKindFrm>(&screen_); }},
      {"网络配置", [&] { return std::make_unique<TSetNetFrm>(&screen_, &servers); }},
      {"自定义周期天数", [&] { return std::make_unique<TCustomDaysFrm>(&screen_); }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TCustomForm> form = c.make();
    form->Show();
    loop_.PumpUntilIdle();
    TBitmap picture;
    RenderControl(*form, picture);
    // At most a quarter of the picture may count as flat band in the form's colour.
    EXPECT_LE(FlatBandShare(picture, ResolveColor(form->Color())), 0.25) << c.name;
    // Samples the middle of the second row from the bottom, to show that painting reaches the
    // lower edge.
    EXPECT_EQ(picture.Pixel(picture.Width() / 2, picture.Height() - 2), ResolveColor(form->Color())) << c.name;
    CheckButtonCaptions(*form, BitmapTextMarks(picture), c.name);
  }
}

}  // namespace
}  // namespace qa::app
