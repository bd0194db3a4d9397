/*
 * Loads, searches and stores an ordered list of quote servers, each with a name, a host and a
 * port. Reading empties the target list and takes the section's keys in groups of three; if the
 * section has no key at all, the defaults file is tried and then the table compiled in here.
 * Deletion and the host and port getters all rest on one linear scan by name. Writing removes the
 * old keys and numbers the entries anew. The overloads without arguments run the same code on one
 * shared static list and the program's settings files.
 */
#include "quote/ServerInfoList.h"

#include <string>

#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "quote/GlobalAccessors.h"

namespace qa {
namespace {

constexpr std::string_view kSection = "Servers";
// Lies outside 1..65535, so an absent port key cannot be mistaken for a usable port.
constexpr int32_t kMissingPort = -1;

// The fields of one group of three keys.
enum { kNameKey, kHostKey, kPortKey, kKeysPerServer };

// Reports the number of keys apart from the number of entries added, so that the caller can tell
// an empty section from one whose entries were all rejected.
int AddFromSection(const TIniFile& ini, TCustomServerInfoList& list, size_t& keys) {
  const std::vector<std::string> names = ini.ReadSection(kSection);
  keys = names.size();
  int added = 0;
  // With 7 keys the groups start at 0 and 3; the next start, 6, would need 9 keys, so the seventh
  // key is ignored.
  for (size_t i = 0; i + kKeysPerServer <= names.size(); i += kKeysPerServer) {
    TServer server;
    server.Name = ini.ReadString(kSection, names[i + kNameKey], "");
    server.Host = ini.ReadString(kSection, names[i + kHostKey], "");
    server.Port = ini.ReadInteger(kSection, names[i + kPortKey], kMissingPort);
    // A port no TCP connection can use drops the entry like a missing one.
    if (server.Name.empty() || server.Host.empty() || server.Port == kMissingPort) continue;
    if (server.Port < 1 || server.Port > 65535) continue;
    list.Add(server);
    ++added;
  }
  return added;
}

}  // namespace

// --- TCustomServerInfoList -------------------------------------------------------------

void TCustomServerInfoList::AddAll(const TCustomServerInfoList& other) {
  // Adding to the list while iterating over it could invalidate the iterators, hence the detour
  // through copies of the servers.
  if (&other == this) {  // appending a list to itself: copy first
    const std::vector<TServer*> entries = other.Entries();
    std::vector<TServer> copies;
    copies.reserve(entries.size());
    for (const TServer* s : entries) copies.push_back(*s);
    for (const TServer& s : copies) Add(s);
    return;
  }
  for (const TServer* s : other) Add(*s);
}

void TCustomServerInfoList::Assign(const TCustomServerInfoList& other) {
  // Without this test Clear would empty the source as well.
  if (&other == this) return;
  Clear();
  AddAll(other);
}

int TCustomServerInfoList::IndexOfName(std::string_view name) const {
  const auto& entries = Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i]->Name == name) return static_cast<int>(i);
  }
  return -1;
}

// An unknown name reaches Delete as -1, so the false result relies on Delete refusing that index.
bool TCustomServerInfoList::DeleteByName(std::string_view name) { return Delete(IndexOfName(name)); }

const TServer* TCustomServerInfoList::FindByName(std::string_view name) const {
  const int i = IndexOfName(name);
  return i < 0 ? nullptr : Items(i);
}

std::string TCustomServerInfoList::GetHost(std::string_view name) const {
  const TServer* s = FindByName(name);
  return s ? s->Host : std::string();
}

// Unlike GetHost, this gives no sign of an unknown name: the result looks like an entry on the
// default port.
int32_t TCustomServerInfoList::GetPort(std::string_view name) const {
  const TServer* s = FindByName(name);
  return s ? s->Port : kDefaultServerPort;
}

// --- Reading and writing -----------------------------------------------------------------

const std::vector<TServer>& BuiltInServers() {
  // The hosts are the deployment's quote servers. A deployment names its own
  // in [Servers] of the factory defaults file, which takes precedence.
  static const std::vector<TServer> servers = {
      {"华北云服务器", "north.quote.qastock.invalid", kDefaultServerPort},
      {"华东云服务器", "east.quote.qastock.invalid", kDefaultServerPort},
      {"华南云服务器", "south.quote.qastock.invalid", kDefaultServerPort},
      {"备用服务器", "standby.quote.qastock.invalid", kDefaultServerPort},
  };
  return servers;
}

bool ReadServerList(const TIniFile& ini, TCustomServerInfoList& list, const TIniFile* defaults) {
  list.Clear();
  size_t keys = 0;
  const int added = AddFromSection(ini, list, keys);
  // Any key at all rules out the built-in servers. A section with one group and port 70000 leaves
  // the list empty and returns false.
  if (keys > 0) return added > 0;
  size_t default_keys = 0;
  // Here the entries added decide, not the keys: a defaults section without a usable entry still
  // leads to the compiled-in table.
  if (defaults == nullptr || AddFromSection(*defaults, list, default_keys) == 0) {
    list.Clear();
    for (const TServer& s : BuiltInServers()) list.Add(s);
  }
  return false;
}

void WriteServerList(TIniFile& ini, const TCustomServerInfoList& list) {
  // When a list shrinks from 3 entries to 2, leftover keys of the third would bring that server
  // back at the next read.
  for (const std::string& key : ini.ReadSection(kSection)) ini.DeleteKey(kSection, key);
  int i = 0;
  for (const TServer* s : list) {
    const std::string n = std::to_string(i++);
    // Name, host, port is the order the reader expects, since it goes by position.
    ini.WriteString(kSection, "Server" + n, s->Name);
    ini.WriteString(kSection, "IP" + n, s->Host);
    ini.WriteInteger(kSection, "Port" + n, s->Port);
  }
}

TServerInfoList& GetServerInfoList() {
  static TServerInfoList list;
  return list;
}

bool ReadServerList() {
  return ReadServerList(GetSysConfig().IniFile(), GetServerInfoList(), &GetDefaultConfig().IniFile());
}

void WriteServerList() { WriteServerList(GetSysConfig().IniFile(), GetServerInfoList()); }

}  // namespace qa
