// Dialogs: the message box (our own modal form with an icon, the text and
// its buttons), the open, save and colour dialogs, and the script that
// answers all of them headless.
//
// MessageBox shows TMessageForm modally and returns the id of the button
// pressed (kIdOk...). Enter presses the default button (the first, or the
// one kMbDefButton2/3 names), Esc the Cancel button (the OK button of a
// box that has only OK; nothing in a Yes/No box), Y and N the Yes and No
// buttons, Left/Right/Tab move the default.
//
// The file and colour dialogs ask a provider: the live display registers
// one that shows the desktop's dialogs; headless a DialogScript answers.
// Without a provider Execute returns false at once.
//
// DialogScript (tests, qa-cli): while it lives it answers every modal form,
// message box and file or colour dialog from its queue, in order, and logs
// each one; a modal nothing was queued for is logged, reported through
// OnUnscripted (a test fails there) and closed with kMrCancel instead of
// waiting. GUI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Form.h"

namespace qa {

// Message box flags and results (the Windows values).
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbOkCancel = 0x1;
constexpr uint32_t kMbYesNoCancel = 0x3;
constexpr uint32_t kMbYesNo = 0x4;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbIconQuestion = 0x20;
constexpr uint32_t kMbIconWarning = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;
constexpr uint32_t kMbDefButton2 = 0x100;
constexpr uint32_t kMbDefButton3 = 0x200;
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Shows the box modally on the current screen; the pressed button's id.
// The box belongs to `owner` and stays above it (on a desktop: a window the
// owner owns). Without one, or with one hidden or minimised, it belongs to
// the program's window the user is at (BoxOwner): a box must never open
// under a window of its own program, where it would look as if the program
// hung.
int MessageBox(const std::string& text, const std::string& caption, uint32_t flags = kMbOk,
               TCustomForm* owner = nullptr);
// The window a box without an owner belongs to on screen: the modal form
// showing on top, else the active form, else the frontmost shown form
// (never a popup nor a minimised form); nullptr when there is none.
TCustomForm* BoxOwner(const TScreen* screen);

class TMessageForm : public TCustomForm {
 public:
  TMessageForm(TScreen* screen, std::string text, std::string caption, uint32_t flags);

  const std::string& Text() const { return text_; }
  uint32_t Flags() const { return flags_; }
  // Button ids in order, and the one Enter presses now.
  std::vector<int> ButtonIds() const;
  int DefaultButton() const;
  // Presses a button as a click does; false when the box has none with id.
  bool PressButton(int id);
  // Button rectangles, client coordinates, in order.
  std::vector<TRect> ButtonRects() const;
  static std::string ButtonCaption(int id);

 protected:
  void Paint(Canvas& canvas) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  // Tab, Enter and Esc are the box's own.
  bool DialogKey(uint16_t key, TShiftState shift) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  std::string text_;
  uint32_t flags_;
  std::vector<int> ids_;
  int default_index_ = 0;
  TRect text_rect_;
  // The caption row drawn in the box: none where a window manager's title
  // bar shows the caption already.
  int title_height_ = 0;
};

// ---- file and colour dialogs -----------------------------------------------------------

class TOpenDialog {
 public:
  TOpenDialog() = default;
  virtual ~TOpenDialog() = default;

  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string f) { file_name_ = std::move(f); }
  // "Text files (*.txt)|*.txt|All (*.*)|*.*"; FilterIndex counts from 1.
  const std::string& Filter() const { return filter_; }
  void SetFilter(std::string f) { filter_ = std::move(f); }
  int FilterIndex() const { return filter_index_; }
  void SetFilterIndex(int i) { filter_index_ = i; }
  // Added (with a dot) to a chosen name that has no extension.
  const std::string& DefaultExt() const { return default_ext_; }
  void SetDefaultExt(std::string e) { default_ext_ = std::move(e); }
  const std::string& InitialDir() const { return initial_dir_; }
  void SetInitialDir(std::string d) { initial_dir_ = std::move(d); }
  const std::string& Title() const { return title_; }
  void SetTitle(std::string t) { title_ = std::move(t); }
  // The filter as (description, patterns) pairs.
  std::vector<std::pair<std::string, std::string>> FilterPairs() const;
  virtual bool IsSave() const { return false; }

  // Asks the provider; true (FileName, FilterIndex set) when the user chose.
  bool Execute();

 private:
  std::string file_name_, filter_, default_ext_, initial_dir_, title_;
  int filter_index_ = 1;
};

class TSaveDialog : public TOpenDialog {
 public:
  bool IsSave() const override { return true; }
};

class TColorDialog {
 public:
  TColor Color() const { return color_; }
  void SetColor(TColor c) { color_ = c; }
  bool Execute();

 private:
  TColor color_ = kColorBlack;
};

// What shows the file and colour dialogs (the live display's, or a script).
class DialogProvider {
 public:
  virtual ~DialogProvider() = default;
  // On true the dialog's FileName (and FilterIndex) hold the choice.
  virtual bool ExecuteFileDialog(TOpenDialog& dialog) = 0;
  virtual bool ExecuteColorDialog(TColorDialog& dialog) = 0;
};
// The provider in use (nullptr: none); the caller keeps it alive.
void SetDialogProvider(DialogProvider* provider);
DialogProvider* GetDialogProvider();

// ---- the headless script --------------------------------------------------------------

class DialogScript : public DialogProvider {
 public:
  // Installs itself as the modal hook and the dialog provider.
  DialogScript();
  ~DialogScript() override;
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;

  // The next message box is answered with this button.
  void AnswerBox(int id);
  // The next file dialog returns path (filter_index 0 keeps the dialog's),
  // or is cancelled.
  void AnswerFile(std::string path, int filter_index = 0);
  void CancelFile();
  // The next colour dialog returns colour, or is cancelled.
  void AnswerColor(TColor color);
  void CancelColor();
  // The next other modal form is handed to act (which sets ModalResult).
  // The number names the answer for Withdraw.
  uint64_t AnswerForm(std::function<void(TCustomForm&)> act);
  // Takes a form answer back while no form has taken it, so that an action
  // which opened no form leaves no answer for a later one; false when it
  // was taken already.
  bool Withdraw(uint64_t answer);

  struct Entry {
    std::string kind;     // "box", "open", "save", "color", "form"
    std::string caption;  // box or form caption, dialog title
    std::string text;     // box text, dialog file name or colour in
    std::string answer;   // what the script answered; "UNSCRIPTED" when nothing
  };
  const std::vector<Entry>& Log() const { return log_; }
  int Unscripted() const { return unscripted_; }
  // Answers still queued.
  size_t Pending() const { return queue_.size(); }
  void SetOnUnscripted(std::function<void(const std::string& what)> h) { on_unscripted_ = std::move(h); }

  bool ExecuteFileDialog(TOpenDialog& dialog) override;
  bool ExecuteColorDialog(TColorDialog& dialog) override;

 private:
  struct Answer {
    std::string kind;  // "box", "file", "color", "form"
    int id = 0;
    bool accept = true;
    std::string path;
    int filter_index = 0;
    TColor color = 0;
    std::function<void(TCustomForm&)> act;
    uint64_t number = 0;
  };
  void OnModal(TCustomForm& form);
  bool Take(const std::string& kind, Answer* out, const Entry& entry);

  std::deque<Answer> queue_;
  std::vector<Entry> log_;
  int unscripted_ = 0;
  uint64_t answers_given_ = 0;
  std::function<void(const std::string&)> on_unscripted_;
  TCustomForm::ModalHook saved_hook_;
  DialogProvider* saved_provider_ = nullptr;
};

}  // namespace qa
