// Voice alerts and signal pictures. The program speaks through plain WAV
// files in the folder "Voice/" beside the executable, and shows pictures of
// signals from "Voice/Images/" and closing pictures from
// "Voice/ExitLogPic/": a user may replace any of them, and a missing file is
// skipped without a word. Folder and file names are matched without letter
// case (they come from the user, and the file system here is
// case-sensitive).
//
// Sounds go to the installed sound player (platform/Sinks.h): asynchronous,
// a later sound cuts the earlier one off. Headless that is the recording
// player, which the tests and `qa-cli voice` read.
//
// The exit voice and picture pick one of several files at random; the
// random source is a hook (tests install a fixed one).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qa {

class TBitmap;
class TControl;
class TImage;

// ---- folders (each ends with '/') ----------------------------------------------------
// "Voice/" of the program folder (its existing spelling when one exists).
std::string GetVoiceFolder();
// "Voice/ExitLogPic/".
std::string GetExitPictureFolder();
// "Voice/Images/".
std::string GetSignalImageFolder();

// ---- file tables ---------------------------------------------------------------------
struct TVoiceEntry {
  std::string_view name;  // signal display name or formation name
  std::string_view file;
};
// Signal display names (compared exactly) and their voices.
std::span<const TVoiceEntry> SignalVoiceTable();
// The eight formation names of the eight-array signal and their voices.
std::span<const TVoiceEntry> FormationVoiceTable();

inline constexpr std::string_view kPromptVoice = "tishi.wav";
inline constexpr std::string_view kMidBuyVoice = "ZxBuy.wav";
inline constexpr std::string_view kMidSellVoice = "ZxSale.wav";
inline constexpr std::string_view kShortBuyVoice = "DxBuy.wav";
inline constexpr std::string_view kShortSellVoice = "DxSale.wav";
inline constexpr std::string_view kExitVoiceMask = "jieshuyu*.wav";
inline constexpr std::string_view kExitPictureMask = "*.JPG";

bool SignalVoiceFile(std::string_view signal_name, std::string& file_name);
bool FormationVoiceFile(std::string_view formation_name, std::string& file_name);

// ---- playing -------------------------------------------------------------------------
// Plays folder + file_name (the voice folder when folder is empty) when that
// file exists; false when it does not.
bool PlayVoiceFile(std::string_view file_name, std::string_view folder = {});
// An empty name plays the prompt and is true even when its file is missing;
// a signal name plays its voice; else a formation name plays its voice;
// anything else is false and silent.
bool PlaySignalVoice(std::string_view signal_name);
// The alerts of the stock's newest day record, then the names: exactly one
// name plays its signal voice, several play the prompt, none (or no list)
// nothing more. Nothing at all for an unknown code or a stock without days.
//   1. mid-term buy/sell (M = 1010101 / 9010901), else short-term buy/sell;
//   2. circle i (5 down to 1): b<i> >= 100 with the section from the
//      calculation (source 2); for i = 1 not when both S and M <= 5000000;
//   3. square i (5 down to 1): b<i> = 0 with source 2; for i = 1 not when
//      both S and M >= 5000000;
//   4. region level: lvl = L (L <= 10) or L - 10; 5/5, 3/3, 1/1 against R.
void PlayStockAlerts(std::string_view code_text, const std::vector<std::string>* names);
// One "jieshuyu*.wav" of the voice folder; false when the folder is
// missing or holds none.
bool PlayExitVoice();
// The full path of one "*.JPG" of the exit-picture folder; empty when none.
std::string RandomExitPicture();

// Picks an index in 0..n-1 (n >= 1). The default is a generator seeded
// from the clock on first use; nullptr puts it back. A test seam: the
// program keeps the default, tests make the pick known.
using TRandomIndexFn = std::function<int(int n)>;
void SetVoiceRandomSource(TRandomIndexFn fn);

// ---- pictures ------------------------------------------------------------------------
// The picture folder + name + extension (".bmp", ".jpg", ".gif"); empty for
// a name holding a path separator (or "." / ".."), which names no picture.
std::string SignalImageFile(std::string_view name, std::string_view extension);
// Loads name.bmp into the picture control when it exists, else name.jpg;
// false when neither exists or the file cannot be read (logged).
bool LoadSignalPicture(TImage& image, std::string_view name);
// LoadSignalPicture with the type's display name.
bool LoadSignalPictureOfType(TImage& image, int signal_type);
// Loads name.gif when it exists; true only when it is a GIF of more than
// one frame (a one-frame GIF still loads).
bool LoadSignalAnimation(TImage& image, std::string_view name);
bool LoadSignalAnimationOfType(TImage& image, int signal_type);
// The built-in picture of a signal type (0, 1, 114, 141, 145, 149, 150);
// nullptr for the others. The pictures live as long as the program.
const TBitmap* SignalPicture(int signal_type);
// The graphic itself, or the picture of a picture control; nullptr for
// any other control.
inline const TBitmap* GraphicOf(const TBitmap* graphic) { return graphic; }
const TBitmap* GraphicOf(const TControl* object);

}  // namespace qa
