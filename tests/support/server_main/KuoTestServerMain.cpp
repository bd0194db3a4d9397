// kuo-test-server: the card room's login-server peer with the demo room
// list, the room server peer behind those rooms (with its second user, who
// sits at table 1, greets the room and invites the player), and the
// lobby's two web pages (portal and news) over HTTP, for manual runs and
// the demo. Prints "tcp-port udp-port http-port room-port" and serves
// until SIGINT or SIGTERM.
//   kuo-test-server [--port N] [--udp-port N] [--room-port N]   (default: free ports)
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/HttpTestServer.h"
#include "tests/support/KuoLobbyServer.h"
#include "tests/support/KuoRoomServer.h"

int main(int argc, char** argv) {
  int port = 0, udp_port = 0, room_port = 0;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0) port = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--udp-port") == 0) udp_port = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--room-port") == 0) room_port = std::atoi(argv[++i]);
  }
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  qa::test::KuoRoomServer room;
  room.SetDemo(true);
  if (!room.Start("127.0.0.1", room_port)) {
    std::fprintf(stderr, "kuo-test-server: cannot listen for the room\n");
    return 1;
  }
  qa::test::KuoLobbyServer server;
  qa::test::TKuoLobbyScript script;
  script.after_accept.push_back({0x83, qa::test::KuoLobbyServer::DemoRoomList("127.0.0.1", room.Port())});
  script.after_accept.push_back({0x82, "欢迎光临澜岳弈趣世界"});
  server.SetScript(script);
  if (!server.Start("127.0.0.1", port, udp_port)) {
    std::fprintf(stderr, "kuo-test-server: cannot listen\n");
    return 1;
  }
  qa::test::HttpTestServer pages;
  auto page = [](const char* title, const char* text) {
    return [title, text](const qa::test::HttpTestRequest&) {
      qa::test::HttpTestResponse r;
      r.headers.push_back({"Content-Type", "text/html; charset=utf-8"});
      r.body = std::string("<html><head><meta charset=\"utf-8\"><title>") + title +
               "</title></head><body style=\"background:#eef4fb;font-family:sans-serif\"><h2 style=\"color:#1e5aa0\">" +
               title + "</h2><p>" + text + "</p></body></html>";
      return r;
    };
  };
  pages.SetPage("/", page("澜岳弈趣世界", "欢迎来到弈趣世界：选择左边的房间，双击进入。"));
  pages.SetPage("/news.html", page("弈趣新闻", "本周新开斗地主新手房、锄大地高手房。"));
  if (!pages.Start()) {
    std::fprintf(stderr, "kuo-test-server: cannot serve the pages\n");
    return 1;
  }
  std::printf("%d %d %d %d\n", server.Port(), server.UdpPort(), static_cast<int>(pages.port()), room.Port());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&set, &sig);
  server.Stop();
  room.Stop();
  pages.Stop();
  return 0;
}
