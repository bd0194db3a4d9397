// The button bar of the message windows: a borderless 36-pixel panel along
// the form's bottom with "复制" and "关闭" (75 x 25, 10 pixels apart, the
// right one 10 pixels from the edge, centred in the bar). "关闭" is the
// cancel button: modal it ends with kMrCancel, otherwise it closes the form.
//
// GUI thread only.
#pragma once

#include <functional>

namespace qa {

class TForm;
class TPanel;
class TButton;

struct TMessageButtons {
  TPanel* panel = nullptr;
  TButton* copy = nullptr;
  TButton* close = nullptr;
};

// Adds the bar to `form`; "复制" runs on_copy.
TMessageButtons AddMessageButtons(TForm& form, std::function<void()> on_copy);

}  // namespace qa
