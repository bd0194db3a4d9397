// voice: the voice alerts of one stock's newest day record (its local data
// loaded first), then the signal NAMEs as the signal windows announce them.
// Sounds go to a recording player; each file it got is printed as
// "play PATH", PATH relative to the program folder.
#include <ostream>
#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "platform/Files.h"
#include "platform/Sinks.h"
#include "quote/ListHelpers.h"
#include "quote/VoiceAlerts.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {

int CmdVoice(CliContext& ctx, CliArgs args) {
  if (args.empty()) {
    ctx.err << "qa-cli: voice takes CODE [NAME...]\n";
    return kExitUsage;
  }
  TStock* stock = GetStockManager().FindStockByCode(args[0]);
  if (stock == nullptr) {
    ctx.err << "qa-cli: no stock " << args[0] << " in the stock list\n";
    return kExitFailure;
  }
  (void)ReloadStockLocked(*stock);
  const std::vector<std::string> names(args.begin() + 1, args.end());

  RecordingSoundPlayer recorder;
  ISoundPlayer* previous = &SoundPlayer();
  SetSoundPlayer(&recorder);
  PlayStockAlerts(args[0], names.empty() ? nullptr : &names);
  SetSoundPlayer(previous == &HeadlessSoundPlayer() ? nullptr : previous);

  std::string home = ProgramDir();
  if (!home.empty() && home.back() != '/') home += '/';
  for (const RecordingSoundPlayer::Entry& e : recorder.Played()) {
    const bool inside = e.path.compare(0, home.size(), home) == 0;
    ctx.out << "play " << (inside ? e.path.substr(home.size()) : e.path) << '\n';
  }
  ctx.out.flush();
  return kExitOk;
}

}  // namespace qa::cli
