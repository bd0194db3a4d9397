// Voice alerts of a stock's newest day and of signal names, and the signal
// pictures, over a program folder with a "Voice" folder in odd letter case.
#include "quote/VoiceAlerts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Files.h"
#include "platform/Sinks.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/StdControls.h"
#include "quote/FrmImage.h"
#include "quote/ThemeImages.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

std::string Fixture(const std::string& name) {
  // Binary mode keeps the picture bytes exactly as they are in the file.
  std::ifstream in(std::string(QA_TEST_DATA_DIR) + "/images/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A GIF of one 1x1 frame.
const std::string kOneFrameGif = std::string(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
    6 + 7 + 6 + 10 + 5 + 1);

// The day fields PlayStockAlerts reads.
struct DayFields {
  // The defaults describe a silent day: a case that leaves them alone plays nothing beyond the
  // voice for its names.
  int32_t m = 0, s = 0;
  // In the cases below a byte of 0x64 makes a circle and 0 a square, and the position gives the
  // number: 0x64 in the fourth byte plays "yuan4.wav".
  const char* marks = "\x01\x01\x01\x01\x01";  // b1..b5
  uint8_t fy_source = 2;
  int8_t level = 0, strength = 0;
};

// Gives each test a temporary program folder with voice files, a player that records instead of
// sounding, and one stock. Alerts are driven by appending a day to that stock and checked through
// the file names the player was handed.
class VoiceAlertsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every voice file the program knows, in a folder the user spelt "voice".
    std::vector<std::string> names = {"tishi.wav", "ZxBuy.wav", "ZxSale.wav", "DxBuy.wav", "DxSale.wav",
                                      "yujia1.wav", "yujia3.wav", "yujia5.wav"};
    for (int i = 1; i <= 5; ++i) {
      names.push_back("fang" + std::to_string(i) + ".wav");
      names.push_back("yuan" + std::to_string(i) + ".wav");
    }
    for (const TVoiceEntry& e : SignalVoiceTable()) names.emplace_back(e.file);
    for (const TVoiceEntry& e : FormationVoiceTable()) names.emplace_back(e.file);
    for (const std::string& n : names) {
      // One listed voice is held back so that a test can ask for a file that is not on disk.
      if (n != "dywqgd.wav") dir_.Write("voice/" + n, "RIFF");
    }
    SetSoundPlayer(&player_);
    GetStockManager().ClearStocks();
    stock_ = GetStockManager().AddStockByCode(600000, "浦发银行", 0);
  }
  void TearDown() override {
    // The player is a member of this fixture, so the program must let go of its address before the
    // fixture is destroyed.
    SetSoundPlayer(nullptr);
    SetVoiceRandomSource(nullptr);
    GetStockManager().ClearStocks();
  }

  void SetDay(const DayFields& f) {
    // Each call appends a day, so the newest one is always the case at hand and earlier cases need
    // no clearing. The date grows with the day count: 20240101, then 20240102, and so on; the
    // fifteen cases below stay within January.
    RDataRecord_STK_DAY* day = stock_->AppendDay(stock_->Code(), 20240101 + stock_->DayCount());
    day->zx[4] = f.m;
    day->dx[4] = f.s;
    // Copies a fixed five bytes, because a mark may be 0 and a string copy would stop there.
    std::memcpy(day->fy_status, f.marks, 5);
    day->source[kSrcFy] = f.fy_source;
    // The level data is addressed by byte here: byte 21 holds the level and byte 22 the strength,
    // whatever the field's declared type.
    uint8_t* level = reinterpret_cast<uint8_t*>(day->level);
    level[21] = static_cast<uint8_t>(f.level);
    level[22] = static_cast<uint8_t>(f.strength);
  }

  // The file names played, in order.
  std::vector<std::string> Played() const {
    std::vector<std::string> out;
    // Only the file name is kept, as the folder part is a temporary path that differs between
    // runs.
    for (const auto& e : player_.Played()) out.push_back(ExtractFileName(e.path));
    return out;
  }

  test::TempDir dir_{true};
  RecordingSoundPlayer player_;
  TStock* stock_ = nullptr;
};

TEST_F(VoiceAlertsTest, StockAlertsPlayInOrderOnTheRecordingPlayer) {
  using V = std::vector<std::string>;
  const std::vector<std::string> one = {"机会提示"};
  const std::vector<std::string> two = {"机会提示", "低点"};
  // Within one kind only the first match sounds: mid-term hides short-term, and square 5 hides
  // square 4. Different kinds follow one another, as the last case shows: mid-term, circle,
  // square, level, then names. For circle 1, 4000000 in both values is silent and 6000000 in one
  // is enough, so the middle lies between them.
  struct Case {
    const char* what;
    DayFields day;
    // Null when the caller has no signal names. One name plays its own voice; two play the common
    // prompt instead.
    const std::vector<std::string>* names;
    V played;
  } cases[] = {
      {"mid-term before short-term", {.m = 1010101, .s = 9010901}, nullptr, {"ZxBuy.wav"}},
      {"mid-term sell", {.m = 9010901}, nullptr, {"ZxSale.wav"}},
      {"short-term when mid-term is quiet", {.s = 9010901}, nullptr, {"DxSale.wav"}},
      {"circle 4 from the calculation", {.marks = "\x01\x01\x01\x64\x01"}, nullptr, {"yuan4.wav"}},
      {"circle with source 3 is silent", {.marks = "\x01\x01\x01\x64\x01", .fy_source = 3}, nullptr, {}},
      {"circle 1 needs a signal above the middle",
       {.m = 4000000, .s = 4000000, .marks = "\x64\x01\x01\x01\x01"}, nullptr, {}},
      {"circle 1 with a signal above the middle",
       {.m = 6000000, .s = 4000000, .marks = "\x64\x01\x01\x01\x01"}, nullptr, {"yuan1.wav"}},
      {"square 5 before square 4", {.marks = "\x01\x01\x01\x00\x00"}, nullptr, {"fang5.wav"}},
      {"square with source 3 is silent", {.marks = "\x01\x01\x01\x00\x00", .fy_source = 3}, nullptr, {}},
      {"level 13 strength 4", {.level = 13, .strength = 4}, nullptr, {"yujia3.wav"}},
      {"level 5 strength 5", {.level = 5, .strength = 5}, nullptr, {"yujia5.wav"}},
      {"level 0", {.level = 0, .strength = 9}, nullptr, {}},
      {"one name plays its voice", {}, &one, {"jihuitishi.wav"}},
      {"two names play the prompt", {}, &two, {"tishi.wav"}},
      {"everything in order",
       {.m = 9010901, .marks = "\x64\x01\x01\x01\x00", .level = 11, .strength = 1},
       &one,
       {"ZxSale.wav", "yuan1.wav", "fang5.wav", "yujia1.wav", "jihuitishi.wav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetDay(c.day);
    // Assigning a new recorder empties the list but keeps the object's address, which is what
    // SetSoundPlayer was given.
    player_ = RecordingSoundPlayer();
    PlayStockAlerts("600000", c.names);
    EXPECT_EQ(Played(), c.played);
  }
  player_ = RecordingSoundPlayer();
  // Even with a signal name at hand, an unknown code plays nothing.
  PlayStockAlerts("600001", &one);  // no such stock
  EXPECT_TRUE(player_.Played().empty());
}

TEST_F(VoiceAlertsTest, SignalVoicesAndMissingFiles) {
  // "dywqgd.wav" was left out of the folder.
  EXPECT_TRUE(PlaySignalVoice("高点"));
  // The two calls report different things. PlaySignalVoice was true for a name that has a voice
  // although its file is absent; PlayVoiceFile is false when the file itself cannot be found.
  EXPECT_FALSE(PlayVoiceFile("dywqgd.wav"));
  EXPECT_TRUE(player_.Played().empty());

  EXPECT_FALSE(PlaySignalVoice("davu"));  // the special name of type 126
  EXPECT_TRUE(player_.Played().empty());

  EXPECT_TRUE(PlaySignalVoice(""));
  EXPECT_TRUE(PlaySignalVoice("风险阵"));
  EXPECT_TRUE(PlaySignalVoice("vov"));
  EXPECT_EQ(Played(), (std::vector<std::string>{"tishi.wav", "fengxianzhen.wav", "huoniutu.wav"}));
  EXPECT_EQ(player_.Playing(), player_.Played().back().path);  // each cut the one before off
}

TEST_F(VoiceAlertsTest, ExitVoiceAndPictureAreChosenWithoutLetterCase) {
  // Without any exit files both calls must report that there is nothing to choose.
  EXPECT_FALSE(PlayExitVoice());
  EXPECT_EQ(RandomExitPicture(), "");

  dir_.Write("voice/JieShuYu1.WAV", "RIFF");
  dir_.Write("voice/jieshuyu2.wav", "RIFF");
  dir_.Write("voice/jieshu.wav", "RIFF");
  dir_.Write("voice/exitlogpic/a.jpg", "x");
  dir_.Write("voice/exitlogpic/B.JPG", "x");
  dir_.Write("voice/exitlogpic/c.png", "x");
  // Makes the choice predictable by taking the last candidate. The pictures are ordered by byte
  // value, so "B.JPG" comes before "a.jpg" and the last is "a.jpg"; "c.png" would follow both but
  // is no candidate.
  SetVoiceRandomSource([](int n) { return n - 1; });
  EXPECT_TRUE(PlayExitVoice());
  EXPECT_EQ(Played(), std::vector<std::string>{"jieshuyu2.wav"});
  EXPECT_EQ(RandomExitPicture(), dir_.Sub("voice/exitlogpic/a.jpg"));
  SetVoiceRandomSource([](int) { return 0; });
  EXPECT_EQ(RandomExitPicture(), dir_.Sub("voice/exitlogpic/B.JPG"));
}

TEST_F(VoiceAlertsTest, SignalPicturesFromTheImagesFolder) {
  TImage image;
  EXPECT_FALSE(LoadSignalPicture(image, "低点"));

  dir_.Write("voice/images/低点.JPG", Fixture("halves.jpg"));
  // Type 1 leads to the name "低点", and the ".JPG" file is found despite its upper-case extension.
  ASSERT_TRUE(LoadSignalPictureOfType(image, 1));
  EXPECT_EQ(image.Bitmap().Format(), ImageFormat::kJpeg);
  dir_.Write("voice/images/低点.bmp", Fixture("rgb24.bmp"));
  ASSERT_TRUE(LoadSignalPicture(image, "低点"));  // ".bmp" first
  EXPECT_EQ(image.Bitmap().Format(), ImageFormat::kBmp);

  dir_.Write("voice/images/低点.gif", kOneFrameGif);
  EXPECT_FALSE(LoadSignalAnimation(image, "低点"));
  EXPECT_EQ(image.Bitmap().Format(), ImageFormat::kGif);  // loaded, but no animation
  EXPECT_EQ(image.Bitmap().Width(), 1);
  dir_.Write("voice/images/高点.gif", Fixture("frames.gif"));
  // Type 0 leads to "高点", whose GIF has more than one frame and so counts as an animation.
  EXPECT_TRUE(LoadSignalAnimationOfType(image, 0));

  dir_.Write("voice/images/高点.bmp", "not a picture");
  // The file exists and is found, but its content cannot be decoded, which must also give false.
  EXPECT_FALSE(LoadSignalPicture(image, "高点"));

  // A name is one file of the picture folder: a separator in it names no
  // picture, even when the path it spells exists.
  dir_.Write("voice/低点.bmp", Fixture("rgb24.bmp"));
  dir_.Write("voice/images/sub/低点.bmp", Fixture("rgb24.bmp"));
  // The first three names would lead to pictures that load if their separators were followed, so
  // an empty result shows that the name itself was refused.
  for (const char* name : {"../低点", "sub/低点", "sub\\低点", "..", "."}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SignalImageFile(name, ".bmp"), "");
    EXPECT_FALSE(LoadSignalPicture(image, name));
  }
  EXPECT_EQ(SignalImageFile("低点", ".bmp"), GetSignalImageFolder() + "低点.bmp");
}

TEST(SignalPictureTest, BuiltInPicturesByType) {
  for (const int type : {0, 1, 141, 145, 149, 150}) {
    SCOPED_TRACE(type);
    const TBitmap* picture = SignalPicture(type);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->Empty());
  }
  // Compares addresses: the signal picture is the shared theme bitmap itself, not a copy of it.
  EXPECT_EQ(SignalPicture(0), ThemeImage("FSGD"));
  EXPECT_EQ(SignalPicture(114), &GetFrmImage().imgJJDB().Bitmap());
  // Types without a built-in picture give null, so callers have to check the result.
  EXPECT_EQ(SignalPicture(2), nullptr);
  EXPECT_EQ(SignalPicture(126), nullptr);

  TImage image;
  TLabel label;
  // GraphicOf gives an image control's own bitmap, null for a control that has none, and a bitmap
  // passed directly comes back unchanged.
  EXPECT_EQ(GraphicOf(&image), &image.Bitmap());
  EXPECT_EQ(GraphicOf(&label), nullptr);
  EXPECT_EQ(GraphicOf(SignalPicture(0)), SignalPicture(0));
  // Left to the end because the check of type 114 compares against a bitmap held by the form.
  FreeFrmImage();
}

}  // namespace
}  // namespace qa
