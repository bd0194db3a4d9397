// The list views of the display area: one quote grid on a view.
//
//   TStockGridView              the grid, the row-move flag, OnRowMoved and
//                               OnOrderChanged;
//   TStockListView              a stock list in the grid;
//   TStockAnalyseDataListView   the analysis columns ("MainStoctListGrid");
//   TStockRealTimeListViewBase  RequestQuotes: the grid's throttled request;
//   TStockRealTimeListView      real-time quotes ("MainStoctRealTimeListGrid");
//   TStockUpView                the six-list ranking of one kind;
//   TStockDataView              the day data of one stock ("MainStoctDataGrid");
//   TStockMultiSortView         the eight-list ranking: nine ranking grids
//                               (TStockMultiSortGrid, grid i showing list i
//                               of the kind's ranking store) in 3 x 3 panels
//                               with titles and hint labels.
//
// The grids come from a registered list-grid factory (the stock-list grids
// register theirs); without one each view gets a plain TStockGrid. What only
// the special grids can do (dates, styles, throttled quotes, ranking kinds,
// a stock's day records) is reached through IListGridOps when the grid
// implements it; otherwise the view keeps the value itself.
//
// The layout sections keep the spelling of existing settings files.
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "views/BaseView.h"

namespace qa {

class TStockGrid;
class TStockMultiSortGrid;
class TLabel;
class IViewRequests;

inline constexpr const char* kSectionAnalyseList = "MainStoctListGrid";
inline constexpr const char* kSectionRealTimeList = "MainStoctRealTimeListGrid";
inline constexpr const char* kSectionDataList = "MainStoctDataGrid";
inline constexpr const char* kSectionSortList = "StockSortListGrid";
inline constexpr int kRankRows = 50;
inline constexpr int kSortGridCount = 9;

enum class ListGridKind : uint8_t { kColligate, kRealTime, kUpSort, kData };

// What the special list grids add to TStockGrid.
class IListGridOps {
 public:
  virtual ~IListGridOps() = default;
  virtual void SetDate(int32_t date) { (void)date; }
  virtual void SetGridStyle(int index) { (void)index; }
  virtual int GetGridStyle() const { return -1; }
  virtual void RequestQuotes() {}
  virtual void SetServiceThread(TStockServiceThread* thread) { (void)thread; }
  virtual void SetRankKind(int32_t kind) { (void)kind; }
  // The day-data grid: shows the stock's day records.
  virtual void ShowStock(TStock* stock) { (void)stock; }
};

using ListGridFactory = std::function<std::unique_ptr<TStockGrid>(ListGridKind kind)>;
// Null: plain grids (the real-time kinds over the real-time store).
void SetListGridFactory(ListGridFactory factory);
std::unique_ptr<TStockGrid> MakeListGrid(ListGridKind kind);

class TStockGridView : public TBaseView {
 public:
  using RowMovedEvent = std::function<void(TStockGridView& owner, int from, int to)>;
  using OrderChangedEvent = std::function<void(TStockGrid& grid)>;

  TStockGridView(TWinControl* owner, ListGridKind kind, const char* section);
  ~TStockGridView() override;

  void Refresh() override;
  void ApplyStyle() override;
  void SetFocus() override;
  void SetPopupMenu(TPopupMenu* menu) override;
  void SaveSettings() override;
  void LoadSettings() override;

  int GetRowCount() const;
  std::string GetRowCode(int row) const;
  int GetCurrentRow() const;
  void SetCurrentRow(int row);
  void ScrollToRow(int row);
  // The grid's text export; false (logged) when the file cannot be written.
  bool ExportToFile(const std::string& path);

  // True exactly when the shown list is the my-stock list or a user plate.
  void SetRowMoveFlag(bool on) { row_move_ = on; }
  bool RowMoveFlag() const { return row_move_; }
  void SetOnRowMoved(RowMovedEvent e) { on_row_moved_ = std::move(e); }
  void SetOnOrderChanged(OrderChangedEvent e) { on_order_changed_ = std::move(e); }
  // The grid's row drag (a row dropped on another): OnRowMoved only with an
  // owner, the flag set, no sort column and the event assigned.
  void GridRowDragged(int from, int to);

  TStockGrid& Grid() const { return *grid_; }
  const std::string& Section() const { return section_; }

 protected:
  IListGridOps* Ops() const;
  // The analysis and real-time lists: no select event of the grid's own;
  // its order-changed and row-drag events raise the view's.
  void BindListEvents();

 private:
  std::unique_ptr<TStockGrid> grid_;
  std::string section_;
  bool row_move_ = false;
  RowMovedEvent on_row_moved_;
  OrderChangedEvent on_order_changed_;
};

class TStockListView : public TStockGridView {
 public:
  using TStockGridView::TStockGridView;
  void SetOnSelectStock(SelectStockEvent event) override;
  void SetStockList(std::vector<TStock*>* list) override;
};

class TStockAnalyseDataListView : public TStockListView {
 public:
  explicit TStockAnalyseDataListView(TWinControl* owner);
  void SetDate(int32_t date);
  void SetGridStyle(int index);
  int GetGridStyle() const;

 private:
  int style_ = 0;
};

class TStockRealTimeListViewBase : public TStockListView {
 public:
  using TStockListView::TStockListView;
  void SetServiceThread(TStockServiceThread* thread) override;
  // The grid's throttled real-time request.
  virtual void RequestQuotes();
};

class TStockRealTimeListView : public TStockRealTimeListViewBase {
 public:
  explicit TStockRealTimeListView(TWinControl* owner);
};

class TStockUpView : public TStockRealTimeListViewBase {
 public:
  explicit TStockUpView(TWinControl* owner);
  ~TStockUpView() override;
  // Stores the kind, binds its ranking store (31, 60-64; others keep the
  // binding), asks the first 50 rows and puts the first data row on top.
  void SetRankKind(int32_t kind);
  int32_t RankKind() const { return rank_kind_; }
  void SetServiceThread(TStockServiceThread* thread) override;
  void SetRequests(IViewRequests* requests) { requests_override_ = requests; }

 private:
  int32_t rank_kind_ = 0;
  std::unique_ptr<IViewRequests> own_requests_;
  IViewRequests* requests_override_ = nullptr;
};

class TStockDataView : public TStockGridView {
 public:
  explicit TStockDataView(TWinControl* owner);
  // A code without a stock leaves the list unchanged.
  void SetStockCode(const std::string& code) override;
  TStock* GetStock() const { return stock_; }
  std::string GetRowColumn2Text(int row) const;

 private:
  TStock* stock_ = nullptr;
};

class TStockMultiSortView : public TBaseView {
 public:
  static constexpr std::array<const char*, kSortGridCount> kTitles = {
      "今日涨幅排名", "今日跌幅排名", "今日振幅排名",   "快速涨幅排名",    "快速跌幅排名",
      "今日量比排名", "即时委比前几名", "即时委比后几名", "今日成交额排名"};
  static constexpr const char* kHintCaption = "提示";
  static constexpr const char* kHintText = "说明：最后一列是当前股票与对应指数的涨幅差值";

  explicit TStockMultiSortView(TWinControl* owner);
  ~TStockMultiSortView() override;

  // Stores the kind, binds every grid to its store (81-84) with the index
  // market of the kind (81 'Q', 82 'R', 83 'S', 84 'T'), asks the five
  // index quotes and the 8X ranking; the reply fills the grids through the
  // store's notifications.
  void SetRankKind(int32_t kind);
  int32_t RankKind() const { return rank_kind_; }
  void Refresh() override;
  void ApplyStyle() override;
  void KeyDown(uint16_t key, TShiftState shift) override;
  // Tab / Right to the next grid, Left to the previous one (wrapping); true
  // when a grid had the focus and the key moved it.
  bool MoveFocusKey(uint16_t key);
  // The grid of that index takes the focus; -1 when no grid has it.
  int FocusedGrid() const;
  // A row of grid i was selected.
  void GridRowSelected(int i, const std::string& code);

  TStockGraphPanel& SortPanel(int i) const { return *parts_[static_cast<size_t>(i)].panel; }
  TStockMultiSortGrid& SortGrid(int i) const { return *parts_[static_cast<size_t>(i)].grid; }
  TLabel& TitleLabel(int i) const { return *parts_[static_cast<size_t>(i)].title; }
  TLabel& HintLabel(int i) const { return *parts_[static_cast<size_t>(i)].hint; }
  TStockMultiSortGrid* CurrentGrid() const { return current_; }
  const std::vector<TStock*>& CurrentStocks() const { return stocks_; }

  void SetServiceThread(TStockServiceThread* thread) override;
  void SetRequests(IViewRequests* requests) { requests_override_ = requests; }

 private:
  struct SortPart {
    TStockGraphPanel* panel = nullptr;  // on the display panel
    std::unique_ptr<TStockMultiSortGrid> grid;
    TLabel* title = nullptr;
    TLabel* hint = nullptr;
  };
  IViewRequests* Requests() const;

  std::array<SortPart, kSortGridCount> parts_;
  int32_t rank_kind_ = 0;
  TStockMultiSortGrid* current_ = nullptr;
  std::vector<TStock*> stocks_;
  std::unique_ptr<IViewRequests> own_requests_;
  IViewRequests* requests_override_ = nullptr;
};

}  // namespace qa
