// 智能荐股: the floating pop-up that announces each pushed signal type; switched on by 视图 › 悬浮窗口 › 智能荐股.
// TFrmZNJG "智能荐股": the small borderless pop-up that announces each newly
// pushed signal type with its animation or picture. Pushed types wait in a
// pending set; a 1 s timer takes the lowest one of the smart-recommendation
// group (GetSignalTypeSet 17) and shows its "Voice/Images/<name>.gif"
// (animated), else its ".bmp"/".jpg", else the built-in picture of the type;
// a still picture stays 3 s, an animation runs to its end, then the next
// pending type may show. Between signals it rests on "智能策略". A click on
// the picture opens the shown type's result window; "◎" switches the sound,
// "×" closes. Its place and the sound switch live in [ZNJG_XFC].
//
// One instance (GetFrmZNJG), owned by the screen of its first use.
// GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "core/Vocabulary.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/ImageList.h"
#include "quote/WindowHelpers.h"

namespace qa {
class TImage;
class TLabel;
}  // namespace qa

namespace qa::results {

// The type the pop-up rests on between signals.
inline constexpr int kZnjgRestingType = 3;
// The picture names of the resting state.
inline constexpr const char* kZnjgRestingName = "智能策略";

class TFrmZNJG : public TForm {
 public:
  explicit TFrmZNJG(TScreen* screen = nullptr);
  ~TFrmZNJG() override;

  // Shows the pop-up at its place (the saved one on the first showing when
  // it lies on the work area, else main + (20, 150)); the main window keeps
  // the focus.
  void ShowAt(TCustomForm* main);
  // Marks a pushed type pending (only while visible; types outside the
  // signal range are ignored).
  void MarkPending(int type);

  void Timer1Tick();
  void Timer2Tick();
  void ImageClick();
  void SoundClick();

  int CurrentType() const { return current_; }
  bool Busy() const { return busy_; }
  bool IsPending(int type) const { return pending_.Contains(type); }
  bool AnyPending() const { return !pending_.IsEmpty(); }
  TTimer& Timer1() { return *timer1_; }
  TTimer& Timer2() { return *timer2_; }
  TImage& Picture() const { return *image_; }
  TLabel& SoundButton() const { return *sound_; }
  // The file shown last ("" for a picture of the image list or none).
  const std::string& ShownFile() const { return shown_file_; }
  // Whether the picture control shows something of the last attempt.
  bool PictureShown() const { return picture_shown_; }

  // The image-list index of a type's built-in picture (the resting state
  // 0); -1 for a type without one.
  static int ImageIndexOf(int type);

  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 protected:
  void DoShow() override;
  TCloseAction DoClose(TCloseAction action) override;

 private:
  void Reset(bool with_picture);
  bool PlayAnimation(int type);
  bool ShowStill(int type);
  void AnimationStep();
  void AnimationEnded();
  void SavePlace();
  std::string PictureName(int type) const;

  TImage* image_ = nullptr;
  TLabel* close_ = nullptr;
  TLabel* sound_ = nullptr;
  TImageList images_{200, 80};
  std::unique_ptr<TTimer> timer1_;
  std::unique_ptr<TTimer> timer2_;
  std::unique_ptr<TTimer> frames_;  // steps an animation
  TControlCommand_CTYD drag_;
  TControlCommand_CTWZ place_;
  SignalTypeSet pending_;
  int current_ = kZnjgRestingType;
  bool busy_ = false;
  bool picture_shown_ = false;
  std::string shown_file_;
  std::string anim_path_;
  int anim_frame_ = 0;
  int anim_frames_ = 0;
  std::function<void()> on_destroyed_;
};

// The single instance, made on first use.
TFrmZNJG& GetFrmZNJG();
TFrmZNJG* FrmZNJGIfMade();
void FreeFrmZNJG();

// ShowFrmZNJG: made once, shown at its place. CloseFrmZNJG: closed when
// visible. AutoShowFrmZNJG: with [ZNJG_XFC] Visible on, shown and the type
// marked pending.
void ShowFrmZNJG(TCustomForm* main);
void CloseFrmZNJG();
void AutoShowFrmZNJG(TCustomForm* main, int type);

// Registers the pop-up with the result-window launchers.
void RegisterSmartPopup();

}  // namespace qa::results
