// The SMS sender: a short message to mobile numbers through an outside SMS
// gateway, as one HTTP form post to its page "/plan/Api/Send.aspx".
//
// The gateway is a setting, section [SMS] of "QaStock.ini": "Host" (the
// gateway's address, "http://" or "https://" and the host), "Account" and
// "Password" (kept sealed; a plain value found is sealed on first read). With
// any of them empty nothing is sent: SMS stays off until it is configured.
// Neither the password nor the post's body is ever logged.
//
// SendTelMessage blocks for at most the connect and read time-outs; the
// program's sender (TTelMessageWorker) runs the posts on a worker thread of
// its own and reports each result back on the GUI thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/Http.h"
#include "quote/DataManager.h"

namespace qa {
class TIniFile;
}

namespace qa::app {

inline constexpr const char* kSmsSection = "SMS";
inline constexpr const char* kSmsGatewayPage = "/plan/Api/Send.aspx";
// Appended to every message text.
inline constexpr const char* kSmsSignature = "【澜岳证券】";

struct TSmsGateway {
  std::string host;
  std::string account;
  std::string password;
  bool Configured() const { return !host.empty() && !account.empty() && !password.empty(); }
  // The gateway page's URL; empty unless host is an http(s) address with a host (WebSiteOf).
  std::string Url() const;
};

// Reads [SMS] of ini (the main settings file when null). A plain password is
// sealed in the file; one that cannot be opened reads as empty (logged
// without the value).
TSmsGateway ReadSmsGateway(TIniFile* ini = nullptr);
// Stores the password sealed; false (nothing stored) when it cannot be sealed.
bool StoreSmsPassword(std::string_view password, TIniFile* ini = nullptr);

// The gateway's answer counts as success when, URL-decoded and upper-cased,
// it holds "RESULT=0".
bool SmsReplySucceeded(std::string_view reply);

// Posts the message; true on the gateway's success answer. Empty numbers or
// text, or a gateway not configured, send nothing and give false. Errors go
// to the debug log under "SendTelMessage".
bool SendTelMessage(const TSmsGateway& gateway, std::string_view numbers, std::string_view text,
                    const THttpOptions& options = {});
// The same with the gateway of the main settings file. GUI thread.
bool SendTelMessage(std::string_view numbers, std::string_view text);

// The program's sender: each message is queued with the gateway read at the
// call (GUI thread) and posted on the worker; the result comes back on the
// GUI thread (the current loop) to the result handler, and is logged.
class TTelMessageWorker : public TTelMessageSender {
 public:
  using ResultHandler = std::function<void(const std::string& numbers, bool ok)>;
  explicit TTelMessageWorker(THttpOptions options = {});
  // Waits for the post under way; queued ones are dropped.
  ~TTelMessageWorker() override;

  void SendTelMessage(std::string_view numbers, std::string_view text) override;
  void SetOnResult(ResultHandler handler) { gui_->on_result = std::move(handler); }

 private:
  struct Job {
    TSmsGateway gateway;
    std::string numbers;
    std::string text;
  };
  void Run();

  // GUI-thread side, kept alive by the results still on their way.
  struct GuiSide {
    bool alive = true;
    ResultHandler on_result;
  };

  THttpOptions options_;
  std::shared_ptr<GuiSide> gui_ = std::make_shared<GuiSide>();
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<Job> jobs_;
  bool stop_ = false;
  std::thread thread_;
};

// The program's sender, registered as the computation-state alarm's SMS
// sender (start-up) and removed again (shutdown).
void RegisterSmsSender();
void UnregisterSmsSender();
TTelMessageWorker* ProgramSmsSender();

}  // namespace qa::app
