// The host of the card games' libraries and of the picture library.
//
// One game library per game type ("KUO.dll" ... "BigDeuce.dll", shipped as
// ".so"), loaded when the player enters a room and kept while a game window
// may be open; the picture library "AvatarArt.dll" gives the player faces
// and table pictures and must answer the edition "1.0". Libraries are
// found in the program folder ignoring letter case and loaded by absolute
// path only (outside/QaCardroom.h has the entries).
//
// The questions and texts go through MessageBox (tests answer them with a
// DialogScript). GUI thread only: every library entry is called here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/DynLib.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/Image.h"

namespace qa {
class Canvas;
}

namespace qa::cardroom {

inline constexpr const char* kAvatarLibrary = "AvatarArt.dll";
inline constexpr const char* kAvatarEdition = "1.0";
inline constexpr const char* kBoxCaption = "澜岳弈趣提示";

// "KUO.dll" ... "BigDeuce.dll" for game types 0-5, "" otherwise.
const char* GameLibraryFile(int type);
// The library's file in the program folder (any letter case); "" when missing.
std::string FindCardLibrary(const std::string& dll_name);

// A picture from the picture library, RGBA rows top down.
struct TCardPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// A button the game library drew in its window, in the window's pixels.
struct TGameButton {
  int32_t id = 0;
  TRect rect;
  std::string caption;
};

class TGameHost {
 public:
  TGameHost();
  ~TGameHost();
  TGameHost(const TGameHost&) = delete;
  TGameHost& operator=(const TGameHost&) = delete;

  // The picture library answers "1.0"; otherwise the update text is shown
  // and false returned (the start then runs the updater and ends).
  bool CheckDataDll();
  // Loads the game type's library and compares its edition with the
  // room's (skipped while a game window is open). False after the
  // questions of a missing, damaged or other library.
  bool LoadDLL(int type, const std::string& required_version);
  // Opens the game window (nothing when one is open).
  bool ShowDll(const std::string& user, const std::string& nick, int32_t a, int32_t b);
  bool CloseDll();
  void UnloadDLL();
  // Hands one room frame to the open game window.
  void ForwardInData(const uint8_t* bytes, size_t count);
  // The game's next output frame (type, subtype, payload); empty when none.
  std::vector<uint8_t> PollOutData();
  // The game library draws its window through the host's canvas (it has
  // the two window entries); otherwise the host shows the table itself.
  bool DrawsWindow() const;
  // Lets the library draw the open game window into width × height of the
  // canvas; the buttons it drew come back for the clicks.
  std::vector<TGameButton> PaintWindow(Canvas& canvas, int width, int height);
  // A press on one of the library's buttons; true when the window is to
  // be redrawn.
  bool ClickWindow(int32_t id);
  bool UpdateGame(int type, bool flag);
  bool AskInstallGame(int type);

  bool Loaded() const { return lib_.Loaded(); }
  int32_t GameWindow() const { return game_window_; }
  int LoadedType() const { return loaded_type_; }
  // The library's edition text (after LoadDLL).
  const std::string& Edition() const { return edition_; }

  // Pictures of the picture library (loaded on first use); empty when it
  // is missing.
  TCardPicture Face(int number);
  TCardPicture TablePicture(int kind);

 private:
  struct Entries;
  TCardPicture Picture(const char* entry, int which);
  const TBitmap& FaceBitmap(int number);

  DynLib lib_;
  DynLib pictures_;
  std::unique_ptr<Entries> e_;
  int32_t game_window_ = 0;
  int loaded_type_ = -1;
  std::string edition_;
  std::map<int, TBitmap> face_bitmaps_;
};

}  // namespace qa::cardroom
