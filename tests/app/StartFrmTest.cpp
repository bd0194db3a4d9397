// The splash: which picture and sound it takes, and how long it stays.
#include "app/StartFrm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Sinks.h"
#include "platform/gfx/Display.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

class StartFrmTest : public test::GuiTest {
 protected:
  TStartFormEnv Env(int32_t today) {
    TStartFormEnv env;
    env.program_dir = dir_.path();
    env.today = today;
    env.random = [this](int n) {
      draws_.push_back(n);
      return n - 1;
    };
    env.sound_file_name = [this] { return sound_name_; };
    env.sound = &player_;
    return env;
  }
  test::TempDir dir_;
  std::vector<int> draws_;
  std::string sound_name_;
  RecordingSoundPlayer player_;
};

TEST_F(StartFrmTest, FestivalPicturesShowUpToTheirDate) {
  dir_.Write("Voice/LogPic/Festival_20260101.JPG", "x");
  dir_.Write("Voice/LogPic/a.JPG", "x");
  dir_.Write("Voice/LogPic/festival_20301231.jpg", "x");  // prefix case counts: an ordinary picture
  dir_.Write("Voice/LogPic/Festival_abc.JPG", "x");       // no date: 0, never a festival
  dir_.Write("Voice/LogPic/b.png", "x");                  // not a picture of the mask
  const std::string pics = dir_.Sub("Voice/LogPic");
  struct Case {
    int32_t today;
    std::vector<std::string> names;
  } cases[] = {
      {20251231, {"Festival_20260101.JPG"}},
      {20260101, {"Festival_20260101.JPG"}},
      {20260102, {"a.JPG", "festival_20301231.jpg"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> want;
    for (const std::string& n : c.names) want.push_back(JoinPath(pics, n));
    EXPECT_EQ(SplashPictureCandidates(pics, c.today), want) << c.today;
  }
  // One candidate is taken without a draw; of several one is drawn.
  EXPECT_EQ(ChooseSplashPicture(Env(20260101)), JoinPath(pics, "Festival_20260101.JPG"));
  EXPECT_TRUE(draws_.empty());
  EXPECT_EQ(ChooseSplashPicture(Env(20260102)), JoinPath(pics, "festival_20301231.jpg"));
  EXPECT_EQ(draws_, std::vector<int>{2});
}

TEST_F(StartFrmTest, StartSoundRules) {
  const std::string sounds = dir_.Sub("Voice/Sound");
  // Nothing anywhere: silent, and the two folders are made.
  EXPECT_EQ(ChooseStartSound(Env(20260101)), "");
  EXPECT_TRUE(DirectoryExists(sounds));
  // No sound in the sound folder: "start.wav" of "Voice/".
  dir_.Write("Voice/start.wav", "w");
  dir_.Write("Voice/Sound/Festival_1.wav", "w");  // festival sounds do not count
  EXPECT_EQ(ChooseStartSound(Env(20260101)), dir_.Sub("Voice/start.wav"));
  // Sounds there: a random one, "start.wav" of the folder first, the
  // version file's name before both.
  dir_.Write("Voice/Sound/a.WAV", "w");
  dir_.Write("Voice/Sound/b.wav", "w");
  EXPECT_EQ(ChooseStartSound(Env(20260101)), JoinPath(sounds, "b.wav"));
  dir_.Write("Voice/Sound/Start.WAV", "w");
  EXPECT_EQ(ChooseStartSound(Env(20260101)), JoinPath(sounds, "Start.WAV"));
  sound_name_ = "a.wav";
  EXPECT_EQ(ChooseStartSound(Env(20260101)), JoinPath(sounds, "a.WAV"));
  // A named file that is missing plays nothing.
  sound_name_ = "gone.wav";
  EXPECT_EQ(ChooseStartSound(Env(20260101)), "");
}

TEST_F(StartFrmTest, TheSplashStaysItsFourSecondsAndPlaysOnShow) {
  dir_.Write("Voice/Sound/start.wav", "w");
  TStartFrm form(Env(20260101), &screen_, &loop_);
  EXPECT_EQ(form.Width(), kStartFormWidth);
  EXPECT_EQ(form.Height(), kStartFormHeight);
  EXPECT_TRUE(form.AlphaBlend());
  EXPECT_EQ(form.AlphaBlendValue(), kStartFormAlpha);
  EXPECT_TRUE(form.PictureFile().empty());  // the built-in picture
  EXPECT_FALSE(form.Timer1().Enabled());
  EXPECT_TRUE(player_.Played().empty());
  form.Show();
  EXPECT_EQ(form.Left(), (1024 - kStartFormWidth) / 2);  // centred
  EXPECT_TRUE(form.Timer1().Enabled());
  ASSERT_EQ(player_.Played().size(), 1u);
  EXPECT_EQ(player_.Played()[0].path, dir_.Sub("Voice/Sound/start.wav"));
  loop_.AdvanceClock(kStartFormMs - 1);
  EXPECT_TRUE(form.Visible());
  loop_.AdvanceClock(1);
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(form.Timer1().Enabled());
}

TEST_F(StartFrmTest, WaitStartFormWaitsOutTheTimerOnTheClock) {
  struct Case {
    int64_t init_ms;  // how long the start-up took
    int64_t left_at;  // when the splash went
  } cases[] = {{0, kStartFormMs}, {1500, kStartFormMs}, {6000, 6000}};
  for (const Case& c : cases) {
    const int64_t start = clock_.SteadyMs();
    ShowStartForm(Env(20260101));
    ASSERT_NE(StartForm(), nullptr);
    EXPECT_TRUE(StartForm()->Visible());
    clock_.Advance(c.init_ms);
    WaitStartForm();
    EXPECT_EQ(StartForm(), nullptr);
    // Waits of 50 ms: gone within one step of its time.
    const int64_t took = clock_.SteadyMs() - start;
    EXPECT_GE(took, c.left_at) << c.init_ms;
    EXPECT_LT(took, c.left_at + 50) << c.init_ms;
  }
}

// A desktop that maps the splash's window at a given time: each present
// waits for it as the live display does (a second at most), on the clock.
class LateDesktop : public FormDisplay {
 public:
  LateDesktop(FakeClock& clock, int64_t map_at) : clock_(clock), map_at_(map_at) {}
  void FormShown(TCustomForm&) override {}
  void FormHidden(TCustomForm&) override {}
  void FormBoundsChanged(TCustomForm&) override {}
  void FormPainted(TCustomForm&, const std::vector<TRect>&) override {}
  void FormDestroyed(TCustomForm&) override {}
  bool PresentNow(TCustomForm&) override {
    const int64_t now = clock_.SteadyMs();
    if (now >= map_at_) {
      clock_.Advance(50);
      return true;
    }
    const int64_t wait = std::min<int64_t>(1000, map_at_ - now);
    clock_.Advance(wait);
    return now + wait >= map_at_;
  }

 private:
  FakeClock& clock_;
  int64_t map_at_;
};

TEST_F(StartFrmTest, OnADesktopTheSplashStaysItsFourSecondsFromWhenItIsSeen) {
  struct Case {
    int64_t map_at;   // when the desktop shows the window (from the show)
    int64_t init_ms;  // how long the start-up kept the GUI thread
    int64_t left_at;  // when the splash went
    int64_t slack;    // the last wait's length
  } cases[] = {
      {0, 0, kStartFormMs, 50},                 // on the desktop at once
      {500, 1000, 500 + kStartFormMs, 50},      // mapped while the splash waited for it
      {3000, 1500, 3000 + kStartFormMs, 50},    // mapped during the start-up
      {3000, 6000, 7000 + kStartFormMs, 50},    // seen once the start-up has ended
      {1 << 30, 0, 2 * kStartFormMs, 1000},     // never: gone after one more round
  };
  for (const Case& c : cases) {
    const int64_t start = clock_.SteadyMs();
    LateDesktop desktop(clock_, start + c.map_at);
    SetFormDisplay(&desktop);
    ShowStartForm(Env(20260101));
    ASSERT_NE(StartForm(), nullptr);
    clock_.Advance(c.init_ms);
    WaitStartForm();
    SetFormDisplay(nullptr);
    EXPECT_EQ(StartForm(), nullptr);
    const int64_t took = clock_.SteadyMs() - start;
    EXPECT_GE(took, c.left_at) << c.map_at << " " << c.init_ms;
    EXPECT_LE(took, c.left_at + c.slack) << c.map_at << " " << c.init_ms;
  }
}

}  // namespace
}  // namespace qa::app
