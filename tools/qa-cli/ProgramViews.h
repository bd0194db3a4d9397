// qa-cli's view kinds make their display-area views where the program
// makes them (app/MainViews.h): the same classes, styled with the global
// colour block and chart parameters when made, so what qa-cli draws and
// what the main window draws cannot drift apart.
#pragma once

#include <memory>

#include "app/MainFrm.h"
#include "app/MainViews.h"
#include "views/BaseView.h"

namespace qa::cli {

// The slot's view as the program makes it, as class T (null when the slot
// makes another class).
template <class T>
std::unique_ptr<T> MakeProgramView(app::TMainView slot, TWinControl* owner) {
  std::unique_ptr<TBaseView> view = app::MakeBuiltInMainView(slot, owner);
  T* typed = dynamic_cast<T*>(view.get());
  if (typed == nullptr) return nullptr;
  (void)view.release();
  return std::unique_ptr<T>(typed);
}

}  // namespace qa::cli
