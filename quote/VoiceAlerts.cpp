/*
 * Chooses and plays the sound files for signals, stocks and program exit, and finds the pictures
 * that go with signals. Names are turned into file names by two fixed tables, and files are looked
 * up with letter case ignored under the Voice folder. Sounds go through PlayVoiceFile to the
 * shared player, and a missing file simply stays silent. Random choices share one index source,
 * which can be replaced. Pictures come either from disk into a caller's image or as pointers to
 * bitmaps owned elsewhere.
 */
#include "quote/VoiceAlerts.h"

#include <array>
#include <chrono>
#include <cstring>
#include <random>

#include "core/Log.h"
#include "core/SignalTypeSets.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "platform/Files.h"
#include "platform/Sinks.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/StdControls.h"
#include "quote/FrmImage.h"
#include "quote/ThemeImages.h"
#include "core/HookCensus.h"

namespace qa {

namespace {

constexpr std::array<TVoiceEntry, 28> kSignalVoices = {{
    {"机会提示", "jihuitishi.wav"},       {"风险提示", "fengxiantishi.wav"},
    {"低点", "dywqdd.wav"},               {"高点", "dywqgd.wav"},
    {"超级矿机", "chaojikuangji.wav"},    {"乘胜追击", "chengshengzhuiji.wav"},
    {"出手就有", "chushoujiuyou.wav"},    {"飞马腾空", "feimatengkong.wav"},
    {"芙蓉出水", "furongchushui.wav"},    {"含苞待放", "hanbaodaifang.wav"},
    {"红霞满天", "hongxiamantian.wav"},   {"花开二度", "huakaierdu.wav"},
    {"激进快枪", "jijinkuaiqiang.wav"},   {"绝地反击", "juedifanji.wav"},
    {"股神指路", "gushenzhilu.wav"},      {"快进快出", "kuaijinkuaichu.wav"},
    {"vov", "huoniutu.wav"},              {"空中加油", "kongzhongjiayou.wav"},
    {"潜龙在渊", "qianlongzaiyuan.wav"},  {"十拿九稳", "shinajiuwen.wav"},
    {"守株待兔", "shouzhudaitu.wav"},     {"曙光又现", "shuguangyouxian.wav"},
    {"万里长空", "wanlichangkong.wav"},   {"一柱擎天", "yizhuqingtian.wav"},
    {"找涨停", "zhaozhangting.wav"},      {"智能马", "zhinengma.wav"},
    {"抓大牛", "zhuadaniu.wav"},          {"丰盈搜索", "fengyingsousuo.wav"},
}};

constexpr std::array<TVoiceEntry, 8> kFormationVoices = {{
    {"初赢阵", "chuyingzhen.wav"},
    {"中赢阵", "zhongyingzhen.wav"},
    {"大赢阵", "dayingzhen.wav"},
    {"稳赢阵", "wenyingzhen.wav"},
    {"超赢阵", "chaoyingzhen.wav"},
    {"激进阵", "jijinzhen.wav"},
    {"止赢阵", "zhiyingzhen.wav"},
    {"风险阵", "fengxianzhen.wav"},
}};

// Mid-term and short-term signal values of a buy and a sell.
constexpr int32_t kBuySignal = 1010101;
constexpr int32_t kSellSignal = 9010901;
// Divides the buy side, with its lower values, from the sell side; PlayStockAlerts uses it to
// decide whether mark 1 may sound.
constexpr int32_t kSignalMiddle = 5000000;
// The square/circle section counts only when the calculation wrote it.
constexpr uint8_t kFySourceCalculated = 2;
// Region-level section bytes: the level and its strength, signed.
constexpr size_t kLevelByte = 21;
constexpr size_t kStrengthByte = 22;

bool Lookup(std::span<const TVoiceEntry> table, std::string_view name, std::string& file) {
  for (const TVoiceEntry& e : table) {
    if (e.name == name) {
      file.assign(e.file);
      return true;
    }
  }
  return false;
}

// A non-empty result ends in a slash, which lets callers append a file name directly.
std::string FolderOf(std::string_view relative) {
  std::string path = ResolveProgramFile(relative);
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

// The function is made on first use, so it can be reached even while other static objects are
// still being set up. Empty means the built-in generator is used.
TRandomIndexFn& RandomSource() {
  static TRandomIndexFn fn;
  return fn;
}

int PickIndex(int n) {
  if (n <= 1) return 0;
  if (const TRandomIndexFn& fn = RandomSource()) {
    const int i = fn(n);
    // A replaced source is held to 0..n-1: with n = 3, an answer of 3 or -1 becomes 0, so the
    // caller's list is never indexed outside its range.
    return i >= 0 && i < n ? i : 0;
  }
  // Seeded once and kept, so that successive picks continue one sequence. The distribution
  // includes both ends, hence n - 1.
  static std::mt19937 generator(
      static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return std::uniform_int_distribution<int>(0, n - 1)(generator);
}

// One file of dir matching mask (letter case ignored), chosen at random;
// empty when there is none.
std::string RandomFileOf(const std::string& dir, std::string_view mask) {
  if (!DirectoryExists(dir)) return {};
  const std::vector<std::string> names = ListFiles(dir, mask);
  if (names.empty()) return {};
  return names[static_cast<size_t>(PickIndex(static_cast<int>(names.size())))];
}

std::string ExistingFile(std::string_view folder, std::string_view name) {
  const std::string path = FindCaseInsensitive(std::string(folder), name);
  return FileExists(path) ? path : std::string();
}

// Reads straight into the control's bitmap, so PictureChanged has to follow for the control to
// learn of the new content. A failed read is logged and sends no such notice.
bool LoadInto(TImage& image, const std::string& path) {
  if (!image.Bitmap().LoadFromFile(path)) {
    WriteLog("图片文件读取错误:" + path + " " + image.Bitmap().Error());
    return false;
  }
  image.PictureChanged();
  return true;
}

}  // namespace

std::string GetVoiceFolder() { return FolderOf("Voice"); }
std::string GetExitPictureFolder() { return FolderOf("Voice/ExitLogPic"); }
std::string GetSignalImageFolder() { return FolderOf("Voice/Images"); }

std::span<const TVoiceEntry> SignalVoiceTable() { return kSignalVoices; }
std::span<const TVoiceEntry> FormationVoiceTable() { return kFormationVoices; }

bool SignalVoiceFile(std::string_view signal_name, std::string& file_name) {
  return Lookup(kSignalVoices, signal_name, file_name);
}

bool FormationVoiceFile(std::string_view formation_name, std::string& file_name) {
  return Lookup(kFormationVoices, formation_name, file_name);
}

// True means that a file was found and handed to the player, not that it was heard. An empty
// folder stands for the standard voice folder.
bool PlayVoiceFile(std::string_view file_name, std::string_view folder) {
  if (file_name.empty()) return false;
  const std::string dir = folder.empty() ? GetVoiceFolder() : std::string(folder);
  const std::string path = ExistingFile(dir, file_name);
  if (path.empty()) return false;
  SoundPlayer().Play(path);
  return true;
}

// The result tells whether the name is known, not whether a sound was played: a listed name whose
// file is missing still gives true. Signal names are tried before formation names, and an empty
// name plays the general prompt.
bool PlaySignalVoice(std::string_view signal_name) {
  if (signal_name.empty()) {
    (void)PlayVoiceFile(kPromptVoice);
    return true;
  }
  std::string file;
  if (SignalVoiceFile(signal_name, file) || FormationVoiceFile(signal_name, file)) {
    (void)PlayVoiceFile(file);
    return true;
  }
  return false;
}

// Plays up to five sounds for the stock's last day: one buy or sell voice, one yuan, one fang, one
// yujia, and one for the signal names. An unknown stock or one without a last day plays nothing,
// not even the name voice.
void PlayStockAlerts(std::string_view code_text, const std::vector<std::string>* names) {
  const TStock* stock = GetStockManager().FindStockByCode(code_text);
  if (stock == nullptr) return;
  const RDataRecord_STK_DAY* day = stock->LastDay();
  if (day == nullptr) return;

  const int32_t m = day->zx[4];
  const int32_t s = day->dx[4];
  // At most one of the four sounds, with the mid-term value first: m = 1010101 with s = 9010901
  // plays only the mid-term buy. The short-term value counts only when m is neither of the two.
  if (m == kBuySignal) (void)PlayVoiceFile(kMidBuyVoice);
  else if (m == kSellSignal) (void)PlayVoiceFile(kMidSellVoice);
  else if (s == kBuySignal) (void)PlayVoiceFile(kShortBuyVoice);
  else if (s == kSellSignal) (void)PlayVoiceFile(kShortSellVoice);

  // Without this test a section left at zero would pass the mark(i) != 0 check below and play
  // fang5.
  const bool calculated = day->source[kSrcFy] == kFySourceCalculated;
  // Marks are numbered from 1 and read as unsigned bytes, so a stored 200 is compared as 200 and
  // not as -56.
  auto mark = [day](int i) { return static_cast<uint8_t>(day->fy_status[i - 1]); };
  if (calculated) {
    // The highest number wins and the loop ends at its first sound: marks 2 and 4 both at 100 or
    // more play only yuan4.
    for (int i = 5; i >= 1; --i) {
      if (mark(i) < 100) continue;
      // Mark 1 needs support from a signal: at least one of the two values must lie above the
      // middle.
      if (i == 1 && s <= kSignalMiddle && m <= kSignalMiddle) continue;
      (void)PlayVoiceFile("yuan" + std::to_string(i) + ".wav");
      break;
    }
    for (int i = 5; i >= 1; --i) {
      if (mark(i) != 0) continue;
      // The mirror of the yuan rule: fang1 needs at least one of the two values below the middle.
      if (i == 1 && s >= kSignalMiddle && m >= kSignalMiddle) continue;
      (void)PlayVoiceFile("fang" + std::to_string(i) + ".wav");
      break;
    }
  }

  // Copied out so that single bytes can be picked whatever the element type of the section; it
  // must hold at least 23 bytes for the two positions used.
  uint8_t level_bytes[sizeof(day->level)];
  std::memcpy(level_bytes, day->level, sizeof(level_bytes));
  const int l = static_cast<int8_t>(level_bytes[kLevelByte]);
  const int r = static_cast<int8_t>(level_bytes[kStrengthByte]);
  // Levels above 10 fold back by 10, so 13 counts as 3; negative levels stay negative and play
  // nothing.
  const int lvl = l <= 10 ? l : l - 10;
  // Both numbers must reach the step, and the highest step wins: level 5 with strength 4 plays
  // yujia3, not yujia5.
  if (lvl >= 5 && r >= 5) (void)PlayVoiceFile("yujia5.wav");
  else if (lvl >= 3 && r >= 3) (void)PlayVoiceFile("yujia3.wav");
  else if (lvl >= 1 && r >= 1) (void)PlayVoiceFile("yujia1.wav");

  // A null list and an empty one both add no sound. A single name gets its own voice, or silence
  // when it is in neither table; several share the general prompt.
  if (names == nullptr) return;
  if (names->size() == 1) (void)PlaySignalVoice(names->front());
  else if (names->size() > 1) (void)PlayVoiceFile(kPromptVoice);
}

// The folder is passed on so that the file is played from the same place it was picked from. False
// when nothing matches the mask.
bool PlayExitVoice() {
  const std::string dir = GetVoiceFolder();
  const std::string name = RandomFileOf(dir, kExitVoiceMask);
  return !name.empty() && PlayVoiceFile(name, dir);
}

std::string RandomExitPicture() {
  const std::string dir = GetExitPictureFolder();
  const std::string name = RandomFileOf(dir, kExitPictureMask);
  return name.empty() ? std::string() : dir + name;
}

void SetVoiceRandomSource(TRandomIndexFn fn) { RandomSource() = std::move(fn); }

std::string SignalImageFile(std::string_view name, std::string_view extension) {
  // The name comes from a signal's display name: it names one file of the
  // picture folder and never a path elsewhere.
  if (name.empty() || name.find_first_of("/\\") != std::string_view::npos || name == "." || name == "..") {
    return std::string();
  }
  std::string file(name);
  file += extension;
  return FindCaseInsensitive(GetSignalImageFolder(), file);
}

bool LoadSignalPicture(TImage& image, std::string_view name) {
  for (const std::string_view ext : {std::string_view(".bmp"), std::string_view(".jpg")}) {
    // A .bmp is preferred, and the first file that exists decides: if it cannot be read the result
    // is false and the .jpg is not tried.
    const std::string path = SignalImageFile(name, ext);
    if (FileExists(path)) return LoadInto(image, path);
  }
  return false;
}

bool LoadSignalPictureOfType(TImage& image, int signal_type) {
  return LoadSignalPicture(image, GetSignalName(signal_type, false));
}

bool LoadSignalAnimation(TImage& image, std::string_view name) {
  const std::string path = SignalImageFile(name, ".gif");
  if (!FileExists(path) || !LoadInto(image, path)) return false;
  // A GIF with a single frame is refused only after it was loaded, so on false the image may
  // already hold the new picture.
  return image.Bitmap().Format() == ImageFormat::kGif && image.Bitmap().FrameCount() > 1;
}

bool LoadSignalAnimationOfType(TImage& image, int signal_type) {
  return LoadSignalAnimation(image, GetSignalName(signal_type, false));
}

// The bitmaps stay owned by the theme store or the image form, so callers must not free them. A
// theme picture missing from the resources gives nullptr, as does a type not listed here.
const TBitmap* SignalPicture(int signal_type) {
  switch (signal_type) {
    case 0: return ThemeImage("FSGD");
    case 1: return ThemeImage("FSDD");
    case 114: return &GetFrmImage().imgJJDB().Bitmap();
    case 141: return ThemeImage("YJJB_GPC_B");
    case 145: return ThemeImage("QAAI");
    case 149: return ThemeImage("YJJB_GPC_C");
    case 150: return ThemeImage("YJJB_GPC_A");
    default: return nullptr;
  }
}

// A null control also gives nullptr, since dynamic_cast passes null through.
const TBitmap* GraphicOf(const TControl* object) {
  if (const auto* image = dynamic_cast<const TImage*>(object)) return &image->Bitmap();
  return nullptr;
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
// Its initialiser does the registering, at static initialisation. The lambda reports whether a
// replacement random source is currently set.
[[maybe_unused]] const bool kHookSlotsOfVoiceAlerts = RegisterHookSlots({
    {"VoiceRandomSource", THookOwner::kOverride, +[] { return static_cast<bool>(RandomSource()); }, ""},
});
}  // namespace
}  // namespace qa
