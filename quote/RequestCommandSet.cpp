/*
 * Makes each command on its first request and then hands out the same object, so its timer and
 * repeat times last between calls. The process-wide set hangs on a host pointer: without a host
 * there is no set, and a change of host destroys the set first. References and pointers handed out
 * earlier end with the set, so callers should fetch them again after any free.
 */
#include "quote/RequestCommandSet.h"

#include "core/ThreadManager.h"
#include "core/files/DataPaths.h"
#include "platform/Loop.h"
#include "quote/StockServiceThread.h"
#include "core/HookCensus.h"

namespace qa {

// ---- the service host -------------------------------------------------------------------

TServiceCommandHost::TServiceCommandHost(TStockServiceThread& thread) : thread_(thread) {}
TServiceCommandHost::~TServiceCommandHost() = default;

bool TServiceCommandHost::IsConnected() { return thread_.IsConnected(); }
TStockProtocols_V1& TServiceCommandHost::Protocols() { return thread_.Protocols(); }

void TServiceCommandHost::AddWorkerItem(std::unique_ptr<TThreadItem> item) {
  if (!pool_) {
    pool_ = std::make_unique<TThreadManager_XM>();
    pool_->CreateThreads(1);
  }
  TThreadEx_XM* worker = pool_->GetThread(0);
  // The item is released only after AddItem accepts it; with no worker or a refusal, the
  // unique_ptr frees it here. An accepted item may already be running, so nothing below may use
  // it.
  if (worker != nullptr && worker->AddItem(item.get(), false)) (void)item.release();
}

void TServiceCommandHost::RunOnGui(const std::function<void()>& call) { (void)Synchronize(call); }

// ---- the set --------------------------------------------------------------------------------

TRequestCommandSet::TRequestCommandSet(IRequestCommandHost& host) : host_(host) {}
TRequestCommandSet::~TRequestCommandSet() = default;

// Types must stay within 0..155. The modulo only keeps the index inside the array: 156 would land
// in slot 0 and share its command with type 0.
TRequestCommand_DYWQ_ZB_A& TRequestCommandSet::DYWQ_ZB_A(uint8_t signal_type) {
  auto& slot = zb_a_[signal_type % kTypes];
  if (!slot) slot = std::make_unique<TRequestCommand_DYWQ_ZB_A>(host_, signal_type, 1);
  return *slot;
}
TRequestCommand_DYWQ_ZQTS& TRequestCommandSet::DYWQ_ZQTS(uint8_t signal_type) {
  auto& slot = zqts_[signal_type % kTypes];
  if (!slot) slot = std::make_unique<TRequestCommand_DYWQ_ZQTS>(host_, signal_type, 1);
  return *slot;
}
TRequestCommand_HLD& TRequestCommandSet::HLD() {
  if (!hld_) hld_ = std::make_unique<TRequestCommand_HLD>(host_, 1);
  return *hld_;
}
TRequestCommand_JHJJ& TRequestCommandSet::JHJJ() {
  if (!jhjj_) jhjj_ = std::make_unique<TRequestCommand_JHJJ>(host_, 1);
  return *jhjj_;
}
TRequestCommand_YJJB_CALC& TRequestCommandSet::YJJB_CALC() {
  if (!calc_) calc_ = std::make_unique<TRequestCommand_YJJB_CALC>(host_, 1);
  return *calc_;
}
TDataCommand_RQTJ* TRequestCommandSet::RQTJ(uint8_t kind) {
  if (kind < 72 || kind > 74) return nullptr;
  // Kinds 72, 73 and 74 map to slots 0, 1 and 2; the range check above keeps the subtraction from
  // going below zero.
  auto& slot = rqtj_[kind - 72];
  if (!slot) {
    std::string file = kind == 72 ? GetZxrqFileName() : kind == 73 ? GetYjrqFileName() : GetGddrqFileName();
    slot = std::make_unique<TDataCommand_RQTJ>(kind, std::move(file));
  }
  return slot.get();
}

// ---- the process-wide set ---------------------------------------------------------------------

namespace {
IRequestCommandHost* g_host = nullptr;
std::unique_ptr<TRequestCommandSet>& Set() {
  static std::unique_ptr<TRequestCommandSet> set;
  return set;
}
}  // namespace

void SetRequestCommandHost(IRequestCommandHost* host) {
  if (host == g_host) return;
  // The commands hold a reference to the old host, so they go before the pointer changes. Setting
  // the same host again returns early and keeps them with their repeat times.
  Set().reset();
  g_host = host;
}

TRequestCommandSet* GetRequestCommands() {
  if (g_host == nullptr) return nullptr;
  if (!Set()) Set() = std::make_unique<TRequestCommandSet>(*g_host);
  return Set().get();
}

// The repeat times go with the commands, so the first request after this is not held back by an
// interval.
void FreeRequestCommandObjects() { Set().reset(); }

void FreeRequestCommands() {
  Set().reset();
  g_host = nullptr;
}

}  // namespace qa

// The hook slots of this file (see core/HookCensus.h).
namespace qa {
namespace {
[[maybe_unused]] const bool kHookSlotsOfRequestCommandSet = RegisterHookSlots({
    {"RequestCommandHost", THookOwner::kMainWindow, +[] { return (g_host) != nullptr; }, ""},
});
}  // namespace
}  // namespace qa
