#include "web/WebInstall.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "chart/ResultWindowLaunchers.h"
#include "core/HookCensus.h"
#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Conventions.h"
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

int32_t Ymd(TDateTime t) { return t > 0 ? conv::DateToYmd(t) : 0; }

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

// One token request: its thread, its own cancel flag, whether it has ended.
struct TTokenRun {
  std::thread thread;
  std::atomic<bool> cancel{false};
  std::atomic<bool> ended{false};
};

// The token requests of the run. The GUI thread asks; each request runs on a
// thread of its own and hands its answer to the GUI thread as a task, which
// delivers it to the asking window only when no newer request was asked
// meanwhile. Asking again gives the older request up (its transfer is cut
// short, its answer dropped) and never waits for it: only threads that have
// ended are joined. Stop (the program's end, before the loop goes) cuts
// every transfer short and joins the threads, which by then only finish.
class TTokenRequests {
 public:
  ~TTokenRequests() { Stop(); }

  void Ask(HWND reply_window, std::string user, std::string password) {
    JoinEnded(false);
    uint64_t number = 0;
    TTokenRun* run = nullptr;
    {
      std::lock_guard<std::mutex> hold(mu_);
      for (const auto& r : runs_) {
        if (!r->ended.load()) {
          r->cancel.store(true);
          WriteLog("web token: an earlier request is given up; its answer will be dropped");
        }
      }
      number = ++latest_;
      runs_.push_back(std::make_unique<TTokenRun>());
      run = runs_.back().get();
    }
    // Counted before the thread starts and uncounted once the answer is
    // queued: from the ask until its answer is handled, the request is
    // counted here or waits in the loop's queue.
    g_pending_tokens.fetch_add(1, std::memory_order_acq_rel);
    run->thread = std::thread([this, run, number, reply_window, user = std::move(user),
                               password = std::move(password)] {
      auto reply = std::make_shared<TWebTokenReply>();
      reply->Ok = web::RequestWebToken(user, password, reply->Token, reply->Error, &run->cancel);
      {
        std::lock_guard<std::mutex> hold(mu_);
        if (number == latest_ && !run->cancel.load()) {
          // Delivered on the GUI thread, and only while still the latest.
          (void)PostThreadTask([this, number, reply_window, reply] {
            if (!IsLatest(number)) {
              WriteLog("web token: the answer of a request given up is dropped");
              return;
            }
            (void)SendMessage(reply_window, kMsgWebToken, 0, 0, std::make_unique<TWebTokenReply>(std::move(*reply)));
          });
        }
      }
      g_pending_tokens.fetch_sub(1, std::memory_order_acq_rel);
      run->ended.store(true);
    });
  }

  // Gives every request up and joins the threads (each ends within a poll
  // of its transfer, about 100 ms). Answers still queued are dropped.
  void Stop() {
    {
      std::lock_guard<std::mutex> hold(mu_);
      ++latest_;
      for (const auto& r : runs_) r->cancel.store(true);
    }
    JoinEnded(true);
  }

 private:
  bool IsLatest(uint64_t number) {
    std::lock_guard<std::mutex> hold(mu_);
    return number == latest_;
  }

  void JoinEnded(bool all) {
    std::list<std::unique_ptr<TTokenRun>> done;
    {
      std::lock_guard<std::mutex> hold(mu_);
      for (auto it = runs_.begin(); it != runs_.end();) {
        if (all || (*it)->ended.load()) {
          done.push_back(std::move(*it));
          it = runs_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (auto& run : done) {
      if (run->thread.joinable()) run->thread.join();
    }
  }

  std::mutex mu_;
  std::list<std::unique_ptr<TTokenRun>> runs_;
  uint64_t latest_ = 0;  // the number of the request whose answer counts
};

TTokenRequests& TokenRequests() {
  // Made at installation; should the program end without StopWebServices,
  // it gives up and joins what still runs when statics go.
  static TTokenRequests requests;
  return requests;
}

// The token calls of the main window.
class TWebTokenLaunchers final : public TWebPoolLaunchers {
 public:
  void RequestWebToken(HWND reply_window) override {
    // Without a stock-pool service nothing is asked and nothing is shown:
    // a deployment without one has no token to miss.
    if (GetPoolServerUrl().empty()) {
      WriteLog("web token: no stock-pool web service ([Web] PoolApiHost)");
      return;
    }
    TConfigItem_ZH& account = GetSysConfig().GetZH();
    TokenRequests().Ask(reply_window, account.GetUserID(), account.GetPassword());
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
    (void)TokenRequests();
    ApplyConfig();
    const TWebConfig config = WebConfig();
    TQaHttpPoolOptions options;
    options.connect_timeout_ms = int64_t{config.connect_timeout_s} * 1000;
    options.read_timeout_ms = int64_t{config.read_timeout_s} * 1000;
    options.request_limit_ms = int64_t{config.request_limit_s} * 1000;
    SetHttpPoolOptions(options);
    HttpPool().SetTimeouts(options.connect_timeout_ms, options.read_timeout_ms);  // when made before
    HttpPool().SetRequestLimit(options.request_limit_ms);
    static TWebStockPoolQueries queries;
    SetStockPoolQueries(&queries);
    SetWebPoolLaunchers(std::make_unique<TWebTokenLaunchers>());
    if (MessageLoop::Current() != nullptr) HttpPool().StartCleanTimer();
    (void)StartHolidays(config.holiday_host, options.connect_timeout_ms, options.read_timeout_ms);
  });
}

void StopWebServices() { TokenRequests().Stop(); }

int PendingTokenRequests() { return g_pending_tokens.load(std::memory_order_acquire); }

void SetStockPoolWindowHooks(TStockPoolWindowHooks hooks) { PoolWindowHooks() = std::move(hooks); }

std::shared_ptr<TQaSyncData> ReloadWebServices() {
  ApplyConfig();
  const TWebConfig config = WebConfig();
  HttpPool().SetTimeouts(int64_t{config.connect_timeout_s} * 1000, int64_t{config.read_timeout_s} * 1000);
  HttpPool().SetRequestLimit(int64_t{config.request_limit_s} * 1000);
  return StartHolidays(config.holiday_host, int64_t{config.connect_timeout_s} * 1000,
                       int64_t{config.read_timeout_s} * 1000);
}

}  // namespace qa::web
