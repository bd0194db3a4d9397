// The result-search dialogs of this folder by class name, behind the main
// window's MakeResultSearchFrm (chart/SearchServices.h), and the adapter
// that gives a search dialog with an engine the main window's interface:
// FillResult runs the engine on the GUI thread, StartResult runs it on a
// worker (SeekRun.h).
//
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chart/SearchServices.h"

namespace qa {
class TForm;
class TStock;
}  // namespace qa

namespace qa::search {

class TCustomStockSeek;

using TResultSearchMaker = std::function<std::unique_ptr<TResultSearchFrm>()>;

// A later registration of the same name replaces the earlier one.
void RegisterResultSearchMaker(std::string name, TResultSearchMaker maker);
// The dialog of that class; nullptr for a name nobody registered.
std::unique_ptr<TResultSearchFrm> MakeRegisteredResultSearch(std::string_view name);
// Sets SearchServices().MakeResultSearchFrm to the registry (keeping the
// other services).
void InstallResultSearchMakers();

// make_seek: the engine of the dialog's settings, nullptr when it has no
// condition (the list is then cleared and nothing runs). finish: the result
// list from the engine and its hits (the ranking orders them), GUI thread.
using TMakeSeek = std::function<std::unique_ptr<TCustomStockSeek>()>;
using TFinishSeek = std::function<std::vector<TStock*>(TCustomStockSeek& seek, std::vector<TStock*> hits)>;
std::unique_ptr<TResultSearchFrm> MakeSeekResultFrm(std::unique_ptr<TForm> form, TMakeSeek make_seek,
                                                    TFinishSeek finish);

// Registers the search dialog Frm (a form with `MakeSeek() const` returning
// its engine) under name; without finish the result list is the engine's
// hits as they come.
template <class Frm>
void RegisterSeekDialog(std::string name, TFinishSeek finish = nullptr) {
  if (!finish) finish = [](TCustomStockSeek&, std::vector<TStock*> hits) { return hits; };
  RegisterResultSearchMaker(std::move(name), [finish = std::move(finish)] {
    auto frm = std::make_unique<Frm>();
    Frm* f = frm.get();
    return MakeSeekResultFrm(
        std::move(frm), [f]() -> std::unique_ptr<TCustomStockSeek> { return f->MakeSeek(); }, finish);
  });
}

}  // namespace qa::search
