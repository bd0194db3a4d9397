// picks KIND [SUB] DATE: logs in, asks for one signal pick list of a date and
// prints the list received, one row a pick (TAB-separated), then
// "picks KIND DATE N". KIND: PZYG, SSXH, ZTB, TS (SUB: C, D or E), TGHD_SJ
// (SUB: the kind, 4 by default), XYJG, ZNM, SZXM, XYJG_SY.
// hint-text TYPE VALUE MODE: prints the DYWQ hint text of a signal type and
// entry, punctuated by mode (0 as is, 1 a full-width end mark, 2 none).
#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "quote/DataManager.h"
#include "quote/FileCaches.h"
#include "quote/LogicCaches.h"
#include "quote/PickProtocols.h"
#include "quote/ReplyCaches.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {
namespace {

// Accepts only text that from_chars consumes to its very end: "12a" stops at the "a" and is
// refused, as are an empty string and a leading "+" or blank. A minus sign passes, so callers
// check the range themselves.
bool ReadInt(const std::string& s, int32_t& v) {
  return !s.empty() && std::from_chars(s.data(), s.data() + s.size(), v).ptr == s.data() + s.size();
}

// Ties a kind's command-line name to the number of the window message that CmdPicks takes as the
// sign that its answer has arrived.
struct PickKind {
  const char* name;
  uint32_t msg;
};
// A kind named here also needs its branch in AskFor and in PrintPicks: without the first no
// request goes out and the wait ends in a timeout, without the second the count is 0.
constexpr PickKind kPickKinds[] = {
    {"PZYG", 1687}, {"SSXH", 1691}, {"ZTB", 1719},  {"TS", 1689},      {"TGHD_SJ", 1693},
    {"XYJG", 1696}, {"ZNM", 1702},  {"SZXM", 1694}, {"XYJG_SY", 1699},
};

// Sends the request of the kind for the date.
void AskFor(TStockProtocols_V1& p, HWND w, const std::string& kind, int32_t sub, int32_t date) {
  // The kinds whose request takes a date range get the same date as both ends, which narrows the
  // answer to one day.
  if (kind == "PZYG") p.PZYG().Request(w, 0, date);
  else if (kind == "SSXH") p.SSXH().RequestDate(w, 0, date);
  else if (kind == "ZTB") p.ZTB().RequestDate(w, 0, date);
  else if (kind == "TS") p.TS().Request(w, static_cast<char>(sub), 0, date);
  else if (kind == "TGHD_SJ") p.TGHD_SJ().Request(w, static_cast<uint8_t>(sub), 0, date);
  else if (kind == "XYJG") p.XYJG().Request(w, 0, date, date);
  else if (kind == "ZNM") p.ZNM().Request(w, 0, date, date);
  else if (kind == "SZXM") p.SZXM().Request(w, date);
  else if (kind == "XYJG_SY") p.XYJG_SY().Request(w, date);
}

// Prints the cached list of the kind and date; returns the row count.
size_t PrintPicks(std::ostream& out, const std::string& kind, int32_t sub, int32_t date) {
  TDataManager& dm = DataManager();
  size_t n = 0;
  // Every branch prints through this lambda, so the returned count is of rows written, not of
  // records read.
  auto row = [&](int32_t code, const std::string& rest) {
    out << FormatCode6(code) << '\t' << rest << '\n';
    ++n;
  };
  if (kind == "PZYG") {
    std::vector<RDataRecords_PZYG> r;
    dm.GetStockData_PZYG()->GetRecords(date, r);
    for (const auto& p : r) row(p.value, std::to_string(p.kind) + '\t' + std::to_string(p.number));
  } else if (kind == "SSXH") {
    for (const auto& rec : dm.GetStockData_SSXH()->List().RecordsOf(date)) {
      // One record can give several rows, one for each slot in use; a slot of kind 0 is empty. A
      // stock with slots 0 and 3 filled prints two rows and adds 2 to the count.
      for (int s = 0; s < kSignalSlotCount; ++s) {
        const RSignalSlot slot = rec.slots[s];
        if (slot.kind != 0) row(rec.code, std::to_string(s) + '\t' + std::to_string(slot.kind) + '\t' + std::to_string(slot.time));
      }
    }
  } else if (kind == "ZTB") {
    std::vector<RDataRecords_ZTB> r;
    dm.GetStockData_ZTB()->GetRange(date, date, r);
    for (const auto& z : r) row(z.key2, std::to_string(z.key1));
  } else if (kind == "TS") {
    // Here sub holds the letter's character code. The last case stands for E because CmdPicks lets
    // no letter but C, D and E through.
    TStockData_TS* ts = sub == 'C' ? dm.GetStockData_TS_C() : sub == 'D' ? dm.GetStockData_TS_D() : dm.GetStockData_TS_E();
    std::vector<RDataRecords_TS> r;
    ts->GetRecords(date, r);
    for (const auto& t : r) row(t.key2, std::to_string(t.kind));
  } else if (kind == "TGHD_SJ") {
    // A null list for this kind prints no rows and leaves the count at 0.
    if (const TDataList_TGHD* list = dm.GetStockData_TGHD()->List(sub)) {
      for (const auto& t : list->RecordsOf(date)) row(t.key2, std::to_string(t.key1));
    }
  } else if (kind == "XYJG" || kind == "ZNM") {
    std::vector<RDataRecords_XYJG> r;
    if (kind == "XYJG") {
      dm.GetStockData_XYJG()->GetRange(date, date, r);
    } else {
      std::vector<RDataRecords_ZNM> z;
      dm.GetStockData_ZNM()->GetRange(date, date, z);
      // The ZNM records are converted to the XYJG type so that both kinds share the printing loop
      // below.
      r.assign(z.begin(), z.end());
    }
    for (const auto& x : r) {
      row(x.code, std::to_string(x.kind1) + '\t' + std::to_string(x.kind2) + '\t' + std::to_string(x.time));
    }
  } else if (kind == "SZXM") {
    TDataList_TS list;
    dm.GetStockData_SZXM()->GetAsTS(date, list);
    for (const RDataRecords_TS* t : list) row(t->key2, std::to_string(t->kind));
  } else if (kind == "XYJG_SY") {
    std::vector<RDataRecords_XYJG_SY> r;
    dm.GetStockData_XYJG_SY()->GetRecords(date, 0, r);
    for (const auto& x : r) row(x.code, std::to_string(x.date) + '\t' + std::to_string(x.time));
  }
  return n;
}

}  // namespace

int CmdPicks(CliContext& ctx, CliArgs args) {
  std::string kind = args.empty() ? "" : args[0];
  const PickKind* pk = nullptr;
  // Names must match exactly, case included. An unknown or absent kind leaves pk null, which ends
  // in the usage message.
  for (const PickKind& k : kPickKinds) {
    if (kind == k.name) pk = &k;
  }
  int32_t sub = 0, date = 0;
  bool ok = pk != nullptr;
  if (ok && kind == "TS") {
    ok = args.size() == 3 && args[1].size() == 1 && (args[1] == "C" || args[1] == "D" || args[1] == "E");
    // Keeps the letter as its character code, "C" as 67; AskFor casts it back to char for the
    // request.
    if (ok) sub = args[1][0];
  } else if (ok && kind == "TGHD_SJ" && args.size() == 3) {
    ok = ReadInt(args[1], sub) && sub >= 0 && sub < TStockData_TGHD::kKinds;
  } else if (ok) {
    // Also reached by TGHD_SJ when no SUB is given, which then takes the default kind.
    ok = args.size() == 2;
    if (kind == "TGHD_SJ") sub = TStockData_TGHD::kPickKind;
  }
  // The checks run left to right, so args.back() is read only once a kind has matched and args is
  // known not to be empty.
  ok = ok && ReadInt(args.back(), date) && date > 0;
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] picks PZYG|SSXH|ZTB|TS C|D|E|TGHD_SJ [KIND]|XYJG|ZNM|SZXM|XYJG_SY DATE\n";
    return kExitUsage;
  }
  QuoteSession session(ctx);
  if (!session.LogIn()) return kExitFailure;
  bool answered = false;
  // Set before the request is sent, so that an answer cannot arrive while nothing is listening.
  session.SetOnMessage([&](const Message& m) {
    if (m.msg == pk->msg) answered = true;
  });
  session.Ask([&] { AskFor(session.Thread().Protocols(), session.Window(), kind, sub, date); });
  if (!session.WaitFor([&] { return answered; }, QuoteSession::kAnswerTimeoutMs, "no pick list")) {
    return kExitFailure;
  }
  // The message only signals arrival; the rows themselves come from the data manager's caches, so
  // this must follow the wait. An empty list still prints its count line and succeeds.
  const size_t n = PrintPicks(ctx.out, kind, sub, date);
  ctx.out << "picks " << kind << ' ' << date << ' ' << n << '\n';
  return kExitOk;
}

int CmdHintText(CliContext& ctx, CliArgs args) {
  int32_t type = -1, value = -1, mode = -1;
  // The upper bounds match the casts in the call below: a type of 256 or a value of 65536 would
  // wrap to 0 and look up another entry.
  const bool ok = args.size() == 3 && ReadInt(args[0], type) && type >= 0 && type < 256 && ReadInt(args[1], value) &&
                  value >= 0 && value < 65536 && ReadInt(args[2], mode) && mode >= 0 && mode <= 2;
  if (!ok) {
    ctx.err << "usage: qa-cli [--home DIR] hint-text TYPE VALUE MODE (MODE 0, 1 or 2)\n";
    return kExitUsage;
  }
  std::string text;
  const bool found = DataManager().GetStockData_DYWQ_XX()->GetHintText(static_cast<uint8_t>(type),
                                                                      static_cast<uint16_t>(value), mode, text);
  // Runs before the result is tested so that both outcomes release the manager; text is a string
  // of this function's own and stays valid afterwards.
  FreeDataManager();
  if (!found) {
    ctx.err << "qa-cli: no hint text of type " << type << " entry " << value << '\n';
    return kExitFailure;
  }
  ctx.out << text << '\n';
  return kExitOk;
}

}  // namespace qa::cli
