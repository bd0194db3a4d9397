/*
 * Shows which step the client is waiting for. ShowStep takes the caption from WaitStepText and
 * opens the window if it is hidden, so a user who closed it sees it again at the next nonzero
 * step.
 */
#include "cardroom/WaitFrm.h"

#include "platform/gfx/Buttons.h"
#include "platform/gfx/StdControls.h"

namespace qa::cardroom {

std::string WaitStepText(uint32_t step) {
  static const char* texts[] = {"", "正在验证用户信息", "正在读取房间信息", "正在自动进贡,吃贡", "正在读取发牌数据",
                                "正在读取打牌信息"};
  // The check keeps larger steps from reading past the table's six entries: 6 gives the dots
  // alone.
  return std::string(step <= 5 ? texts[step] : "") + "......";
}

TWaitForm::TWaitForm(TScreen* screen) : TForm(screen) {
  SetName("WaitForm");
  SetBorderStyle(TFormBorderStyle::kNone);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(300, 70);
  SetColor(0x00F0E0D0);
  label_ = &Add<TLabel>();
  label_->SetName("Label1");
  label_->SetCaption("正在创建环境...");
  label_->SetBounds(20, 16, 260, 16);
  TButton& close = Add<TButton>();
  close.SetName("BtnClose");
  close.SetCaption("关闭");
  close.SetBounds(220, 40, 70, 24);
  close.SetOnClick([this](TControl&) { Hide(); });
}

void TWaitForm::ShowStep(uint32_t step) {
  if (step == 0) {
    Hide();
    return;
  }
  label_->SetCaption(WaitStepText(step));
  if (!Visible()) Show();
}

const std::string& TWaitForm::LabelText() const { return label_->Caption(); }

}  // namespace qa::cardroom
