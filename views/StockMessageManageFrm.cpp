/*
 * Builds a window with a category tree and a text pane, fills the tree from the day store that
 * kind_ selects, and shows the selected record. A list request travels through the service
 * thread's OnList callback to a posted message, and HandleMessage then fills the tree and opens
 * the window. Tree nodes carry record ids, which are looked up in the store again on selection, so
 * the store and the tree have to belong to the same kind_. The text for the clipboard is prepared
 * when a record is shown, not when it is copied.
 */
#include "views/StockMessageManageFrm.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Log.h"
#include "platform/Conventions.h"
#include "platform/Sinks.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/TreeView.h"
#include "quote/DataProcessing.h"
#include "quote/MessageManage.h"
#include "quote/StockServiceThread.h"
#include "views/MessageButtons.h"
#include "views/TextListView.h"

namespace qa {
namespace {

constexpr uint32_t kMsgFillAndShow = 0x0400 + 0x7A2;
constexpr int kTreeWidth = 200;
constexpr int kMessageImage = 2;
constexpr int kMessageSelectedImage = 3;

// The id itself is packed into the node's data pointer: nothing is allocated or freed for it, and
// the pointer must not be dereferenced.
void* IdData(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int32_t DataId(const TTreeNode& node) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(node.Data())); }
// Fill gives image 2 to message nodes only, which is how they are told from the root and the
// categories; giving a category this image would make its data be read as a record id.
bool IsMessageNode(const TTreeNode* node) { return node != nullptr && node->ImageIndex() == kMessageImage; }

}  // namespace

// A category's position is the Kind value of its records, because Fill uses Kind as a child index
// below the root; reordering a list would file messages under the wrong name.
const std::vector<std::string_view>& MessageCategories(int kind) {
  static const std::vector<std::string_view> hints = {"操作提示"};
  static const std::vector<std::string_view> info = {"传闻", "实时解盘", "各股股评", "新闻", "公告"};
  return kind == kMessageChannelHints ? hints : info;
}

TStockMessageManageFrm::TStockMessageManageFrm() : alive_(std::make_shared<TStockMessageManageFrm*>(this)) {
  SetName("StockMessageManageFrm");
  SetCaption("信息列表");
  SetBounds(0, 0, 640, 440);
  SetPosition(TPosition::kScreenCenter);

  const TMessageButtons bar = AddMessageButtons(*this, [this] { CopyToClipboard(); });
  button_panel_ = bar.panel;
  copy_ = bar.copy;
  close_ = bar.close;

  tree_ = &Add<TTreeView>();
  tree_->SetAlign(TAlign::kLeft);
  tree_->SetWidth(kTreeWidth);
  tree_->SetReadOnly(true);
  tree_->SetOnChange([this](TTreeView&, TTreeNode* node) {
    if (!IsMessageNode(node)) return;
    // A record that is no longer in the store is not found by its id, and the pane then keeps what
    // it showed before.
    if (const RDataRecord_STK_XX* r = Store().Find(DataId(*node))) ShowRecord(*r);
  });

  right_panel_ = &Add<TPanel>();
  right_panel_->SetAlign(TAlign::kClient);
  right_panel_->SetBevelOuter(TBevelCut::kNone);
  pane_ = std::make_unique<TTextListView>(right_panel_);
  right_panel_->SetOnResize([this](TControl&) {
    if (pane_->Shown()) pane_->Refit();
  });
  Realign();

  reply_loop_ = MessageLoop::Current();
  // Without a current message loop reply_window_ stays 0, and the OnList callback then posts
  // nothing.
  if (reply_loop_ != nullptr) {
    reply_window_ = reply_loop_->RegisterWindow([this](Message& m) { return HandleMessage(m); });
  }
  // Builds the first tree, so it has to follow the creation of tree_.
  SetMessageKind(0);
}

TStockMessageManageFrm::~TStockMessageManageFrm() {
  // Expires the weak pointer held by an OnList callback that is still installed, so a late reply
  // does not post to the window closed below.
  alive_.reset();
  if (reply_loop_ != nullptr && reply_window_ != 0) reply_loop_->CloseWindow(reply_window_);
  pane_.reset();
}

TStockMessageManage& TStockMessageManageFrm::Store() const { return GetDayMessages(kind_); }

void TStockMessageManageFrm::SetMessageKind(int kind) {
  // Values other than the hints channel all become the information channel, so kind_ holds one of
  // two values.
  kind_ = kind == kMessageChannelHints ? kMessageChannelHints : kMessageChannelInfo;
  RebuildTree();
}

void TStockMessageManageFrm::RebuildTree() {
  TTreeNodes& nodes = tree_->Items();
  nodes.BeginUpdate();
  nodes.Clear();
  // The root must stay the first node, since Fill finds it with GetFirstNode. After this call the
  // tree holds categories only; messages come with Fill.
  TTreeNode* root = nodes.Add(nullptr, "全部");
  for (std::string_view name : MessageCategories(kind_)) nodes.AddChild(root, std::string(name));
  root->Expand(false);
  nodes.EndUpdate();
}

bool TStockMessageManageFrm::RequestMessages(TStockServiceThread& thread) {
  if (requesting_) return false;
  requesting_ = true;
  // The callback can outlive this window, so it captures a weak pointer and copies of the window
  // handle and the loop instead of this. It is installed before the request is sent, so that the
  // reply finds it.
  std::weak_ptr<TStockMessageManageFrm*> weak = alive_;
  const HWND self = reply_window_;
  MessageLoop* loop = reply_loop_;
  thread.DataProtocols().GPXX().OnList = [weak, self, loop](TStockProtocol_SJCL&, bool) {
    if (weak.expired() || loop == nullptr) return;
    loop->PostMessage(self, kMsgFillAndShow, 1);
  };
  // The day list of the channel answers the newest-messages request.
  if (kind_ == kMessageChannelHints) {
    thread.RequestNewestHints(reply_window_);
  } else {
    thread.RequestNewestMessages(reply_window_);
  }
  return true;
}

int64_t TStockMessageManageFrm::HandleMessage(Message& m) {
  if (m.msg != kMsgFillAndShow) return 0;
  // Cleared before the window opens: ShowModal returns only when the window closes, and until then
  // RequestMessages would refuse new requests.
  requesting_ = false;
  (void)FillAndShow(m.wparam != 0);
  return 0;
}

// Without a rebuild, existing message nodes stay and only records whose id is not yet in their
// category are added.
void TStockMessageManageFrm::Fill(bool rebuild) {
  copy_text_.clear();
  if (rebuild) RebuildTree();
  TTreeNode* root = tree_->Items().GetFirstNode();
  const TStockMessageManage& store = Store();
  TTreeNode* last_category = nullptr;
  tree_->Items().BeginUpdate();
  for (int i = 0; i < store.Count(); ++i) {
    const RDataRecord_STK_XX& r = store.Items(i);
    // With five categories Kind 0 to 4 is accepted; -1 or 5 would index a child that does not
    // exist, so such a record is logged and skipped.
    if (r.Kind < 0 || r.Kind >= root->Count()) {
      GetDebugLog().LogValue("TStockMessageManageFrm", "message " + std::to_string(r.Id) + " of unknown kind " +
                                                           std::to_string(r.Kind) + " left out");
      continue;
    }
    TTreeNode* category = root->Item(r.Kind);
    // Set before the duplicate check, so the category of the last accepted record is expanded even
    // when that record was already in the tree.
    last_category = category;
    bool present = false;
    for (int c = 0; c < category->Count() && !present; ++c) present = DataId(*category->Item(c)) == r.Id;
    if (present) continue;
    // Each node goes in front of the earlier ones, so store order 7, 8, 9 reads 9, 8, 7 from the
    // top.
    TTreeNode* node = tree_->Items().AddChildFirst(category, r.Title, IdData(r.Id));
    node->SetImageIndex(kMessageImage);
    node->SetSelectedIndex(kMessageSelectedImage);
  }
  tree_->Items().EndUpdate();
  if (last_category != nullptr) last_category->Expand(false);
  // Selects the top message of the first category that has one, in category order, which need not
  // be last_category. ShowRecord is called directly, so the pane does not depend on SetSelected
  // raising OnChange.
  for (int c = 0; c < root->Count(); ++c) {
    if (TTreeNode* first = root->Item(c)->GetFirstChild()) {
      root->Item(c)->Expand(false);
      tree_->SetSelected(first);
      if (const RDataRecord_STK_XX* r = store.Find(DataId(*first))) ShowRecord(*r);
      break;
    }
  }
}

TModalResult TStockMessageManageFrm::FillAndShow(bool rebuild) {
  Fill(rebuild);
  return ShowModal();
}

void TStockMessageManageFrm::ShowRecord(const RDataRecord_STK_XX& record) {
  TTextListView& pane = *pane_;
  pane.Items().Clear();
  pane.SetAlignment(kTextListAlignFill);
  pane.SetScrolling(true);
  pane.TextColor = kColorBlack;
  pane.SelTextColor = kColorBlack;
  pane.BackColor = kColorWhite;
  pane.SelBackColor = kColorWhite;
  TTextListItem& title = pane.Items().Add(record.Title);
  title.TextAlign = 1;
  title.TitleText = record.Title;
  // In this format "nn" stands for minutes: 9:05 gives "09:05", followed by two spaces and the
  // source. The same line goes into the pane and the copied text, so both agree.
  const std::string time_line = conv::FormatDateTime("hh:nn", record.DateTime) + "  " + record.Source;
  pane.Items().Add(time_line).TextAlign = 1;
  pane.Items().Add(record.Content).TextAlign = 0;
  copy_text_ = record.Title + "\r\n" + time_line + "\r\n" + record.Content + "\r\n";
  pane.Refit();
}

void TStockMessageManageFrm::CopyToClipboard() const { Clipboard().SetText(copy_text_); }

}  // namespace qa
