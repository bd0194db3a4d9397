// The two server dialogs over the UDP side of the quote protocol:
// `TStartServerFrm` ("优选主站") pings every listed server and rates it by
// round-trip time and load; `TSetNetFrm` ("网络配置") edits a working copy of
// the server list, or replaces it with the server's newest list.
//
// The UDP port is [Server] "UdpPort" (default 5805), so tests reach a peer
// on loopback. GUI thread only; the UDP threads deliver on it.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/Form.h"
#include "quote/ServerInfoList.h"

namespace qa {
class TButton;
class TEdit;
class TListBox;
class TListView;
class TTimer;
class TUdpThread;
}  // namespace qa

namespace qa::app {

// The UDP port of the server dialogs.
int32_t ServerUdpPort();

// The speed column by round-trip time (ms); negative: no answer.
std::string SpeedText(int64_t ms);
// The load column by the number shown (the reported load plus the random
// part).
std::string LoadText(int32_t shown);

class TStartServerFrm : public TForm {
 public:
  static constexpr int64_t kTestLimitMs = 5000;
  static constexpr int64_t kNoAnswerBestMs = 2000;
  // Probes under way at once: one UDP thread each.
  static constexpr int kMaxProbes = 8;

  // One UDP thread per probe slot (as many as servers, at most kMaxProbes),
  // started at once; slot k starts on server k.
  TStartServerFrm(TScreen* screen, TCustomServerInfoList* servers);
  ~TStartServerFrm() override;

  // Starts a test: one row per server ("正在连接"); the first kMaxProbes
  // servers are pinged at once, and each answer hands its slot to the next
  // server of the list. Servers not answered when the limit runs out show
  // "连接超时".
  void StartTest();
  bool Testing() const { return testing_; }
  int ChosenIndex() const { return chosen_; }
  int64_t BestTime() const { return best_; }
  int Answers() const { return answers_; }
  TListView& List() const { return *list_; }
  // The random part of the load column (50..99) comes from this generator.
  void SeedRandom(uint32_t seed) { random_.seed(seed); }
  // The periodic check: every slot probes its current server with window as
  // reply window.
  void ProbeServers(HWND window);
  size_t ThreadCount() const { return threads_.size(); }
  TUdpThread& Thread(size_t i) const { return *threads_[i]; }
  // A ping answer as it arrives (index of the server, trip ms, load).
  void PingAnswered(int index, int64_t ms, int32_t load);

 protected:
  void DoShow() override;

 private:
  void EndTest();
  int ServerCount() const;
  void AssignSlot(size_t slot, int server);

  TCustomServerInfoList* servers_;
  std::vector<std::unique_ptr<TUdpThread>> threads_;
  std::vector<int> slot_server_;  // the server each slot pings
  int next_server_ = 0;
  std::vector<bool> answered_;
  TListView* list_ = nullptr;
  TButton* test_button_ = nullptr;
  std::unique_ptr<TTimer> limit_;
  std::mt19937 random_{std::random_device{}()};
  int chosen_ = 0;
  int64_t best_ = kNoAnswerBestMs;
  int answers_ = 0;
  bool testing_ = false;
};

class TSetNetFrm : public TForm {
 public:
  TSetNetFrm(TScreen* screen, TCustomServerInfoList* servers);
  ~TSetNetFrm() override;

  // The working copy and its controls.
  const TServerInfoList& Copy() const { return copy_; }
  TListBox& Names() const { return *names_; }
  TEdit& NameEdit() const { return *name_; }
  TEdit& AddressEdit() const { return *address_; }
  TEdit& PortEdit() const { return *port_; }
  void SelectRow(int index);
  // The buttons' commands; false (with its warning box) when refused.
  bool AddServer();
  bool EditServer();
  void DeleteServer();
  void Apply();
  // Validation of the three edits: the warning text, empty when they pass.
  static std::string CheckEntry(const std::string& name, const std::string& address, const std::string& port,
                                int32_t* port_out);

  bool Silent() const { return silent_; }
  void SetSilent(bool on) { silent_ = on; }
  // The server-list update: version first (1665), then the list (1657).
  void StartUpdate();
  // Silent mode, then StartUpdate (the connect message's refresh).
  void StartSilentUpdate();
  bool Updating() const { return static_cast<bool>(thread_); }
  // The update's answers as they arrive.
  void VersionArrived(int32_t version);
  void ListArrived(const TServerInfoList& list);

 private:
  void FillNames();
  void EndUpdate();
  bool Warn(const std::string& text);

  TCustomServerInfoList* servers_;
  TServerInfoList copy_;
  TListBox* names_ = nullptr;
  TEdit* name_ = nullptr;
  TEdit* address_ = nullptr;
  TEdit* port_ = nullptr;
  std::vector<TButton*> buttons_;
  std::unique_ptr<TUdpThread> thread_;
  std::unique_ptr<TTimer> limit_;
  std::string host_asked_;
  int32_t port_asked_ = 0;
  bool silent_ = false;
};

}  // namespace qa::app
