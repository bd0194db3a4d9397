/*
 * Keeps one process-wide list of stock pointers and lends it to the personal-data code through
 * callbacks. Registering fills the list from the file before it installs the hooks; unregistering
 * takes the hooks away before it empties the list.
 */
#include "tools/qa-cli/MyStocks.h"

#include <string>
#include <vector>

#include "chart/GlobalParamsLoad.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/TextLines.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "quote/PersonalData.h"

namespace qa::cli {
namespace {

constexpr const char* kMyStockFile = "MyStock.dat";

std::vector<TStock*>& List() {
  static std::vector<TStock*> list;
  return list;
}

}  // namespace

void RegisterMyStockHooks() {
  // Emptied first, so registering twice does not double the entries, and a file that cannot be
  // read leaves an empty list.
  List().clear();
  std::vector<std::string> lines;
  if (ReadTextLines(ProgramPath(kMyStockFile), lines)) {
    for (const std::string& line : lines) {
      if (TStock* s = GetStockManager().FindStockByCode(Trim(line))) List().push_back(s);
    }
  }
  TPersonalDataHooks hooks;
  hooks.my_stocks = [] { return List(); };
  hooks.set_my_stocks = [](const std::vector<TStock*>& stocks) { List() = stocks; };
  hooks.save_my_stocks = [] {
    std::vector<std::string> codes;
    codes.reserve(List().size());
    for (const TStock* s : List()) codes.push_back(s->CodeText());
    return WriteTextLines(ProgramPath(kMyStockFile), codes);
  };
  hooks.load_indicator_params = [](TConfigFile_XM& file) { LoadGlobalParams(file); };
  SetPersonalDataHooks(std::move(hooks));
}

void UnregisterMyStockHooks() {
  SetPersonalDataHooks({});
  List().clear();
}

}  // namespace qa::cli
