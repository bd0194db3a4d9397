/*
 * Measures how fast the quote servers answer and lets the user edit, store and update the server
 * list. The first dialog pings the servers over a limited set of UDP threads, fills a row per
 * answer and remembers the fastest, ending when all have answered or a timer runs out. The second
 * works on a private copy of the list, which reaches the shared list and the configuration file
 * only through Apply. Its update asks a server for the list version, then for the list, with a
 * timer bounding the whole exchange. Both are handed the server list from outside and accept a
 * null one, and both drop their timer before they stop their threads.
 */
#include "app/ServerFrms.h"

#include <algorithm>
#include <charconv>

#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataProcessing.h"
#include "quote/GlobalAccessors.h"
#include "quote/Socket.h"
#include "quote/UdpThread.h"

namespace qa::app {
namespace {

constexpr std::string_view kServerTitle = "澜岳丰盈大趋势炒股软件 V1.0 2026 ";

// Returns the thread not yet started, so that callers can set their callbacks before Start. The
// port comes from the configuration and not from the server's own Port field, so it is the same
// for every server.
std::unique_ptr<TUdpThread> MakeUdpThread(const std::string& name, const std::string& host) {
  auto t = std::make_unique<TUdpThread>(std::make_unique<TUdpSocket>(), std::make_unique<TStockProtocols_CLIENT_B>());
  t->SetServerName(name);
  t->SetHost(host);
  t->SetPort(ServerUdpPort());
  return t;
}

// Strips blanks, tabs and line ends from both ends; text made only of those becomes empty. For "
// ab " a is 1 and b is 2, so 2 characters are kept.
std::string TrimmedText(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

}  // namespace

int32_t ServerUdpPort() {
  const int32_t port = GetSysConfig().IniFile().ReadInteger("Server", "UdpPort", kUdpServerPort);
  // A configured value outside 1..65535, such as 0 or 70000, is replaced by the default port.
  return port > 0 && port <= 65535 ? port : kUdpServerPort;
}

// Each limit belongs to the slower band: 99 is fast, 100 is average, 300 is slow, and 3000 is a
// timeout. A negative time counts as a timeout too, while 0 gets its own text.
std::string SpeedText(int64_t ms) {
  if (ms < 0 || ms >= 3000) return "连接超时";
  if (ms == 0) return "快(<1毫秒)";
  const std::string n = std::to_string(ms);
  if (ms < 100) return "快(" + n + "毫秒)";
  if (ms < 300) return "一般(" + n + "毫秒)";
  return "慢(" + n + "毫秒)";
}

// The limits work upwards as well: 299 is idle and 300 is average. The number is the one
// PingAnswered has already raised, not the server's bare load.
std::string LoadText(int32_t shown) {
  const std::string n = std::to_string(shown);
  if (shown < 300) return "空闲(" + n + ")";
  if (shown < 600) return "一般(" + n + ")";
  if (shown < 900) return "较满(" + n + ")";
  return "满(" + n + ")";
}

// ---- TStartServerFrm ---------------------------------------------------------------------

TStartServerFrm::TStartServerFrm(TScreen* screen, TCustomServerInfoList* servers)
    : TForm(screen), servers_(servers) {
  SetName("StartServerFrm");
  SetCaption("优选主站");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kOwnerFormCenter);
  SetClientSize(447, 208);
  list_ = &Add<TListView>();
  list_->SetName("ListView1");
  list_->SetBounds(8, 8, 431, 160);
  list_->AddColumn("主站名称", 100);
  list_->AddColumn("网络速度", 100);
  list_->AddColumn("拥挤程度", 100);
  test_button_ = &Add<TButton>();
  test_button_->SetName("btnTest");
  test_button_->SetCaption("重新测试");
  test_button_->SetBounds(270, 176, 80, 24);
  test_button_->SetOnClick([this](TControl&) { StartTest(); });
  TButton& close = Add<TButton>();
  close.SetName("btnClose");
  close.SetCaption("关　　闭");
  close.SetBounds(358, 176, 80, 24);
  close.SetCancel(true);
  close.SetModalResult(kMrCancel);
  limit_ = std::make_unique<TTimer>();
  // Stays off until StartTest, so the limit does not run while the form is only built.
  limit_->SetEnabled(false);
  limit_->SetInterval(kTestLimitMs);
  limit_->SetOnTimer([this] { EndTest(); });

  // One UDP thread (and socket) per probe slot, never one per server: a
  // long server list must not run the program out of threads or
  // descriptors. Slot k starts on server k.
  const int n = ServerCount();
  const int slots = std::min(n, kMaxProbes);
  for (int k = 0; k < slots; ++k) {
    const TServer& s = *servers_->Items(k);
    auto t = MakeUdpThread(s.Name, s.Host);
    // Captures the slot and not the server, because a slot moves on to other servers during a
    // test. The server is looked up when the answer comes.
    t->DataProtocols().ZXS().OnPing = [this, k](TUdpThread& thread) {
      PingAnswered(slot_server_[static_cast<size_t>(k)], thread.RoundTripTime(), thread.PingAnswer());
    };
    // A thread that fails to start is logged but still added, which keeps threads_ and
    // slot_server_ the same length with equal indexes.
    if (!t->Start()) WriteLog("优选主站: UDP线程启动失败 " + s.Name);
    threads_.push_back(std::move(t));
    slot_server_.push_back(k);
  }
  answered_.assign(static_cast<size_t>(n), false);
}

// Counting a null list as empty is what keeps the loops over the servers from reading through
// servers_.
int TStartServerFrm::ServerCount() const { return servers_ != nullptr ? servers_->Count() : 0; }

// Points a slot at another server without sending anything; the caller pings afterwards. The port
// needs no change, as all servers share one.
void TStartServerFrm::AssignSlot(size_t slot, int server) {
  const TServer& s = *servers_->Items(server);
  slot_server_[slot] = server;
  threads_[slot]->SetServerName(s.Name);
  threads_[slot]->SetHost(s.Host);
}

TStartServerFrm::~TStartServerFrm() {
  // The timer goes first so that EndTest cannot run on a form being destroyed. For the same reason
  // each callback is removed before its thread is stopped.
  limit_.reset();
  for (auto& t : threads_) {
    t->DataProtocols().ZXS().OnPing = nullptr;
    t->StopAndJoin();
  }
  threads_.clear();
}

// Every showing starts a fresh test.
void TStartServerFrm::DoShow() {
  TForm::DoShow();
  StartTest();
}

void TStartServerFrm::StartTest() {
  testing_ = true;
  test_button_->SetEnabled(false);
  // Off and on again, so that a repeated test gets the full time limit and not the rest of the
  // last one.
  limit_->SetEnabled(false);
  limit_->SetEnabled(true);
  list_->Clear();
  const int n = ServerCount();
  // Row i is server i; PingAnswered and EndTest find their rows by that index, so the list must
  // not be reordered.
  for (int i = 0; i < n; ++i) list_->AddItem(servers_->Items(i)->Name, {"正在连接", ""});
  answers_ = 0;
  // Only an answer faster than this start value can take over. Until one does, chosen_ stays 0 and
  // the first server counts as the choice.
  best_ = kNoAnswerBestMs;
  chosen_ = 0;
  answered_.assign(static_cast<size_t>(n), false);
  // The first servers at once, one a slot; each answer hands its slot to
  // the next server waiting.
  for (size_t k = 0; k < threads_.size(); ++k) {
    // Needed on each run, since the last test may have left the slot on a later server.
    AssignSlot(k, static_cast<int>(k));
    threads_[k]->Ping();
  }
  next_server_ = static_cast<int>(threads_.size());
  if (threads_.empty()) return;  // ends when the limit runs out
}

void TStartServerFrm::PingAnswered(int index, int64_t ms, int32_t load) {
  // Drops answers that come after the end of the test, a second answer for the same server, and
  // indexes out of range. Without this answers_ could reach the total while some servers are still
  // open.
  if (!testing_ || index < 0 || index >= static_cast<int>(answered_.size()) || answered_[index]) return;
  answered_[index] = true;
  ++answers_;
  if (ms >= 0) {
    // On a tie the server listed earlier wins, whatever order the answers come in: if server 5
    // answers in 40 ms and server 2 then also in 40, server 2 is chosen. A negative time marks the
    // server as answered but never makes it the choice.
    if (ms < best_ || (ms == best_ && index < chosen_)) {
      best_ = ms;
      chosen_ = index;
    }
  }
  if (TListItem* row = list_->Item(index)) {
    // A random 50 to 99 is added to the reported load before it is graded. A load of 220 shows as
    // 270 to 319, so it may read as idle or as average.
    const int32_t shown = load + std::uniform_int_distribution<int32_t>(50, 99)(random_);
    row->SubItems() = {SpeedText(ms), ms >= 0 && ms < 3000 ? LoadText(shown) : std::string()};
    row->Changed();
  }
  // With every server answered the test ends at once and does not wait for the limit.
  if (answers_ == static_cast<int>(answered_.size())) {
    EndTest();
    return;
  }
  // The slot that held the answered server takes the next one waiting. A slot moves on only
  // through this call, so one whose server stays silent keeps it until the test ends.
  if (next_server_ < ServerCount()) {
    for (size_t k = 0; k < slot_server_.size(); ++k) {
      if (slot_server_[k] != index) continue;
      AssignSlot(k, next_server_++);
      threads_[k]->Ping();
      break;
    }
  }
}

// Reached from the timer or from the last answer; the flag makes whichever comes second do
// nothing.
void TStartServerFrm::EndTest() {
  if (!testing_) return;
  testing_ = false;
  limit_->SetEnabled(false);
  test_button_->SetEnabled(true);
  for (size_t i = 0; i < answered_.size(); ++i) {
    // Rows with an answer keep their result; the rest are marked as timed out.
    if (answered_[i]) continue;
    if (TListItem* row = list_->Item(static_cast<int>(i))) {
      row->SubItems() = {"连接超时", ""};
      row->Changed();
    }
  }
}

void TStartServerFrm::ProbeServers(HWND window) {
  // Goes to whichever server each slot is set to at the moment, so at most one request per slot
  // and not one per listed server.
  for (auto& t : threads_) t->ProbeServer(window);
}

// ---- TSetNetFrm ---------------------------------------------------------------------------

TSetNetFrm::TSetNetFrm(TScreen* screen, TCustomServerInfoList* servers) : TForm(screen), servers_(servers) {
  SetName("SetNetFrm");
  SetCaption("网络配置");
  SetBorderStyle(TFormBorderStyle::kDialog);
  SetPosition(TPosition::kScreenCenter);
  // Six buttons side by side, each as wide as its spaced caption (60 px of
  // text and the face's bevels), need 402 px: 17 more than the dialog's
  // 385, which the group and its entry grow by too.
  constexpr int kButtonWidth = 64, kButtonStep = kButtonWidth + 2, kWider = 17;
  SetClientSize(385 + kWider, 205);
  // All editing happens on this copy, so leaving the dialog without OK keeps the shared list as it
  // was.
  if (servers_ != nullptr) copy_.Assign(*servers_);
  if (auto* global = dynamic_cast<TServerInfoList*>(servers_)) copy_.SetVersion(global->Version());

  // The group "服务器" holds the list and the entry; the buttons sit on a
  // panel below it.
  TGroupBox& group = Add<TGroupBox>();
  group.SetName("GroupBox1");
  group.SetCaption("服务器");
  group.SetBounds(4, 2, 377 + kWider, 160);
  names_ = &group.Add<TListBox>();
  names_->SetName("ListBox1");
  names_->SetBounds(8, 18, 140, 132);
  names_->SetOnClick([this](TControl&) { SelectRow(names_->ItemIndex()); });
  auto edit = [&group](const char* name, int top) {
    TEdit& e = group.Add<TEdit>();
    e.SetName(name);
    e.SetBounds(196, top, 170 + kWider, 21);
    return &e;
  };
  auto label = [&group](const char* text, int top) {
    TLabel& l = group.Add<TLabel>();
    l.SetCaption(text);
    l.SetBounds(152, top + 3, 44, 14);
  };
  label("名称：", 18);
  name_ = edit("eName", 18);
  label("地址：", 46);
  address_ = edit("eAddress", 46);
  label("端口：", 74);
  port_ = edit("ePort", 74);
  TLabel& note = group.Add<TLabel>();
  note.SetWordWrap(true);
  note.SetCaption("重要提示：如果没有特殊原因和需要，请不要自行更改服务器内容，除非您对软件十分了解！");
  note.SetBounds(152, 102, 214 + kWider, 48);
  TPanel& panel = Add<TPanel>();
  panel.SetName("Panel1");
  panel.SetBevelOuter(TBevelCut::kNone);
  panel.SetBounds(0, 164, 385 + kWider, 41);
  // A row for each button. An empty run means no click handler, so that button acts by its modal
  // result alone.
  struct B {
    const char* name;
    const char* caption;
    std::function<void()> run;
  };
  const B buttons[] = {
      {"btnAdd", "添　　　加", [this] { (void)AddServer(); }},
      {"btnEdit", "修　　　改", [this] { (void)EditServer(); }},
      {"btnDelete", "删　　　除", [this] { DeleteServer(); }},
      {"btnOk", "确　　　定", [this] { Apply(); }},
      {"btnCancel", "取　　　消", nullptr},
      {"btnUpdate", "更新服务器", [this] { StartUpdate(); }},
  };
  // The six buttons start 66 px apart from 4, so the last ends at 4 + 5 * 66 + 64 = 398 and leaves
  // the same 4 px margin in the 402 px width.
  int left = 4;
  for (const B& b : buttons) {
    TButton& button = panel.Add<TButton>();
    button.SetName(b.name);
    button.SetCaption(b.caption);
    button.SetBounds(left, 8, kButtonWidth, 25);
    left += kButtonStep;
    if (std::string_view(b.name) == "btnOk") button.SetModalResult(kMrOk);
    if (std::string_view(b.name) == "btnCancel") {
      button.SetModalResult(kMrCancel);
      button.SetCancel(true);
      button.SetDefault(true);
    }
    // The handler takes its own copy of the function, because the table is local to the
    // constructor.
    if (b.run) button.SetOnClick([run = b.run](TControl&) { run(); });
    buttons_.push_back(&button);
  }
  limit_ = std::make_unique<TTimer>();
  limit_->SetEnabled(false);
  // Covers the whole update: it starts with the version request and is not restarted for the list
  // request.
  limit_->SetInterval(5000);
  limit_->SetOnTimer([this] { EndUpdate(); });
  FillNames();
}

TSetNetFrm::~TSetNetFrm() {
  limit_.reset();
  if (thread_) thread_->StopAndJoin();
}

// Row i is entry i of copy_. Selecting, editing and deleting rely on this, so it has to be called
// after each change to copy_.
void TSetNetFrm::FillNames() {
  std::vector<std::string> names;
  for (int i = 0; i < copy_.Count(); ++i) names.push_back(copy_.Items(i)->Name);
  names_->SetItems(names);
}

void TSetNetFrm::SelectRow(int index) {
  // An index outside the list, such as -1 for no selection, leaves the entry fields as they are.
  if (index < 0 || index >= copy_.Count()) return;
  names_->SetItemIndex(index);
  const TServer& s = *copy_.Items(index);
  name_->SetText(s.Name);
  address_->SetText(s.Host);
  port_->SetText(std::to_string(s.Port));
}

// Always returns false, so that a caller can warn and fail in one statement.
bool TSetNetFrm::Warn(const std::string& text) {
  (void)MessageBox(text, std::string(kServerTitle), kMbOk | kMbIconWarning);
  return false;
}

std::string TSetNetFrm::CheckEntry(const std::string& name, const std::string& address, const std::string& port,
                                   int32_t* port_out) {
  // Returns the message for the first fault found, or an empty string when all is well. The port
  // is written only in that last case; name and address are not handed back trimmed, so callers
  // trim them again before storing.
  if (TrimmedText(name).empty()) return "服务器名称为空，请输入服务器名称。";
  if (TrimmedText(address).empty()) return "服务器地址为空，请输入服务器地址";
  const std::string p = TrimmedText(port);
  if (p.empty()) return "服务器端口号为空，请输入服务器端口号";
  int32_t v = 0;
  // The end pointer matters as much as the error code: "80a" parses as 80 but stops at the "a" and
  // is refused. "-5" parses fully and fails on the range, and a number too large for 32 bits sets
  // the error code.
  const auto r = std::from_chars(p.data(), p.data() + p.size(), v);
  // A port is 1..65535; anything else would never connect.
  if (r.ec != std::errc() || r.ptr != p.data() + p.size() || v <= 0 || v > 65535) {
    return "无效的服务器端口号，请重新输入服务器端口号";
  }
  if (port_out != nullptr) *port_out = v;
  return {};
}

bool TSetNetFrm::AddServer() {
  int32_t port = 0;
  const std::string bad = CheckEntry(name_->Text(), address_->Text(), port_->Text(), &port);
  if (!bad.empty()) return Warn(bad);
  const std::string name = TrimmedText(name_->Text());
  // Names must be unique, because deleting and finding the current server both go by name.
  if (copy_.IndexOfName(name) >= 0) return Warn("服务器名称已存在，请重新输入");
  copy_.Add(TServer{name, TrimmedText(address_->Text()), port});
  FillNames();
  return true;
}

bool TSetNetFrm::EditServer() {
  const int row = names_->ItemIndex();
  if (row < 0 || row >= copy_.Count()) return false;
  int32_t port = 0;
  const std::string bad = CheckEntry(name_->Text(), address_->Text(), port_->Text(), &port);
  if (!bad.empty()) return Warn(bad);
  const std::string name = TrimmedText(name_->Text());
  const int at = copy_.IndexOfName(name);
  // Finding the name on the edited row itself is no clash; that is how the address or port is
  // changed under the same name.
  if (at >= 0 && at != row) return Warn("服务器名称已存在，请重新输入");
  *copy_.Items(row) = TServer{name, TrimmedText(address_->Text()), port};
  FillNames();
  // The names were just loaded again, so the edited row is selected anew.
  names_->SetItemIndex(row);
  return true;
}

void TSetNetFrm::DeleteServer() {
  const int row = names_->ItemIndex();
  if (row < 0 || row >= copy_.Count()) return;
  (void)copy_.DeleteByName(copy_.Items(row)->Name);
  FillNames();
  // Moves the selection to the last remaining row and loads its fields.
  if (copy_.Count() > 0) SelectRow(copy_.Count() - 1);
}

void TSetNetFrm::Apply() {
  if (servers_ == nullptr) return;
  // The shared list is replaced before the file is written, so it holds the new entries even if
  // writing throws and is only logged.
  servers_->Assign(copy_);
  TIniFile& ini = GetSysConfig().IniFile();
  try {
    WriteServerList(ini, *servers_);
    // The chosen server stays one of the list: a list without it leaves the
    // first listed one chosen, as the next connect would take it.
    const std::string chosen = ini.ReadString("Server", "ServerName", "");
    if (servers_->Count() > 0 && servers_->IndexOfName(chosen) < 0) {
      const std::string& first = servers_->Items(0)->Name;
      WriteLog("服务器列表中没有“" + chosen + "”，当前服务器改为“" + first + "”");
      ini.WriteString("Server", "ServerName", first);
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("SaveServerList ") + e.what());
  }
  if (auto* global = dynamic_cast<TServerInfoList*>(servers_)) global->SetVersion(copy_.Version());
  // The stored version only ever rises.
  if (ini.ReadInteger("Server", "ServerListVersion", 0) < copy_.Version()) {
    ini.WriteInteger("Server", "ServerListVersion", copy_.Version());
  }
}

void TSetNetFrm::StartSilentUpdate() {
  // Set before the start, because the arriving version and list consult it to decide between
  // message boxes and silence.
  silent_ = true;
  StartUpdate();
}

void TSetNetFrm::StartUpdate() {
  // An existing thread_ means an update is under way, so only one runs at a time.
  if (thread_ || servers_ == nullptr || servers_->Count() == 0) return;
  const int32_t stored = GetSysConfig().IniFile().ReadInteger("Server", "ServerListVersion", 0);
  // Both lists take the stored version, so that VersionArrived compares the server's number with
  // the one in the configuration.
  if (auto* global = dynamic_cast<TServerInfoList*>(servers_)) global->SetVersion(stored);
  copy_.SetVersion(stored);
  const std::string current = GetSysConfig().IniFile().ReadString("Server", "ServerName", "");
  const TServer* s = servers_->FindByName(current);
  // If the configured server is not in the list, the first one is asked.
  if (s == nullptr) s = servers_->Items(0);
  host_asked_ = s->Host;
  port_asked_ = ServerUdpPort();
  thread_ = MakeUdpThread(s->Name, s->Host);
  thread_->DataProtocols().FWQLB_BB().OnVersion = [this](TStockProtocol_SJCL&, int32_t v) { VersionArrived(v); };
  thread_->DataProtocols().FWQLB().OnList = [this](const TServerInfoList& list) { ListArrived(list); };
  if (!thread_->Start()) {
    // Cleared so that the check at the top does not refuse the next attempt.
    thread_.reset();
    return;
  }
  // Every button, the cancel button included, stays disabled until EndUpdate.
  for (TButton* b : buttons_) b->SetEnabled(false);
  limit_->SetEnabled(true);
  thread_->RequestServerListVersion(Handle());
}

// The single way out of an update, whether by timer, refusal or success. Emptying thread_ here is
// also what makes later answers return at once.
void TSetNetFrm::EndUpdate() {
  limit_->SetEnabled(false);
  for (TButton* b : buttons_) b->SetEnabled(true);
  if (!thread_) return;
  // The finished request's thread is freed once the loop is back from the
  // delivery that may have brought us here.
  std::shared_ptr<TUdpThread> done(thread_.release());
  done->DataProtocols().FWQLB_BB().OnVersion = nullptr;
  done->DataProtocols().FWQLB().OnList = nullptr;
  if (MessageLoop* loop = MessageLoop::Current()) {
    loop->PostThreadTask([done] { done->StopAndJoin(); });
  } else {
    // Without a message loop there is nothing to defer to, so the thread is joined right here.
    done->StopAndJoin();
  }
}

void TSetNetFrm::VersionArrived(int32_t version) {
  if (!thread_) return;
  // Read before the next line overwrites it. With 7 stored, an answer of 7 counts as up to date,
  // and 8 goes straight on to the list request.
  const int32_t global = copy_.Version();
  copy_.SetVersion(version);
  if (global >= version) {
    if (silent_) {
      EndUpdate();
      return;
    }
    if (MessageBox("服务器列表已经是最新版本，是否更新？", "系统提示", kMbYesNo | kMbIconQuestion) != kIdYes) {
      EndUpdate();
      return;
    }
  }
  // Tested again because the time limit can run out while the question is open, and EndUpdate then
  // has already taken the thread away.
  if (thread_) thread_->RequestServerList(Handle());
}

void TSetNetFrm::ListArrived(const TServerInfoList& list) {
  if (!thread_) return;
  // Kept aside while the entries are replaced, and set again once the new list is in.
  const int32_t version = copy_.Version();
  copy_.Clear();
  for (int i = 0; i < list.Count(); ++i) {
    const TServer& s = *list.Items(i);
    // An entry that could never be connected to is dropped.
    if (TrimmedText(s.Name).empty() || TrimmedText(s.Host).empty() || s.Port <= 0 || s.Port > 65535) {
      WriteLog("服务器列表: 无效的服务器 " + s.Name);
      continue;
    }
    copy_.Add(s);
  }
  copy_.SetVersion(version);
  FillNames();
  // Comes before the message box, so the timer is off and the buttons work again while the box is
  // open.
  EndUpdate();
  if (silent_) {
    // An empty result is not applied, so a silent update cannot wipe the stored list. In the
    // dialog the new entries wait in copy_ until the user presses OK.
    if (copy_.Count() > 0) Apply();
  } else {
    (void)MessageBox("服务器更新成功！", "系统提示", kMbOk | kMbIconInformation);
  }
}

}  // namespace qa::app
