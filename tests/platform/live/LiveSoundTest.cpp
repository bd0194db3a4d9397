// The desktop's sound player without an output device: one log line for
// the session, then silence, however many sounds the program asks for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/live/gtk/LiveServices.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// A short silent WAV file (8 kHz, 16-bit mono).
std::string SilentWav(size_t frames) {
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  const uint32_t data = static_cast<uint32_t>(frames * 2);
  return "RIFF" + u32(36 + data) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) +
         u16(16) + "data" + u32(data) + std::string(data, '\0');
}

int SoundLines(const std::string& err) {
  std::istringstream in(err);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.rfind("sound:", 0) == 0 ? 1 : 0;
  return n;
}

TEST(LiveSoundTest, WithoutADeviceOneLogLineThenSilence) {
  test::TempDir dir;
  const std::string wav = dir.Write("alert.wav", SilentWav(800));
  struct Case {
    const char* what;
    const char* driver;  // nullptr: the installed back end
  };
  const Case cases[] = {
      {"no sound driver", "no-such-driver"},
      {"a driver without a device", nullptr},
  };
  for (const Case& c : cases) {
    if (c.driver == nullptr && access("/dev/snd", F_OK) == 0) continue;  // this machine has a sound card
    if (c.driver != nullptr) {
      setenv("CANBERRA_DRIVER", c.driver, 1);
    } else {
      unsetenv("CANBERRA_DRIVER");
    }
    testing::internal::CaptureStderr();
    {
      CanberraSoundPlayer player;
      player.Play(wav);
      player.Play(wav);  // cuts the first off
      player.Stop();
      player.Play(wav);
    }
    EXPECT_EQ(SoundLines(testing::internal::GetCapturedStderr()), 1) << c.what;
  }
  unsetenv("CANBERRA_DRIVER");
}

}  // namespace
}  // namespace qa
