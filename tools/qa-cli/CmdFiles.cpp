// files [NAME...]: logs in as `login` does, asks for the server's
// version-file list and prints "listed NAME VERSION" for each row, then asks
// for every listed file (or only the NAMEs, which must be listed) and stores
// each answer under the program folder, its path made from the name as the
// server wrote it; prints "file NAME BYTES" per stored file. A NAME the list
// lacks is an error (exit 1) and is not asked for.
#include <ostream>
#include <string>
#include <vector>

#include "core/VersionFile.h"
#include "platform/Loop.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {

int CmdFiles(CliContext& ctx, CliArgs args) {
  constexpr uint8_t kProgramListKind = 2;
  QuoteSession session(ctx);
  if (!session.LogIn()) return kExitFailure;
  TVersionFileList& list = GetServerVersionFileList();
  list.Clear();
  session.Thread().RequestVersionFileList(session.Window(), kProgramListKind);
  if (!session.WaitFor([&] { return list.Count() > 0; }, QuoteSession::kAnswerTimeoutMs,
                       "no version-file list, or an empty one")) {
    return kExitFailure;
  }
  int status = kExitOk;
  std::vector<std::string> wanted;
  for (const TFileVersionContent& entry : list.Snapshot()) {
    ctx.out << "listed " << entry.file_name << ' ' << entry.version << '\n';
    if (args.empty()) wanted.push_back(entry.file_name);
  }
  for (const std::string& name : args) {
    if (const auto entry = list.Find(name)) {
      wanted.push_back(entry->file_name);
    } else {
      ctx.err << "qa-cli: " << name << " is not on the server's list\n";
      status = kExitFailure;
    }
  }

  size_t done = 0;
  session.SetOnMessage([&](const Message& m) {
    const auto* file = m.msg == kMsgFileDownload ? PayloadAs<TFileDownloadMsg>(m) : nullptr;
    if (file == nullptr) return;
    ++done;
    if (StoreServerFile(*file, ctx.home)) {
      ctx.out << "file " << file->FileName << ' ' << file->Data.size() << '\n';
    } else {
      ctx.err << "qa-cli: " << file->FileName << " not stored\n";
      status = kExitFailure;
    }
  });
  for (const std::string& name : wanted) session.Thread().RequestFile(session.Window(), name);
  if (!session.WaitFor([&] { return done >= wanted.size(); }, QuoteSession::kAnswerTimeoutMs, "files missing")) {
    return kExitFailure;
  }
  return status;
}

}  // namespace qa::cli
