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
#include "search/ToolWindow.h"
#include "search/ResultSearchMakers.h"

namespace qa::search {

// One dialog of class T, made by Get on first use; T calls Forget(this)
// from its destructor (search/ToolWindow.h).
template <class T>
using TSearchDialogHolder = TToolWindow<T>;

// The result-search interface over a dialog that someone else owns: modal
// show, then the engine of its settings run here (FillResult) or on a
// worker (StartResult). `form` returns the dialog (made on demand).
std::unique_ptr<TResultSearchFrm> MakeHeldSeekResultFrm(std::function<TForm&()> form, TMakeSeek make_seek);

}  // namespace qa::search
