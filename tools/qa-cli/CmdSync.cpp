// sync upload|download KIND: logs in and uploads the program's personal data
// of a kind (0 auto-show switches, 1 my stocks, 2 user plates, 3 and 4 the
// settings groups) to the server, or downloads it and applies it. Prints the
// answer ("answer mode M kind K") and, after a download, what the kind now
// holds.
#include <ostream>
#include <string>
#include <vector>

#include "core/StockCode.h"
#include "core/StockPlate.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "quote/GlobalAccessors.h"
#include "quote/PersonalData.h"
#include "quote/PersonalDataProtocol.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {
namespace {

// What the kind holds now, one line a record.
void PrintKind(CliContext& ctx, int kind) {
  TConfigFile_XM& settings = GetSysConfig();
  switch (kind) {
    case kSyncKindAutoShow: {
      std::vector<RDataRecords_GXHSJTB_ZDXS> r;
      ExportAutoShowFlags(settings.GetZDXS(), r);
      for (const auto& x : r) ctx.out << AutoShowRecordName(x) << '\t' << int(x.flag) << '\n';
      break;
    }
    case kSyncKindMyStocks: {
      std::vector<RDataRecords_GXHSJTB_ZXG> r;
      ExportMyStockCodes(r);
      for (const auto& x : r) ctx.out << FormatCode6(x.code) << '\n';
      break;
    }
    case kSyncKindUserPlates: {
      std::vector<RDataRecords_GXHSJTB_ZXBK> r;
      ExportUserPlates(GetStockPlateManager().UserPlates(), r);
      for (const auto& x : r) ctx.out << UserPlateRecordName(x) << '\t' << FormatCode6(x.code) << '\n';
      break;
    }
    default: {
      TSyncRecords r;
      if (kind == kSyncKindSettingsA) ExportSettingGroupA(settings, r);
      else ExportSettingGroupB(settings, r);
      ctx.out << "settings " << r.size() << '\n';
      break;
    }
  }
}

}  // namespace

int CmdSync(CliContext& ctx, CliArgs args) {
  int32_t kind = -1;
  const bool upload = args.size() == 2 && args[0] == "upload";
  if (args.size() != 2 || (!upload && args[0] != "download") || !ParseInt(args[1], kind) || kind < 0 ||
      kind >= kSyncKindCount) {
    ctx.err << "usage: qa-cli [--home DIR] sync upload|download KIND (0-4)\n";
    return kExitUsage;
  }
  // A fresh plate manager of this program folder, as at start-up.
  FreeStockPlateManager();
  (void)GetStockPlateManager().UserPlates().Load();
  std::string records;
  if (upload) {
    records = ExportSyncKind(GetSysConfig(), kind);
  }
  QuoteSession session(ctx);
  if (!session.LogIn()) return kExitFailure;
  bool answered = false;
  session.SetOnMessage([&](const Message& m) {
    if (m.msg == static_cast<uint32_t>(TStockProtocol_GXHSJTB::kCode) && m.lparam == kind) {
      answered = true;
      ctx.out << "answer mode " << m.wparam << " kind " << m.lparam << '\n';
    }
  });
  TStockProtocol_GXHSJTB& handler = session.Thread().Protocols().GXHSJTB();
  const size_t size = SyncKindRecordSize(kind);
  if (upload) {
    bool sent = false;
    session.Ask([&] {
      sent = handler.Upload(session.Window(), static_cast<uint8_t>(kind), size, records.size() / size, records);
    });
    if (!sent) {
      ctx.out << "sync upload " << kind << ": nothing to upload\n";
      return kExitOk;
    }
    ctx.out << "sync upload " << kind << ' ' << records.size() / size << '\n';
  } else {
    session.Ask([&] { handler.Request(session.Window(), static_cast<uint8_t>(kind)); });
  }
  if (!session.WaitFor([&] { return answered; }, QuoteSession::kAnswerTimeoutMs, "no personal-data answer")) {
    return kExitFailure;
  }
  if (!upload) PrintKind(ctx, kind);
  return kExitOk;
}

}  // namespace qa::cli
