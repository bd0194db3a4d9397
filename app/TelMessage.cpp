/*
 * Sends short messages by HTTP form post, either blocking the caller or through a queue served by
 * one worker thread. A message runs through ReadSmsGateway, TSmsGateway::Url, the form fields and
 * HttpPostForm, and SmsReplySucceeded judges the answer. The worker and its callers share jobs_
 * and stop_ under mu_, while the result handler is read in tasks posted back to the GUI thread.
 * The status task hooks hold a plain pointer to the program's sender, so it must leave the hooks
 * before it is destroyed.
 */
#include "app/TelMessage.h"

#include <memory>
#include <optional>

#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/WebSites.h"
#include "quote/GlobalAccessors.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Secret.h"
#include "platform/Text.h"

namespace qa::app {
namespace {

TIniFile& TelMessageIni(TIniFile* ini) { return ini != nullptr ? *ini : GetSysConfig().IniFile(); }

std::unique_ptr<TTelMessageWorker>& TelMessageProgramSender() {
  static std::unique_ptr<TTelMessageWorker> sender;
  return sender;
}

}  // namespace

std::string TSmsGateway::Url() const {
  // A scheme without a host ("https://") would leave "https:/plan/...",
  // which a client may read as host "plan": no address, no URL.
  const std::string base = WebSiteOf(host);
  // Appending the page to an empty base would give a bare path, which would pass the url.empty()
  // test in SendTelMessage.
  return base.empty() ? std::string() : base + kSmsGatewayPage;
}

TSmsGateway ReadSmsGateway(TIniFile* ini) {
  TIniFile& file = TelMessageIni(ini);
  TSmsGateway g;
  g.host = file.ReadString(kSmsSection, "Host", "");
  g.account = file.ReadString(kSmsSection, "Account", "");
  const std::string stored = file.ReadString(kSmsSection, "Password", "");
  if (stored.empty()) return g;
  if (!IsSealedSecret(stored)) {
    g.password = stored;
    // The caller gets the plain password even when sealing or writing fails; the file then keeps
    // the old value and the next read tries again.
    if (const std::optional<std::string> sealed = SealSecret(stored)) {
      try {
        file.WriteString(kSmsSection, "Password", *sealed);
      } catch (const std::exception&) {
        WriteLog("短信网关密码不能加密保存");
      }
    }
    return g;
  }
  if (std::optional<std::string> plain = OpenSealedSecret(stored)) {
    g.password = std::move(*plain);
  } else {
    // The password stays empty, so Configured() is false and nothing is posted.
    WriteLog("短信网关密码不能打开（密钥文件缺失或已更换），请重新设置");
  }
  return g;
}

bool StoreSmsPassword(std::string_view password, TIniFile* ini) {
  const std::optional<std::string> sealed = SealSecret(password);
  if (!sealed) return false;
  TelMessageIni(ini).WriteString(kSmsSection, "Password", *sealed);
  return true;
}

// The match may sit anywhere in the answer: "result%3D0" decodes to "result=0", becomes "RESULT=0"
// and counts as success.
bool SmsReplySucceeded(std::string_view reply) {
  std::string decoded;
  if (!UrlDecode(reply, decoded)) return false;
  for (char& c : decoded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return decoded.find("RESULT=0") != std::string::npos;
}

bool SendTelMessage(const TSmsGateway& gateway, std::string_view numbers, std::string_view text,
                    const THttpOptions& options) {
  if (numbers.empty() || text.empty()) return false;
  const std::string url = gateway.Url();
  // Url() is tested as well because a host can be non-empty and still give no URL.
  if (!gateway.Configured() || url.empty()) {
    GetDebugLog().LogValue("SendTelMessage", "the SMS gateway is not configured");
    return false;
  }
  // The gateway reads the form in the Chinese code page.
  const THttpFormFields fields = {
      {"username", Utf8ToGbk(gateway.account)},
      {"password", Utf8ToGbk(gateway.password)},
      {"mobiles", Utf8ToGbk(numbers)},
      {"content", Utf8ToGbk(std::string(text) + kSmsSignature)},
      {"f", "1"},
  };
  const THttpResult result = HttpPostForm(url, fields, options);
  if (!result.ok) {
    GetDebugLog().LogValue("SendTelMessage", result.error);
    return false;
  }
  std::string decoded;
  if (!UrlDecode(result.body, decoded)) {
    GetDebugLog().LogValue("SendTelMessage", "the gateway's answer cannot be decoded");
    return false;
  }
  // Takes the raw body, since SmsReplySucceeded decodes it itself; the decoding above only gives
  // an unreadable answer its own log line.
  return SmsReplySucceeded(result.body);
}

bool SendTelMessage(std::string_view numbers, std::string_view text) {
  if (numbers.empty() || text.empty()) return false;
  return SendTelMessage(ReadSmsGateway(), numbers, text);
}

// ---- TTelMessageWorker ----------------------------------------------------------------

TTelMessageWorker::TTelMessageWorker(THttpOptions options) : options_(options) {
  thread_ = std::thread([this] { Run(); });
}

TTelMessageWorker::~TTelMessageWorker() {
  // Result tasks still queued share gui_ and see this flag, so they skip the handler once the
  // worker is gone.
  gui_->alive = false;
  {
    std::lock_guard<std::mutex> hold(mu_);
    stop_ = true;
    jobs_.clear();
  }
  cv_.notify_all();
  thread_.join();
}

void TTelMessageWorker::SendTelMessage(std::string_view numbers, std::string_view text) {
  if (numbers.empty() || text.empty()) return;
  // The job carries its own copy of the gateway, so the worker thread never reads the settings
  // file.
  Job job{ReadSmsGateway(), std::string(numbers), std::string(text)};
  {
    std::lock_guard<std::mutex> hold(mu_);
    jobs_.push_back(std::move(job));
  }
  cv_.notify_one();
}

void TTelMessageWorker::Run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> hold(mu_);
      cv_.wait(hold, [this] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs with mu_ released, so callers can queue during a slow post. The app:: is needed because
    // the member of the same name hides the free function.
    const bool ok = app::SendTelMessage(job.gateway, job.numbers, job.text, options_);
    // Back on the GUI thread; the handler is read there, so it may change.
    (void)PostThreadTask([gui = gui_, numbers = job.numbers, ok] {
      WriteLog(std::string(ok ? "短信已发送：" : "短信发送失败：") + numbers);
      if (gui->alive && gui->on_result) gui->on_result(numbers, ok);
    });
  }
}

void RegisterSmsSender() {
  auto& sender = TelMessageProgramSender();
  if (!sender) sender = std::make_unique<TTelMessageWorker>();
  TStatusTaskHooks hooks = GetStatusTaskHooks();
  hooks.sms = sender.get();
  SetStatusTaskHooks(std::move(hooks));
}

void UnregisterSmsSender() {
  TStatusTaskHooks hooks = GetStatusTaskHooks();
  // Leaves a sender that someone else has installed since in place.
  if (hooks.sms == TelMessageProgramSender().get()) {
    hooks.sms = nullptr;
    SetStatusTaskHooks(std::move(hooks));
  }
  TelMessageProgramSender().reset();
}

TTelMessageWorker* ProgramSmsSender() { return TelMessageProgramSender().get(); }

}  // namespace qa::app
