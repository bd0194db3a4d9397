/*
 * Exercises TIniFile against a real file in a temporary folder, checking both what objects read
 * back and the text that ends up on disk. The fixture supplies one path, so all TIniFile objects a
 * test opens on Path() share the same file and must see each other's writes. Tests write through
 * one object and read through another or straight from disk; some put the file there themselves
 * first, or change it while an object is open, to test parsing and reloading.
 */
#include "platform/IniFile.h"

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Text.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

class IniFileTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.Sub("test.ini"); }
  // Reads the disk directly, not through TIniFile, so a test can tell what has been stored from
  // what is only held in the shared document.
  std::string FileText() const { return dir_.Read("test.ini"); }
  test::TempDir dir_;
};

// The whole text must be a number: "$FF" gives 15 * 16 + 15 = 255, while "12abc" gives the
// default, not 12. No valid row expects 77, so a fallback cannot pass for a parsed value.
TEST_F(IniFileTest, IntegersAcceptDecimalAndBothHexFormsElseDefault) {
  struct Case {
    const char* stored;
    int32_t expected;
  } cases[] = {
      {"12", 12},   {"-5", -5},   {"$FF", 255}, {"0x1F", 31}, {"0X10", 16},
      {"abc", 77},  {"", 77},     {"1.5", 77},  {"$", 77},    {"12abc", 77},
  };
  TIniFile ini(Path());
  for (const Case& c : cases) {
    ini.WriteString("S", "K", c.stored);
    EXPECT_EQ(ini.ReadInteger("S", "K", 77), c.expected) << "stored '" << c.stored << "'";
  }
  EXPECT_EQ(ini.ReadInteger("S", "Missing", 77), 77);
}

// Any nonzero integer is true. In the numeric rows the default is the opposite of the expected
// result, so falling back would fail; "yes" is not a number and appears with both defaults to show
// that the default decides.
TEST_F(IniFileTest, BooleansAreIntegers) {
  struct Case {
    const char* stored;
    bool def;
    bool expected;
  } cases[] = {
      {"1", false, true}, {"0", true, false}, {"2", false, true}, {"-1", false, true},
      {"yes", true, true}, {"yes", false, false}, {"$0", true, false},
  };
  TIniFile ini(Path());
  for (const Case& c : cases) {
    ini.WriteString("S", "B", c.stored);
    EXPECT_EQ(ini.ReadBool("S", "B", c.def), c.expected) << "stored '" << c.stored << "'";
  }
  ini.WriteBool("S", "B", true);
  ini.WriteBool("S", "C", false);
  EXPECT_NE(FileText().find("B=1\n"), std::string::npos);
  EXPECT_NE(FileText().find("C=0\n"), std::string::npos);
}

TEST_F(IniFileTest, FloatsUseDotAndShortestForm) {
  TIniFile ini(Path());
  struct Case {
    double value;
    const char* text;
  } writes[] = {{0.1, "0.1"}, {1.5, "1.5"}, {-2.25, "-2.25"}, {3, "3"}};
  for (const auto& w : writes) {
    ini.WriteFloat("F", "V", w.value);
    EXPECT_EQ(ini.ReadString("F", "V", "?"), w.text);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "V", 9), w.value);
  }
  // An empty value exists but is no number, so ReadFloat falls back to the default where
  // ReadString would return the empty text.
  ini.WriteString("F", "V", "");
  EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "V", 9.5), 9.5);
  ini.WriteString("F", "V", "x1");
  EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "V", 9.5), 9.5);
}

// The limit counts characters, not bytes, and applies on reading. The Chinese character takes 3
// bytes in UTF-8, so 2100 of them are 6300 bytes and the first 2047 are 6141, with no character
// cut in half.
TEST_F(IniFileTest, ValuesAreReadBackWithAtMost2047Characters) {
  TIniFile ini(Path());
  ini.WriteString("S", "Ascii", std::string(3000, 'a'));
  EXPECT_EQ(ini.ReadString("S", "Ascii", ""), std::string(2047, 'a'));
  std::string chinese;
  for (int i = 0; i < 2100; ++i) chinese += "中";
  ini.WriteString("S", "Wide", chinese);
  const std::string back = ini.ReadString("S", "Wide", "");
  EXPECT_EQ(Utf8Length(back), 2047u);
  EXPECT_EQ(back, chinese.substr(0, 2047 * 3));
  ini.WriteString("S", "Exact", std::string(2047, 'b'));
  EXPECT_EQ(ini.ReadString("S", "Exact", "").size(), 2047u);
}

TEST_F(IniFileTest, NamesIgnoreCaseAndKeepFirstSpellingAndOrder) {
  TIniFile ini(Path());
  ini.WriteString("Setting", "ViewType", "1");
  ini.WriteString("Setting", "Alpha", "a");
  ini.WriteString("Other", "Z", "z");
  ini.WriteString("SETTING", "viewtype", "2");  // same key, replaced in place
  EXPECT_EQ(ini.ReadString("setting", "VIEWTYPE", ""), "2");
  std::string lines = FileText();
  // A line break straight after another is a blank line. Starting prev as a line break makes one
  // at the very top count too, so the comparison below does not depend on how sections are spaced.
  std::erase_if(lines, [prev = '\n'](char c) mutable {  // blank lines between sections
    const bool blank = c == '\n' && prev == '\n';
    prev = c;
    return blank;
  });
  EXPECT_EQ(lines, "[Setting]\nViewType=2\nAlpha=a\n[Other]\nZ=z\n");
  const std::string before = FileText();
  ini.WriteString("Other", "Z", "z");  // rewriting changes nothing else
  EXPECT_EQ(FileText(), before);
  EXPECT_EQ(ini.ReadSection("setting"), (std::vector<std::string>{"ViewType", "Alpha"}));
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Setting", "Other"}));
  EXPECT_TRUE(ini.SectionExists("OTHER"));
  EXPECT_FALSE(ini.SectionExists("None"));
}

TEST_F(IniFileTest, EmptyValueIsNotMissing) {
  dir_.Write("test.ini", "[S]\nEmpty=\nSpaced =  v  \n");
  TIniFile ini(Path());
  EXPECT_EQ(ini.ReadString("S", "Empty", "def"), "");
  EXPECT_TRUE(ini.ValueExists("S", "Empty"));
  EXPECT_EQ(ini.ReadString("S", "Missing", "def"), "def");
  EXPECT_FALSE(ini.ValueExists("S", "Missing"));
  EXPECT_EQ(ini.ReadString("S", "Spaced", "def"), "v");
  EXPECT_EQ(ini.ReadString("None", "Empty", "def"), "def");
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection) {
  TIniFile ini(Path());
  ini.WriteString("A", "K1", "1");
  ini.WriteString("A", "K2", "2");
  ini.WriteString("B", "K", "3");
  ini.DeleteKey("a", "k1");
  ini.DeleteKey("A", "Missing");  // nothing happens
  EXPECT_FALSE(ini.ValueExists("A", "K1"));
  EXPECT_EQ(ini.ReadString("A", "K2", ""), "2");
  ini.DeleteKey("A", "K2");
  EXPECT_TRUE(ini.SectionExists("A"));  // the section stays
  ini.EraseSection("b");
  EXPECT_FALSE(ini.SectionExists("B"));
  EXPECT_EQ(FileText().find("K=3"), std::string::npos);
  ini.EraseSection("Missing");
}

TEST_F(IniFileTest, EveryWriteReachesTheFileAndOtherObjectsAtOnce) {
  TIniFile a(Path());
  TIniFile b(Path());
  a.WriteInteger("S", "FromA", 1);
  EXPECT_NE(FileText().find("FromA=1"), std::string::npos);  // nothing to flush
  EXPECT_EQ(b.ReadInteger("S", "FromA", 0), 1);
  b.WriteInteger("S", "FromB", 2);
  // Object a was opened before FromB existed; storing a private copy taken then would wipe out b's
  // key.
  a.WriteInteger("S", "FromA", 3);  // must not lose FromB
  EXPECT_EQ(b.ReadInteger("S", "FromA", 0), 3);
  EXPECT_EQ(a.ReadInteger("S", "FromB", 0), 2);
  TIniFile later(Path());
  EXPECT_EQ(later.ReadInteger("S", "FromB", 0), 2);
}

// A bracket keeps every write in the shared document and stores the file
// once, at the outermost EndUpdate; objects on the file see the writes at
// once all the same.
TEST_F(IniFileTest, WriteBracketStoresTheFileOnceAtItsEnd) {
  TIniFile a(Path());
  TIniFile b(Path());
  a.WriteInteger("S", "Before", 1);
  const std::string before = FileText();
  a.BeginUpdate();
  a.WriteInteger("S", "K1", 1);
  b.BeginUpdate();  // nested, through another object on the same file
  b.WriteInteger("S", "K2", 2);
  b.EndUpdate();
  // The inner EndUpdate only takes the nesting from two to one, so the nesting belongs to the file
  // and not to each object, and the disk still holds the old text.
  EXPECT_EQ(FileText(), before);
  EXPECT_EQ(b.ReadInteger("S", "K1", 0), 1);
  a.EndUpdate();
  EXPECT_EQ(FileText(), "[S]\nBefore=1\nK1=1\nK2=2\n");
  a.EndUpdate();  // unmatched: nothing
  a.WriteInteger("S", "After", 3);  // immediate again
  EXPECT_NE(FileText().find("After=3"), std::string::npos);
}

TEST_F(IniFileTest, ChangesByAnotherProgramAreSeen) {
  TIniFile ini(Path());
  ini.WriteString("S", "K", "old");
  dir_.Write("test.ini", "[S]\nK=changed outside\n");  // in place, other size
  EXPECT_EQ(ini.ReadString("S", "K", ""), "changed outside");
  // The write has to build on the text now on disk; starting from the document read earlier would
  // bring K=old back.
  ini.WriteString("S", "Other", "x");
  EXPECT_EQ(FileText(), "[S]\nK=changed outside\nOther=x\n");
}

// Lookups use UTF-8 names although the file holds GBK bytes. The first write converts the whole
// file, including the lines it does not touch.
TEST_F(IniFileTest, GbkFileIsReadAndStoredAsUtf8) {
  dir_.Write("test.ini", Utf8ToGbk("[设置]\n名称=中文值\n"));
  TIniFile ini(Path());
  EXPECT_EQ(ini.ReadString("设置", "名称", ""), "中文值");
  ini.WriteString("设置", "K", "v");
  EXPECT_EQ(FileText(), "[设置]\n名称=中文值\nK=v\n");
}

// Each line break character becomes one space, so "\r\n" leaves two. Stored as they are, they
// would turn the rest of the value into a new section and key.
TEST_F(IniFileTest, LineBreaksInValuesCannotAddLines) {
  TIniFile ini(Path());
  ini.WriteString("S", "K", "a\n[Evil]\r\nX=1");
  EXPECT_FALSE(ini.SectionExists("Evil"));
  EXPECT_EQ(ini.ReadString("S", "K", ""), "a [Evil]  X=1");
}

TEST_F(IniFileTest, RefusedWriteRaisesUnableToWrite) {
  dir_.Write("blocker", "a file, not a folder");
  // A plain file stands where a folder is needed, so the path cannot be created whatever rights
  // the test runs with.
  const std::string path = dir_.Sub("blocker/sub/x.ini");
  TIniFile ini(path);
  try {
    ini.WriteString("S", "K", "v");
    FAIL() << "no exception";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
  EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");  // nothing half-written
}

TEST_F(IniFileTest, PrivateFileIsCreatedWithOwnerOnlyMode) {
  TIniFile ini(Path());
  // Set before the first write, because that write creates the file.
  ini.SetPrivate();
  ini.WriteString("S", "K", "v");
  struct stat st;
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  TIniFile other(Path());  // shares the document, stays private
  other.WriteString("S", "K2", "v");
  ASSERT_EQ(stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Each thread uses its own object and key prefix, so no key is written twice and 2 * 40 = 80 keys
// must remain; a write based on stale content would lower the count.
TEST_F(IniFileTest, ObjectsOnSeveralThreadsLoseNoWrite) {
  constexpr int kWrites = 40;
  auto writer = [this](const char* prefix) {
    TIniFile ini(Path());
    for (int i = 0; i < kWrites; ++i) ini.WriteInteger("S", prefix + std::to_string(i), i);
  };
  std::thread t1(writer, "a");
  std::thread t2(writer, "b");
  t1.join();
  t2.join();
  TIniFile ini(Path());
  EXPECT_EQ(ini.ReadSection("S").size(), 2u * kWrites);
}

}  // namespace
}  // namespace qa
