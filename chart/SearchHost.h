// What the searches (search/) ask of the main window: its status-bar progress, the
// codes of the list it shows and the newest local data date. The main
// window fills these while it lives; without it progress shows nowhere, the
// list is empty and the newest date is 0.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qa {

struct TSearchHost {
  // Status-bar progress 0..max (shown with its stop button).
  std::function<void(int max)> begin_progress;
  // Position of total (total 0: the range stays); the answer is the
  // position, or -1 once the user asked to stop.
  std::function<int(int position, int total)> step_progress;
  std::function<void()> end_progress;
  // The codes of the rows of the main window's current list view.
  std::function<std::vector<std::string>()> list_codes;
  // The program-wide newest local data date (yyyymmdd; 0 when unknown).
  std::function<int32_t()> newest_data_date;
};

const TSearchHost& SearchHost();
void SetSearchHost(TSearchHost host);

// The host's operations, harmless while nothing is registered.
void HostBeginProgress(int max);
int HostStepProgress(int position, int total);
void HostEndProgress();
std::vector<std::string> HostListCodes();
int32_t HostNewestDataDate();

}  // namespace qa
