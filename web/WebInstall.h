// What the web services register at start-up: the token calls of the main
// window's login, the stock-pool queries of the request commands, the
// trading-day calendar's download and the pool's clean timer.
#pragma once

#include <functional>
#include <memory>

namespace qa {
class TWinControl;
}

namespace qa::web {

class TQaSyncData;

// Once per process, on the GUI thread with its loop made; QaStock's entry
// and qa-cli call it. Reads [Web] of "QaStock.ini" of the program folder.
void InstallWebServices();
// Reads the [Web] settings again (the HTTP pool takes their time-outs) and
// starts the calendar's download anew
// (qa-cli after choosing its folder); the download's state, null without a
// holiday host.
std::shared_ptr<TQaSyncData> ReloadWebServices();

// The program's end, on the GUI thread before its loop goes: token requests
// still running are given up (their transfers cut short within about
// 100 ms) and joined; answers not yet delivered are dropped. Requests may
// be asked again afterwards.
void StopWebServices();

// The main window's token requests that have not yet posted their answer
// (kMsgWebToken) to the asking window: from the ask until the post, so that
// a tool waiting until the program is quiet sees the request either here or
// in the loop's queue. Any thread.
int PendingTokenRequests();

// The stock-pool windows, built above the web services: the main window's
// actions (TWebPoolLaunchers::ShowStockPool, ShowAITSForm) reach them
// through these, which the result windows' start-up registers.
struct TStockPoolWindowHooks {
  std::function<void(TWinControl* main, int pool)> show_pool;  // 0 稳健, 1 激进, 2 zud
  std::function<void()> show_ai;
};
void SetStockPoolWindowHooks(TStockPoolWindowHooks hooks);

}  // namespace qa::web
