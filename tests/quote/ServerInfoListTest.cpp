/*
 * Exercises reading, writing and looking up quote servers, with INI files created in a temporary
 * directory. Reading takes the keys of [Servers] three at a time as name, host and port, and its
 * result tells whether that section supplied a usable server. When the section has no keys, the
 * list is filled from a defaults file or from the built-in servers, and the result is still false.
 * Writing is checked by reading the same file back into a second list.
 */
#include "quote/ServerInfoList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// Copies the records out of the list's pointers, so that EXPECT_EQ compares contents and order
// instead of addresses.
std::vector<TServer> Entries(const TCustomServerInfoList& list) {
  std::vector<TServer> out;
  for (const TServer* s : list) out.push_back(*s);
  return out;
}

TEST(ServerInfoListTest, ReadsGroupsOfThreeKeysInFileOrder) {
  struct Case {
    const char* what;
    const char* section;  // body of [Servers]
    std::vector<TServer> expect;
    bool result;
  };
  // In the first case the six unrelated key names still form two groups, and the port "$10" is
  // read as hexadecimal 16. Keys without any valid server give false and an empty list, not the
  // built-in servers.
  const Case cases[] = {
      {"key names are not inspected", "b=甲\nz=h1\na=81\nServer9=乙\nIP0=h2\nx=$10\n",
       {{"甲", "h1", 81}, {"乙", "h2", 16}}, true},
      {"empty host skipped, later groups read", "S0=a\nI0=\nP0=1\nS1=b\nI1=h\nP1=2\n", {{"b", "h", 2}}, true},
      {"empty name skipped", "S0=\nI0=h\nP0=1\n", {}, false},
      {"port not a number is -1: skipped", "S0=a\nI0=h\nP0=x\nS1=b\nI1=h\nP1=-1\n", {}, false},
      {"ports outside 1..65535 skipped", "S0=a\nI0=h\nP0=0\nS1=b\nI1=h\nP1=65536\nS2=c\nI2=h\nP2=65535\n",
       {{"c", "h", 65535}}, true},
      {"trailing incomplete group ignored", "S0=a\nI0=h\nP0=3\nS1=b\nI1=h\n", {{"a", "h", 3}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    TIniFile ini(dir.Write("QaStock.ini", std::string("[Servers]\n") + c.section));
    TServerInfoList list;
    // This entry must vanish in each case, which shows that reading replaces the list even when it
    // returns false.
    list.Add({"stale", "h", 1});
    EXPECT_EQ(ReadServerList(ini, list), c.result);
    EXPECT_EQ(Entries(list), c.expect);
  }
}

TEST(ServerInfoListTest, EmptySectionGivesTheBuiltInServers) {
  test::TempDir dir;
  // The section here is [Server], not [Servers], so the reader finds no keys at all.
  TIniFile ini(dir.Write("QaStock.ini", "[Server]\nServerName=x\n"));
  TServerInfoList list;
  EXPECT_FALSE(ReadServerList(ini, list));
  const std::vector<std::string> names = {"华北云服务器", "华东云服务器", "华南云服务器", "备用服务器"};
  ASSERT_EQ(list.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.Items(i)->Name, names[static_cast<size_t>(i)]);
    EXPECT_EQ(list.Items(i)->Port, 23);
    EXPECT_FALSE(list.Items(i)->Host.empty());
  }
  EXPECT_EQ(Entries(list), BuiltInServers());

  // The factory defaults file names the deployment's own servers.
  TIniFile defaults(dir.Write("QaStockDefault.ini", "[Servers]\nServer0=华北云服务器\nIP0=hq.example.test\nPort0=23\n"));
  // The list still holds the built-in servers from the first read; the single default must replace
  // them, not join them.
  EXPECT_FALSE(ReadServerList(ini, list, &defaults));
  EXPECT_EQ(Entries(list), (std::vector<TServer>{{"华北云服务器", "hq.example.test", 23}}));
  // A defaults file without servers leaves the built-in ones.
  TIniFile no_servers(dir.Write("Other.ini", "[Servers]\nServer0=a\n"));
  EXPECT_FALSE(ReadServerList(ini, list, &no_servers));
  EXPECT_EQ(Entries(list), BuiltInServers());
}

TEST(ServerInfoListTest, WriteReplacesTheSectionAndReadsBack) {
  test::TempDir dir;
  const std::string path = dir.Write("QaStock.ini", "[Servers]\nold=a\nkeys=b\n[Other]\nk=v\n");
  TIniFile ini(path);
  TServerInfoList list;
  list.Add({"甲", "h1", 23});
  list.Add({"乙", "h2", 8023});
  WriteServerList(ini, list);
  // The foreign keys "old" and "keys" must be gone: since reading groups by position, leftovers
  // would shift each group that follows them.
  EXPECT_EQ(ini.ReadSection("Servers"),
            (std::vector<std::string>{"Server0", "IP0", "Port0", "Server1", "IP1", "Port1"}));
  EXPECT_EQ(ini.ReadString("Other", "k", ""), "v");
  TServerInfoList back;
  EXPECT_TRUE(ReadServerList(ini, back));
  EXPECT_EQ(Entries(back), Entries(list));
}

TEST(ServerInfoListTest, LookupsByName) {
  TServerInfoList list;
  list.Add({"Main", "h1", 81});
  list.Add({"Main", "h2", 82});  // the first of equal names wins
  list.Add({"Spare", "h3", 83});
  EXPECT_EQ(list.IndexOfName("Main"), 0);
  EXPECT_EQ(list.IndexOfName("main"), -1);  // case counts
  EXPECT_EQ(list.GetHost("Spare"), "h3");
  EXPECT_EQ(list.GetPort("Spare"), 83);
  EXPECT_EQ(list.GetHost("none"), "");
  EXPECT_EQ(list.GetPort("none"), 23);
  EXPECT_EQ(list.FindByName("none"), nullptr);
  EXPECT_TRUE(list.DeleteByName("Main"));
  // Deleting removed just the first "Main", so the second one now answers.
  EXPECT_EQ(list.GetHost("Main"), "h2");
  EXPECT_FALSE(list.DeleteByName("none"));

  TServerInfoList copy;
  copy.Add({"x", "y", 1});
  copy.Assign(list);
  EXPECT_EQ(Entries(copy), Entries(list));
  // The copy holds two servers here, h2 and h3. Adding it to itself must stop at the original two
  // and give 4.
  copy.AddAll(copy);
  EXPECT_EQ(copy.Count(), 4);
  EXPECT_EQ(copy.Version(), 0);
}

}  // namespace
}  // namespace qa
