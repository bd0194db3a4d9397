// update-test-server: the update test server as a program, for the demo and
// manual runs. Serves the files of DIR (sub-folders as "\"-joined names,
// programs signed by the test key when they have no "<name>.sig") on
// 127.0.0.1 until it is killed; prints its TCP and UDP ports.
//
//   update-test-server --dir DIR [--version V] [--host H] [--udp-port N] [--ping-delay MS]
//                      [--notes TEXT] [--stall-in NAME] [--reply-name NAME=OTHER]
//     --notes        the release notes (sent in GBK)
//     --stall-in     the reply for NAME stops halfway and the server hangs
//     --reply-name   the reply for NAME carries the name OTHER (may be empty)
//                      [--bad-sum NAME] [--cut-in NAME] [--unsigned]
//     --bad-sum      the reply for NAME goes out with a wrong sum
//     --cut-in       the line is closed in the middle of the reply for NAME
//     --unsigned     programs without a "<name>.sig" in DIR are served unsigned
//   update-test-server --stamp FILE a.b.c.d      rewrites a program's version note
//   update-test-server --note FILE               prints a program's version note (a.b.c.d)
//   update-test-server --sign FILE               writes FILE.sig with the test key
//   update-test-server --public-key              prints the test key's public half
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/Net.h"
#include "platform/Signature.h"
#include "tests/support/UpdateServer.h"
#include "core/VersionNote.h"

int main(int argc, char** argv) {
  std::string dir;
  int32_t version = 0x01000001;
  int udp_port = 0;
  std::string host = "127.0.0.1";
  int delay = 0;
  std::string notes, stall_in;
  std::string bad_sum, cut_in;
  bool sign_programs = true;
  std::vector<std::pair<std::string, std::string>> reply_names;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--public-key") {
      std::printf("%s\n", qa::test::UpdateTestPublicKeyHex().c_str());
      return 0;
    }
    if (a == "--sign" && i + 1 < argc) {
      std::ifstream in(argv[i + 1], std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string sig = qa::SignEd25519(qa::test::UpdateTestPrivateKey(), bytes);
      std::ofstream out(std::string(argv[i + 1]) + ".sig", std::ios::binary | std::ios::trunc);
      out.write(sig.data(), static_cast<std::streamsize>(sig.size()));
      return in && out ? 0 : 1;
    }
    if (a == "--stamp" && i + 2 < argc) {
      qa::TVersionParts parts{};
      if (!qa::ParseDottedVersion(argv[i + 2], parts) || !qa::StampVersionNote(argv[i + 1], parts)) {
        std::fprintf(stderr, "update-test-server: cannot stamp %s\n", argv[i + 1]);
        return 1;
      }
      return 0;
    }
    if (a == "--note" && i + 1 < argc) {
      qa::TVersionParts parts{};
      if (!qa::ReadVersionNote(argv[i + 1], parts)) {
        std::fprintf(stderr, "update-test-server: no version note in %s\n", argv[i + 1]);
        return 1;
      }
      std::printf("%s\n", qa::DottedVersion(parts).c_str());
      return 0;
    }
    if (a == "--dir" && i + 1 < argc) dir = argv[++i];
    else if (a == "--version" && i + 1 < argc) version = static_cast<int32_t>(std::strtoul(argv[++i], nullptr, 0));
    else if (a == "--host" && i + 1 < argc) host = argv[++i];
    else if (a == "--udp-port" && i + 1 < argc) udp_port = std::atoi(argv[++i]);
    else if (a == "--ping-delay" && i + 1 < argc) delay = std::atoi(argv[++i]);
    else if (a == "--notes" && i + 1 < argc) notes = argv[++i];
    else if (a == "--stall-in" && i + 1 < argc) stall_in = argv[++i];
    else if (a == "--bad-sum" && i + 1 < argc) bad_sum = argv[++i];
    else if (a == "--cut-in" && i + 1 < argc) cut_in = argv[++i];
    else if (a == "--unsigned") sign_programs = false;
    else if (a == "--reply-name" && i + 1 < argc) {
      const std::string pair = argv[++i];
      const size_t eq = pair.find('=');
      if (eq == std::string::npos) {
        std::fprintf(stderr, "update-test-server: --reply-name NAME=OTHER\n");
        return 2;
      }
      reply_names.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: update-test-server --dir DIR [--version V] [--host H] [--udp-port N] [--ping-delay MS]\n");
    return 2;
  }
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  qa::test::UpdateTestServer server;
  server.SetVersion(version);
  server.SetFiles(qa::test::UpdateFilesFromDir(dir, version, sign_programs));
  server.SetBadSumFor(bad_sum);
  server.SetCutIn(cut_in);
  server.SetPingDelayMs(delay);
  if (!notes.empty()) server.SetNotes(notes);
  server.SetStallIn(stall_in);
  for (const auto& [name, other] : reply_names) server.SetReplyName(name, other);
  if (!server.Start(host, udp_port)) {
    std::fprintf(stderr, "update-test-server: cannot listen\n");
    return 1;
  }
  std::printf("port %d udp %d\n", server.Port(), server.UdpPort());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&set, &sig);
  server.Stop();
  return 0;
}
