// The main window's window messages: the status messages of the quote
// service thread and the UDP threads, the data-arrival messages that refresh
// the display or bring up result windows, the close request, the idle pass
// and the window's own timers. The handlers are TMainFrm members
// (MainMessages.cpp); this header holds their tables, the pure helpers the
// tests check, and the hooks through which the feature items and the update
// windows take their messages.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qa::app {

// Message numbers (the quote service posts most of them under the command
// code of the feature that delivers the data).
inline constexpr uint32_t kWmClose = 16;
inline constexpr uint32_t kWmStockCodes = 1128;     // WParam 4 begun, 5 done
inline constexpr uint32_t kWmServerText = 1129;     // WParam kind, TextPayload
inline constexpr uint32_t kWmDownload = 1142;       // WParam status code, LParam date
inline constexpr uint32_t kWmLevelSignals = 1143;
inline constexpr uint32_t kWmSoftwareVersion = 1526;
inline constexpr uint32_t kWmStockUpdate = 1624;
inline constexpr uint32_t kWmShowList = 1625;
inline constexpr uint32_t kWmPlateVersion = 1637;
inline constexpr uint32_t kWmQuotesStalled = 1666;
inline constexpr uint32_t kWmServerTimeout = 1670;  // WParam server index
inline constexpr uint32_t kWmDataState = 1692;
inline constexpr uint32_t kWmMinuteBars = 1695;
inline constexpr uint32_t kWmLoginDone = 1698;
inline constexpr uint32_t kWmZwxSelection = 1700;
inline constexpr uint32_t kWmPushedSignal54 = 1702;
inline constexpr uint32_t kWmPushedSignal = 1703;  // WParam kind (72: cloud searches)
inline constexpr uint32_t kWmRiseFallCodes = 1713;  // WParam group
inline constexpr uint32_t kWmQueueSearch = 1718;
inline constexpr uint32_t kWmLimitUp = 1719;

// The text of the download-status lines, "数据下载" box and sounds.
inline constexpr std::string_view kMainRemindSound = "Voice/TimerRemind.wav";

// ---- message 1142 ----

enum class TDownloadStep : uint8_t {
  kNone,       // a code this window does not know
  kStart,      // one kind's download begins for a date
  kOneDate,    // one date of a kind done
  kAllDates,   // every date of a kind done
  kNewest,     // 36: the newest data done
  kNothing,    // 37: nothing to download
  kHistory,    // 38: history done
};
struct TDownloadStatus {
  TDownloadStep step = TDownloadStep::kNone;
  int kind = 0;  // data kind (1..11) for the per-kind steps
};
// The step and data kind of a status code (the low byte of WParam).
TDownloadStatus DecodeDownloadStatus(int code);
// The display name of a data kind ("基本", "中线", ...); empty for others.
std::string_view DownloadKindName(int kind);
// The line a step writes (date, kind name); empty for kNone and kNothing.
std::string DownloadStatusText(TDownloadStep step, int32_t date, std::string_view kind_name);

// ---- message 1129 ----

struct TServerTextBox {
  std::string_view caption;
  uint32_t icon = 0;  // kMbIcon* of platform/gfx/Dialogs.h
};
// The box of a server-text kind (the low 7 bits of WParam); none for kinds
// without a box.
std::optional<TServerTextBox> ServerTextBoxOf(int64_t wparam);

// ---- message 1670 ----

// "时间:<time>服务器:<name>,连接超时！" for a probe that ran out.
std::string ServerTimeoutText(std::string_view time_text, std::string_view server_name);

// ---- pushed messages to result windows ----

// What a data-arrival message does with the result-window launchers.
enum class TPushAction : uint8_t {
  kIgnore,              // accepted, nothing done
  kPush,                // the push launcher of `window`
  kMarkAndPush,         // the chance kit marks a new signal, then the push
  kRadarData,           // the market radar takes the new data
  kAutoShowKind,        // a pushed signal of kind WParam (or `kind`)
  kCloudOrKind,         // 1703: WParam 72 reloads the cloud searches, else a kind
  kOnlineSearch,        // the online-search window of type WParam
  kHighLowPoints,       // the intraday high/low-point window, from a push
  kZwxSelection,        // the 子午线 real-time selection window
};
struct TPushRoute {
  uint32_t msg;
  int64_t wparam;  // -1: any WParam
  TPushAction action;
  std::string_view window;  // push launcher's window class
  int kind = 0;             // kAutoShowKind with a fixed kind
};
// The table of the pushed messages handled through the launchers, in the
// order they are searched (the first row whose message and WParam match).
std::span<const TPushRoute> PushRoutes();
// The row for a message, or null (a message of the table with a WParam no
// row names is ignored: IsPushMessage tells it apart).
const TPushRoute* FindPushRoute(uint32_t msg, int64_t wparam);
bool IsPushMessage(uint32_t msg);

// ---- result windows opened by commands ----

enum class TLaunchKind : uint8_t {
  kSignalKind,     // the result window of signal kind `arg`
  kRecommend,      // the command launcher of `window`, with its request
  kOnlineSearch,   // the online-search window of type `arg`
  kHighLowPoints,  // "分时图高低点信号" (no reload)
  kRegionLevel,    // the region-level list; `arg` 1 requests all stocks' levels
  kStockPool,      // a new stock-pool window `arg` (0 GPCA, 1 GPCB, 2 GPCC)
  kAiSignals,      // TfrmQaAITS
};
struct TLaunchRoute {
  std::string_view name;  // the window class or command name a caller passes
  TLaunchKind kind;
  int arg = 0;
  std::string_view caption;  // shown by the not-available box
};
std::span<const TLaunchRoute> LaunchRoutes();
const TLaunchRoute* FindLaunchRoute(std::string_view name);

// ---- navigation buttons ----

// What the image button (图形 / 数据) shows.
enum class TImageButtonState : uint8_t {
  kKeep,   // its last state
  kChart,  // 图形: the action StockImage
  kData,   // 数据: the action ActionStockData
};
// The states of 向前 (previous date), 向后 (next date), 返回 and the image
// button for a view mode, the date the list shows and the first and newest
// local data dates.
struct TNavigationState {
  bool previous = false;
  bool next = false;
  bool back = false;
  TImageButtonState image = TImageButtonState::kKeep;
  bool operator==(const TNavigationState&) const = default;
};
TNavigationState NavigationStateOf(int mode, int32_t shown_date, int32_t first_date, int32_t newest_date);

// ---- the save thread ----

// Whether a main window makes the save thread at its show (the start-up
// asks for it; windows made without the start-up, as in tests, make none)
// and, for tests, the work of one pass (empty: the merge of the downloaded
// files). The thread's window registers signal_save_thread below and the
// shutdown's save_thread_busy while it lives.
struct TMainSaveThreadSetup {
  bool enabled = false;
  std::function<void()> pass;
};
void SetMainSaveThreadSetup(TMainSaveThreadSetup setup);
const TMainSaveThreadSetup& MainSaveThreadSetup();

// ---- hooks of the feature items and the update windows ----

struct TMainMessageHooks {
  // The data-download item's exit check after a download: true when the item
  // was waiting for it to end the program (it then closes the window).
  std::function<bool()> download_exit_check;
  // 1526: the software update item takes the reply (LParam the version).
  std::function<void(int64_t version)> software_version;
  // 1637: the plates item checks the plate version.
  std::function<void(int64_t version)> plate_version;
  // 1692: the data-download item takes the data state.
  std::function<void(int64_t state)> data_state;
  // The version-file update window starts its update for the version.
  std::function<void(int32_t version)> start_version_file_update;
  // The download-status window shows (true) or hides.
  std::function<void(bool visible)> show_download_window;
  // The save thread is signalled to merge the downloaded files.
  std::function<void()> signal_save_thread;
  // The feature items' idle update.
  std::function<void()> items_idle_update;
  // Ctrl+F in mode 0: the forecast-data item toggles its forecast bars.
  std::function<void()> toggle_forecast_bars;
};
// A test seam: the program fills the table where each provider is made
// (through MainMessageHooks()); tests replace or empty it whole here.
void SetMainMessageHooks(TMainMessageHooks hooks);
TMainMessageHooks& MainMessageHooks();

// The version-file-list version reply: when `server_version` is greater than
// the local list's, the second list is cleared and takes that version, the
// log says so and the update window starts. True when it started.
bool CheckVersionFileList(int32_t server_version);

// How often the idle pass has made its index of action, menu item and
// control names (it keeps it while none of them changes).
size_t MainIdleIndexBuilds();

}  // namespace qa::app
