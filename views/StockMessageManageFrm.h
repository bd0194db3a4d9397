// `TStockMessageManageFrm`: the information list window "信息列表". A
// category tree on the left ("全部" and one child per category, the newest
// message on top of its category) and a white text pane on the right with
// the selected message; "复制" copies its text, "关闭" closes.
//
// Kind 1 lists the operation hints of the day (store DayHints, one
// category "操作提示"); any other kind the information messages of the day
// (store DayMessages, five categories).
//
// RequestMessages asks the quote service thread for the day list of the
// window's channel once. Its reply arrives inside the thread's synchronised
// delivery: the window posts itself a message and fills and shows itself
// (modal) from that, after the delivery has returned.
//
// Tree nodes point at records of the store (Data); the tree is refilled
// from the store each time the window shows, so keep the window hidden
// while a store is cleared.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Loop.h"
#include "platform/gfx/Form.h"

namespace qa {

class TPanel;
class TButton;
class TTreeView;
class TTreeNode;
class TTextListView;
class TStockMessageManage;
class TStockServiceThread;
struct RDataRecord_STK_XX;

// The categories of a channel, by Kind: channel 1 "操作提示"; channel 0
// "传闻", "实时解盘", "各股股评", "新闻", "公告".
const std::vector<std::string_view>& MessageCategories(int kind);

class TStockMessageManageFrm : public TForm {
 public:
  TStockMessageManageFrm();
  ~TStockMessageManageFrm() override;

  // Categories and store of the kind; rebuilds the tree.
  void SetMessageKind(int kind);
  int MessageKind() const { return kind_; }
  TStockMessageManage& Store() const;

  // Once until the reply came: asks the thread for the day list of the
  // window's channel. False when it asked nothing.
  bool RequestMessages(TStockServiceThread& thread);
  bool Requesting() const { return requesting_; }

  // Fills the tree from the store (rebuilt first when asked) and selects
  // the first message; Fill then ShowModal for FillAndShow.
  void Fill(bool rebuild);
  TModalResult FillAndShow(bool rebuild);

  // Selecting a node with a message shows it in the pane.
  void ShowRecord(const RDataRecord_STK_XX& record);
  void CopyToClipboard() const;

  // Title CR LF "hh:mm" + two spaces + source CR LF content CR LF.
  const std::string& CopyText() const { return copy_text_; }
  TTreeView& Tree() const { return *tree_; }
  TTextListView& TextPane() const { return *pane_; }
  TButton& CopyButton() const { return *copy_; }
  TButton& CloseButton() const { return *close_; }

 private:
  void RebuildTree();
  int64_t HandleMessage(Message& m);

  int kind_ = 0;
  bool requesting_ = false;
  TTreeView* tree_ = nullptr;
  TPanel* right_panel_ = nullptr;
  TPanel* button_panel_ = nullptr;
  TButton* copy_ = nullptr;
  TButton* close_ = nullptr;
  std::unique_ptr<TTextListView> pane_;
  std::string copy_text_;
  HWND reply_window_ = 0;
  MessageLoop* reply_loop_ = nullptr;
  std::shared_ptr<TStockMessageManageFrm*> alive_;
};

}  // namespace qa
