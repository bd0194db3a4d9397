// GDK key values to virtual keys, the backend choice and the copied
// rectangles: the parts of the live display that need no display.
// X key symbols: the values GDK gives its key events (GDK_KEY_x == XK_x).
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

#include "platform/gfx/Event.h"
#include "platform/live/LiveDisplay.h"

namespace qa {

namespace {

// An empty string counts as unset, and any other text as set, so a QA_HEADLESS of "0" still means
// headless.
bool Set(const char* v) { return v != nullptr && *v != '\0'; }

// Several keyvals may share one vk, as XK_semicolon and XK_colon both give 186, so the table
// cannot be read backwards.
struct KeyPair {
  uint32_t keyval;
  uint16_t vk;
};

// Keys whose number does not follow from a range.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, kVkBack},    {XK_Tab, kVkTab},          {XK_ISO_Left_Tab, kVkTab},
    {XK_Clear, 12},             {XK_KP_Begin, 12},         {XK_Return, kVkReturn},
    {XK_KP_Enter, kVkReturn},   {XK_ISO_Enter, kVkReturn}, {XK_Shift_L, kVkShift},
    {XK_Shift_R, kVkShift},     {XK_Control_L, kVkControl}, {XK_Control_R, kVkControl},
    {XK_Alt_L, kVkMenu},        {XK_Alt_R, kVkMenu},       {XK_ISO_Level3_Shift, kVkMenu},
    {XK_Pause, kVkPause},       {XK_Caps_Lock, 20},        {XK_Escape, kVkEscape},
    {XK_space, kVkSpace},       {XK_KP_Space, kVkSpace},   {XK_Page_Up, kVkPrior},
    {XK_KP_Page_Up, kVkPrior},  {XK_Page_Down, kVkNext},   {XK_KP_Page_Down, kVkNext},
    {XK_End, kVkEnd},           {XK_KP_End, kVkEnd},       {XK_Home, kVkHome},
    {XK_KP_Home, kVkHome},      {XK_Left, kVkLeft},        {XK_KP_Left, kVkLeft},
    {XK_Up, kVkUp},             {XK_KP_Up, kVkUp},         {XK_Right, kVkRight},
    {XK_KP_Right, kVkRight},    {XK_Down, kVkDown},        {XK_KP_Down, kVkDown},
    {XK_Select, 41},            {XK_Print, 44},            {XK_Execute, 43},
    {XK_Insert, kVkInsert},     {XK_KP_Insert, kVkInsert}, {XK_Delete, kVkDelete},
    {XK_KP_Delete, kVkDelete},  {XK_Help, 47},             {XK_Super_L, 91},
    {XK_Super_R, 92},           {XK_Menu, kVkApps},        {XK_KP_Multiply, kVkMultiply},
    {XK_KP_Add, kVkAdd},        {XK_KP_Separator, 108},    {XK_KP_Subtract, kVkSubtract},
    {XK_KP_Decimal, kVkDecimal}, {XK_KP_Divide, kVkDivide}, {XK_Num_Lock, 144},
    {XK_Scroll_Lock, 145},      {XK_semicolon, 186},       {XK_colon, 186},
    {XK_equal, 187},            {XK_plus, 187},            {XK_comma, 188},
    {XK_less, 188},             {XK_minus, 189},           {XK_underscore, 189},
    {XK_period, 190},           {XK_greater, 190},         {XK_slash, 191},
    {XK_question, 191},         {XK_grave, 192},           {XK_asciitilde, 192},
    {XK_bracketleft, 219},      {XK_braceleft, 219},       {XK_backslash, 220},
    {XK_bar, 220},              {XK_bracketright, 221},    {XK_braceright, 221},
    {XK_apostrophe, 222},       {XK_quotedbl, 222},
};

}  // namespace

bool ChooseLiveDisplay(const char* display, const char* wayland, const char* headless) {
  return (Set(display) || Set(wayland)) && !Set(headless);
}

bool WantLiveDisplay() {
  return ChooseLiveDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QA_HEADLESS"));
}

// Tries the contiguous ranges first, where the offset from the first key carries over: XK_c gives
// 'A' + 2 = 67, and XK_F5 gives kVkF1 + 4. Keypad digits map to the numpad codes, while keypad
// symbols such as XK_KP_Home take the code of the ordinary key from the table.
uint16_t VirtualKeyFromGdkKey(uint32_t keyval) {
  if (keyval >= XK_a && keyval <= XK_z) return static_cast<uint16_t>('A' + (keyval - XK_a));
  if (keyval >= XK_A && keyval <= XK_Z) return static_cast<uint16_t>(keyval);
  // Upper-case letters and digits have key symbols equal to their ASCII codes, which are also
  // their virtual keys, so the value passes through.
  if (keyval >= XK_0 && keyval <= XK_9) return static_cast<uint16_t>(keyval);
  if (keyval >= XK_KP_0 && keyval <= XK_KP_9) return static_cast<uint16_t>(kVkNumpad0 + (keyval - XK_KP_0));
  if (keyval >= XK_F1 && keyval <= XK_F24) return static_cast<uint16_t>(kVkF1 + (keyval - XK_F1));
  for (const KeyPair& k : kKeys) {
    if (k.keyval == keyval) return k.vk;
  }
  return 0;
}

// Keeps out free of any rectangle that covers another, whatever order the damage comes in. With a
// 15 by 15 surface, {0,0,10,10} followed by {-5,-5,20,20} leaves only {0,0,15,15}. Rectangles that
// merely overlap both stay, so their shared pixels are listed twice.
std::vector<TRect> RectsToCopy(const std::vector<TRect>& damage, int width, int height) {
  std::vector<TRect> out;
  for (const TRect& d : damage) {
    TRect r{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, width), std::min(d.bottom, height)};
    // Clipping can turn a rectangle inside out: {50,0,60,10} at width 40 becomes {50,0,40,10}. It
    // has to go before the cover tests, which are meant for real areas. A zero width or height
    // drops everything here.
    if (r.right <= r.left || r.bottom <= r.top) continue;
    if (std::any_of(out.begin(), out.end(), [&](const TRect& o) { return Covers(o, r); })) continue;
    // Reached only when nothing kept covers r, so the erased entries are always replaced by the
    // larger r pushed next and no damage is lost.
    std::erase_if(out, [&](const TRect& o) { return Covers(r, o); });
    out.push_back(r);
  }
  return out;
}

}  // namespace qa
