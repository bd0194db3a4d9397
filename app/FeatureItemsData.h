// The feature items that follow server data, the charts and the process:
//
//   TMainFormItem_DYWQ_GLTJ  the DYWQ level statistics: version check,
//                            download, save with [Setting]
//                            "HighLowDataVersion".
//   TMainFormItem_F10        the company data (F10) version follow-up.
//   TMainFormItem_MNSJ       the forecast entries (预测数据) on the K-line
//                            charts, Ctrl+F, the entry dialog.
//   TMainFormItem_DGTL, _GPDB  the multi-chart views of modes 3/4 and 10.
//   TMainFormItem_SZMRLJ     the program folder: every path is absolute from
//                            it; the item only notes (once) a changed
//                            current folder, never changes it (threads
//                            read files meanwhile).
//   TMainFormItem_TZWYJD     takes the keyboard focus back from an embedded
//                            web view after a click outside it.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/FeatureItems.h"
#include "core/RecordTypes.h"

namespace qa::app {

inline constexpr const char* kDywqStatUpdatingText = "正在更新最新碧波通宝系统数据...";
inline constexpr const char* kDywqStatUpdatedText = "更新最新碧波通宝系统数据完成";
inline constexpr const char* kDywqStatFailedText = "更新最新碧波通宝系统数据失败，是否重新更新。";

class TMainFormItem_DYWQ_GLTJ final : public TMainFormItem {
 public:
  using TMainFormItem::TMainFormItem;
  ~TMainFormItem_DYWQ_GLTJ() override;
  std::string_view ClassName() const override { return "TMainFormItem_DYWQ_GLTJ"; }

  // Binds the version and data callbacks of the service's protocols.
  void Initialise();
  void VersionReceived(int32_t server_version);
  void DataReceived(int kind);
  int32_t FetchingVersion() const { return fetching_; }

 private:
  int32_t fetching_ = -1;
  bool bound_ = false;
};

class TMainFormItem_F10 final : public TMainFormItem {
 public:
  using TMainFormItem::TMainFormItem;
  ~TMainFormItem_F10() override;
  std::string_view ClassName() const override { return "TMainFormItem_F10"; }
  // The local version from [Setting] "StockF10DataVersion" when the F10
  // file could be read, else -1; binds the two callbacks.
  void Initialise();
  void VersionReceived(int32_t server_version);
  void DataReceived();
  int32_t LocalVersion() const { return local_version_; }

 private:
  int32_t local_version_ = -1;
  bool bound_ = false;
};

// The forecast entry dialog TFrmMNSJ: given the trend-channel test result,
// the entries on OK (the chart option dialogs register it).
using TForecastDialog = std::function<std::optional<std::vector<RDataRecords_MNSJ>>(bool trend_channel)>;
void SetForecastDialog(TForecastDialog dialog);

inline constexpr int kTrendChannelPaneType = 78;

class TMainFormItem_MNSJ final : public TMainFormItem {
 public:
  using TMainFormItem::TMainFormItem;
  std::string_view ClassName() const override { return "TMainFormItem_MNSJ"; }

  bool TrendChannelTest() const;
  // t: the single entry (10 days, 0); else the [MNSJ] entries.
  static std::vector<RDataRecords_MNSJ> EntriesFor(bool trend_channel);
  void SetEntries(const std::vector<RDataRecords_MNSJ>& entries);
  void ClearEntries();
  // Ctrl+F in view mode 0; true when handled.
  bool CtrlF();
  // "添加预测数据".
  void AddEntries();
  void IdleUpdate();

 private:
  bool result_ = false;
};

class TMainFormItem_DGTL final : public TMainFormItem_DGTX {
 public:
  using TMainFormItem_DGTX::TMainFormItem_DGTX;
  std::string_view ClassName() const override { return "TMainFormItem_DGTL"; }
  TBaseView* View() override;
  // Writes [StockView_DGTL_%d] "ViewType"; the view takes it when it exists.
  void SetPaneCount(int n);
  // Period, custom days, ex-rights and style from the window.
  void Synchronise();
};

class TMainFormItem_GPDB final : public TMainFormItem_DGTX {
 public:
  using TMainFormItem_DGTX::TMainFormItem_DGTX;
  std::string_view ClassName() const override { return "TMainFormItem_GPDB"; }
  TBaseView* View() override;
  void Synchronise();
};

class TMainFormItem_SZMRLJ final : public TMainFormItem {
 public:
  explicit TMainFormItem_SZMRLJ(IMainFormHost& host);
  std::string_view ClassName() const override { return "TMainFormItem_SZMRLJ"; }
  const std::string& ProgramFolder() const { return folder_; }
  // Notes once when the current folder is not the program folder.
  void IdleUpdate();
  bool Noted() const { return noted_; }

 private:
  std::string folder_;
  bool noted_ = false;
};

class TMainFormItem_TZWYJD final : public TMainFormItem {
 public:
  using TMainFormItem::TMainFormItem;
  std::string_view ClassName() const override { return "TMainFormItem_TZWYJD"; }
  // Every queued message of the application.
  void OnAppMessage(const Message& m);
  bool InWebView() const { return in_web_view_; }

 private:
  bool in_web_view_ = false;
};

}  // namespace qa::app
