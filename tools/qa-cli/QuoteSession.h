// The road every quote command of qa-cli shares: read the server and the
// account from the program folder's "QaStock.ini" as the main program does,
// load the stock list ("StockCode.dat") when there is one, connect, log in,
// and print every message the main window would receive ("msg NUMBER WPARAM
// LPARAM"), then let the command ask its question and wait for the answer.
//
// The caller's thread runs the program's message loop (it is the GUI thread
// of the session); the quote service thread does the network work.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <ostream>
#include <streambuf>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Loop.h"
#include "tools/qa-cli/Cli.h"

namespace qa {
class TStockServiceThread;
class TConnectionController;
class TConfigFile_Sys;
class TServiceCommandHost;
}  // namespace qa

namespace qa::cli {

// The server and the account the main program would log in with.
struct LoginAccount {
  std::string server_name;
  std::string user_id;
  std::string password;
  std::string host;
  int32_t port = 0;
  bool reconnect_permitted = true;
};

// Reads [Server] "ServerName", the account and the reconnect option from
// `settings` and looks the server up in [Servers]; false (with a line on
// `err`) when the server is not listed there, or when there is no password
// to log in with (none stored, or a sealed one that cannot be opened): an
// empty password is never sent in its place.
[[nodiscard]] bool ReadLoginAccount(TConfigFile_Sys& settings, std::ostream& err, LoginAccount& out);

// The command's context with standard output dropped: a session made on it
// keeps its login chatter out of the command's own output; errors still go
// to standard error.
class QuietContext {
 public:
  explicit QuietContext(const CliContext& ctx) : quiet_{ctx.home, null_out_, ctx.err} {}
  QuietContext(const QuietContext&) = delete;
  QuietContext& operator=(const QuietContext&) = delete;
  CliContext& Context() { return quiet_; }

 private:
  class NullBuffer : public std::streambuf {
   protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  NullBuffer null_buffer_;
  std::ostream null_out_{&null_buffer_};
  CliContext quiet_;
};

class QuoteSession {
 public:
  // How long the login and an answer may take.
  static constexpr int64_t kLoginTimeoutMs = 15000;
  static constexpr int64_t kAnswerTimeoutMs = 30000;

  explicit QuoteSession(CliContext& ctx);
  // Ends the worker, closes the window and frees the process-wide stores.
  ~QuoteSession();
  QuoteSession(const QuoteSession&) = delete;
  QuoteSession& operator=(const QuoteSession&) = delete;

  // Connects and logs in; false (with a line on standard error) when the
  // server is unknown, the connection fails or the login is refused.
  [[nodiscard]] bool LogIn();
  // Sends the command's request and remembers it: when the line drops after
  // the login and the client logs in again on its own, the login empties the
  // thread's queue and the server forgot the question, so the request is
  // sent again on the 1127 of that login (as the main window repeats its
  // requests after 1127). The next Ask replaces it.
  void Ask(std::function<void()> request);
  // Runs the loop until done() holds (looked at on every message and at
  // least every 20 ms) or timeout_ms pass; false (with `what` on standard
  // error) on time-out. A line that dropped and did not come back is named
  // as the cause.
  [[nodiscard]] bool WaitFor(const std::function<bool()>& done, int64_t timeout_ms, const std::string& what);

  TStockServiceThread& Thread() { return *thread_; }
  HWND Window() const { return window_; }
  // Called for every message after it was printed.
  void SetOnMessage(std::function<void(const Message&)> on_message) { on_message_ = std::move(on_message); }
  // Messages of that number received so far.
  int Count(uint32_t msg) const;

 private:
  CliContext& ctx_;
  MessageLoop loop_;
  std::unique_ptr<TStockServiceThread> thread_;
  std::unique_ptr<TConnectionController> controller_;
  std::unique_ptr<TServiceCommandHost> command_host_;
  HWND window_ = 0;
  std::function<void(const Message&)> on_message_;
  std::vector<std::pair<uint32_t, int64_t>> received_;
  bool connect_failed_ = false;
  std::string failure_;
  std::function<void()> request_;  // the command's question, asked again after a re-login
  bool line_dropped_ = false;      // the line is down after the login was answered
  int drops_ = 0;                  // lines dropped after the login
  std::string drop_reason_;
};

}  // namespace qa::cli
