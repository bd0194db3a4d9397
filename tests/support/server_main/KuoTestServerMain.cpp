// kuo-test-server: the card room's login-server peer with the demo room
// list, for manual runs and the demo. Prints "tcp-port udp-port" and serves
// until SIGINT or SIGTERM.
//   kuo-test-server [--port N] [--udp-port N]   (default: free ports)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/KuoLobbyServer.h"

int main(int argc, char** argv) {
  int port = 0, udp_port = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0) port = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--udp-port") == 0) udp_port = std::atoi(argv[++i]);
  }
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  qa::test::KuoLobbyServer server;
  qa::test::TKuoLobbyScript script;
  script.after_accept.push_back({0x83, qa::test::KuoLobbyServer::DemoRoomList("127.0.0.1")});
  script.after_accept.push_back({0x82, "欢迎光临澜岳弈趣世界"});
  server.SetScript(script);
  if (!server.Start("127.0.0.1", port, udp_port)) {
    std::fprintf(stderr, "kuo-test-server: cannot listen\n");
    return 1;
  }
  std::printf("%d %d\n", server.Port(), server.UdpPort());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&set, &sig);
  server.Stop();
  return 0;
}
