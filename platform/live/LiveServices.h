// The desktop's clipboard, sound player and file and colour dialogs, which
// the live display installs while it is open (LiveDisplay::Open). GUI
// thread only.
#pragma once

#include <string>

#include "platform/Sinks.h"
#include "platform/gfx/Dialogs.h"

namespace qa {

class GtkClipboardText final : public IClipboard {
 public:
  std::string GetText() override;
  void SetText(const std::string& text) override;
  bool HasText() override;
};

// Plays through libcanberra; without an output device one log line, then
// silence.
class CanberraSoundPlayer final : public ISoundPlayer {
 public:
  CanberraSoundPlayer() = default;
  ~CanberraSoundPlayer() override;
  CanberraSoundPlayer(const CanberraSoundPlayer&) = delete;
  CanberraSoundPlayer& operator=(const CanberraSoundPlayer&) = delete;
  void Play(const std::string& path) override;
  void Stop() override;

 private:
  void* context_ = nullptr;  // ca_context
  bool failed_ = false;
};

class GtkDialogs final : public DialogProvider {
 public:
  bool ExecuteFileDialog(TOpenDialog& dialog) override;
  bool ExecuteColorDialog(TColorDialog& dialog) override;
};

}  // namespace qa
