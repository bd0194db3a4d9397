// The request commands of the program, made on first use (the data
// manager's getters hand them out) and kept until the data manager ends or
// FreeRequestCommands: one signal-item and one cycle-hint command per signal
// type, one traffic-light, call-auction and level-calculation command, the
// three date-statistics commands (kinds 72, 73, 74). The service side is the
// quote service thread with a one-thread worker pool for the stock-pool
// signal types (TServiceCommandHost), set once the thread exists.
//
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "quote/RequestCommands.h"

namespace qa {

class TStockServiceThread;
class TThreadManager_XM;

class TServiceCommandHost final : public IRequestCommandHost {
 public:
  explicit TServiceCommandHost(TStockServiceThread& thread);
  ~TServiceCommandHost() override;
  bool IsConnected() override;
  TStockProtocols_V1& Protocols() override;
  void AddWorkerItem(std::unique_ptr<TThreadItem> item) override;
  void RunOnGui(const std::function<void()>& call) override;

 private:
  TStockServiceThread& thread_;
  std::unique_ptr<TThreadManager_XM> pool_;  // made on the first item
};

class TRequestCommandSet {
 public:
  explicit TRequestCommandSet(IRequestCommandHost& host);
  ~TRequestCommandSet();
  TRequestCommand_DYWQ_ZB_A& DYWQ_ZB_A(uint8_t signal_type);  // 0..155
  TRequestCommand_DYWQ_ZQTS& DYWQ_ZQTS(uint8_t signal_type);
  TRequestCommand_HLD& HLD();
  TRequestCommand_JHJJ& JHJJ();
  TRequestCommand_YJJB_CALC& YJJB_CALC();
  // kind 72, 73 or 74; nullptr for any other.
  TDataCommand_RQTJ* RQTJ(uint8_t kind);
  TDataCommand_FYTJ& FYTJ() { return fytj_; }
  IRequestCommandHost& Host() { return host_; }

 private:
  static constexpr size_t kTypes = 156;
  IRequestCommandHost& host_;
  std::array<std::unique_ptr<TRequestCommand_DYWQ_ZB_A>, kTypes> zb_a_;
  std::array<std::unique_ptr<TRequestCommand_DYWQ_ZQTS>, kTypes> zqts_;
  std::unique_ptr<TRequestCommand_HLD> hld_;
  std::unique_ptr<TRequestCommand_JHJJ> jhjj_;
  std::unique_ptr<TRequestCommand_YJJB_CALC> calc_;
  std::array<std::unique_ptr<TDataCommand_RQTJ>, 3> rqtj_;
  TDataCommand_FYTJ fytj_;
};

// Sets the host the process-wide set uses (not owned; null: no commands).
// A new host frees the commands made for the old one.
void SetRequestCommandHost(IRequestCommandHost* host);
// The process-wide set; nullptr while no host is set.
TRequestCommandSet* GetRequestCommands();
void FreeRequestCommands();
// Frees the commands made so far and keeps the host (the data manager's
// end): the next use makes them afresh.
void FreeRequestCommandObjects();

}  // namespace qa
