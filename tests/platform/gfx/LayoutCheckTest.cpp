// The layout check on small forms: each kind of fault it reports, the
// arrangements it allows, and a label whose caption comes after the form
// was laid out.
#include "platform/gfx/LayoutCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/StdControls.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa {
namespace {

class LayoutCheckTest : public test::GuiTest {
 protected:
  LayoutCheckTest() {
    form_.SetName("frm");
    form_.SetClientSize(300, 200);
    form_.Show();
  }
  // The one fault line expected, by what it must contain.
  void ExpectOneFault(const std::string& part) {
    const std::vector<std::string> faults = LayoutFaults(form_);
    ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? std::string("none") : faults[0] + " ...");
    EXPECT_NE(faults[0].find(part), std::string::npos) << faults[0];
  }
  TForm form_;
};

TEST_F(LayoutCheckTest, ReportsEachKindOfFault) {
  EXPECT_TRUE(LayoutFaults(form_).empty());
  struct Case {
    const char* what;
    void (*make)(TForm&);
    const char* part;
  } cases[] = {
      {"cut off by its parent",
       [](TForm& f) {
         TPanel& p = f.Add<TPanel>();
         p.SetName("pnl");
         p.SetBounds(0, 0, 100, 50);
         p.SetCaption("");
         p.Add<TButton>().SetBounds(60, 10, 80, 20);
       },
       "lies outside its parent 100x50"},
      {"over a group box's caption",
       [](TForm& f) {
         TGroupBox& g = f.Add<TGroupBox>();
         g.SetCaption("条件选择");
         g.SetBounds(0, 0, 200, 100);
         TCheckBox& c = g.Add<TCheckBox>();
         c.SetCaption("A");
         c.SetBounds(10, 2, 60, 17);
       },
       "covers the caption of its group box"},
      {"overlapping siblings",
       [](TForm& f) {
         TEdit& a = f.Add<TEdit>();
         a.SetName("a");
         a.SetBounds(10, 10, 100, 22);
         TEdit& b = f.Add<TEdit>();
         b.SetName("b");
         b.SetBounds(100, 20, 100, 22);
       },
       "overlaps its sibling a"},
      {"a fixed label too small",
       [](TForm& f) {
         TLabel& l = f.Add<TLabel>();
         l.SetAutoSize(false);
         l.SetBounds(10, 10, 30, 16);
         l.SetCaption("数据计算状态");
       },
       "caption \"数据计算状态\" needs"},
      {"a button too narrow",
       [](TForm& f) {
         TButton& b = f.Add<TButton>();
         b.SetBounds(10, 10, 30, 24);
         b.SetCaption("下载数据");
       },
       "caption \"下载数据\" needs"},
      {"a check box too narrow",
       [](TForm& f) {
         TCheckBox& c = f.Add<TCheckBox>();
         c.SetBounds(10, 10, 40, 17);
         c.SetCaption("所有字体加粗");
       },
       "caption \"所有字体加粗\" needs"},
      {"under a scroll box's bar",
       [](TForm& f) {
         TScrollBox& box = f.Add<TScrollBox>();
         box.SetBounds(0, 0, 120, 100);
         box.Add<TEdit>().SetBounds(0, 150, 60, 22);  // the rows need the bar
         TEdit& value = box.Add<TEdit>();
         value.SetName("edtValue");
         value.SetBounds(70, 10, 40, 22);
       },
       "edtValue (70,10 40x22) lies under the scroll bar of its box"},
      {"a wrapped label narrower than a character",
       [](TForm& f) {
         // Made empty, it took the width of one blank; the text set after
         // layout wraps one character a line and each is cut.
         TLabel& l = f.Add<TLabel>();
         l.SetName("lblHint");
         l.SetBounds(10, 10, 200, 20);
         l.SetWordWrap(true);
         l.SetCaption("计算失败");
       },
       "lblHint: caption \"计算失败\" needs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (form_.ControlCount() > 0) form_.RemoveControl(form_.Controls(0));
    c.make(form_);
    ExpectOneFault(c.part);
  }
}

TEST_F(LayoutCheckTest, AllowsWhatIsMadeToLieSo) {
  // Children of a scroll box, the pages of a page control, a hidden or
  // empty control, a label that sizes itself.
  TScrollBox& box = form_.Add<TScrollBox>();
  box.SetBounds(0, 0, 100, 100);
  box.Add<TEdit>().SetBounds(0, 150, 60, 22);
  TPageControl& pages = form_.Add<TPageControl>();
  pages.SetBounds(110, 0, 180, 100);
  pages.AddPage("一");
  pages.AddPage("二");
  TEdit& hidden = form_.Add<TEdit>();
  hidden.SetBounds(0, 0, 50, 22);
  hidden.SetVisible(false);
  form_.Add<TPanel>().SetBounds(20, 20, 0, 0);
  TLabel& label = form_.Add<TLabel>();
  label.SetBounds(10, 150, 10, 10);
  label.SetCaption("会自己变大的标签");
  const std::vector<std::string> faults = LayoutFaults(form_);
  EXPECT_TRUE(faults.empty()) << faults[0];
}

}  // namespace
}  // namespace qa
