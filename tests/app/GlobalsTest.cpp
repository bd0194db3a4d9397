// The program's global start-up in a temporary program folder.
#include "app/Globals.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/Features.h"
#include "app/MyStocks.h"
#include "core/Stock.h"
#include "core/StockListRecords.h"
#include "core/StockManager.h"
#include "core/settings/ConfigFile.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "quote/DywqStatLists.h"
#include "quote/GlobalAccessors.h"
#include "quote/ServerInfoList.h"
#include "quote/StockServiceThread.h"
#include "tests/platform/gfx/GuiFixture.h"
#include "tests/support/TempDir.h"

namespace qa::app {
namespace {

// Runs the whole start-up against a temporary folder and checks the files it writes, the settings
// and lists it loads and what it tells the user. A test first puts its input files in the folder,
// then calls Init, which collects report lines and message boxes in the fixture. The results are
// read through global accessors, so they are shared by the whole process and have to be cleared
// between tests.
class GlobalsTest : public test::GuiTest {
 protected:
  GlobalsTest() { GetStockManager().ClearStocks(); }
  ~GlobalsTest() override {
    // The application's globals go before the configuration, the same order as between two starts
    // in the service thread test. The stock lists are then emptied by hand so that the next test
    // starts with none.
    FreeApplicationGlobals();
    FreeGlobalConfigs();
    MyStocks().clear();
    CurrentStockList().clear();
    GetStockManager().ClearStocks();
  }
  // The callbacks capture the fixture, and lines_ and boxes_ are not cleared here, so a test that
  // starts twice sees the output of both starts. The service thread is made only on request.
  bool Init(bool thread = false) {
    TGlobalsEnv env;
    env.report = [this](std::string_view line) { lines_.emplace_back(line); };
    env.box = [this](const std::string& text, const std::string& caption) { boxes_.push_back(caption + "|" + text); };
    env.make_service_thread = thread;
    return InitApplicationGlobals(env);
  }
  // Compares whole lines, so both the key and the value must match exactly.
  bool Reported(const std::string& line) const {
    for (const std::string& l : lines_) {
      if (l == line) return true;
    }
    return false;
  }
  // Without this file the start-up shows the stock-list box, as the empty-folder test expects. The
  // numeric code loses leading zeros, which is why 1 is paired with the text "000001".
  void WriteStockList() {
    std::string list;
    ByteWriter w(list);
    RStockCodeRecord::Make(600000, "600000", "浦发银行").EncodeTo(w);
    RStockCodeRecord::Make(1, "000001", "平安银行").EncodeTo(w);
    dir_.Write("StockCode.dat", list);
  }
  test::TempDir dir_{true};
  std::vector<std::string> lines_;
  std::vector<std::string> boxes_;
};

TEST_F(GlobalsTest, FirstStartInAnEmptyFolder) {
  ASSERT_TRUE(Init());
  // The folders, the stock-list box, the built-in servers written.
  for (const char* f : {"Data", "History", "STK", "DAY"}) EXPECT_TRUE(DirectoryExists(dir_.Sub(f))) << f;
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], std::string(kProgramTitle) + "|" + kStockListBrokenText);
  TIniFile ini(dir_.Sub("QaStock.ini"));
  // Twelve keys are four servers with a name, an IP and a port each. Numbering starts at 0, so
  // Server3 is the last.
  ASSERT_EQ(ini.ReadSection("Servers").size(), 12u);
  EXPECT_EQ(ini.ReadString("Servers", "Server3", ""), "备用服务器");
  EXPECT_EQ(ini.ReadInteger("Servers", "Port0", 0), 23);
  EXPECT_EQ(CurrentServerName(), kDefaultServerName);
  // The defaults of the start-up settings.
  const TStartupSettings& s = StartupSettings();
  EXPECT_TRUE(s.disconnect_auto_connect);
  EXPECT_EQ(s.user_id, "");
  EXPECT_FALSE(s.time_remind);
  EXPECT_TRUE(s.display_license);
  EXPECT_EQ(s.draw_cross_mode, 1);
  EXPECT_EQ(s.kline_number, 100);
  EXPECT_EQ(s.custom_period, 10);
  EXPECT_TRUE(s.hint_sound);
  EXPECT_EQ(s.updater_version, -1);
  // The statistics are not installed: version -1, written.
  EXPECT_EQ(LevelStatVersion(), -1);
  // The fallback "none" tells a missing key from a stored -1.
  EXPECT_EQ(ini.ReadString("Setting", "HighLowDataVersion", "none"), "-1");
  EXPECT_TRUE(FileExists(dir_.Sub("GridStyle.Xml")));
  EXPECT_EQ(GridStyleIndexAtStart(), 0);
  // The settings file is private; the report names each value.
  struct stat st {};
  ASSERT_EQ(stat(dir_.Sub("QaStock.ini").c_str(), &st), 0);
  // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(Reported("ServerName=华北云服务器"));
  EXPECT_TRUE(Reported("KLineNumber=100"));
  EXPECT_TRUE(Reported("HighLowDataVersion=-1"));
}

TEST_F(GlobalsTest, TheLevelStatisticsGoWithTheRestAtTheEnd) {
  ASSERT_TRUE(Init());
  // The reference is taken before the globals are freed and read afterwards, so freeing has to
  // empty this object and not destroy it.
  TItemList_DYWQ_GLTJ& stats = GetDywqStatList();
  RSignalRecord_DYWQ_GLTJ_N rec;
  rec.Level = 3;
  stats.FindByKind(kDywqStatKindHigh)->Put(rec);
  stats.FindByKind(kDywqStatKindLow)->Put(rec);
  // Version 7 differs from the -1 of a fresh start, so finding -1 afterwards proves a reset.
  stats.SetDataVersion(7);
  FreeApplicationGlobals();
  EXPECT_EQ(stats.FindByKind(kDywqStatKindHigh)->Count(), 0);
  EXPECT_EQ(stats.FindByKind(kDywqStatKindLow)->Count(), 0);
  EXPECT_EQ(stats.DataVersion(), -1);
  EXPECT_EQ(stats.FindByKind(kDywqStatKindHigh)->DataVersion(), -1);
  EXPECT_EQ(LevelStatVersion(), -1);
}

TEST_F(GlobalsTest, StoredValuesAreReadAndNamesMatchWithoutCase) {
  // The on/off values are the opposite of the first-start defaults, so a setting that was not read
  // would show. Others are out of range on purpose: 500 lines become 300, a period of 1 becomes 2,
  // and style index 99 falls back to 0.
  dir_.Write("QaStock.Ini",
             "[Server]\nServerName=甲\nTimeRemind=1\nDisconnectAutoConnect=0\nUserID=u1\n"
             "[Setting]\nKLineNumber=500\nCustomPeriod=1\nDrawCrossMode=0\nDisplayLicense=0\nHintSound=0\n"
             "GridStyleIndex=99\n"
             "[Servers]\nServer0=甲\nIP0=127.0.0.1\nPort0=70000\nServer1=乙\nIP1=127.0.0.2\nPort1=8000\n");
  dir_.Write("qaupdate.ini", "[Setting]\nVersion=7\n");
  // With a readable stock list no box appears, and the codes in MyStock.dat have stocks to refer
  // to.
  WriteStockList();
  dir_.Write("MyStock.dat", "600000\r\n000001\r\n");
  ASSERT_TRUE(Init());
  EXPECT_TRUE(boxes_.empty());
  // Written canonically from now on.
  EXPECT_TRUE(FileExists(dir_.Sub("QaStock.ini")));
  EXPECT_FALSE(FileExists(dir_.Sub("QaStock.Ini")));
  EXPECT_TRUE(FileExists(dir_.Sub("QaUpdate.ini")));
  EXPECT_FALSE(FileExists(dir_.Sub("qaupdate.ini")));
  const TStartupSettings& s = StartupSettings();
  // The chosen name stays even though this server's own entry is dropped from the list for its
  // port.
  EXPECT_EQ(CurrentServerName(), "甲");
  EXPECT_TRUE(s.time_remind);
  EXPECT_FALSE(s.disconnect_auto_connect);
  EXPECT_EQ(s.user_id, "u1");
  EXPECT_EQ(s.kline_number, 300);
  EXPECT_EQ(s.custom_period, 2);
  EXPECT_EQ(s.draw_cross_mode, 0);
  EXPECT_FALSE(s.display_license);
  EXPECT_FALSE(s.hint_sound);
  EXPECT_EQ(s.updater_version, 7);
  EXPECT_EQ(GridStyleIndexAtStart(), 0);
  // Port 70000 drops the first server; the stored list is kept as it is.
  ASSERT_EQ(GetServerInfoList().Count(), 1);
  // The remaining server moves to index 0, although the file stores it as Server1.
  EXPECT_EQ(GetServerInfoList().Items(0)->Name, "乙");
  // The lists: the current one starts as the my-stock list.
  ASSERT_EQ(MyStocks().size(), 2u);
  EXPECT_EQ(MyStocks()[0]->CodeText(), "600000");
  EXPECT_EQ(CurrentStockList(), MyStocks());
}

TEST_F(GlobalsTest, KeysWrittenThroughBothHandlesSurvive) {
  ASSERT_TRUE(Init());
  ASSERT_NE(MainIniFile(), nullptr);
  // The writes alternate between the two handles. If either one wrote back a stale copy of the
  // file, the third write would lose ViaStore, or the second would lose ViaMain.
  MainIniFile()->WriteString("Setting", "ViaMain", "1");
  GetSysConfig().IniFile().WriteString("Setting", "ViaStore", "2");
  MainIniFile()->WriteString("Setting", "ViaMainAgain", "3");
  EXPECT_EQ(GetSysConfig().IniFile().ReadString("Setting", "ViaMain", ""), "1");
  EXPECT_EQ(MainIniFile()->ReadString("Setting", "ViaStore", ""), "2");
  // A new handle reads the file itself, so this checks what reached the disk and not what the
  // other handles remember.
  TIniFile fresh(dir_.Sub("QaStock.ini"));
  EXPECT_EQ(fresh.ReadString("Setting", "ViaMain", ""), "1");
  EXPECT_EQ(fresh.ReadString("Setting", "ViaStore", ""), "2");
  EXPECT_EQ(fresh.ReadString("Setting", "ViaMainAgain", ""), "3");
}

TEST_F(GlobalsTest, TheServiceThreadGetsTheCurrentServersAddress) {
  struct Case {
    // The first name is a built-in server and gives that entry's host. The second matches no
    // server: the thread still gets the name and port 23, but an empty host.
    const char* name;
    std::string host;
  } cases[] = {{"华东云服务器", BuiltInServers()[1].Host}, {"没有的服务器", ""}};
  for (const Case& c : cases) {
    // Replaces the whole file, including anything the previous pass stored in it, so each start
    // sees just a server name.
    dir_.Write("QaStock.ini", std::string("[Server]\nServerName=") + c.name + "\n");
    ASSERT_TRUE(Init(true));
    ASSERT_NE(ServiceThread(), nullptr);
    EXPECT_EQ(ServiceThread()->ServerName(), c.name);
    EXPECT_EQ(ServiceThread()->Host(), c.host);
    EXPECT_EQ(ServiceThread()->Port(), 23);
    FreeApplicationGlobals();
    // The configuration has to go too, or the next pass could keep the server name read in this
    // one.
    FreeGlobalConfigs();
    EXPECT_EQ(ServiceThread(), nullptr);
  }
}

}  // namespace
}  // namespace qa::app
