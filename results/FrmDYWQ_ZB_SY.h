// 智能马 and the strategy-pool picks (找涨停, 抓大牛, ... 百步穿杨): signals and strategy chart; 工具 › 澜岳荐股 › the pick, or on a push.
// The result window of the DYWQ indicator signals and the smart-horse picks
// (TFrmDYWQ_ZB_SY): a tab per signal type of the strategy-pool group at the
// top, the signal list of the chosen type on the left and, on the right, the
// strategy frame TFrmCLGPC_A of the type's strategy stock pool: the
// net-value chart above the pages "单位净值", "当前持仓" and "交易记录".
// "视频讲解" opens the type's video page on the maker's site.
//
// The strategy frame keeps its strategy until a type maps to another one
// (types share strategies); its data are asked again on every request of
// the window and reloaded when the quote client says (message 1705) that a
// kind of strategy data arrived.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/StdControls.h"
#include "quote/DywqRecords.h"
#include "results/FrmJG_B.h"

namespace qa {
class IChartRequestSink;
class TPageControl;
class TTabSetEx;
}  // namespace qa

namespace qa::results {

class TFrmCLGPC_SYT;
class TFrmCLGPC_JZ;
class TFrmCLGPC_DQCC;
class TFrmCLGPC_JYJL;

// The quote client's notice that strategy data of a kind arrived (the kind
// in the low byte of wParam).
inline constexpr uint32_t kMsgStrategyData = 1705;
// The smart-horse picks and a DYWQ signal list arrived.
inline constexpr uint32_t kMsgZnmArrived = 1702;
inline constexpr uint32_t kMsgDywqArrived = 1703;
inline constexpr const char* kDywqNoteTemporary = "暂时状态，请以收盘数据为准。";
inline constexpr const char* kDywqVideoPath = "/softvideo?ID=";

// The description in lines of `n` wide characters, each after "  " and
// separated by an empty line; the whole text on one line when it fits or
// n is below 2.
std::string WrapStrategyDescription(std::string_view text, int n);
// The video page of a signal code name on the site (http or https only);
// empty when the site is not such an address.
std::string StrategyVideoUrl(const std::string& site, std::string_view code_name);
// The note of a signal row: "无" for minute periods, the temporary note for
// a longer period reported before the close.
std::string DywqRowNote(uint8_t date_type, int32_t report_time);
// Whether the type's grid has the mark or level column ("标号").
bool DywqTypeHasMarkColumn(int type);

// The strategy frame.
class TFrmCLGPC_A : public TPanel {
 public:
  TFrmCLGPC_A();
  ~TFrmCLGPC_A() override;

  void SetSignalType(int type);
  // A different key goes to the four frames (which reload) and the summary.
  void SetStrategy(int32_t key);
  void UpdateSummary();
  // The strategy list and the index bars when stale, then the chosen
  // strategy's data when the list is there.
  void RequestData();
  void RequestSelected();
  // What message 1705 of that kind runs while the frame is visible.
  void StrategyDataArrived(int kind);

  int SignalType() const { return signal_type_; }
  int32_t StrategyKey() const { return key_; }
  TFrmCLGPC_SYT& ChartFrame() const { return *syt_; }
  TFrmCLGPC_JZ& SummaryFrame() const { return *jz_; }
  TFrmCLGPC_DQCC& HoldingsFrame() const { return *dqcc_; }
  TFrmCLGPC_JYJL& TradesFrame() const { return *jyjl_; }
  TPageControl& Pages() const { return *pages_; }
  TLabel& NetValueLabel() const { return *lbl_cljz_; }
  TLabel& ReturnLabel() const { return *lbl_clsy_; }
  TLabel& CapitalLabel() const { return *lbl_yhzj_; }
  // A test seam: requests go here instead of the quote line (the program
  // sets none: the frame asks the strategy line); null restores it.
  void SetRequestSink(IChartRequestSink* sink) { sink_ = sink; }

 protected:
  int64_t WndProc(Message& m) override;
  void Resize() override;

 private:
  IChartRequestSink& Sink();
  void LayoutHint();

  int signal_type_ = -1;
  int32_t key_ = 0;
  IChartRequestSink* sink_ = nullptr;
  TFrmCLGPC_SYT* syt_ = nullptr;
  TFrmCLGPC_JZ* jz_ = nullptr;
  TFrmCLGPC_DQCC* dqcc_ = nullptr;
  TFrmCLGPC_JYJL* jyjl_ = nullptr;
  TPageControl* pages_ = nullptr;
  TPanel* pnl_hint_ = nullptr;
  std::vector<TLabel*> hint_parts_;
  TLabel* lbl_cljz_ = nullptr;
  TLabel* lbl_clsy_ = nullptr;
  TLabel* lbl_yhzj_ = nullptr;
};

class TFrmDYWQ_ZB_SY : public TFrmJG_B {
 public:
  explicit TFrmDYWQ_ZB_SY(TScreen* screen = nullptr);
  ~TFrmDYWQ_ZB_SY() override;

  void Create() override;
  int32_t GetDefaultDate() override;
  int GetPeriodColumn() override { return 5; }
  void FillGrid(int32_t date) override;
  bool HasRows() override;
  bool RequestData() override;
  void SetSignalType(int type) override;
  void ResetDate() override;
  void UpdateHint() override;

  // The display rows of the window's cache for its date choice, ranges
  // and display periods.
  std::vector<RDataRecords_DYWQ_ZB_B> CurrentRows();
  void tsZBClick();
  void btnSPJJClick();

  TTabSetEx& Tabs() const { return *ts_zb_; }
  TFrmCLGPC_A& StrategyFrame() const { return *frm_clgpc_; }
  TButton& VideoButton() const { return *btn_spjj_; }

 protected:
  int64_t WndProc(Message& m) override;
  void DoShow() override;

 private:
  int32_t CacheNewestDate();
  void StackNotes();

  TTabSetEx* ts_zb_ = nullptr;
  TButton* btn_spjj_ = nullptr;
  TLabel* lbl_hint2_ = nullptr;
  TLabel* lbl_hint3_ = nullptr;
  TPanel* pnl_notes_ = nullptr;
  TPanel* pnl_lower_ = nullptr;
  TFrmCLGPC_A* frm_clgpc_ = nullptr;
  bool reentry_ = false;
};

// Registers the window as the result window of its signal-type group.
void RegisterStrategyResultWindow();

}  // namespace qa::results
