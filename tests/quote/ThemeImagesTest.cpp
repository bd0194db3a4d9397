/*
 * Checks that every listed theme picture loads and can be looked up by name, and that the
 * pick-window query answers through a replaceable hook, giving 0 without one.
 */
#include "quote/ThemeImages.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/gfx/Image.h"
#include "quote/ResultWindows.h"

namespace qa {
namespace {

TEST(ThemeImages, EveryNamedPictureLoads) {
  EXPECT_EQ(LoadThemeImages(), static_cast<int>(ThemeImageNames().size()));
  for (std::string_view name : ThemeImageNames()) {
    const TBitmap* b = ThemeImage(name);
    ASSERT_NE(b, nullptr) << name;
    EXPECT_FALSE(b->Empty()) << name;
  }
  EXPECT_NE(ThemeImage("yjjb_gpc_a"), nullptr);
  EXPECT_EQ(ThemeImage("NOPE"), nullptr);
}

TEST(ResultWindowHooks, MeridianPickWindow) {
  EXPECT_EQ(VisibleMeridianPickWindow(), 0);
  TResultWindowHooks hooks;
  hooks.visible_meridian_pick_window = [] { return HWND{12}; };
  SetResultWindowHooks(std::move(hooks));
  EXPECT_EQ(VisibleMeridianPickWindow(), 12);
  // The hooks are shared state, so empty ones go back in for later tests.
  SetResultWindowHooks({});
}

}  // namespace
}  // namespace qa
