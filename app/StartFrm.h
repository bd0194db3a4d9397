// The splash window shown while the program starts: a borderless 800 x 500
// form centred on the screen, slightly translucent, holding one picture (a
// festival picture of "Voice/LogPic/" while its date has not passed, else
// any other picture there, else the built-in one) and playing the start
// sound when shown. Its timer closes it after 4000 ms; WaitStartForm keeps
// it up at least that long. On a desktop the 4000 ms count from when the
// window is there, mapped and painted: a busy desktop may map it late.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Loop.h"
#include "platform/gfx/Form.h"

namespace qa {
class ISoundPlayer;
class TImage;
}  // namespace qa

namespace qa::app {

inline constexpr int kStartFormWidth = 800;
inline constexpr int kStartFormHeight = 500;
inline constexpr int64_t kStartFormMs = 4000;
inline constexpr uint8_t kStartFormAlpha = 230;

// What the splash reads of its surroundings (tests pass fakes).
struct TStartFormEnv {
  std::string program_dir;  // the executable's folder (ProgramDir() when empty)
  int32_t today = 0;        // yyyymmdd (today by the market clock when 0)
  // A number in 0..n-1 (a clock-seeded generator when unset).
  std::function<int(int n)> random;
  // "SoundFileName" of "VersionFile.Ini" (read from the folder when unset).
  std::function<std::string()> sound_file_name;
  ISoundPlayer* sound = nullptr;  // the platform's player when null
};

// The picture candidates of "Voice/LogPic/": the festival pictures
// ("Festival_yyyymmdd*.JPG", prefix in this case, date not before today),
// else every other "*.JPG" (letter case of the extension ignored). Full
// paths, sorted by name.
std::vector<std::string> SplashPictureCandidates(const std::string& pic_dir, int32_t today);
// One candidate (a random one of several); empty for none.
std::string ChooseSplashPicture(const TStartFormEnv& env);
// The start sound's path; empty when there is nothing to play.
std::string ChooseStartSound(const TStartFormEnv& env);

class TStartFrm final : public TCustomForm {
 public:
  explicit TStartFrm(TStartFormEnv env = {}, TScreen* screen = nullptr, MessageLoop* loop = nullptr);
  ~TStartFrm() override;

  TImage& Picture() { return *image_; }
  TTimer& Timer1() { return timer_; }
  // The picture file shown (empty: the built-in picture).
  const std::string& PictureFile() const { return picture_file_; }

  // On a desktop: the timer's close waits for NoteOnDesktop, for one tick
  // at most (a desktop that never reports the window does not keep the
  // splash up for ever).
  void AwaitDesktop();
  // The desktop shows the splash now: a running timer starts over, so the
  // splash is seen its whole time. Once; later calls do nothing.
  void NoteOnDesktop();
  bool OnDesktop() const { return on_desktop_; }

 protected:
  void DoShow() override;

 private:
  void DrawBuiltInPicture();

  TStartFormEnv env_;
  TImage* image_ = nullptr;
  TTimer timer_;
  std::string picture_file_;
  bool awaiting_desktop_ = false;
  bool held_tick_ = false;
  bool on_desktop_ = false;
};

// The program's splash: made without owner, shown, pending messages run once.
void ShowStartForm(TStartFormEnv env = {});
// Runs pending messages, waiting 50 ms at a time on the clock (on a
// desktop: serving the splash's window), while the splash's timer runs;
// then frees the splash.
void WaitStartForm();
TStartFrm* StartForm();
// Frees the splash at once (the start-up ended early).
void FreeStartForm();

}  // namespace qa::app
