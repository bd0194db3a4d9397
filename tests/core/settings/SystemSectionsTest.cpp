/*
 * Tests the system sections of QaStock.ini through TConfigFile_Sys, which hands out an item object
 * for each section. Every test gets its own temporary program folder and compares what the items
 * return with what cfg.IniFile() or the file holds; this shows which values are cached, which are
 * written at once and which wait until the config object is destroyed. The inner scopes matter for
 * that reason: they end one config object before the file is read or opened again. Further tests
 * cover the parsing of stored lists, the export and import of exchange records, and the password,
 * which is stored sealed with a key kept in a file of its own.
 */
#include "core/settings/SystemSections.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include <gtest/gtest.h>

#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Secret.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// The folder is created anew for each test, so no ini, key or stock list file carries over from
// one test to the next.
class SystemSectionsTest : public ::testing::Test {
 protected:
  std::string IniPath() const { return dir_.Sub("QaStock.ini"); }
  std::string IniText() const { return dir_.Read("QaStock.ini"); }
  // A "StockCode.dat" last written at 20:00 market time (12:00 UTC) of the day.
  void WriteStockCodeFile(int y, int m, int d) {
    const std::string path = dir_.Write("StockCode.dat", "codes");
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = 12;
    // timegm reads the fields as UTC, so the machine's time zone cannot move the file to another
    // day; mktime would.
    const timespec t{timegm(&tm), 0};
    const timespec times[2] = {t, t};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  test::TempDir dir_{/*as_program_dir=*/true};
};

// The date read is the earlier of the stored one and the file's: 20240401 against a file of
// 20240310 gives 20240310. Without the file, or with nothing stored, it is 0.
TEST_F(SystemSectionsTest, StockListDateNeverLaterThanTheStockListFile) {
  struct Case {
    const char* name;
    bool has_file;
    int32_t stored;  // -1: not stored
    int32_t expected;
  } cases[] = {
      {"no file", false, 20240101, 0},
      {"file older than stored", true, 20240401, 20240310},
      {"stored older than file", true, 20240201, 20240201},
      {"nothing stored", true, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are removed so that a case does not start with the dates left by the one before.
    std::remove(dir_.Sub("StockCode.dat").c_str());
    std::remove(IniPath().c_str());
    if (c.has_file) WriteStockCodeFile(2024, 3, 10);
    if (c.stored >= 0) TIniFile(IniPath()).WriteInteger("Setting", "GPDMXZRQ", c.stored);
    {
      TConfigFile_Sys cfg(IniPath());
      EXPECT_EQ(cfg.GetQT().GetGPDMXZRQ(), c.expected);
    }
    // Read after cfg is gone, since its end writes the date back. The default -1 tells a written 0
    // from a missing key, as in the case with nothing stored.
    EXPECT_EQ(TIniFile(IniPath()).ReadInteger("Setting", "GPDMXZRQ", -1), c.expected);
  }
  // A new stock list during the run is what gets written back.
  {
    // The last case left 0 in the ini and a stock list file of 20240310. The later 20240615 is
    // kept as set: the limit by the file's date is not applied to it on writing.
    TConfigFile_Sys cfg(IniPath());
    cfg.GetQT().SetGPDMXZRQ(20240615);
    EXPECT_EQ(cfg.IniFile().ReadInteger("Setting", "GPDMXZRQ", -1), 0);  // not before the end
  }
  EXPECT_EQ(TIniFile(IniPath()).ReadInteger("Setting", "GPDMXZRQ", -1), 20240615);
}

TEST_F(SystemSectionsTest, CachedSwitchesAreReadOnceAndWrittenAtOnce) {
  TIniFile(IniPath()).WriteBool("Setting", "DJDP", false);
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_QT& qt = cfg.GetQT();
  EXPECT_FALSE(qt.GetDJDP());
  cfg.IniFile().WriteBool("Setting", "DJDP", true);  // not seen: cached
  EXPECT_FALSE(qt.GetDJDP());
  // The cached value is already false while the ini holds true, so the "0" below shows that the
  // setter writes without comparing with its cache.
  qt.SetDJDP(false);
  EXPECT_EQ(cfg.IniFile().ReadString("Setting", "DJDP", ""), "0");
  EXPECT_TRUE(cfg.GetZDX().GetTSMG());
  TConfigItem_SJGXSZ& sj = cfg.GetSJGXSZ();
  EXPECT_TRUE(sj.GetGPSJBQ());
  EXPECT_EQ(sj.GetGPSJXZ(), 1);
  sj.SetGPSJXZ(3);
  EXPECT_EQ(cfg.IniFile().ReadInteger("Setting", "GPSJXZ", 0), 3);
}

TEST_F(SystemSectionsTest, PlainKeysAndDefaults) {
  TConfigFile_Sys cfg(IniPath());
  // Versions not stored yet read -1, which keeps them apart from a stored version 0.
  EXPECT_EQ(cfg.GetSJBB().GetStockF10DataVersion(), -1);
  EXPECT_EQ(cfg.GetSJBB().GetHighLowDataVersion(), -1);
  cfg.GetSJBB().SetHighLowDataVersion(7);
  EXPECT_EQ(cfg.GetSJBB().GetHighLowDataVersion(), 7);
  TConfigItem_XTZT& xt = cfg.GetXTZT();
  EXPECT_FALSE(xt.GetSCLD() || xt.GetXZZKZZ() || xt.GetZXGLD() || xt.GetZDZQ_GDD_FS());
  EXPECT_TRUE(xt.GetSTKZX());
  xt.SetZXGLD(true);
  EXPECT_TRUE(xt.GetZXGLD());
  EXPECT_EQ(cfg.GetDYWQ_GLTJ().GetCalcThread(), 2);
  EXPECT_EQ(cfg.GetDYWQ_GLTJ().GetCalcDate(), 0);
  EXPECT_TRUE(cfg.GetWLSZ().GetAutoConnect());
}

TEST_F(SystemSectionsTest, SimulatedBarEntries) {
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_MNSJ& mnsj = cfg.GetMNSJ();
  // One entry of 10 days with value 0 stands in whenever no usable entry is stored or defaults are
  // asked for.
  const std::vector<RDataRecords_MNSJ> def{{10, 0, 0.0}};
  EXPECT_EQ(mnsj.GetEntries(false), def);  // empty section

  TIniFile& ini = cfg.IniFile();
  ini.WriteInteger("MNSJ", "Count", 9);
  for (int i = 0; i < 9; ++i) {
    ini.WriteInteger("MNSJ", "Days" + std::to_string(i), i + 1);
    ini.WriteFloat("MNSJ", "Value" + std::to_string(i), i * 0.5);
  }
  auto entries = mnsj.GetEntries(false);
  ASSERT_EQ(entries.size(), 5u);  // a count above 5 counts as 5
  // Index 4 was written as Days4 = 5 and Value4 = 4 * 0.5 = 2.0.
  EXPECT_EQ(entries[4], (RDataRecords_MNSJ{5, 0, 2.0}));
  EXPECT_EQ(mnsj.GetEntries(true), def);  // defaults asked for

  ini.WriteInteger("MNSJ", "Count", 2);
  // An entry of 0 days is dropped, not replaced. Value1 is still 0.5 from the loop above, so {5,
  // 0, 0.5} alone is left.
  ini.WriteInteger("MNSJ", "Days0", 0);
  ini.WriteInteger("MNSJ", "Days1", 5);
  EXPECT_EQ(mnsj.GetEntries(false), (std::vector<RDataRecords_MNSJ>{{5, 0, 0.5}}));
  // A negative count is treated like an empty section.
  ini.WriteInteger("MNSJ", "Count", -3);
  EXPECT_EQ(mnsj.GetEntries(false), def);

  mnsj.SetEntries({{20, 0, 1.25}, {30, 0, -2.0}});
  EXPECT_EQ(mnsj.GetEntries(false), (std::vector<RDataRecords_MNSJ>{{20, 0, 1.25}, {30, 0, -2.0}}));
  EXPECT_EQ(ini.ReadInteger("MNSJ", "Days8", 0), 9);  // older keys stay, unread
}

// An item is time, kind, minutes and text, split at the first three commas; items are parted by
// semicolons. An unusable item is dropped without harm to its neighbours, so the last case keeps 2
// of 3.
TEST_F(SystemSectionsTest, CalculationStateItemsParsing) {
  struct Case {
    const char* text;
    size_t count;
  } cases[] = {
      {"", 0},
      {"09:30:00,1,0,abc", 0},           // lag 0
      {"09:30:00,1,2", 0},               // three fields
      {"09:30:00,1,2,", 0},              // empty text
      {"bad,1,2,abc", 0},                // time unreadable
      {"00:00:00,1,2,abc", 0},           // time 0
      {"09:30:00,x,2,abc", 1},           // kind not a number: 0
      {"09:30:00,1,2,abc;bad;10:00,3,4,d", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TConfigItem_JSZT::ParseItems(c.text).size(), c.count) << c.text;
  }
  const auto items = TConfigItem_JSZT::ParseItems("09:30:00,7,2,138,139;10:00,3,4,d");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].kind, 7);
  EXPECT_EQ(items[0].minutes, 2);
  EXPECT_EQ(items[0].text, "138,139");  // the text keeps its commas
  // Times are written back with seconds, so "10:00" becomes "10:00:00" and the text may differ
  // from the input while the items stay equal.
  EXPECT_EQ(TConfigItem_JSZT::FormatItems(items), "09:30:00,7,2,138,139;10:00:00,3,4,d");
  EXPECT_EQ(TConfigItem_JSZT::ParseItems(TConfigItem_JSZT::FormatItems(items)), items);
}

TEST_F(SystemSectionsTest, CalculationStateSectionCachesAndTaskStates) {
  {
    TConfigFile_Sys cfg(IniPath());
    TConfigItem_JSZT& js = cfg.GetJSZT();
    EXPECT_FALSE(js.GetState());
    EXPECT_EQ(js.GetCheckTime(), 0);
    js.SetState(true);
    // Times count in days, so the added 0.5 is noon.
    js.SetCheckTime(conv::EncodeDate(2024, 5, 6) + 0.5);
    js.SetItems(TConfigItem_JSZT::ParseItems("09:30:00,1,2,abc"));
    EXPECT_EQ(cfg.IniFile().ReadString("QAJSZT", "CheckTime", ""), "2024-05-06 12:00:00");
  }
  // A second config object on the same file, so the values below come from the ini and not from
  // the first object's caches.
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_JSZT& js = cfg.GetJSZT();
  EXPECT_TRUE(js.GetState());
  EXPECT_DOUBLE_EQ(js.GetCheckTime(), conv::EncodeDate(2024, 5, 6) + 0.5);
  ASSERT_EQ(js.GetItems().size(), 1u);
  EXPECT_EQ(js.GetItems()[0].text, "abc");

  // The stored text is "value2,state". Each part is read by itself: an unreadable or missing one
  // gives 0 and leaves the other as it is.
  struct Case {
    const char* stored;
    int32_t value2;
    uint8_t state;
  } cases[] = {{"5", 0, 0}, {"7,3", 7, 3}, {"x,3", 0, 3}, {"7,y", 7, 0}, {"", 0, 0}};
  for (const Case& c : cases) {
    cfg.IniFile().WriteString("QAJSZT", "Calculate", c.stored);
    // Asked again after each write to the ini, so task states, unlike the switches above, must not
    // be cached.
    const RDataRecords_JSZT r = js.GetTaskState(2);
    RDataRecords_JSZT expected{};
    expected.kind = 2;
    expected.value2 = c.value2;
    expected.state = c.state;
    EXPECT_EQ(r, expected) << c.stored;
  }
  RDataRecords_JSZT r{};
  r.kind = 0;
  r.value2 = 1530;
  r.state = 4;
  // The kind is not part of the stored text; it picks the key, "FyStat" for 0 and "Calculate" for
  // 2.
  js.SetTaskState(0, r);
  EXPECT_EQ(cfg.IniFile().ReadString("QAJSZT", "FyStat", ""), "1530,4");
  EXPECT_EQ(js.GetTaskState(0).value2, 1530);

  // Starts at a value no lookup here returns, so the 2 below must have been set by the call.
  uint8_t kind = 99;
  EXPECT_TRUE(TConfigItem_JSZT::FindTaskByName("收盘计算", kind));
  EXPECT_EQ(kind, 2);
  EXPECT_TRUE(TConfigItem_JSZT::FindTaskByName("diduB", kind));
  EXPECT_FALSE(TConfigItem_JSZT::FindTaskByName("DIDUB", kind));  // case counts
  // 130 is accepted and 131 refused, so this pair marks the upper limit of the kinds; a valid kind
  // is also handed out through the second argument.
  EXPECT_TRUE(TConfigItem_JSZT::IsValidTaskKind(130, kind));
  EXPECT_EQ(kind, 130);
  EXPECT_FALSE(TConfigItem_JSZT::IsValidTaskKind(131, kind));
  EXPECT_FALSE(TConfigItem_JSZT::IsValidTaskKind(-1, kind));
}

// Four switches are turned off and three come back on.
TEST_F(SystemSectionsTest, NetworkResetKeepsDisconnectAutoConnect) {
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_WLSZ& net = cfg.GetWLSZ();
  net.SetAutoConnect(false);
  net.SetDisconnectAutoConnect(false);
  net.SetIsAutoOpenWebPage(false);
  net.SetAutoShowMessage(false);
  net.Reset();
  EXPECT_TRUE(net.GetAutoConnect());
  EXPECT_TRUE(net.GetIsAutoOpenWebPage());
  EXPECT_TRUE(net.GetAutoShowMessage());
  EXPECT_FALSE(net.GetDisconnectAutoConnect());
  // The reset leaves no key behind, so the true read above is the getter's default and not a
  // stored value.
  EXPECT_FALSE(cfg.IniFile().ValueExists("Server", "AutoConnect"));
}

TEST_F(SystemSectionsTest, ExchangeExportImportRoundTrip) {
  TSyncRecords first;
  {
    TConfigFile_Sys cfg(IniPath());
    cfg.GetWLSZ().SetIsAutoOpenWebPage(false);
    cfg.GetSJGXSZ().SetGPSJXZ(255);
    cfg.GetSJGXSZ().SetGPSJBQ(false);
    TSyncRecords part;
    cfg.GetWLSZ().ExportSync(part);
    first = part;
    // The array still holds the network records here. The export replaces them instead of
    // appending, or the total below would exceed five.
    cfg.GetSJGXSZ().ExportSync(part);
    first.insert(first.end(), part.begin(), part.end());
  }
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(SyncRecordSection(first[0]), "XTSZ");
  EXPECT_EQ(SyncRecordKey(first[1]), "IsAutoOpenWebPage");
  EXPECT_EQ(SyncRecordValue(first[1]), "0");
  EXPECT_EQ(SyncRecordKey(first[3]), "GPSJXZ");
  EXPECT_EQ(SyncRecordValue(first[3]), "$FF");

  // A second folder with an empty ini, so whatever is exported from it again must have come in
  // through the import.
  test::TempDir other(/*as_program_dir=*/true);
  TConfigFile_Sys cfg(other.Sub("QaStock.ini"));
  cfg.GetWLSZ().ImportSync(first);
  cfg.GetSJGXSZ().ImportSync(first);
  TSyncRecords again, part;
  cfg.GetWLSZ().ExportSync(again);
  cfg.GetSJGXSZ().ExportSync(part);
  again.insert(again.end(), part.begin(), part.end());
  // Comparing the encoded bytes covers names, values, order and zero filling in one step.
  EXPECT_EQ(EncodeSyncRecords(again), EncodeSyncRecords(first));
  EXPECT_EQ(cfg.IniFile().ReadInteger("Setting", "GPSJXZ", 0), 255);
}

// An empty array leaves the ini untouched, while a single record is enough to have the section's
// exchanged keys written.
TEST_F(SystemSectionsTest, ImportOfEmptyOrPartialArrays) {
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_WLSZ& net = cfg.GetWLSZ();
  net.ImportSync({});
  EXPECT_FALSE(cfg.IniFile().SectionExists("Server"));  // nothing written
  TSyncRecords partial;
  AddSyncBoolSetting(partial, "XTSZ", "AutoShowMessage", false);
  net.ImportSync(partial);
  // The keys the records lack are written with their current (default) values.
  EXPECT_EQ(cfg.IniFile().ReadString("Server", "AutoConnect", ""), "1");
  EXPECT_EQ(cfg.IniFile().ReadString("Setting", "IsAutoOpenWebPage", ""), "1");
  EXPECT_FALSE(net.GetAutoShowMessage());
  // This switch takes no part in the exchange, so an import must not create its key.
  EXPECT_FALSE(cfg.IniFile().ValueExists("Server", "DisconnectAutoConnect"));
}

TEST_F(SystemSectionsTest, PasswordIsStoredSealedAndNeverInClear) {
  const std::string secret = "S3cret-Pa55";
  {
    TConfigFile_Sys cfg(IniPath());
    cfg.GetZH().SetUserID("trader");
    cfg.GetZH().SetPassword(secret);
    EXPECT_EQ(cfg.GetZH().GetPassword(), secret);
  }
  // The search runs over the raw file text, as the getter would return the password opened and
  // hide a clear copy.
  EXPECT_EQ(IniText().find(secret), std::string::npos);
  EXPECT_NE(IniText().find("Password=enc1:"), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(dir_.Sub("QaStock.key").c_str(), &st), 0);
  // Key file and ini must be readable and writable by their owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  ASSERT_EQ(stat(IniPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  TConfigFile_Sys cfg(IniPath());
  EXPECT_EQ(cfg.GetZH().GetPassword(), secret);
  EXPECT_EQ(cfg.GetZH().GetUserID(), "trader");
  cfg.GetZH().SetPassword("");
  // An empty password is stored as an empty value, not sealed; the default "?" shows that the key
  // is still there.
  EXPECT_EQ(cfg.IniFile().ReadString("Server", "Password", "?"), "");
}

TEST_F(SystemSectionsTest, PlainPasswordOfAnOldFileIsAcceptedAndSealedOnSave) {
  dir_.Write("QaStock.ini", "[Server]\nUserID=u\nPassword=oldplain\n");
  TConfigFile_Sys cfg(IniPath());
  EXPECT_EQ(cfg.GetZH().GetPassword(), "oldplain");
  // Saving the very value just read must still leave it sealed in the file.
  cfg.GetZH().SetPassword(cfg.GetZH().GetPassword());
  EXPECT_EQ(IniText().find("oldplain"), std::string::npos);
  EXPECT_EQ(cfg.GetZH().GetPassword(), "oldplain");
}

// A password written in clear by hand is sealed when the file is first
// loaded, not only when it is saved again.
TEST_F(SystemSectionsTest, PlainPasswordIsSealedOnTheFirstLoad) {
  dir_.Write("QaStock.ini", "[Server]\nUserID=u\nPassword=handwritten\n");
  {
    TConfigFile_Sys cfg(IniPath());
    (void)cfg.GetZH();
    // Checked while cfg is still open: the sealing reaches the disk without a setter call and
    // without waiting for the object's end.
    EXPECT_EQ(IniText().find("handwritten"), std::string::npos);
    EXPECT_NE(IniText().find("Password=enc1:"), std::string::npos);
    EXPECT_EQ(cfg.GetZH().GetPassword(), "handwritten");
  }
  // An empty or already sealed value is left as it is.
  const std::string sealed = IniText();
  TConfigFile_Sys again(IniPath());
  (void)again.GetZH();
  // The whole text is compared, so sealing a sealed value again or rewriting the file would show.
  EXPECT_EQ(IniText(), sealed);
}

// A sealed password whose key is gone cannot be opened: it is unavailable
// (to be entered again), and opening it never makes a new key.
TEST_F(SystemSectionsTest, UnopenablePasswordIsUnavailableAndMakesNoKey) {
  TConfigFile_Sys cfg(IniPath());
  EXPECT_FALSE(cfg.GetZH().PasswordUnavailable());  // none stored
  cfg.GetZH().SetPassword("Secret1");
  EXPECT_FALSE(cfg.GetZH().PasswordUnavailable());
  // The same config object is used on, so the key has to be looked up in its file at each opening
  // and not remembered.
  ASSERT_EQ(std::remove(dir_.Sub("QaStock.key").c_str()), 0);
  EXPECT_TRUE(cfg.GetZH().PasswordUnavailable());
  // An unopenable password reads empty just like one that was not set; PasswordUnavailable is what
  // tells the two apart.
  EXPECT_EQ(cfg.GetZH().GetPassword(), "");
  EXPECT_FALSE(FileExists(dir_.Sub("QaStock.key")));
  // A new password makes a new key.
  cfg.GetZH().SetPassword("Secret2");
  EXPECT_FALSE(cfg.GetZH().PasswordUnavailable());
  EXPECT_EQ(cfg.GetZH().GetPassword(), "Secret2");
}

TEST_F(SystemSectionsTest, DamagedSealedPasswordReadsEmptyAndLogsNoSecret) {
  const std::string secret = "TopSecret99";
  TConfigFile_Sys cfg(IniPath());
  cfg.GetZH().SetPassword(secret);
  // Another install's key: the stored value no longer opens.
  std::remove(dir_.Sub("QaStock.key").c_str());
  EXPECT_EQ(cfg.GetZH().GetPassword(), "");
  // The prefix is right but the rest cannot be decoded, a different failure from the lost key
  // above.
  cfg.IniFile().WriteString("Server", "Password", "enc1:not base64!");
  EXPECT_EQ(cfg.GetZH().GetPassword(), "");
  std::string log;
  ASSERT_TRUE(ReadWholeFile(ProgramLogPath(), log));
  // The log has to mention the trouble, yet hold neither the clear password nor the sealed value.
  EXPECT_NE(log.find("password"), std::string::npos);
  EXPECT_EQ(log.find(secret), std::string::npos);
  EXPECT_EQ(log.find("enc1:"), std::string::npos);
}

}  // namespace
}  // namespace qa
