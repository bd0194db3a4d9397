// The holder of the multi-chart views' context menu "常用菜单" (pmDZTL): a
// form that is never shown, made on first use (TFrmPopupMenu::Instance).
// Its items switch period, ex-rights, pane count and indicator of the
// charts, add or clear forecast bars, open the indicator parameter dialog
// and refresh the data of the chart under the cursor. They act through a
// host (the main window's by default), so the menu can be driven alone.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"

namespace qa {
class IMultiStockPanel;
class TMenuItem;
class TPopupMenu;
class TStockView_DGTX;
}  // namespace qa

namespace qa::app {

struct TQuickMenuHost {
  // The main window's current view when it is a multi-chart view, else null.
  std::function<TStockView_DGTX*()> current_multi_view;
  // Both multi-chart views (those that exist).
  std::function<std::vector<TStockView_DGTX*>()> multi_views;
  // The main window's period setters and its menu items by caption.
  std::function<void(uint8_t period)> set_period;
  std::function<void(int days)> set_custom_period;
  std::function<void(const std::string& caption)> run_menu_item;
  // "ViewType" of the multi-chart settings.
  std::function<void(int type)> set_view_type;
  // The quote service is connected.
  std::function<bool()> connected;
  // The indicator parameter dialog on the page of the pane type; true on OK.
  std::function<bool(int pane_type)> indicator_params;
  // Asks the panel's data again (minute periods 4-12: its minute bars, with
  // `reply` as reply window; else its day data to the main window).
  std::function<void(TStockView_DGTX& view, IMultiStockPanel& panel, HWND reply)> refresh_panel;
  // The forecast dialog: fixed mode for the trend-channel pane; true on OK
  // with its entries.
  std::function<bool(bool fixed, std::vector<RDataRecords_MNSJ>& entries)> ask_forecast;
};
// The main window's host.
TQuickMenuHost MainWindowQuickMenuHost();

// The item kinds of the menu's table.
enum class TQuickMenuAction : uint8_t {
  kSubMenu, kFuQuan, kParams, kForecastAdd, kForecastDel, kViewType, kPeriod, kMenuItem, kCustomDays, kIndicator,
  kRefresh, kHidden
};

class TFrmPopupMenu final : public TCustomForm {
 public:
  // The built-in forecast of the trend-channel pane.
  static constexpr int kTrendChannelPane = 78;

  // The host's multi-chart views take pmDZTL as their context menu (and
  // lose it when the form goes).
  explicit TFrmPopupMenu(TQuickMenuHost host = MainWindowQuickMenuHost(), TScreen* screen = nullptr);
  ~TFrmPopupMenu() override;
  static TFrmPopupMenu& Instance();
  static TFrmPopupMenu* Existing();
  static void Free();

  TPopupMenu& pmDZTL() const { return *menu_; }
  // The item of that name (mniPeriod_Day, mniGXSJ, ...), or nullptr.
  TMenuItem* FindItem(const std::string& name) const;
  // The idle rule: "八卦线" hidden, "更新数据" only while connected.
  void IdleUpdate();
  void SetHost(TQuickMenuHost host) { host_ = std::move(host); }

 private:
  void Build();
  void Run(TQuickMenuAction action, int value, const std::string& caption);
  void ForecastAdd(TStockView_DGTX& view);
  void IndicatorParams(TStockView_DGTX& view, const std::string& caption);
  TQuickMenuHost host_;
  std::unique_ptr<TPopupMenu> menu_;
  int idle_id_ = -1;
  OtherWorkWatch idle_work_;
};

void RegisterQuickMenuForm();
void UnregisterQuickMenuForm();

}  // namespace qa::app
