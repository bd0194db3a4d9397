// qa-cli's my-stock list: the stocks named by "MyStock.dat" in the program
// folder (one code text a line, list order), as the main program keeps it,
// and the personal-data hooks over it. The main program's own list, with its
// window reactions, replaces these hooks when the main window exists.
#pragma once

namespace qa::cli {

// Loads the list from "MyStock.dat" (codes the stock manager does not know
// are skipped) and registers the personal-data hooks: the list, its save to
// "MyStock.dat", and the indicator parameters reloaded into the charts.
void RegisterMyStockHooks();
// Unregisters them and forgets the list.
void UnregisterMyStockHooks();

}  // namespace qa::cli
