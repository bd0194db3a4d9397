// The plates feature item: the menus "系统板块" (mSysStockKind) and
// "自定义板块" (mMyStockKind) and the tool bars MyStockKindBar and tlbXTBK
// kept equal to the plate manager's system and user plate sets; a chosen
// plate's stocks become the current stock list; the system plates are
// updated from the server (messages 1637 and the plate list of 1638) with
// the version kept as [Setting] "KindVersion"; and the user-plate edits the
// list commands and the plate dialogs use (IUserPlateEdits).
//
// Owns its two plate menus and two plate tool bars (not the menu entries and
// tool bars they fill). GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/FeatureItems.h"
#include "views/PlateMenu.h"

namespace qa::app {

inline constexpr const char* kPlateUpdatingText = "正在更新最新板块数据...";
inline constexpr const char* kPlateUpdatedText = "更新最新板块数据完成。";
inline constexpr int kStatusDownloadPanel = 1;

// The user-plate edits the list commands and the plate dialogs call. The
// plates item implements it; Plates() of the main window's manager gives it.
class IUserPlateEdits {
 public:
  virtual ~IUserPlateEdits() = default;
  // Removes the code from the my-stock list and saves "MyStock.dat".
  virtual void RemoveFromMyStocks(const std::string& code) = 0;
  // Moves the code before target_code within the my-stock list (saved).
  virtual void MoveInMyStocks(const std::string& code, const std::string& target_code) = 0;
  // Removes the code from the named user plate (saved).
  virtual void RemoveFromUserPlate(const std::string& plate, const std::string& code) = 0;
  virtual void MoveInUserPlate(const std::string& plate, const std::string& code, const std::string& target_code) = 0;
  // Adds one code to the plate chosen in the plate dialog.
  virtual void AddCodeToChosenPlate(const std::string& code) = 0;
  // Adds every listed code to the plate chosen in the plate dialog.
  virtual void AddListToChosenPlate(const std::vector<std::string>& codes) = 0;
  // Removes the codes the batch window picks from the named plate at once.
  virtual void RemoveCodesFromUserPlate(const std::string& plate, const std::vector<std::string>& codes) = 0;
  // The user plate shown in the list ("" when none).
  virtual const std::string& ShownUserPlate() const = 0;
};

// The plate dialogs the edits show (the block dialogs register them).
struct TPlateDialogHooks {
  // TAddStockToMyKindFrm: the chosen plate's name, or nullopt when cancelled.
  std::function<std::optional<std::string>()> choose_plate;
  // TFrmPLCZ: the codes of `codes` to remove, or nullopt when cancelled.
  std::function<std::optional<std::vector<std::string>>(const std::string& plate,
                                                         const std::vector<std::string>& codes)>
      pick_codes;
};
void SetPlateDialogHooks(TPlateDialogHooks hooks);
TPlateDialogHooks& PlateDialogHooks();

class TMainFormItem_StockPlate final : public TMainFormItem, public IUserPlateEdits {
 public:
  explicit TMainFormItem_StockPlate(IMainFormHost& host);
  ~TMainFormItem_StockPlate() override;
  std::string_view ClassName() const override { return "TMainFormItem_StockPlate"; }

  // Binds the menus and tool bars found by name.
  void Initialise();
  // The stocks of a plate of the system (or user) set become the current list.
  void PlateChosen(const std::string& name, bool user_set);
  // Message 1637.
  void CheckPlateVersion(int32_t server_version);
  // "更新系统板块".
  void UpdateSystemPlates();
  // The server's plate list (frame 32): version and the 56-byte records.
  void PlatesReceived(int32_t server_version, std::span<const uint8_t> records);

  // IUserPlateEdits
  void RemoveFromMyStocks(const std::string& code) override;
  void MoveInMyStocks(const std::string& code, const std::string& target_code) override;
  void RemoveFromUserPlate(const std::string& plate, const std::string& code) override;
  void MoveInUserPlate(const std::string& plate, const std::string& code, const std::string& target_code) override;
  void AddCodeToChosenPlate(const std::string& code) override;
  void AddListToChosenPlate(const std::vector<std::string>& codes) override;
  void RemoveCodesFromUserPlate(const std::string& plate, const std::vector<std::string>& codes) override;
  const std::string& ShownUserPlate() const override { return shown_plate_; }

  TStockPlateGroupMenu& SystemMenu() const { return *sys_menu_; }
  TStockPlateMenu& UserMenu() const { return *user_menu_; }

 private:
  class Chooser final : public IPlateChooser {
   public:
    Chooser(TMainFormItem_StockPlate& item, bool user_set) : item_(item), user_set_(user_set) {}
    void ChoosePlate(const std::string& name) override { item_.PlateChosen(name, user_set_); }

   private:
    TMainFormItem_StockPlate& item_;
    bool user_set_;
  };

  Chooser sys_chooser_{*this, false};
  Chooser user_chooser_{*this, true};
  std::unique_ptr<TStockPlateGroupMenu> sys_menu_;
  std::unique_ptr<TStockPlateMenu> user_menu_;
  std::unique_ptr<TStockPlateTool_AN> user_bar_;
  std::unique_ptr<TStockPlateTool_XLAN> sys_bar_;
  std::string shown_plate_;
};

}  // namespace qa::app
