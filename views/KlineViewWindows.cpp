// Registration of the K-line views' windows.
#include "views/BarDetailFrm.h"
#include "views/CustomDaysFrm.h"
#include "views/HistoryMinuteFrm.h"
#include "views/ImageView.h"
#include "views/NavBarHost.h"

namespace qa {

void RegisterKlineViewWindows() {
  RegisterCustomDaysDialog();
  RegisterBarDetailWindow();
  RegisterHistoryDayWindow();
}

void UnregisterKlineViewWindows() {
  // The three hooks are emptied before the two forms are freed, so nothing can be called through
  // them once the Free calls have begun.
  SetAskCustomDays({});
  SetBarDetailWindow(nullptr);
  SetOpenHistoryDay({});
  FreeFrmHQMX();
  FreeFrmLSFS();
}

}  // namespace qa
