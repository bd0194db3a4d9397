// The sections of the main settings file for data versions, general
// switches, the stock-list date, the account, the network, the simulated bars,
// the high/low statistics calculation and the calculation-state check.
//
// Keys are plain (read at every get, written at every set) unless the class
// says they are cached: cached keys are read once when the section is made
// (by its settings file's getter), and their setters store and write at once.
// Sections belong to their settings file; GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/ConfigItem.h"
#include "core/settings/SyncRecords.h"
#include "core/RecordTypes.h"
#include "platform/Conventions.h"

namespace qa {

// Versions of locally held data, section "Setting", default -1.
class TConfigItem_SJBB : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  int32_t GetStockF10DataVersion() const;
  void SetStockF10DataVersion(int32_t v);
  int32_t GetHighLowDataVersion() const;
  void SetHighLowDataVersion(int32_t v);
};

// General switches of section "Setting".
class TConfigItem_XTZT : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  bool GetSCLD() const;  // default false
  void SetSCLD(bool v);
  bool GetXZZKZZ() const;  // default false
  void SetXZZKZZ(bool v);
  bool GetZXGLD() const;  // default false
  void SetZXGLD(bool v);
  bool GetZDZQ_GDD_FS() const;  // default false
  void SetZDZQ_GDD_FS(bool v);
  bool GetSTKZX() const;  // default true; read only
  std::string GetHXX() const;  // default empty
  void SetHXX(std::string_view v);
};

// The stock-list date ("GPDMXZRQ", yyyymmdd) and the index overlay switch
// ("DJDP", default true), both cached. The date made at creation is the
// smaller of the stored date and the last-write date of "StockCode.dat" in
// the program folder (0 when that file is missing), so a stored date never
// stays later than the list it describes. It is written back when the
// section dies (with its settings file); SetGPDMXZRQ only changes the cache.
class TConfigItem_QT : public TConfigItem {
 public:
  explicit TConfigItem_QT(TConfigFile_XM& owner);
  ~TConfigItem_QT() override;

  int32_t GetGPDMXZRQ() const { return stock_list_date_; }
  void SetGPDMXZRQ(int32_t ymd) { stock_list_date_ = ymd; }
  bool GetDJDP() const { return djdp_; }
  void SetDJDP(bool v);

 private:
  int32_t stock_list_date_ = 0;
  bool djdp_ = true;
};

// The tip switch "TSMG" (default true), cached.
class TConfigItem_ZDX : public TConfigItem {
 public:
  explicit TConfigItem_ZDX(TConfigFile_XM& owner);
  bool GetTSMG() const { return tsmg_; }
  void SetTSMG(bool v);

 private:
  bool tsmg_ = true;
};

// Data-update settings, cached: "GPSJBQ" (default true) and the choice
// "GPSJXZ" (default 1, kept in a byte). Exchanged in group "XTSZ".
class TConfigItem_SJGXSZ : public TConfigItem {
 public:
  explicit TConfigItem_SJGXSZ(TConfigFile_XM& owner);
  bool GetGPSJBQ() const { return gpsjbq_; }
  void SetGPSJBQ(bool v);
  uint8_t GetGPSJXZ() const { return gpsjxz_; }
  void SetGPSJXZ(uint8_t v);

  // Records "GPSJXZ" (integer) then "GPSJBQ" (switch), section "XTSZ".
  void ExportSync(TSyncRecords& out) const;
  // Nothing for an empty array; else each key through its setter, a key the
  // records lack written back with its current value.
  void ImportSync(const TSyncRecords& records);

 private:
  bool gpsjbq_ = true;
  uint8_t gpsjxz_ = 1;
};

// The login account, section "Server". The password is stored sealed
// (platform/Secret.h); a plain value found in a file (an older or a
// hand-written one) is accepted and sealed in the file when the section is
// made, that is on the file's first load. Never log either.
class TConfigItem_ZH : public TConfigItem {
 public:
  // Seals a plain stored password (a failure is logged; the value is then
  // left as it is and still accepted).
  explicit TConfigItem_ZH(TConfigFile_XM& owner);
  std::string GetUserID() const;
  void SetUserID(std::string_view v);
  // Empty when none is stored or a sealed value cannot be opened (logged
  // without the value).
  std::string GetPassword() const;
  void SetPassword(std::string_view v);
  // True when a password is stored sealed but cannot be opened (the key file
  // is missing or changed, or the value is damaged): it must be entered
  // again, and an empty password must not be sent in its place.
  bool PasswordUnavailable() const;
};

// Network settings; every switch defaults to true.
class TConfigItem_WLSZ : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  bool GetAutoConnect() const;  // [Server]
  void SetAutoConnect(bool v);
  bool GetDisconnectAutoConnect() const;  // [Server]; neither reset nor exchanged
  void SetDisconnectAutoConnect(bool v);
  bool GetIsAutoOpenWebPage() const;  // [Setting]
  void SetIsAutoOpenWebPage(bool v);
  bool GetAutoShowMessage() const;  // [Setting]
  void SetAutoShowMessage(bool v);

  // Deletes "IsAutoOpenWebPage", "AutoConnect" and "AutoShowMessage".
  void Reset();
  // Records "AutoConnect", "IsAutoOpenWebPage", "AutoShowMessage" (switches),
  // section "XTSZ".
  void ExportSync(TSyncRecords& out) const;
  void ImportSync(const TSyncRecords& records);
};


// Simulated-bar entries, section "MNSJ": "Count", then "Days<i>" and
// "Value<i>" for i from 0.
class TConfigItem_MNSJ : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  // At most five stored entries with a day count above 0, in order; the
  // single entry (10, 0.0) when defaults are asked for or none qualifies.
  std::vector<RDataRecords_MNSJ> GetEntries(bool defaults) const;
  // Writes "Count" and every entry; keys of a longer earlier list stay.
  void SetEntries(const std::vector<RDataRecords_MNSJ>& entries);
};

// The high/low statistics calculation, section "DYWQ_GLTJ".
class TConfigItem_DYWQ_GLTJ : public TConfigItem {
 public:
  using TConfigItem::TConfigItem;
  int32_t GetCalcDate() const;  // default 0
  void SetCalcDate(int32_t ymd);
  int32_t GetCalcThread() const;  // default 2
  void SetCalcThread(int32_t n);
};

// One alarm of the calculation-state check: a time of day (day part 0), a
// calculation kind, the lag in minutes and the text (telephone numbers).
struct RDataRecords_JSZT_BJ {
  TDateTime time = 0;
  int32_t kind = 0;
  int32_t minutes = 0;
  std::string text;
  bool operator==(const RDataRecords_JSZT_BJ&) const = default;
};

// The calculation-state check, section "QAJSZT". "State", "CheckTime" and
// "Items" are cached; the saved state of each calculation kind is a plain key
// named by the kind's code. Times are stored in one fixed format:
// "hh:nn:ss" for item times and "yyyy-mm-dd hh:nn:ss" for the check time.
class TConfigItem_JSZT : public TConfigItem {
 public:
  explicit TConfigItem_JSZT(TConfigFile_XM& owner);

  bool GetState() const { return state_; }
  void SetState(bool v);
  TDateTime GetCheckTime() const { return check_time_; }
  void SetCheckTime(TDateTime t);
  const std::vector<RDataRecords_JSZT_BJ>& GetItems() const { return items_; }
  void SetItems(const std::vector<RDataRecords_JSZT_BJ>& items);

  // The saved state of a kind: the record's kind set, value2 and state from
  // the stored "a,b" text, everything else 0.
  RDataRecords_JSZT GetTaskState(uint8_t kind) const;
  void SetTaskState(uint8_t kind, const RDataRecords_JSZT& record);
  // The first kind whose display name equals name exactly (case counts).
  static bool FindTaskByName(std::string_view name, uint8_t& kind);
  // True, with the kind, for 0..130.
  static bool IsValidTaskKind(int number, uint8_t& kind);

  // The text forms of the cached values (also used by tests).
  static std::vector<RDataRecords_JSZT_BJ> ParseItems(std::string_view text);
  static std::string FormatItems(const std::vector<RDataRecords_JSZT_BJ>& items);

 private:
  bool state_ = false;
  TDateTime check_time_ = 0;
  std::vector<RDataRecords_JSZT_BJ> items_;
};

}  // namespace qa
