// The list of quote servers the program may connect to: a display name, a
// host and a TCP port each, in list order. One process-wide list
// (GetServerInfoList) is filled at start-up from section [Servers] of
// "QaStock.ini", replaced by the server-list reply, and shown, edited and
// written back by the network dialogs.
//
// [Servers] holds three keys per server, in file order: name, host, port
// (written as "Server<i>", "IP<i>", "Port<i>" from i = 0; read by position,
// whatever the key names). When the section is empty the built-in servers
// apply: the same section of the factory defaults file when it lists any,
// else the four built-in entries, whose hosts are deployment settings.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/ListBase.h"

namespace qa {

class TIniFile;

inline constexpr int32_t kDefaultServerPort = 23;

struct TServer {
  std::string Name;  // display name; the key by which the entry is found
  std::string Host;  // host name or address
  int32_t Port = 0;
  bool operator==(const TServer&) const = default;
};

// Heap copies of TServer in insertion order; removing an entry frees it.
class TCustomServerInfoList : public TCustomDataList<TServer> {
 public:
  // Appends every entry of other, in order.
  void AddAll(const TCustomServerInfoList& other);
  // Empties the list, then AddAll(other).
  void Assign(const TCustomServerInfoList& other);
  // Index of the first entry whose name equals name exactly (case counts);
  // -1 when none.
  int IndexOfName(std::string_view name) const;
  // Deletes the entry of IndexOfName; false when there is none.
  bool DeleteByName(std::string_view name);
  // The entry, or nullptr.
  const TServer* FindByName(std::string_view name) const;
  // The host of the named entry; empty when there is none.
  std::string GetHost(std::string_view name) const;
  // The port of the named entry; 23 when there is none.
  int32_t GetPort(std::string_view name) const;
};

class TServerInfoList : public TCustomServerInfoList {
 public:
  // The version of the list as the server-list reply states it; 0 at first.
  int32_t Version() const { return version_; }
  void SetVersion(int32_t v) { version_ = v; }

 private:
  int32_t version_ = 0;
};

// The four built-in servers, in order, each on port 23.
const std::vector<TServer>& BuiltInServers();

// Empties list and reads [Servers] of ini: groups of three keys by position
// (name, host, port read as an integer with default -1); a group with an
// empty name or host, a port of -1 or any port outside 1..65535 is skipped, a trailing incomplete group
// ignored. When the section has no keys, the built-in servers are added (from
// defaults when its [Servers] gives any entry, else BuiltInServers()) and the
// result is false; otherwise the result is whether an entry was added.
bool ReadServerList(const TIniFile& ini, TCustomServerInfoList& list, const TIniFile* defaults = nullptr);
// Deletes every key of [Servers], then writes "Server<i>", "IP<i>" and
// "Port<i>" for every entry i from 0. Raises EIniFileException when the file
// cannot be written.
void WriteServerList(TIniFile& ini, const TCustomServerInfoList& list);

// The process-wide list, made on first use.
TServerInfoList& GetServerInfoList();
// ReadServerList / WriteServerList of the process-wide list on the main
// settings file (with the factory defaults file for the built-in servers).
bool ReadServerList();
void WriteServerList();

}  // namespace qa
