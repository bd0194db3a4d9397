// quote-test-server: the quote test server as a program, for manual runs
// against a client. Listens on 127.0.0.1, prints the ports it got, records
// every frame (one line each on stdout), answers nothing, and serves
// until it is killed (SIGINT or SIGTERM).
//
//   quote-test-server [--port N] [--udp-port N]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/QuoteTestServer.h"

namespace {

bool ParsePort(const char* text, uint16_t& port) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 65535) return false;
  port = static_cast<uint16_t>(v);
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: quote-test-server [--port N] [--udp-port N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  qa::test::QuoteTestServer::Options options;
  for (int i = 1; i < argc; ++i) {
    bool tcp = std::strcmp(argv[i], "--port") == 0;
    bool udp = std::strcmp(argv[i], "--udp-port") == 0;
    if ((!tcp && !udp) || i + 1 >= argc) return Usage();
    if (!ParsePort(argv[++i], tcp ? options.tcp_port : options.udp_port)) return Usage();
  }

  // Block the stop signals before the server thread starts, so only
  // sigwait below sees them.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  qa::test::QuoteTestServer server(options);
  server.SetDefaultHandler([](qa::test::Session& s, const qa::test::ReceivedFrame& f) {
    std::printf("%s session %d: command %u, %zu bytes, sum %s\n",
                s.transport() == qa::test::Transport::kTcp ? "tcp" : "udp", s.id(),
                static_cast<unsigned>(f.command), f.payload.size(), f.sum_ok ? "good" : "bad");
    std::fflush(stdout);
    return std::vector<std::string>{};
  });
  std::string error;
  if (!server.Start(&error)) {
    std::fprintf(stderr, "quote-test-server: %s\n", error.c_str());
    return 1;
  }
  std::printf("tcp port %u\nudp port %u\n", static_cast<unsigned>(server.tcp_port()),
              static_cast<unsigned>(server.udp_port()));
  std::fflush(stdout);

  int sig = 0;
  sigwait(&stop, &sig);
  server.Stop();
  return 0;
}
