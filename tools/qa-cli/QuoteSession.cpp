#include "tools/qa-cli/QuoteSession.h"

#include <ostream>
#include <utility>

#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Secret.h"
#include "quote/ConnectionController.h"
#include "quote/DataManager.h"
#include "quote/DataProcessing.h"
#include "quote/GlobalAccessors.h"
#include "quote/MessageManage.h"
#include "quote/QuoteStores.h"
#include "quote/RequestCommandSet.h"
#include "quote/ServerInfoList.h"
#include "quote/Socket.h"
#include "quote/StockProtocol.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/OtherMarketData.h"

namespace qa::cli {
namespace {

constexpr int64_t kPollMs = 20;

}  // namespace

QuoteSession::QuoteSession(CliContext& ctx) : ctx_(ctx) {
  // The program's handlers, which fill the stores (messages among them).
  thread_ = std::make_unique<TStockServiceThread>(std::make_unique<TTcpSocket>(),
                                                 std::make_unique<TStockProtocols_CLIENT_A>());
  window_ = loop_.RegisterWindow([this](Message& m) -> int64_t {
    ctx_.out << "msg " << m.msg << ' ' << m.wparam << ' ' << m.lparam << '\n';
    ctx_.out.flush();
    received_.emplace_back(m.msg, m.wparam);
    const bool was_logged_in = controller_ && controller_->LoggedIn();
    if (controller_) controller_->HandleMessage(m);
    if (m.msg == kMsgSocketState && m.wparam != 0) {
      const auto* text = PayloadAs<TextPayload>(m);
      if (!was_logged_in) {
        connect_failed_ = true;
        failure_ = text != nullptr ? text->text : std::string();
      } else {
        // Dropped after the login: the thread reconnects and logs in again
        // on its own; the question is asked again on that login's 1127.
        if (!line_dropped_) ++drops_;
        line_dropped_ = true;
        if (text != nullptr && !text->text.empty()) drop_reason_ = text->text;
      }
    } else if (m.msg == kMsgLoginResult && m.wparam == 0 && line_dropped_) {
      line_dropped_ = false;
      if (request_) request_();
    }
    if (on_message_) on_message_(m);
    return 0;
  });
  thread_->SetDefaultWindow(window_);
  // Answers of the other-market provider look at this thread's connection.
  SetOtherMarketServiceThread(thread_.get());
  // The panes' request commands go to this thread.
  command_host_ = std::make_unique<TServiceCommandHost>(*thread_);
  SetRequestCommandHost(command_host_.get());
  // The program loads the stock list it has before it connects.
  const std::string list = ProgramPath("StockCode.dat");
  if (FileExists(list)) (void)GetStockManager().LoadStockCodeFile(list);
}

QuoteSession::~QuoteSession() {
  // End the worker while the loop still serves its synchronised calls.
  thread_->SetAutoReconnect(false);
  thread_->StopAndJoin();
  SetOtherMarketServiceThread(nullptr);
  FreeRequestCommands();
  command_host_.reset();
  controller_.reset();
  thread_.reset();
  loop_.CloseWindow(window_);
  FreeDataManager();
  FreeQuoteStores();
  ClearMessageStores();
  FreeGlobalConfigs();
}

int QuoteSession::Count(uint32_t msg) const {
  int n = 0;
  for (const auto& [number, wparam] : received_) n += number == msg;
  return n;
}

bool QuoteSession::WaitFor(const std::function<bool()>& done, int64_t timeout_ms, const std::string& what) {
  bool expired = false;
  TTimer poll(&loop_), limit(&loop_);
  poll.SetInterval(kPollMs);
  poll.SetOnTimer([] {});  // a tick is work: done() is looked at again
  limit.SetInterval(timeout_ms);
  limit.SetOnTimer([&] { expired = true; });
  // A dropped line that nothing will bring back ends the wait at once.
  const auto given_up = [&] {
    return line_dropped_ && !(thread_->AutoReconnect() && thread_->ReconnectPermitted());
  };
  (void)loop_.RunUntil([&] { return done() || expired || connect_failed_ || given_up(); });
  // Messages already posted (the answer's own among them) are printed too.
  (void)loop_.ProcessMessages();
  if (done()) return true;
  if (connect_failed_) {
    ctx_.err << "qa-cli: the line broke\n";
  } else if (line_dropped_) {
    ctx_.err << "qa-cli: " << what << ": the line to the server dropped after the login and did not come back"
             << (drop_reason_.empty() ? std::string() : " (" + drop_reason_ + ")") << '\n';
  } else {
    ctx_.err << "qa-cli: " << what;
    if (drops_ > 0) ctx_.err << " (the line dropped " << drops_ << " time(s) meanwhile)";
    ctx_.err << '\n';
  }
  return false;
}

void QuoteSession::Ask(std::function<void()> request) {
  request_ = std::move(request);
  if (request_) request_();
}

bool ReadLoginAccount(TConfigFile_Sys& settings, std::ostream& err, LoginAccount& out) {
  out.server_name = settings.IniFile().ReadString("Server", "ServerName", "");
  out.user_id = settings.GetZH().GetUserID();
  out.password = settings.GetZH().GetPassword();
  out.reconnect_permitted = settings.GetWLSZ().GetDisconnectAutoConnect();
  if (settings.GetZH().PasswordUnavailable()) {
    err << "qa-cli: the stored password cannot be opened (the key file " << kSecretKeyFileName
        << " is missing or changed); write it again as Password= in [Server] of QaStock.ini\n";
    return false;
  }
  if (out.password.empty()) {
    err << "qa-cli: no password to log in with; write it as Password= in [Server] of QaStock.ini\n";
    return false;
  }
  TServerInfoList servers;
  (void)ReadServerList(settings.IniFile(), servers, nullptr);
  if (servers.Count() > 0 && servers.IndexOfName(out.server_name) < 0) {
    // As the program connects: a name the list no longer holds (a server
    // list update dropped it) means the first listed server.
    err << "qa-cli: the server \"" << out.server_name << "\" is not in [Servers] of QaStock.ini; using \""
        << servers.Items(0)->Name << "\"\n";
    out.server_name = servers.Items(0)->Name;
  }
  out.host = servers.GetHost(out.server_name);
  out.port = servers.GetPort(out.server_name);
  if (out.host.empty()) {
    err << "qa-cli: the server \"" << out.server_name << "\" is not in [Servers] of QaStock.ini\n";
    return false;
  }
  return true;
}

bool QuoteSession::LogIn() {
  LoginAccount account;
  if (!ReadLoginAccount(GetSysConfig(), ctx_.err, account)) return false;
  controller_ = std::make_unique<TConnectionController>(*thread_, window_);
  controller_->SetAccount(account.user_id, account.password);
  // qa-cli has no login dialog to ask with: a missing password ends the wait.
  controller_->SetOnPasswordNeeded([this] {
    connect_failed_ = true;
    failure_ = "no password to log in with";
  });
  if (!thread_->Start()) {
    ctx_.err << "qa-cli: cannot start the quote service thread\n";
    return false;
  }
  controller_->Connect(account.server_name, account.host, account.port, account.reconnect_permitted);
  if (!WaitFor([&] { return Count(kMsgLoginResult) > 0; }, kLoginTimeoutMs, "no answer to the login")) {
    if (connect_failed_) {
      ctx_.err << "qa-cli: cannot connect to " << account.host << ':' << account.port
               << (failure_.empty() ? std::string() : ": " + failure_) << '\n';
    }
    return false;
  }
  if (!controller_->LoggedIn()) {
    ctx_.err << "qa-cli: login refused\n";
    return false;
  }
  return true;
}

}  // namespace qa::cli
