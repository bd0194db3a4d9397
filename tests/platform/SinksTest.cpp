// The headless clipboard and sound player.
#include "platform/Sinks.h"

#include <gtest/gtest.h>

namespace qa {
namespace {

TEST(SinksTest, ALaterSoundCutsOffTheEarlierOne) {
  RecordingSoundPlayer player;
  // The global player now points at a local object, so it has to be reset before this test
  // returns.
  SetSoundPlayer(&player);
  SoundPlayer().Play("Voice/Sound/a.wav");
  SoundPlayer().Play("Voice/TimerRemind.wav");
  EXPECT_EQ(player.Playing(), "Voice/TimerRemind.wav");
  SoundPlayer().Stop();
  EXPECT_EQ(player.Playing(), "");
  ASSERT_EQ(player.Played().size(), 2u);
  EXPECT_TRUE(player.Played()[0].cut_off);
  // Stop also marks the running sound as cut off, just as a later Play does.
  EXPECT_TRUE(player.Played()[1].cut_off);
  SetSoundPlayer(nullptr);
  EXPECT_EQ(&SoundPlayer(), &HeadlessSoundPlayer());
}

TEST(SinksTest, ClipboardKeepsTheLastText) {
  RecordingClipboard clip;
  SetClipboard(&clip);
  EXPECT_FALSE(Clipboard().HasText());
  Clipboard().SetText("600000");
  Clipboard().SetText("中文");
  EXPECT_EQ(Clipboard().GetText(), "中文");
  EXPECT_EQ(clip.Writes(), 2);
  // Passing null brings the headless clipboard back and drops the pointer to the local clip.
  SetClipboard(nullptr);
  EXPECT_EQ(&Clipboard(), &HeadlessClipboard());
}

}  // namespace
}  // namespace qa
