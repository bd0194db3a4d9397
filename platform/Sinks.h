// The clipboard and the sound output, behind interfaces: headless (tests,
// qa-cli, CI) both record what the program does; the live display backend
// installs the desktop's clipboard and a sound player.
//
// Sound: Play starts a WAV file and returns at once; a later Play cuts the
// earlier sound off. GUI thread only (both).
#pragma once

#include <string>
#include <vector>

namespace qa {

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  virtual std::string GetText() = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual bool HasText() = 0;
};

class ISoundPlayer {
 public:
  virtual ~ISoundPlayer() = default;
  // Starts the file playing; a sound still playing is cut off.
  virtual void Play(const std::string& path) = 0;
  virtual void Stop() = 0;
};

// The headless clipboard: keeps the text, counts the writes.
class RecordingClipboard final : public IClipboard {
 public:
  std::string GetText() override { return text_; }
  void SetText(const std::string& text) override {
    text_ = text;
    ++writes_;
  }
  bool HasText() override { return !text_.empty(); }
  int Writes() const { return writes_; }

 private:
  std::string text_;
  int writes_ = 0;
};

// The headless player: every file asked for, and which one plays now (a
// sound "plays" until the next Play or Stop cuts it off).
class RecordingSoundPlayer final : public ISoundPlayer {
 public:
  struct Entry {
    std::string path;
    bool cut_off = false;  // a later call ended it
  };
  void Play(const std::string& path) override;
  void Stop() override;
  const std::vector<Entry>& Played() const { return played_; }
  // The file playing now, empty when none.
  std::string Playing() const { return playing_ ? played_.back().path : std::string(); }

 private:
  std::vector<Entry> played_;
  bool playing_ = false;
};

// The installed clipboard and player (process-wide recorders until a
// backend installs others). Set* take no ownership; nullptr puts the
// recorders back.
IClipboard& Clipboard();
void SetClipboard(IClipboard* clipboard);
ISoundPlayer& SoundPlayer();
void SetSoundPlayer(ISoundPlayer* player);
// The process-wide recorders themselves (tests, qa-cli).
RecordingClipboard& HeadlessClipboard();
RecordingSoundPlayer& HeadlessSoundPlayer();

}  // namespace qa
