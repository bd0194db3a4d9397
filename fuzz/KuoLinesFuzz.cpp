// Fuzzes the card room's login-server lines: arbitrary bytes, split at LF
// as the client reads them, each taken apart as a server line; an accepted
// login's user text fills the player's record, a room list goes into one
// room table that every line of the input adds to, and a refusal and a
// version state give their texts. Crashes and sanitizer reports are
// findings, and so are a room table past its bounds and a record that
// changes size.
//
// The same source builds under libFuzzer and with the corpus replay driver
// of the tests (tests/fuzz_replay/ReplayMain.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "cardroom/KuoProtocol.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qa::cardroom;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TRoomTable rooms;
  TKuoUserRecord user;
  size_t start = 0;
  while (start < input.size()) {
    const size_t lf = input.find('\n', start);
    const size_t end = lf == std::string_view::npos ? input.size() : lf + 1;
    const TServerLine line = ParseServerLine(input.substr(start, end - start));
    start = end;
    switch (line.kind) {
      case TLineKind::kRefused: (void)RefusalText(line.reason); break;
      case TLineKind::kAccepted:
        (void)ParseLoginUser(line.accepted.user_text, user);
        (void)user.UserName();
        (void)user.NickName();
        (void)VersionStateText(line.accepted.version_state, "1.0", line.accepted.new_version, "site");
        break;
      case TLineKind::kRoomList:
        for (const TRoomAdded& added : rooms.Apply(line.text)) {
          Check(added.game_type >= 0 && added.game_type < kGameTypes);
          Check(added.room >= 0 && added.room < kRoomsPerGame);
          (void)rooms.At(added.game_type, added.room).name;
        }
        break;
      default: break;
    }
  }
  for (int type = 0; type < kGameTypes; ++type) Check(rooms.Count(type) >= 0 && rooms.Count(type) <= kRoomsPerGame);
  Check(user.Bytes().size() == TKuoUserRecord::kSize);
  return 0;
}
