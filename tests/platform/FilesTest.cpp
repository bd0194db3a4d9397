/*
 * Checks the platform file layer from the bottom up: mask and path rules first, then folder
 * queries, locked record files, whole-file replacement and the removal of leftover temporary
 * files. Tests that touch the disk work inside a test::TempDir, so paths under it can be built and
 * compared exactly. The LockedFile tests also share a fixture with a fake clock, which turns retry
 * waits into exact millisecond counts and lets a test prove that nothing waited at all. The
 * program folder, the working directory and QA_HOME belong to the whole process, so the test that
 * changes them puts them back.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// The span borrows the characters, so the text must outlive its use; string literals do. The
// length comes from the string_view, so no terminating zero is included: "Z" gives one byte.
std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Every entry of a folder, hidden ones included.
std::vector<std::string> AllEntries(const std::string& dir) {
  // Directory iteration has no defined order, so the names are sorted to make exact comparison
  // with an expected list possible. ListFiles leaves out names that start with a dot, which is why
  // leftover temporary files are looked for with this helper instead.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// ---- names and paths --------------------------------------------------------

TEST(MatchesMaskTest, WindowsRules) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  // In "abcabd" against "*abd" the star first tries to match nothing: "ab" fits, then 'c' fails
  // against 'd'. The matcher must return to the star and let it take "abc", after which "abd" fits
  // at index 3. A mask has to cover the whole name, and an empty mask does not match "x".
  const Case cases[] = {
      {"600000.day", "*.day", true},
      {"600000.DAY", "*.day", true},       // case ignored
      {"600000.day", "*.DAY", true},
      {"600000.day.bak", "*.day", false},
      {"600000.dayx", "*.day", false},
      {"README", "*.*", true},             // no dot, still matched
      {"a.b.c", "*.*", true},
      {"", "*", true},
      {"anything", "*", true},
      {"a.dat", "?.dat", true},
      {"ab.dat", "?.dat", false},
      {".dat", "?.dat", false},
      {"data", "data.*", true},            // trailing ".*" matches no extension
      {"data.txt", "data.*", true},
      {"database", "data.*", false},
      {"SH600000.txt", "sh*.TXT", true},
      {"SZ000001.txt", "sh*.txt", false},
      {"abcabd", "*abd", true},            // backtracking past a false start
      {"aXbXc", "a*b*c", true},
      {"aXbX", "a*b*c", false},
      {"abc", "abc", true},
      {"abc", "ab", false},
      {"ab", "abc", false},
      {"x", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " vs " << c.mask;
  }
}

TEST(PathTest, JoinPath) {
  struct Case {
    const char* a;
    const char* b;
    const char* joined;
  };
  // Backslashes become slashes and separators at the seam shrink to one, while a trailing
  // separator of the second part stays. An empty first part adds no separator, since a leading
  // slash would turn the relative "Temp/x.dat" into an absolute path.
  const Case cases[] = {
      {"/home/qa", "STK", "/home/qa/STK"},
      {"/home/qa/", "STK", "/home/qa/STK"},
      {"/home/qa//", "/STK", "/home/qa/STK"},
      {"/home/qa", "STK\\day\\600000.day", "/home/qa/STK/day/600000.day"},
      {"C:\\qa\\", "\\Temp\\", "C:/qa/Temp/"},
      {"/", "etc", "/etc"},
      {"", "Temp\\x.dat", "Temp/x.dat"},
      {"Data\\", "", "Data/"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << '"' << c.a << "\" + \"" << c.b << '"';
  }
}

TEST(PathTest, PartsOfAPath) {
  struct Case {
    const char* path;
    const char* name;
    const char* dir;
    const char* ext;
    const char* as_log;
  };
  // A dot in a folder name starts no extension, so "/qa.d/README" has none and gets ".log"
  // appended. Only the last dot counts: "a.tar.gz" becomes "a.tar.log". ExtractFileDir turns
  // backslashes into slashes, but ChangeFileExt leaves the rest of the path as it was written. The
  // folder of "/x" stays "/" rather than becoming empty.
  const Case cases[] = {
      {"/qa/QaStock.exe", "QaStock.exe", "/qa", ".exe", "/qa/QaStock.log"},
      {"STK\\day\\600000.day", "600000.day", "STK/day", ".day", "STK\\day\\600000.log"},
      {"/qa.d/README", "README", "/qa.d", "", "/qa.d/README.log"},
      {"a.tar.gz", "a.tar.gz", "", ".gz", "a.tar.log"},
      {"/x", "x", "/", "", "/x.log"},
      {"Temp/", "", "Temp", "", "Temp/.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFileDir(c.path), c.dir);
    EXPECT_EQ(ExtractFileExt(c.path), c.ext);
    EXPECT_EQ(ChangeFileExt(c.path, ".log"), c.as_log);
  }
}

TEST(PathTest, ProgramPathAndName) {
  // With true the program folder reads back as this temporary folder, without a SetProgramDir call
  // in the test.
  test::TempDir dir(true);
  EXPECT_EQ(ProgramDir(), dir.path());
  EXPECT_EQ(ProgramPath("Data\\SysKS.dat"), dir.path() + "/Data/SysKS.dat");
  // An absolute path comes back unchanged instead of being put under the program folder.
  EXPECT_EQ(ProgramPath("/etc/hosts"), "/etc/hosts");
  EXPECT_EQ(ProgramFileName(), "QaStock.exe");
  EXPECT_EQ(ChangeFileExt(ProgramFileName(), ".log"), "QaStock.log");
}

TEST(PathTest, InitProgramDirFromEnvironmentOrExecutable) {
  test::TempDir dir;
  // InitProgramDir changes both the program folder and the working directory, so both are saved
  // before the first call.
  const std::string old_dir = ProgramDir();
  const std::string old_cwd = std::filesystem::current_path().string();
  const char* old_home = std::getenv("QA_HOME");
  // Copied at once, because the pointer from getenv may no longer be valid after setenv or
  // unsetenv.
  const std::string saved_home = old_home != nullptr ? old_home : "";

  setenv("QA_HOME", (dir.path() + "/home/").c_str(), 1);  // missing: created
  EXPECT_EQ(InitProgramDir("QaStock.exe"), dir.path() + "/home");
  EXPECT_EQ(ProgramDir(), dir.path() + "/home");
  EXPECT_EQ(std::filesystem::current_path().string(), dir.path() + "/home");

  unsetenv("QA_HOME");
  // Without QA_HOME the folder of the running executable is used. The link /proc/self/exe gives
  // the expected value independently, and the argument "ignored" has no influence on the result.
  const std::string exe_dir = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  EXPECT_EQ(InitProgramDir("ignored"), exe_dir);
  EXPECT_EQ(std::filesystem::current_path().string(), exe_dir);

  // If QA_HOME was not set at the start, the unsetenv above already left it that way. The checks
  // are EXPECT rather than ASSERT, so a failed one still reaches these restoring lines.
  if (old_home != nullptr) setenv("QA_HOME", saved_home.c_str(), 1);
  std::filesystem::current_path(old_cwd);
  SetProgramDir(old_dir);
}

// ---- simple queries and folders -------------------------------------------

TEST(FileOpsTest, ExistsSizeDeleteRename) {
  test::TempDir dir;
  const std::string f = dir.Write("a/b.dat", "12345");
  EXPECT_TRUE(FileExists(f));
  EXPECT_FALSE(FileExists(dir.Sub("a")));
  EXPECT_TRUE(DirectoryExists(dir.Sub("a")));
  EXPECT_FALSE(DirectoryExists(f));
  EXPECT_EQ(FileSize(f), 5);
  // A missing file gives -1, which keeps it apart from an empty file of size 0.
  EXPECT_EQ(FileSize(dir.Sub("missing")), -1);

  EXPECT_TRUE(RenameFileAt(f, dir.Sub("a/c.dat")));
  EXPECT_FALSE(FileExists(f));
  EXPECT_TRUE(DeleteFileAt(dir.Sub("a/c.dat")));
  EXPECT_TRUE(DeleteFileAt(dir.Sub("a/c.dat")));  // already gone counts as done
  EXPECT_FALSE(DeleteFileAt(dir.Sub("a")));       // a folder is not a file

  EXPECT_TRUE(ForceDirectories(dir.Sub("x\\y\\z")));
  EXPECT_TRUE(DirectoryExists(dir.Sub("x/y/z")));
  dir.Write("x/y/z/f", "1");
  EXPECT_TRUE(RemoveDirectoryTree(dir.Sub("x")));
  EXPECT_FALSE(DirectoryExists(dir.Sub("x")));
  EXPECT_FALSE(ForceDirectories(""));
}

TEST(FileOpsTest, ListFilesSortedFilesOnly) {
  test::TempDir dir;
  for (const char* name : {"b.dat", "a.dat", "C.DAT", "c.txt", "README", ".hidden.dat"}) dir.Write(name, "x");
  // This folder's name fits "*.dat", so its absence from the lists below shows that folders are
  // filtered out by kind and not by name.
  ForceDirectories(dir.Sub("sub.dat"));

  // Matching ignores case but sorting does not: 'C' has a lower byte value than 'a', so "C.DAT"
  // comes first.
  EXPECT_EQ(ListFiles(dir.path(), "*.dat"), (std::vector<std::string>{"C.DAT", "a.dat", "b.dat"}));
  EXPECT_EQ(ListFiles(dir.path(), "*.*"),
            (std::vector<std::string>{"C.DAT", "README", "a.dat", "b.dat", "c.txt"}));
  EXPECT_TRUE(ListFiles(dir.Sub("missing"), "*.*").empty());
}

TEST(FileOpsTest, FindCaseInsensitive) {
  test::TempDir dir;
  dir.Write("StockCode.dat", "x");
  EXPECT_EQ(FindCaseInsensitive(dir.path(), "STOCKCODE.DAT"), dir.path() + "/StockCode.dat");
  EXPECT_EQ(FindCaseInsensitive(dir.path(), "StockCode.dat"), dir.path() + "/StockCode.dat");
  // With no match the requested name is joined to the folder as given, so the caller gets a usable
  // path either way. The same holds when the folder itself is missing.
  EXPECT_EQ(FindCaseInsensitive(dir.path(), "Other.dat"), dir.path() + "/Other.dat");
  EXPECT_EQ(FindCaseInsensitive(dir.Sub("missing"), "a"), dir.path() + "/missing/a");
}

TEST(FileOpsTest, FileAgeIsMarketTime) {
  test::TempDir dir;
  const std::string f = dir.Write("t.dat", "x");
  // 2024-01-01 00:00:00 UTC is 08:00 market time.
  const timespec times[2] = {{1704067200, 0}, {1704067200, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
  // The result is a day number with the time as a fraction. 1704067200 s is 19723 days after
  // 1970-01-01, whose day number is 25569, giving 45292; eight hours add 8/24. The tolerance of
  // 1e-9 day is below a tenth of a millisecond.
  EXPECT_NEAR(FileAge(f), 45292.0 + 8.0 / 24, 1e-9);
  EXPECT_EQ(FileAge(dir.Sub("missing")), 0);
}

TEST(FileOpsTest, SetPrivateMode) {
  test::TempDir dir;
  const std::string f = dir.Write("QaStock.ini", "[a]");
  ASSERT_TRUE(SetPrivateMode(f));
  struct stat st;
  ASSERT_EQ(stat(f.c_str(), &st), 0);
  // st_mode also carries the file type, so the mask keeps just the permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(SetPrivateMode(dir.Sub("missing")));
}

// ---- record files -----------------------------------------------------------

class LockedFileTest : public ::testing::Test {
 protected:
  // Must be declared before scoped_, which refers to it: members are built in this order and
  // destroyed in reverse. The steady time starts at 1000 ms, the base of the sums in the tests.
  FakeClock clock_{45292.5, 1000};
  ScopedClock scoped_{clock_};
  test::TempDir dir_;
};

TEST_F(LockedFileTest, RetriesOnTheClockThenFails) {
  const std::string path = dir_.Write("600000.day", "0123456789");
  LockedFile writer;
  ASSERT_TRUE(writer.Open(path, OpenMode::kReadWrite));

  // Held exclusively by another descriptor: 21 attempts, 20 waits of 50 ms.
  LockedFile reader;
  // Both opens happen in one process, so the lock has to belong to the open file and not to the
  // process. Classic per-process fcntl locks would let this second open succeed.
  EXPECT_FALSE(reader.Open(path, OpenMode::kRead));
  EXPECT_FALSE(reader.is_open());
  EXPECT_FALSE(reader.error().empty());
  EXPECT_EQ(clock_.SteadyMs(), 1000 + 20 * 50);

  // kCreate must not empty a file that someone else holds.
  LockedFile creator;
  EXPECT_FALSE(creator.Open(path, OpenMode::kCreate, RetryPolicy{3, 10}));
  // Waits fall between attempts, with none after the last: three attempts make two waits of 10 ms,
  // moving the clock from 2000 to 2020.
  EXPECT_EQ(clock_.SteadyMs(), 1000 + 20 * 50 + 2 * 10);
  // The ten bytes survive because emptying the file has to come after the lock is won, not as part
  // of opening it.
  EXPECT_EQ(FileSize(path), 10);

  writer.Close();
  EXPECT_TRUE(reader.Open(path, OpenMode::kRead));
  EXPECT_EQ(clock_.SteadyMs(), 1000 + 20 * 50 + 2 * 10);  // first attempt, no wait
}

TEST_F(LockedFileTest, SharedReadersExcludeWriters) {
  const std::string path = dir_.Write("a.dat", "abc");
  LockedFile r1, r2, w;
  ASSERT_TRUE(r1.Open(path, OpenMode::kRead));
  ASSERT_TRUE(r2.Open(path, OpenMode::kRead));
  // Appending needs the file exclusively, so two shared readers block it. Two attempts make one
  // wait, from 1000 to 1050 ms.
  EXPECT_FALSE(w.Open(path, OpenMode::kAppend, RetryPolicy{2, 50}));
  EXPECT_EQ(clock_.SteadyMs(), 1050);
  r1.Close();
  r2.Close();
  EXPECT_TRUE(w.Open(path, OpenMode::kAppend));
}

TEST_F(LockedFileTest, MissingFileFailsAtOnce) {
  LockedFile f;
  // Retrying is for a lock held elsewhere. A missing file or an empty path is a final answer, so
  // the clock stays at 1000.
  EXPECT_FALSE(f.Open(dir_.Sub("missing.day"), OpenMode::kRead));
  EXPECT_FALSE(f.Open(dir_.Sub("missing.day"), OpenMode::kReadWrite));
  EXPECT_FALSE(f.Open("", OpenMode::kCreate));
  EXPECT_EQ(clock_.SteadyMs(), 1000);
}

TEST_F(LockedFileTest, ReadWriteSeekAndShortRead) {
  const std::string path = dir_.Sub("new/folder/rec.dat");
  LockedFile f;
  ASSERT_TRUE(f.Open(path, OpenMode::kCreate));  // folders created
  ASSERT_TRUE(f.WriteAll(Bytes("0123456789")));
  EXPECT_EQ(f.Size(), 10);
  // Offsets count from the start of the file. The write left the position at 10, so without this
  // seek there would be nothing to read.
  ASSERT_TRUE(f.Seek(4));
  uint8_t buf[16] = {};
  ASSERT_TRUE(f.ReadExact(std::span<uint8_t>(buf, 3)));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "456");

  ASSERT_TRUE(f.Seek(6));
  // Four bytes remain after offset 6, fewer than the 16 asked for. ReadExact treats that as a
  // failure, while ReadSome below returns the count it got, then 0 at the end of the file and -1
  // on a closed one.
  EXPECT_FALSE(f.ReadExact(std::span<uint8_t>(buf, 16)));
  EXPECT_NE(f.error().find("short read"), std::string::npos);
  // Set again explicitly, so that the check does not depend on where the failed read left the
  // position.
  ASSERT_TRUE(f.Seek(8));
  EXPECT_EQ(f.ReadSome(std::span<uint8_t>(buf, 16)), 2);
  EXPECT_EQ(f.ReadSome(std::span<uint8_t>(buf, 16)), 0);
  EXPECT_FALSE(f.Seek(-1));

  ASSERT_TRUE(f.Truncate(3));
  EXPECT_EQ(f.Size(), 3);
  EXPECT_TRUE(f.Sync());
  f.Close();
  EXPECT_FALSE(f.WriteAll(Bytes("x")));
  EXPECT_EQ(f.ReadSome(std::span<uint8_t>(buf, 1)), -1);
  EXPECT_EQ(f.Size(), -1);

  // kCreate empties an existing file; kAppend writes at its end.
  ASSERT_TRUE(f.Open(path, OpenMode::kCreate));
  EXPECT_EQ(f.Size(), 0);
  ASSERT_TRUE(f.WriteAll(Bytes("ab")));
  // The move hands over the open file, leaving the source closed. The new owner must then be
  // closed before the appends below, so that the file is no longer held when they open it.
  LockedFile moved(std::move(f));
  EXPECT_FALSE(f.is_open());
  ASSERT_TRUE(moved.is_open());
  moved.Close();
  ASSERT_TRUE(AppendToFile(path, "cd"));
  ASSERT_TRUE(AppendToFile(dir_.Sub("other/DownDate.txt"), "line\n"));
  std::string all;
  ASSERT_TRUE(ReadWholeFile(path, all));
  EXPECT_EQ(all, "abcd");
  EXPECT_EQ(dir_.Read("other/DownDate.txt"), "line\n");
  // The string still holds "abcd" here, so the next check shows that a failed read clears it
  // instead of leaving old content.
  EXPECT_FALSE(ReadWholeFile(dir_.Sub("missing"), all));
  EXPECT_TRUE(all.empty());
}

TEST_F(LockedFileTest, OffsetsBeyondFourGigabytes) {
  const std::string path = dir_.Sub("big.dat");
  LockedFile f;
  ASSERT_TRUE(f.Open(path, OpenMode::kCreate));
  // The cast comes before the shift because 5 << 30 does not fit a 32-bit int. The offset is
  // 5368709127; cut to 32 bits it would wrap to 1073741831, and the size check would show it.
  const int64_t far = (int64_t{5} << 30) + 7;  // sparse: takes no disk space
  ASSERT_TRUE(f.Seek(far));
  ASSERT_TRUE(f.WriteAll(Bytes("Z")));
  EXPECT_EQ(f.Size(), far + 1);
  ASSERT_TRUE(f.Seek(far));
  uint8_t b = 0;
  ASSERT_TRUE(f.ReadExact(std::span<uint8_t>(&b, 1)));
  EXPECT_EQ(b, 'Z');
}

// ---- atomic replacement ---------------------------------------------------------

TEST_F(LockedFileTest, ReplaceFileAtomic) {
  const std::string path = dir_.Sub("Data/Blocks/SysKS.dat");
  ASSERT_TRUE(ReplaceFileAtomic(path, "first version"));  // folders created
  EXPECT_EQ(dir_.Read("Data/Blocks/SysKS.dat"), "first version");

  // A reader that holds the old file keeps reading it whole.
  LockedFile reader;
  ASSERT_TRUE(reader.Open(path, OpenMode::kRead));
  const std::string bigger(100000, 'n');
  // The new content takes over the name through a different file, while the open reader stays
  // attached to the old one. Writing in place would change the bytes under the reader.
  ASSERT_TRUE(ReplaceFileAtomic(path, bigger));
  std::string old(13, '\0');
  ASSERT_TRUE(reader.ReadExact(std::span<uint8_t>(reinterpret_cast<uint8_t*>(old.data()), old.size())));
  EXPECT_EQ(old, "first version");
  EXPECT_EQ(reader.Size(), 13);
  EXPECT_EQ(dir_.Read("Data/Blocks/SysKS.dat"), bigger);

  // No temporary file left behind, hidden or not.
  EXPECT_EQ(AllEntries(dir_.Sub("Data/Blocks")), (std::vector<std::string>{"SysKS.dat"}));
  EXPECT_EQ(clock_.SteadyMs(), 1000);  // never waited for the reader
}

TEST_F(LockedFileTest, ReplaceKeepsPrivateModeAndFailsCleanly) {
  const std::string path = dir_.Write("QaStock.ini", "password=old");
  ASSERT_TRUE(SetPrivateMode(path));
  // The new file takes over the mode of the one it replaces; otherwise each rewrite would undo
  // SetPrivateMode.
  ASSERT_TRUE(ReplaceFileAtomic(path, std::string_view("password=new")));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A folder in the way of the target: false, nothing left behind.
  ForceDirectories(dir_.Sub("busy/target"));
  // A file cannot be renamed over a folder, so the failure comes when the new copy already exists
  // and has to be removed again.
  EXPECT_FALSE(ReplaceFileAtomic(dir_.Sub("busy/target"), std::string_view("x")));
  EXPECT_EQ(AllEntries(dir_.Sub("busy")), (std::vector<std::string>{"target"}));
  EXPECT_FALSE(ReplaceFileAtomic("", std::string_view("x")));
}

// A private file (the settings with the account) is never readable by
// others, not even while its new copy is written; failures say why.
TEST_F(LockedFileTest, ReplaceCheckedPrivateFilesAndCauses) {
  const std::string path = dir_.Write("QaStock.ini", "Password=old");
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);  // a hand-made file
  std::string error;
  // The private flag overrides the 0644 of the existing file, where a plain replacement would
  // carry the old mode over. The call after it covers a target that does not exist yet.
  ASSERT_TRUE(ReplaceFileChecked(path, Bytes("Password=enc1:x"), error, /*private_file=*/true));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(ReplaceFileChecked(dir_.Sub("new.ini"), Bytes("x"), error, true));
  ASSERT_EQ(stat(dir_.Sub("new.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  struct Case {
    const char* name;
    const char* target;
    const char* cause;
  };
  // Two obstacles that fail at different stages: here the parent folder cannot be created, and in
  // the next setup the temporary file can be written but not renamed onto the target. Each cause
  // is searched for as a part of the error text.
  dir_.Write("STK/RX", "a file where a folder belongs");
  ForceDirectories(dir_.Sub("STK2/RX/600000.org"));
  const Case cases[] = {
      {"file in place of the folder", "STK/RX/600000.org", "a file of that name is in the way"},
      {"folder in place of the file", "STK2/RX/600000.org", "rename"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ReplaceFileChecked(dir_.Sub(c.target), Bytes("x"), error));
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
  }
  EXPECT_EQ(AllEntries(dir_.Sub("STK2/RX")), (std::vector<std::string>{"600000.org"}));
}

// Only regular files are opened: a FIFO (or a folder) where a record file
// belongs fails at once in every mode instead of blocking the reader.
TEST_F(LockedFileTest, NonRegularFilesAreRefusedAtOnce) {
  const std::string fifo = dir_.Sub("StockCode.dat");
  // Nobody opens the other end, so an ordinary blocking open for reading would hang the test here
  // instead of failing it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ForceDirectories(dir_.Sub("folder.dat"));
  for (const std::string& path : {fifo, dir_.Sub("folder.dat")}) {
    for (OpenMode mode : {OpenMode::kRead, OpenMode::kReadWrite, OpenMode::kAppend, OpenMode::kCreate}) {
      SCOPED_TRACE(path + " mode " + std::to_string(static_cast<int>(mode)));
      LockedFile f;
      EXPECT_FALSE(f.Open(path, mode));
      EXPECT_FALSE(f.error().empty());
    }
  }
  std::string out;
  EXPECT_FALSE(ReadWholeFile(fifo, out));
  EXPECT_EQ(clock_.SteadyMs(), 1000);  // no retries either
}

// ---- temporary files of rewrites ------------------------------------------------

// The id of a process that has ended.
int64_t EndedProcess() {
  const pid_t child = fork();
  // _exit skips the exit handlers and buffered output that the child inherited from the test
  // program.
  if (child == 0) _exit(0);
  int status = 0;
  // Waiting also reaps the child. Until then it would remain as a zombie that still occupies its
  // process id, and so could pass for a running process.
  waitpid(child, &status, 0);
  return child;
}

TEST(TempFileTest, NamesCarryTheirProcess) {
  EXPECT_EQ(OwnTempFileProcess(OwnTempFileName("QaStock.ini")), getpid());
  EXPECT_TRUE(OwnTempFileName("a").starts_with(".a.tmp"));
  // A name counts when it is a dot, a non-empty file name, ".tmp", digits, "_" and digits up to
  // the very end; the first digits are the process id. Everything else gives 0, as in "..tmp12_3",
  // where the file name is empty, or ".x.tmp12_3b", where a letter follows the last digits.
  const std::pair<const char*, int64_t> names[] = {
      {".QaStock.ini.tmp123_4", 123}, {".600000.org.tmp9_0", 9}, {".x.tmp12_", 0},   {".x.tmp_3", 0},
      {"QaStock.ini.tmp12_3", 0},     {"..tmp12_3", 0},          {".x.tmp1a_2", 0},  {".x.tmp12_3b", 0},
      {".x.tmp12", 0},                {".x.org", 0},
  };
  for (const auto& [name, pid] : names) EXPECT_EQ(OwnTempFileProcess(name), pid) << name;
}

// A process killed during a whole-file rewrite leaves its temporary file;
// the next start removes it, and only such files of ended processes.
TEST(TempFileTest, StaleTemporariesOfEndedProcessesAreRemoved) {
  test::TempDir dir;
  const int64_t gone = EndedProcess();
  const std::string tmp = ".tmp" + std::to_string(gone) + "_0";
  const std::vector<std::string> stale = {".QaStock.ini" + tmp, "STK/RX/.600000.org" + tmp,
                                          "Data/RT/SH_SZ/.x.rt" + tmp};
  for (const std::string& name : stale) dir.Write(name, "half written");
  // Each kept name breaks one condition for removal: the process is this one, the process is
  // another that runs (id 1), the id is no number, or the name is that of an ordinary file.
  const std::vector<std::string> kept = {"." + OwnTempFileName("StockCode.dat").substr(1),  // ours: in use
                                         ".a.tmp1_0",                                        // a running process
                                         ".b.tmpx_0", "STK/RX/600000.org"};
  for (const std::string& name : kept) dir.Write(name, "keep");
  ForceDirectories(dir.Sub(".d.tmp" + std::to_string(gone) + "_1"));  // a folder is never removed

  // The search goes down into subfolders, since two of the stale files lie below STK and Data. It
  // returns full paths in no promised order, so both lists are sorted before they are compared.
  std::vector<std::string> removed = RemoveStaleTempFiles(dir.path());
  std::sort(removed.begin(), removed.end());
  std::vector<std::string> want;
  for (const std::string& name : stale) want.push_back(dir.Sub(name));
  std::sort(want.begin(), want.end());
  EXPECT_EQ(removed, want);
  for (const std::string& name : kept) EXPECT_TRUE(FileExists(dir.Sub(name))) << name;
  EXPECT_TRUE(DirectoryExists(dir.Sub(".d.tmp" + std::to_string(gone) + "_1")));
}

}  // namespace
}  // namespace qa
