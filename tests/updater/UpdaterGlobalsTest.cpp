/*
 * Checks the parts the updater is built from, without its window or a network: reading the server
 * list, packing and comparing versions, refusing and mapping file names, and coding the file
 * records. It also covers removing the staging folder and the step at program start in which a new
 * updater takes the old one's place. The tests work on small temporary folders and share no state.
 * Waiting, error boxes and the signature check are passed in as functions, so the start step can
 * be followed without delays or dialogs.
 */
#include "updater/UpdaterGlobals.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/Files.h"
#include "platform/IniFile.h"
#include "tests/support/TempDir.h"
#include "core/VersionNote.h"

namespace qa::updater {
namespace {

using test::TempDir;

// Keys are taken three at a time as name, host and port. A triple with an empty name, an empty
// host or a port that is no number is dropped, and the ones after it keep their places.
TEST(UpdaterServersTest, LoadServersTakesKeyTriplesByPosition) {
  struct Case {
    const char* what;
    const char* servers;  // the [Servers] lines
    std::vector<TServer> expected;
  };
  // In the third case the key names are misleading on purpose: "port=1" comes first and so gives
  // the name "1", and "host=3" comes third and gives port 3.
  const std::vector<Case> cases = {
      {"seven keys: two servers, the seventh ignored",
       "a=主站\nb=10.0.0.1\nc=23\nd=备用\ne=10.0.0.2\nf=24\ng=x\n",
       {{"主站", "10.0.0.1", 23}, {"备用", "10.0.0.2", 24}}},
      {"a port that is no number skips its triple only",
       "n1=A\nh1=h.a\np1=port\nn2=B\nh2=h.b\np2=99\n",
       {{"B", "h.b", 99}}},
      {"keys count by position, not by name",
       "port=1\nname=2\nhost=3\n",
       {{"1", "2", 3}}},
      {"an empty name or host skips the triple",
       "n1=\nh1=h\np1=1\nn2=X\nh2=\np2=2\n",
       {}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("QaStock.ini", std::string("[Servers]\n") + c.servers);
    TIniFile ini(dir.Sub("QaStock.ini"));
    EXPECT_EQ(LoadServers(ini), c.expected) << c.what;
  }
}

TEST(UpdaterServersTest, NoServerKeyGivesTheBuiltInServerWithItsHostSetting) {
  TempDir dir;
  {
    // The file does not exist, which has the same effect as a [Servers] section without keys: the
    // built-in server is used.
    TIniFile ini(dir.Sub("none.ini"));
    const std::vector<TServer> s = LoadServers(ini);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0], (TServer{"澜岳主站", kBuiltInHostDefault, 23}));
  }
  // UpdateHost replaces the host of the built-in server; its name and port 23 stay.
  dir.Write("QaStock.ini", "[Servers]\n[Update]\nUpdateHost=update.example.net\n");
  TIniFile ini(dir.Sub("QaStock.ini"));
  EXPECT_EQ(LoadServers(ini), (std::vector<TServer>{{"澜岳主站", "update.example.net", 23}}));
  EXPECT_EQ(FindServerName(LoadServers(ini), "update.example.net"), "澜岳主站");
  // The host is compared with regard to case, and one that is not in the list gives an empty name.
  EXPECT_EQ(FindServerName(LoadServers(ini), "Update.example.net"), "");
}

TEST(UpdaterVersionTest, PackingIsUnsignedWithSpillingParts) {
  struct Case {
    TVersionParts parts;
    uint32_t packed;
    const char* dotted;
  };
  const std::vector<Case> cases = {
      {{1, 2, 3, 4}, 0x01020304u, "1.2.3.4"},
      {{0, 0, 0, 0}, 0u, "0.0.0.0"},
      {{5, 0, 1, 10}, 0x0500010Au, "5.0.1.10"},
      {{255, 255, 255, 255}, 0xFFFFFFFFu, "255.255.255.255"},
      {{0, 0, 1, 256}, 0x00000200u, "0.0.1.256"},      // the build spills into the release
      {{0, 300, 0, 0}, 300u << 16, "0.300.0.0"},
      {{65535, 0, 0, 0}, 0xFF000000u, "65535.0.0.0"},  // the top bits wrap
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackVersion(c.parts), c.packed) << c.dotted;
    EXPECT_EQ(DottedVersion(c.parts), c.dotted);
    TVersionParts back{};
    EXPECT_TRUE(ParseDottedVersion(c.dotted, back));
    EXPECT_EQ(back, c.parts);
  }
  TVersionParts p{};
  // Exactly four numbers are needed, each within 16 bits: 65535 was accepted above and 70000 is
  // refused.
  for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "1..3.4", "a.b.c.d", "1.2.3.70000"}) {
    EXPECT_FALSE(ParseDottedVersion(bad, p)) << bad;
  }
}

// -1 means no version and needs its own treatment, because as an unsigned number it would be the
// highest of all. Other values compare unsigned: 0x80000000 is negative as int32_t and still newer
// than 0x7FFFFFFF.
TEST(UpdaterVersionTest, NoneIsOlderThanAnyVersionAndHighBitsCompareUnsigned) {
  EXPECT_FALSE(VersionAtLeast(-1, 0));
  EXPECT_TRUE(VersionAtLeast(-1, -1));
  EXPECT_TRUE(VersionAtLeast(0, -1));
  EXPECT_TRUE(VersionAtLeast(static_cast<int32_t>(0x80000000u), 0x7FFFFFFF));
  EXPECT_FALSE(VersionAtLeast(0x01000000, static_cast<int32_t>(0x81000000u)));
}

TEST(UpdaterVersionTest, TheNoteIsReadFromTheFileWithoutRunningIt) {
  TempDir dir;
  const std::string copy = dir.Sub("QaStock.exe");
  {
    // The running test is itself an ELF file with a version note. It is copied because a running
    // program cannot be opened for writing. The braces close both streams, so the copy is complete
    // before it is read.
    std::ifstream in("/proc/self/exe", std::ios::binary);
    std::ofstream out(copy, std::ios::binary);
    out << in.rdbuf();
  }
  TVersionParts parts{};
  ASSERT_TRUE(ReadVersionNote(copy, parts));
  ASSERT_TRUE(StampVersionNote(copy, {5, 0, 1, 10}));
  std::string dotted;
  EXPECT_EQ(TUpdaterGlobals::GetPackedFileVersion(copy, &dotted), 0x0500010A);
  EXPECT_EQ(dotted, "5.0.1.10");
  // No file, no ELF file, an ELF file cut short: 0.0.0.0.
  dir.Write("text.exe", "MZ not ours");
  // 200 bytes keep the ELF mark at the start but not the contents its headers point to, so the
  // reader has to check its bounds and not just the mark.
  std::string cut(200, '\0');
  {
    std::ifstream in(copy, std::ios::binary);
    in.read(cut.data(), static_cast<std::streamsize>(cut.size()));
  }
  dir.Write("cut.exe", cut);
  for (const char* name : {"missing.exe", "text.exe", "cut.exe"}) {
    EXPECT_EQ(TUpdaterGlobals::GetPackedFileVersion(dir.Sub(name), &dotted), 0) << name;
    EXPECT_EQ(dotted, "0.0.0.0") << name;
    EXPECT_FALSE(StampVersionNote(dir.Sub(name), {1, 1, 1, 1})) << name;
  }
}

// Backslashes and slashes both separate parts, and the result uses slashes. A name is refused when
// a part is empty, "." or "..", which covers leading, doubled and trailing separators, or when it
// starts with a drive.
TEST(UpdaterNamesTest, OnlyRelativeNamesInsideTheFolderPass) {
  struct Case {
    const char* name;
    const char* expected;  // nullptr: refused
  };
  const std::vector<Case> cases = {
      {"QaStock2.exe", "QaStock2.exe"},
      {"Voice\\alert.wav", "Voice/alert.wav"},
      {"Voice/a/b.wav", "Voice/a/b.wav"},
      {"..\\x", nullptr},
      {"../x", nullptr},
      {"Voice\\..\\..\\x", nullptr},
      {"C:\\x", nullptr},
      {"/etc/passwd", nullptr},
      {"\\x", nullptr},
      {"", nullptr},
      {".", nullptr},
      {"a\\\\b", nullptr},
      {"a\\.\\b", nullptr},
      {"a\\", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> got = SafeRelativeName(c.name);
    if (c.expected == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.name;
    } else {
      // The substitute text makes a name refused by mistake show up as a plain mismatch instead of
      // throwing.
      EXPECT_EQ(got.value_or("<refused>"), c.expected) << c.name;
    }
  }
  // The length is given because the literal would otherwise end at the zero byte. System calls
  // would stop there too and open another name than the one checked.
  EXPECT_FALSE(SafeRelativeName(std::string("a\0b", 3)).has_value());
}

TEST(UpdaterNamesTest, StagedAndInstalledPlaces) {
  struct Case {
    const char* name;
    const char* staged;     // relative to the program folder "P"
    const char* installed;  // "" for the updater
  };
  // The two program names match without regard to case. The updater and its signature are staged
  // beside the program, not in Update, and have no installed name because the hand-over puts them
  // in place.
  const std::vector<Case> cases = {
      {"QaStock2.exe", "P/Update/QaStock.exe", "QaStock.exe"},
      {"qastock2.EXE", "P/Update/QaStock.exe", "QaStock.exe"},
      {"QaStock2.exe.sig", "P/Update/QaStock.exe.sig", "QaStock.exe.sig"},
      {"QaUpdate.Exe", "P/QaUpdate$.exe", ""},
      {"qaupdate.exe", "P/QaUpdate$.exe", ""},
      {"QaUpdate.Exe.sig", "P/QaUpdate$.exe.sig", ""},
      {"Voice/alert.wav", "P/Update/Voice/alert.wav", "Voice/alert.wav"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StagedPath("P", "P/Update", c.name), c.staged) << c.name;
    EXPECT_EQ(InstalledName(c.name), c.installed) << c.name;
  }
  // Blanks around the name are dropped before it is matched.
  EXPECT_EQ(ShownName(" QaStock2.exe "), "QaStock.exe");
  EXPECT_EQ(ShownName("Help.txt"), "Help.txt");
}

// The name fills the first 255 bytes and is padded with blanks; the version follows with its
// lowest byte first, so 0x01020304 puts 0x04 at offset 255. "QaStock2.exe" has 12 letters, which
// makes byte 12 the first blank.
TEST(UpdaterFilesTest, RecordsPadWithBlanksAndLocalVersionsComeInFileOrder) {
  TFileVersionRecord r{"QaStock2.exe", 0x01020304};
  uint8_t bytes[TFileVersionRecord::kSize];
  r.EncodeTo(bytes);
  EXPECT_EQ(bytes[12], ' ');
  EXPECT_EQ(bytes[254], ' ');
  EXPECT_EQ(bytes[255], 0x04);
  EXPECT_EQ(TFileVersionRecord::DecodeFrom(bytes).name, "QaStock2.exe");
  EXPECT_EQ(TFileVersionRecord::DecodeFrom(bytes).version, 0x01020304);
  std::fill(bytes, bytes + 255, ' ');
  EXPECT_EQ(TFileVersionRecord::DecodeFrom(bytes).name, "");

  TempDir dir;
  // The entries are out of alphabetical order to show that the file's order is kept. A version
  // that is no number, as in a.txt=x, is read as -1, the same as none.
  dir.Write("QaUpdate.ini", "[Setting]\nVersion=7\n[Files]\nb.txt=3\na.txt=x\nQaStock2.exe=9\n");
  TUpdaterGlobals g(dir.path());
  g.Load();
  EXPECT_EQ(g.local_version, 7);
  ASSERT_EQ(g.local_files.size(), 3u);
  EXPECT_EQ(g.local_files[0].name, "b.txt");
  EXPECT_EQ(g.local_files[1].version, -1);
  EXPECT_EQ(g.local_files[2].version, 9);
  // Load makes the staging folder when it is missing. There is no main program in this folder, so
  // its version reads as 0.0.0.0.
  EXPECT_TRUE(DirectoryExists(dir.Sub("Update")));
  EXPECT_EQ(g.main_version, 0);
  EXPECT_EQ(g.main_version_text, "0.0.0.0");
  EXPECT_FALSE(g.downloaded);
}

TEST(UpdaterFolderTest, DeleteUpdateFolderRemovesReadOnlyEntries) {
  TempDir dir;
  dir.Write("Update/Voice/a.wav", "a");
  dir.Write("Update/b.txt", "b");
  ASSERT_EQ(::chmod(dir.Sub("Update/b.txt").c_str(), 0444), 0);
  // A folder without write permission does not let its entries be removed, so the removal has to
  // restore that permission first.
  ASSERT_EQ(::chmod(dir.Sub("Update/Voice").c_str(), 0555), 0);
  std::string why;
  EXPECT_TRUE(DeleteUpdateFolder(dir.Sub("Update"), &why)) << why;
  EXPECT_FALSE(DirectoryExists(dir.Sub("Update")));
  EXPECT_TRUE(DeleteUpdateFolder(dir.Sub("Update"), &why)) << "a missing folder is no failure";
  // A staging folder that is a link goes as a link; what it points at stays.
  dir.Write("precious/keep.txt", "keep");
  // Following the link would empty a folder outside the staging area. The link itself must go and
  // keep.txt must stay.
  ASSERT_EQ(::symlink(dir.Sub("precious").c_str(), dir.Sub("Update").c_str()), 0);
  EXPECT_TRUE(DeleteUpdateFolder(dir.Sub("Update"), &why)) << why;
  EXPECT_EQ(dir.Read("precious/keep.txt"), "keep");
  EXPECT_FALSE(FileExists(dir.Sub("Update")) || DirectoryExists(dir.Sub("Update")));
}

// Under the temporary name, in whatever case, StartUpdater copies itself to QaUpdate.exe and
// returns false, so the program ends. Under the final name it clears away a leftover copy and
// returns true to go on.
TEST(UpdaterStartTest, TheTemporaryNameHandsOverAndEnds) {
  struct Case {
    const char* own;
    bool runs;
  };
  for (const Case& c : {Case{"QaUpdate$.exe", false}, Case{"qaupdate$.EXE", false}, Case{"QaUpdate.exe", true}}) {
    TempDir dir;
    dir.Write(c.own, "new updater");
    if (c.runs) dir.Write("QaUpdate$.exe", "left over");
    dir.Write(std::string(c.own) + ".sig", "sig");
    std::vector<int64_t> waits;
    int boxes = 0;
    TStartEnv env;
    env.folder = dir.path();
    env.own_path = dir.Sub(c.own);
    // Notes the time asked for instead of sleeping. The hand-over asks for one wait of 2000 ms,
    // and the ordinary start for none.
    env.wait = [&](int64_t ms) { waits.push_back(ms); };
    env.error_box = [&](const std::string&, const std::string&) { ++boxes; };
    env.check = [](const std::string& path, std::string& bytes) { return ReadWholeFile(path, bytes); };
    EXPECT_EQ(StartUpdater(env), c.runs) << c.own;
    EXPECT_EQ(boxes, 0);
    if (c.runs) {
      EXPECT_FALSE(FileExists(dir.Sub("QaUpdate$.exe"))) << "the leftover is removed";
      EXPECT_TRUE(waits.empty());
    } else {
      EXPECT_EQ(waits, std::vector<int64_t>{2000});
      EXPECT_EQ(dir.Read("QaUpdate.exe"), "new updater");
      EXPECT_EQ(dir.Read("QaUpdate.exe.sig"), "sig");
      EXPECT_FALSE(FileExists(dir.Sub(std::string(c.own) + ".sig"))) << "the staged signature goes with the move";
      struct stat st {};
      ASSERT_EQ(::stat(dir.Sub("QaUpdate.exe").c_str(), &st), 0);
      // The copy was written as a plain test file, so the hand-over has to set the executable mode
      // itself.
      EXPECT_EQ(st.st_mode & 0777, 0755u);
    }
  }
}

// The hand-over box only for a copy that could not be put in place; a copy
// that the main program's start put in place already has nothing left to do.
TEST(UpdaterStartTest, OnlyAFailedHandOverShowsTheBox) {
  struct Case {
    const char* what;
    bool staged;       // the running copy is still there as "QaUpdate$.exe"
    bool passes;       // it passes the check
    bool blocked;      // "QaUpdate.exe" cannot be replaced (a folder holds its name)
    bool box;
  };
  const Case cases[] = {
      {"swapped already by the main program", false, true, false, false},
      {"refused by the check", true, false, false, true},
      {"the target cannot be replaced", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("QaUpdate.exe", c.staged ? "old updater" : "new updater");
    if (c.staged) dir.Write("QaUpdate$.exe", "new updater");
    if (c.blocked) {
      ASSERT_TRUE(DeleteFileAt(dir.Sub("QaUpdate.exe")));
      // The inner folder makes the obstacle a folder with contents, which a file cannot replace.
      ASSERT_TRUE(ForceDirectories(dir.Sub("QaUpdate.exe/x")));
    }
    std::vector<std::string> boxes;
    TStartEnv env;
    env.folder = dir.path();
    env.own_path = dir.Sub("QaUpdate$.exe");
    env.wait = [](int64_t) {};
    env.error_box = [&](const std::string& t, const std::string& caption) { boxes.push_back(caption + ":" + t); };
    // Fills in the bytes even when it refuses them, so the refusal comes from the result and not
    // from a failed read.
    env.check = [&](const std::string& path, std::string& bytes) { return ReadWholeFile(path, bytes) && c.passes; };
    EXPECT_FALSE(StartUpdater(env));
    EXPECT_EQ(boxes, c.box ? std::vector<std::string>{"升级错误:升级失败，请重启计算机后重新升级或直接从网上升级。"}
                           : std::vector<std::string>{});
    // In the blocked case QaUpdate.exe is a folder, so there are no contents to compare.
    if (!c.blocked) {
      EXPECT_EQ(dir.Read("QaUpdate.exe"), c.passes ? "new updater" : "old updater");
    }
    EXPECT_EQ(FileExists(dir.Sub("QaUpdate$.exe")), c.box) << "a copy not put in place is kept";
  }
}

}  // namespace
}  // namespace qa::updater
