// A tool window or dialog of the search subsystem made once by its accessor:
// owned by the screen current at the first use (or by the holder without
// one), never the program's main form, forgotten when it is destroyed (its
// destructor calls Forget).
//
// GUI thread only.
#pragma once

#include <memory>

#include "platform/gfx/Screen.h"

namespace qa::search {

template <class T>
class TToolWindow {
 public:
  T& Get() {
    if (form_ == nullptr) {
      auto made = std::make_unique<T>(TScreen::Current());
      form_ = made.get();
      if (TScreen* screen = TScreen::Current()) {
        screen->Adopt(std::move(made));
        // A tool window is never the program's main form.
        if (screen->MainForm() == form_) screen->SetMainForm(nullptr);
      } else {
        own_ = std::move(made);
      }
    }
    return *form_;
  }
  T* IfMade() const { return form_; }
  void Forget(const T* form) {
    if (form_ == form) form_ = nullptr;
  }
  // Frees the window now (outside a dispatch) or once the dispatch ends.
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

}  // namespace qa::search
