/*
 * Runs the window in which messages are typed or imported, queued and sent to the server. Each new
 * message becomes a list row and a queue record that share an id, and later steps find one from
 * the other by that id, not by position. The status text in the row decides what is still allowed:
 * deleting and changing the category need an unsent row. Send hands the queue to the service
 * thread, and results come back through ShowResult, which replaces the status.
 */
#include "views/NewInformationFrm.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/Log.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/gfx/Application.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/StdControls.h"
#include "quote/MessageManage.h"
#include "quote/StockServiceThread.h"
#include "views/StockMessageListEx.h"

namespace qa {
namespace {

// Sub-items start after the row caption, which holds the id, so index 7 is the ninth column and
// index 2 the fourth. AddRow must keep this order.
constexpr int kStatusColumn = 7;  // sub-item index
constexpr int kKindColumn = 2;
// Serves as both the displayed text and the state test, so rows must be created with exactly this
// string.
const char* const kUnsent = "未发送";

std::unique_ptr<TNewInformationFrm>& Instance() {
  static std::unique_ptr<TNewInformationFrm> form;
  return form;
}

std::string ProgramTitle() {
  TApplication* app = TApplication::Current();
  return app != nullptr ? app->Title() : std::string();
}

template <class T>
T& Place(TWinControl& parent, int left, int top, int width, int height) {
  T& c = parent.Add<T>();
  c.SetBounds(left, top, width, height);
  return c;
}

TButton& Button(TWinControl& parent, const char* caption, int left, int top) {
  TButton& b = Place<TButton>(parent, left, top, 75, 25);
  b.SetCaption(caption);
  return b;
}

void AddLabel(TWinControl& parent, const char* text, int left, int top) {
  TLabel& l = parent.Add<TLabel>();
  l.SetCaption(text);
  l.SetLeft(left);
  // Moves the text down 4 pixels to line up with the input beside it; callers pass the same top
  // for both.
  l.SetTop(top + 4);
}

// Lines of a text file: UTF-8, or GBK when the bytes are no UTF-8.
std::vector<std::string> TextLines(const std::string& bytes) {
  std::string text = bytes;
  if (GbkToUtf8(Utf8ToGbk(text)) != text) text = GbkToUtf8(bytes);
  std::vector<std::string> lines;
  size_t start = 0;
  // The loop also runs with start at the end of the text, where an empty rest is dropped.
  // "a\r\nb\n" gives "a" and "b", while the blank line inside "a\n\nb" is kept.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (end < text.size() || !line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

}  // namespace

// The order matters: a position in this list is stored as a message's Kind, and CheckInput demands
// a stock code from index 2 on. Both category boxes use the same list, so their item index can be
// stored directly.
const std::vector<std::string>& ComposeCategories() {
  static const std::vector<std::string> kinds = {"传闻", "实时解盘", "各股股评", "新闻", "公告", "研报"};
  return kinds;
}

TNewInformationFrm::TNewInformationFrm() {
  SetName("NewInformationFrm");
  SetCaption("信息");
  SetBounds(0, 0, 760, 540);
  SetPosition(TPosition::kScreenCenter);
  queue_ = std::make_unique<TStockMessageListEx>(ProgramPath("Data/StockMessage.dat"));
  // Results carry only the message id, and ShowResult looks up the row from it.
  queue_->SetOnResult([this](TStockMessageListEx&, int32_t id, int result) { ShowResult(id, result); });

  list_ = &Add<TListView>();
  list_->SetName("lvInformationList");
  list_->SetAlign(TAlign::kTop);
  list_->SetHeight(220);
  list_->SetRowSelect(true);
  // ChangeKindSelected works on several rows at once.
  list_->SetMultiSelect(true);
  for (const char* c : {"信息标识", "股票代码", "股票名称", "类别", "标题", "日期", "时间", "作者", "状态"}) {
    list_->AddColumn(c, 80);
  }

  TGroupBox& add = Place<TGroupBox>(*this, 8, 228, 500, 300);
  add.SetCaption("信息添加");
  AddLabel(add, "股票代码", 10, 20);
  code_ = &Place<TEdit>(add, 70, 20, 80, 22);
  code_->SetName("eStockCode");
  code_->SetMaxLength(6);
  // Lets through digits and backspace (8) only.
  code_->SetKeyFilter([](char32_t ch) { return (ch >= U'0' && ch <= U'9') || ch == 8; });
  code_->SetOnChange([this](TControl&) { UpdateStockName(); });
  market_ = &Place<TComboBox>(add, 160, 20, 70, 22);
  market_->SetName("cbbMarket");
  market_->SetStyle(TComboBoxStyle::kDropDownList);
  market_->SetItems({"沪深", "北京"});
  market_->SetItemIndex(0);
  // The same digits can mean another stock on the other market, so the name is looked up again
  // here as well.
  market_->SetOnChange([this](TControl&) { UpdateStockName(); });
  name_ = &Place<TEdit>(add, 240, 20, 100, 22);
  name_->SetName("eStockName");
  name_->SetReadOnly(true);
  AddLabel(add, "类别", 350, 20);
  type_ = &Place<TComboBox>(add, 390, 20, 100, 22);
  type_->SetName("cbInformationType");
  type_->SetStyle(TComboBoxStyle::kDropDownList);
  type_->SetItems(ComposeCategories());
  AddLabel(add, "标题", 10, 50);
  title_ = &Place<TEdit>(add, 70, 50, 420, 22);
  title_->SetName("eInformationTitle");
  AddLabel(add, "日期", 10, 80);
  date_ = &Place<TDateTimePicker>(add, 70, 80, 110, 22);
  date_->SetName("dtpDate");
  time_ = &Place<TDateTimePicker>(add, 190, 80, 90, 22);
  time_->SetName("dtpTime");
  time_->SetKind(TDateTimeKind::kTime);
  AddLabel(add, "作者", 290, 80);
  author_ = &Place<TEdit>(add, 330, 80, 160, 22);
  author_->SetName("eAuthor");
  content_ = &Place<TMemo>(add, 10, 110, 480, 150);
  content_->SetName("mContent");
  TButton& bt_add = Button(add, "添加", 415, 266);
  bt_add.SetName("btAdd");
  bt_add.SetOnClick([this](TControl&) { (void)AddMessage(); });

  TGroupBox& kinds = Place<TGroupBox>(*this, 516, 228, 236, 90);
  kinds.SetCaption("信息类别修改");
  type2_ = &Place<TComboBox>(kinds, 10, 20, 216, 22);
  type2_->SetName("cbbInformationType2");
  type2_->SetStyle(TComboBoxStyle::kDropDownList);
  type2_->SetItems(ComposeCategories());
  TButton& all = Button(kinds, "修改全部", 10, 52);
  all.SetName("btnType_GZQB");
  all.SetOnClick([this](TControl&) { (void)ChangeKindAll(); });
  TButton& sel = Button(kinds, "修改选中", 151, 52);
  sel.SetName("btnType_GZXZ");
  sel.SetOnClick([this](TControl&) { (void)ChangeKindSelected(); });

  struct Btn {
    const char* caption;
    const char* name;
    int left, top;
  };
  const Btn buttons[] = {{"清除", "btClear", 526, 330}, {"删除", "btDelete", 620, 330}, {"导入", "btIn", 526, 365},
                         {"发送", "btSendInfo", 620, 365}, {"退出", "btExit", 620, 500}};
  for (const Btn& b : buttons) {
    TButton& btn = Button(*this, b.caption, b.left, b.top);
    btn.SetName(b.name);
    // The handler keeps its own copy of the name, because the buttons array is gone once the
    // constructor returns.
    const std::string name = b.name;
    btn.SetOnClick([this, name](TControl&) {
      if (name == "btClear") {
        ClearQueue();
      } else if (name == "btDelete") {
        (void)DeleteSelected();
      } else if (name == "btIn") {
        TOpenDialog dialog;
        if (dialog.Execute()) (void)ImportFile(dialog.FileName());
      } else if (name == "btSendInfo") {
        (void)Send();
      } else {
        Close();
      }
    });
  }
  // Each showing starts with empty inputs and the current date and time; the list and the queue
  // are left as they are. The direct call below does the same for the time before the first
  // showing.
  SetOnShow([this](TControl&) { ResetInputs(); });
  ResetInputs();
}

TNewInformationFrm::~TNewInformationFrm() = default;

void TNewInformationFrm::ResetInputs() {
  code_->SetText("");
  title_->SetText("");
  content_->SetText("");
  author_->SetText("");
  date_->SetDateTime(Now());
  time_->SetDateTime(Now());
  type_->SetItemIndex(-1);
  type2_->SetItemIndex(-1);
}

// The name box doubles as the existence check: CheckInput takes an empty name beside a filled-in
// code as an unknown stock. It must therefore be refreshed whenever the code or the market
// changes.
void TNewInformationFrm::UpdateStockName() {
  int32_t code = conv::StrToIntDef(Trim(code_->Text()), 0);
  if (market_->ItemIndex() == 1) code = ToBjCode(code);
  name_->SetText(code > 0 ? GetStockManager().GetStockNameByIntCode(code) : std::string());
}

bool TNewInformationFrm::Connected() const { return thread_ != nullptr && thread_->IsConnected(); }

// Returns the text of the first rule broken, or an empty string when the input is accepted. A
// category index of 0 or 1 may go without a stock code; index 3, for instance, is refused without
// one.
std::string TNewInformationFrm::CheckInput() const {
  const std::string code(Trim(code_->Text()));
  if (!code.empty() && name_->Text().empty()) return "股票代码" + code + "不存在，请输入正确的股票代码!";
  const int kind = type_->ItemIndex();
  if (kind < 0) return "请选择信息类别！";
  if (kind >= 2 && code.empty()) return "\"" + ComposeCategories()[static_cast<size_t>(kind)] + "\"类别的消息，其股票代码不可以为空!";
  if (Trim(content_->Text()).empty()) return "信息内容不可以为空，请输入信息内容！";
  return {};
}

// Queues the typed message without sending it. The connection and the inputs are checked before an
// id is taken, so a refused attempt uses up no number.
bool TNewInformationFrm::AddMessage() {
  if (!Connected()) {
    (void)MessageBox("请先连接服务器，再更新数据！", ProgramTitle(), kMbOk | kMbIconError);
    return false;
  }
  if (const std::string refusal = CheckInput(); !refusal.empty()) {
    (void)MessageBox(refusal, ProgramTitle(), kMbOk);
    return false;
  }
  auto r = std::make_unique<RDataRecord_STK_XX>();
  r->Id = next_id_++;
  int32_t code = conv::StrToIntDef(Trim(code_->Text()), 0);
  // Only a real code is converted for the Beijing market; 0 stays 0 and marks a message without a
  // stock.
  if (code > 0 && market_->ItemIndex() == 1) code = ToBjCode(code);
  r->StockCode = code;
  r->Kind = type_->ItemIndex();
  // Shortened before the lengths are taken below, so TitleLength fits the stored title.
  r->Title = Utf8Left(title_->Text(), kMessageTitleChars);
  r->Content = content_->Text();
  r->Source = author_->Text();
  int h = 0, mi = 0, s = 0, ms = 0;
  conv::DecodeTime(time_->DateTime(), h, mi, s, ms);
  // A date value counts days, with the time of day as its fraction. The date box gives the whole
  // days and the time box the fraction: 45000.73 and 09:30 make 45000 + 0.3958. Milliseconds are
  // dropped.
  r->DateTime = std::floor(date_->DateTime()) + conv::TryEncodeTime(h, mi, s, 0).value_or(0);
  // Lengths are counted in GBK bytes, not in the UTF-8 bytes held in the strings: "新闻" counts as
  // 4, although it takes 6 in UTF-8.
  r->TitleLength = static_cast<int32_t>(Utf8ToGbk(r->Title).size());
  r->ContentLength = static_cast<int32_t>(Utf8ToGbk(r->Content).size());
  r->SourceLength = static_cast<int32_t>(Utf8ToGbk(r->Source).size());
  // The row is filled first because the record is moved into the queue on the next line.
  AddRow(*r);
  queue_->Add(std::move(r));
  ResetInputs();
  return true;
}

// Shows a record as an unsent row. A message without a stock gets blank code and name cells, and a
// Kind outside the category list gets a blank category instead of an out-of-range access.
void TNewInformationFrm::AddRow(const RDataRecord_STK_XX& r) {
  const std::string code = r.StockCode > 0 ? FormatCode6(r.StockCode) : std::string();
  const std::string name = r.StockCode > 0 ? GetStockManager().GetStockNameByIntCode(r.StockCode) : std::string();
  const std::string kind = r.Kind >= 0 && r.Kind < static_cast<int>(ComposeCategories().size())
                               ? ComposeCategories()[static_cast<size_t>(r.Kind)]
                               : std::string();
  list_->AddItem(std::to_string(r.Id), {code, name, kind, r.Title, conv::FormatDateTime("yyyy年mm月dd日", r.DateTime),
                                        conv::FormatDateTime("hh:nn:ss", r.DateTime), r.Source, kUnsent});
}

// Returns the number of messages imported, or -1 when the file can't be read, its lines are
// refused or an exception is caught.
int TNewInformationFrm::ImportFile(const std::string& path) {
  try {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
      GetDebugLog().LogValue("TNewInformationFrm", "发送消息出错 " + path + " not readable");
      return -1;
    }
    std::vector<RDataRecord_STK_XX> records;
    // The whole file is parsed before anything is shown or queued, so a refused file adds no rows.
    if (!ImportMessageLines(TextLines(bytes), next_id_, Now(), records)) {
      (void)MessageBox("消息时间格式错误", ProgramTitle(), kMbOk | kMbIconError);
      return -1;
    }
    for (RDataRecord_STK_XX& r : records) {
      AddRow(r);
      queue_->Add(std::make_unique<RDataRecord_STK_XX>(std::move(r)));
    }
    // The records were moved from, but the vector still has its full count.
    return static_cast<int>(records.size());
  } catch (const std::exception& e) {
    GetDebugLog().LogValue("TNewInformationFrm", std::string("发送消息出错") + e.what());
    return -1;
  }
}

bool TNewInformationFrm::DeleteSelected() {
  TListItem* item = list_->Selected();
  if (item == nullptr) {
    (void)MessageBox("请选择要删除的行", "提示", kMbOk);
    return false;
  }
  // The size test must come first, as it guards the index. Rows that already have a result are
  // refused, because their status no longer reads as unsent.
  if (item->SubItems().size() <= kStatusColumn || item->SubItems()[kStatusColumn] != kUnsent) {
    (void)MessageBox("请选择未发送的行", "提示", kMbOk);
    return false;
  }
  (void)queue_->RemoveId(conv::StrToIntDef(item->Caption(), 0));
  // Comes last: the id for the queue was read from this item, which must not be used after its row
  // is gone.
  list_->DeleteItem(item->Index());
  return true;
}

void TNewInformationFrm::ClearQueue() {
  // Counts down so that deleting a row doesn't shift the ones still to be visited. Rows whose id
  // is no longer in the queue stay in the list. The queue is emptied only afterwards, since the
  // test needs its ids.
  for (int i = list_->ItemCount() - 1; i >= 0; --i) {
    if (queue_->IndexOfId(conv::StrToIntDef(list_->Item(i)->Caption(), 0)) >= 0) list_->DeleteItem(i);
  }
  queue_->Clear();
}

// Changes the category in both the queued record and the row, and silently skips rows that aren't
// unsent. The kind must be a valid category index, because it is used unchecked here; both callers
// turn away -1 first.
void TNewInformationFrm::SetRowKind(TListItem* item, int kind) {
  if (item->SubItems().size() <= kStatusColumn || item->SubItems()[kStatusColumn] != kUnsent) return;
  const int i = queue_->IndexOfId(conv::StrToIntDef(item->Caption(), 0));
  if (i >= 0) queue_->Items(i).Kind = kind;
  item->SubItems()[kKindColumn] = ComposeCategories()[static_cast<size_t>(kind)];
  item->Changed();
}

// Applies to all unsent rows, selected or not. It returns true once a category is chosen, even if
// no row could be changed.
bool TNewInformationFrm::ChangeKindAll() {
  const int kind = type2_->ItemIndex();
  if (kind < 0) {
    (void)MessageBox("请选择消息类别", "提示", kMbOk);
    return false;
  }
  for (int i = 0; i < list_->ItemCount(); ++i) SetRowKind(list_->Item(i), kind);
  return true;
}

bool TNewInformationFrm::ChangeKindSelected() {
  const int kind = type2_->ItemIndex();
  if (kind < 0) {
    (void)MessageBox("请选择消息类别!", "提示", kMbOk);
    return false;
  }
  if (list_->SelCount() == 0) {
    (void)MessageBox("请选中要修改的行!", "提示", kMbOk);
    return false;
  }
  for (int i = 0; i < list_->ItemCount(); ++i) {
    // Selected rows that were already sent are passed over by SetRowKind, so a mixed selection is
    // fine.
    if (list_->Item(i)->Selected()) SetRowKind(list_->Item(i), kind);
  }
  return true;
}

// True means only that the queue was handed over. The outcome of each message arrives later in
// ShowResult.
bool TNewInformationFrm::Send() {
  if (!Connected()) {
    (void)MessageBox("请先连接服务器，再更新数据！", ProgramTitle(), kMbOk | kMbIconError);
    return false;
  }
  queue_->SendAll(*thread_, Handle());
  return true;
}

// Writes the outcome into the first row with that id; an id without a row is ignored. Any result,
// even an unknown one shown as blank, replaces the unsent mark, after which the row can't be
// deleted or given another category.
void TNewInformationFrm::ShowResult(int32_t id, int result) {
  const std::string caption = std::to_string(id);
  for (int i = 0; i < list_->ItemCount(); ++i) {
    TListItem* item = list_->Item(i);
    if (item->Caption() != caption || item->SubItems().size() <= kStatusColumn) continue;
    item->SubItems()[kStatusColumn] = result == 0 ? "成功" : result == 1 ? "失败" : result == kSendResultDuplicate ? "重复" : "";
    item->Changed();
    return;
  }
}

// Builds the form on first use. The reference is valid until FreeNewInformationFrm, after which
// the next call builds a new form, so callers shouldn't keep it.
TNewInformationFrm& GetNewInformationFrm() {
  std::unique_ptr<TNewInformationFrm>& form = Instance();
  if (form == nullptr) form = std::make_unique<TNewInformationFrm>();
  return *form;
}

void FreeNewInformationFrm() { Instance().reset(); }

}  // namespace qa
