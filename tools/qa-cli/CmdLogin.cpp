// login [--wait SECONDS]: connects to the quote server chosen in the program
// folder's "QaStock.ini" ([Server] "ServerName", looked up in [Servers]) and
// logs in with [Server] "UserID" and "Password", as the main program does.
// Every message the main window would receive is printed as a line
// "msg NUMBER WPARAM LPARAM". Exits 0 once logged in; with --wait it keeps the
// line open that long first, sending heartbeats and, after a broken line,
// reconnecting and logging in again on its own. Exits 1 with a message on
// standard error when the connection or the login fails.
//
// The main thread runs the program's message loop; the quote service thread
// does the network work.
#include <charconv>
#include <memory>
#include <ostream>
#include <string>

#include "core/settings/ConfigFile.h"
#include "platform/Files.h"
#include "platform/Loop.h"
#include "quote/ConnectionController.h"
#include "quote/GlobalAccessors.h"
#include "quote/Socket.h"
#include "quote/StockProtocol.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/Cli.h"
#include "tools/qa-cli/QuoteSession.h"

namespace qa::cli {
namespace {

// How long the login answer may take after the line is up.
constexpr int64_t kLoginTimeoutMs = 15000;

bool ParseSeconds(const std::string& text, int64_t& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && out >= 0 && out <= 24 * 3600;
}

}  // namespace

int CmdLogin(CliContext& ctx, CliArgs args) {
  int64_t wait_s = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--wait" && i + 1 < args.size() && ParseSeconds(args[i + 1], wait_s)) {
      ++i;
    } else {
      ctx.err << "usage: qa-cli [--home DIR] login [--wait SECONDS]\n";
      return kExitUsage;
    }
  }

  // The account and the server, read as the main program reads them.
  LoginAccount account;
  {
    TConfigFile_Sys settings(ProgramPath("QaStock.ini"));
    if (!ReadLoginAccount(settings, ctx.err, account)) return kExitFailure;
  }
  MessageLoop loop;
  int status = kExitOk;
  bool logged_in = false;
  bool connected = false;  // the line has been up
  auto fail = [&](const std::string& text) {
    ctx.err << "qa-cli: " << text << '\n';
    status = kExitFailure;
    loop.Quit(kExitFailure);
  };

  TStockServiceThread thread(std::make_unique<TTcpSocket>());
  std::unique_ptr<TConnectionController> controller;  // made once the window exists
  TTimer wait_timer(&loop), login_timer(&loop);
  wait_timer.SetEnabled(false);
  login_timer.SetEnabled(false);

  const HWND window = loop.RegisterWindow([&](Message& m) -> int64_t {
    ctx.out << "msg " << m.msg << ' ' << m.wparam << ' ' << m.lparam << '\n';
    ctx.out.flush();
    const bool first_login = !logged_in;
    if (controller) controller->HandleMessage(m);
    if (m.msg == kMsgSocketState && m.wparam == 0) {
      connected = true;
      if (first_login) {
        login_timer.SetInterval(kLoginTimeoutMs);
        login_timer.SetEnabled(true);
      }
    } else if (m.msg == kMsgSocketState && first_login) {
      const auto* text = PayloadAs<TextPayload>(m);
      const std::string reason = text != nullptr && !text->text.empty() ? ": " + text->text : std::string();
      fail(connected ? "the line broke before the login was answered" + reason
                     : "cannot connect to " + account.host + ":" + std::to_string(account.port) + reason);
    } else if (m.msg == kMsgLoginResult && first_login) {
      login_timer.SetEnabled(false);
      if (m.wparam != 0) {
        fail("login refused (result " + std::to_string(m.wparam) + ")");
      } else {
        logged_in = true;
        if (wait_s == 0) {
          loop.Quit(kExitOk);
        } else {
          wait_timer.SetInterval(wait_s * 1000);
          wait_timer.SetEnabled(true);
        }
      }
    }
    return 0;
  });
  login_timer.SetOnTimer([&] { fail("no answer to the login"); });
  wait_timer.SetOnTimer([&] { loop.Quit(kExitOk); });

  controller = std::make_unique<TConnectionController>(thread, window);
  controller->SetAccount(account.user_id, account.password);
  thread.SetDefaultWindow(window);
  if (!thread.Start()) {
    ctx.err << "qa-cli: cannot start the quote service thread\n";
    return kExitFailure;
  }
  controller->Connect(account.server_name, account.host, account.port, account.reconnect_permitted);
  (void)loop.Run();

  // End the worker while the loop still serves its synchronised calls.
  thread.SetAutoReconnect(false);
  thread.StopAndJoin();
  loop.CloseWindow(window);
  // The login read the main settings store of this program folder.
  FreeGlobalConfigs();
  return status;
}

}  // namespace qa::cli
