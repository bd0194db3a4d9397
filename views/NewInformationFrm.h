// `TNewInformationFrm`: the window "信息" where the user composes stock
// information messages, queues them (list with status "未发送"), changes
// their categories, imports a batch from a text file and sends the queue
// to the quote server; the server's results ("成功", "失败") and the
// duplicates the guard finds ("重复") show in the status column.
//
// Each operation of a button is a method the tests call; a refused input
// shows a message box (captioned with the program's title, or "提示") and
// changes nothing. GetNewInformationFrm makes the window on first use and
// keeps it; making it starts the run's duplicate guard afresh.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Form.h"

namespace qa {

class TButton;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TListItem;
class TListView;
class TMemo;
class TStockMessageListEx;
class TStockServiceThread;

// The categories of both boxes, index = the message's kind.
const std::vector<std::string>& ComposeCategories();

class TNewInformationFrm : public TForm {
 public:
  TNewInformationFrm();
  ~TNewInformationFrm() override;

  // The thread messages are sent through (not owned); none: not connected.
  void SetServiceThread(TStockServiceThread* thread) { thread_ = thread; }

  // What showing does: inputs cleared, date and time now, no category.
  void ResetInputs();
  // The shown name of the code and market ("" when unknown).
  void UpdateStockName();
  // The refusal text of the inputs, "" when they may be added.
  std::string CheckInput() const;
  // "添加"; true when a message was queued.
  bool AddMessage();
  // "导入" of a chosen file; the count queued, -1 when refused.
  int ImportFile(const std::string& path);
  // "删除" of the selected row.
  bool DeleteSelected();
  // "清除": the rows of the queued messages and the queue.
  void ClearQueue();
  // "修改全部" / "修改选中" with the category of the second box.
  bool ChangeKindAll();
  bool ChangeKindSelected();
  // "发送"; false without a connection.
  bool Send();
  // The server's (or the guard's) answer for a message.
  void ShowResult(int32_t id, int result);

  TListView& List() const { return *list_; }
  TEdit& StockCodeEdit() const { return *code_; }
  TComboBox& MarketBox() const { return *market_; }
  TEdit& StockNameEdit() const { return *name_; }
  TComboBox& TypeBox() const { return *type_; }
  TEdit& TitleEdit() const { return *title_; }
  TDateTimePicker& DatePicker() const { return *date_; }
  TDateTimePicker& TimePicker() const { return *time_; }
  TEdit& AuthorEdit() const { return *author_; }
  TMemo& ContentMemo() const { return *content_; }
  TComboBox& TypeBox2() const { return *type2_; }
  TStockMessageListEx& Queue() const { return *queue_; }
  int32_t NextId() const { return next_id_; }

 private:
  void AddRow(const struct RDataRecord_STK_XX& r);
  bool Connected() const;
  void SetRowKind(TListItem* item, int kind);

  TStockServiceThread* thread_ = nullptr;
  int32_t next_id_ = 1;
  std::unique_ptr<TStockMessageListEx> queue_;
  TListView* list_ = nullptr;
  TEdit* code_ = nullptr;
  TComboBox* market_ = nullptr;
  TEdit* name_ = nullptr;
  TComboBox* type_ = nullptr;
  TEdit* title_ = nullptr;
  TDateTimePicker* date_ = nullptr;
  TDateTimePicker* time_ = nullptr;
  TEdit* author_ = nullptr;
  TMemo* content_ = nullptr;
  TComboBox* type2_ = nullptr;
};

TNewInformationFrm& GetNewInformationFrm();
// Frees the window (tests, shut-down).
void FreeNewInformationFrm();

}  // namespace qa
