// The personal-data store of the quote test server (frame 210): it keeps
// each user's uploads per kind and answers downloads from them.
//
//   upload   (mode 2, extension: kind)  -> stores the records of (user, kind)
//            (replacing), answers mode 2, no records, extension: kind
//   request  (mode 1, extension: kind, 0) -> mode 1, the stored records
//            (none: count 0), extension: kind
// The user is the one the session logged in as (QuoteLoginScript); sessions
// without a login share the empty user. Bodies: RBodyHeader (five uint16,
// little-endian), the extension, then the records.
//
// Threads: the handler runs on the server thread; the other methods may be
// called from any thread. The script must outlive the server's use of it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "tests/support/QuoteTestServer.h"

namespace qa::test {

class QuoteLoginScript;

class SyncScript {
 public:
  static constexpr uint8_t kFrame = 210;

  // Installs the frame-210 handler on server.
  SyncScript(QuoteTestServer& server, const QuoteLoginScript* login);

  // The stored records of (user, kind), back to back; empty when none.
  std::string Stored(const std::string& user, int kind) const;
  void Store(const std::string& user, int kind, size_t record_size, std::string records);
  int uploads() const;

  // Fault knob: download answers declare this record size and carry the
  // first that many bytes of each record (0: off).
  void SetAnswerRecordSize(uint16_t size);

 private:
  std::vector<std::string> OnFrame(Session& s, const ReceivedFrame& f);

  const QuoteLoginScript* login_;
  mutable std::mutex mu_;
  struct Kept {
    size_t record_size = 0;
    std::string records;
  };
  std::map<std::pair<std::string, int>, Kept> kept_;
  int uploads_ = 0;
  uint16_t answer_record_size_ = 0;
};

}  // namespace qa::test
