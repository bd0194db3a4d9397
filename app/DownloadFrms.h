// The windows of the Data menu and of the download progress: the download
// status window (TDownLoadStatusFrm, made once at start-up, the sink of the
// main window's progress texts), the history download dialog
// (TFrmGPSJXZRQ), the history date picker (TSelectDataDateFrm), the manual
// day-bar entry (TSetStockDataFrm) and the older date-range dialog
// (TDownLoadHistoryFrm, made at start-up and shown by no command).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/StockType.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/gfx/Form.h"

namespace qa {
class TComboBox;
class TDateTimePicker;
class TEdit;
class TLabel;
class TMemo;
class TWebBrowser;
}  // namespace qa

namespace qa::app {

inline constexpr const char* kBannerPage = "/banner.htm";

class TDownLoadStatusFrm final : public TForm {
 public:
  static constexpr int64_t kTickMs = 1000;
  static constexpr int64_t kQuietSeconds = 3;

  explicit TDownLoadStatusFrm(TScreen* screen = nullptr);
  ~TDownLoadStatusFrm() override;
  // The window in use (the last one made that still lives), or nullptr.
  static TDownLoadStatusFrm* Current();

  // Appends a line at the end (a failure is ignored).
  void AppendLine(const std::string& line);
  TMemo& RichEdit1() const { return *lines_; }
  TWebBrowser& Banner() const { return *banner_; }
  TTimer& Timer1() { return timer_; }
  void DisclaimerClicked();

 private:
  void Tick();
  TMemo* lines_ = nullptr;
  TWebBrowser* banner_ = nullptr;
  TTimer timer_;
  int checked_lines_ = 0;
  int64_t checked_ms_ = 0;
};

// The ten data kinds of the history download (display name, kind code).
struct TDownloadDataKind {
  const char* name;
  int code;
};
inline constexpr TDownloadDataKind kDownloadDataKinds[] = {
    {"全部", 0},         {"日线", 1},          {"中线", 2},          {"短线", 3},  {"方圆", 4},
    {"域加级别", 5},     {"碧波通宝(日)", 6}, {"碧波通宝(周)", 10}, {"碧波通宝(月)", 11}, {"资金流向", 8}};

// The shared rule of the date-range dialogs: an empty text when the range
// is good, else the message to show. Whole days.
std::string CheckDownloadRange(TDateTime start, TDateTime end, TDateTime today);

class TFrmGPSJXZRQ final : public TForm {
 public:
  explicit TFrmGPSJXZRQ(TScreen* screen = nullptr);
  TComboBox& cbbDataType() const { return *kinds_; }
  TDateTimePicker& dtpStartDate() const { return *start_; }
  TDateTimePicker& dtpEndDate() const { return *end_; }
  void OkClicked();
  int32_t StartDate() const;
  int32_t EndDate() const;
  // The chosen kind's code; -1 when none is chosen.
  int DataKind() const;

 private:
  TComboBox* kinds_ = nullptr;
  TDateTimePicker *start_ = nullptr, *end_ = nullptr;
};

class TDownLoadHistoryFrm final : public TForm {
 public:
  explicit TDownLoadHistoryFrm(TScreen* screen = nullptr);
  TDateTimePicker& StartPicker() const { return *start_; }
  TDateTimePicker& EndPicker() const { return *end_; }
  void OkClicked();
  int32_t StartDate() const;
  int32_t EndDate() const;

 private:
  TDateTimePicker *start_ = nullptr, *end_ = nullptr;
};

class TSelectDataDateFrm final : public TForm {
 public:
  explicit TSelectDataDateFrm(TScreen* screen = nullptr);
  TDateTimePicker& DatePicker() const { return *date_; }
  int32_t ChosenDate() const;

 private:
  TDateTimePicker* date_ = nullptr;
};

// The manual day bar: the code as the market makes it (Beijing: six-digit
// codes that are no index get 80000000 added); 0 when the text is no number.
int32_t ManualEntryCode(const std::string& code_text, bool beijing);

class TSetStockDataFrm final : public TForm {
 public:
  explicit TSetStockDataFrm(TScreen* screen = nullptr);
  TEdit& yStockCode() const { return *code_; }
  TComboBox& cbbMarket() const { return *market_; }
  TEdit& yStockName() const { return *name_; }
  TEdit& yDate() const { return *date_; }
  TEdit& yLastClose() const { return *prices_[0]; }
  TEdit& yOpenPrice() const { return *prices_[1]; }
  TEdit& yHighPrice() const { return *prices_[2]; }
  TEdit& yLowPrice() const { return *prices_[3]; }
  TEdit& yClosePrice() const { return *prices_[4]; }
  TEdit& yBargainNumber() const { return *volume_; }
  TEdit& yBargainMoney() const { return *amount_; }

  void CodeChanged();
  // The bar of the fields, or the error text when a field is wrong.
  std::optional<RDataRecords_STK_ORG_K> BuildBar(std::string* error) const;
  // "添加": true when the stock manager took the bar.
  bool AddClicked();

 private:
  TEdit *code_ = nullptr, *name_ = nullptr, *date_ = nullptr, *volume_ = nullptr, *amount_ = nullptr;
  TEdit* prices_[5] = {};
  TComboBox* market_ = nullptr;
};

// Entries for the Data menu; each answers whether the dialog closed with OK
// and gives its results.
bool AskHistoryDownload(int32_t& start, int32_t& end, int& kind);
// "显示数据下载信息": shows (or hides) the status window made at start-up.
void ShowDownloadStatusWindow(bool show);
bool AskHistoryDate(int32_t& date);
void ShowManualDataEntry();

void RegisterDownloadForms();
void UnregisterDownloadForms();

}  // namespace qa::app
