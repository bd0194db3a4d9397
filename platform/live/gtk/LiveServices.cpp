// The desktop's services while the live display is open: the clipboard
// (GtkClipboard), sound (libcanberra) and the file and colour dialogs (GTK's
// own).
#include "platform/live/gtk/LiveServices.h"

#include <canberra.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/Dialogs.h"

namespace qa {

namespace {

// The desktop's copy-and-paste clipboard, not the primary selection. GTK owns the returned object,
// so callers must not unref it.
GtkClipboard* Board() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

// Splits "a;b" into patterns.
std::vector<std::string> Patterns(const std::string& list) {
  std::vector<std::string> out;
  size_t start = 0;
  // "a;b" gives "a" from 0 to 1, then "b" from 2 to 3, and start becomes 4, past the size of 3,
  // which ends the loop. Empty pieces are dropped, so "a;;b" gives the same two and an empty list
  // gives none.
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) out.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

// ---- clipboard ----------------------------------------------------------------------

std::string GtkClipboardText::GetText() {
  // The wait runs the main loop until the clipboard's owner answers, so other handlers can run
  // before this returns. Null means no text was available and becomes an empty string.
  gchar* text = gtk_clipboard_wait_for_text(Board());
  std::string out = text != nullptr ? text : "";
  g_free(text);
  return out;
}

void GtkClipboardText::SetText(const std::string& text) {
  gtk_clipboard_set_text(Board(), text.c_str(), static_cast<gint>(text.size()));
  // Asks for the text to be kept by a clipboard manager, so that it can outlive this program.
  gtk_clipboard_store(Board());
}

bool GtkClipboardText::HasText() { return gtk_clipboard_wait_is_text_available(Board()) != FALSE; }

// ---- sound ----------------------------------------------------------------------------

constexpr uint32_t kSoundId = 1;

CanberraSoundPlayer::~CanberraSoundPlayer() {
  if (context_ != nullptr) ca_context_destroy(static_cast<ca_context*>(context_));
}

void CanberraSoundPlayer::Play(const std::string& path) {
  // The context is created on the first sound and kept for later ones. Once failed_ is set, no
  // further attempt is made and each call returns silently below.
  if (context_ == nullptr && !failed_) {
    ca_context* c = nullptr;
    int rc = ca_context_create(&c);
    if (rc == CA_SUCCESS) rc = ca_context_open(c);
    if (rc != CA_SUCCESS) {
      // One line for the session, not one per sound.
      std::fprintf(stderr, "sound: no output device (%s); sounds are not played\n", ca_strerror(rc));
      // A context that was created but would not open still has to be destroyed; c stays null if
      // creation itself failed.
      if (c != nullptr) ca_context_destroy(c);
      failed_ = true;
    } else {
      context_ = c;
    }
  }
  if (context_ == nullptr) return;
  auto* c = static_cast<ca_context*>(context_);
  ca_context_cancel(c, kSoundId);  // a later sound cuts the earlier one off
  // Returns once the sound is started, without waiting for its end. The null closes the property
  // list.
  int rc = ca_context_play(c, kSoundId, CA_PROP_MEDIA_FILENAME, path.c_str(), nullptr);
  if (rc == CA_SUCCESS) return;
  // A readable file of a playable kind that does not play: no device (the
  // back end opens its device only now). Said once; sounds stop.
  if (access(path.c_str(), R_OK) == 0 && rc != CA_ERROR_CORRUPT && rc != CA_ERROR_NOTSUPPORTED) {
    std::fprintf(stderr, "sound: no output device (%s); sounds are not played\n", ca_strerror(rc));
    ca_context_destroy(c);
    // Cleared so that neither the destructor nor Stop touches the destroyed context.
    context_ = nullptr;
    failed_ = true;
    return;
  }
  std::fprintf(stderr, "sound: cannot play %s: %s\n", path.c_str(), ca_strerror(rc));
}

void CanberraSoundPlayer::Stop() {
  if (context_ != nullptr) ca_context_cancel(static_cast<ca_context*>(context_), kSoundId);
}

// ---- dialogs -----------------------------------------------------------------------------

void UseChineseStockTexts() {
  // The language list wins over the locale, except in the "C" locale,
  // where translation is off: then the messages take C.UTF-8, which
  // translates and changes nothing else.
  setenv("LANGUAGE", "zh_CN", 1);
  auto plain_c = [](const char* v) {
    return v == nullptr || *v == '\0' || std::strcmp(v, "C") == 0 || std::strcmp(v, "POSIX") == 0;
  };
  const char* all = std::getenv("LC_ALL");
  // A non-empty LC_ALL overrides LC_MESSAGES, so it must be changed itself. Otherwise LC_MESSAGES
  // counts, then LANG: with only LANG=C set, LC_MESSAGES becomes C.UTF-8, while LANG=en_US.UTF-8
  // is left as it is.
  if (all != nullptr && *all != '\0') {
    if (plain_c(all)) setenv("LC_ALL", "C.UTF-8", 1);
    return;
  }
  const char* messages = std::getenv("LC_MESSAGES");
  if (messages == nullptr || *messages == '\0') messages = std::getenv("LANG");
  if (plain_c(messages)) setenv("LC_MESSAGES", "C.UTF-8", 1);
}

void GtkDialogs::PlaceOverOwner(void* dialog) const {
  GtkWindow* dlg = GTK_WINDOW(dialog);
  // With no owner callback, or one that returns null, the dialog is centred on the screen instead.
  void* owner = owner_ ? owner_() : nullptr;
  gtk_window_set_modal(dlg, TRUE);
  if (owner != nullptr) {
    gtk_window_set_transient_for(dlg, GTK_WINDOW(owner));
    gtk_window_set_position(dlg, GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(dlg, GTK_WIN_POS_CENTER);
  }
}

bool GtkDialogs::ExecuteFileDialog(TOpenDialog& d) {
  const bool save = d.IsSave();
  GtkWidget* dlg = gtk_file_chooser_dialog_new(d.Title().empty() ? (save ? "保存" : "打开") : d.Title().c_str(),
                                               nullptr, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
                                               "取消(_C)", GTK_RESPONSE_CANCEL, save ? "保存(_S)" : "打开(_O)",
                                               GTK_RESPONSE_ACCEPT, nullptr);
  PlaceOverOwner(dlg);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dlg);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  const auto pairs = d.FilterPairs();
  // Kept in the order of the pairs, so filters[i] matches filter index i + 1. The pointers are
  // borrowed from the chooser and are valid only until the dialog is destroyed.
  std::vector<GtkFileFilter*> filters;
  for (const auto& [name, list] : pairs) {
    GtkFileFilter* f = gtk_file_filter_new();
    gtk_file_filter_set_name(f, name.c_str());
    for (const std::string& p : Patterns(list)) gtk_file_filter_add_pattern(f, p.c_str());
    gtk_file_chooser_add_filter(chooser, f);  // the chooser holds it
    filters.push_back(f);
  }
  // The index counts from 1: with three filters, 2 selects filters[1], while 0 or 4 leaves the
  // chooser's own choice.
  if (d.FilterIndex() >= 1 && d.FilterIndex() <= static_cast<int>(filters.size())) {
    gtk_file_chooser_set_filter(chooser, filters[d.FilterIndex() - 1]);
  }
  if (!d.InitialDir().empty()) gtk_file_chooser_set_current_folder(chooser, d.InitialDir().c_str());
  if (!d.FileName().empty()) {
    // Saving fills in the name entry, since the file need not exist yet; opening selects an
    // existing file by its path.
    if (save) {
      gtk_file_chooser_set_current_name(chooser, d.FileName().c_str());
    } else {
      gtk_file_chooser_set_filename(chooser, d.FileName().c_str());
    }
  }
  // Blocks in a nested main loop until the user responds. Closing the window gives a different
  // response and so counts as cancelling.
  bool chosen = gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_ACCEPT;
  if (chosen) {
    gchar* name = gtk_file_chooser_get_filename(chooser);
    // A selection without a local path yields null and is reported as not chosen.
    chosen = name != nullptr;
    if (name != nullptr) d.SetFileName(name);
    g_free(name);
    GtkFileFilter* picked = gtk_file_chooser_get_filter(chooser);
    for (size_t i = 0; i < filters.size(); ++i) {
      if (filters[i] == picked) d.SetFilterIndex(static_cast<int>(i) + 1);
    }
  }
  // Destroyed only after the name and filter have been read, as the chooser goes with it.
  gtk_widget_destroy(dlg);
  return chosen;
}

bool GtkDialogs::ExecuteColorDialog(TColorDialog& d) {
  GtkWidget* dlg = gtk_color_chooser_dialog_new("颜色", nullptr);
  PlaceOverOwner(dlg);
  GdkRGBA rgba{GetRValue(d.Color()) / 255.0, GetGValue(d.Color()) / 255.0, GetBValue(d.Color()) / 255.0, 1.0};
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dlg), &rgba);
  bool chosen = gtk_dialog_run(GTK_DIALOG(dlg)) == GTK_RESPONSE_OK;
  if (chosen) {
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dlg), &rgba);
    // Adding 0.5 rounds to the nearest step, so a channel of 128 sent out as 128 / 255.0 comes
    // back as 128 even if the product falls slightly short.
    auto ch = [](double v) { return static_cast<uint32_t>(v * 255.0 + 0.5) & 0xff; };
    // Red goes in the lowest byte: red 255, green 128 and blue 0 give 0x0080FF. The alpha value is
    // dropped.
    d.SetColor(static_cast<TColor>(ch(rgba.red) | (ch(rgba.green) << 8) | (ch(rgba.blue) << 16)));
  }
  gtk_widget_destroy(dlg);
  return chosen;
}

}  // namespace qa
