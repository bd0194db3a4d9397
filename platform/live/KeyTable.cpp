// GDK key values to virtual keys, the backend choice and the copied
// rectangles: the parts of the live display that need no display.
#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cstdlib>

#include "platform/gfx/Event.h"
#include "platform/live/LiveDisplay.h"

namespace qa {

namespace {

bool Set(const char* v) { return v != nullptr && *v != '\0'; }

struct KeyPair {
  uint32_t keyval;
  uint16_t vk;
};

// Keys whose number does not follow from a range.
constexpr KeyPair kKeys[] = {
    {GDK_KEY_BackSpace, kVkBack},    {GDK_KEY_Tab, kVkTab},          {GDK_KEY_ISO_Left_Tab, kVkTab},
    {GDK_KEY_Clear, 12},             {GDK_KEY_KP_Begin, 12},         {GDK_KEY_Return, kVkReturn},
    {GDK_KEY_KP_Enter, kVkReturn},   {GDK_KEY_ISO_Enter, kVkReturn}, {GDK_KEY_Shift_L, kVkShift},
    {GDK_KEY_Shift_R, kVkShift},     {GDK_KEY_Control_L, kVkControl}, {GDK_KEY_Control_R, kVkControl},
    {GDK_KEY_Alt_L, kVkMenu},        {GDK_KEY_Alt_R, kVkMenu},       {GDK_KEY_ISO_Level3_Shift, kVkMenu},
    {GDK_KEY_Pause, kVkPause},       {GDK_KEY_Caps_Lock, 20},        {GDK_KEY_Escape, kVkEscape},
    {GDK_KEY_space, kVkSpace},       {GDK_KEY_KP_Space, kVkSpace},   {GDK_KEY_Page_Up, kVkPrior},
    {GDK_KEY_KP_Page_Up, kVkPrior},  {GDK_KEY_Page_Down, kVkNext},   {GDK_KEY_KP_Page_Down, kVkNext},
    {GDK_KEY_End, kVkEnd},           {GDK_KEY_KP_End, kVkEnd},       {GDK_KEY_Home, kVkHome},
    {GDK_KEY_KP_Home, kVkHome},      {GDK_KEY_Left, kVkLeft},        {GDK_KEY_KP_Left, kVkLeft},
    {GDK_KEY_Up, kVkUp},             {GDK_KEY_KP_Up, kVkUp},         {GDK_KEY_Right, kVkRight},
    {GDK_KEY_KP_Right, kVkRight},    {GDK_KEY_Down, kVkDown},        {GDK_KEY_KP_Down, kVkDown},
    {GDK_KEY_Select, 41},            {GDK_KEY_Print, 44},            {GDK_KEY_Execute, 43},
    {GDK_KEY_Insert, kVkInsert},     {GDK_KEY_KP_Insert, kVkInsert}, {GDK_KEY_Delete, kVkDelete},
    {GDK_KEY_KP_Delete, kVkDelete},  {GDK_KEY_Help, 47},             {GDK_KEY_Super_L, 91},
    {GDK_KEY_Super_R, 92},           {GDK_KEY_Menu, kVkApps},        {GDK_KEY_KP_Multiply, kVkMultiply},
    {GDK_KEY_KP_Add, kVkAdd},        {GDK_KEY_KP_Separator, 108},    {GDK_KEY_KP_Subtract, kVkSubtract},
    {GDK_KEY_KP_Decimal, kVkDecimal}, {GDK_KEY_KP_Divide, kVkDivide}, {GDK_KEY_Num_Lock, 144},
    {GDK_KEY_Scroll_Lock, 145},      {GDK_KEY_semicolon, 186},       {GDK_KEY_colon, 186},
    {GDK_KEY_equal, 187},            {GDK_KEY_plus, 187},            {GDK_KEY_comma, 188},
    {GDK_KEY_less, 188},             {GDK_KEY_minus, 189},           {GDK_KEY_underscore, 189},
    {GDK_KEY_period, 190},           {GDK_KEY_greater, 190},         {GDK_KEY_slash, 191},
    {GDK_KEY_question, 191},         {GDK_KEY_grave, 192},           {GDK_KEY_asciitilde, 192},
    {GDK_KEY_bracketleft, 219},      {GDK_KEY_braceleft, 219},       {GDK_KEY_backslash, 220},
    {GDK_KEY_bar, 220},              {GDK_KEY_bracketright, 221},    {GDK_KEY_braceright, 221},
    {GDK_KEY_apostrophe, 222},       {GDK_KEY_quotedbl, 222},
};

bool Covers(const TRect& outer, const TRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

}  // namespace

bool ChooseLiveDisplay(const char* display, const char* wayland, const char* headless) {
  return (Set(display) || Set(wayland)) && !Set(headless);
}

bool WantLiveDisplay() {
  return ChooseLiveDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QA_HEADLESS"));
}

uint16_t VirtualKeyFromGdkKey(uint32_t keyval) {
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<uint16_t>('A' + (keyval - GDK_KEY_a));
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<uint16_t>(keyval);
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<uint16_t>(keyval);
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return static_cast<uint16_t>(kVkNumpad0 + (keyval - GDK_KEY_KP_0));
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return static_cast<uint16_t>(kVkF1 + (keyval - GDK_KEY_F1));
  for (const KeyPair& k : kKeys) {
    if (k.keyval == keyval) return k.vk;
  }
  return 0;
}

std::vector<TRect> RectsToCopy(const std::vector<TRect>& damage, int width, int height) {
  std::vector<TRect> out;
  for (const TRect& d : damage) {
    TRect r{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, width), std::min(d.bottom, height)};
    if (r.right <= r.left || r.bottom <= r.top) continue;
    if (std::any_of(out.begin(), out.end(), [&](const TRect& o) { return Covers(o, r); })) continue;
    std::erase_if(out, [&](const TRect& o) { return Covers(r, o); });
    out.push_back(r);
  }
  return out;
}

}  // namespace qa
