/*
 * Turns a plate tree into menu items or tool-bar buttons. A notification from the observed plate
 * set reaches Update, which calls the subclass's Rebuild with the tree's root; Rebuild empties
 * what it built before and fills it again from the root's children. The menu forms and the
 * drop-down bar share the recursive AddPlateMenuItems, while the plain bar makes its buttons
 * directly. A click travels back through a stored callback to ChoosePlate, which passes the
 * plate's name to the chooser, if one is set.
 */
#include "views/PlateMenu.h"

#include <string_view>
#include <utility>

#include "core/ListBase.h"
#include "core/StockPlate.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/ToolBars.h"

namespace qa {

TStockPlateButton::TStockPlateButton(TSubjectData* subject) : TObserver(subject) {}
TStockPlateButton::~TStockPlateButton() = default;

void TStockPlateButton::Update() {
  TObserver::Update();
  // The cast gives null when there is no subject or it is not a plate tree; the menu or bar then
  // stays as it is.
  if (const auto* plates = dynamic_cast<const TCustomStockPlate_Tree*>(Subject())) Rebuild(plates->Root());
}

void TStockPlateButton::ChoosePlate(const std::string& name) {
  if (chooser_ != nullptr) chooser_->ChoosePlate(name);
}

void AddPlateMenuItems(TMenuItem& parent, const TCustomItemNode& node,
                       const std::function<void(const std::string& name)>& choose) {
  const TCustomItemNodeList* children = node.ChildrenIfAny();
  if (children == nullptr) return;
  for (int i = 0; i < children->Count(); ++i) {
    const TCustomItemNode& child = *children->GetNode(i);
    TMenuItem& item = parent.Add(child.Name());
    item.SetTag(static_cast<int64_t>(reinterpret_cast<intptr_t>(&child)));
    // k counts the item just added, so with 30 items a column the items 31, 61 and so on carry the
    // bar break; k > 1 guards the first item should the column size ever be such that 1 matches.
    const int k = parent.Count();
    if (k > 1 && k % kPlateMenuColumnItems == 1) item.SetBreak(TMenuBreak::kBarBreak);
    if (child.HasChildren()) {
      AddPlateMenuItems(item, child, choose);
    } else {
      // The closure holds the name and a copy of choose instead of referring to child, so a click
      // does not go back to the tree.
      item.SetOnClick([choose, name = child.Name()](TMenuItem&) { choose(name); });
    }
  }
}

void TStockPlateMenu::Rebuild(const TCustomItemNode& root) {
  if (item_ == nullptr) return;
  // Without clearing first, each notification would append the whole tree again.
  item_->Clear();
  AddPlateMenuItems(*item_, root, [this](const std::string& name) { ChoosePlate(name); });
}

namespace {

// One item for node under parent: its sub-tree, or a leaf that chooses it.
void AddPlateMenuNode(TMenuItem& parent, const TCustomItemNode& node,
                      const std::function<void(const std::string& name)>& choose) {
  TMenuItem& item = parent.Add(node.Name());
  item.SetTag(static_cast<int64_t>(reinterpret_cast<intptr_t>(&node)));
  // The count includes items that earlier plates put into the same group, so the columns run on
  // across plates.
  const int k = parent.Count();
  if (k > 1 && k % kPlateMenuColumnItems == 1) item.SetBreak(TMenuBreak::kBarBreak);
  if (node.HasChildren()) {
    AddPlateMenuItems(item, node, choose);
  } else {
    item.SetOnClick([choose, name = node.Name()](TMenuItem&) { choose(name); });
  }
}

// True for an equal caption or for the plate name followed by exactly "板块". The size test rules
// out text in between: "行业" fits "行业板块", but "行" does not. An empty plate name is refused, since
// it would otherwise fit a group called just "板块".
bool PlateGroupNames(const std::string& group, const std::string& plate) {
  static constexpr std::string_view kSuffix = "板块";
  if (plate.empty()) return false;
  if (group == plate) return true;
  return group.size() == plate.size() + kSuffix.size() && group.starts_with(plate) && group.ends_with(kSuffix);
}

}  // namespace

void TStockPlateGroupMenu::Rebuild(const TCustomItemNode& root) {
  if (item_ == nullptr || item_->Count() == 0) return;
  // Clears the contents of the groups, not item_ itself, whose entries are the fixed groups. This
  // comes before the check for children, so an empty tree leaves empty groups.
  for (int g = 0; g < item_->Count(); ++g) item_->Items(g)->Clear();
  // Falls back to the last group; the early return above ensures there is one.
  TMenuItem* others = item_->Items(item_->Count() - 1);
  for (int g = 0; g < item_->Count(); ++g) {
    if (item_->Items(g)->Caption() == kPlateOtherGroup) others = item_->Items(g);
  }
  const auto choose = [this](const std::string& name) { ChoosePlate(name); };
  const TCustomItemNodeList* children = root.ChildrenIfAny();
  if (children == nullptr) return;
  for (int i = 0; i < children->Count(); ++i) {
    const TCustomItemNode& node = *children->GetNode(i);
    TMenuItem* group = nullptr;
    for (int g = 0; g < item_->Count() && group == nullptr; ++g) {
      if (PlateGroupNames(item_->Items(g)->Caption(), node.Name())) group = item_->Items(g);
    }
    // A matched plate with sub-plates gets no entry of its own: its children go straight into the
    // group. A matched leaf becomes an item in the group, and an unmatched plate goes into others
    // under its own name.
    if (group != nullptr && node.HasChildren()) {
      AddPlateMenuItems(*group, node, choose);
    } else {
      AddPlateMenuNode(group != nullptr ? *group : *others, node, choose);
    }
  }
}

TStockPlateTool::~TStockPlateTool() {
  // The buttons still point at their menus: take them off first.
  if (bar_ != nullptr) {
    for (TToolButton* b : bar_->Buttons()) b->SetDropdownMenu(nullptr);
  }
}

// The caller must have checked that the bar is set. The menus are freed last, once the buttons
// have let go of them.
void TStockPlateTool::ClearBar() {
  for (TToolButton* b : bar_->Buttons()) {
    b->SetDropdownMenu(nullptr);
    bar_->DeleteButton(b);
  }
  menus_.clear();
}

void TStockPlateTool_AN::Rebuild(const TCustomItemNode& root) {
  if (ToolBar() == nullptr) return;
  ClearBar();
  const TCustomItemNodeList* children = root.ChildrenIfAny();
  if (children == nullptr) return;
  for (int i = 0; i < children->Count(); ++i) {
    const TCustomItemNode& child = *children->GetNode(i);
    TToolButton& button = ToolBar()->AddButton(TToolButtonStyle::kButton, child.Name());
    button.SetTag(static_cast<int64_t>(reinterpret_cast<intptr_t>(&child)));
    // The button chooses its plate even when that plate has sub-plates, which this bar does not
    // show.
    button.SetOnClick([this, name = child.Name()](TControl&) { ChoosePlate(name); });
  }
}

void TStockPlateTool_XLAN::Rebuild(const TCustomItemNode& root) {
  if (ToolBar() == nullptr) return;
  ClearBar();
  const TCustomItemNodeList* children = root.ChildrenIfAny();
  if (children == nullptr) return;
  for (int i = 0; i < children->Count(); ++i) {
    const TCustomItemNode& child = *children->GetNode(i);
    TToolButton& button = ToolBar()->AddButton(TToolButtonStyle::kDropDown, child.Name());
    button.SetTag(static_cast<int64_t>(reinterpret_cast<intptr_t>(&child)));
    if (!child.HasChildren()) continue;
    auto menu = std::make_unique<TPopupMenu>();
    AddPlateMenuItems(menu->Items(), child, [this](const std::string& name) { ChoosePlate(name); });
    // The button gets a plain pointer and menus_ takes ownership; moving the unique_ptr leaves the
    // menu at the same address, so the pointer holds until ClearBar or destruction.
    button.SetDropdownMenu(menu.get());
    menus_.push_back(std::move(menu));
  }
}

}  // namespace qa
