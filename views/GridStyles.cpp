/*
 * Keeps the column layouts of the stock grids as an XML document: a root element, a SubItem per
 * style and a SubItems per column. A fixed table of column kinds gives captions, default widths
 * and membership in the system styles. The node classes are thin handles into the pugixml tree
 * owned by the data set, so a handle is good only while its node stays in that tree.
 * LoadGridStyles checks and parses the file, rebuilds the system styles, repairs the user's styles
 * and saves the result, in that order. One such document and the index of the chosen style are
 * held for the whole process.
 */
#include "views/GridStyles.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <sstream>

#include "core/Log.h"
#include "platform/Files.h"
#include "platform/IniFile.h"

namespace qa {

namespace {

struct Kind {
  const char* caption;
  int width;
};

// The position in this table is the kind number, from 序号 as 0 to 所属行业 as 57. The ranges in
// IsCommonKind and IsGridColumnInStyle and the ColIndex values in saved files count on it, so
// inserting or reordering entries means changing those too.
constexpr std::array<Kind, kGridColumnKinds> kKinds = {{
    {"序号", 40},           {"代码", 70},           {"名称", 60},           {"域评价", 50},
    {"开盘价", 60},         {"最高价", 60},         {"最低价", 60},         {"收盘价", 60},
    {"涨跌", 60},           {"涨跌幅", 60},         {"成交量", 60},         {"中线当前趋势", 85},
    {"中线起始日期", 85},   {"中线起始价", 85},     {"中线持续天数", 85},   {"中线上升价", 85},
    {"中线下降价", 85},     {"中线方圆级别", 85},   {"中线涨跌幅", 85},     {"短线当前趋势", 85},
    {"短线起始日期", 85},   {"短线起始价", 85},     {"短线持续天数", 85},   {"短线上升价", 85},
    {"短线下降价", 85},     {"短线方圆级别", 85},   {"短线涨跌幅", 85},     {"域级别", 60},
    {"域星度", 60},         {"域状态", 60},         {"高点(日)", 85},       {"高点(周)", 85},
    {"高点(月)", 85},       {"低点(日)", 85},       {"低点(周)", 85},       {"低点(月)", 85},
    {"流通市值", 85},       {"总市值", 85},         {"流通股本", 85},       {"总股本", 85},
    {"每股净资", 85},       {"每股收益", 85},       {"总资产(万)", 85},     {"净资产", 85},
    {"主营收入", 85},       {"投资收益", 85},       {"净利润", 85},         {"净益率%", 85},
    {"市盈(动)", 85},       {"市净率", 85},         {"短线趋势天数(日)", 110}, {"短线趋势天数(周)", 110},
    {"短线趋势天数(月)", 110}, {"短线强势率(日)", 110}, {"短线强势率(周)", 110}, {"短线强势率(月)", 110},
    {"成交额", 85},         {"所属行业", 85},
}};

// The order matches the cases of IsGridColumnInStyle. The names are also the keys by which the
// system styles are found in the file and told from the user's.
constexpr std::array<const char*, kSystemGridStyles> kSystemNames = {"综合",     "中线",         "短线",
                                                                     "域加级别", "碧波通宝高点", "碧波通宝低点"};

constexpr const char* kStyleElement = "SubItem";
constexpr const char* kColumnElement = "SubItems";

// The 26 kinds that each system style shows: 3 from 0 to 2, 7 from 4 to 10, 14 from 36 to 49, and
// 56 and 57.
bool IsCommonKind(int k) {
  return (k >= 0 && k <= 2) || (k >= 4 && k <= 10) || (k >= 36 && k <= 49) || k == 56 || k == 57;
}

// Wraps the raw node pointer a handle stores; nothing is copied. A null pointer gives a null
// pugixml node, on which reads give defaults and changes do nothing.
pugi::xml_node N(pugi::xml_node_struct* n) { return pugi::xml_node(n); }

// Counts only children of this name, so other elements in between don't shift the index. A
// negative index or one past the end gives a null node.
pugi::xml_node NthChild(pugi::xml_node parent, const char* name, int index) {
  if (index < 0) return {};
  int i = 0;
  for (pugi::xml_node c = parent.child(name); c; c = c.next_sibling(name)) {
    if (i++ == index) return c;
  }
  return {};
}

int CountChildren(pugi::xml_node parent, const char* name) {
  int n = 0;
  for (pugi::xml_node c = parent.child(name); c; c = c.next_sibling(name)) ++n;
  return n;
}

// An integer attribute; absent or unreadable gives def.
int32_t IntAttr(pugi::xml_node n, const char* name, int32_t def) {
  pugi::xml_attribute a = n.attribute(name);
  if (!a) return def;
  return a.as_int(def);
}

// Overwrites the attribute when it exists and appends it otherwise, so a repeated set doesn't
// leave two of one name.
void SetAttr(pugi::xml_node n, const char* name, int32_t v) {
  pugi::xml_attribute a = n.attribute(name);
  if (!a) a = n.append_attribute(name);
  a.set_value(v);
}

void SetAttr(pugi::xml_node n, const char* name, std::string_view v) {
  pugi::xml_attribute a = n.attribute(name);
  if (!a) a = n.append_attribute(name);
  // The view may lack a terminating zero, which set_value needs; pugixml keeps its own copy, so
  // the temporary string may go.
  a.set_value(std::string(v).c_str());
}

}  // namespace

std::string_view GridColumnCaption(int kind) {
  return kind >= 0 && kind < kGridColumnKinds ? kKinds[static_cast<size_t>(kind)].caption : "";
}

int GridColumnKindOf(std::string_view caption) {
  for (int k = 0; k < kGridColumnKinds; ++k) {
    if (caption == kKinds[static_cast<size_t>(k)].caption) return k;
  }
  return -1;
}

int GetDefaultColumnWidth(int kind) {
  return kind >= 0 && kind < kGridColumnKinds ? kKinds[static_cast<size_t>(kind)].width : 100;
}

bool IsFixedGridColumn(int kind) { return kind == 0 || kind == 1 || kind == 2 || kind == 7; }

// Membership is the common kinds plus the style's own. Style 4, for example, shows the 26 common
// kinds and 30 to 32, 29 columns in all. A style index outside 0 to 5 shows nothing.
bool IsGridColumnInStyle(int style_index, int kind) {
  if (kind < 0 || kind >= kGridColumnKinds) return false;
  switch (style_index) {
    case 0: return true;
    case 1: return IsCommonKind(kind) || (kind >= 11 && kind <= 18);
    case 2: return IsCommonKind(kind) || (kind >= 19 && kind <= 26) || (kind >= 50 && kind <= 55);
    case 3: return IsCommonKind(kind) || kind == 3 || (kind >= 27 && kind <= 29);
    case 4: return IsCommonKind(kind) || (kind >= 30 && kind <= 32);
    case 5: return IsCommonKind(kind) || (kind >= 33 && kind <= 35);
    default: return false;
  }
}

std::string_view SystemGridStyleName(int style_index) {
  return style_index >= 0 && style_index < kSystemGridStyles ? kSystemNames[static_cast<size_t>(style_index)] : "";
}

// Gives one record per kind, all hidden and without a position (-1). RebuildSystemStyles relies on
// the hidden state: it makes a new style differ from its wanted columns, which triggers the
// numbering.
void InitGridHeadRecords(TGridHeadRecords& records) {
  records.assign(kGridColumnKinds, {});
  for (int k = 0; k < kGridColumnKinds; ++k) {
    TGridHeadRecord& r = records[static_cast<size_t>(k)];
    r.Name = kKinds[static_cast<size_t>(k)].caption;
    r.ColIndex = k;
    r.DataColIndex = -1;
    r.ColWidth = kKinds[static_cast<size_t>(k)].width;
    r.Visable = false;
  }
}

// ---- TXMLGridHeadNode ------------------------------------------------------------------------

int32_t TXMLGridHeadNode::ColIndex() const { return IntAttr(N(node_), "ColIndex", 0); }
void TXMLGridHeadNode::SetColIndex(int32_t v) { SetAttr(N(node_), "ColIndex", v); }
int32_t TXMLGridHeadNode::ColWidth() const { return IntAttr(N(node_), "ColWidth", 100); }
void TXMLGridHeadNode::SetColWidth(int32_t v) { SetAttr(N(node_), "ColWidth", v); }
int32_t TXMLGridHeadNode::DataColIndex() const { return IntAttr(N(node_), "DataColIndex", 0); }
void TXMLGridHeadNode::SetDataColIndex(int32_t v) { SetAttr(N(node_), "DataColIndex", v); }
std::string TXMLGridHeadNode::Name() const { return N(node_).attribute("Name").as_string(); }
void TXMLGridHeadNode::SetName(std::string_view v) { SetAttr(N(node_), "Name", v); }

// An absent attribute reads as false, the same as an explicit "false"; HasVisable tells the two
// apart. Spellings outside this list also read as false.
bool TXMLGridHeadNode::Visable() const {
  pugi::xml_attribute a = N(node_).attribute("Visable");
  if (!a) return false;
  const std::string_view t = a.value();
  return t == "true" || t == "True" || t == "TRUE" || t == "1" || t == "-1";
}

void TXMLGridHeadNode::SetVisable(bool v) { SetAttr(N(node_), "Visable", v ? "true" : "false"); }
bool TXMLGridHeadNode::HasVisable() const { return static_cast<bool>(N(node_).attribute("Visable")); }

TGridHeadRecord TXMLGridHeadNode::Record() const { return {Name(), ColIndex(), DataColIndex(), ColWidth(), Visable()}; }

void TXMLGridHeadNode::SetRecord(const TGridHeadRecord& r) {
  SetColIndex(r.ColIndex);
  SetColWidth(r.ColWidth);
  SetDataColIndex(r.DataColIndex);
  SetName(r.Name);
  SetVisable(r.Visable);
}

// ---- TXMLGridStyleNode -----------------------------------------------------------------------

std::string TXMLGridStyleNode::Name() const { return N(node_).attribute("Name").as_string(); }
void TXMLGridStyleNode::SetName(std::string_view name) { SetAttr(N(node_), "Name", name); }

int TXMLGridStyleNode::ColumnCount() const { return CountChildren(N(node_), kColumnElement); }

TXMLGridHeadNode TXMLGridStyleNode::Column(int index) const {
  return TXMLGridHeadNode(NthChild(N(node_), kColumnElement, index).internal_object());
}

TXMLGridHeadNode TXMLGridStyleNode::AddColumn() {
  return TXMLGridHeadNode(N(node_).append_child(kColumnElement).internal_object());
}

// An index with no column there, negative or past the end, appends instead.
TXMLGridHeadNode TXMLGridStyleNode::InsertColumn(int index) {
  pugi::xml_node at = NthChild(N(node_), kColumnElement, index);
  if (!at) return AddColumn();
  return TXMLGridHeadNode(N(node_).insert_child_before(kColumnElement, at).internal_object());
}

void TXMLGridStyleNode::ClearColumns() {
  // Takes the first column again after each removal, since a removed node can't be used to step
  // on. Other child elements and the style's attributes stay.
  pugi::xml_node n = N(node_);
  while (pugi::xml_node c = n.child(kColumnElement)) n.remove_child(c);
}

TGridHeadRecords TXMLGridStyleNode::GetRecords() const {
  TGridHeadRecords out;
  for (pugi::xml_node c = N(node_).child(kColumnElement); c; c = c.next_sibling(kColumnElement)) {
    out.push_back(TXMLGridHeadNode(c.internal_object()).Record());
  }
  return out;
}

// Replaces the columns as a whole, so column handles taken from this style before the call no
// longer refer to live nodes.
void TXMLGridStyleNode::SetRecords(const TGridHeadRecords& records) {
  ClearColumns();
  for (const TGridHeadRecord& r : records) AddColumn().SetRecord(r);
}

// The first match wins here, while IndexOfColumnName and FindColumnByDataColIndex keep the last
// one. With duplicate captions the two name lookups can point at different columns.
TXMLGridHeadNode TXMLGridStyleNode::FindColumnByName(std::string_view caption) const {
  for (pugi::xml_node c = N(node_).child(kColumnElement); c; c = c.next_sibling(kColumnElement)) {
    if (caption == c.attribute("Name").as_string()) return TXMLGridHeadNode(c.internal_object());
  }
  return TXMLGridHeadNode();
}

int TXMLGridStyleNode::IndexOfColumnName(std::string_view caption) const {
  int found = -1;
  int i = 0;
  for (pugi::xml_node c = N(node_).child(kColumnElement); c; c = c.next_sibling(kColumnElement), ++i) {
    if (caption == c.attribute("Name").as_string()) found = i;
  }
  return found;
}

TXMLGridHeadNode TXMLGridStyleNode::FindColumnByDataColIndex(int position) const {
  TXMLGridHeadNode found;
  for (pugi::xml_node c = N(node_).child(kColumnElement); c; c = c.next_sibling(kColumnElement)) {
    // A column without the attribute counts as position 0.
    if (IntAttr(c, "DataColIndex", 0) == position) found = TXMLGridHeadNode(c.internal_object());
  }
  return found;
}

// Binary search on ColIndex, so the columns must stand in ascending ColIndex order. With ColIndex
// 0, 1, 4 and kind 2, the search tries index 1, then index 2, and ends with lo = 2: the new column
// goes before the one holding 4.
TXMLGridHeadNode TXMLGridStyleNode::FindOrInsertColumn(int kind) {
  int lo = 0;
  int hi = ColumnCount() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    TXMLGridHeadNode c = Column(mid);
    const int k = c.ColIndex();
    if (k == kind) return c;
    if (k < kind) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  // The new column has no attributes yet and its ColIndex reads as 0. The caller has to set
  // ColIndex before the next search, or the order that search needs is broken.
  return InsertColumn(lo);
}

// ---- TXMLGridStyleDataSet --------------------------------------------------------------------

struct TXMLGridStyleDataSet::Doc {
  pugi::xml_document xml;
  // Looked up by name each time rather than kept, because Parse replaces the whole tree and a
  // stored root would dangle.
  pugi::xml_node Root(const std::string& name) const { return xml.child(name.c_str()); }
};

// Starts as a usable empty document, a declaration and a bare root, so styles can be added without
// a Parse first. An empty root name selects kGridStyleRootName.
TXMLGridStyleDataSet::TXMLGridStyleDataSet(std::string_view root_name)
    : doc_(std::make_unique<Doc>()), root_name_(root_name.empty() ? kGridStyleRootName : root_name) {
  pugi::xml_node decl = doc_->xml.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  doc_->xml.append_child(root_name_.c_str());
}

// Defined here because destroying doc_ needs the complete Doc type.
TXMLGridStyleDataSet::~TXMLGridStyleDataSet() = default;

// Parses into a document of its own and takes it over only when it has the expected root element.
// On failure, error is set and the earlier content is gone too: the data set is back to an empty
// root, ready for RebuildSystemStyles. Handles taken before the call are invalid either way.
bool TXMLGridStyleDataSet::Parse(std::string_view text, std::string& error) {
  pugi::xml_document parsed;
  const pugi::xml_parse_result r =
      parsed.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
  if (!r) {
    error = std::string(r.description()) + " at offset " + std::to_string(r.offset);
  } else if (!parsed.child(root_name_.c_str())) {
    error = "no root element " + root_name_;
  } else {
    doc_->xml.reset(parsed);
    return true;
  }
  doc_->xml.reset();
  pugi::xml_node decl = doc_->xml.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  doc_->xml.append_child(root_name_.c_str());
  return false;
}

int TXMLGridStyleDataSet::StyleCount() const { return CountChildren(doc_->Root(root_name_), kStyleElement); }

TXMLGridStyleNode TXMLGridStyleDataSet::GetStyle(int index) const {
  return TXMLGridStyleNode(NthChild(doc_->Root(root_name_), kStyleElement, index).internal_object());
}

TXMLGridStyleNode TXMLGridStyleDataSet::AddStyle() {
  return TXMLGridStyleNode(doc_->Root(root_name_).append_child(kStyleElement).internal_object());
}

TXMLGridStyleNode TXMLGridStyleDataSet::InsertStyle(int index) {
  pugi::xml_node at = NthChild(doc_->Root(root_name_), kStyleElement, index);
  if (!at) return AddStyle();
  return TXMLGridStyleNode(doc_->Root(root_name_).insert_child_before(kStyleElement, at).internal_object());
}

void TXMLGridStyleDataSet::DeleteStyle(int index) {
  pugi::xml_node at = NthChild(doc_->Root(root_name_), kStyleElement, index);
  if (at) doc_->Root(root_name_).remove_child(at);
}

// Gives the first style of this name, or -1; FindStyle gives the last one. The two agree only
// while names are unique.
int TXMLGridStyleDataSet::IndexOfStyle(std::string_view name) const {
  int i = 0;
  for (pugi::xml_node s = doc_->Root(root_name_).child(kStyleElement); s; s = s.next_sibling(kStyleElement), ++i) {
    if (name == s.attribute("Name").as_string()) return i;
  }
  return -1;
}

TXMLGridStyleNode TXMLGridStyleDataSet::FindStyle(std::string_view name) const {
  TXMLGridStyleNode found;
  for (pugi::xml_node s = doc_->Root(root_name_).child(kStyleElement); s; s = s.next_sibling(kStyleElement)) {
    if (name == s.attribute("Name").as_string()) found = TXMLGridStyleNode(s.internal_object());
  }
  return found;
}

bool TXMLGridStyleDataSet::IsSystemStyleName(std::string_view name) {
  for (const char* n : kSystemNames) {
    if (name == n) return true;
  }
  return false;
}

std::string TXMLGridStyleDataSet::Text() const {
  std::ostringstream out;
  doc_->xml.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.str();
}

bool TXMLGridStyleDataSet::Save(const std::string& file_name) {
  // A given name is remembered before the write, so later calls with an empty name go to the same
  // file even if this write fails. With no name from either source nothing is written and the
  // result is false.
  if (!file_name.empty()) file_name_ = file_name;
  if (file_name_.empty()) return false;
  std::string error;
  const std::string text = Text();
  if (!ReplaceFileChecked(file_name_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error)) {
    WriteLog("表格样式文件写入失败：" + file_name_ + "：" + error);
    return false;
  }
  return true;
}

// Makes sure each system style exists, has one column per kind and shows exactly the kinds of
// IsGridColumnInStyle. A complete style whose visibility already matches keeps its stored widths
// and positions; otherwise its layout starts again from the defaults. Styles of other names are
// not touched.
void TXMLGridStyleDataSet::RebuildSystemStyles() {
  for (int i = 0; i < kSystemGridStyles; ++i) {
    const std::string_view name = SystemGridStyleName(i);
    TXMLGridStyleNode style = FindStyle(name);
    TGridHeadRecords records;
    // Records are addressed by kind below, so stored ones are used only when their count equals
    // the number of kinds. A missing style is appended, and one with another count gets fresh
    // records under its existing node.
    if (style && style.ColumnCount() == kGridColumnKinds) {
      records = style.GetRecords();
    } else {
      if (!style) {
        style = AddStyle();
        style.SetName(name);
      }
      InitGridHeadRecords(records);
    }
    bool changed = false;
    for (int k = 0; k < kGridColumnKinds; ++k) {
      const bool shown = IsGridColumnInStyle(i, k);
      TGridHeadRecord& r = records[static_cast<size_t>(k)];
      if (r.Visable != shown) changed = true;
      r.Visable = shown;
    }
    // Shown columns are numbered without gaps in kind order. In style 1 kinds 0 to 2 get positions
    // 0 to 2, kind 3 is hidden, so kind 4 gets position 3. Hidden columns keep the DataColIndex
    // they had, -1 in fresh records.
    if (changed) {
      int position = 0;
      for (int k = 0; k < kGridColumnKinds; ++k) {
        TGridHeadRecord& r = records[static_cast<size_t>(k)];
        r.Name = GridColumnCaption(k);
        r.ColIndex = k;
        r.ColWidth = GetDefaultColumnWidth(k);
        if (r.Visable) r.DataColIndex = position++;
      }
    }
    style.SetRecords(records);
  }
}

// A style with the full number of columns only gets missing Visable attributes filled in. Any
// other is completed: columns it already has are shown, and the kinds it lacks are added hidden.
// System styles are skipped because RebuildSystemStyles handles them.
void TXMLGridStyleDataSet::UpdateUserStyles() {
  // One pass over the styles: each is repaired on its own.
  for (pugi::xml_node s = doc_->Root(root_name_).child(kStyleElement); s; s = s.next_sibling(kStyleElement)) {
    TXMLGridStyleNode style(s.internal_object());
    if (IsSystemStyleName(style.Name())) continue;
    if (style.ColumnCount() == kGridColumnKinds) {
      for (pugi::xml_node col = s.child(kColumnElement); col; col = col.next_sibling(kColumnElement)) {
        TXMLGridHeadNode head(col.internal_object());
        // Without the attribute Visable reads false and the column would vanish, so absence is
        // turned into shown; an explicit value stays.
        if (!head.HasVisable()) head.SetVisable(true);
      }
      continue;
    }
    for (int k = 0; k < kGridColumnKinds; ++k) {
      const std::string_view caption = GridColumnCaption(k);
      if (TXMLGridHeadNode col = style.FindColumnByName(caption)) {
        // In an incomplete style, a column that is present counts as one the user sees, whatever
        // its stored flag says.
        col.SetVisable(true);
        continue;
      }
      TXMLGridHeadNode col = style.FindOrInsertColumn(k);
      col.SetName(caption);
      col.SetColIndex(k);
      col.SetDataColIndex(-1);
      col.SetVisable(false);
    }
    // The repaired style is exactly one column per kind, in kind order: a
    // column of no kind, or a second one of a kind, goes. Otherwise the
    // style would stay incomplete and the next load would show the columns
    // this one added hidden.
    TGridHeadRecords records;
    records.reserve(kGridColumnKinds);
    for (int k = 0; k < kGridColumnKinds; ++k) {
      // Of several columns with one caption the first survives. Its name, position and visibility
      // are carried over, while the kind number and the width are set anew.
      TGridHeadRecord r = style.FindColumnByName(GridColumnCaption(k)).Record();
      r.ColIndex = k;
      r.ColWidth = GetDefaultColumnWidth(k);
      records.push_back(std::move(r));
    }
    // Removes only children of s, so the loop can still step on from s to the next style.
    style.SetRecords(records);
  }
}

// Walks the tree in document order, going down to a first child, then across, then up. Depth is 0
// for the document's direct children, so the root element counts as 1; text, comments and the
// declaration are walked but don't count.
int TXMLGridStyleDataSet::Depth() const {
  // Iterative: a file may nest far deeper than any stack.
  int deepest = 0;
  int depth = 0;
  pugi::xml_node n = doc_->xml.first_child();
  while (n) {
    if (n.type() == pugi::node_element) deepest = std::max(deepest, depth + 1);
    if (pugi::xml_node c = n.first_child()) {
      n = c;
      ++depth;
      continue;
    }
    // Climbs until a node has a next sibling. Reaching the document itself means the last branch
    // is finished.
    while (n && !n.next_sibling()) {
      n = n.parent();
      --depth;
      if (n == doc_->xml) return deepest;
    }
    if (n) n = n.next_sibling();
  }
  return deepest;
}

// Counts user styles in file order and removes those after the first limit ones, returning how
// many went. System styles neither count nor go: with limit 2 and user styles A, B, C, only C is
// removed and the result is 1.
int TXMLGridStyleDataSet::DropUserStylesBeyond(int limit) {
  int users = 0;
  int dropped = 0;
  pugi::xml_node root = doc_->Root(root_name_);
  for (pugi::xml_node s = root.child(kStyleElement); s;) {
    // Fetched before the removal, which destroys s and its link to the next style.
    pugi::xml_node next = s.next_sibling(kStyleElement);
    if (!IsSystemStyleName(s.attribute("Name").as_string()) && ++users > limit) {
      root.remove_child(s);
      ++dropped;
    }
    s = next;
  }
  return dropped;
}

namespace {

// Sets the file aside as "<name>.bad" (the user's bytes are kept for
// inspection) and logs why; the caller then writes the system styles.
void KeepAsideGridStyles(const std::string& file_name, const std::string& reason) {
  const std::string kept = file_name + ".bad";
  const bool saved = RenameFileAt(file_name, kept);
  WriteLogNotify("表格样式文件无法读取（" + reason + "）：" + file_name + (saved ? "，已另存为 " + kept : "，无法另存"),
                 true);
}

// The deepest nesting of elements in XML text, read from the text without
// building a tree (a hostile file nested a million deep costs a scan, not a
// million nodes): a start tag opens unless it ends in "/>", an end tag
// closes; comments, CDATA, processing instructions, declarations and quoted
// attribute values are passed over. The root element is depth 1, as Depth
// counts. Exact for well-formed text; text cut inside a start tag counts
// that tag as opened.
int MarkupDepth(std::string_view t) {
  int depth = 0;
  int deepest = 0;
  size_t i = 0;
  const size_t n = t.size();
  auto past = [&t](size_t from, std::string_view end) {
    const size_t at = t.find(end, from);
    return at == std::string_view::npos ? std::string_view::npos : at + end.size();
  };
  // Each branch leaves i just past its construct, or at npos when the construct has no end; a find
  // from npos fails and ends the loop.
  while ((i = t.find('<', i)) != std::string_view::npos && i + 1 < n) {
    const char c = t[i + 1];
    if (c == '/') {
      --depth;
      i = past(i + 2, ">");
    } else if (c == '?') {
      i = past(i + 2, "?>");
    } else if (t.substr(i, 4) == "<!--") {
      i = past(i + 4, "-->");
    } else if (t.substr(i, 9) == "<![CDATA[") {
      i = past(i + 9, "]]>");
    } else if (c == '!') {
      // A declaration: to its '>', an internal subset in brackets passed over.
      int brackets = 0;
      size_t j = i + 2;
      for (; j < n; ++j) {
        if (t[j] == '[') {
          ++brackets;
        } else if (t[j] == ']') {
          // A '>' inside the brackets closes an inner declaration such as an ELEMENT, so only one
          // outside them ends the whole.
          --brackets;
        } else if (t[j] == '>' && brackets <= 0) {
          break;
        }
      }
      i = j < n ? j + 1 : std::string_view::npos;
    } else {
      // A start tag: to its '>' outside quoted values.
      char quote = 0;
      // Holds the open quote character, so a '>' or the other kind of quote inside a value doesn't
      // end the tag.
      size_t j = i + 1;
      for (; j < n; ++j) {
        const char d = t[j];
        if (quote != 0) {
          if (d == quote) quote = 0;
        } else if (d == '"' || d == '\'') {
          quote = d;
        } else if (d == '>') {
          break;
        }
      }
      // A tag closed by "/>" adds no level: <a><b></b><c/></a> goes to 1 at a, 2 at b, back to 1,
      // and stays there at c, giving 2.
      if (j >= n || t[j - 1] != '/') deepest = std::max(deepest, ++depth);
      i = j < n ? j + 1 : std::string_view::npos;
    }
  }
  return deepest;
}

// Something of any type is at path.
bool PathTaken(const std::string& path) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a link without a target still counts as taken. A
  // status that can't be read has another type than not_found, so it counts as taken as well.
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

}  // namespace

// Gives null only for an empty file name. A file that is absent or refused leads to a document
// with just the system styles. The checks run from cheap to costly: file type, size, reading, a
// depth scan of the text, and only then the parse. The result of the final save is not passed on,
// so the caller gets the document even when writing failed.
std::unique_ptr<TXMLGridStyleDataSet> LoadGridStyles(const std::string& file_name, std::string_view root_name,
                                                     std::string_view name_space) {
  if (file_name.empty()) return nullptr;
  auto doc = std::make_unique<TXMLGridStyleDataSet>(root_name);
  doc->SetNamespace(std::string(name_space));
  bool existing = false;
  if (PathTaken(file_name)) {
    std::string text;
    std::string error;
    const int64_t size = FileSize(file_name);
    if (!FileExists(file_name)) {
      KeepAsideGridStyles(file_name, "not a regular file");
    } else if (size > kMaxGridStyleFileBytes) {
      KeepAsideGridStyles(file_name, std::to_string(size) + " bytes, more than " +
                                         std::to_string(kMaxGridStyleFileBytes));
    } else if (!ReadWholeFile(file_name, text)) {
      KeepAsideGridStyles(file_name, "cannot read");
    } else if (const int depth = MarkupDepth(text); depth > kMaxGridStyleDepth) {
      // Refused before parsing: a deep file would cost a node per element.
      KeepAsideGridStyles(file_name, "elements nested " + std::to_string(depth) + " deep, more than " +
                                         std::to_string(kMaxGridStyleDepth));
    } else if (!doc->Parse(text, error)) {
      KeepAsideGridStyles(file_name, error);
    } else if (const int depth = doc->Depth(); depth > kMaxGridStyleDepth) {
      // Unlike after a failed Parse, the refused tree is already inside doc, so a new empty data
      // set has to take its place.
      doc = std::make_unique<TXMLGridStyleDataSet>(root_name);
      doc->SetNamespace(std::string(name_space));
      KeepAsideGridStyles(file_name, "elements nested " + std::to_string(depth) + " deep, more than " +
                                         std::to_string(kMaxGridStyleDepth));
    } else {
      existing = true;
      if (const int dropped = doc->DropUserStylesBeyond(kMaxUserGridStyles); dropped > 0) {
        // The first styles stay; the whole file is kept beside.
        const std::string kept = file_name + ".bad";
        // Writes the text as it was read, from before the styles were dropped; the original path
        // is then replaced by the Save below.
        const bool saved = ReplaceFileAtomic(kept, text);
        WriteLogNotify("表格样式文件的用户样式超过" + std::to_string(kMaxUserGridStyles) + "个，已丢弃" +
                           std::to_string(dropped) + "个：" + file_name + (saved ? "，原文件已另存为 " + kept : ""),
                       true);
      }
    }
  }
  // Needed before Save, which is called without a name. User styles need repair only when a file
  // was accepted, since a fresh document has none.
  doc->SetFileName(file_name);
  doc->RebuildSystemStyles();
  if (existing) doc->UpdateUserStyles();
  doc->Save();
  return doc;
}

// ---- the process's document ------------------------------------------------------------------

namespace {

// A function-local static, created on first use and empty until LoadProcessGridStyles fills it.
std::unique_ptr<TXMLGridStyleDataSet>& ProcessDoc() {
  static std::unique_ptr<TXMLGridStyleDataSet> doc;
  return doc;
}

int g_style_index = 0;

}  // namespace

TXMLGridStyleDataSet& LoadProcessGridStyles(const std::string& folder, const TIniFile* ini) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += kGridStyleFileName;
  // Frees the document loaded before, so pointers, references and node handles from an earlier
  // load end here.
  ProcessDoc() = LoadGridStyles(path, kGridStyleRootName, "");
  int index = ini != nullptr ? ini->ReadInteger("Setting", "GridStyleIndex", 0) : 0;
  // Checked after loading because the count includes the user's styles. A stored index beyond
  // them, for instance after a style was dropped, falls back to the first style.
  if (index < 0 || index >= ProcessDoc()->StyleCount()) index = 0;
  g_style_index = index;
  return *ProcessDoc();
}

TXMLGridStyleDataSet* ProcessGridStyles() { return ProcessDoc().get(); }

int GridStyleIndex() { return g_style_index; }

// Anything out of range, or a call while no document is loaded, selects 0. Only the value in
// memory changes; the settings file is not written here.
void SetGridStyleIndex(int index) {
  const TXMLGridStyleDataSet* doc = ProcessGridStyles();
  g_style_index = doc != nullptr && index >= 0 && index < doc->StyleCount() ? index : 0;
}

// Resets the index together with the document, so it can't refer to a style that is gone.
// ProcessGridStyles gives null until the next load.
void FreeProcessGridStyles() {
  ProcessDoc().reset();
  g_style_index = 0;
}

}  // namespace qa
