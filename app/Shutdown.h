// The program's end, as one sequence the main window runs: the close
// request (the exit confirmation), the close (the data-download check, the
// deferred tasks stopped, the wait for the save thread, the stop event, the
// window placement, the stock list, the tool-bar layout, the other forms,
// the exit picture) and the destruction (a verified staged update started).
// The parts later windows own are hooks; unset hooks take the plain path.
//
// GUI thread only.
#pragma once

#include <functional>
#include <string>

namespace qa {
class TCustomForm;
class TIniFile;
}  // namespace qa

namespace qa::app {

struct TShutdownHooks {
  // The data-download item has started its exit check (the second close it
  // starts itself passes without asking).
  std::function<bool()> exit_check_started;
  // The exit confirmation; true for OK (unset: TfrmQaAdClose shown modally).
  std::function<bool()> confirm_exit;
  // The data-download item: may the program close now (unset: yes)?
  std::function<bool()> may_close_now;
  // The save thread is busy or has work signalled (unset: no).
  std::function<bool()> save_thread_busy;
  // Shows the wait window modally until the save thread is idle (unset:
  // TfrmInfo_DS).
  std::function<void()> show_wait_window;
  // Saves the cool-bar band layout under "CoolBar" of the main INI.
  std::function<void(TIniFile& ini)> save_tool_bars;
  // Shows the exit picture window modally.
  std::function<void()> show_exit_picture;
  // The software-update item has a downloaded update ready.
  std::function<bool()> update_ready;
  // Frees the views and dialogs the main window made.
  std::function<void()> free_views;
};
// A test seam: the program fills the table where each provider is made
// (through ShutdownHooks()), every unset entry having the built-in
// behaviour said above; tests replace or empty it whole here.
void SetShutdownHooks(TShutdownHooks hooks);
TShutdownHooks& ShutdownHooks();

// The close request: true when the close may go on. While the exit
// confirmation is open or the close runs (ShutdownExitUnderWay), a further
// request is refused without asking (logged): the exit under way decides.
bool ShutdownCloseQuery();
bool ShutdownExitUnderWay();
// The close itself runs (past the confirmation: the wait for the save
// thread, the placement, the exit picture).
bool ShutdownClosing();
// Runs `close` (the main window's close) as an end the user has already
// agreed to: its close request passes without the exit confirmation. The
// software update's Yes ("升级要关闭软件，是否关闭软件？") has started the
// updater, which waits for this program to end: the confirmation asked the
// same question a second time, under the updater's window, and the
// updater's own close requests are refused while it is open.
void ShutdownCloseAgreed(const std::function<void()>& close);
// The close of the main window; false when the data-download item held it
// back (nothing else done then). ini: the main INI (MainIniFile() when null).
bool ShutdownFormClose(TCustomForm& main_form, TIniFile* ini = nullptr);
// Closes every visible form of the main form's screen but the main form (a
// failing one is logged and skipped).
void CloseOtherVisibleForms(TCustomForm& main_form);
// The same pass for a login that replaced the old connection's data: the
// open exit confirmation stays (closing it answered "keep running" for the
// user and cancelled the exit), and while the close runs nothing is closed
// (the close shuts the forms itself; its wait window holds the end back
// until the save thread is idle).
void CloseOtherVisibleFormsButTheExit(TCustomForm& main_form);
// The destruction: the views, then a staged "QaStock$.exe" started when the
// update is ready and the staged file passes the check (never otherwise,
// logged). Returns whether it was started.
bool ShutdownFormDestroy();

}  // namespace qa::app
