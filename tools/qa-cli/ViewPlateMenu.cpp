// View kind "platemenu": the system plates' menu as the main window offers
// it, popped up at (20, 20) of the form once the form shows. The plates are
// the local ones (loaded as the program does at start-up); without any a
// sample tree stands in: the group "行业" of 31 plates, "概念" with two and
// the plate "自选". Clicking a plate in the menu chooses it.
//
// --dump: "item PATH BREAK" for every menu item, depth first (BREAK 1 where
// an item starts a column), then "plate NAME" for each plate chosen.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/ListBase.h"
#include "core/StockPlate.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/PlateMenu.h"

namespace qa::cli {
namespace {

void FillSamplePlateTree(TCustomItemNode& root) {
  TCustomItemNodeList& top = *root.GetChildren();
  TCustomItemNode& industry = *top.AddNode("行业", nullptr);
  for (int i = 0; i < 31; ++i) industry.GetChildren()->AddNode("行业" + std::to_string(i + 1), nullptr);
  TCustomItemNode& ideas = *top.AddNode("概念", nullptr);
  ideas.GetChildren()->AddNode("芯片", nullptr);
  ideas.GetChildren()->AddNode("军工", nullptr);
  top.AddNode("自选", nullptr);
}

void DumpPlateItems(const TMenuItem& parent, std::ostream& out) {
  for (int i = 0; i < parent.Count(); ++i) {
    const TMenuItem& item = *parent.Items(i);
    out << "item " << item.Path() << ' ' << (item.Break() == TMenuBreak::kBarBreak ? 1 : 0) << '\n';
    DumpPlateItems(item, out);
  }
}

class PlateMenuCliView final : public CliView, public IPlateChooser {
 public:
  explicit PlateMenuCliView(ViewBuildContext& ctx) : form_(ctx.form) {
    TStockPlateManager& plates = GetStockPlateManager();
    (void)plates.LoadPlates();
    TSysStockPlate& sys = plates.SysPlates();
    menu_ = std::make_unique<TStockPlateMenu>(sys.Count() > 0 ? static_cast<TSubjectData*>(&sys) : nullptr);
    menu_->SetMenuItem(&popup_.Items());
    menu_->SetChooser(this);
    if (sys.Count() > 0) {
      menu_->Rebuild(sys.Root());
    } else {
      FillSamplePlateTree(sample_root_);
      menu_->Rebuild(sample_root_);
    }
    if (MessageLoop* loop = MessageLoop::Current()) {
      loop->PostThreadTask([this] {
        const TPoint at = form_.ClientToScreen(TPoint{20, 20});
        popup_.Popup(at.x, at.y, TScreen::Current());
      });
    }
  }
  ~PlateMenuCliView() override { popup_.CloseMenu(); }

  void ChoosePlate(const std::string& name) override { chosen_.push_back(name); }

  void Dump(std::ostream& out) const override {
    DumpPlateItems(popup_.Items(), out);
    for (const std::string& name : chosen_) out << "plate " << name << '\n';
  }

 private:
  TForm& form_;
  TPopupMenu popup_;
  TCustomItemNode sample_root_;
  std::unique_ptr<TStockPlateMenu> menu_;
  std::vector<std::string> chosen_;
};

}  // namespace

std::unique_ptr<CliView> BuildPlateMenuView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error) {
  if (!args.empty()) {
    error = "platemenu takes no arguments";
    return nullptr;
  }
  return std::make_unique<PlateMenuCliView>(ctx);
}

}  // namespace qa::cli
