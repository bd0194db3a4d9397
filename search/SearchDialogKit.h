// Helpers of the search dialogs that live once per program run: the
// holder that makes a dialog on first use (owned by the screen current
// then, forgotten when it dies) and the adapter that gives such a dialog
// the main window's result-search interface without owning it.
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>

#include "chart/SearchServices.h"
#include "platform/gfx/Screen.h"
#include "search/ResultSearchMakers.h"

namespace qa::search {

// One dialog of class T, made by Get on first use. T calls Forget(this)
// from its destructor.
template <class T>
class TSearchDialogHolder {
 public:
  T& Get() {
    if (form_ == nullptr) {
      auto made = std::make_unique<T>(TScreen::Current());
      T* form = made.get();
      if (TScreen* screen = TScreen::Current()) {
        screen->Adopt(std::move(made));
        // A search dialog is never the program's main form.
        if (screen->MainForm() == form) screen->SetMainForm(nullptr);
      } else {
        own_ = std::move(made);
      }
      form_ = form;
    }
    return *form_;
  }
  T* IfMade() const { return form_; }
  void Forget(const T* form) {
    if (form_ == form) form_ = nullptr;
  }
  // Frees the dialog (tests, the program's end).
  void Free() {
    if (form_ == nullptr) return;
    T* form = form_;
    form_ = nullptr;
    if (own_) {
      own_.reset();
    } else {
      form->Release();
    }
  }

 private:
  T* form_ = nullptr;
  std::unique_ptr<T> own_;
};

// The result-search interface over a dialog that someone else owns: modal
// show, then the engine of its settings run here (FillResult) or on a
// worker (StartResult). `form` returns the dialog (made on demand).
std::unique_ptr<TResultSearchFrm> MakeHeldSeekResultFrm(std::function<TForm&()> form, TMakeSeek make_seek);

}  // namespace qa::search
