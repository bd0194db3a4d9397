/*
 * Exercises the reading and writing of fixed-size record files, together with the folder helpers
 * and the texts shown for stock codes. Most tests put raw bytes into a temporary folder, call the
 * functions under test and compare the result with the bytes read back. That folder is also the
 * program folder, so the log lands in it and can be searched as a second result. Lock retries run
 * on a fake clock, which lets a test measure the waiting without spending it. The code-name tests
 * share no files; they depend on process-wide lookups that are installed before each test and
 * cleared after it.
 */
#include "core/files/RecordFile.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "core/Log.h"
#include "core/StockType.h"
#include "platform/Clock.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// Bytes of `count` records of `size` bytes; record i starts with int32 i and
// is filled with the byte `fill`.
std::string Records(int count, size_t size, char fill = 'x') {
  std::string s(static_cast<size_t>(count) * size, fill);
  for (int i = 0; i < count; ++i) {
    // Records shorter than four bytes have no room for the index and stay pure fill. Records(2, 8)
    // gives index 0, four fill bytes, index 1, four fill bytes.
    if (size >= 4) std::memcpy(&s[static_cast<size_t>(i) * size], &i, 4);
  }
  return s;
}

// `rec` must hold at least four bytes; the length is not checked here.
int32_t FirstInt(std::span<const uint8_t> rec) { return DecodeInt32(rec.data()); }

// Counts files and sub-folders directly inside `dir` without descending, so a leftover temporary
// file shows up as one entry too many.
size_t EntryCount(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

class RecordFileTest : public ::testing::Test {
 protected:
  // Returns everything logged so far in the test, which is why searches combine the message with a
  // file name.
  std::string LogText() const { return dir_.Read("QaStock.log"); }

  test::TempDir dir_{/*as_program_dir=*/true};  // log lines land here
  FakeClock clock_;
  // Declared after `clock_` because it refers to it: members are destroyed in reverse order, so
  // the override ends before the fake clock does.
  ScopedClock scoped_{clock_};  // retries advance the fake clock, nothing sleeps
};

// Every whole-file reader agrees on what a file holds.
TEST_F(RecordFileTest, WholeFileReadersAcceptOnlyWholeRecords) {
  struct Case {
    const char* name;
    int64_t bytes;  // -1: no file
    size_t record_size;
    int64_t count;
    bool logged;  // the size does not fit the records
  };
  // 100 bytes of 48-byte records are two records and 4 bytes over; the expected count is 0, not 2,
  // since a misfit size discredits the whole file. Missing and empty files also count 0 but are
  // not logged.
  const Case cases[] = {
      {"missing", -1, 20, 0, false}, {"empty", 0, 20, 0, false},  {"100by48", 100, 48, 0, true},
      {"100by20", 100, 20, 5, false}, {"short", 3, 20, 0, true},  {"one", 48, 48, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.Sub(std::string(c.name) + ".dat");
    if (c.bytes >= 0) dir_.Write(std::string(c.name) + ".dat", std::string(static_cast<size_t>(c.bytes), 'a'));
    EXPECT_EQ(GetRecordCountEx(path, c.record_size), c.count);

    // Room for 200 bytes and a maximum of 100 records exceed the largest case (5 * 20 bytes), so
    // neither limit affects the count here.
    std::vector<uint8_t> buffer(200, 0);
    EXPECT_EQ(ReadRecordFile(path, buffer, 100, c.record_size), c.count);

    // Stays -1 unless the allocator runs, which tells "never called" apart from "called with 0".
    int64_t asked = -1;
    std::vector<uint8_t> alloc_buffer;
    const bool read = ReadRecordFileAlloc(path, c.record_size, [&](int64_t n) {
      asked = n;
      alloc_buffer.resize(static_cast<size_t>(n) * c.record_size);
      return alloc_buffer.data();
    });
    EXPECT_EQ(read, c.count > 0);
    EXPECT_EQ(asked, c.count > 0 ? c.count : -1);

    std::string bytes;
    EXPECT_EQ(ReadRecordBytes(path, c.record_size, bytes), c.count);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(c.count) * c.record_size);

    const bool logged = LogText().find(std::string(c.name) + ".dat文件长度错误") != std::string::npos;
    EXPECT_EQ(logged, c.logged);
  }
}

// Something that is no regular file where a record file belongs (a FIFO
// would block a plain open for ever): every reader gives nothing at once, and
// the read error names the path, with notify so that it is shown. A
// malformed file is shown too.
TEST_F(RecordFileTest, NonRegularFilesAreReadErrorsWithTheirPath) {
  std::vector<std::string> heard;
  SetLogLineListener([&](const std::string& line) { heard.push_back(line); });
  const std::string fifo = dir_.Sub("600000.org");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Creates the parent folders of the given path, so "folder.org" itself becomes a directory with
  // a record file's name.
  ASSERT_TRUE(ForceFileFolder(dir_.Sub("folder.org/x")));
  for (const std::string& path : {fifo, dir_.Sub("folder.org")}) {
    SCOPED_TRACE(path);
    heard.clear();
    std::vector<uint8_t> buffer(96);
    EXPECT_EQ(ReadRecordFile(path, buffer, 2, 48), 0);
    EXPECT_EQ(GetRecordCountEx(path, 48), 0);
    const auto alloc = [&](int64_t n) { return n > 0 ? buffer.data() : nullptr; };
    EXPECT_FALSE(ReadRecordFileAlloc(path, 48, alloc));
    uint8_t header[6];
    EXPECT_FALSE(ReadHeaderAndRecords(path, header, 48, alloc));
    EXPECT_FALSE(ReadRecordsFrom(path, 48, 0, [](std::span<const uint8_t>) {}));
    std::string bytes, error;
    EXPECT_EQ(ReadRecordBytes(path, 48, bytes, error), 0);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // One line from each of the six reader calls above; a reader that failed silently or logged
    // twice would change the number.
    ASSERT_EQ(heard.size(), 6u);
    for (const std::string& line : heard) {
      EXPECT_NE(line.find("文件读取错误:not a regular file (" + path + ")"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(clock_.SteadyMs(), 1000);  // refused at once, no retries

  heard.clear();
  std::string bytes, error;
  // 50 bytes are one 48-byte record and 2 bytes over.
  EXPECT_EQ(ReadRecordBytes(dir_.Write("odd.org", std::string(50, 'z')), 48, bytes, error), 0);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NE(heard[0].find("odd.org文件长度错误"), std::string::npos);
  EXPECT_NE(error.find("odd.org"), std::string::npos);
  // Missing and empty files are no error.
  EXPECT_EQ(ReadRecordBytes(dir_.Sub("missing.org"), 48, bytes, error), 0);
  EXPECT_EQ(ReadRecordBytes(dir_.Write("empty.org", ""), 48, bytes, error), 0);
  // `error` still held the text about odd.org before the last two reads, so finding it empty shows
  // that a read without an error clears it.
  EXPECT_TRUE(error.empty());
  EXPECT_EQ(heard.size(), 1u);
  // The listener holds a reference to the local `heard`, so it has to be removed before that
  // vector goes out of scope.
  SetLogLineListener(nullptr);
}

TEST_F(RecordFileTest, ReadRecordFileStopsAtMaximumAndBuffer) {
  const std::string path = dir_.Write("r.dat", Records(10, 8));
  std::vector<uint8_t> buffer(10 * 8, 0);
  EXPECT_EQ(ReadRecordFile(path, buffer, 3, 8), 3);
  // Offset 16 is the start of the third 8-byte record, whose index is 2.
  EXPECT_EQ(FirstInt(std::span(buffer).subspan(16)), 2);
  EXPECT_EQ(buffer[3 * 8], 0);  // nothing beyond the maximum
  // 21 bytes hold two whole 8-byte records; the last 5 bytes are too few for a third.
  std::vector<uint8_t> small(2 * 8 + 5);
  EXPECT_EQ(ReadRecordFile(path, small, 100, 8), 2);  // never past the buffer
  // A record size of 0 yields no records instead of a division by zero.
  EXPECT_EQ(ReadRecordFile(path, buffer, 100, 0), 0);
}

TEST_F(RecordFileTest, AllocatorMayTakeNothing) {
  const std::string path = dir_.Write("r.dat", Records(2, 8));
  // An allocator that returns null declines the data, and the call still succeeds because the file
  // itself was fine. Passing no allocator at all is a failure.
  EXPECT_TRUE(ReadRecordFileAlloc(path, 8, [](int64_t) -> uint8_t* { return nullptr; }));
  EXPECT_FALSE(ReadRecordFileAlloc(path, 8, nullptr));
}

TEST_F(RecordFileTest, HeaderFiles) {
  uint8_t header[6];
  std::vector<uint8_t> records;
  int64_t asked = -1;
  auto alloc = [&](int64_t n) {
    asked = n;
    // For n = 0 the vector is empty and data() may be null, so the header-only case must not
    // depend on a usable pointer.
    records.resize(static_cast<size_t>(n) * 4);
    return records.data();
  };

  const std::string only = dir_.Write("only.org", "HEADER");
  // A file of just the 6 header bytes is valid: the allocator is asked for 0 records, whereas
  // ReadRecordFileAlloc does not call it at all for an empty file.
  EXPECT_TRUE(ReadHeaderAndRecords(only, header, 4, alloc));
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(header), 6), "HEADER");

  // Reset so that the check below proves the allocator is not reached when the header is
  // incomplete.
  asked = -1;
  EXPECT_FALSE(ReadHeaderAndRecords(dir_.Write("short.org", "HEA"), header, 4, alloc));
  EXPECT_EQ(asked, -1);
  // After the 6-byte header 6 bytes remain, which is one 4-byte record and a half, so the file is
  // refused.
  EXPECT_FALSE(ReadHeaderAndRecords(dir_.Write("torn.org", "HEADERabcdef"), header, 4, alloc));

  EXPECT_TRUE(ReadHeaderAndRecords(dir_.Write("two.org", "HEADERabcdefgh"), header, 4, alloc));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(std::string(records.begin(), records.end()), "abcdefgh");
}

TEST_F(RecordFileTest, ReadRecordsFromStartIndex) {
  const std::string path = dir_.Write("r.dat", Records(5, 8));
  struct Case {
    int64_t start;
    std::vector<int32_t> seen;
  };
  // A negative start counts as 0. A start at the record count (5) or beyond it (9) visits nothing
  // yet still succeeds.
  const Case cases[] = {{0, {0, 1, 2, 3, 4}}, {3, {3, 4}}, {-7, {0, 1, 2, 3, 4}}, {5, {}}, {9, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    std::vector<int32_t> seen;
    EXPECT_TRUE(ReadRecordsFrom(path, 8, c.start, [&](std::span<const uint8_t> rec) {
      ASSERT_EQ(rec.size(), 8u);
      seen.push_back(FirstInt(rec));
    }));
    EXPECT_EQ(seen, c.seen);
  }
  // A false result is kept for files that cannot be used: a missing one, and one whose 3 bytes do
  // not fit the record size.
  EXPECT_FALSE(ReadRecordsFrom(dir_.Sub("missing.dat"), 8, 0, [](std::span<const uint8_t>) {}));
  EXPECT_FALSE(ReadRecordsFrom(dir_.Write("bad.dat", "123"), 8, 0, [](std::span<const uint8_t>) {}));
}

// More than 10 MB arrives in several chunks, every record once and in order;
// a record larger than a chunk is still delivered.
TEST_F(RecordFileTest, ReadRecordsFromLargeFilesInChunks) {
  // 12,000,000 bytes exceed 10 MB (10,485,760 bytes), and 48 does not divide 10 MB: 16 bytes are
  // left over. A reader that cut chunks at exactly that size would split a record.
  constexpr int kCount = 250000;  // 12 MB of 48-byte records
  const std::string path = dir_.Write("big.org", Records(kCount, 48));
  int32_t expected = 0;
  bool in_order = true;
  EXPECT_TRUE(ReadRecordsFrom(path, 48, 0, [&](std::span<const uint8_t> rec) {
    // Folded into one flag so that a mix-up gives a single failure instead of up to 250000.
    in_order = in_order && FirstInt(rec) == expected;
    ++expected;
  }));
  EXPECT_TRUE(in_order);
  EXPECT_EQ(expected, kCount);

  // Four bytes more than 10 MB, so not even one record fits into a chunk of that size.
  constexpr size_t kHuge = 10 * 1024 * 1024 + 4;
  const std::string huge = dir_.Write("huge.dat", Records(2, kHuge));
  std::vector<int32_t> seen;
  EXPECT_TRUE(ReadRecordsFrom(huge, kHuge, 0, [&](std::span<const uint8_t> rec) { seen.push_back(FirstInt(rec)); }));
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 1}));
}

TEST_F(RecordFileTest, ThrowingVisitorIsLoggedAndFails) {
  const std::string path = dir_.Write("r.dat", Records(3, 8));
  // The exception must not escape the reader: it is turned into a log line and a false result.
  EXPECT_FALSE(ReadRecordsFrom(path, 8, 0, [](std::span<const uint8_t>) { throw std::runtime_error("boom"); }));
  EXPECT_NE(LogText().find("r.dat文件读取错误:boom"), std::string::npos);
}

TEST_F(RecordFileTest, WritersRewriteAppendAndCreateFolders) {
  const std::string path = dir_.Sub("a/b/c/w.dat");  // no folder yet
  EXPECT_TRUE(WriteFileBuffer(path, AsBytes("0123456789"), false));
  EXPECT_EQ(dir_.Read("a/b/c/w.dat"), "0123456789");
  EXPECT_TRUE(WriteFileBuffer(path, AsBytes("abc"), false));  // shorter: exactly the new bytes
  EXPECT_EQ(dir_.Read("a/b/c/w.dat"), "abc");
  EXPECT_TRUE(WriteFileBuffer(path, AsBytes("de"), true));
  EXPECT_EQ(dir_.Read("a/b/c/w.dat"), "abcde");

  EXPECT_TRUE(WriteFileHeaderAndBuffer(path, AsBytes("HDR"), false, AsBytes("xy")));
  EXPECT_EQ(dir_.Read("a/b/c/w.dat"), "HDRxy");
  EXPECT_TRUE(WriteFileHeaderAndBuffer(path, AsBytes("HDR"), true, AsBytes("z")));  // no header on append
  EXPECT_EQ(dir_.Read("a/b/c/w.dat"), "HDRxyz");
  // Appending to a file that does not exist creates it, and its folder as well.
  EXPECT_TRUE(WriteFileBuffer(dir_.Sub("new/app.dat"), AsBytes("q"), true));
  EXPECT_EQ(dir_.Read("new/app.dat"), "q");

  // No temporary file is left beside the target.
  EXPECT_EQ(EntryCount(dir_.Sub("a/b/c")), 1u);
}

TEST_F(RecordFileTest, NothingToWriteLeavesTheFileUntouched) {
  const std::string path = dir_.Write("keep.dat", "old");
  // Empty data is refused in both modes and never truncates the file; emptying a file on purpose
  // is the job of CreateEmptyFile.
  EXPECT_FALSE(WriteFileBuffer(path, {}, false));
  EXPECT_FALSE(WriteFileBuffer(path, {}, true));
  // A header does not count as data, so on its own it is not written either.
  EXPECT_FALSE(WriteFileHeaderAndBuffer(path, AsBytes("H"), false, {}));
  EXPECT_FALSE(WriteRecordsByCallback(path, 4, false, [](int64_t, std::span<uint8_t>) {}, 0));
  EXPECT_FALSE(WriteRecordsByCallback(path, 4, false, nullptr, 3));
  EXPECT_EQ(dir_.Read("keep.dat"), "old");
  EXPECT_FALSE(WriteFileBuffer(dir_.Sub("none.dat"), {}, false));
  EXPECT_FALSE(FileExists(dir_.Sub("none.dat")));
}

TEST_F(RecordFileTest, WriteRecordsByCallback) {
  const std::string path = dir_.Write("cb.dat", "0123456789abcdef");
  auto fill = [](int64_t i, std::span<uint8_t> rec) {
    ASSERT_EQ(rec.size(), 4u);
    EncodeFixed32(rec.data(), static_cast<uint32_t>(i * 10));
  };
  EXPECT_TRUE(WriteRecordsByCallback(path, 4, false, fill, 3));
  // The old 16 bytes would count as 4 records, so 3 proves that the rewrite left none of them
  // behind.
  EXPECT_EQ(GetRecordCountEx(path, 4), 3);
  EXPECT_TRUE(WriteRecordsByCallback(path, 4, true, fill, 2));
  std::vector<int32_t> seen;
  EXPECT_TRUE(ReadRecordsFrom(path, 4, 0, [&](std::span<const uint8_t> r) { seen.push_back(FirstInt(r)); }));
  // The callback's index starts at 0 again for each call, so the two appended records repeat the
  // values 0 and 10 rather than continue with 30 and 40.
  EXPECT_EQ(seen, (std::vector<int32_t>{0, 10, 20, 0, 10}));

  // A failing callback leaves the old file whole and is logged.
  const std::string before = dir_.Read("cb.dat");
  EXPECT_FALSE(WriteRecordsByCallback(path, 4, false,
                                      [](int64_t i, std::span<uint8_t>) {
                                        // Record 0 has already been filled when this throws, so
                                        // the test covers a rewrite that fails halfway through,
                                        // not one that never started.
                                        if (i == 1) throw std::runtime_error("fill failed");
                                      },
                                      3));
  EXPECT_EQ(dir_.Read("cb.dat"), before);
  EXPECT_NE(LogText().find("cb.dat文件保存错误:fill failed"), std::string::npos);
}

TEST_F(RecordFileTest, CreateEmptyFileAndFolders) {
  EXPECT_TRUE(CreateEmptyFile(dir_.Sub("x/y/e.dat")));
  EXPECT_EQ(GetFileSizeEx(dir_.Sub("x/y/e.dat")), 0);
  dir_.Write("full.dat", "content");
  // An existing file loses its content.
  EXPECT_TRUE(CreateEmptyFile(dir_.Sub("full.dat")));
  EXPECT_EQ(GetFileSizeEx(dir_.Sub("full.dat")), 0);
  // -1 means no file, which keeps it distinct from the 0 of an empty one.
  EXPECT_EQ(GetFileSizeEx(dir_.Sub("nothing.dat")), -1);
  // The last part of the path is taken as a file name: only the folders f1/f2 are made.
  EXPECT_TRUE(ForceFileFolder(dir_.Sub("f1/f2/file.dat")));
  EXPECT_TRUE(DirectoryExists(dir_.Sub("f1/f2")));

  TDateTime t = -1;
  EXPECT_FALSE(GetFileDateTime(dir_.Sub("nothing.dat"), t));
  EXPECT_TRUE(GetFileDateTime(dir_.Sub("full.dat"), t));
  // TDateTime counts days from 30 December 1899, so 40000 is in July 2009 and any freshly written
  // file lies after it.
  EXPECT_GT(t, 40000.0);
}

TEST_F(RecordFileTest, BlankPathOpensNothingAndLogsNothing) {
  EXPECT_FALSE(OpenDataFile("   ", kOpenForRead, false).is_open());
  EXPECT_FALSE(OpenDataFile("  ", kOpenForWrite, false).is_open());
  std::vector<uint8_t> buffer(8);
  EXPECT_EQ(ReadRecordFile("  ", buffer, 1, 8), 0);
  EXPECT_FALSE(WriteFileBuffer(" ", AsBytes("x"), false));
  EXPECT_FALSE(OpenFileForRead(dir_.Sub("missing.dat")).is_open());
  EXPECT_EQ(clock_.SteadyMs(), 1000);  // a missing file is not retried
  // Besides the blank paths, the missing file opened above has left no line either.
  EXPECT_EQ(LogText(), "");
}

TEST_F(RecordFileTest, OpenModes) {
  const std::string path = dir_.Write("m.dat", "abc");
  LockedFile w = OpenDataFile(path, kOpenForWrite, true);
  ASSERT_TRUE(w.is_open());
  ASSERT_TRUE(w.WriteAll(AsBytes("d")));  // append positions at the end
  // Closed first so that this handle cannot stand in the way of the opens that follow.
  w.Close();
  EXPECT_EQ(dir_.Read("m.dat"), "abcd");
  // The returned file is a temporary that closes at the end of the statement, so it does not block
  // the next open.
  EXPECT_TRUE(OpenDataFile(path, 7, false).is_open());  // other modes read
  EXPECT_EQ(dir_.Read("m.dat"), "abcd");
  // The file is emptied by the open itself; nothing is written through the handle.
  EXPECT_TRUE(OpenDataFile(path, kOpenForReadWrite, false).is_open());  // rewrite empties
  EXPECT_EQ(dir_.Read("m.dat"), "");
}

// A file held exclusively elsewhere is retried 21 times, 50 ms apart on the
// clock, then given up; the reader logs the failed open.
TEST_F(RecordFileTest, HeldFileIsRetriedThenGivenUp) {
  const std::string path = dir_.Write("held.dat", Records(2, 8));
  LockedFile holder;
  ASSERT_TRUE(holder.Open(path, OpenMode::kReadWrite));
  const int64_t start = clock_.SteadyMs();
  EXPECT_FALSE(OpenFileForRead(path).is_open());
  // 21 attempts have 20 pauses between them, hence 20 * 50 = 1000 ms.
  EXPECT_EQ(clock_.SteadyMs() - start, 20 * 50);
  EXPECT_FALSE(WriteFileBuffer(path, AsBytes("12345678"), false));  // the rewrite waits for the holder
  holder.Close();
  EXPECT_EQ(GetRecordCountEx(path, 8), 2);
  // The refused write offered 8 bytes, a single record; two records with the old bytes show that
  // it changed nothing.
  EXPECT_EQ(dir_.Read("held.dat"), Records(2, 8));
}

// Rewrites go through a temporary file and a rename: a concurrent reader
// sees the old or the new content whole, never a mixture or a torn size.
TEST_F(RecordFileTest, ConcurrentReaderNeverSeesATornFile) {
  // The two contents differ in both letter and length (100 records of 'a', 300 of 'b'), so a
  // mixture is noticed by its bytes and a cut by its count.
  const std::string path = dir_.Write("race.dat", std::string(8 * 100, 'a'));
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::atomic<int> reads{0};
  std::thread reader([&] {
    std::string bytes;
    while (!done.load()) {
      const int64_t n = ReadRecordBytes(path, 8, bytes);
      if (n == 0) continue;  // held by the writer for longer than the retries
      ++reads;
      const char c = bytes[0];
      const bool whole = (c == 'a' && n == 100) || (c == 'b' && n == 300);
      if (!whole || bytes.find_first_not_of(c) != std::string::npos) ++torn;
    }
  });
  while (reads.load() == 0) std::this_thread::yield();  // the reader is under way
  // A rewrite may fail while the reader holds the file, so successes are counted and only one is
  // required.
  int written = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string content = (i % 2 == 0) ? std::string(8 * 300, 'b') : std::string(8 * 100, 'a');
    written += WriteFileBuffer(path, AsBytes(content), false) ? 1 : 0;
  }
  // Must be set before the join, because the reader loops until it sees the flag.
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(written, 0);
  // race.dat alone, or race.dat and the log file if a held file caused a log line.
  EXPECT_EQ(EntryCount(dir_.path()), LogText().empty() ? 1u : 2u);  // no temporary file left
}

TEST_F(RecordFileTest, TypedRecordArrays) {
  std::vector<RDataRecords_STK_ORG_K> records(3);
  for (int i = 0; i < 3; ++i) {
    std::memset(&records[static_cast<size_t>(i)], 0, sizeof(RDataRecords_STK_ORG_K));
    records[static_cast<size_t>(i)].code = 600000 + i;
    records[static_cast<size_t>(i)].date = 20240101 + i;
  }
  const std::string path = dir_.Sub("STK/RX/600000.org");
  // The folder STK/RX does not exist yet; the write creates it.
  ASSERT_TRUE(WriteRecordArray<RDataRecords_STK_ORG_K>(path, records, false));
  std::vector<RDataRecords_STK_ORG_K> back;
  ASSERT_TRUE(ReadRecordArray(path, back));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].code, 600002);
  EXPECT_EQ(back[2].date, 20240103);
  EXPECT_FALSE(ReadRecordArray(dir_.Sub("none.org"), back));
  // `back` still held the three records from the read above, so a failed read also empties its
  // output.
  EXPECT_TRUE(back.empty());
}

TEST_F(RecordFileTest, FolderOperations) {
  dir_.Write("f/a.txt", "1");
  dir_.Write("f/b.dat", "2");
  dir_.Write("f/noext", "3");
  dir_.Write("f/.hidden", "4");
  dir_.Write("f/sub/c.txt", "5");

  std::vector<std::string> list = {"kept"};
  ListFolderFiles(list, dir_.Sub("f/"), "*.*", false);
  // Names are appended after what the list already holds. "*.*" also matches a name without a dot,
  // while hidden files and the content of sub-folders are left out.
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "a.txt", "b.dat", "noext"}));
  list.clear();
  // The pattern ignores case, and the last argument drops the extension: "a.txt" is listed as "a".
  ListFolderFiles(list, dir_.Sub("f"), "*.TXT", true);
  EXPECT_EQ(list, (std::vector<std::string>{"a"}));
  ListFolderFiles(list, dir_.Sub("missing/"), "*.*", false);
  EXPECT_EQ(list.size(), 1u);

  DeleteFolderFiles(dir_.Sub("f/"), "*.txt");
  EXPECT_FALSE(FileExists(dir_.Sub("f/a.txt")));
  EXPECT_TRUE(FileExists(dir_.Sub("f/b.dat")));
  EXPECT_TRUE(FileExists(dir_.Sub("f/sub/c.txt")));

  DeleteFolder(dir_.Sub("f/"));  // a sub-folder keeps the folder
  EXPECT_TRUE(DirectoryExists(dir_.Sub("f")));
  EXPECT_FALSE(FileExists(dir_.Sub("f/b.dat")));
  // DeleteFolder removes hidden files too, although ListFolderFiles does not list them.
  EXPECT_FALSE(FileExists(dir_.Sub("f/.hidden")));
  EXPECT_TRUE(FileExists(dir_.Sub("f/sub/c.txt")));
  // The inner folder goes first; only then is the outer one empty enough to be removed.
  DeleteFolder(dir_.Sub("f/sub/"));
  DeleteFolder(dir_.Sub("f/"));
  EXPECT_FALSE(DirectoryExists(dir_.Sub("f")));
  DeleteFolder(dir_.Sub("never/"));  // nothing happens
}

// Replaces both name sources with fixed answers. They are process-wide, so TearDown has to clear
// them or later tests would get these names.
class CodeNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRealTimeNameLookup([](std::string_view code, std::string& name) {
      if (code == "600000") name = "  浦发银行  ";
      else if (code == "000002") name = "   ";
      else return false;
      // True means the code is known even if its name is blank, as for "000002"; the caller has to
      // notice the blank and turn to the stock list.
      return true;
    });
    SetStockListNameLookup([](std::string_view code) -> std::string {
      if (code == "600000") return "列表名";
      if (code == "000002") return "万科A";
      if (code == "hk00700") return "腾讯控股";
      return "";
    });
  }
  void TearDown() override {
    SetRealTimeNameLookup(nullptr);
    SetStockListNameLookup(nullptr);
  }
};

TEST_F(CodeNameTest, NamesComeFromRealTimeThenStockList) {
  struct Case {
    const char* code;
    bool display;
    bool ok;
    const char* name;
    const char* display_code;
  };
  const Case cases[] = {
      {"600000", false, true, "浦发银行", "600000"},   // real-time name, trimmed
      {"000002", false, true, "万科A", "000002"},      // blank real-time name: stock list
      {"hk00700", true, true, "腾讯控股", "00700"},    // prefixed: never the real-time store
      {"hk00700", false, true, "腾讯控股", "hk00700"},
      {"80430047", true, true, "", "430047"},          // Beijing offset removed for display
      {"", true, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Both outputs start with old text, so each case proves that they are overwritten, including
    // the one that returns false.
    std::string name = "stale", display = "stale";
    // The result tells whether there is a code, not whether a name was found: "80430047" succeeds
    // with an empty name.
    EXPECT_EQ(GetCodeTextAndName(c.code, name, display, c.display), c.ok);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(display, c.display_code);
  }
  std::string name, display;
  EXPECT_TRUE(GetCodeTextAndNameOfInt(600000, name, display, false));
  EXPECT_EQ(name, "浦发银行");
  EXPECT_FALSE(GetCodeTextAndNameOfInt(0, name, display, false));
  EXPECT_EQ(name, "");
  EXPECT_EQ(display, "");
}

TEST_F(CodeNameTest, DisplayTexts) {
  // Codes are padded with zeros to six digits.
  EXPECT_EQ(IntCodeDisplayText(1, false), "000001");
  EXPECT_EQ(IntCodeDisplayText(80430047, false), "80430047");
  // For display 80000000 is subtracted: 80430047 becomes 430047.
  EXPECT_EQ(IntCodeDisplayText(80430047, true), "430047");
  EXPECT_EQ(IntCodeDisplayText(0, true), "");
  EXPECT_EQ(IntCodeDisplayText(-5, false), "");
  EXPECT_EQ(CodeDisplayText("usAAPL", false), "usAAPL");
  // The market prefix is dropped only for display.
  EXPECT_EQ(CodeDisplayText("usAAPL", true), "AAPL");
}

}  // namespace
}  // namespace qa
