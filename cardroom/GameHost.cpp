/*
 * Runs the card game libraries for the lobby: it resolves a library's entry points, opens its
 * window, passes room frames in and collects the frames the game answers with. The expected order
 * is LoadDLL, ShowDll, then ForwardInData and PollOutData while the window handle is non-zero, and
 * CloseDll before UnloadDLL. When the library has both drawing entries, PaintWindow hands it a
 * table of canvas callbacks and returns the buttons it drew, whose ids go back through
 * ClickWindow. Pictures come from a second library that is opened on first use and held apart from
 * the game's.
 */
#include "cardroom/GameHost.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "cardroom/KuoDesk.h"
#include "cardroom/KuoLog.h"
#include "cardroom/KuoProtocol.h"
#include "outside/QaCardroom.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Dialogs.h"

namespace qa::cardroom {
namespace {

// Indexed by game type, so the order is fixed; GameLibraryFile does the range check.
constexpr const char* kGameFiles[kGameTypes] = {"KUO.dll", "RankUp.dll", "LandBattle.dll",
                                                "PigHunt.dll", "RunFast.dll", "BigDeuce.dll"};

// The entry fills a length-prefixed string: byte 0 is the count and the text follows without a
// terminator. The bytes 3, '1', '.', '0' give "1.0". 256 bytes hold the longest such string, and
// the zero fill yields "" when the entry writes nothing.
std::string EditionOf(QaCardGetEditionFn get) {
  unsigned char buf[256] = {};
  get(buf);
  return std::string(reinterpret_cast<const char*>(buf + 1), buf[0]);
}

}  // namespace

// Addresses inside lib_, so they are valid only while it stays loaded; UnloadDLL clears them
// before it closes the library.
struct TGameHost::Entries {
  QaCardGetEditionFn get_edition = nullptr;
  QaCardShowFormFn show = nullptr;
  QaCardCloseFormFn close = nullptr;
  QaCardSetInDataFn set_in = nullptr;
  QaCardGetOutDataFn get_out = nullptr;
  // Optional, and kept or dropped as a pair with click; the entries above are required by LoadDLL.
  QaCardPaintFormFn paint = nullptr;
  QaCardClickFormFn click = nullptr;
};

const char* GameLibraryFile(int type) { return type >= 0 && type < kGameTypes ? kGameFiles[type] : ""; }

std::string FindCardLibrary(const std::string& dll_name) {
  const std::string path = FindCaseInsensitive(ProgramDir(), SharedLibraryFileName(dll_name));
  return FileExists(path) ? path : std::string();
}

TGameHost::TGameHost() : e_(std::make_unique<Entries>()) {}
TGameHost::~TGameHost() {
  // The body runs before the members are destroyed, so the library is still loaded when its close
  // entry is called.
  if (game_window_ != 0) (void)CloseDll();
}

// A load failure is logged and a wrong edition is not, but both end at the same message. The
// answer shown there stays empty when the library could not be asked.
bool TGameHost::CheckDataDll() {
  std::string answer;
  try {
    // A local handle, separate from pictures_: this check does not leave the picture library open
    // for Picture.
    DynLib lib;
    const std::string path = FindCardLibrary(kAvatarLibrary);
    if (path.empty()) throw std::runtime_error("AvatarArt.dll not found");
    if (!lib.Open(path)) throw std::runtime_error(lib.Error());
    auto get = reinterpret_cast<QaCardGetEditionFn>(lib.Symbol("GetEdition"));
    if (!get) throw std::runtime_error("GetEdition missing");
    answer = EditionOf(get);
    if (answer == kAvatarEdition) return true;
  } catch (const std::exception& ex) {
    LogError(std::string("错误,at kuoClientMain CheckDataDll:") + ex.what());
  }
  (void)MessageBox("你需要更新头像数据信息文件!AvatarArt.dll " + answer, kBoxCaption, kMbOk | kMbIconWarning);
  return false;
}

// Works in two stages: load and resolve the library unless this type is already loaded, then
// compare editions. A missing file or GetEdition throws and ends in the install question; missing
// window entries give a plain message; a different edition unloads the library and offers the
// update. All three return false.
bool TGameHost::LoadDLL(int type, const std::string& required) {
  try {
    if (loaded_type_ != type || !lib_.Loaded()) {
      UnloadDLL();
      const std::string path = FindCardLibrary(GameLibraryFile(type));
      if (path.empty()) throw std::runtime_error(std::string(GameLibraryFile(type)) + " not found");
      if (!lib_.Open(path)) throw std::runtime_error(lib_.Error());
      *e_ = Entries{};
      e_->get_edition = reinterpret_cast<QaCardGetEditionFn>(lib_.Symbol("GetEdition"));
      e_->show = reinterpret_cast<QaCardShowFormFn>(lib_.Symbol("ShowDLLForm"));
      e_->close = reinterpret_cast<QaCardCloseFormFn>(lib_.Symbol("CloseDLLForm"));
      e_->set_in = reinterpret_cast<QaCardSetInDataFn>(lib_.Symbol("SetInData"));
      e_->get_out = reinterpret_cast<QaCardGetOutDataFn>(lib_.Symbol("GetOutData"));
      e_->paint = reinterpret_cast<QaCardPaintFormFn>(lib_.Symbol("PaintDLLForm"));
      e_->click = reinterpret_cast<QaCardClickFormFn>(lib_.Symbol("ClickDLLForm"));
      // Half a pair counts as none, so DrawsWindow needs no further cases and the host shows the
      // table itself.
      if (!e_->paint || !e_->click) e_->paint = nullptr, e_->click = nullptr;
      if (!e_->get_edition) throw std::runtime_error("GetEdition missing");
      if (!e_->show || !e_->close || !e_->set_in || !e_->get_out) {
        lib_.Close();
        (void)MessageBox("无法找到需要的Dll文件!", kBoxCaption, kMbOk | kMbIconWarning);
        LogError("无法找到需要的Dll文件");
        return false;
      }
      // Set after all the checks, so a library that failed one is not taken for loaded and the
      // next call tries again.
      loaded_type_ = type;
    }
    // Non-zero here means the library was kept from an earlier call, since UnloadDLL zeroes the
    // handle.
    if (game_window_ != 0) return true;
    edition_ = EditionOf(e_->get_edition);
    if (edition_ == required) return true;
    const std::string own = edition_;
    UnloadDLL();
    if (MessageBox("需要" + required + " 版本,你现在的版本为" + own + ".现在更新吗?", kBoxCaption,
                   kMbYesNo | kMbIconInformation) == kIdYes) {
      (void)UpdateGame(type, false);
    }
    return false;
  } catch (const std::exception& ex) {
    LogError(std::string("错误 at kuoClientMain TFrmMain.LoadDLL") + ex.what());
    UnloadDLL();
    if (AskInstallGame(type)) (void)UpdateGame(type, false);
    return false;
  }
}

bool TGameHost::AskInstallGame(int type) {
  const std::string text = std::string("进入游戏错误,你可能没有下载安装此游戏!需要安装游戏吗？") + GameName(type) + " " +
                           GameLibraryFile(type);
  return MessageBox(text, kBoxCaption, kMbYesNo | kMbIconQuestion) == kIdYes;
}

bool TGameHost::UpdateGame(int, bool) {
  // The game update over FTP is never connected: nothing is fetched and no
  // text is shown (the label and the bar are the lobby's and stay hidden).
  return true;
}

// Passes "user[nick]" in GBK as a length-prefixed string: "ab" and "c" give the text "ab[c]", sent
// as 6 bytes with 5 in front. True means that a window was already open or the show entry was
// called; the handle it returned is in GameWindow().
bool TGameHost::ShowDll(const std::string& user, const std::string& nick, int32_t a, int32_t b) {
  if (game_window_ != 0) return true;
  if (!lib_.Loaded() || !e_->show) return false;
  std::string text = Utf8ToGbk(user + "[" + nick + "]");
  // The length has to fit in the single byte lp[0].
  if (text.size() > 255) text.resize(255);
  std::vector<unsigned char> lp(text.size() + 1);
  lp[0] = static_cast<unsigned char>(text.size());
  std::memcpy(lp.data() + 1, text.data(), text.size());
  game_window_ = e_->show(0, lp.data(), a, b);
  return true;
}

bool TGameHost::CloseDll() {
  if (!lib_.Loaded() || !e_->close) return false;
  // The close entry's result becomes the new handle, so the window counts as closed when the
  // library returns 0.
  game_window_ = e_->close(game_window_);
  return true;
}

// Forgets the window handle without calling the library's close entry; CloseDll does that and has
// to come first. edition_ keeps its last text.
void TGameHost::UnloadDLL() {
  game_window_ = 0;
  loaded_type_ = -1;
  *e_ = Entries{};
  lib_.Close();
}

void TGameHost::ForwardInData(const uint8_t* bytes, size_t count) {
  // The entry takes a 32-bit signed count, so a larger frame is dropped instead of wrapping to a
  // negative number.
  if (game_window_ == 0 || !e_->set_in || count > 0x7FFFFFFF) return;
  e_->set_in(game_window_, bytes, static_cast<int32_t>(count));
}

// The library allocates the frame and the host owns it afterwards: the bytes are copied and the
// block is released with free, which accepts null when there was no output.
std::vector<uint8_t> TGameHost::PollOutData() {
  std::vector<uint8_t> out;
  if (game_window_ == 0 || !e_->get_out) return out;
  unsigned char* p = nullptr;
  int32_t n = 0;
  e_->get_out(game_window_, &p, &n);
  if (p && n > 0) out.assign(p, p + n);
  std::free(p);
  return out;
}

// ---- the game window's canvas -----------------------------------------------------------------

namespace {

// What the library's canvas calls reach: valid during one PaintWindow.
struct TGameCanvasTarget {
  Canvas* canvas;
  TGameHost* host;
  std::vector<TGameButton>* buttons;
  // A function object because the canvas callbacks are free functions and FaceBitmap is private to
  // the host.
  std::function<const TBitmap&(int)> face;
};

// Swaps red and blue, as the library sends 0xRRGGBB and TColor keeps red in the low byte: 0x112233
// becomes 0x332211.
TColor GameCanvasColor(uint32_t rgb) {
  return static_cast<TColor>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// Takes the text by byte count, not by terminator, and converts at most 4096 bytes of it.
std::string GameCanvasText(const unsigned char* gbk, int32_t count) {
  if (!gbk || count <= 0) return {};
  return GbkToUtf8(std::string_view(reinterpret_cast<const char*>(gbk), static_cast<size_t>(std::min(count, 4096))));
}

// Turns position and size into edges. With each value limited to 32768, x + w and y + h reach at
// most 65536 and cannot overflow. On false r is left as it was.
bool GameCanvasRect(int32_t x, int32_t y, int32_t w, int32_t h, TRect& r) {
  constexpr int32_t kLimit = 1 << 15;
  if (w <= 0 || h <= 0 || w > kLimit || h > kLimit || x < -kLimit || x > kLimit || y < -kLimit || y > kLimit) return false;
  r = TRect{x, y, x + w, y + h};
  return true;
}

// The calls never let an exception into the library.
void GameCanvasFill(void* host, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
  try {
    TRect r;
    if (!GameCanvasRect(x, y, w, h, r)) return;
    Canvas& c = *static_cast<TGameCanvasTarget*>(host)->canvas;
    c.SetBrushColor(GameCanvasColor(rgb));
    c.FillRect(r);
  } catch (...) {
  }
}

void GameCanvasFrame(void* host, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
  try {
    TRect r;
    if (!GameCanvasRect(x, y, w, h, r)) return;
    Canvas& c = *static_cast<TGameCanvasTarget*>(host)->canvas;
    c.SetBrushColor(GameCanvasColor(rgb));
    c.FrameRect(r);
  } catch (...) {
  }
}

void GameCanvasTextOut(void* host, int32_t x, int32_t y, const unsigned char* gbk, int32_t count, uint32_t rgb) {
  try {
    TRect r;
    // The 1 by 1 rectangle serves just to range-check x and y; r itself is not used.
    if (!GameCanvasRect(x, y, 1, 1, r)) return;
    Canvas& c = *static_cast<TGameCanvasTarget*>(host)->canvas;
    c.SetBrushStyle(BrushStyle::kClear);
    c.SetFontColor(GameCanvasColor(rgb));
    c.TextOut(x, y, GameCanvasText(gbk, count));
  } catch (...) {
  }
}

void GameCanvasFace(void* host, int32_t face, int32_t x, int32_t y, int32_t w, int32_t h) {
  try {
    TRect r;
    if (!GameCanvasRect(x, y, w, h, r)) return;
    auto* t = static_cast<TGameCanvasTarget*>(host);
    // Faces are small numbers; others draw face 1 (and cost no cache entry).
    const TBitmap& b = t->face(face < 1 || face > 999 ? 1 : face);
    if (!b.Empty()) t->canvas->StretchDraw(r, b);
  } catch (...) {
  }
}

// Draws the button and then records it for the clicks. Ids from 1 up are accepted. The record
// comes last, so a button whose drawing threw is not reported as clickable.
void GameCanvasButton(void* host, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h, const unsigned char* gbk,
                      int32_t count) {
  try {
    TRect r;
    if (id <= 0 || !GameCanvasRect(x, y, w, h, r)) return;
    auto* t = static_cast<TGameCanvasTarget*>(host);
    Canvas& c = *t->canvas;
    DrawButtonFace(c, r, false);
    const std::string caption = GameCanvasText(gbk, count);
    c.SetBrushStyle(BrushStyle::kClear);
    c.SetFontColor(kColorBlack);
    const int tw = c.TextWidth(caption), th = c.TextHeight(caption);
    // Centres the caption: in a button 76 wide, a text of 40 starts 18 from the left edge.
    c.TextOut(r.left + (w - tw) / 2, r.top + (h - th) / 2, caption);
    t->buttons->push_back({id, r, caption});
  } catch (...) {
  }
}

}  // namespace

bool TGameHost::DrawsWindow() const { return lib_.Loaded() && e_->paint && e_->click; }

// Target and callback table live on this stack frame, so the library may use them only until its
// paint entry returns. An empty list means nothing was drawn or no button was added.
std::vector<TGameButton> TGameHost::PaintWindow(Canvas& canvas, int width, int height) {
  std::vector<TGameButton> buttons;
  if (game_window_ == 0 || !DrawsWindow() || width <= 0 || height <= 0) return buttons;
  // The explicit return type matters: without it the lambda would return a copy, and the reference
  // given to the callback would dangle.
  TGameCanvasTarget target{&canvas, this, &buttons, [this](int n) -> const TBitmap& { return FaceBitmap(n); }};
  QaCardCanvas c{};
  c.host = &target;
  c.width = width;
  c.height = height;
  c.fill_rect = GameCanvasFill;
  c.frame_rect = GameCanvasFrame;
  c.text = GameCanvasTextOut;
  c.face = GameCanvasFace;
  c.button = GameCanvasButton;
  // The callbacks change brush and font; saving and restoring keeps those changes from the
  // caller's later drawing.
  canvas.Save();
  e_->paint(game_window_, &c);
  canvas.Restore();
  return buttons;
}

bool TGameHost::ClickWindow(int32_t id) {
  if (game_window_ == 0 || !DrawsWindow()) return false;
  return e_->click(game_window_, id) != 0;
}

// Converts a face once and keeps it as long as the host lives. A face that could not be fetched is
// cached too, as an empty bitmap, and is not asked for again. Map references survive later
// inserts, so a returned one stays valid.
const TBitmap& TGameHost::FaceBitmap(int number) {
  auto it = face_bitmaps_.find(number);
  if (it == face_bitmaps_.end()) {
    it = face_bitmaps_.emplace(number, TBitmap()).first;
    PictureToBitmap(Face(number), it->second);
  }
  return it->second;
}

// Opens the picture library when needed; after a failed open the next call tries again. All
// failures give an empty picture.
TCardPicture TGameHost::Picture(const char* entry, int which) {
  TCardPicture pic;
  if (!pictures_.Loaded()) {
    const std::string path = FindCardLibrary(kAvatarLibrary);
    if (path.empty() || !pictures_.Open(path)) return pic;
  }
  auto fn = reinterpret_cast<QaCardPictureFn>(pictures_.Symbol(entry));
  if (!fn) return pic;
  int32_t w = 0, h = 0;
  unsigned char* p = fn(which, &w, &h);
  // The limit bounds the copy below to 4096 * 4096 * 4 = 67,108,864 bytes.
  if (p && w > 0 && h > 0 && w <= 4096 && h <= 4096) {
    pic.width = w;
    pic.height = h;
    pic.rgba.assign(p, p + static_cast<size_t>(w) * h * 4);
  }
  // Also reached when the size was refused, so the library's block is released either way.
  std::free(p);
  return pic;
}

TCardPicture TGameHost::Face(int number) { return Picture("GetFaceBitMap", number); }
TCardPicture TGameHost::TablePicture(int kind) { return Picture("GetBackMap", kind); }

}  // namespace qa::cardroom
