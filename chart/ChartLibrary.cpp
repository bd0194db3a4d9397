#include "chart/ChartLibrary.h"

#include "chart/ClassicPanes.h"
#include "chart/DrawItemZB.h"
#include "chart/FormulaPanes.h"
#include "chart/OscillatorPanes.h"
#include "chart/StockCalculateData.h"
#include "chart/StockFunction.h"
#include "chart/VolumePanes.h"
#include "core/Period.h"
#include "core/Stock.h"
#include "core/StockManager.h"

namespace qa {
namespace {

// The day-history status (data kind -5) of the stock of `code`: first date,
// last date and bar count; false for a code the stock manager does not know.
bool StockHistoryStatus(int32_t code, int32_t& first_date, int32_t& last_date,
                        int32_t& bar_count) {
  const TStock* stock = GetStockManager().FindStockByIntCode(code);
  if (stock == nullptr) return false;
  const TKindStatus status = stock->GetKindStatus(kDayHistoryStatusKind);
  first_date = status.first_date;
  last_date = status.last_date;
  bar_count = status.value;
  return true;
}

}  // namespace

void InitChartLibrary() {
  SetRsiArrayFunction(&CalculateRSILine);
  SetHistoryStatusProvider(&StockHistoryStatus);
  RegisterPaneDrawItems();
  RegisterVolumePanes();
  RegisterOscillatorPanes();
  RegisterClassicPanes();
  RegisterFormulaPanes();
}

}  // namespace qa
