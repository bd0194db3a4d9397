// The desktop's clipboard, sound player and file and colour dialogs, which
// the live display installs while it is open (LiveDisplay::Open). GUI
// thread only.
#pragma once

#include <functional>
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

// GTK's file and colour choosers, in Chinese (LiveDisplay::Open sets the
// messages' language), modal and centred on the window the owner lookup
// names (the active form's; none: centred on the screen).
class GtkDialogs final : public DialogProvider {
 public:
  // Returns the owner's GtkWindow (as void*, keeping GTK out of this
  // header), or nullptr.
  void SetOwnerLookup(std::function<void*()> lookup) { owner_ = std::move(lookup); }
  bool ExecuteFileDialog(TOpenDialog& dialog) override;
  bool ExecuteColorDialog(TColorDialog& dialog) override;

 private:
  // Makes the dialog modal over its owner, centred on it.
  void PlaceOverOwner(void* dialog) const;
  std::function<void*()> owner_;
};

// Stock GTK texts in Simplified Chinese whatever the desktop's language:
// sets the environment GTK's translations read; call before GTK starts.
void UseChineseStockTexts();

}  // namespace qa
