/*
 * Fills a form with sample controls and wires them so that user actions print a line through Emit,
 * both to the context's stream and into the form's own log memo. BuildGallery loads the shared
 * images first, then runs the part builders in table order. The menu part comes last because it
 * finds the toolbar, one of its buttons and the grid by name. Handlers hold the context by
 * reference, so the context must stay alive as long as they can fire. PrintControls walks the same
 * tree and lists the named controls with their places.
 */
#include "tools/qa-cli/Gallery.h"

#include <array>
#include <string>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Conventions.h"
#include "platform/gfx/Actions.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Grids.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/ToolBars.h"
#include "platform/gfx/TreeView.h"

namespace qa::cli {
namespace {

// A handler's line: printed, and shown in the gallery's log memo.
void Emit(GalleryContext& ctx, const std::string& line) {
  ctx.out << line << '\n';
  // Looks only at the form's direct children. Until BuildEdits has placed "log", a line goes to
  // the stream alone. The cast is unchecked, so the name "log" must belong to a TMemo.
  for (int i = 0; i < ctx.form.ControlCount(); ++i) {
    if (ctx.form.Controls(i)->Name() == "log") static_cast<TMemo*>(ctx.form.Controls(i))->Append(line);
  }
}

// Creates the control inside the given parent, so x and y count from that parent, not always from
// the form. Handlers capture the returned reference, which means the control must not be removed
// while they can still run.
template <class T>
T& Place(TWinControl& parent, const char* name, int x, int y, int w, int h, std::string caption = {}) {
  T& c = parent.Add<T>();
  c.SetName(name);
  c.SetBounds(x, y, w, h);
  // An empty caption means "leave alone": whatever caption the control starts with is kept.
  if (!caption.empty()) c.SetCaption(std::move(caption));
  return c;
}

void BuildBars(GalleryContext& ctx) {
  auto& cool = ctx.form.Add<TCoolBar>();
  cool.SetName("coolbar");
  cool.SetAutoSize(true);
  auto& tools = cool.Add<TToolBar>();
  tools.SetName("toolbar");
  tools.SetAlign(TAlign::kNone);
  tools.SetFlat(true);
  tools.SetImages(&ctx.images);
  tools.SetAutoSize(true);
  struct Spec {
    const char* name;
    TToolButtonStyle style;
    int image;
    bool grouped;
  };
  // The image numbers index the list BuildGallery fills before the parts run, so 0 to 3 are valid
  // there; the separator has no image and passes -1.
  const Spec specs[] = {
      {"btnNew", TToolButtonStyle::kButton, 0, false},    {"btnDay", TToolButtonStyle::kCheck, 1, true},
      {"btnWeek", TToolButtonStyle::kCheck, 2, true},     {"sep1", TToolButtonStyle::kSeparator, -1, false},
      {"btnMore", TToolButtonStyle::kDropDown, 3, false},
  };
  for (const Spec& s : specs) {
    TToolButton& b = tools.AddButton(s.style, s.name, s.image);
    // This name is what BuildMenus searches for when it hangs the popup menu on "btnMore".
    b.SetName(s.name);
    b.SetGrouped(s.grouped);
    // Copied into a string that the handlers own, because specs and the loop variable are gone by
    // the time a click arrives.
    std::string name = s.name;
    b.SetOnClick([&ctx, name](TControl&) { Emit(ctx, "toolbar click " + name); });
    b.SetOnDropDown([&ctx, name](TControl&) { Emit(ctx, "toolbar dropdown " + name); });
  }
  TCoolBand& band = cool.AddBand(&tools);
  band.SetMinWidth(150);
  band.SetWidth(400);
  auto& combo_bar = cool.Add<TPanel>();
  combo_bar.SetName("bandpanel");
  combo_bar.SetBevelOuter(TBevelCut::kNone);
  combo_bar.SetHeight(22);
  combo_bar.SetCaption("第二个带");
  TCoolBand& second = cool.AddBand(&combo_bar);
  second.SetBreak(false);
  second.SetText("带");
  second.SetMinWidth(80);

  auto& status = ctx.form.Add<TStatusBar>();
  status.SetName("status");
  status.AddPanel("就绪", 120);
  status.AddPanel("上证 3000.00", 160);
  status.AddPanel("");
  status.SetOnPanelDblClick([&ctx](TStatusBar&, int panel) { Emit(ctx, "status dblclick " + std::to_string(panel)); });
}

void BuildEdits(GalleryContext& ctx) {
  TForm& f = ctx.form;
  auto& edit = Place<TEdit>(f, "edit", 10, 70, 200, 21);
  // Text first, handler second: the initial fill then cannot print a change line through this
  // handler. The other controls with start values keep the same order.
  edit.SetText("600000");
  edit.SetOnChange([&ctx, &edit](TControl&) { Emit(ctx, "edit change " + edit.Text()); });
  auto& pwd = Place<TEdit>(f, "password", 10, 96, 200, 21);
  pwd.SetPasswordChar(U'*');
  pwd.SetMaxLength(8);
  // Prints the length instead of the text, which keeps the typed password out of the stream and
  // the log memo.
  pwd.SetOnChange([&ctx, &pwd](TControl&) { Emit(ctx, "password length " + std::to_string(pwd.TextLength())); });
  auto& memo = Place<TMemo>(f, "memo", 10, 122, 200, 70);
  memo.SetLines({"第一行", "second line"});
  memo.SetOnChange([&ctx, &memo](TControl&) { Emit(ctx, "memo lines " + std::to_string(memo.LineCount())); });
  // Emit finds this memo by its name, so renaming it silently stops the on-screen log. The limit
  // of 100 lines is there because each handler line is appended here.
  auto& log = Place<TMemo>(f, "log", 10, 197, 200, 90);
  log.SetReadOnly(true);
  log.SetMaxLines(100);
  auto& spin = Place<TSpinEdit>(f, "spin", 10, 292, 100, 21);
  // The range is in place before the value, so 100 is set against 1 to 300 and not against the
  // default limits.
  spin.SetRange(1, 300);
  spin.SetValue(100);
  spin.SetOnChange([&ctx, &spin](TControl&) { Emit(ctx, "spin " + spin.Text()); });
  auto& date = Place<TDateTimePicker>(f, "date", 10, 318, 120, 21);
  date.SetDateTime(conv::EncodeDate(2024, 1, 2));
  date.SetOnChange([&ctx, &date](TControl&) { Emit(ctx, "date " + date.DisplayText()); });
  auto& time = Place<TDateTimePicker>(f, "time", 10, 344, 120, 21);
  time.SetKind(TDateTimeKind::kTime);
  // Date values count in days, so a time is a fraction of one: 9.5 / 24 is about 0.396, which is
  // 09:30.
  time.SetDateTime(conv::EncodeDate(2024, 1, 2) + 9.5 / 24);
  time.SetOnChange([&ctx, &time](TControl&) { Emit(ctx, "time " + time.DisplayText()); });
}

void BuildButtons(GalleryContext& ctx) {
  TForm& f = ctx.form;
  auto& ok = Place<TButton>(f, "ok", 230, 70, 75, 25, "确定");
  ok.SetDefault(true);
  ok.SetModalResult(kMrOk);
  auto& cancel = Place<TButton>(f, "cancel", 310, 70, 75, 25, "取消");
  cancel.SetCancel(true);
  cancel.SetModalResult(kMrCancel);
  auto& bit = Place<TBitBtn>(f, "bitbtn", 390, 70, 75, 25, "图片");
  bit.Glyph().SetSize(16, 16);
  bit.Glyph().Clear(kColorGreen);
  // A braced list in a range-for needs one element type, hence the cast of the bit button to its
  // base. The handler names its sender, so one lambda body serves all three.
  for (TButton* b : {&ok, &cancel, static_cast<TButton*>(&bit)}) {
    b->SetOnClick([&ctx](TControl& c) { Emit(ctx, "button " + c.Name()); });
  }
  for (int i = 0; i < 2; ++i) {
    auto& s = Place<TSpeedButton>(f, i == 0 ? "speed1" : "speed2", 230 + i * 25, 100, 23, 22, i == 0 ? "A" : "B");
    // Both buttons share group 1, so they act as one set; the handler reads Down() to tell which
    // way a click went.
    s.SetGroupIndex(1);
    s.SetFlat(true);
    s.SetOnClick([&ctx, &s](TControl&) { Emit(ctx, "speed " + s.Name() + (s.Down() ? " down" : " up")); });
  }
  auto& check = Place<TCheckBox>(f, "check", 290, 100, 120, 17, "自动连接服务器");
  check.SetAllowGrayed(true);
  check.SetOnClick(
      [&ctx, &check](TControl&) { Emit(ctx, "check " + std::to_string(static_cast<int>(check.State()))); });
  auto& group = Place<TGroupBox>(f, "group", 230, 125, 235, 60, "分组");
  for (int i = 0; i < 2; ++i) {
    // The parent is the group box, so positions are relative to it: the second radio button sits
    // at y = 18 + 19 = 37 inside the box.
    auto& r = Place<TRadioButton>(group, i == 0 ? "radio1" : "radio2", 10, 18 + i * 19, 200, 17,
                                  i == 0 ? "中线" : "短线");
    r.SetOnClick([&ctx, &r](TControl&) {
      // A click line is printed only for the button that is checked when its handler runs.
      if (r.Checked()) Emit(ctx, "radio " + r.Name());
    });
  }
  auto& rg = Place<TRadioGroup>(f, "radiogroup", 230, 190, 235, 80, "数据下载设置");
  rg.SetItems({"软件登录时下载每日数据", "软件退出时下载每日数据", "手动下载每日数据"});
  // The index points into the items, so they have to be set first; 1 picks the second entry.
  rg.SetItemIndex(1);
  rg.SetOnClick([&ctx, &rg](TControl&) { Emit(ctx, "radiogroup " + std::to_string(rg.ItemIndex())); });
}

void BuildLists(GalleryContext& ctx) {
  TForm& f = ctx.form;
  auto& combo = Place<TComboBox>(f, "combo", 230, 275, 115, 21);
  combo.SetItems({"日线", "周线", "月线", "季线", "年线"});
  combo.SetItemIndex(0);
  combo.SetOnSelect([&ctx, &combo](TControl&) { Emit(ctx, "combo select " + std::to_string(combo.ItemIndex())); });
  auto& kinds = Place<TComboBox>(f, "combolist", 350, 275, 115, 21);
  kinds.SetStyle(TComboBoxStyle::kDropDownList);
  kinds.SetItems({"上海", "深圳", "北京"});
  kinds.SetOnSelect([&ctx, &kinds](TControl&) { Emit(ctx, "combolist select " + kinds.Text()); });
  auto& list = Place<TListBox>(f, "listbox", 230, 301, 115, 100);
  // Captions run from 600000 to 600011; twelve entries give the list enough to select several at
  // once.
  for (int i = 0; i < 12; ++i) list.AddItem("股票 " + std::to_string(600000 + i));
  list.SetMultiSelect(true);
  list.SetOnClick([&ctx, &list](TControl&) {
    Emit(ctx, "listbox select " + std::to_string(list.ItemIndex()) + " count " + std::to_string(list.SelCount()));
  });
  auto& progress = Place<TProgressBar>(f, "progress", 350, 301, 115, 17);
  progress.SetPosition(40);
  auto& bar = Place<TScrollBar>(f, "scrollbar", 350, 323, 115, 17);
  bar.SetRange(0, 100);
  bar.SetPageSize(10);
  bar.SetLargeChange(10);
  bar.SetPosition(40);
  // The position comes by reference, so a handler could change it; this one only reads it. The
  // progress bar follows the scroll bar, and both start at 40 so that they agree before the first
  // scroll.
  bar.SetOnScroll([&ctx, &progress](TScrollBar&, TScrollCode code, int& pos) {
    progress.SetPosition(pos);
    Emit(ctx, "scroll " + std::to_string(static_cast<int>(code)) + " " + std::to_string(pos));
  });
}

void BuildViews(GalleryContext& ctx) {
  TForm& f = ctx.form;
  auto& tree = Place<TTreeView>(f, "tree", 480, 70, 200, 200);
  tree.SetCheckBoxes(true);
  tree.SetImages(&ctx.images);
  TTreeNodes& n = tree.Items();
  // Must be matched by the EndUpdate below the loop; the nodes are added as one batch between the
  // two.
  n.BeginUpdate();
  const char* groups[] = {"系统板块", "自定义板块"};
  const char* kids[][3] = {{"上海", "深圳", "北京"}, {"我的自选", "观察", "短线"}};
  for (int g = 0; g < 2; ++g) {
    TTreeNode* root = n.AddChild(nullptr, groups[g]);
    root->SetImageIndex(0);
    // Roots use image 0 and children 1 + g, so the first group's children get image 1 and the
    // second group's get image 2. Row g of kids belongs to entry g of groups.
    for (const char* k : kids[g]) n.AddChild(root, k)->SetImageIndex(1 + g);
    root->Expand(false);
  }
  n.EndUpdate();
  tree.SetAutoCheckChildren(true);
  // Installed after the nodes are added and expanded, so building the tree prints nothing through
  // these handlers. The selection can be reported with a null node, which is skipped.
  tree.SetOnChange([&ctx](TTreeView&, TTreeNode* node) {
    if (node != nullptr) Emit(ctx, "tree select " + node->Text());
  });
  tree.SetOnChecked([&ctx](TTreeView&, TTreeNode* node) {
    Emit(ctx, "tree check " + node->Text() + (node->Checked() ? " 1" : " 0"));
  });
  tree.SetOnExpanded([&ctx](TTreeView&, TTreeNode* node) { Emit(ctx, "tree expand " + node->Text()); });
  tree.SetOnCollapsed([&ctx](TTreeView&, TTreeNode* node) { Emit(ctx, "tree collapse " + node->Text()); });

  auto& lv = Place<TListView>(f, "listview", 690, 70, 300, 120);
  lv.AddColumn("代码", 70);
  lv.AddColumn("名称", 90);
  lv.AddColumn("现价", 70, TAlignment::kRightJustify);
  lv.SetCheckboxes(true);
  lv.SetRowSelect(true);
  lv.SetMultiSelect(true);
  const char* names[] = {"浦发银行", "白云机场", "东风汽车", "中国国贸", "首创环保", "上海电力", "华能国际"};
  // The count must match the names array. Codes step by 4, from 600000 to 600024, and prices run
  // from 10.00 to 16.00. The code is the first column, and the braced list fills the ones after
  // it.
  for (int i = 0; i < 7; ++i) {
    lv.AddItem(std::to_string(600000 + i * 4), {names[i], std::to_string(10 + i) + ".00"});
  }
  lv.SetOnSelectItem([&ctx](TListView&, TListItem* item, bool on) {
    Emit(ctx, "listview select " + std::to_string(item->Index()) + (on ? " 1" : " 0"));
  });
  lv.SetOnItemChecked([&ctx](TListView&, TListItem* item) {
    Emit(ctx, "listview check " + std::to_string(item->Index()) + (item->Checked() ? " 1" : " 0"));
  });
  lv.SetOnColumnClick([&ctx](TListView&, int column) { Emit(ctx, "listview column " + std::to_string(column)); });
}

void BuildPages(GalleryContext& ctx) {
  TForm& f = ctx.form;
  auto& pages = Place<TPageControl>(f, "pages", 690, 200, 300, 150);
  const char* captions[] = {"网络设置", "外观设置", "隐藏页"};
  for (int i = 0; i < 3; ++i) {
    TTabSheet& s = pages.AddPage(captions[i]);
    s.SetName("sheet" + std::to_string(i + 1));
    auto& label = s.Add<TLabel>();
    label.SetBounds(10, 10, 100, 17);
    label.SetCaption(std::string("页 ") + captions[i]);
    // The third page is built in full, with its name and label, and only its tab is hidden.
    if (i == 2) s.SetTabVisible(false);
  }
  pages.SetOnChange([&ctx, &pages](TControl&) { Emit(ctx, "pages change " + std::to_string(pages.ActivePageIndex())); });

  auto& box = Place<TScrollBox>(f, "scrollbox", 480, 280, 200, 120);
  // Six panels of height 30 at a step of 34 end at y = 4 + 5 * 34 + 30 = 204, past the box's
  // height of 120, so there is something to scroll. They have no names, so PrintTree does not list
  // them.
  for (int i = 0; i < 6; ++i) {
    auto& p = box.Add<TPanel>();
    p.SetBounds(4, 4 + i * 34, 160, 30);
    p.SetCaption("面板 " + std::to_string(i + 1));
    p.SetColor(i % 2 == 0 ? Rgb(0xE0, 0xF0, 0xFF) : Rgb(0xFF, 0xF0, 0xE0));
  }
}

// Objects that are no controls (menus, actions) but must live as long as
// the form: kept by an invisible child of the form.
class Keeper : public TGraphicControl {
 public:
  Keeper() { SetVisible(false); }
  // A shared_ptr<void> made from a shared_ptr<T> still runs T's destructor, so objects of
  // unrelated types can share this list.
  std::vector<std::shared_ptr<void>> objects;
};

// Finds the form's Keeper by type, adding one on the first call and reusing it afterwards. The
// returned reference stays valid when the list grows, because the list stores pointers and the
// object itself does not move.
template <class T>
T& Keep(GalleryContext& ctx) {
  Keeper* keeper = nullptr;
  for (int i = 0; i < ctx.form.ControlCount() && keeper == nullptr; ++i) {
    keeper = dynamic_cast<Keeper*>(ctx.form.Controls(i));
  }
  if (keeper == nullptr) keeper = &ctx.form.Add<Keeper>();
  auto p = std::make_shared<T>();
  keeper->objects.push_back(p);
  return *p;
}

// Depth-first search that tests a control before its children, so with duplicate names the first
// one met wins. Returns null when nothing matches. Only windowed controls have children, so
// IsWindowed guards the cast to TWinControl.
TControl* FindNamed(TControl& c, const std::string& name) {
  if (c.Name() == name) return &c;
  if (!c.IsWindowed()) return nullptr;
  auto& w = static_cast<TWinControl&>(c);
  for (int i = 0; i < w.ControlCount(); ++i) {
    if (TControl* f = FindNamed(*w.Controls(i), name)) return f;
  }
  return nullptr;
}

// The main menu (a column break in 视图), the grid's popup menu, and one
// action shared by a menu item, a popup item and a tool button.
void BuildMenus(GalleryContext& ctx) {
  auto& actions = Keep<TActionList>(ctx);
  TAction& refresh = actions.Add("actRefresh", "刷新");
  refresh.SetAutoCheck(true);
  refresh.SetShortCut(ShortCut(kVkF1 + 4, 0));  // F5
  refresh.SetOnExecute([&ctx](TAction& a) { Emit(ctx, std::string("action 刷新 ") + (a.Checked() ? "1" : "0")); });
  // Captures nothing but the context reference, so copies held by menu items remain usable after
  // this function returns.
  auto pick = [&ctx](TMenuItem& i) { Emit(ctx, "menu " + i.Path()); };

  auto& main = Keep<TMainMenu>(ctx);
  main.SetName("mainmenu");
  TMenuItem& file = main.Items().Add("文件(&F)");
  file.Add("打开(&O)...", pick).SetShortCut(ShortCut('O', kSsCtrl));
  file.Add("保存(&S)...", pick);
  file.AddSeparator();
  file.Add("退出(&X)", pick);
  TMenuItem& view = main.Items().Add("视图(&V)");
  const char* periods[] = {"日线", "周线", "月线"};
  for (const char* p : periods) {
    TMenuItem& i = view.Add(p, pick);
    // The three periods share radio group 1 with automatic checking, so picking one replaces the
    // previous choice. The first is checked below, once the items exist, to give the group a
    // starting choice.
    i.SetRadioItem(true);
    i.SetAutoCheck(true);
    i.SetGroupIndex(1);
  }
  view.Items(0)->SetChecked(true);
  view.Add("分时图", pick).SetBreak(TMenuBreak::kBarBreak);
  view.Add("多股同列", pick);
  view.AddSeparator();
  // Gets no pick handler: the item is bound to the shared action, whose own handler prints the
  // line.
  view.Add("x").SetAction(&refresh);
  TMenuItem& tools = main.Items().Add("工具(&T)");
  TMenuItem& sub = tools.Add("周期");
  sub.Add("1分钟", pick);
  sub.Add("5分钟", pick);
  tools.Add("隐藏的", pick).SetVisible(false);
  tools.Add("禁用的", pick).SetEnabled(false);
  main.Attach(ctx.form);

  auto& popup = Keep<TPopupMenu>(ctx);
  popup.SetName("pmGrid");
  popup.SetOnPopup([&ctx](TPopupMenu& m) { Emit(ctx, "popup " + m.Name()); });
  popup.Items().Add("复制", pick);
  TMenuItem& sort = popup.Items().Add("排序");
  sort.Add("升序", pick);
  sort.Add("降序", pick);
  popup.Items().Add("y").SetAction(&refresh);

  // Each lookup tolerates a missing target, so this part can also be built without the bars or the
  // grid; the menus are then simply not linked to them.
  if (auto* bar = dynamic_cast<TToolBar*>(FindNamed(ctx.form, "toolbar"))) {
    TToolButton& b = bar->AddButton(TToolButtonStyle::kCheck, "刷新", 0);
    b.SetName("btnRefresh");
    b.SetAction(&refresh);
  }
  if (auto* more = dynamic_cast<TToolButton*>(FindNamed(ctx.form, "btnMore"))) more->SetDropdownMenu(&popup);
  // The grid receives a plain pointer; the popup stays alive because Keep stored it under the
  // form.
  if (TControl* grid = FindNamed(ctx.form, "grid")) grid->SetPopupMenu(&popup);
}

// The draw grid: one fixed row and column, column sizing and moving, the
// grid's popup menu.
class GalleryGrid : public TDrawGrid {
 public:
  explicit GalleryGrid(GalleryContext& ctx) : ctx_(ctx) {}

 protected:
  // The notification carries no column number, so it relies on the one MouseDown recorded for the
  // press that began the sizing.
  void ColSizeChanged() override {
    Emit(ctx_, "grid colsize " + std::to_string(sized_col_) + " " + std::to_string(ColWidths(sized_col_)));
  }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override {
    // The column a border press sizes: the one whose right border is nearest.
    int col, row;
    MouseToCell(x, y, col, row);
    // A press on the first pixels of a cell belongs to the border of the column before it. With a
    // cell starting at x = 122, a press at 124 gives 2, so the column to the left is taken; at 125
    // the cell's own column stays.
    if (col > 0 && x - CellRect(col, row).left <= 2) --col;
    // Raises a negative column to 0, so that ColWidths is not asked for a negative index later.
    sized_col_ = std::max(col, 0);
    // The base class comes last: if it starts a sizing from this press, the column is already
    // recorded.
    TDrawGrid::MouseDown(button, shift, x, y);
  }

 private:
  GalleryContext& ctx_;
  int sized_col_ = 0;
};

void BuildGrid(GalleryContext& ctx) {
  auto& grid = ctx.form.Add<GalleryGrid>(ctx);
  grid.SetName("grid");
  grid.SetBounds(10, 410, 460, 250);
  grid.SetColCount(12);
  grid.SetRowCount(200);
  grid.SetDefaultColWidth(60);
  grid.SetDefaultRowHeight(20);
  // Adds to the grid's present options instead of replacing them, so the defaults stay in force.
  grid.SetOptions(grid.Options() | kGoColSizing | kGoColMoving | kGoThumbTracking);
  grid.SetOnDrawCell([](TCustomDrawGrid&, Canvas& c, int col, int row, const TRect& r, TGridDrawState state) {
    // The corner is empty, row 0 shows column titles and column 0 shows row numbers. Other cells
    // show row * 100 + col, so row 12, column 3 reads 1203; with 12 columns no two cells share a
    // number.
    std::string text = row == 0 ? (col == 0 ? "" : "列" + std::to_string(col))
                                : col == 0 ? std::to_string(row) : std::to_string(row * 100 + col);
    // A clear brush keeps the text output from painting a background over what the grid has
    // already drawn in the cell.
    c.SetBrushStyle(BrushStyle::kClear);
    // The text rectangle loses 2 pixels on the left and on the right. Fixed cells are centred,
    // data cells right-aligned.
    c.DrawText(text, r.Inflate(-2, 0), kDtSingleLine | kDtVCenter | (state & kGdFixed ? kDtCenter : kDtRight));
  });
  // The bool reference is left as the grid passes it, so this handler reports a selection without
  // vetoing it.
  grid.SetOnSelectCell([&ctx](TCustomDrawGrid&, int col, int row, bool&) {
    Emit(ctx, "grid select " + std::to_string(col) + " " + std::to_string(row));
  });
  grid.SetOnTopLeftChanged([&ctx, &grid](TControl&) {
    Emit(ctx, "grid top " + std::to_string(grid.TopRow()) + " left " + std::to_string(grid.LeftCol()));
  });
  grid.SetOnColumnMoved([&ctx](TCustomGrid&, int from, int to) {
    Emit(ctx, "grid colmove " + std::to_string(from) + " " + std::to_string(to));
  });
}

// Keeps the low 24 bits and pads to six digits, so 0xFF gives "0000FF". The digits follow the
// stored value, with no reordering of the colour bytes. Six digits and the terminator fit easily
// in the buffer.
std::string Hex(TColor c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c & 0xFFFFFF));
  return buf;
}

// Buttons that open a message box, the file and colour dialogs, and one
// with a hint.
void BuildDialogs(GalleryContext& ctx) {
  TForm& f = ctx.form;
  auto& box = Place<TButton>(f, "msgbox", 480, 410, 90, 25, "消息框");
  box.SetOnClick([&ctx](TControl&) {
    // There may be no current application; the box then gets an empty title. Answers other than
    // yes and no are printed as their number.
    TApplication* app = TApplication::Current();
    int r = MessageBox("要退出吗？", app != nullptr ? app->Title() : "", kMbYesNo | kMbIconQuestion);
    Emit(ctx, std::string("msgbox ") + (r == kIdYes ? "yes" : r == kIdNo ? "no" : std::to_string(r)));
  });
  auto& open = Place<TButton>(f, "openfile", 575, 410, 90, 25, "打开...");
  open.SetOnClick([&ctx](TControl&) {
    // A new dialog for each click, so no file name or filter choice carries over in the object.
    // The file name is read only after Execute reports success; otherwise the line says "cancel".
    TOpenDialog d;
    d.SetFilter("文本文件(*.txt)|*.txt");
    d.SetDefaultExt("txt");
    Emit(ctx, "open " + (d.Execute() ? d.FileName() : std::string("cancel")));
  });
  auto& save = Place<TButton>(f, "savefile", 670, 410, 90, 25, "保存...");
  save.SetOnClick([&ctx](TControl&) {
    TSaveDialog d;
    d.SetFilter("Microsoft Excel 工作薄(*.xls)|*.xls|文本文件(*.txt)|*.txt");
    d.SetDefaultExt("xls");
    Emit(ctx, "save " + (d.Execute() ? d.FileName() : std::string("cancel")));
  });
  auto& color = Place<TPanel>(f, "colour", 765, 410, 90, 25, "颜色");
  color.SetColor(kColorRed);
  color.SetOnClick([&ctx, &color](TControl&) {
    TColorDialog d;
    d.SetColor(color.Color());
    // Cancelling leaves the panel's colour alone, and the line below prints the panel's current
    // colour in either case.
    if (d.Execute()) color.SetColor(d.Color());
    Emit(ctx, "colour " + Hex(color.Color()));
  });
  auto& hint = Place<TButton>(f, "hintbtn", 860, 410, 90, 25, "提示");
  hint.SetHint("把鼠标停在这里会显示提示");
  hint.SetShowHint(true);
  hint.SetOnClick([&ctx](TControl&) { Emit(ctx, "button hintbtn"); });
}

// The order is the build order, and "menus" must stay after "bars" and "grid" or its lookups find
// nothing. The size has to follow the list: too small does not compile, too large leaves empty
// entries that BuildGallery would try to call.
constexpr std::array<GalleryPart, 9> kParts = {{
    {"bars", &BuildBars},
    {"edits", &BuildEdits},
    {"buttons", &BuildButtons},
    {"lists", &BuildLists},
    {"views", &BuildViews},
    {"pages", &BuildPages},
    {"grid", &BuildGrid},
    {"dialogs", &BuildDialogs},
    {"menus", &BuildMenus},
}};

// Prints parents before children. A control without a name gets no line, but its children are
// still visited, so named controls inside it appear. The position is that of the client area,
// while width and height are those of the whole control.
void PrintTree(TControl& c, std::ostream& out) {
  if (!c.Name().empty()) {
    TPoint p = c.ClientOrigin();
    out << "control " << c.Name() << ' ' << p.x << ' ' << p.y << ' ' << c.Width() << ' ' << c.Height() << '\n';
  }
  if (!c.IsWindowed()) return;
  auto& w = static_cast<TWinControl&>(c);
  for (int i = 0; i < w.ControlCount(); ++i) PrintTree(*w.Controls(i), out);
}

}  // namespace

// The span points at a constant with static lifetime, so callers may keep it.
std::span<const GalleryPart> GalleryParts() { return kParts; }

void BuildGallery(GalleryContext& ctx) {
  ctx.form.SetName("gallery");
  ctx.form.SetCaption("控件");
  ctx.form.SetBounds(0, 0, 1000, 700);
  const TColor colors[] = {kColorNavy, kColorGreen, kColorMaroon, kColorPurple};
  // Has to run before the parts, which refer to these images by index 0 to 3 in this order. The
  // colours are appended, so the indices hold only if the list starts out empty.
  for (TColor c : colors) ctx.images.AddColor(c);
  for (const GalleryPart& p : GalleryParts()) p.build(ctx);
}

void PrintControls(TForm& form, std::ostream& out) { PrintTree(form, out); }

}  // namespace qa::cli
