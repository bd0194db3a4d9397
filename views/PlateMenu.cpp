#include "views/PlateMenu.h"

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
  if (const auto* plates = dynamic_cast<const TCustomStockPlate_Tree*>(Subject())) Rebuild(plates->Root());
}

void TStockPlateButton::ChoosePlate(const std::string& name) {
  if (chooser_ != nullptr) chooser_->ChoosePlate(name);
  if (on_plate_chosen_) on_plate_chosen_(*this);
}

void AddPlateMenuItems(TMenuItem& parent, const TCustomItemNode& node,
                       const std::function<void(const std::string& name)>& choose) {
  const TCustomItemNodeList* children = node.ChildrenIfAny();
  if (children == nullptr) return;
  for (int i = 0; i < children->Count(); ++i) {
    const TCustomItemNode& child = *children->GetNode(i);
    TMenuItem& item = parent.Add(child.Name());
    item.SetTag(static_cast<int64_t>(reinterpret_cast<intptr_t>(&child)));
    const int k = parent.Count();
    if (k > 1 && k % kPlateMenuColumnItems == 1) item.SetBreak(TMenuBreak::kBarBreak);
    if (child.HasChildren()) {
      AddPlateMenuItems(item, child, choose);
    } else {
      item.SetOnClick([choose, name = child.Name()](TMenuItem&) { choose(name); });
    }
  }
}

void TStockPlateMenu::Rebuild(const TCustomItemNode& root) {
  if (item_ == nullptr) return;
  item_->Clear();
  AddPlateMenuItems(*item_, root, [this](const std::string& name) { ChoosePlate(name); });
}

TStockPlateTool::~TStockPlateTool() {
  // The buttons still point at their menus: take them off first.
  if (bar_ != nullptr) {
    for (TToolButton* b : bar_->Buttons()) b->SetDropdownMenu(nullptr);
  }
}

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
    button.SetDropdownMenu(menu.get());
    menus_.push_back(std::move(menu));
  }
}

}  // namespace qa
