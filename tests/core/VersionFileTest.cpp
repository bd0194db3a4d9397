/*
 * Exercises a list of file names and version numbers kept in VersionFile.Ini: loading, lookup,
 * saving, writing one entry, and use from two threads. Each test has its own temporary directory,
 * writes or reads the INI file there, and compares it with what the list reports. Versions that
 * are missing or can't be read come back as -1, and entries leave the list as optional copies, so
 * a bad index gives an empty value.
 */
#include "core/VersionFile.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

class VersionFileTest : public ::testing::Test {
 protected:
  test::TempDir dir_{/*as_program_dir=*/true};  // log lines land here
};

TEST_F(VersionFileTest, MissingFileLoadsEmpty) {
  TVersionFileList list(dir_.path());
  list.Load();
  EXPECT_EQ(list.GetVersion(), -1);
  EXPECT_EQ(list.GetSoundFileName(), "");
  EXPECT_EQ(list.GetLogPicFileName(), "");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetKind(), 2);
  EXPECT_EQ(list.GetName(), "VersionFile.Ini");
}

TEST_F(VersionFileTest, LoadsEntriesInFileOrder) {
  dir_.Write("VersionFile.Ini",
             "[Setting]\nVersion=12\nSoundFileName=s.wav\nLogPicFileName=logo.png\n"
             "[VersionFile]\nb.dat=3\na.dat=x\n c.wav =$10\n");
  TVersionFileList list(dir_.path());
  list.Load();
  EXPECT_EQ(list.GetVersion(), 12);
  EXPECT_EQ(list.GetSoundFileName(), "s.wav");
  EXPECT_EQ(list.GetLogPicFileName(), "logo.png");
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Items(0)->file_name, "b.dat");
  EXPECT_EQ(list.Items(0)->version, 3);
  EXPECT_EQ(list.Items(1)->version, -1);  // not a number
  // The dollar sign marks a hexadecimal number, so $10 is 16; the blanks around the key and before
  // the next line's end do not spoil the entry.
  EXPECT_EQ(list.Items(2)->version, 16);
  EXPECT_FALSE(list.Items(3).has_value());
  EXPECT_FALSE(list.Items(-1).has_value());
}

TEST_F(VersionFileTest, FindIgnoresCaseAndSurroundingBlanks) {
  TVersionFileList list(dir_.path());
  TFileVersionContent e;
  e.file_name = "  Sound/Alarm.WAV ";
  e.version = 4;
  list.Add(e);
  ASSERT_TRUE(list.Find("sound/alarm.wav").has_value());
  EXPECT_EQ(list.Find(" SOUND/ALARM.WAV")->version, 4);
  EXPECT_FALSE(list.Find("alarm.wav").has_value());
  // Changes the entry that matches regardless of case, while the next call adds one for an unknown
  // name; hence two entries, not three.
  list.SetEntryVersion("sound/alarm.wav", 5);
  list.SetEntryVersion("new.dat", 1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Find("Sound/Alarm.wav")->version, 5);
}

TEST_F(VersionFileTest, SaveAfterLoadReproducesEveryEntry) {
  dir_.Write("VersionFile.Ini", "[VersionFile]\n a.dat =7\nb.dat=x\n[Setting]\nVersion=3\n");
  {
    // This list ends with its block, so the checks below see only what Save put into the file.
    TVersionFileList list(dir_.path());
    list.Load();
    list.SetSoundFileName("s.wav");
    list.Save();
  }
  TVersionFileList list(dir_.path());
  list.Load();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Items(0)->file_name, "a.dat");
  EXPECT_EQ(list.Items(0)->version, 7);
  EXPECT_EQ(list.Items(1)->version, -1);
  EXPECT_EQ(list.GetVersion(), 3);
  EXPECT_EQ(list.GetSoundFileName(), "s.wav");
  // The unreadable version x is saved as -1: the entry survives, its original text doesn't.
  EXPECT_EQ(TIniFile(dir_.Sub("VersionFile.Ini")).ReadString("VersionFile", "b.dat", ""), "-1");
}

TEST_F(VersionFileTest, WriteEntryWritesOnlyKnownUsableNames) {
  TVersionFileList list(dir_.path());
  list.SetEntryVersion("ok.dat", 9);
  // An equals sign ends the key in an INI line, so this name couldn't be read back, and WriteEntry
  // leaves it out.
  list.SetEntryVersion("bad=name", 9);
  // The lookup ignores case, but the key is written as spelled in this call, which is why the
  // section lists OK.DAT.
  list.WriteEntry("OK.DAT");
  list.WriteEntry("unknown.dat");
  list.WriteEntry("bad=name");
  TIniFile ini(dir_.Sub("VersionFile.Ini"));
  EXPECT_EQ(ini.ReadSection("VersionFile"), (std::vector<std::string>{"OK.DAT"}));
  EXPECT_EQ(ini.ReadInteger("VersionFile", "ok.dat", 0), 9);
}

TEST_F(VersionFileTest, EntriesAreCopiesThatOutliveAClear) {
  TVersionFileList list(dir_.path());
  TFileVersionContent e;
  e.file_name = "big.dat";
  // Copies of the entry share this constant buffer through the pointer, so a held copy keeps the
  // bytes alive after Clear.
  e.data = std::make_shared<const std::string>(1000, 'x');
  list.Add(e);
  std::optional<TFileVersionContent> held = list.Items(0);
  list.Clear();
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->DataLength(), 1000u);
  EXPECT_EQ(held->file_name, "big.dat");

  // One thread adds and clears while another reads by index.
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) {
      list.Add(e);
      // The list keeps shrinking from at most seven entries to none while the other thread walks
      // it.
      if (i % 7 == 0) list.Clear();
    }
    stop = true;
  });
  size_t seen = 0;
  while (!stop) {
    for (int i = 0; i < list.Count(); ++i) {
      // Count may be stale by the time Items runs, so the index can be out of range and the
      // optional must be tested.
      if (auto item = list.Items(i)) seen += item->DataLength() == 1000 ? 1 : 0;
    }
  }
  writer.join();
  // How many entries were seen depends on scheduling, so the number is reported and not checked.
  SUCCEED() << seen;
}

TEST_F(VersionFileTest, NamesAreCutAt255Characters) {
  TVersionFileList list(dir_.path());
  TFileVersionContent e;
  e.file_name = std::string(300, 'n');
  list.Add(e);
  EXPECT_EQ(list.Items(0)->file_name.size(), 255u);
}

}  // namespace
}  // namespace qa
