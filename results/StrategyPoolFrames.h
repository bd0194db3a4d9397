// The holdings ("当前持仓") and trade-record ("交易记录") frames of one
// strategy stock pool: dark owner-drawn lists over the strategy caches of
// the quote client, keyed by the strategy key. Both share the look, the
// header, sorting, column fitting and the empty-state painting of
// TGraphicCommand_CLGPC_BG; the strategy frame (FrmDYWQ_ZB_SY.h) owns them,
// gives them the strategy and tells them when their data is loading or has
// arrived.
//
// Rows: a holding is drawn lime when its profit is negative, a trade when
// it is a sale; everything else red (a profit of exactly 0 is red). The
// trade list shows the newest 200 trades until "显示全部".
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/RecordTypes.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/StdControls.h"

namespace qa {
class Canvas;
class TButton;
class TVirtualDrawTree;
class TVTNode;
}  // namespace qa

namespace qa::results {

// The display state of a frame: what an empty list shows.
enum CLGPCFrameState : uint8_t { kClgpcLoading = 0, kClgpcFailed = 2, kClgpcEmptyNotice = 3 };

inline constexpr const char* kClgpcTextLoading = "正在加载数据";
inline constexpr const char* kClgpcTextFailed = "数据加载失败";
inline constexpr const char* kClgpcHoldingsEmpty = "当前持仓为空";
inline constexpr const char* kClgpcTradesEmpty = "没有交易记录";
inline constexpr const char* kClgpcTradeHint = "正在显示前%d条记录，当前共%d条数据。";
inline constexpr int kClgpcTradeLimit = 200;
inline constexpr TColor kClgpcSelectionGrey = Rgb(103, 103, 103);
inline constexpr TColor kClgpcHeaderFill = Rgb(28, 28, 28);

// A holding as the list shows it.
struct RDataRecord_CLGPC_CGMX_A {
  int32_t buy_date = 0;
  std::string code;
  std::string name;
  double cost_price = 0;
  int32_t quantity = 0;
  double cost_amount = 0;
  double further_amount = 0;
  double reference_price = 0;
  double market_value = 0;
  int32_t last = 0;

  double Profit() const { return market_value + further_amount - cost_amount; }
  // 0 when nothing was paid.
  double ProfitRatio() const { return cost_amount != 0 ? Profit() / cost_amount : 0; }
};

// A trade as the list shows it (kind 0 a purchase, anything else a sale).
struct RDataRecord_CLGPC_CJLS_A {
  int32_t date = 0;
  std::string code;
  std::string name;
  int32_t kind = 0;
  int32_t quantity = 0;
  double price = 0;
  double amount = 0;
  double commission = 0;
  double stamp_duty = 0;
  double other_fees = 0;
};

// The 50- and 51-byte server records into rows; the text fields may fill
// their width without a closing zero.
RDataRecord_CLGPC_CGMX_A HoldingRowOf(const RDataRecords_CLGPC_CG& record);
RDataRecord_CLGPC_CJLS_A TradeRowOf(const RDataRecords_CLGPC_JY& record);

// The frames' six pictures, loaded by name from the program's resources.
class TGraphicIcon_CLGPC {
 public:
  TGraphicIcon_CLGPC();
  // An empty picture for an unknown name.
  const TBitmap& Get(std::string_view name) const;

 private:
  TBitmap load_, info_, right_, error_, sort_asc_, sort_desc_, none_;
};

// The look and behaviour both lists share.
class TGraphicCommand_CLGPC_BG {
 public:
  static void StyleTree(TVirtualDrawTree& tree);
  static std::vector<int> SaveColumnWidths(const TVirtualDrawTree& tree);
  // The width a column gets when the list area is `client_width` wide and
  // the visible design widths sum to `sum`: proportional, rounded half to
  // even, at most 1.5 times the design width; the current width when the
  // share is below the design width.
  static int FittedWidth(int client_width, int design, int sum, int current);
  static void FitColumns(TVirtualDrawTree& tree, const std::vector<int>& design_widths);
  // True when it painted the empty list (the tree has no rows).
  static bool PaintBackground(TVirtualDrawTree& tree, Canvas& canvas, const std::string& empty_text,
                              const TGraphicIcon_CLGPC& icons, uint8_t state, const TRect& r);
  static void DrawHeader(TVirtualDrawTree& tree, Canvas& canvas, int column, const TRect& r,
                         const TGraphicIcon_CLGPC& icons);
  static void HeaderClick(TVirtualDrawTree& tree, int column);
  // A cell's text in the row colour with the column's alignment.
  static void DrawCellText(Canvas& canvas, const TRect& cell, const std::string& text, TColor color,
                           uint32_t alignment);
};

// A frame: a black panel holding one list.
class TFrmCLGPC_Base : public TPanel {
 public:
  TFrmCLGPC_Base();
  ~TFrmCLGPC_Base() override;
  TVirtualDrawTree& Tree() const { return *tree_; }
  uint8_t State() const { return state_; }
  void SetState(uint8_t state);
  int32_t StrategyKey() const { return key_; }
  const std::vector<int>& DesignWidths() const { return design_widths_; }

 protected:
  // Columns: caption, width, right-aligned, visible.
  struct Column {
    const char* caption;
    int width;
    bool right;
    bool visible;
  };
  void BuildTree(TWinControl& parent, const std::vector<Column>& columns, std::string empty_text);
  void Resize() override;
  bool ColumnRight(int column) const { return right_[static_cast<size_t>(column)]; }
  void ShowRowStock(TVTNode& node);
  virtual std::string RowCode(const TVTNode& node) const = 0;

  int32_t key_ = 0;

 private:
  TVirtualDrawTree* tree_ = nullptr;
  TGraphicIcon_CLGPC icons_;
  std::vector<int> design_widths_;
  std::vector<bool> right_;
  std::string empty_text_;
  uint8_t state_ = kClgpcLoading;
};

class TFrmCLGPC_DQCC : public TFrmCLGPC_Base {
 public:
  TFrmCLGPC_DQCC();
  // A different key is stored and the list reloaded.
  void SetStrategy(int32_t key);
  void Reload();

 protected:
  std::string RowCode(const TVTNode& node) const override;
};

class TFrmCLGPC_JYJL : public TFrmCLGPC_Base {
 public:
  TFrmCLGPC_JYJL();
  void SetStrategy(int32_t key);
  // The newest `limit` trades (all for 0 or a limit not below the count).
  void Reload(int limit);
  TLabel& HintLabel() const { return *lbl_hint_; }
  TButton& ShowAllButton() const { return *btn_all_; }
  void btnShowAllClick();

 protected:
  std::string RowCode(const TVTNode& node) const override;

 private:
  TLabel* lbl_hint_ = nullptr;
  TButton* btn_all_ = nullptr;
};

}  // namespace qa::results
