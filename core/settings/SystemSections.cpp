/*
 * Gives typed access to system settings kept in an INI file, one class per group of keys. Some
 * classes read the file on each call, while others load their values in the constructor and have
 * their setters change both the member and the file. Two classes also exchange settings as sync
 * records, exporting their current values and importing through their own setters. The helpers at
 * the top parse dates, times and separated lists strictly, so that damaged text is refused instead
 * of half read.
 */
#include "core/settings/SystemSections.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/settings/SectionKeys.h"
#include "core/Log.h"
#include "core/Vocabulary.h"
#include "core/settings/SyncGroups.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Secret.h"
#include "platform/Text.h"

namespace qa {
namespace {

using section_keys::kSetting;

constexpr std::string_view kServer = "Server";
constexpr std::string_view kMnsj = "MNSJ";
constexpr std::string_view kGltj = "DYWQ_GLTJ";
constexpr std::string_view kJszt = "QAJSZT";

constexpr int kMaxMnsjEntries = 5;
// Stands in when GetEntries finds nothing usable: 10 days with an amount of 0.
constexpr RDataRecords_MNSJ kDefaultMnsjEntry{10, 0, 0.0};

// Gives one part more than there are separators: "a,,b" gives three parts, the middle one empty,
// and an empty text gives one empty part. The parts are views into text, which must outlive them.
std::vector<std::string_view> SplitAt(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t pos = text.find(sep, start);
    parts.push_back(text.substr(start, pos == std::string_view::npos ? std::string_view::npos
                                                                      : pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  return parts;
}

// A run of 1..max_digits decimal digits at text[pos]; advances pos.
std::optional<int> TakeNumber(std::string_view text, size_t& pos, size_t max_digits) {
  // end stops at the first non-digit or at the digit limit. With a limit of 2, "123" gives 12 and
  // leaves pos on the "3", where the caller's next check fails.
  size_t end = pos;
  while (end < text.size() && end - pos < max_digits && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == pos) return std::nullopt;
  int v = 0;
  // The result code needs no check: the run is known to be digits, and the callers ask for at most
  // four, which fit an int.
  std::from_chars(text.data() + pos, text.data() + end, v);
  pos = end;
  return v;
}

// Moves pos only on a match, so a caller can try an optional character and carry on from the same
// place.
bool TakeChar(std::string_view text, size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// "h:nn" or "h:nn:ss" from pos; the whole rest must be used.
std::optional<TDateTime> ParseTimeAt(std::string_view text, size_t pos) {
  const auto h = TakeNumber(text, pos, 2);
  if (!h || !TakeChar(text, pos, ':')) return std::nullopt;
  const auto n = TakeNumber(text, pos, 2);
  if (!n) return std::nullopt;
  int s = 0;
  if (TakeChar(text, pos, ':')) {
    const auto sec = TakeNumber(text, pos, 2);
    if (!sec) return std::nullopt;
    s = *sec;
  }
  // Refuses trailing characters, so "9:30x" is no time although its start is well formed.
  if (pos != text.size()) return std::nullopt;
  return conv::TryEncodeTime(*h, *n, s, 0);
}

// Times are kept in one fixed format whatever the host's locale:
// "hh:nn:ss" for a time of day, "yyyy-mm-dd hh:nn:ss" for a date-time.
// Reading also takes '/' between date parts and a missing seconds part.
std::optional<TDateTime> ParseTimeOfDay(std::string_view text) {
  return ParseTimeAt(Trim(text), 0);
}

std::optional<TDateTime> ParseDateTime(std::string_view text) {
  text = Trim(text);
  size_t pos = 0;
  const auto y = TakeNumber(text, pos, 4);
  if (!y) return std::nullopt;
  // The first separator is kept because the second must equal it: "2024-1/5" is refused. The zero
  // character stands for a text that ends after the year and fails the next check.
  const char sep = pos < text.size() ? text[pos] : '\0';
  if (sep != '-' && sep != '/') return std::nullopt;
  ++pos;
  const auto m = TakeNumber(text, pos, 2);
  if (!m || !TakeChar(text, pos, sep)) return std::nullopt;
  const auto d = TakeNumber(text, pos, 2);
  if (!d) return std::nullopt;
  const auto date = conv::TryEncodeDate(*y, *m, *d);
  if (!date) return std::nullopt;
  // A date without a time is accepted and returned as it is.
  if (pos == text.size()) return *date;
  // Just one blank may stand here; a second one would make the hour's TakeNumber fail.
  if (!TakeChar(text, pos, ' ')) return std::nullopt;
  const auto time = ParseTimeAt(text, pos);
  if (!time) return std::nullopt;
  return *date + *time;
}

}  // namespace

// ---- TConfigItem_SJBB ---------------------------------------------------------

int32_t TConfigItem_SJBB::GetStockF10DataVersion() const {
  // A missing key reads as -1, which keeps it apart from a stored version of 0.
  return IniFile().ReadInteger(kSetting, "StockF10DataVersion", -1);
}
void TConfigItem_SJBB::SetStockF10DataVersion(int32_t v) {
  IniFile().WriteInteger(kSetting, "StockF10DataVersion", v);
}
int32_t TConfigItem_SJBB::GetHighLowDataVersion() const {
  return IniFile().ReadInteger(kSetting, "HighLowDataVersion", -1);
}
void TConfigItem_SJBB::SetHighLowDataVersion(int32_t v) {
  IniFile().WriteInteger(kSetting, "HighLowDataVersion", v);
}

// ---- TConfigItem_XTZT ---------------------------------------------------------

bool TConfigItem_XTZT::GetSCLD() const { return IniFile().ReadBool(kSetting, "SCLD", false); }
void TConfigItem_XTZT::SetSCLD(bool v) { IniFile().WriteBool(kSetting, "SCLD", v); }
bool TConfigItem_XTZT::GetXZZKZZ() const { return IniFile().ReadBool(kSetting, "XZZKZZ", false); }
void TConfigItem_XTZT::SetXZZKZZ(bool v) { IniFile().WriteBool(kSetting, "XZZKZZ", v); }
bool TConfigItem_XTZT::GetZXGLD() const { return IniFile().ReadBool(kSetting, "ZXGLD", false); }
void TConfigItem_XTZT::SetZXGLD(bool v) { IniFile().WriteBool(kSetting, "ZXGLD", v); }
bool TConfigItem_XTZT::GetZDZQ_GDD_FS() const {
  return IniFile().ReadBool(kSetting, "ZDZQ_GDD_FS", false);
}
void TConfigItem_XTZT::SetZDZQ_GDD_FS(bool v) { IniFile().WriteBool(kSetting, "ZDZQ_GDD_FS", v); }
// Unlike the four switches above, this one is on when its key is missing.
bool TConfigItem_XTZT::GetSTKZX() const { return IniFile().ReadBool(kSetting, "STKZX", true); }
std::string TConfigItem_XTZT::GetHXX() const { return IniFile().ReadString(kSetting, "HXX", ""); }
void TConfigItem_XTZT::SetHXX(std::string_view v) { IniFile().WriteString(kSetting, "HXX", v); }

// ---- TConfigItem_QT -------------------------------------------------------------

TConfigItem_QT::TConfigItem_QT(TConfigFile_XM& owner) : TConfigItem(owner) {
  // The list date may not be newer than the file it describes. The smaller of file date and stored
  // date wins, and a file time not above 0 counts as date 0, so a stored date cannot outlast its
  // file.
  const double file_time = FileAge(ProgramPath("StockCode.dat"));
  const int32_t file_ymd = file_time > 0 ? conv::DateToYmd(file_time) : 0;
  stock_list_date_ = std::min(file_ymd, IniFile().ReadInteger(kSetting, "GPDMXZRQ", 0));
  djdp_ = IniFile().ReadBool(kSetting, "DJDP", true);
}

TConfigItem_QT::~TConfigItem_QT() {
  // A destructor cannot pass the write error on; the date is only a hint for
  // the next login, so a failed write is logged and dropped.
  try {
    // The list date goes back to the file only here, while SetDJDP writes at once. The INI object
    // must therefore still be alive when this item is destroyed.
    IniFile().WriteInteger(kSetting, "GPDMXZRQ", stock_list_date_);
  } catch (const EIniFileException& e) {
    WriteLogNotify(e.what(), true);
  }
}

void TConfigItem_QT::SetDJDP(bool v) {
  djdp_ = v;
  IniFile().WriteBool(kSetting, "DJDP", v);
}

// ---- TConfigItem_ZDX ------------------------------------------------------------

TConfigItem_ZDX::TConfigItem_ZDX(TConfigFile_XM& owner) : TConfigItem(owner) {
  tsmg_ = IniFile().ReadBool(kSetting, "TSMG", true);
}

void TConfigItem_ZDX::SetTSMG(bool v) {
  tsmg_ = v;
  IniFile().WriteBool(kSetting, "TSMG", v);
}

// ---- TConfigItem_SJGXSZ ---------------------------------------------------------

TConfigItem_SJGXSZ::TConfigItem_SJGXSZ(TConfigFile_XM& owner) : TConfigItem(owner) {
  gpsjbq_ = IniFile().ReadBool(kSetting, "GPSJBQ", true);
  gpsjxz_ = static_cast<uint8_t>(IniFile().ReadInteger(kSetting, "GPSJXZ", 1));
}

void TConfigItem_SJGXSZ::SetGPSJBQ(bool v) {
  gpsjbq_ = v;
  IniFile().WriteBool(kSetting, "GPSJBQ", v);
}

void TConfigItem_SJGXSZ::SetGPSJXZ(uint8_t v) {
  gpsjxz_ = v;
  IniFile().WriteInteger(kSetting, "GPSJXZ", v);
}

void TConfigItem_SJGXSZ::ExportSync(TSyncRecords& out) const {
  // The caller gets exactly these two records; whatever out held before is dropped.
  out.clear();
  AddSyncIntSetting(out, kSyncSectionXTSZ, "GPSJXZ", gpsjxz_);
  AddSyncBoolSetting(out, kSyncSectionXTSZ, "GPSJBQ", gpsjbq_);
}

void TConfigItem_SJGXSZ::ImportSync(const TSyncRecords& records) {
  // An empty set changes nothing and writes nothing.
  if (records.empty()) return;
  // The current value is the default, so a set without this key writes the present value again: 3
  // goes out as "$03" and comes back as 3.
  SetGPSJXZ(static_cast<uint8_t>(ReadSyncIntSetting(records, kSyncSectionXTSZ, "GPSJXZ", gpsjxz_)));
  SetGPSJBQ(ReadSyncBoolSetting(records, kSyncSectionXTSZ, "GPSJBQ", gpsjbq_));
}

// ---- TConfigItem_ZH ---------------------------------------------------------------

std::string TConfigItem_ZH::GetUserID() const { return IniFile().ReadString(kServer, "UserID", ""); }
void TConfigItem_ZH::SetUserID(std::string_view v) { IniFile().WriteString(kServer, "UserID", v); }

// Converts a password stored in plain form once, on construction. An empty or already sealed value
// is left alone, so later starts write nothing here.
TConfigItem_ZH::TConfigItem_ZH(TConfigFile_XM& owner) : TConfigItem(owner) {
  const std::string stored = IniFile().ReadString(kServer, "Password", "");
  if (stored.empty() || IsSealedSecret(stored)) return;
  const std::optional<std::string> sealed = SealSecret(stored);
  // The stored text stays as it was when sealing fails, so GetPassword can still return it.
  if (!sealed) {
    WriteLogNotify("The login password is stored in clear and cannot be sealed: the key file cannot be made or read",
                   true);
    return;
  }
  // A failed write is logged instead of thrown, because an exception here would stop the whole
  // item from being constructed.
  try {
    IniFile().WriteString(kServer, "Password", *sealed);
  } catch (const EIniFileException& e) {
    WriteLogNotify(std::string("The login password is stored in clear and cannot be sealed: ") + e.what(), true);
  }
}

// Tells the stored forms apart by IsSealedSecret: an unsealed text is returned as it is, a sealed
// one is opened first. When opening fails the result is empty and the reason is logged.
std::string TConfigItem_ZH::GetPassword() const {
  const std::string stored = IniFile().ReadString(kServer, "Password", "");
  if (!IsSealedSecret(stored)) return stored;  // empty, or plain that could not be sealed
  std::optional<std::string> plain = OpenSealedSecret(stored);
  if (!plain) {
    WriteLogNotify(
        "The stored login password cannot be opened (key file missing or changed); it must be entered again",
        true);
    return {};
  }
  return std::move(*plain);
}

// GetPassword returns an empty string when a sealed password cannot be opened, which looks the
// same as an empty one. This tells the two apart, and unlike GetPassword it logs nothing itself.
// It tries to open the secret on every call.
bool TConfigItem_ZH::PasswordUnavailable() const {
  const std::string stored = IniFile().ReadString(kServer, "Password", "");
  return IsSealedSecret(stored) && !OpenSealedSecret(stored).has_value();
}

void TConfigItem_ZH::SetPassword(std::string_view v) {
  // Sealing comes before any write, so when it fails the value stored earlier stays in the file.
  const std::optional<std::string> sealed = SealSecret(v);
  if (!sealed) {
    // Never fall back to storing the password in clear.
    WriteLogNotify("The login password was not saved: the key file cannot be made or read", true);
    return;
  }
  IniFile().WriteString(kServer, "Password", *sealed);
}

// ---- TConfigItem_WLSZ -------------------------------------------------------------

bool TConfigItem_WLSZ::GetAutoConnect() const { return IniFile().ReadBool(kServer, "AutoConnect", true); }
void TConfigItem_WLSZ::SetAutoConnect(bool v) { IniFile().WriteBool(kServer, "AutoConnect", v); }
bool TConfigItem_WLSZ::GetDisconnectAutoConnect() const {
  return IniFile().ReadBool(kServer, "DisconnectAutoConnect", true);
}
void TConfigItem_WLSZ::SetDisconnectAutoConnect(bool v) {
  IniFile().WriteBool(kServer, "DisconnectAutoConnect", v);
}
bool TConfigItem_WLSZ::GetIsAutoOpenWebPage() const {
  return IniFile().ReadBool(kSetting, "IsAutoOpenWebPage", true);
}
void TConfigItem_WLSZ::SetIsAutoOpenWebPage(bool v) {
  IniFile().WriteBool(kSetting, "IsAutoOpenWebPage", v);
}
bool TConfigItem_WLSZ::GetAutoShowMessage() const {
  return IniFile().ReadBool(kSetting, "AutoShowMessage", true);
}
void TConfigItem_WLSZ::SetAutoShowMessage(bool v) { IniFile().WriteBool(kSetting, "AutoShowMessage", v); }

// Deletes the keys instead of writing values, so the getters fall back to their own defaults,
// which are true for all three. DisconnectAutoConnect keeps its stored value; it takes no part in
// the exchange below either.
void TConfigItem_WLSZ::Reset() {
  IniFile().DeleteKey(kSetting, "IsAutoOpenWebPage");
  IniFile().DeleteKey(kServer, "AutoConnect");
  IniFile().DeleteKey(kSetting, "AutoShowMessage");
}

void TConfigItem_WLSZ::ExportSync(TSyncRecords& out) const {
  out.clear();
  // AutoConnect has its key in section "Server" of the INI file but travels under "XTSZ" like the
  // other two. ImportSync has to look it up there.
  AddSyncBoolSetting(out, kSyncSectionXTSZ, "AutoConnect", GetAutoConnect());
  AddSyncBoolSetting(out, kSyncSectionXTSZ, "IsAutoOpenWebPage", GetIsAutoOpenWebPage());
  AddSyncBoolSetting(out, kSyncSectionXTSZ, "AutoShowMessage", GetAutoShowMessage());
}

void TConfigItem_WLSZ::ImportSync(const TSyncRecords& records) {
  if (records.empty()) return;
  // Each getter supplies the default, so a switch without a record keeps its present value.
  SetAutoConnect(ReadSyncBoolSetting(records, kSyncSectionXTSZ, "AutoConnect", GetAutoConnect()));
  SetIsAutoOpenWebPage(
      ReadSyncBoolSetting(records, kSyncSectionXTSZ, "IsAutoOpenWebPage", GetIsAutoOpenWebPage()));
  SetAutoShowMessage(
      ReadSyncBoolSetting(records, kSyncSectionXTSZ, "AutoShowMessage", GetAutoShowMessage()));
}

// ---- TConfigItem_MNSJ ---------------------------------------------------------------

std::vector<RDataRecords_MNSJ> TConfigItem_MNSJ::GetEntries(bool defaults) const {
  std::vector<RDataRecords_MNSJ> out;
  if (!defaults) {
    // A damaged count cannot run the loop away: 8 is cut to 5 and reads entries 0 to 4, and -3
    // becomes 0.
    const int count = std::clamp(IniFile().ReadInteger(kMnsj, "Count", 0), 0, kMaxMnsjEntries);
    for (int i = 0; i < count; ++i) {
      const std::string n = std::to_string(i);
      const int32_t days = IniFile().ReadInteger(kMnsj, "Days" + n, 0);
      // Entries without a positive day count are skipped, so the result can be shorter than the
      // stored count.
      if (days > 0) out.push_back({days, 0, IniFile().ReadFloat(kMnsj, "Value" + n, 0.0)});
    }
  }
  // Callers can rely on at least one entry, whether defaults were asked for or nothing valid was
  // stored.
  if (out.empty()) out.push_back(kDefaultMnsjEntry);
  return out;
}

void TConfigItem_MNSJ::SetEntries(const std::vector<RDataRecords_MNSJ>& entries) {
  // Keys of a longer earlier list are not deleted. They do no harm, because GetEntries stops at
  // this count: after saving two entries, an old "Days2" is no longer read.
  IniFile().WriteInteger(kMnsj, "Count", static_cast<int32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string n = std::to_string(i);
    // The names differ between file and record: "Days" holds the field value, and "Value" holds
    // the field amount.
    IniFile().WriteInteger(kMnsj, "Days" + n, entries[i].value);
    IniFile().WriteFloat(kMnsj, "Value" + n, entries[i].amount);
  }
}

// ---- TConfigItem_DYWQ_GLTJ ------------------------------------------------------------

int32_t TConfigItem_DYWQ_GLTJ::GetCalcDate() const { return IniFile().ReadInteger(kGltj, "CalcDate", 0); }
void TConfigItem_DYWQ_GLTJ::SetCalcDate(int32_t ymd) { IniFile().WriteInteger(kGltj, "CalcDate", ymd); }
int32_t TConfigItem_DYWQ_GLTJ::GetCalcThread() const {
  return IniFile().ReadInteger(kGltj, "CalcThread", 2);
}
void TConfigItem_DYWQ_GLTJ::SetCalcThread(int32_t n) { IniFile().WriteInteger(kGltj, "CalcThread", n); }

// ---- TConfigItem_JSZT ------------------------------------------------------------------

TConfigItem_JSZT::TConfigItem_JSZT(TConfigFile_XM& owner) : TConfigItem(owner) {
  state_ = IniFile().ReadBool(kJszt, "State", false);
  // A missing or unreadable time becomes 0 and does not stop the load.
  check_time_ = ParseDateTime(IniFile().ReadString(kJszt, "CheckTime", "")).value_or(0);
  items_ = ParseItems(IniFile().ReadString(kJszt, "Items", ""));
}

void TConfigItem_JSZT::SetState(bool v) {
  state_ = v;
  IniFile().WriteBool(kJszt, "State", v);
}

void TConfigItem_JSZT::SetCheckTime(TDateTime t) {
  check_time_ = t;
  // This layout has to stay one that ParseDateTime accepts, since the constructor reads the text
  // back with it.
  IniFile().WriteString(kJszt, "CheckTime", conv::FormatDateTime("yyyy-mm-dd hh:nn:ss", t));
}

void TConfigItem_JSZT::SetItems(const std::vector<RDataRecords_JSZT_BJ>& items) {
  items_ = items;
  IniFile().WriteString(kJszt, "Items", FormatItems(items));
}

// Reads items of the form time,kind,minutes,text joined by semicolons. A bad item is left out and
// the rest are kept, so one damaged entry does not cost the whole list.
std::vector<RDataRecords_JSZT_BJ> TConfigItem_JSZT::ParseItems(std::string_view text) {
  std::vector<RDataRecords_JSZT_BJ> out;
  if (text.empty()) return out;
  for (std::string_view item : SplitAt(text, ';')) {
    const std::vector<std::string_view> fields = SplitAt(item, ',');
    if (fields.size() < 4) continue;
    const std::optional<TDateTime> time = ParseTimeOfDay(fields[0]);
    // A time of 0 is dropped together with the unreadable ones.
    if (!time || *time <= 0) continue;
    // Text that is no number reads as 0 and drops the item here. The kind is treated more mildly
    // below: an unreadable one becomes 0 and the item stays.
    const int32_t minutes = conv::StrToIntDef(fields[2], 0);
    if (minutes <= 0) continue;
    // The text may itself hold commas: everything from the fourth field on.
    const size_t text_start = static_cast<size_t>(fields[3].data() - item.data());
    std::string_view rest = item.substr(text_start);
    if (rest.empty()) continue;
    out.push_back({*time, conv::StrToIntDef(fields[1], 0), minutes, std::string(rest)});
  }
  return out;
}

// The reverse of ParseItems, so the field order and both separators must match it. Time 09:30:00,
// kind 1, 5 minutes and text "a;b" give "09:30:00,1,5,a,b", which reads back with the text "a,b".
// Commas need no change, since the text is the last field.
std::string TConfigItem_JSZT::FormatItems(const std::vector<RDataRecords_JSZT_BJ>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ';';
    const RDataRecords_JSZT_BJ& e = items[i];
    std::string text = e.text;
    // A semicolon would split the item when read back.
    std::replace(text.begin(), text.end(), ';', ',');
    out += conv::FormatDateTime("hh:nn:ss", e.time);
    out += ',';
    out += std::to_string(e.kind);
    out += ',';
    out += std::to_string(e.minutes);
    out += ',';
    out += text;
  }
  return out;
}

// Each kind has its own key holding "value2,state", so "7,2" gives value2 7 and state 2. An
// unknown kind, or a text with fewer than two fields, gives a record that is zero apart from its
// kind.
RDataRecords_JSZT TConfigItem_JSZT::GetTaskState(uint8_t kind) const {
  RDataRecords_JSZT r{};
  r.kind = kind;
  const std::string_view code = CalcStateKindCode(kind);
  if (code.empty()) return r;  // no key for a kind outside the table
  const std::string text = IniFile().ReadString(kJszt, code, "");
  const std::vector<std::string_view> fields = SplitAt(text, ',');
  if (fields.size() >= 2) {
    r.value2 = conv::StrToIntDef(fields[0], 0);
    r.state = static_cast<uint8_t>(conv::StrToIntDef(fields[1], 0));
  }
  return r;
}

void TConfigItem_JSZT::SetTaskState(uint8_t kind, const RDataRecords_JSZT& record) {
  const std::string_view code = CalcStateKindCode(kind);
  if (code.empty()) return;  // no key for a kind outside the table
  // The key comes from the kind argument; the kind inside record plays no part. The order of the
  // two numbers must match GetTaskState.
  IniFile().WriteString(kJszt, code,
                        std::to_string(record.value2) + "," + std::to_string(record.state));
}

bool TConfigItem_JSZT::FindTaskByName(std::string_view name, uint8_t& kind) {
  const std::optional<int> found = CalcStateKindOfName(name);
  // On failure kind keeps the caller's value, so it may be used only after true.
  if (!found) return false;
  kind = static_cast<uint8_t>(*found);
  return true;
}

bool TConfigItem_JSZT::IsValidTaskKind(int number, uint8_t& kind) {
  // The range is checked on the int before narrowing, since 256 cut to eight bits would pass as
  // kind 0.
  if (number < 0 || number >= kCalcStateKindCount) return false;
  kind = static_cast<uint8_t>(number);
  return true;
}

}  // namespace qa
