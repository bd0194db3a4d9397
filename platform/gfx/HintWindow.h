// THintWindow: the small window that shows a control's hint (the GUI
// library's THintWindow). It lives in the screen's hint layer: above every
// form, never active, taking no input. CalcHintRect sizes it for a text and
// Paint draws it; both are virtual so that the program's own hint-window
// classes change frame and text drawing. Hint-window classes are picked by
// name from a registry (the application's hint display and its OnShowHint
// choose one per hint). GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gfx/Form.h"

namespace qa {

class THintWindow : public TCustomForm {
 public:
  explicit THintWindow(TScreen* screen = nullptr);

  // The window's size for hint at most max_width wide: the text wrapped at
  // words within max_width, plus the margins and the border. data is the
  // hint's extra data (unused here).
  virtual TRect CalcHintRect(int max_width, const std::string& hint, const void* data);
  // Shows the window over rect (screen coordinates) with the text.
  virtual void ActivateHint(const TRect& rect, const std::string& hint);
  // The one-pixel frame the standard window draws; off for borderless classes.
  bool Border() const { return border_; }
  void SetBorder(bool on);
  // The registry name the window was made under.
  const std::string& ClassName() const { return class_name_; }

 protected:
  // Frame (when Border), then the text wrapped within the client area less
  // 2 pixels at the left and top, in the font colour (info text).
  void Paint(Canvas& canvas) override;

 private:
  friend std::unique_ptr<THintWindow> CreateHintWindow(const std::string&, TScreen*);
  bool border_ = true;
  std::string class_name_ = "THintWindow";
};

using HintWindowFactory = std::function<std::unique_ptr<THintWindow>(TScreen* screen)>;
// Registers (or replaces) a hint-window class under name. "THintWindow" is
// always there.
void RegisterHintWindowClass(const std::string& name, HintWindowFactory factory);
bool HintWindowClassRegistered(const std::string& name);
// A new window of the named class; an unknown name gives the standard one.
std::unique_ptr<THintWindow> CreateHintWindow(const std::string& name, TScreen* screen);

}  // namespace qa
