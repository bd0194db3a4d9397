// Plate menus and plate tool bars: each keeps a menu item or a tool bar equal
// to the plate tree of one plate set (system or user plates) and rebuilds it
// whenever the set notifies a change. Choosing a leaf plate hands its name to
// the plate chooser (the main window's plate feature item implements it),
// which shows the plate's stocks.
//
//   TStockPlateMenu        the sub-items of one menu item, recursively, at
//                          most 30 items a column;
//   TStockPlateGroupMenu   the same inside the fixed group entries of a
//                          menu item;
//   TStockPlateTool_AN     one plain button per top-level plate;
//   TStockPlateTool_XLAN   one drop-down button per top-level plate with the
//                          plate's sub-tree as its menu.
//
// Every item and button chooses by its node's name (never by its caption,
// which accelerator handling may change). A rebuild frees the previous
// buttons and their drop-down menus.
//
// Ownership: the menu item and the tool bar are not owned and must outlive
// the object (or be taken off with SetMenuItem / SetToolBar(nullptr)).
// GUI thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Observer.h"

namespace qa {

class TCustomItemNode;
class TMenuItem;
class TPopupMenu;
class TToolBar;

inline constexpr int kPlateMenuColumnItems = 30;
inline constexpr const char* kPlateOtherGroup = "其他板块";

// Takes the chosen plate's name as the current plate.
class IPlateChooser {
 public:
  virtual ~IPlateChooser() = default;
  virtual void ChoosePlate(const std::string& name) = 0;
};

class TStockPlateButton : public TObserver {
 public:
  explicit TStockPlateButton(TSubjectData* subject = nullptr);
  ~TStockPlateButton() override;

  // The observer's update, then Rebuild with the root of a plate-set subject.
  void Update() override;
  // Builds the menu or bar from the tree under root.
  virtual void Rebuild(const TCustomItemNode& root) = 0;
  // Hands the name to the chooser.
  void ChoosePlate(const std::string& name);

  void SetChooser(IPlateChooser* chooser) { chooser_ = chooser; }

 private:
  IPlateChooser* chooser_ = nullptr;
};

// Adds one item per child of node under parent (30 a column, recursive);
// leaves choose through `choose`.
void AddPlateMenuItems(TMenuItem& parent, const TCustomItemNode& node,
                       const std::function<void(const std::string& name)>& choose);

class TStockPlateMenu : public TStockPlateButton {
 public:
  using TStockPlateButton::TStockPlateButton;
  void SetMenuItem(TMenuItem* item) { item_ = item; }
  TMenuItem* MenuItem() const { return item_; }
  void Rebuild(const TCustomItemNode& root) override;

 private:
  TMenuItem* item_ = nullptr;
};

// The system plate menu: its menu item keeps the fixed group entries it was
// given (上海指数板块, 行业板块, ..., 其他板块); each top-level plate goes
// into the group named like it ("行业" or "行业板块" into 行业板块), its
// sub-plates listed there, and a top-level plate that names no group goes,
// with its sub-tree, into the group "其他板块" (the last group without one).
class TStockPlateGroupMenu : public TStockPlateButton {
 public:
  using TStockPlateButton::TStockPlateButton;
  void SetMenuItem(TMenuItem* item) { item_ = item; }
  TMenuItem* MenuItem() const { return item_; }
  void Rebuild(const TCustomItemNode& root) override;

 private:
  TMenuItem* item_ = nullptr;
};

class TStockPlateTool : public TStockPlateButton {
 public:
  using TStockPlateButton::TStockPlateButton;
  ~TStockPlateTool() override;
  void SetToolBar(TToolBar* bar) { bar_ = bar; }
  TToolBar* ToolBar() const { return bar_; }

 protected:
  // Frees every button of the bar and the drop-down menus made for them.
  void ClearBar();
  std::vector<std::unique_ptr<TPopupMenu>> menus_;

 private:
  TToolBar* bar_ = nullptr;
};

class TStockPlateTool_AN : public TStockPlateTool {
 public:
  using TStockPlateTool::TStockPlateTool;
  void Rebuild(const TCustomItemNode& root) override;
};

class TStockPlateTool_XLAN : public TStockPlateTool {
 public:
  using TStockPlateTool::TStockPlateTool;
  void Rebuild(const TCustomItemNode& root) override;
  const std::vector<std::unique_ptr<TPopupMenu>>& Menus() const { return menus_; }
};

}  // namespace qa
