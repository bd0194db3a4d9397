// `TWaitForm`: the small borderless window that says what the client is
// waiting for ("正在验证用户信息......"); step 0 hides it. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/Form.h"

namespace qa {
class TLabel;
}

namespace qa::cardroom {

// The label's text of a step ("......" alone above 5).
std::string WaitStepText(uint32_t step);

class TWaitForm : public TForm {
 public:
  explicit TWaitForm(TScreen* screen);
  void ShowStep(uint32_t step);
  const std::string& LabelText() const;

 private:
  TLabel* label_ = nullptr;
};

}  // namespace qa::cardroom
