// Our card-game library, built once per game type under the game's file
// name. It keeps a table of game windows (seats and the frames the room
// sent) and answers its edition, QA_CARD_EDITION. It draws nothing of its
// own: the host shows the table. A "score report" queued with the frame
// type 'r' comes back through GetOutData as the room's result frame.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "outside/QaCardroom.h"

#ifndef QA_CARD_EDITION
#define QA_CARD_EDITION "1.0"
#endif

namespace {

struct GameWindow {
  bool open = false;
  std::string player;
  int32_t a = 0, b = 0;
  int32_t frames = 0;
  std::deque<std::string> out;
};

std::mutex g_mu;
std::vector<GameWindow> g_windows;  // handle = index + 1

GameWindow* Find(int32_t handle) {
  if (handle <= 0 || static_cast<size_t>(handle) > g_windows.size()) return nullptr;
  GameWindow& w = g_windows[static_cast<size_t>(handle) - 1];
  return w.open ? &w : nullptr;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void GetEdition(unsigned char* buffer) {
  if (!buffer) return;
  const size_t n = std::strlen(QA_CARD_EDITION);
  buffer[0] = static_cast<unsigned char>(n);
  std::memcpy(buffer + 1, QA_CARD_EDITION, n);
}

__attribute__((visibility("default"))) int32_t ShowDLLForm(intptr_t, const unsigned char* text, int32_t a, int32_t b) {
  try {
    std::lock_guard<std::mutex> l(g_mu);
    GameWindow w;
    w.open = true;
    if (text) w.player.assign(reinterpret_cast<const char*>(text + 1), text[0]);
    w.a = a;
    w.b = b;
    g_windows.push_back(std::move(w));
    return static_cast<int32_t>(g_windows.size());
  } catch (...) {
    return 0;
  }
}

__attribute__((visibility("default"))) int32_t CloseDLLForm(int32_t handle) {
  std::lock_guard<std::mutex> l(g_mu);
  if (GameWindow* w = Find(handle)) {
    w->open = false;
    w->out.clear();
  }
  return 0;
}

__attribute__((visibility("default"))) void SetInData(int32_t handle, const unsigned char* bytes, int32_t count) {
  try {
    std::lock_guard<std::mutex> l(g_mu);
    GameWindow* w = Find(handle);
    if (!w || !bytes || count <= 0) return;
    ++w->frames;
    // A room frame's payload starts after its 7-byte head; a payload whose
    // first byte is 'r' asks for a score report (type 'R', subtype '1'),
    // 'y' and 'z' end the game (subtypes 'Y' and 'Z', the player's quit and
    // the game's own end), 't' reports a score (type 0x22, subtype 'T', the
    // int32 cash 1234 first).
    if (count > 7 && bytes[7] == 'r') w->out.push_back(std::string("R1", 2) + std::to_string(w->frames));
    if (count > 7 && bytes[7] == 'y') w->out.push_back("!Y");
    if (count > 7 && bytes[7] == 'z') w->out.push_back("!Z");
    if (count > 7 && bytes[7] == 't') w->out.push_back(std::string("\x22T\xD2\x04\x00\x00", 6));
  } catch (...) {
  }
}

__attribute__((visibility("default"))) void GetOutData(int32_t handle, unsigned char** bytes, int32_t* count) {
  if (bytes) *bytes = nullptr;
  if (count) *count = 0;
  if (!bytes || !count) return;
  std::lock_guard<std::mutex> l(g_mu);
  GameWindow* w = Find(handle);
  if (!w || w->out.empty()) return;
  const std::string frame = std::move(w->out.front());
  w->out.pop_front();
  auto* p = static_cast<unsigned char*>(std::malloc(frame.size()));
  if (!p) return;
  std::memcpy(p, frame.data(), frame.size());
  *bytes = p;
  *count = static_cast<int32_t>(frame.size());
}

}  // extern "C"
