// The live display's tables, without a display: the backend choice, GDK key
// values (X key symbols) to virtual keys, and damage to copied rectangles.
#include <gtest/gtest.h>

#include "platform/gfx/Event.h"
#include "platform/live/LiveDisplay.h"

namespace qa {
namespace {

// An X11 or a Wayland display name is enough to choose the live display, and a headless value of
// "1" overrides the X11 one. An empty string counts as unset in each of the three places, so a
// headless value of "" leaves the display on.
TEST(LiveTablesTest, BackendChoice) {
  struct Case {
    const char* display;
    const char* wayland;
    const char* headless;
    bool live;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false}, {":0", nullptr, nullptr, true}, {nullptr, "wayland-0", nullptr, true},
      {":0", nullptr, "1", false},        {"", "", nullptr, false},       {":0", nullptr, "", true},
  };
  for (const Case& c : cases) {
    // A null prints as "-" so that a failure message tells it apart from an empty string.
    EXPECT_EQ(ChooseLiveDisplay(c.display, c.wayland, c.headless), c.live)
        << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " " << (c.headless ? c.headless : "-");
  }
}

// Several key values may share one virtual key: 0x61 is a small a and gives 'A', and both Tab
// values give kVkTab. The function keys run in step: 0xffd5 lies 23 above 0xffbe, so it gives
// kVkF1 + 23.
TEST(LiveTablesTest, GdkKeysToVirtualKeys) {
  const std::pair<uint32_t, uint16_t> keys[] = {
      {0x61, 'A'},            {0x5a, 'Z'},          {0x30, '0'},           {0x39, '9'},
      {0xff08, kVkBack},      {0xff09, kVkTab},     {0xfe20, kVkTab},      // ISO_Left_Tab (Shift+Tab)
      {0xff0d, kVkReturn},    {0xff8d, kVkReturn},  // KP_Enter
      {0xff1b, kVkEscape},    {0x20, kVkSpace},     {0xff55, kVkPrior},    {0xff56, kVkNext},
      {0xff57, kVkEnd},       {0xff50, kVkHome},    {0xff51, kVkLeft},     {0xff52, kVkUp},
      {0xff53, kVkRight},     {0xff54, kVkDown},    {0xff63, kVkInsert},   {0xffff, kVkDelete},
      {0xff96, kVkLeft},      // KP_Left (Num Lock off)
      {0xffe1, kVkShift},     {0xffe4, kVkControl}, {0xffe9, kVkMenu},     {0xff13, kVkPause},
      {0xff67, kVkApps},      // Menu
      {0xffb0, kVkNumpad0},   {0xffb9, kVkNumpad0 + 9}, {0xffaa, kVkMultiply}, {0xffab, kVkAdd},
      {0xffad, kVkSubtract},  {0xffae, kVkDecimal}, {0xffaf, kVkDivide},
      {0xffbe, kVkF1},        {0xffc9, kVkF12},     {0xffd5, kVkF1 + 23},  // F24
      {0x3b, 186},            {0x3d, 187},          {0x2c, 188},           {0x2d, 189},
      {0x2e, 190},            {0x2f, 191},          {0x60, 192},           {0x5b, 219},
      {0x5c, 220},            {0x5d, 221},          {0x27, 222},
      {0x1008ff11, 0},        // a media key has no virtual key
  };
  // The key value prints in hex, the notation of the table above.
  for (auto [keyval, vk] : keys) EXPECT_EQ(VirtualKeyFromGdkKey(keyval), vk) << std::hex << keyval;
}

// The target is 100 wide and 60 high. Each rectangle is clipped to it, dropped when nothing is
// left, and merged away when another one covers it, whichever of the two came first.
TEST(LiveTablesTest, DamageToCopiedRectangles) {
  struct Case {
    std::vector<TRect> damage;
    std::vector<TRect> copied;
  };
  // Corners are left, top, right, bottom: {90, 50, 130, 80} keeps its left and top and ends at 100
  // and 60. A rectangle that starts at 100 has no width left after clipping.
  const Case cases[] = {
      {{}, {}},
      {{{10, 10, 20, 20}}, {{10, 10, 20, 20}}},
      {{{-5, -5, 20, 20}}, {{0, 0, 20, 20}}},                        // clipped at the origin
      {{{90, 50, 130, 80}}, {{90, 50, 100, 60}}},                    // clipped at the far edges
      {{{100, 0, 120, 10}, {5, 5, 5, 9}}, {}},                       // outside, empty
      {{{0, 0, 50, 50}, {10, 10, 20, 20}}, {{0, 0, 50, 50}}},        // covered
      {{{10, 10, 20, 20}, {0, 0, 50, 50}}, {{0, 0, 50, 50}}},        // covering
      {{{0, 0, 10, 10}, {40, 40, 60, 70}}, {{0, 0, 10, 10}, {40, 40, 60, 60}}},
  };
  // The comparison covers the order too, so separate rectangles must come out in the order they
  // went in.
  for (const Case& c : cases) EXPECT_EQ(RectsToCopy(c.damage, 100, 60), c.copied);
}

}  // namespace
}  // namespace qa
