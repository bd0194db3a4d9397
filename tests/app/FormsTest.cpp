// The form list and the forms made after the start-up.
#include "app/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/Form.h"
#include "tests/platform/gfx/GuiFixture.h"

namespace qa::app {
namespace {

// Checks form makers kept under a class name: which forms the start-up makes from them, in what
// order, and how lookup by name behaves. Registrations outlive a single test, so the destructor
// unregisters each name in kAutoCreatedForms; a maker left behind would change what the next test
// sees.
class FormsTest : public test::GuiTest {
 protected:
  ~FormsTest() override {
    for (const char* name : kAutoCreatedForms) UnregisterFormClass(name);
  }
};

TEST_F(FormsTest, AutoCreatedFormsInOrderOnlyWhenBuiltAndInstalled) {
  std::vector<std::string> made;
  // TUpdateFileFrm is registered ahead of TMainFrm, yet TMainFrm is expected first, so the order
  // cannot come from registration.
  for (const char* name : {"TUpdateFileFrm", "TMainFrm", "TDownPriceConditionFrm", "TNewestStockMessageFrm"}) {
    // The maker holds a reference to the local vector, so it must not run after this test body
    // ends.
    RegisterFormClass(name, [name, &made](const std::string&) {
      made.emplace_back(name);
      auto form = std::make_unique<TCustomForm>();
      form->SetCaption(name);
      return form;
    });
  }
  RegisterAppForms();  // the wait window
  const TAutoCreatedForms forms = CreateAutoCreatedForms();
  // The two of features not installed are not even made.
  EXPECT_EQ(made, (std::vector<std::string>{"TMainFrm", "TUpdateFileFrm"}));
  // Three forms against two entries in made: TfrmInfo_DS comes from the maker that
  // RegisterAppForms adds, which does not write to made.
  ASSERT_EQ(forms.forms.size(), 3u);
  EXPECT_EQ(forms.forms[0].first, "TMainFrm");
  EXPECT_EQ(forms.forms[1].first, "TfrmInfo_DS");
  EXPECT_EQ(forms.forms[2].first, "TUpdateFileFrm");
  ASSERT_NE(forms.Find("TUpdateFileFrm"), nullptr);
  EXPECT_EQ(forms.Find("TUpdateFileFrm")->Caption(), "TUpdateFileFrm");
  EXPECT_EQ(forms.Find("TDownPriceConditionFrm"), nullptr);
  EXPECT_FALSE(forms.Find("TMainFrm")->Visible());
}

TEST_F(FormsTest, NamesAreExactAndASecondMakerReplacesTheFirst) {
  RegisterFormClass("TMainFrm", [](const std::string& arg) {
    auto form = std::make_unique<TCustomForm>();
    form->SetCaption("one " + arg);
    return form;
  });
  RegisterFormClass("TMainFrm", [](const std::string& arg) {
    auto form = std::make_unique<TCustomForm>();
    form->SetCaption("two " + arg);
    return form;
  });
  EXPECT_EQ(MakeForm("TMainFrm", "x")->Caption(), "two x");
  EXPECT_EQ(MakeForm("tmainfrm"), nullptr);
  // Removing the second maker does not bring the first one back.
  UnregisterFormClass("TMainFrm");
  EXPECT_FALSE(FormClassRegistered("TMainFrm"));
  EXPECT_EQ(MakeForm("TMainFrm"), nullptr);
}

}  // namespace
}  // namespace qa::app
