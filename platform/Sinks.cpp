/*
 * Gives the program one current clipboard and one sound player, falling back to recording objects
 * while none is set.
 */
#include "platform/Sinks.h"

namespace qa {

namespace {

IClipboard* g_clipboard = nullptr;
ISoundPlayer* g_player = nullptr;

}  // namespace

void RecordingSoundPlayer::Play(const std::string& path) {
  // A sound still marked as playing is the last entry, so it is flagged as cut off before the new
  // one is appended.
  if (playing_) played_.back().cut_off = true;
  played_.push_back({path, false});
  playing_ = true;
}

void RecordingSoundPlayer::Stop() {
  if (playing_) played_.back().cut_off = true;
  playing_ = false;
}

RecordingClipboard& HeadlessClipboard() {
  static RecordingClipboard clipboard;
  return clipboard;
}

RecordingSoundPlayer& HeadlessSoundPlayer() {
  static RecordingSoundPlayer player;
  return player;
}

IClipboard& Clipboard() { return g_clipboard != nullptr ? *g_clipboard : HeadlessClipboard(); }
// The pointer is kept without ownership; nullptr brings the recording clipboard back.
void SetClipboard(IClipboard* clipboard) { g_clipboard = clipboard; }
ISoundPlayer& SoundPlayer() { return g_player != nullptr ? *g_player : HeadlessSoundPlayer(); }
void SetSoundPlayer(ISoundPlayer* player) { g_player = player; }

}  // namespace qa
