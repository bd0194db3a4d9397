// What the main window's list commands ask of windows and items built in
// other units: the forecast dialogs, the user plates of the plates item, the
// data-date and history-download dialogs, the batch window and the message
// windows. Each is installed by the unit that builds it
// (SetListCommandHooks); a missing one is the not-available box and the
// list stays as it was.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Loop.h"

namespace qa {
class TStockMessageFrm;
class TStockMessageManageFrm;
class TStockServiceThread;
}  // namespace qa

namespace qa::app {

struct TListCommandHooks {
  // TForecastBuySignalFrm (buy) or TForecastSaleSignalFrm shown modally:
  // its percentage on OK, else nullopt.
  std::function<std::optional<double>(bool buy)> forecast_percent;

  // ---- user plates (the plates item) ----
  // The name of the user plate the list shows (list kind 2).
  std::function<std::string()> shown_plate_name;
  // Removes the code from the named user plate and saves; false when it was
  // not there.
  std::function<bool(const std::string& plate, const std::string& code)> remove_from_plate;
  // Moves `code` to the place of `to_code` within the named plate and
  // saves; false when either is missing.
  std::function<bool(const std::string& plate, const std::string& code, const std::string& to_code)> move_in_plate;
  // Asks for a user plate and adds the codes to it.
  std::function<void(const std::vector<std::string>& codes)> add_to_user_plate;

  // ---- dialogs of other units ----
  // TSelectDataDateFrm shown modally: the chosen date text on OK.
  std::function<std::optional<std::string>(int32_t shown)> select_data_date;
  // TFrmGPSJXZRQ shown modally; on OK it requests the history data.
  std::function<void()> download_history;
  // TFrmPLCZ made with the list kind and the codes, shown modally, freed.
  std::function<void(int list_kind, const std::vector<std::string>& codes)> batch_window;
  // TStockMessageManageFrm set to kind 0 / 1 requesting its messages.
  std::function<void(int kind)> message_list;
  // The newest message of the stock-message (0) or operation-hint (1)
  // store shown when it is dated today or later.
  std::function<void(int kind)> newest_message;
  // ---- DYWQ statistics (signal subsystem) ----
  // The statistics calculator's CalcData: writes "<stem>_Level.xls" and
  // "<stem>_Percent.xls" in the program folder, or deletes both.
  std::function<void(int kind, int period, int days, const std::vector<bool>& selection, const std::string& stem)>
      dywq_level_counts;

};

const TListCommandHooks& ListCommandHooks();
void SetListCommandHooks(TListCommandHooks hooks);

// ---- the providers (MainListHooks.cpp) ----
// The information list window (made once) set to the kind: connected, it
// asks the day list and shows itself with the reply; offline it shows what
// the day store holds.
void ShowMessageList(int kind);
TStockMessageManageFrm* MessageListWindowIfAny();
// The newest message of the kind's day store when it is dated today or
// later: the result windows' newest-message pop-up when installed, else
// the information window "信息". False when nothing was shown.
bool ShowNewestMessage(int kind);
TStockMessageFrm* NewestMessageWindowIfAny();
// The history download dialog; on OK the whole market's data of its kind
// and dates are asked, replies to reply_window. False offline or cancelled.
bool DownloadHistoryData(TStockServiceThread* thread, HWND reply_window);
// Sets the three providers above into the list-command hooks and registers
// the chart commands 设置dozu图 (actRODO_SZ), 添加/清除预测数据 and
// 设置高点/低点可见 with the main menu's command registry; at start-up,
// after the feature items' hooks.
void RegisterListCommandProviders();
void UnregisterListCommandProviders();

}  // namespace qa::app
