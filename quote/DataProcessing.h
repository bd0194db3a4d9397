// The data-processing handlers of the quote service thread's and the UDP
// thread's own frames: server lists and their versions, stock information
// messages, plates, program and file versions, intraday and level signals,
// up/down counts and rankings.
//
// The thread unpacks a frame into an input block (quote/DataBlocks.h) and
// hands it to the handler of the registry entry the frame belongs to
// (DeliverDataFrame below); the handler parses the block, fills a
// program-wide store (the CLIENT handlers only) and fires its event, which a
// window binds. An unbound event notifies nobody; the store is still filled.
//
// Registries: `TStockProtocols_SJCL_A` (service thread, 16 entries; entries
// 0-5 made on first use, 6-15 by factory methods that a subclass overrides)
// and `TStockProtocols_SJCL_B` (UDP thread, 3 entries). The program uses
// `TStockProtocols_CLIENT_A` and `TStockProtocols_CLIENT_B`, whose handlers
// also fill the stores. A registry owns every handler it made.
//
// Threads: GUI thread only. Handlers run inside the thread's synchronised
// delivery; windows bind the events on the GUI thread; the registry makes
// handlers on first use there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Loop.h"
#include "quote/MessageManage.h"

namespace qa {

class TServerInfoList;
class TVersionFileList;
struct TFileDownloadMsg;

// Message posted to the window that asked for all level signals (frame 140).
inline constexpr uint32_t kMsgLevelSignals = 1143;

class TStockProtocol_SJCL {
 public:
  TStockProtocol_SJCL() = default;
  virtual ~TStockProtocol_SJCL();
  TStockProtocol_SJCL(const TStockProtocol_SJCL&) = delete;
  TStockProtocol_SJCL& operator=(const TStockProtocol_SJCL&) = delete;
  // Parses an input block; nothing in the base.
  virtual void Process(std::span<const uint8_t> block);
};

// ---- entries 0-5 (the same in A and CLIENT_A) -----------------------------------

// Frame 245: the version of a version-file list. Block: the raw payload
// (kind byte at 0, version at 4).
class TStockProtocol_SJCL_BBWJ_BB : public TStockProtocol_SJCL {
 public:
  using Event = std::function<void(TStockProtocol_SJCL& sender, uint8_t kind, int32_t version)>;
  void Process(std::span<const uint8_t> block) override;
  virtual void RaiseEvent(uint8_t kind, int32_t version);
  Event OnVersion;
};

// Frame 246: the version-file list, which the delivery has put into the
// program's server-side list before the event. Block: the raw payload.
class TStockProtocol_SJCL_BBWJ_PZ : public TStockProtocol_SJCL {
 public:
  using Event = std::function<void(TStockProtocol_SJCL& sender, uint8_t kind)>;
  void Process(std::span<const uint8_t> block) override;
  virtual void RaiseEvent(uint8_t kind);
  Event OnList;
};

// Frame 96: the result of a message upload (int32 at 0, byte at 4).
class TStockProtocol_SJCL_GPXX_NEW : public TStockProtocol_SJCL {
 public:
  using Event = std::function<void(TStockProtocol_SJCL& sender, int32_t id, uint8_t result)>;
  void Process(std::span<const uint8_t> block) override;
  virtual void RaiseEvent(int32_t id, uint8_t result);
  Event OnResult;
};

// Frame 32: the stock plates (int32 at 0, int32 at 4, the data from 8).
class TStockProtocol_SJCL_GPBK : public TStockProtocol_SJCL {
 public:
  using Event = std::function<void(TStockProtocol_SJCL& sender, int32_t a, int32_t b, std::span<const uint8_t> data)>;
  void Process(std::span<const uint8_t> block) override;
  virtual void RaiseEvent(int32_t a, int32_t b, std::span<const uint8_t> data);
  Event OnPlates;
};

// Frame 240: the program version (int32 at 0). No RaiseEvent: the delivery
// fires the event.
class TStockProtocol_SJCL_RJBB : public TStockProtocol_SJCL {
 public:
  using Event = std::function<void(int32_t version)>;
  void Fire(int32_t version) const {
    if (OnVersion) OnVersion(version);
  }
  Event OnVersion;
};

// Frame 243: the software data file; the receiver copies what it keeps.
class TStockProtocol_SJCL_RJSJ : public TStockProtocol_SJCL {
 public:
  using Event = std::function<void(const TFileDownloadMsg& file)>;
  void Fire(const TFileDownloadMsg& file) const {
    if (OnFile) OnFile(file);
  }
  Event OnFile;
};

// ---- entries 6-11 -----------------------------------------------------------------

// Frame 244: 152-byte server records (name char[20], host char[128], port).
// Builds a new list, fires the event with it and frees it when the event
// returns: a receiver copies what it keeps. A block without a record (or
// with records under 152 bytes) changes nothing and fires nothing.
class TStockProtocol_SJCL_FWQLB : public TStockProtocol_SJCL {
 public:
  using Event = std::function<void(const TServerInfoList& list)>;
  void Process(std::span<const uint8_t> block) override;
  virtual void RaiseEvent(const TServerInfoList& list);
  Event OnList;
};
class TStockProtocol_CLIENT_FWQLB : public TStockProtocol_SJCL_FWQLB {};

// Frame 8: the server-list version (int32 at block offset 20).
class TStockProtocol_SJCL_FWQLB_BB : public TStockProtocol_SJCL {
 public:
  using Event = std::function<void(TStockProtocol_SJCL& sender, int32_t version)>;
  void Process(std::span<const uint8_t> block) override;
  virtual void RaiseEvent(int32_t version);
  Event OnVersion;
};
class TStockProtocol_CLIENT_FWQLB_BB : public TStockProtocol_SJCL_FWQLB_BB {};

// Frames 101, 105: message contents. Index 0 starts a new list; every record
// of a reply with n > 0 is appended; at the last index (or for n = 0) the
// list is delivered: the one delivered before is freed, the new one kept
// and handed to the event.
class TStockProtocol_SJCL_GPXX_NR : public TStockProtocol_SJCL {
 public:
  using List = std::vector<RDataRecord_STK_XX>;
  using Event = std::function<void(TStockProtocol_SJCL& sender, const List& list)>;
  void Process(std::span<const uint8_t> block) override;
  virtual void RaiseEvent(const List& list);
  // The list delivered last.
  const List& Delivered() const { return delivered_; }
  Event OnList;

 private:
  List building_;
  List delivered_;
};
class TStockProtocol_CLIENT_GPXX_NR : public TStockProtocol_SJCL_GPXX_NR {};

// Frames 99, 104: message titles; the event fires for n = 0 or at the last
// index. CLIENT: each record also goes to the per-stock store of its channel.
class TStockProtocol_SJCL_GPXX_ONE : public TStockProtocol_SJCL {
 public:
  using Event = std::function<void(TStockProtocol_SJCL& sender)>;
  void Process(std::span<const uint8_t> block) override;
  virtual void RaiseEvent();
  Event OnTitles;

 protected:
  virtual void Store(int /*channel*/, const RDataRecord_STK_XX& /*record*/) {}
};
class TStockProtocol_CLIENT_GPXX_ONE : public TStockProtocol_SJCL_GPXX_ONE {
 protected:
  void Store(int channel, const RDataRecord_STK_XX& record) override;
};

// Frames 98, 103: the message list of the day; the event fires at the last
// index with whether the record was inserted (false for n = 0). CLIENT: the
// day list of the channel is cleared when it holds messages of another date
// than the record, takes the record's date-time, and adds the record.
class TStockProtocol_SJCL_GPXX : public TStockProtocol_SJCL {
 public:
  using Event = std::function<void(TStockProtocol_SJCL& sender, bool added)>;
  void Process(std::span<const uint8_t> block) override;
  virtual void RaiseEvent(bool added);
  Event OnList;

 protected:
  // True when the record was inserted.
  virtual bool Store(int /*channel*/, const RDataRecord_STK_XX& /*record*/) { return false; }
};
class TStockProtocol_CLIENT_GPXX : public TStockProtocol_SJCL_GPXX {
 protected:
  bool Store(int channel, const RDataRecord_STK_XX& record) override;
};

// Frames 97, 102: the newest messages. The event fires with the newest
// message of the channel and the channel, at the last index of a reply whose
// record was new, when the channel is 1 or [Setting] "AutoShowMessage" is
// on; never for n = 0. CLIENT: the record goes to the day list of the
// channel as for GPXX. The plain handler takes every record as new and
// hands on the record itself.
class TStockProtocol_SJCL_GPXX_NEWEST : public TStockProtocol_SJCL {
 public:
  using Event = std::function<void(TStockProtocol_SJCL& sender, const RDataRecord_STK_XX& newest, int mode)>;
  void Process(std::span<const uint8_t> block) override;
  virtual void RaiseEvent(const RDataRecord_STK_XX& newest, int mode);
  Event OnNewest;

 protected:
  // The record to hand on when the record was new, else nullptr.
  virtual const RDataRecord_STK_XX* Store(int channel, const RDataRecord_STK_XX& record);
};
class TStockProtocol_CLIENT_GPXX_NEWEST : public TStockProtocol_SJCL_GPXX_NEWEST {
 protected:
  const RDataRecord_STK_XX* Store(int channel, const RDataRecord_STK_XX& record) override;
};

// ---- entries 12-15: plain base in A; these in CLIENT_A -----------------------------

// Frame 137: each 16-byte record's four int32 (date, time, bits, code) go to
// the program's minute signs in record order.
class TStockProtocol_CLIENT_FSXX : public TStockProtocol_SJCL {
 public:
  void Process(std::span<const uint8_t> block) override;
};

// Frames 139, 140: level signals into the program's region-level store
// (cleared first for an answer to 140), each time moved to its five-minute
// bar; then the real-time store notifies its observers, and an answer to
// 140 posts 1143 to its requester window.
class TStockProtocol_CLIENT_YJJBXH : public TStockProtocol_SJCL {
 public:
  void Process(std::span<const uint8_t> block) override;
};

// Frame 24: the 24 bytes at block offset 20 to the up/down counts.
class TStockProtocol_CLIENT_GPZDJS : public TStockProtocol_SJCL {
 public:
  void Process(std::span<const uint8_t> block) override;
};

// Frame 26: the ranking of kind 31 or 60 to 64 (any other kind does
// nothing): within one change bracket the store's total, its length (the
// records taken) and each entry (row = the value, code).
class TStockProtocol_CLIENT_6X : public TStockProtocol_SJCL {
 public:
  void Process(std::span<const uint8_t> block) override;
};

// ---- registries ----------------------------------------------------------------------

class TStockProtocols_SJCL {
 public:
  TStockProtocols_SJCL() = default;
  virtual ~TStockProtocols_SJCL();
  TStockProtocols_SJCL(const TStockProtocols_SJCL&) = delete;
  TStockProtocols_SJCL& operator=(const TStockProtocols_SJCL&) = delete;
  // Handlers made so far.
  size_t Count() const { return owned_.size(); }

 protected:
  template <class T>
  T& Own(std::unique_ptr<T> handler) {
    T& ref = *handler;
    owned_.push_back(std::move(handler));
    return ref;
  }
  // Makes the handler once through make() and caches it in slot.
  template <class T, class Make>
  T& Cached(T*& slot, Make make) {
    if (slot == nullptr) slot = &Own(make());
    return *slot;
  }

 private:
  std::vector<std::unique_ptr<TStockProtocol_SJCL>> owned_;
};

class TStockProtocols_SJCL_A : public TStockProtocols_SJCL {
 public:
  // Entries 0 to 15.
  TStockProtocol_SJCL_BBWJ_BB& BBWJ_BB();
  TStockProtocol_SJCL_BBWJ_PZ& BBWJ_PZ();
  TStockProtocol_SJCL_GPXX_NEW& GPXX_NEW();
  TStockProtocol_SJCL_GPBK& GPBK();
  TStockProtocol_SJCL_RJBB& RJBB();
  TStockProtocol_SJCL_RJSJ& RJSJ();
  TStockProtocol_SJCL_FWQLB& FWQLB();
  TStockProtocol_SJCL_FWQLB_BB& FWQLB_BB();
  TStockProtocol_SJCL_GPXX_NR& GPXX_NR();
  TStockProtocol_SJCL_GPXX_ONE& GPXX_ONE();
  TStockProtocol_SJCL_GPXX& GPXX();
  TStockProtocol_SJCL_GPXX_NEWEST& GPXX_NEWEST();
  TStockProtocol_SJCL& FSXX();
  TStockProtocol_SJCL& YJJBXH();
  TStockProtocol_SJCL& GPZDJS();
  TStockProtocol_SJCL& X6();

 protected:
  // Factory methods of entries 6 to 15; each makes a new handler.
  virtual std::unique_ptr<TStockProtocol_SJCL_FWQLB> NewFWQLB();
  virtual std::unique_ptr<TStockProtocol_SJCL_FWQLB_BB> NewFWQLB_BB();
  virtual std::unique_ptr<TStockProtocol_SJCL_GPXX_NR> NewGPXX_NR();
  virtual std::unique_ptr<TStockProtocol_SJCL_GPXX_ONE> NewGPXX_ONE();
  virtual std::unique_ptr<TStockProtocol_SJCL_GPXX> NewGPXX();
  virtual std::unique_ptr<TStockProtocol_SJCL_GPXX_NEWEST> NewGPXX_NEWEST();
  virtual std::unique_ptr<TStockProtocol_SJCL> NewFSXX();
  virtual std::unique_ptr<TStockProtocol_SJCL> NewYJJBXH();
  virtual std::unique_ptr<TStockProtocol_SJCL> NewGPZDJS();
  virtual std::unique_ptr<TStockProtocol_SJCL> New6X();

 private:
  TStockProtocol_SJCL_BBWJ_BB* bbwj_bb_ = nullptr;
  TStockProtocol_SJCL_BBWJ_PZ* bbwj_pz_ = nullptr;
  TStockProtocol_SJCL_GPXX_NEW* gpxx_new_ = nullptr;
  TStockProtocol_SJCL_GPBK* gpbk_ = nullptr;
  TStockProtocol_SJCL_RJBB* rjbb_ = nullptr;
  TStockProtocol_SJCL_RJSJ* rjsj_ = nullptr;
  TStockProtocol_SJCL_FWQLB* fwqlb_ = nullptr;
  TStockProtocol_SJCL_FWQLB_BB* fwqlb_bb_ = nullptr;
  TStockProtocol_SJCL_GPXX_NR* gpxx_nr_ = nullptr;
  TStockProtocol_SJCL_GPXX_ONE* gpxx_one_ = nullptr;
  TStockProtocol_SJCL_GPXX* gpxx_ = nullptr;
  TStockProtocol_SJCL_GPXX_NEWEST* gpxx_newest_ = nullptr;
  TStockProtocol_SJCL* fsxx_ = nullptr;
  TStockProtocol_SJCL* yjjbxh_ = nullptr;
  TStockProtocol_SJCL* gpzdjs_ = nullptr;
  TStockProtocol_SJCL* x6_ = nullptr;
};

class TStockProtocols_CLIENT_A : public TStockProtocols_SJCL_A {
 protected:
  std::unique_ptr<TStockProtocol_SJCL_FWQLB> NewFWQLB() override;
  std::unique_ptr<TStockProtocol_SJCL_FWQLB_BB> NewFWQLB_BB() override;
  std::unique_ptr<TStockProtocol_SJCL_GPXX_NR> NewGPXX_NR() override;
  std::unique_ptr<TStockProtocol_SJCL_GPXX_ONE> NewGPXX_ONE() override;
  std::unique_ptr<TStockProtocol_SJCL_GPXX> NewGPXX() override;
  std::unique_ptr<TStockProtocol_SJCL_GPXX_NEWEST> NewGPXX_NEWEST() override;
  std::unique_ptr<TStockProtocol_SJCL> NewFSXX() override;
  std::unique_ptr<TStockProtocol_SJCL> NewYJJBXH() override;
  std::unique_ptr<TStockProtocol_SJCL> NewGPZDJS() override;
  std::unique_ptr<TStockProtocol_SJCL> New6X() override;
};

// The ping answer handler of the UDP thread; the thread fires its event with
// itself so that the owner reads the trip time and the answer.
class TUdpThread;
class TStockProtocol_SJCL_ZXS : public TStockProtocol_SJCL {
 public:
  using Event = std::function<void(TUdpThread& thread)>;
  void Fire(TUdpThread& thread) const {
    if (OnPing) OnPing(thread);
  }
  Event OnPing;
};

class TStockProtocols_SJCL_B : public TStockProtocols_SJCL {
 public:
  // Entries 0 to 2.
  TStockProtocol_SJCL_ZXS& ZXS();
  TStockProtocol_SJCL_FWQLB& FWQLB();
  TStockProtocol_SJCL_FWQLB_BB& FWQLB_BB();

 protected:
  virtual std::unique_ptr<TStockProtocol_SJCL_FWQLB> NewFWQLB();
  virtual std::unique_ptr<TStockProtocol_SJCL_FWQLB_BB> NewFWQLB_BB();

 private:
  TStockProtocol_SJCL_ZXS* zxs_ = nullptr;
  TStockProtocol_SJCL_FWQLB* fwqlb_ = nullptr;
  TStockProtocol_SJCL_FWQLB_BB* fwqlb_bb_ = nullptr;
};

class TStockProtocols_CLIENT_B : public TStockProtocols_SJCL_B {
 protected:
  std::unique_ptr<TStockProtocol_SJCL_FWQLB> NewFWQLB() override;
  std::unique_ptr<TStockProtocol_SJCL_FWQLB_BB> NewFWQLB_BB() override;
};

// ---- delivery ------------------------------------------------------------------------

// Hands one good frame of the service thread's own table to its entry of the
// registry: builds the block(s) and runs the handler. `requester` is the
// window remembered for frame 140 (else 0). Frame 246 first fills the
// server-side version-file list (FillVersionFileList). Frames of no entry do
// nothing. GUI thread.
void DeliverDataFrame(TStockProtocols_SJCL_A& registry, uint8_t frame, std::span<const uint8_t> payload,
                      HWND requester = 0);

// Frame 246: kind byte, row count at 4, text count t at 8, t texts of 255
// bytes, then rows of 259 bytes (name char[255], two 16-bit values; the
// first is the version). The list is cleared and gets the first two texts
// (sound file, logo picture) and one entry per row; rows beyond the payload
// are left out. False (logged, the list untouched) for a malformed list.
bool FillVersionFileList(std::span<const uint8_t> payload, TVersionFileList& list);

}  // namespace qa
