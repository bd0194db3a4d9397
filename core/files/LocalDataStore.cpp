#include "core/files/LocalDataStore.h"

#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/files/BlockStore.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "platform/Coding.h"
#include "platform/Files.h"

namespace qa {
namespace {

constexpr int kStoredKinds[] = {1, 2, 3, 4, 5, 6, 8, 10, 11};

template <class R>
struct StoreTypeTag {
  using Record = R;
};

template <class F>
void VisitStoreKind(int kind, F&& f) {
  switch (kind) {
    case 1: f(StoreTypeTag<RDataRecords_STK_ORG_K>{}); break;
    case 2: f(StoreTypeTag<RDataRecords_STK_ZX_K>{}); break;
    case 3: f(StoreTypeTag<RDataRecords_STK_DX_K>{}); break;
    case 4: f(StoreTypeTag<RDataRecords_STK_RSI_K>{}); break;
    case 5: f(StoreTypeTag<RDataRecords_STK_LEVEL_K>{}); break;
    case 6:
    case 10:
    case 11: f(StoreTypeTag<RDataRecords_STK_DYWQ_GDD_K>{}); break;
    case 8: f(StoreTypeTag<RDataRecords_STK_BS_K>{}); break;
    default: break;
  }
}

// The stock manager's history-file loader: date 0 reads the kind's newest
// whole-market copy, another date that date's per-date file. Base records of
// a code the manager does not know yet add the stock first (empty name,
// market group 0), as the manager's own MergeOrgRecord does; the records of
// the other kinds only reach stocks that exist.
bool LoadHistoryFileOfKind(TStockManager& manager, int kind, int32_t date) {
  const std::string path = date == 0 ? GetNewestHistoryFileName(kind) : GetHistoryFileName(kind, std::to_string(date));
  if (path.empty() || !FileExists(path)) return false;
  StockByCode stocks;
  if (kind == day_kind::kRx) {
    stocks = [&manager](int32_t code) -> TStock* {
      TStock* stock = manager.FindStockByIntCode(code);
      return stock != nullptr ? stock : manager.AddStockByCode(code, "", 0);
    };
  } else {
    stocks = [&manager](int32_t code) { return manager.FindStockByIntCode(code); };
  }
  return LoadHistoryFileIntoManager(stocks, path);
}

}  // namespace

bool TLocalDataStore::LoadStoreBlocks(TStock& stock, int kind) {
  TBlockFileDataManager* store = GetBlockStore(kind);
  if (store == nullptr) return false;
  bool found = false;
  VisitStoreKind(kind, [&](auto tag) {
    using R = typename decltype(tag)::Record;
    if (static_cast<size_t>(store->RecordSize()) != R::kSize) return;
    std::vector<uint8_t> bytes;
    const int32_t count = store->ReadRecords(stock.Code(), bytes);
    if (count <= 0) return;
    std::vector<R> recs(static_cast<size_t>(count));
    ByteReader reader(std::span<const uint8_t>(bytes.data(), bytes.size()));
    for (R& rec : recs) {
      if (!rec.DecodeFrom(reader)) return;
    }
    MergeKRecordsIntoStock<R>(kind, &stock, recs, kSourceLocal, true);
    found = true;
  });
  return found;
}

bool TLocalDataStore::LoadStkFile(TStock& stock, int kind) { return LoadStkFileIntoStock(&stock, kind); }

void TLocalDataStore::DeleteStkFiles(const TStock& stock, int kind) { qa::DeleteStkFiles(&stock, kind); }

void TLocalDataStore::ClearStoreBlocks(int32_t code, int kind) {
  if (kind != 0) {
    if (TBlockFileDataManager* store = GetBlockStore(kind)) store->ClearCode(code);
    return;
  }
  for (int k : kStoredKinds) {
    if (TBlockFileDataManager* store = GetBlockStore(k)) store->ClearCode(code);
  }
}

void InitLocalDataGlobals() {
  (void)ForceTopFolders();
  // Whole-file rewrites that a killed run left half done: their temporary
  // files would stay for ever (one of "QaStock.ini" holds the account).
  for (const std::string& path : RemoveStaleTempFiles(GetExeFolder())) {
    WriteLog("已删除遗留的临时文件:" + path);
  }
  (void)GlobalDataLock();
  (void)ProgramStopEvent();
  InitBlockStores();
  static TLocalDataStore store;
  SetStockDataStore(&store);
  SetHistoryFileLoader(&LoadHistoryFileOfKind);
}

}  // namespace qa
