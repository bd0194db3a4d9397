// Grid styles: which of the 58 column kinds the main stock list shows, in
// which order and how wide. The styles live in "GridStyle.Xml" in the
// program folder:
//
//   <DataSet>
//     <SubItem Name="综合">
//       <SubItems ColIndex="0" ColWidth="40" DataColIndex="0" Name="序号" Visable="true"/>
//       ... one per column, 58 in a complete style, in kind order
//     </SubItem>
//     ...
//   </DataSet>
//
// ("Visable" is spelled so in existing files.) Six system styles are rebuilt
// from fixed column sets at every load; the user adds styles of his own.
// Loading repairs the file and writes it back (through a temporary file);
// a file that cannot be written still loads. An unreadable file is kept
// beside as "<name>.bad" and replaced by the system styles.
//
// One document serves the whole process (LoadProcessGridStyles at start-up,
// ProcessGridStyles afterwards), with the active style's index from
// [Setting] "GridStyleIndex".
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

namespace qa {

class TIniFile;

inline constexpr int kGridColumnKinds = 58;
inline constexpr int kSystemGridStyles = 6;
inline constexpr const char* kGridStyleFileName = "GridStyle.Xml";
inline constexpr const char* kGridStyleRootName = "DataSet";
// Bounds of a file that loading accepts. The file nests three levels; a
// complete style is about 5 KB. A file beyond the size or the depth is kept
// as "<name>.bad" and replaced by the system styles; user styles beyond the
// count are dropped (the whole file kept as "<name>.bad").
inline constexpr int64_t kMaxGridStyleFileBytes = 16 * 1024 * 1024;
inline constexpr int kMaxGridStyleDepth = 8;
inline constexpr int kMaxUserGridStyles = 1000;

// Caption of a column kind 0..57; empty outside.
std::string_view GridColumnCaption(int kind);
// The kind whose caption this is; -1 for none.
int GridColumnKindOf(std::string_view caption);
// Default pixel width of a kind (100 outside 0..57).
int GetDefaultColumnWidth(int kind);
// Kinds the column dialogs never remove: 序号, 代码, 名称, 收盘价.
bool IsFixedGridColumn(int kind);
// Whether system style `style_index` (0..5) shows the kind.
bool IsGridColumnInStyle(int style_index, int kind);
// Name of system style 0..5; empty outside.
std::string_view SystemGridStyleName(int style_index);

// One column of a style.
struct TGridHeadRecord {
  std::string Name;           // caption
  int32_t ColIndex = 0;       // kind 0..57
  int32_t DataColIndex = 0;   // position among the shown columns; -1: never shown
  int32_t ColWidth = 100;     // pixels
  bool Visable = false;       // shown
  bool operator==(const TGridHeadRecord&) const = default;
};
using TGridHeadRecords = std::vector<TGridHeadRecord>;

// 58 records: record k = (caption of k, k, -1, default width of k, hidden).
void InitGridHeadRecords(TGridHeadRecords& records);

// A column element ("SubItems"). A handle: copies see the same element.
// Absent attributes read as ColIndex 0, ColWidth 100, DataColIndex 0, Name
// empty, Visable false (also for a boolean text that does not parse).
class TXMLGridHeadNode {
 public:
  explicit TXMLGridHeadNode(pugi::xml_node_struct* node = nullptr) : node_(node) {}
  explicit operator bool() const { return node_ != nullptr; }

  int32_t ColIndex() const;
  void SetColIndex(int32_t v);
  int32_t ColWidth() const;
  void SetColWidth(int32_t v);
  int32_t DataColIndex() const;
  void SetDataColIndex(int32_t v);
  std::string Name() const;
  void SetName(std::string_view v);
  bool Visable() const;
  void SetVisable(bool v);
  bool HasVisable() const;

  TGridHeadRecord Record() const;
  void SetRecord(const TGridHeadRecord& r);

 private:
  pugi::xml_node_struct* node_;
};

// A style element ("SubItem"). A handle.
class TXMLGridStyleNode {
 public:
  explicit TXMLGridStyleNode(pugi::xml_node_struct* node = nullptr) : node_(node) {}
  explicit operator bool() const { return node_ != nullptr; }
  pugi::xml_node_struct* Node() const { return node_; }

  std::string Name() const;
  void SetName(std::string_view name);

  int ColumnCount() const;
  // A null handle outside 0..count-1.
  TXMLGridHeadNode Column(int index) const;
  TXMLGridHeadNode AddColumn();
  // index at or beyond the count appends.
  TXMLGridHeadNode InsertColumn(int index);
  void ClearColumns();

  TGridHeadRecords GetRecords() const;
  // Replaces every column by one per record, all five attributes written.
  void SetRecords(const TGridHeadRecords& records);

  // First column with this caption.
  TXMLGridHeadNode FindColumnByName(std::string_view caption) const;
  // Index of the last column with this caption; -1 for none.
  int IndexOfColumnName(std::string_view caption) const;
  // The last column whose DataColIndex is `position`.
  TXMLGridHeadNode FindColumnByDataColIndex(int position) const;
  // The column of a kind by halving over ColIndex (the columns are kept in
  // kind order); a missing kind gets a new column at the search position.
  TXMLGridHeadNode FindOrInsertColumn(int kind);

 private:
  pugi::xml_node_struct* node_;
};

// The style document.
class TXMLGridStyleDataSet {
 public:
  // An empty document with the given root element.
  explicit TXMLGridStyleDataSet(std::string_view root_name = kGridStyleRootName);
  ~TXMLGridStyleDataSet();
  TXMLGridStyleDataSet(const TXMLGridStyleDataSet&) = delete;
  TXMLGridStyleDataSet& operator=(const TXMLGridStyleDataSet&) = delete;

  // Parses `text`; false (error says why) when it is no XML or its root
  // element is not named `root_name`; the document is empty then.
  bool Parse(std::string_view text, std::string& error);

  int StyleCount() const;
  // A null handle outside 0..count-1.
  TXMLGridStyleNode GetStyle(int index) const;
  TXMLGridStyleNode AddStyle();
  TXMLGridStyleNode InsertStyle(int index);
  void DeleteStyle(int index);
  // The first style with exactly that name; -1 for none.
  int IndexOfStyle(std::string_view name) const;
  // The last style with exactly that name (null handle for none).
  TXMLGridStyleNode FindStyle(std::string_view name) const;
  static bool IsSystemStyleName(std::string_view name);

  // A non-empty name becomes the file name; then, with a file name, writes
  // the document there (replacing the file whole). False (logged) when it
  // cannot be written.
  bool Save(const std::string& file_name = {});
  std::string Text() const;

  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string v) { file_name_ = std::move(v); }
  const std::string& RootName() const { return root_name_; }
  const std::string& Namespace() const { return namespace_; }
  void SetNamespace(std::string v) { namespace_ = std::move(v); }

  // The six system styles get their column sets back; a right set keeps
  // the user's widths and order.
  void RebuildSystemStyles();
  // User styles get 58 columns and a "Visable" attribute on every column
  // (see the .cpp). One pass over the styles.
  void UpdateUserStyles();
  // The deepest nesting of elements (the root element is 1).
  int Depth() const;
  // Removes the user styles after the first `limit`; returns how many.
  int DropUserStylesBeyond(int limit);

 private:
  struct Doc;
  std::unique_ptr<Doc> doc_;
  std::string file_name_;
  std::string root_name_;
  std::string namespace_;
};

// Loads (or makes) the document of `file_name`, repairs it and writes it
// back. Null without a file name; an empty root name means "DataSet".
std::unique_ptr<TXMLGridStyleDataSet> LoadGridStyles(const std::string& file_name, std::string_view root_name,
                                                     std::string_view name_space);

// The process's document: loads "GridStyle.Xml" of `folder` (the program
// folder) into it, replacing an earlier one, and reads the active index
// from [Setting] "GridStyleIndex" of `ini` (0 without one, and for an index
// at or beyond the style count).
TXMLGridStyleDataSet& LoadProcessGridStyles(const std::string& folder, const TIniFile* ini);
// The process's document; null before the first load.
TXMLGridStyleDataSet* ProcessGridStyles();
int GridStyleIndex();
void SetGridStyleIndex(int index);
// Frees the process's document (end of the run, tests).
void FreeProcessGridStyles();

}  // namespace qa
