// Grid styles: the file made from nothing, the repairs a load makes, the
// style operations and the process's document with its active index.
#include "views/GridStyles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "tests/support/TempDir.h"

namespace qa {
namespace {

// Kinds a style shows, in DataColIndex order.
std::vector<int> ShownKinds(const TXMLGridStyleNode& style) {
  std::vector<std::pair<int, int>> shown;
  for (const TGridHeadRecord& r : style.GetRecords()) {
    if (r.Visable) shown.emplace_back(r.DataColIndex, r.ColIndex);
  }
  std::sort(shown.begin(), shown.end());
  std::vector<int> out;
  for (auto& [pos, kind] : shown) out.push_back(kind);
  return out;
}

std::string Column(int kind, int width, int position, bool visible) {
  return "<SubItems ColIndex=\"" + std::to_string(kind) + "\" ColWidth=\"" + std::to_string(width) +
         "\" DataColIndex=\"" + std::to_string(position) + "\" Name=\"" + std::string(GridColumnCaption(kind)) +
         "\" Visable=\"" + (visible ? "true" : "false") + "\"/>";
}

// A complete style as system style `like` would have it, kind `extra`
// shown too (-1: none), kind 1 `width1` wide.
std::string Style(const std::string& name, int like, int extra, int width1) {
  std::string s = "<SubItem Name=\"" + name + "\">";
  int pos = 0;
  for (int k = 0; k < kGridColumnKinds; ++k) {
    const bool shown = IsGridColumnInStyle(like, k) || k == extra;
    s += Column(k, k == 1 ? width1 : GetDefaultColumnWidth(k), shown ? pos++ : -1, shown);
  }
  return s + "</SubItem>";
}

TEST(GridStylesTest, NoFileGivesTheSixSystemStylesAndSurvivesARoundTrip) {
  test::TempDir dir;
  const std::string path = dir.Sub("GridStyle.Xml");
  auto doc = LoadGridStyles(path, "", "");
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->StyleCount(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(doc->GetStyle(i).Name(), SystemGridStyleName(i));
    EXPECT_EQ(doc->GetStyle(i).ColumnCount(), 58);
  }
  EXPECT_EQ(ShownKinds(doc->GetStyle(0)).size(), 58u);
  std::vector<int> middle;
  for (int k = 0; k < 58; ++k) {
    if (k <= 2 || (k >= 4 && k <= 18) || (k >= 36 && k <= 49) || k >= 56) middle.push_back(k);
  }
  EXPECT_EQ(ShownKinds(doc->GetStyle(1)), middle) << "26 common kinds and 11-18, numbered in kind order";
  const TGridHeadRecord r = doc->GetStyle(1).GetRecords()[11];
  EXPECT_EQ(r, (TGridHeadRecord{"中线当前趋势", 11, 10, 85, true}));
  EXPECT_EQ(doc->GetStyle(1).GetRecords()[19].DataColIndex, -1);

  // The file holds it all, "Visable" included; loading it again changes nothing.
  const std::string text = dir.Read("GridStyle.Xml");
  EXPECT_NE(text.find("Visable=\"true\""), std::string::npos);
  EXPECT_EQ(text, doc->Text());
  auto again = LoadGridStyles(path, "DataSet", "");
  EXPECT_EQ(again->Text(), text);
}

TEST(GridStylesTest, LoadRepairsSystemAndUserStyles) {
  test::TempDir dir;
  std::string user20 = "<SubItem Name=\"mine\">";
  for (int k = 0; k < 20; ++k) user20 += Column(k, 33, k, k % 2 == 0);
  user20 += "</SubItem>";
  std::string user58 = "<SubItem Name=\"full\">";
  for (int k = 0; k < 58; ++k) {
    user58 += "<SubItems ColIndex=\"" + std::to_string(k) + "\" ColWidth=\"33\" DataColIndex=\"" +
              std::to_string(k) + "\" Name=\"x\"" + (k == 5 ? " Visable=\"false\"" : "") + "/>";
  }
  user58 += "</SubItem>";
  const std::string path = dir.Write(
      "GridStyle.Xml", "<?xml version=\"1.0\"?><DataSet>" + Style("中线", 1, -1, 99) + Style("短线", 2, 11, 99) +
                           "<SubItem Name=\"域加级别\"><SubItems Name=\"a\"/></SubItem>" + Style("域加级别", 0, -1, 99) +
                           user20 + user58 + "</DataSet>");
  auto doc = LoadGridStyles(path, "", "");
  ASSERT_EQ(doc->StyleCount(), 9);  // 综合 and the two high/low styles appended

  // A right column set keeps the user's widths.
  EXPECT_EQ(doc->FindStyle("中线").GetRecords()[1].ColWidth, 99);
  // "短线" showing kind 11 is repaired: hidden again, defaults back.
  const TGridHeadRecords short_term = doc->FindStyle("短线").GetRecords();
  EXPECT_FALSE(short_term[11].Visable);
  EXPECT_EQ(short_term[1].ColWidth, 70);
  EXPECT_EQ(short_term[19].DataColIndex, 10);
  // Of two styles with a system name the last is rebuilt, the first kept.
  EXPECT_EQ(doc->IndexOfStyle("域加级别"), 2);
  EXPECT_EQ(doc->GetStyle(2).ColumnCount(), 1);
  EXPECT_EQ(ShownKinds(doc->FindStyle("域加级别")).size(), 30u);
  // A 20-column user style grows to 58: its captions shown, the others
  // hidden and never placed, every width at its default.
  const TGridHeadRecords mine = doc->FindStyle("mine").GetRecords();
  ASSERT_EQ(mine.size(), 58u);
  for (int k = 0; k < 58; ++k) {
    const TGridHeadRecord& r = mine[static_cast<size_t>(k)];
    EXPECT_EQ(r.ColIndex, k);
    EXPECT_EQ(r.Name, GridColumnCaption(k));
    EXPECT_EQ(r.Visable, k < 20) << k;
    if (k >= 20) {
      EXPECT_EQ(r.DataColIndex, -1);
    }
    EXPECT_EQ(r.ColWidth, GetDefaultColumnWidth(k));
  }
  // A complete user style only gains the missing "Visable" attributes.
  const TGridHeadRecords full = doc->FindStyle("full").GetRecords();
  EXPECT_TRUE(full[0].Visable);
  EXPECT_FALSE(full[5].Visable);
  EXPECT_EQ(full[0].ColWidth, 33);
}

// A short style with columns of no kind, a second column of a kind and a
// wrong kind number is repaired once: one column per kind, and a second
// load leaves the hidden kinds hidden.
TEST(GridStylesTest, RepairedUserStyleStaysAsRepaired) {
  test::TempDir dir;
  const std::string odd = "<SubItem Name=\"odd\">" + Column(1, 33, 0, true) +
                          "<SubItems ColIndex=\"99\" Name=\"x\" Visable=\"true\"/>" + Column(1, 44, 1, true) +
                          "<SubItems ColIndex=\"-5\" DataColIndex=\"2\" Name=\"收盘价\" Visable=\"true\"/></SubItem>";
  const std::string path = dir.Write("GridStyle.Xml", "<DataSet>" + odd + "</DataSet>");
  auto doc = LoadGridStyles(path, "", "");
  const TGridHeadRecords records = doc->FindStyle("odd").GetRecords();
  ASSERT_EQ(records.size(), 58u);
  for (int k = 0; k < 58; ++k) {
    EXPECT_EQ(records[static_cast<size_t>(k)].ColIndex, k);
    EXPECT_EQ(records[static_cast<size_t>(k)].Visable, k == 1 || k == 7) << k;
  }
  EXPECT_EQ(ShownKinds(doc->FindStyle("odd")), (std::vector<int>{1, 7}));
  auto again = LoadGridStyles(path, "", "");
  EXPECT_EQ(again->Text(), doc->Text());
}

TEST(GridStylesTest, BadOrUnwritableFilesStillLoad) {
  test::TempDir dir;
  const std::string path = dir.Write("GridStyle.Xml", "<DataSet><SubItem Name=\"mine\">");
  auto doc = LoadGridStyles(path, "", "");
  EXPECT_EQ(doc->StyleCount(), 6);
  EXPECT_EQ(dir.Read("GridStyle.Xml.bad"), "<DataSet><SubItem Name=\"mine\">") << "the user's file is kept";
  EXPECT_EQ(dir.Read("GridStyle.Xml"), doc->Text());

  dir.Write("file", "x");
  auto unwritable = LoadGridStyles(dir.Sub("file/GridStyle.Xml"), "", "");
  ASSERT_NE(unwritable, nullptr);
  EXPECT_EQ(unwritable->StyleCount(), 6);
  EXPECT_EQ(LoadGridStyles("", "", ""), nullptr);
}

// Every file that cannot be taken as it is: kept as ".bad" (the user's
// bytes, whatever they are), logged with the reason, and the system styles
// written in its place. Bounds keep a hostile file from costing more than
// reading it: nesting and size are refused before any repair or save.
TEST(GridStylesTest, DamagedFilesAreKeptAsBadLoggedAndReplaced) {
  test::TempDir dir{true};
  const std::string path = dir.Sub("GridStyle.Xml");
  const std::string good = LoadGridStyles(path, "", "")->Text();
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // in the log line
  };
  const Case cases[] = {
      {"cut to 17 bytes", good.substr(0, 17), "表格样式文件无法读取"},
      {"cut in a style", good.substr(0, good.size() / 2), "表格样式文件无法读取"},
      {"empty", "", "表格样式文件无法读取"},
      {"NUL bytes", std::string("<DataSet>\0\0<SubItem/></DataSet>", 32), "表格样式文件无法读取"},
      {"nested 100000 deep", "<DataSet>" + deep, "表格样式文件无法读取"},
      {"closed but nested too deep", "<DataSet><a><b><c><d><e><f><g><h></h></g></f></e></d></c></b></a></DataSet>",
       "more than 8"},
      {"larger than the bound", "<DataSet>" + std::string(kMaxGridStyleFileBytes, ' ') + "</DataSet>",
       "more than 16777216"},
      {"another root", "<Other/>", "no root element"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)DeleteFileAt(path + ".bad");
    dir.Write("GridStyle.Xml", c.bytes);
    const std::string log_before = dir.Read(ExtractFileName(ProgramLogPath()));
    auto doc = LoadGridStyles(path, "", "");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->StyleCount(), 6);
    EXPECT_EQ(doc->Text(), good);
    EXPECT_EQ(dir.Read("GridStyle.Xml"), good);
    EXPECT_TRUE(dir.Read("GridStyle.Xml.bad") == c.bytes) << "the user's bytes are kept";
    const std::string log = dir.Read(ExtractFileName(ProgramLogPath())).substr(log_before.size());
    EXPECT_NE(log.find("表格样式文件无法读取"), std::string::npos) << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_NE(log.find("已另存为"), std::string::npos) << log;
  }
  // A folder in its place is set aside too.
  (void)DeleteFileAt(path);
  (void)DeleteFileAt(path + ".bad");
  ASSERT_TRUE(ForceDirectories(path));
  EXPECT_EQ(LoadGridStyles(path, "", "")->StyleCount(), 6);
  EXPECT_TRUE(DirectoryExists(path + ".bad"));
  EXPECT_EQ(dir.Read("GridStyle.Xml"), good);
}

// Markup that is not an element does not count as nesting: a comment, a
// declaration with its internal subset, CDATA, and '>' or "/>" inside quoted
// values leave a file at the depth bound (8) loaded as the user's.
TEST(GridStylesTest, OnlyElementsCountAsNesting) {
  test::TempDir dir{true};
  const std::string hidden = "<a><a><a><a><a><a><a><a><a><a>";
  const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE DataSet [<!ELEMENT a ANY>]>\n<!--" + hidden +
                           "-->\n<DataSet><SubItem Name=\"u>1\" Note='/>'><SubItems ColIndex=\"1\"/>"
                           "<x><y><z><w><v><u><![CDATA[" + hidden + "]]></u></v></w></z></y></x></SubItem></DataSet>";
  const std::string path = dir.Write("GridStyle.Xml", text);
  auto doc = LoadGridStyles(path, "", "");
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(doc->FindStyle("u>1"));
  EXPECT_FALSE(FileExists(path + ".bad"));
  EXPECT_EQ(dir.Read(ExtractFileName(ProgramLogPath())).find("表格样式文件无法读取"), std::string::npos);
}

// More user styles than the bound: the first ones stay (repaired as
// usual), the rest are dropped and logged, the whole file kept as ".bad".
TEST(GridStylesTest, UserStylesBeyondTheBoundAreDroppedAndTheFileKept) {
  test::TempDir dir{true};
  std::string text = "<DataSet>";
  for (int i = 0; i < kMaxUserGridStyles + 5; ++i) text += "<SubItem Name=\"u" + std::to_string(i) + "\"/>";
  text += "</DataSet>";
  const std::string path = dir.Write("GridStyle.Xml", text);
  auto doc = LoadGridStyles(path, "", "");
  ASSERT_EQ(doc->StyleCount(), 6 + kMaxUserGridStyles);
  EXPECT_TRUE(doc->FindStyle("u" + std::to_string(kMaxUserGridStyles - 1)));
  EXPECT_FALSE(doc->FindStyle("u" + std::to_string(kMaxUserGridStyles)));
  EXPECT_EQ(doc->FindStyle("u0").ColumnCount(), kGridColumnKinds);
  EXPECT_EQ(dir.Read("GridStyle.Xml.bad"), text);
  EXPECT_NE(dir.Read(ExtractFileName(ProgramLogPath())).find("已丢弃5个"), std::string::npos);
}

TEST(GridStylesTest, StyleAndColumnLookups) {
  TXMLGridStyleDataSet doc;
  for (const char* name : {"a", "b", "a"}) doc.AddStyle().SetName(name);
  doc.GetStyle(2).AddColumn();
  EXPECT_EQ(doc.IndexOfStyle("a"), 0);
  EXPECT_EQ(doc.FindStyle("a").ColumnCount(), 1) << "FindStyle gives the last";
  EXPECT_EQ(doc.IndexOfStyle("z"), -1);
  EXPECT_FALSE(doc.FindStyle("z"));
  EXPECT_TRUE(TXMLGridStyleDataSet::IsSystemStyleName("碧波通宝低点"));
  EXPECT_FALSE(TXMLGridStyleDataSet::IsSystemStyleName("a"));
  doc.InsertStyle(1).SetName("c");
  doc.DeleteStyle(0);
  EXPECT_EQ(doc.GetStyle(0).Name(), "c");

  TXMLGridStyleNode s = doc.GetStyle(1);
  s.SetRecords({{"x", 2, 0, 10, true}, {"y", 5, 1, 10, true}, {"x", 9, 1, 10, false}});
  EXPECT_EQ(s.FindColumnByName("x").ColIndex(), 2);
  EXPECT_EQ(s.IndexOfColumnName("x"), 2);
  EXPECT_EQ(s.IndexOfColumnName("q"), -1);
  EXPECT_EQ(s.FindColumnByDataColIndex(1).ColIndex(), 9);
  EXPECT_EQ(s.FindOrInsertColumn(5).Name(), "y");
  TXMLGridHeadNode added = s.FindOrInsertColumn(7);
  added.SetColIndex(7);
  EXPECT_EQ(s.Column(2).ColIndex(), 7) << "inserted in kind order";
  EXPECT_EQ(s.FindOrInsertColumn(20).Name(), "");
  EXPECT_EQ(s.ColumnCount(), 5);
  // Absent attributes read as their defaults.
  EXPECT_EQ(s.Column(4).Record(), (TGridHeadRecord{"", 0, 0, 100, false}));

  TGridHeadRecords init;
  InitGridHeadRecords(init);
  ASSERT_EQ(init.size(), 58u);
  EXPECT_EQ(init[57], (TGridHeadRecord{"所属行业", 57, -1, 85, false}));
  for (int k : {0, 1, 2, 7}) EXPECT_TRUE(IsFixedGridColumn(k));
  EXPECT_FALSE(IsFixedGridColumn(3));
}

TEST(GridStylesTest, ProcessDocumentReadsTheActiveIndex) {
  test::TempDir dir;
  struct Case {
    std::string ini;
    int expected;
  };
  for (const Case& c : std::vector<Case>{{"[Setting]\nGridStyleIndex=3\n", 3},
                                         {"[Setting]\nGridStyleIndex=6\n", 0},
                                         {"[Setting]\nGridStyleIndex=-2\n", 0},
                                         {"", 0}}) {
    TIniFile ini(dir.Write("QaStock.ini", c.ini));
    TXMLGridStyleDataSet& doc = LoadProcessGridStyles(dir.path(), &ini);
    EXPECT_EQ(&doc, ProcessGridStyles());
    EXPECT_EQ(GridStyleIndex(), c.expected) << c.ini;
  }
  EXPECT_EQ(ProcessGridStyles()->FileName(), dir.Sub("GridStyle.Xml"));
  SetGridStyleIndex(5);
  EXPECT_EQ(GridStyleIndex(), 5);
  FreeProcessGridStyles();
  EXPECT_EQ(ProcessGridStyles(), nullptr);
}

}  // namespace
}  // namespace qa
