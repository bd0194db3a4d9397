#include "tools/qa-cli/QuoteSession.h"

#include <ostream>
#include <utility>

#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "quote/ConnectionController.h"
#include "quote/DataManager.h"
#include "quote/DataProcessing.h"
#include "quote/GlobalAccessors.h"
#include "quote/MessageManage.h"
#include "quote/QuoteStores.h"
#include "quote/ServerInfoList.h"
#include "quote/Socket.h"
#include "quote/StockProtocol.h"
#include "quote/StockServiceThread.h"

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
    if (controller_) controller_->HandleMessage(m);
    if (m.msg == kMsgSocketState && m.wparam != 0 && !(controller_ && controller_->LoggedIn())) {
      const auto* text = PayloadAs<TextPayload>(m);
      connect_failed_ = true;
      failure_ = text != nullptr ? text->text : std::string();
    }
    if (on_message_) on_message_(m);
    return 0;
  });
  thread_->SetDefaultWindow(window_);
  // The program loads the stock list it has before it connects.
  const std::string list = ProgramPath("StockCode.dat");
  if (FileExists(list)) (void)GetStockManager().LoadStockCodeFile(list);
}

QuoteSession::~QuoteSession() {
  // End the worker while the loop still serves its synchronised calls.
  thread_->SetAutoReconnect(false);
  thread_->StopAndJoin();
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
  (void)loop_.RunUntil([&] { return done() || expired || connect_failed_; });
  // Messages already posted (the answer's own among them) are printed too.
  (void)loop_.ProcessMessages();
  if (done()) return true;
  ctx_.err << "qa-cli: " << (connect_failed_ ? "the line broke" : what) << '\n';
  return false;
}

bool ReadLoginAccount(TConfigFile_Sys& settings, std::ostream& err, LoginAccount& out) {
  out.server_name = settings.IniFile().ReadString("Server", "ServerName", "");
  out.user_id = settings.GetZH().GetUserID();
  out.password = settings.GetZH().GetPassword();
  out.reconnect_permitted = settings.GetWLSZ().GetDisconnectAutoConnect();
  TServerInfoList servers;
  (void)ReadServerList(settings.IniFile(), servers, nullptr);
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
