// The update side of the quote test server: the program file (frame 50) and
// its acknowledgement (51), the software data file (243), the version of the
// version-file list (245), the list itself (246) and single files by name
// (242), all served from one folder, the way the update windows use them.
//
// The folder holds the files and its own "VersionFile.Ini" ([Setting]
// Version, SoundFileName, LogPicFileName; [VersionFile] name=version), which
// may list any names (unsafe ones too, for fault tests). A request for
// "NAME.sig" that has no such file in the folder is answered with the
// Ed25519 signature of NAME made with the script's signing key; a "NAME.sig"
// file in the folder is served as it is (a bad signature for fault tests).
// The software data file is the updater, "QaUpdate.exe".
//
// Faults: the next program file with a wrong sum; a file sent under another
// name than the one asked for.
//
// Threads: as QuoteLoginScript (install before clients connect; keep alive
// until the server stops; the setters and readers are thread-safe).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/QuoteTestServer.h"

namespace qa::test {

class UpdateScript {
 public:
  // A fixed test signing key (32 bytes) and its public half in hex.
  static std::string TestSigningKey();
  static std::string TestPublicKeyHex();

  UpdateScript(QuoteTestServer& server, std::string folder);

  void SetSigningKey(std::string private_key);
  // The next program file (frame 50) goes out with a wrong sum.
  void BadSumOnce();
  // A request for `asked` is answered with the file under the name `sent`.
  void SendUnder(std::string asked, std::string sent);

  struct Ack {
    std::string name;
    int32_t result = 0;
  };
  std::vector<Ack> Acks() const;
  // The names asked for by frame 242, in order.
  std::vector<std::string> FilesAsked() const;

 private:
  std::vector<std::string> OnProgramFile(const ReceivedFrame& f);
  std::vector<std::string> OnFile(const ReceivedFrame& f, uint8_t frame);
  std::vector<std::string> OnList(const ReceivedFrame& f);
  std::vector<std::string> OnListVersion(const ReceivedFrame& f);
  // The bytes served for a name; false when there is nothing to serve.
  bool Contents(const std::string& name, std::string& out) const;
  std::string SentName(const std::string& asked) const;

  std::string folder_;
  mutable std::mutex mu_;
  std::string key_;
  bool bad_sum_once_ = false;
  std::map<std::string, std::string> rename_;
  std::vector<Ack> acks_;
  std::vector<std::string> asked_;
};

}  // namespace qa::test
