/*
 * Checks a settings object that owns one INI file: how it creates and shares its sections, the
 * values it gives when nothing is stored, the permissions of the file, and what its destructor
 * does on disk. The tests build the object over a path in a temporary program folder. They then
 * compare what the getters return with the raw keys read through IniFile(), so that both a value
 * and its stored form are pinned.
 */
#include "core/settings/ConfigFile.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/settings/SyncGroups.h"
#include "core/settings/SystemSections.h"
#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

class ConfigFileTest : public ::testing::Test {
 protected:
  std::string IniPath() const { return dir_.Sub("QaStock.ini"); }
  test::TempDir dir_{/*as_program_dir=*/true};
};

TEST_F(ConfigFileTest, GetterMakesEachSectionOnce) {
  TConfigFile_Sys cfg(IniPath());
  EXPECT_EQ(cfg.SectionCount(), 0u);
  TConfigItem_WLSZ& first = cfg.GetWLSZ();
  EXPECT_EQ(&first, &cfg.GetWLSZ());
  EXPECT_EQ(cfg.SectionCount(), 1u);
  cfg.GetSJBB();
  cfg.GetJSZT();
  cfg.GetJSZT();
  EXPECT_EQ(cfg.SectionCount(), 3u);
  EXPECT_EQ(&first.IniFile(), &cfg.IniFile());
}

TEST_F(ConfigFileTest, AverageLineSearchDays) {
  TConfigFile_Sys cfg(IniPath());
  // Nothing is stored yet, so these are the built-in values: a first argument of 2 and a second
  // argument of 11 both give 0, while (0, 3) gives 20.
  EXPECT_EQ(cfg.GetAverageLineSearchDays(2, 7), 0);
  EXPECT_EQ(cfg.GetAverageLineSearchDays(0, 3), 20);
  EXPECT_EQ(cfg.GetAverageLineSearchDays(1, 1), 5);
  EXPECT_EQ(cfg.GetAverageLineSearchDays(1, 11), 0);
  cfg.SetAverageLineSearchDays(0, 3, 21);
  EXPECT_EQ(cfg.IniFile().ReadString("AverageLineSearch0", "DAY3", ""), "21");
  EXPECT_EQ(cfg.GetAverageLineSearchDays(0, 3), 21);
}

TEST_F(ConfigFileTest, MainFileIsPrivate) {
  TConfigFile_Sys cfg(IniPath());
  cfg.GetXTZT().SetHXX("x");
  struct stat st;
  ASSERT_EQ(stat(IniPath().c_str(), &st), 0);
  // Masking with 0777 drops the file-type bits of st_mode; 0600 is read and write for the owner
  // alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ConfigFileTest, DestroyEmptiesTheCacheFoldersAndWritesSectionsBack) {
  const char* folders[] = {"HISHQ", "DYWQ", "LSAN", "GDDFS", "ZNJG", "ZQTS", "HLD"};
  for (const char* f : folders) dir_.Write(std::string("Temp/") + f + "/a.dat", "x");
  dir_.Write("Temp/LSAN/.hidden", "x");
  dir_.Write("Temp/ZQTS/sub/keep.dat", "x");
  dir_.Write("Temp/Other/keep.dat", "x");
  dir_.Write("STK/ZNJG/keep.dat", "x");
  {
    // The inner scope ends the object's life before the checks, because the emptying of folders
    // happens in its destructor.
    TConfigFile_Sys cfg(IniPath());
    cfg.GetQT().SetGPDMXZRQ(20240105);
  }
  namespace fs = std::filesystem;
  for (const char* f : folders) {
    // ZQTS holds a subfolder, which the clean-up leaves alone, so the folder itself survives and
    // only its direct file a.dat goes.
    if (std::string(f) == "ZQTS") continue;
    EXPECT_FALSE(fs::exists(dir_.Sub(std::string("Temp/") + f))) << f;
  }
  EXPECT_TRUE(fs::exists(dir_.Sub("Temp/ZQTS/sub/keep.dat")));
  EXPECT_FALSE(fs::exists(dir_.Sub("Temp/ZQTS/a.dat")));
  EXPECT_TRUE(fs::exists(dir_.Sub("Temp/Other/keep.dat")));
  EXPECT_TRUE(fs::exists(dir_.Sub("STK/ZNJG/keep.dat")));
  // The stock-list date was written while the INI file was still open.
  TIniFile ini(IniPath());
  EXPECT_EQ(ini.ReadInteger("Setting", "GPDMXZRQ", -1), 20240105);
}

TEST_F(ConfigFileTest, ExchangeGroupsDefaultOn) {
  TConfigFile_Sys cfg(IniPath());
  TConfigItem_GXHSJTB& groups = cfg.GetGXHSJTB();
  for (int g = 0; g < kSyncGroupCount; ++g) EXPECT_TRUE(groups.GetGroupEnabled(g));
  groups.SetGroupEnabled(5, false);
  // Switching group 5 off stores "0" under Whitelist, and group 7, which was never set here, then
  // reads as off too.
  EXPECT_EQ(cfg.IniFile().ReadString("GXHSJTB", "Whitelist", ""), "0");
  EXPECT_FALSE(groups.GetGroupEnabled(5));
  EXPECT_FALSE(groups.GetGroupEnabled(7));
  EXPECT_EQ(SyncGroupCode(3), "XTSZ");
}

}  // namespace
}  // namespace qa
