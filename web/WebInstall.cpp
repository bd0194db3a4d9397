#include "web/WebInstall.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "chart/ResultWindowLaunchers.h"
#include "core/HookCensus.h"
#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Delphi.h"
#include "platform/Http.h"
#include "platform/Loop.h"
#include "quote/GlobalAccessors.h"
#include "quote/StockPools.h"
#include "web/AdvisorApi.h"
#include "web/Holidays.h"
#include "web/HttpPool.h"
#include "web/PoolApi.h"
#include "web/WebConfig.h"

namespace qa::web {
namespace {

int32_t Ymd(TDateTime t) { return t > 0 ? delphi::DateToYmd(t) : 0; }

// Token requests asked and not yet posted (PendingTokenRequests).
std::atomic<int> g_pending_tokens{0};

TStockPoolWindowHooks& PoolWindowHooks() {
  static TStockPoolWindowHooks hooks;
  return hooks;
}

[[maybe_unused]] const bool kHookSlotsOfWebInstall = RegisterHookSlots({
    {"StockPoolWindowHooks", THookOwner::kStartUp,
     +[] { return PoolWindowHooks().show_pool != nullptr && PoolWindowHooks().show_ai != nullptr; }, ""},
});

// The stock-pool queries of the request commands.
class TWebStockPoolQueries final : public IStockPoolQueries {
 public:
  bool RequestRegionBaseStock(int32_t pool, TDateTime from, TDateTime to, std::string& error,
                              TQaPoolObjects& result, const std::string& code) override {
    return web::RequestRegionBaseStock(pool, Ymd(from), Ymd(to), code, result, error);
  }
  bool RequestRegionPlusStock(int32_t pool, TDateTime from, TDateTime to, std::string& error,
                              TQaPoolObjects& result, const std::string& code) override {
    return web::RequestRegionPlusStock(pool, Ymd(from), Ymd(to), code, result, error);
  }
  bool RequestUserStockPoolStock(const std::string& user_id, const std::string& pool, const std::string& code,
                                 std::string& error, TQaPoolObjects& result, bool distinct, int order_side,
                                 TDateTime to, TDateTime from) override {
    return web::RequestUserStockPoolStock(user_id, pool, code, Ymd(from), Ymd(to), order_side, distinct, result,
                                          error);
  }
};

// The token calls of the main window. The request runs on a thread of its
// own; its answer is posted to the asking window.
class TWebTokenLaunchers final : public TWebPoolLaunchers {
 public:
  ~TWebTokenLaunchers() override {
    // At the program's end a request still running is cut short.
    MessageLoop* loop = MessageLoop::Current();
    if (loop == nullptr || loop->ShuttingDown()) HttpPool().Abort();
    if (worker_.joinable()) worker_.join();
  }

  void RequestWebToken(HWND reply_window) override {
    // Without a stock-pool service nothing is asked and nothing is shown:
    // a deployment without one has no token to miss.
    if (GetPoolServerUrl().empty()) {
      WriteLog("web token: no stock-pool web service ([Web] PoolApiHost)");
      return;
    }
    TConfigItem_ZH& account = GetSysConfig().GetZH();
    std::string user = account.GetUserID();
    std::string password = account.GetPassword();
    if (worker_.joinable()) worker_.join();
    // Counted before the thread starts and uncounted once the answer is
    // queued: from the ask until its answer is handled, the request is
    // counted here or waits in the loop's queue.
    g_pending_tokens.fetch_add(1, std::memory_order_acq_rel);
    worker_ = std::thread([reply_window, user = std::move(user), password = std::move(password)] {
      auto reply = std::make_unique<TWebTokenReply>();
      reply->Ok = web::RequestWebToken(user, password, reply->Token, reply->Error);
      (void)PostMessage(reply_window, kMsgWebToken, 0, 0, std::move(reply));
      g_pending_tokens.fetch_sub(1, std::memory_order_acq_rel);
    });
  }

  void SetWebToken(std::string token) override { web::SetWebToken(std::move(token)); }

  void ShowStockPool(TWinControl* main, int pool) override {
    if (PoolWindowHooks().show_pool) {
      PoolWindowHooks().show_pool(main, pool);
    } else {
      TWebPoolLaunchers::ShowStockPool(main, pool);
    }
  }
  void ShowAITSForm() override {
    if (PoolWindowHooks().show_ai) {
      PoolWindowHooks().show_ai();
    } else {
      TWebPoolLaunchers::ShowAITSForm();
    }
  }

 private:
  std::thread worker_;
};

void ApplyConfig() {
  const TWebConfig config = ReadWebConfig();
  SetWebConfig(config);
  if (config.pool_host.empty() && config.advisor_host.empty()) {
    WriteLog("web services: no hosts set ([Web] PoolApiHost, AdvisorApiHost, HolidayHost)");
  }
}

}  // namespace

void InstallWebServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    HttpGlobalSetup();
    ApplyConfig();
    const TWebConfig config = WebConfig();
    TQaHttpPoolOptions options;
    options.connect_timeout_ms = int64_t{config.connect_timeout_s} * 1000;
    options.read_timeout_ms = int64_t{config.read_timeout_s} * 1000;
    SetHttpPoolOptions(options);
    static TWebStockPoolQueries queries;
    SetStockPoolQueries(&queries);
    SetWebPoolLaunchers(std::make_unique<TWebTokenLaunchers>());
    if (MessageLoop::Current() != nullptr) HttpPool().StartCleanTimer();
    (void)StartHolidays(config.holiday_host);
  });
}

int PendingTokenRequests() { return g_pending_tokens.load(std::memory_order_acquire); }

void SetStockPoolWindowHooks(TStockPoolWindowHooks hooks) { PoolWindowHooks() = std::move(hooks); }

std::shared_ptr<TQaSyncData> ReloadWebServices() {
  ApplyConfig();
  return StartHolidays(WebConfig().holiday_host);
}

}  // namespace qa::web
