// web-test-server: the stock-pool, advisor and holiday web servers of the
// tests as a program, for the demo and manual runs. Serves the standard
// fixture on 127.0.0.1 until it is killed and prints its port, the password
// key the token check uses and the fixture account.
#include <pthread.h>

#include <csignal>
#include <cstdio>

#include "tests/support/WebApiTestPeer.h"

int main() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  qa::test::WebApiTestPeer peer;
  if (!peer.Start()) {
    std::fprintf(stderr, "web-test-server: cannot listen\n");
    return 1;
  }
  std::printf("web port %u\nkey %s\nuser %s\n", static_cast<unsigned>(peer.Server().port()),
              peer.Fixture().key.c_str(), peer.Fixture().user_id.c_str());
  std::fflush(stdout);
  int sig = 0;
  sigwait(&set, &sig);
  peer.Stop();
  return 0;
}
