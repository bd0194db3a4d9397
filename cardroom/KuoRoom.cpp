// `TfrmMain`'s room: the room connection's frames and the room view
// (tables, seats, user list, chat, invitations). GUI thread only.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cardroom/KuoDesk.h"
#include "cardroom/KuoForms.h"
#include "cardroom/KuoLog.h"
#include "cardroom/KuoMainFrm.h"
#include "cardroom/RoomThread.h"
#include "cardroom/WaitFrm.h"
#include "platform/Clock.h"
#include "platform/Coding.h"
#include "platform/Conventions.h"
#include "platform/Loop.h"
#include "platform/Text.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Dialogs.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ListControls.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/TreeView.h"

namespace qa::cardroom {
namespace {

// Shown by GameFrame when handing a frame to the game library throws.
constexpr const char* kGameErrorText = "弈趣进程发生错误请重新进入弈趣世界!";
// The lost room line's note (the note window's text).
constexpr const char* kRoomLineLostText = "网络出现故障，请检查网络后重新进入弈趣世界！";
// The limit counts lines and the amount removed counts characters, so one trim in RedRoomAdd may
// take off several short lines or only part of a long one.
constexpr int kChatTrimLines = 200;
constexpr size_t kChatTrimChars = 150;

// Tables count from 1, because Desk() takes 1 off the number to index desks_. A number from a
// frame has to pass this test before it reaches Desk().
bool RoomTableInRange(int32_t table) { return table >= 1 && table <= kRoomTables; }
// Seats count from 0, unlike tables, so kTableSeats itself is already out of range.
bool RoomSeatInRange(int32_t seat) { return seat >= 0 && seat < kTableSeats; }

std::string TableOutOfRange(int32_t table) {
  return "table " + std::to_string(table) + " is outside 1-" + std::to_string(kRoomTables);
}
std::string SeatOutOfRange(int32_t seat) {
  return "seat " + std::to_string(seat) + " is outside 0-" + std::to_string(kTableSeats - 1);
}
std::string CutShort(const char* what, size_t size) {
  return std::string(what) + " cut short (" + std::to_string(size) + " bytes)";
}

// Reads four bytes at offset `at` and leaves v untouched on failure. The offset is compared with
// the size first, because the subtraction is unsigned and would wrap for an offset past the end.
// With 6 bytes and offset 4 only 2 remain, so the read fails.
bool RoomInt(std::span<const uint8_t> p, size_t at, int32_t& v) {
  if (at > p.size() || p.size() - at < 4) return false;
  v = DecodeInt32(p.data() + at);
  return true;
}

// Payload text is GBK while the controls work with UTF-8, so text taken raw from a frame passes
// through here before it is shown.
std::string RoomGbkText(std::span<const uint8_t> p) {
  return GbkToUtf8(std::string_view(reinterpret_cast<const char*>(p.data()), p.size()));
}

// Drops the first n characters of a UTF-8 text.
std::string DropLeadingChars(const std::string& s, size_t n) {
  size_t i = 0, chars = 0;
  // One character is a lead byte plus the bytes of the form 10xxxxxx after it. For "你a" and n = 1,
  // i moves over three bytes and "a" remains. With n beyond the text's length, i stops at the end
  // and the result is empty.
  while (i < s.size() && chars < n) {
    ++i;
    while (i < s.size() && (static_cast<uint8_t>(s[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return s.substr(i);
}

// Texts compare as the program's ANSI text (GBK, whose common characters
// stand in pinyin order), ASCII letters without regard to case.
int CompareNoCase(const std::string& a, const std::string& b) {
  const std::string la = LowerCase(Utf8ToGbk(a)), lb = LowerCase(Utf8ToGbk(b));
  // Compares the lowered GBK bytes and gives -1, 0 or 1, so that SortRows can negate the result
  // for a descending order.
  return la < lb ? -1 : (la > lb ? 1 : 0);
}

// Reads the number at the start of a list cell. std::stol throws for an empty or non-numeric cell,
// which then counts as 0, so a row with absent cells still sorts. Text after the digits is
// ignored: "12x" gives 12.
int32_t CellInt(const std::string& s) {
  try {
    size_t used = 0;
    const long v = std::stol(s, &used);
    return static_cast<int32_t>(v);
  } catch (...) {
    return 0;
  }
}

// The host's window of a running game. When the game library draws its
// own window, the whole client area is the library's (through the host's
// canvas) and a press on a button it drew goes back to it; otherwise the
// window shows the own table with its players.
class TKuoGameWindow : public TForm {
 public:
  static constexpr int kLibraryWidth = 440, kLibraryHeight = 390;

  TKuoGameWindow(TScreen* screen, TGameHost& host) : TForm(screen), host_(host) {
    SetName("GameWindow");
    SetBorderStyle(TFormBorderStyle::kToolWindow);
    SetPosition(TPosition::kMainFormCenter);
    SetClientSize(300, 240);
    SetColor(0x00284A1E);
    desk_ = &Add<TKuoDesk>();
    desk_->SetName("GameDesk");
    desk_->SetLeft(70);
    desk_->SetTop(16);
    note_ = &Add<TLabel>();
    note_->SetName("GameNote");
    note_->SetAutoSize(false);
    note_->SetAlignment(TAlignment::kCenter);
    note_->SetTransparent(true);
    note_->SetBounds(0, 196, 300, 16);
    Font f = note_->GetFont();
    f.color = kColorWhite;
    note_->SetFont(f);
    view_ = &Add<TPaintBox>();
    view_->SetName("GameView");
    view_->SetAlign(TAlign::kClient);
    view_->SetVisible(false);
    view_->SetOnPaint([this](TPaintBox& box, Canvas& canvas) {
      // Painting and clicking share this list: the host returns the buttons it has just drawn, and
      // Press tests against them, so a press is matched with what is on the screen.
      buttons_ = host_.PaintWindow(canvas, box.Width(), box.Height());
    });
    view_->SetOnMouseDown([this](TControl&, TMouseButton button, TShiftState, int x, int y) {
      if (button == TMouseButton::kLeft) Press(x, y);
    });
  }
  TKuoDesk& Desk() { return *desk_; }
  TLabel& Note() { return *note_; }
  TPaintBox& View() { return *view_; }
  // The library's window or the host's table.
  void UseLibrary(bool on) {
    // Exactly one of the two views shows: the paint box for the library's drawing, or the desk
    // with its note line.
    view_->SetVisible(on);
    desk_->SetVisible(!on);
    note_->SetVisible(!on);
    SetClientSize(on ? kLibraryWidth : 300, on ? kLibraryHeight : 240);
    // Buttons of an earlier paint must not take presses in the new mode; the next paint fills the
    // list again.
    buttons_.clear();
    view_->Invalidate();
  }
  // The buttons of the last paint.
  const std::vector<TGameButton>& Buttons() const { return buttons_; }
  void Press(int x, int y) {
    for (const TGameButton& b : buttons_) {
      // Left and top belong to the button, right and bottom do not. A button from 10 to 50 takes x
      // from 10 to 49, so two buttons that share an edge never both match.
      if (x >= b.rect.left && x < b.rect.right && y >= b.rect.top && y < b.rect.bottom) {
        (void)host_.ClickWindow(b.id);
        // The click may have changed what the library wants to show, and a repaint also renews
        // buttons_.
        view_->Invalidate();
        return;
      }
    }
  }

 private:
  TGameHost& host_;
  TKuoDesk* desk_ = nullptr;
  TLabel* note_ = nullptr;
  TPaintBox* view_ = nullptr;
  // Empty until the paint box has painted for the first time and after each UseLibrary call.
  std::vector<TGameButton> buttons_;
};

// "查找": the user-name question of "查找用户".
class TFindUserForm : public TForm {
 public:
  explicit TFindUserForm(TScreen* screen) : TForm(screen) {
    SetName("FindUserForm");
    SetCaption("查找");
    SetBorderStyle(TFormBorderStyle::kDialog);
    SetPosition(TPosition::kMainFormCenter);
    SetClientSize(260, 96);
    TLabel& l = Add<TLabel>();
    l.SetCaption("请输入要查用户名:");
    l.SetBounds(10, 10, 200, 14);
    edit_ = &Add<TEdit>();
    edit_->SetName("edUser");
    edit_->SetBounds(10, 30, 240, 22);
    TButton& ok = Add<TButton>();
    ok.SetName("BtnOK");
    ok.SetCaption("确定");
    ok.SetBounds(90, 62, 75, 25);
    ok.SetModalResult(kMrOk);
    ok.SetDefault(true);
    TButton& cancel = Add<TButton>();
    cancel.SetName("BtnCancel");
    cancel.SetCaption("取消");
    cancel.SetBounds(175, 62, 75, 25);
    cancel.SetModalResult(kMrCancel);
    cancel.SetCancel(true);
  }
  // Read by the caller after ShowModal returns; the form object still exists then, and so does its
  // text.
  TEdit& Edit() { return *edit_; }

 private:
  TEdit* edit_ = nullptr;
};

}  // namespace

// ---- building ------------------------------------------------------------------------------

void TfrmMain::BuildRoomPanel(TPanel& room_bar) {
  // Both buttons share top, width and height and differ only in the left edge: 236 + 70 = 306
  // leaves a gap of 6 before the second at 312.
  auto room_button = [&](const char* name, const char* caption, int l) {
    TButton& b = room_bar.Add<TButton>();
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(l, 4, 70, 24);
    return &b;
  };
  btn_exit_room_ = room_button("BtnExitRoom", "退出", 236);
  btn_exit_room_->SetOnClick([this](TControl&) { BtnExitRoomClick(); });
  btn_close_chat_ = room_button("BtnCloseChat", "禁聊", 312);
  btn_close_chat_->SetOnClick([this](TControl&) { BtnCloseChatClick(); });

  TPanel& right = panel_two_->Add<TPanel>();
  right.SetName("PanelRoomRight");
  right.SetAlign(TAlign::kRight);
  list_view_ = &right.Add<TListView>();
  list_view_->SetName("ListView");
  list_view_->SetAlign(TAlign::kTop);
  list_view_->SetHeight(300);
  list_view_->SetRowSelect(true);
  list_view_->SetGridLines(true);
  // The order is a contract with ReadRoomUsers, which fills the cells in the same sequence. The
  // first column is the row's caption, the others are its SubItems, so column c is found at index
  // c - 1.
  const std::pair<const char*, int> columns[] = {{"用户名", 64}, {"昵称", 56}, {"性别", 32}, {"财富", 40}, {"积分", 40},
                                                 {"现金", 56},   {"牌局", 32}, {"头衔", 36}, {"级别", 36}, {"信用度", 44}};
  // The ten widths add up to 436, so the panel becomes 436 + kScrollBarSize + 4 wide. A new or
  // wider column widens the panel by itself.
  int columns_width = 0;
  for (const auto& [caption, width] : columns) {
    list_view_->AddColumn(caption, width);
    columns_width += width;
  }
  // The list has no horizontal scroll bar: the panel holds every column
  // beside the rows' scroll bar and the sunken edge.
  right.SetWidth(columns_width + kScrollBarSize + 4);
  list_view_->SetOnColumnClick([this](TListView&, int column) { SortUsers(column); });
  pop_view_ = std::make_unique<TPopupMenu>();
  pop_view_->SetName("PopMnuView");
  pop_view_->Items().Add("查找用户", [this](TMenuItem&) { FindUserClick(); });
  invite_item_ = &pop_view_->Items().Add("邀请打牌", [this](TMenuItem&) { InviteClick(); });
  invite_item_->SetHint("邀请到你桌打牌");
  pop_view_->Items().Add("给他消息", [this](TMenuItem&) { PrivateMessageClick(); }).SetHint("向个人发信息");
  // Inviting stays off: the entry is disabled each time the menu opens.
  pop_view_->SetOnPopup([this](TPopupMenu&) { invite_item_->SetEnabled(false); });
  list_view_->SetPopupMenu(pop_view_.get());

  TPanel& input = right.Add<TPanel>();
  input.SetName("PanelChatInput");
  input.SetAlign(TAlign::kBottom);
  input.SetHeight(30);
  ed_message_room_ = &input.Add<TComboBox>();
  ed_message_room_->SetName("edMessageRoom");
  ed_message_room_->SetMaxLength(static_cast<int>(kMaxRoomChatChars));
  ed_message_room_->SetItems({"大家好!", "我们又见面了!"});
  ed_message_room_->SetBounds(4, 4, 222, 22);
  ed_message_room_->SetOnKeyDown([this](TControl&, uint16_t& key, TShiftState) {
    if (key == 13) {
      SendRoomChat();
      // The key is passed by reference, so whatever handles it after this handler sees 0 and no
      // longer Enter.
      key = 0;
    }
  });
  TButton& send = input.Add<TButton>();
  send.SetName("BtnRoomChat");
  send.SetCaption("发送");
  send.SetHint("发送聊天");
  send.SetBounds(230, 4, 64, 22);
  send.SetOnClick([this](TControl&) { SendRoomChat(); });
  red_room_ = &right.Add<TMemo>();
  red_room_->SetName("REDRoom");
  // Takes the space left between the list at the top and the input line at the bottom.
  red_room_->SetAlign(TAlign::kClient);
  red_room_->SetReadOnly(true);
  red_room_->SetWordWrap(true);
  red_room_->SetScrollBar(true);

  desk_frame_ = &panel_two_->Add<TScrollBox>();
  desk_frame_->SetName("DeskFrame");
  desk_frame_->SetAlign(TAlign::kClient);
  pl_room_ = &desk_frame_->Add<TPanel>();
  pl_room_->SetName("PLRoom");
  pl_room_->SetBevelOuter(TBevelCut::kNone);
  pl_room_->SetColor(0x00503C28);
  // The number of tables that fit beside each other depends on the frame's width, so each resize
  // lays them out again.
  desk_frame_->SetOnResize([this](TControl&) { ArrangeTables(); });

  pm_join_ = std::make_unique<TPopupMenu>();
  pm_join_->SetName("PMJoin");
  pm_join_->Items().Add("进入游戏", [this](TMenuItem&) {
    // One menu serves the seats of all the tables, so the seat is the component the menu was
    // opened on. The cast gives null for anything else, and then nothing is requested.
    auto* seat = dynamic_cast<TTranBtn*>(pm_join_->PopupComponent());
    if (seat) RequestSeat(false, seat->State(), seat->Fix(), seat->DeskNumber());
  });
  // These two entries are created hidden and have no handler.
  pm_join_->Items().Add("查看规则").SetVisible(false);
  pm_join_->Items().Add("旁观游戏").SetVisible(false);

  invite_ = std::make_unique<TFrmInvite>(Screen());
  for (int i = 0; i < 6; ++i) {
    TTranBtn& s = invite_->Desk().Seat(i);
    // The capture refers to the seat object itself, not to the loop's local name, so the handler
    // stays valid as long as invite_ keeps its desk. ShowInvitation sets the desk number, which
    // makes a click here ask for that seat at the real table.
    s.SetOnClick([this, &s](TControl&) {
      if (s.State() == 0) RequestSeat(false, s.State(), s.Fix(), s.DeskNumber());
    });
  }

  timer_game_ = std::make_unique<TTimer>(&loop_);
  timer_game_->SetInterval(kGamePollMs);
  // Starts disabled: TakeSeat switches polling on, CloseGameWindow and RoomDisconnected switch it
  // off.
  timer_game_->SetEnabled(false);
  timer_game_->SetOnTimer([this] { PollGameOutput(); });
}

// Returns the picture of a started table for kind 0 and of a free table for any other kind. Both
// are fetched from the host on first use and kept. If either fetch throws, two empty pictures are
// stored, so the tables still work without pictures and the fetch is not repeated.
TCardPicture TfrmMain::TablePicture(int kind) {
  if (table_pictures_.empty()) {
    try {
      table_pictures_ = {host_.TablePicture(0), host_.TablePicture(1)};
    } catch (const std::exception& e) {
      AppendClientLog(std::string("at TFrmMain.CreatePlayRoom:") + e.what());
      table_pictures_ = {TCardPicture{}, TCardPicture{}};
    }
  }
  return table_pictures_[kind == 0 ? 0 : 1];
}

// Builds the desks once. Later entries find desks_ filled and return at once, which is why
// EnterRoom resets the tables and sets the seat count itself.
void TfrmMain::CreatePlayRoom() {
  if (!desks_.empty()) return;
  const TCardPicture free_picture = TablePicture(1);
  for (int n = 1; n <= kRoomTables; ++n) {
    TKuoDesk& d = pl_room_->Add<TKuoDesk>();
    d.SetName("Desk" + std::to_string(n));
    d.SetDeskNumber(n);
    d.ResetTable(free_picture);
    // Each desk gets handlers on all six seats, whatever the game needs; SetGameSeats then
    // arranges three or four of them.
    for (int i = 0; i < 6; ++i) {
      TTranBtn& s = d.Seat(i);
      s.SetPopupMenu(pm_join_.get());
      s.SetOnClick([this, &s](TControl&) { SeatClick(s); });
    }
    // Added in number order, which Desk() relies on: table n has to be at index n - 1.
    desks_.push_back(&d);
  }
  SetGameSeats(game_type_);
  ArrangeTables();
}

// Places the desks by the frame's present width. It can run from the resize handler, so it returns
// if the frame or the panel does not exist yet.
void TfrmMain::ArrangeTables() {
  if (!desk_frame_ || !pl_room_) return;
  const int width = desk_frame_->AlignRect().Width();
  const TTableLayout l = ArrangeTablesLayout(width);
  // The panel is never narrower than one desk, and its height is that of the whole layout, so the
  // scroll box can reach the last row.
  pl_room_->SetBounds(0, 0, std::max(width, kDeskSize), l.height);
  for (TKuoDesk* d : desks_) {
    const int n = d->DeskNumber();
    d->SetBounds(l.Left(n), l.Top(n), kDeskSize, kDeskSize);
  }
}

// Game type 2 is played by three, the others by four. ShowInvitation makes the same choice for its
// own desk and has to change together with this.
void TfrmMain::SetGameSeats(int game_type) {
  const int count = game_type == 2 ? 3 : 4;
  for (TKuoDesk* d : desks_) d->ArrangeSeats(count);
}

void TfrmMain::ResetTables() {
  const TCardPicture free_picture = TablePicture(1);
  for (TKuoDesk* d : desks_) d->ResetTable(free_picture);
}

// Converts the table number to an index. A wrong number, or a call before CreatePlayRoom, throws
// std::out_of_range from at() instead of reading past the vector: number 0 becomes a huge unsigned
// index.
TKuoDesk& TfrmMain::Desk(int number) { return *desks_.at(static_cast<size_t>(number - 1)); }

// ---- entering and leaving -----------------------------------------------------------------

void TfrmMain::EnterRoom(const std::string& host, int port) {
  // Entering starts only from the lobby. While a connection is being made, in a room or at a
  // table, the user just gets the message and the room panel.
  if (state_ != kStateLobby) {
    Box(state_ == kStateOffline ? "请先登录连接服务!" : "您已经进入弈趣世界,如要更改请先退出!", kMbOk | kMbIconWarning,
        nullptr, this);
    ShowRoomPanel(true);
    return;
  }
  // room_number_ is -1 when no room is chosen, which RoomDisconnected also restores.
  if (room_number_ < 0 || room_number_ >= kRoomsPerGame) return;
  // The game library has to load before the view is touched or the state changes; if it fails, the
  // client simply stays in the lobby.
  if (!host_.LoadDLL(game_type_, rooms_.At(game_type_, room_number_).version)) return;
  CreatePlayRoom();
  ResetTables();
  list_view_->Clear();
  // Needed besides the call in CreatePlayRoom, which does nothing when the desks exist already,
  // while the game type may differ from the last entry.
  SetGameSeats(game_type_);
  // Set before the connection is queued, so a second attempt meets the state check above. The
  // state becomes kStateRoom when the user list, subtype '9', arrives.
  SetState(kStateConnecting);
  ConnectRoom(host, port);
}

void TfrmMain::ConnectRoom(const std::string& host, int port) {
  if (!room_thread_) return;
  if (room_thread_->RoomConnected()) return;
  // Kept for the log entry that RoomDisconnected writes when the line is lost.
  room_host_ = host;
  room_port_ = port;
  // Host and port have to be in place before the connect command is queued, because the room
  // thread works on its own.
  room_thread_->SetHost(host);
  room_thread_->SetPort(port);
  (void)room_thread_->QueueRoomCommand(kRoomCmdConnect);
}

// The order matters: the stop signal first, then the join, then the release, so the thread object
// is not destroyed while its thread runs. Afterwards room_thread_ is null and SendRoomFrame
// returns false.
void TfrmMain::StopRoomThread() {
  if (!room_thread_) return;
  room_stop_.Set();
  room_thread_->StopAndJoin();
  room_thread_.reset();
}

bool TfrmMain::SendRoomFrame(uint8_t type, uint8_t subtype, std::string_view payload) {
  return room_thread_ && room_thread_->SendFrame(type, subtype, payload);
}

void TfrmMain::SendPlayerRecord() {
  (void)SendRoomFrame(kRoomType, '0', PlayerRecordPayload(record_, static_cast<uint8_t>(sites_.room_addend)));
}

void TfrmMain::RoomConnected() {
  // Marks the line as up. RoomDisconnected reads this flag to tell a lost line from a failed
  // connection or a leave by "退出".
  room_up_ = true;
  SendPlayerRecord();
  btn_two_->SetVisible(true);
}

// Runs for each end of the connection. The first half clears the table, seat and game state in
// every case; the second half takes the view back to the lobby and informs the user, and runs only
// if the line had been up and was not left on purpose.
void TfrmMain::RoomDisconnected(const std::string& error) {
  if (!error.empty()) AppendClientLog("room server: " + error);
  // Has to be read before the flag is cleared on the next line, since it decides whether the
  // second half runs.
  const bool lost = room_up_;
  room_up_ = false;
  if (host_.GameWindow() != 0) CloseGameWindow();
  timer_game_->SetEnabled(false);
  // Without the lobby's login the client is offline, not back in the lobby.
  if (state_ != kStateOffline) SetState(kStateLobby);
  playing_ = false;
  // No answer to an open seat request can come any more. Left set, the flag would block every
  // later RequestSeat.
  seat_pending_ = false;
  room_number_ = -1;
  record_.SetInt(TKuoUserRecord::kTable, -1);
  record_.SetInt(TKuoUserRecord::kSeat, 0);
  wait_->ShowStep(0);
  status_->SetSimpleText(status_text_);
  if (!lost) return;
  // Nobody is at a table of a room whose line is gone: the lobby comes back
  // as "退出" leaves it, and the user hears why.
  AppendClientLog("room server: the line to " + room_host_ + ":" + std::to_string(room_port_) + " was lost");
  ShowRoomPanel(false);
  btn_two_->SetVisible(false);
  invite_->Hide();
  list_view_->Clear();
  ResetTables();
  // By now the game window has been asked to close and polling is off, so the library is released
  // after its users.
  host_.UnloadDLL();
  Box(kRoomLineLostText, kMbOk | kMbIconWarning);
}

void TfrmMain::BtnExitRoomClick() {
  // A seated player has to leave the table first; otherwise the library would be unloaded below
  // while its game is open.
  if (state_ == kStateTable) {
    Box("已经进入牌室,不能退出房间!", kMbOk | kMbIconInformation, nullptr, this);
    return;
  }
  try {
    ShowRoomPanel(false);
    btn_two_->SetVisible(false);
    if (state_ != kStateOffline) SetState(kStateLobby);
    // Cleared before the disconnect is queued, so that RoomDisconnected takes this as a leave and
    // shows no message about a lost line.
    room_up_ = false;
    if (room_thread_ && room_thread_->RoomConnected()) (void)room_thread_->QueueRoomCommand(kRoomCmdDisconnect);
    list_view_->Clear();
    ResetTables();
  } catch (const std::exception& e) {
    AppendClientLog(e.what());
  }
  // Outside the try block, so the library is unloaded even when resetting the view throws.
  host_.UnloadDLL();
}

// ---- frames ---------------------------------------------------------------------------------

bool TfrmMain::DispatchRoomFrame(uint8_t subtype, std::span<const uint8_t> p) {
  // The result differs by case: '1', '3', '>' and '?' return true only when the own table is
  // concerned, and a frame dropped as cut short returns false.
  int32_t a = 0, b = 0, c = 0;
  switch (subtype) {
    case kHeartbeatSubtype:
      LoginLinkLost();
      return false;
    case 'p':
      // An invitation holds the table at offset 0 and the inviter's seat at offset 4. A valid one
      // is ignored without a log entry while another is open or the user sits at a table.
      if (!RoomInt(p, 0, a) || !RoomInt(p, 4, b)) {
        DropRoomFrame(subtype, CutShort("invitation", p.size()));
      } else if (!RoomTableInRange(a)) {
        DropRoomFrame(subtype, TableOutOfRange(a));
      } else if (!RoomSeatInRange(b)) {
        DropRoomFrame(subtype, SeatOutOfRange(b));
      } else if (!invite_->Visible() && state_ != kStateTable) {
        ShowInvitation(a, b);
      }
      return false;
    case 'V':
    case 'K':
    case 'D':
    case 'I':
      // Nothing of these four subtypes is evaluated here.
      return true;
    case 'E': {
      std::string reason;
      size_t pos = 0;
      double when = 0;
      bool dated = false;
      // The text is followed by a raw eight-byte double, copied with memcpy because its offset
      // depends on the text's length and need not be aligned. Without a usable date the message
      // still appears, with the time left blank.
      if (ReadRoomText(p, pos, reason) && p.size() - pos >= 8) {
        std::memcpy(&when, p.data() + pos, 8);
        // A date of the years 100 to 9999; anything else shows no date.
        dated = std::isfinite(when) && when >= -657434.0 && when < 2958466.0;
      }
      // Expulsion costs twice the stake: with a stake of 10 the last result becomes -20 and the
      // total drops by 20. The record changes first because the answer below is built from it.
      record_.SetInt(TKuoUserRecord::kLastResult, -2 * stake_);
      record_.SetInt(TKuoUserRecord::kTotal, record_.Int(TKuoUserRecord::kTotal) - 2 * stake_);
      (void)SendRoomFrame(kScoreType, 'Y', ExpelAnswerPayload(record_));
      const std::string back = dated ? conv::FormatDateTime("yyyy-mm-dd hh:nn:ss", when) : std::string();
      Box("因为您的原因,系统管理员请您退出弈趣!" + reason + "\r恢复时间:" + back, kMbOk | kMbIconWarning, "澜岳弈趣系统提示");
      // Comes last, after the answer is handed over and the user has been told.
      env_.terminate();
      return false;
    }
    case 'U':
      if (!RoomInt(p, 4, a)) {
        DropRoomFrame(subtype, CutShort("stake", p.size()));
        return false;
      }
      // Read from offset 4. An expulsion, case 'E', later charges twice this value.
      stake_ = a;
      return true;
    case '5':
      Box("此房间已有此用户名拒绝再次进入,请进入其它房间!", kMbOk | kMbIconInformation);
      wait_->ShowStep(0);
      return false;
    case 21: {
      if (!RoomInt(p, 0, a)) {
        DropRoomFrame(subtype, CutShort("room chat", p.size()));
        return false;
      }
      // The length is signed, so it is tested for a negative value before the cast. Subtracting 4
      // cannot wrap, because RoomInt has already found four bytes. In a payload of 10 bytes a
      // length of 6 fits and 7 is dropped.
      if (a < 0 || static_cast<size_t>(a) > p.size() - 4) {
        DropRoomFrame(subtype, "a chat text of " + std::to_string(a) + " bytes in a payload of " + std::to_string(p.size()));
        return false;
      }
      RedRoomAdd(RoomGbkText(p.subspan(4, static_cast<size_t>(a))), 0);
      return true;
    }
    case 'B': {
      std::string user;
      size_t pos = 0;
      if (!ReadRoomText(p, pos, user)) {
        DropRoomFrame(subtype, CutShort("user name", p.size()));
        return false;
      }
      // The row and the count in the room tree are updated even when chat is off; only the line in
      // the chat window depends on chat_on_.
      RemoveUser(user);
      UpdateRoomNodeText();
      if (chat_on_) RedRoomAdd(user + "走了!", 0);
      return false;
    }
    case '6':
      if (!RoomInt(p, 0, a)) {
        DropRoomFrame(subtype, CutShort("table number", p.size()));
      } else if (!RoomTableInRange(a)) {
        DropRoomFrame(subtype, TableOutOfRange(a));
      } else {
        TableStarted(a);
      }
      return false;
    case '7':
      if (!RoomInt(p, 0, a)) {
        DropRoomFrame(subtype, CutShort("table number", p.size()));
      } else if (a != -1 && !RoomTableInRange(a)) {
        // A table number of -1 is accepted and means no table, so it neither changes anything nor
        // counts as a dropped frame.
        DropRoomFrame(subtype, TableOutOfRange(a));
      } else if (a != -1) {
        TableFree(a);
      }
      return false;
    case '8':
      ReadTableStates(p, subtype);
      return false;
    case '9': {
      TRoomUsers users;
      if (!ParseRoomUsers(p, users)) {
        DropRoomFrame(subtype, CutShort("user list", p.size()));
        return false;
      }
      if (RoomInt(p, 8, a) && a != static_cast<int32_t>(users.users.size())) {
        // The records the payload holds are taken.
        DropRoomFrame(subtype, "the user list announces " + std::to_string(a) + " users, the payload holds " +
                                   std::to_string(users.users.size()), true);
      }
      // Kept for ReadTableStates, which passes both to the game library when it starts the game.
      room_a_ = users.a;
      room_b_ = users.b;
      ReadRoomUsers(users.users);
      UpdateRoomNodeText();
      // The first user list completes the entry. Later lists only add users: a player in the room
      // or at a table is not moved, which depends on the numeric order of the states.
      if (state_ < kStateRoom) {
        ShowRoomPanel(true);
        SetState(kStateRoom);
        ArrangeTables();
      }
      return false;
    }
    case '1': {
      if (p.empty()) {
        DropRoomFrame(subtype, CutShort("seat answer", 0));
        return false;
      }
      // The first byte is the answer, and '0' grants the seat. Any other value takes back the
      // table and seat that RequestSeat wrote in advance and allows a new request; only '2' also
      // shows a reason.
      if (p[0] != '0') {
        seat_pending_ = false;
        record_.SetInt(TKuoUserRecord::kTable, -1);
        record_.SetInt(TKuoUserRecord::kSeat, 0);
        if (p[0] == '2') Box("对不起!服务器禁止同一桌相同IP", kMbOk | kMbIconInformation);
        return false;
      }
      const auto list = p.subspan(1);
      // For a granted seat the table list follows the answer byte. ReadTableStates finds the own
      // player in it and opens the game; the list is parsed again below only to learn its first
      // table.
      ReadTableStates(list, subtype);
      const auto tables = ParseTableStates(list);
      return !tables.empty() && tables.front().table == OwnTable();
    }
    case '3': {
      if (!RoomInt(p, 0, a) || !RoomInt(p, 4, b) || !RoomInt(p, 8, c)) {
        DropRoomFrame(subtype, CutShort("stand-up", p.size()));
        return false;
      }
      if (!RoomTableInRange(a) || !RoomSeatInRange(b)) {
        DropRoomFrame(subtype, RoomTableInRange(a) ? SeatOutOfRange(b) : TableOutOfRange(a));
        playing_ = false;
        return false;
      }
      // Has to be taken before logout, because BackToRoom writes -1 as the own table and the
      // comparison would then fail.
      const bool own = a == OwnTable();
      logout(a, b, c);
      playing_ = false;
      return own;
    }
    case ';': {
      // The first integer moves the position of the stake, which stands at 28 + a: with a = 12 it
      // takes bytes 40 to 43. A negative value is refused before the cast to an unsigned offset.
      if (!RoomInt(p, 0, a) || a < 0 || !RoomInt(p, 28 + static_cast<size_t>(a), b)) {
        DropRoomFrame(subtype, CutShort("game start", p.size()));
        return false;
      }
      // From here until the game ends, LeaveGameTable reports a leave as one during play.
      playing_ = true;
      stake_ = b;
      return true;
    }
    case 'C':
      // At a table the frame is not shown here and true is returned; elsewhere the broadcast
      // appears in a message box.
      if (state_ == kStateTable) return true;
      Box(RoomGbkText(p), kMbOk | kMbIconWarning, "澜岳广播提示");
      return false;
    case 16:
      ApplyResults(p, subtype);
      return true;
    case '=':
      if (p.empty()) {
        DropRoomFrame(subtype, CutShort("game end", 0));
        return false;
      }
      playing_ = false;
      // Only '2' is followed by results; they start after that byte.
      if (p[0] == '2') ApplyResults(p.subspan(1), subtype);
      return true;
    case '>': {
      // Table at offset 0, seat at offset 4 and one flag byte at offset 8, so nine bytes are the
      // least.
      if (!RoomInt(p, 0, a) || !RoomInt(p, 4, b) || p.size() < 9) {
        DropRoomFrame(subtype, CutShort("lock", p.size()));
        return false;
      }
      if (!RoomTableInRange(a) || !RoomSeatInRange(b)) {
        DropRoomFrame(subtype, RoomTableInRange(a) ? SeatOutOfRange(b) : TableOutOfRange(a));
        return false;
      }
      TKuoDesk& d = Desk(a);
      if (p[8] == '0') {
        if (RoomInt(p, 8, c)) logout(a, b, c);
        d.NumberLabel().SetCaption("已加锁");
      } else {
        d.NumberLabel().SetCaption("加锁");
      }
      // The table is locked for either flag value; the flag changes the wording of the label.
      d.SetLock(true);
      return a == OwnTable();
    }
    case '?': {
      if (!RoomInt(p, 0, a) || !RoomTableInRange(a)) {
        DropRoomFrame(subtype, RoomInt(p, 0, a) ? TableOutOfRange(a) : CutShort("unlock", p.size()));
        return false;
      }
      TKuoDesk& d = Desk(a);
      d.SetLock(false);
      // Locking replaced the label's text, so the table number has to be put back.
      d.NumberLabel().SetCaption(d.NumberText());
      return a == OwnTable();
    }
    case 0x40: {
      int32_t v[5];
      // Five integers, 20 bytes in all, are read before anything is applied, so a short payload
      // changes no value.
      for (int i = 0; i < 5; ++i) {
        if (!RoomInt(p, static_cast<size_t>(i) * 4, v[i])) {
          DropRoomFrame(subtype, CutShort("own values", p.size()));
          return false;
        }
      }
      SetOwnValues(v[0], v[1], v[2], v[3], v[4]);
      return false;
    }
    default:
      return false;
  }
}

void TfrmMain::ChatArrived(uint8_t subtype, const std::string& text) {
  // This subtype is shown even when chat is switched off; private messages 'q' and room chat 'r'
  // obey chat_on_.
  if (subtype == '\'') {
    RedRoomAdd(text, 0);
  } else if ((subtype == 'q' || subtype == 'r') && chat_on_) {
    RedRoomAdd(text, subtype);
  }
}

void TfrmMain::GameFrame(uint8_t type, std::span<const uint8_t> frame) {
  if (host_.GameWindow() == 0) return;
  // Frames of the room type reach a running game in any state, the other types only while the user
  // sits at a table.
  if (type != kRoomType && state_ != kStateTable) return;
  try {
    // The library gets the whole frame, not just the payload.
    host_.ForwardInData(frame.data(), frame.size());
    // The library's picture is drawn only in the paint handler, so new data shows after a repaint.
    // The cast holds because ShowGameWindow puts nothing but a TKuoGameWindow into game_form_.
    if (game_form_ && game_form_->Visible()) static_cast<TKuoGameWindow&>(*game_form_).View().Invalidate();
  } catch (const std::exception& e) {
    AppendClientLog(e.what());
    Box(kGameErrorText, kMbOk | kMbIconWarning);
  }
}

// Runs on the timer and passes one message per tick from the library to the server. The first byte
// is the type, the second the subtype and the rest the payload, so six bytes carry a payload of
// four. Anything shorter than two bytes is no message.
void TfrmMain::PollGameOutput() {
  if (state_ != kStateTable || host_.GameWindow() == 0) return;
  const std::vector<uint8_t> out = host_.PollOutData();
  if (out.size() < 2) return;
  const uint8_t type = out[0], subtype = out[1];
  const std::string payload(reinterpret_cast<const char*>(out.data()) + 2, out.size() - 2);
  // With these two subtypes the library ends the game, whatever the type byte says. They go out as
  // a stand-up '3', with "1" for 'Y' and "0" for 'Z', and are not forwarded themselves.
  if (subtype == 'Y' || subtype == 'Z') {
    (void)SendRoomFrame(kRoomType, '3', subtype == 'Y' ? "1" : "0");
    playing_ = false;
    CloseGameWindow();
    return;
  }
  if (type == kScoreType && subtype == 'T') {
    // The own record follows the cash value before the message is passed on. A payload under four
    // bytes is forwarded without changing the record.
    if (payload.size() >= 4) record_.SetCash(DecodeInt32(reinterpret_cast<const uint8_t*>(payload.data())));
    (void)SendRoomFrame(kScoreType, 'T', payload);
    return;
  }
  (void)SendRoomFrame(type, subtype, payload);
}

// `partly` marks frames of which the readable entries were still applied; the others had no such
// effect.
void TfrmMain::DropRoomFrame(uint8_t subtype, const std::string& why, bool partly) {
  AppendClientLog("room frame " + RoomSubtypeName(subtype) + (partly ? " partly dropped: " : " dropped: ") + why);
}

// ---- the view's operations -------------------------------------------------------------------

TListItem* TfrmMain::UserRow(const std::string& user) const {
  // A linear search for the exact user name, null if nobody matches. Do not keep the result across
  // a sort, because SortRows clears the list and adds the rows anew.
  for (int i = 0; i < list_view_->ItemCount(); ++i) {
    if (list_view_->Item(i)->Caption() == user) return list_view_->Item(i);
  }
  return nullptr;
}

void TfrmMain::ReadRoomUsers(const std::vector<TKuoUserRecord>& users) {
  list_view_->BeginUpdate();
  for (const TKuoUserRecord& u : users) {
    const std::string name = u.UserName();
    // Rows are keyed by user name. A nameless record is skipped, and a user already listed keeps
    // the present row, so a repeated list creates no duplicates and updates no cells.
    if (name.empty() || UserRow(name)) continue;
    list_view_->AddItem(name, {u.NickName(), u.Byte(TKuoUserRecord::kSex) == '0' ? "男" : "女",
                               std::to_string(u.Int(TKuoUserRecord::kWealth)), std::to_string(u.Int(TKuoUserRecord::kScore)),
                               conv::FloatToStr(u.Cash()), std::to_string(u.Int(TKuoUserRecord::kTable)),
                               u.Text(TKuoUserRecord::kTitle, 4), u.Text(TKuoUserRecord::kLevel, 4),
                               u.Text(TKuoUserRecord::kCredit, 4)});
  }
  list_view_->EndUpdate();
  // A negative column means the user has not sorted yet. SortRows is used rather than SortUsers,
  // which would reverse the direction each time a list arrives.
  if (sort_column_ >= 0) SortRows();
}

void TfrmMain::RemoveUser(const std::string& user) {
  if (TListItem* row = UserRow(user)) list_view_->DeleteItem(row->Index());
}

void TfrmMain::SetUserCell(const std::string& user, const std::string& text, int column) {
  TListItem* row = UserRow(user);
  // Column 0 is the user name, the key of the row, and cannot be changed here. An unknown user is
  // ignored, so callers need not check.
  if (!row || column < 1 || column > kColCredit) return;
  auto& sub = row->SubItems();
  // The row may hold fewer cells than the column needs. Column 3 is written to index 2, so at
  // least three cells must exist.
  if (sub.size() < static_cast<size_t>(column)) sub.resize(static_cast<size_t>(column));
  sub[static_cast<size_t>(column - 1)] = text;
  // The cell was written directly through the reference, so the row has to be told.
  row->Changed();
}

void TfrmMain::UpdateRoomNodeText() {
  // The tree may be empty or have fewer games or rooms than the numbers say; then the text stays
  // as it is. With 12 users listed the node reads as the room's name followed by "(12)".
  if (!Root() || game_type_ < 0 || game_type_ >= Root()->Count() || room_number_ < 0) return;
  TTreeNode* game = Root()->Item(game_type_);
  if (room_number_ >= game->Count()) return;
  game->Item(room_number_)->SetText(rooms_.At(game_type_, room_number_).name + "(" +
                                    std::to_string(list_view_->ItemCount()) + ")");
}

// Applies a list of tables for subtypes '8' and '1': lock and start marks for each table, then
// each player's seat. When the own player turns up at the seat asked for, it also starts the game,
// so this is where a granted request becomes a seat.
void TfrmMain::ReadTableStates(std::span<const uint8_t> list, uint8_t subtype) {
  bool complete = false;
  const std::vector<TTableState> tables = ParseTableStates(list, &complete);
  if (!complete) {
    // The entries before the damage stay applied.
    DropRoomFrame(subtype, "the table list breaks off after " + std::to_string(tables.size()) + " entries", true);
  }
  const std::string own_user = record_.UserName();
  for (const TTableState& t : tables) {
    // The room has tables 1-30 with six seats at most: others are no table of ours.
    if (!RoomTableInRange(t.table)) {
      DropRoomFrame(subtype, "entry skipped: " + TableOutOfRange(t.table), true);
      continue;
    }
    TKuoDesk& d = Desk(t.table);
    d.SetLock(t.locked);
    d.SetBeginPlay(t.started);
    // Only a started table changes its picture here; TableFree and ResetTables put the free
    // picture back.
    if (t.started) d.SetPicture(TablePicture(0));
    if (t.locked) d.NumberLabel().SetCaption("已加锁");
    for (const TSeatPlayer& p : t.players) {
      if (!RoomSeatInRange(p.seat)) {
        DropRoomFrame(subtype, "player skipped at table " + std::to_string(t.table) + ": " + SeatOutOfRange(p.seat), true);
        continue;
      }
      TSeatValues v;
      v.user = p.user;
      v.nick = p.nick;
      v.level = p.level;
      v.face = p.face;
      v.score = p.score;
      v.cash = p.cash;
      v.wealth = p.wealth;
      // For a listed user the table column is brought up to date and the name is taken from the
      // list row; an unlisted player keeps the name from the frame.
      if (TListItem* row = UserRow(p.user)) {
        SetUserCell(p.user, std::to_string(t.table), kColTable);
        v.user = row->Caption();
      }
      // State 1 marks the seat as taken, and SeatClick accepts only state 0. Face numbers below 1
      // fall back to face 1 for both the number and the picture.
      d.SetSeatPlayer(p.seat, 1, v, v.user, p.face < 1 ? 1 : p.face, host_.Face(p.face < 1 ? 1 : p.face));
      if (t.table == OwnTable()) {
        // Both seat and name have to match. RequestSeat records the wanted seat before the answer
        // comes, so the seat number alone could belong to another player.
        if (p.seat == OwnSeat() && p.user == own_user) {
          if (host_.ShowDll(record_.UserName(), record_.NickName(), room_a_, room_b_) && host_.GameWindow() != 0) {
            try {
              // TakeSeat comes first: it sets the state and the own table that the window and
              // polling depend on. If either call throws, the state goes back to kStateRoom.
              TakeSeat(d.Seat(p.seat));
              ShowGameWindow();
            } catch (const std::exception& e) {
              AppendClientLog(std::string("at ReadLoginFirst") + e.what());
              SetState(kStateRoom);
            }
          }
        }
        d.SetOwnBorder(true);
      }
    }
  }
}

// Makes the user a seated player: state, own table and seat, the list's table column and the
// polling timer. It also ends the pending request.
void TfrmMain::TakeSeat(TTranBtn& seat) {
  SetState(kStateTable);
  record_.SetInt(TKuoUserRecord::kTable, seat.DeskNumber());
  record_.SetInt(TKuoUserRecord::kSeat, seat.Fix());
  seat_pending_ = false;
  SetUserCell(record_.UserName(), std::to_string(seat.DeskNumber()), kColTable);
  // Where the user list has the player, its cells replace the values that came with the table
  // list.
  if (TListItem* row = UserRow(seat.Values().user)) {
    const auto& sub = row->SubItems();
    // A row with too few cells gives empty text, which CellInt and atof both read as 0.
    auto cell = [&](int column) { return static_cast<size_t>(column - 1) < sub.size() ? sub[static_cast<size_t>(column - 1)] : std::string(); };
    TSeatValues& v = seat.Values();
    v.user = row->Caption();
    v.nick = cell(kColNick);
    v.score = CellInt(cell(kColScore));
    v.wealth = CellInt(cell(kColWealth));
    v.cash = std::atof(cell(kColCash).c_str());
    v.level = cell(kColLevel);
    v.last_result = 0;
  }
  timer_game_->SetEnabled(true);
}

// Books the result and leaves the table: a total of 100 and a result of -20 give a last result of
// -20 and a total of 80. The own table and seat become -1.
void TfrmMain::BackToRoom(int32_t result) {
  ShowRoomPanel(true);
  SetState(kStateRoom);
  record_.SetInt(TKuoUserRecord::kLastResult, result);
  record_.SetInt(TKuoUserRecord::kTotal, record_.Int(TKuoUserRecord::kTotal) + result);
  record_.SetInt(TKuoUserRecord::kTable, -1);
  record_.SetInt(TKuoUserRecord::kSeat, -1);
}

// Empties one seat for any player. For the own seat it first returns the user to the room, while
// the own table and seat still match the arguments.
void TfrmMain::logout(int32_t table, int32_t seat, int32_t result) {
  if (!RoomTableInRange(table) || !RoomSeatInRange(seat)) return;
  try {
    TKuoDesk& d = Desk(table);
    if (table == OwnTable() && seat == OwnSeat()) {
      BackToRoom(result);
      // The table is ours no longer: its single border goes with us.
      d.SetOwnBorder(false);
    }
    TTranBtn& s = d.Seat(seat);
    // Copied, because ClearSeat below empties the seat and the name is still needed for the table
    // column.
    const std::string user = s.Values().user;
    // Has to run before ClearSeat, since it uses the seat's score: 120 with a result of -20 shows
    // as 100. For an empty seat the name matches no row and nothing changes.
    SetUserCell(user, std::to_string(result + s.Values().score), kColScore);
    d.ClearSeat(seat);
    d.NameLabel(seat).SetCaption("");
    // -1 in the table column means the user sits at no table.
    SetUserCell(user, "-1", kColTable);
  } catch (const std::exception& e) {
    AppendClientLog(std::string("错误:TFrmMain.logout") + e.what());
  }
}

void TfrmMain::ApplyResults(std::span<const uint8_t> list, uint8_t subtype) {
  int32_t m = 0;
  const std::vector<TResultEntry> entries = ParseResultList(list, &m);
  // A negative count is caught first, because the cast would turn it into a huge unsigned number.
  if (m < 0 || entries.size() != static_cast<size_t>(m)) {
    // The entries the payload holds are taken.
    DropRoomFrame(subtype, "the result list announces " + std::to_string(m) + " entries, the payload holds " +
                          std::to_string(entries.size()), true);
  }
  const int table = OwnTable();
  for (const TResultEntry& e : entries) {
    // The own record is booked before the table check below, so it is updated even when no valid
    // own table is set.
    if (e.seat == OwnSeat()) {
      record_.SetInt(TKuoUserRecord::kLastResult, e.result);
      record_.SetInt(TKuoUserRecord::kTotal, record_.Int(TKuoUserRecord::kTotal) + e.result);
      record_.SetInt(TKuoUserRecord::kGames, record_.Int(TKuoUserRecord::kGames) + 1);
      // Cash is taken only from a list that announces exactly one entry.
      if (m == 1) record_.SetCash(e.cash);
    }
    if (!RoomTableInRange(table) || !RoomSeatInRange(e.seat)) {
      if (!RoomSeatInRange(e.seat)) DropRoomFrame(subtype, "result skipped: " + SeatOutOfRange(e.seat), true);
      continue;
    }
    TTranBtn& s = Desk(table).Seat(e.seat);
    TSeatValues& v = s.Values();
    // The seat's values change first and the list cells are written from them, so both agree. With
    // score 50, wealth 7 and result 15 they show 65 and 8: wealth grows by one per entry, whatever
    // the amount.
    v.last_result = e.result;
    v.score += e.result;
    v.wealth += 1;
    SetUserCell(v.user, std::to_string(v.score), kColScore);
    SetUserCell(v.user, std::to_string(v.wealth), kColWealth);
    // A cash of 0 leaves the displayed amount alone.
    if (m == 1 && e.cash != 0) {
      v.cash = e.cash;
      SetUserCell(v.user, conv::FloatToStr(e.cash), kColCash);
    }
  }
}

void TfrmMain::TableStarted(int table) {
  if (!RoomTableInRange(table)) return;
  Desk(table).SetBeginPlay(true);
  Desk(table).SetPicture(TablePicture(0));
}

// Takes back what TableStarted set and also removes the border of the own table.
void TfrmMain::TableFree(int table) {
  if (!RoomTableInRange(table)) return;
  TKuoDesk& d = Desk(table);
  d.SetBeginPlay(false);
  d.SetPicture(TablePicture(1));
  d.SetOwnBorder(false);
}

void TfrmMain::SeatClick(TTranBtn& seat) {
  if (seat.State() == 0) RequestSeat(false, seat.State(), seat.Fix(), seat.DeskNumber());
}

// The single way to ask for a seat, used by seat clicks, the menu, the invitation and
// SetOwnValues. `resume` lets a returning player through the started and locked checks, but not
// through the room state, an occupied seat or a request still open.
void TfrmMain::RequestSeat(bool resume, int occupied, int seat, int table) {
  if (!RoomTableInRange(table) || !RoomSeatInRange(seat) || desks_.empty()) return;
  TKuoDesk& d = Desk(table);
  if (d.BeginPlay() && !resume && table != OwnTable()) {
    Box("对不起此桌面已经开始\r请选择旁观或其他桌面", kMbOk | kMbIconInformation, "警告！");
    return;
  }
  // These cases are refused silently; only a started table gets a message.
  if (state_ != kStateRoom || occupied != 0 || (d.Lock() && !resume) || seat_pending_) return;
  invite_->Hide();
  // Blocks further requests until the answer. A refusal, TakeSeat or the end of the connection
  // clears it.
  seat_pending_ = true;
  // Written before the answer, because ReadTableStates recognizes the own player by these values;
  // without them a granted seat would not open the game.
  record_.SetInt(TKuoUserRecord::kTable, table);
  record_.SetInt(TKuoUserRecord::kSeat, seat);
  (void)SendRoomFrame(kRoomType, '1', SeatRequestPayload(table, seat, record_.Int(TKuoUserRecord::kSeatValue), resume));
}

void TfrmMain::SetOwnValues(int32_t games, int32_t total, int32_t last, int32_t table, int32_t seat) {
  record_.SetInt(TKuoUserRecord::kGames, games);
  record_.SetInt(TKuoUserRecord::kTotal, total);
  record_.SetInt(TKuoUserRecord::kLastResult, last);
  record_.SetInt(TKuoUserRecord::kTable, table);
  record_.SetInt(TKuoUserRecord::kSeat, seat);
  // Asks for the recorded seat again. If the server names no valid table, such as -1, RequestSeat
  // returns at its range check and nothing is sent.
  RequestSeat(true, 0, seat, table);
}

void TfrmMain::RedRoomAdd(const std::string& text, int) {
  std::vector<std::string> lines = red_room_->Lines();
  // Checked before the new line is added, so the trim starts at 201 lines. The lines are joined,
  // 150 characters are cut from the front, line breaks included, and the rest is split again; the
  // first line left may therefore begin in the middle.
  if (static_cast<int>(lines.size()) > kChatTrimLines) {
    std::string all;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i) all += '\n';
      all += lines[i];
    }
    all = DropLeadingChars(all, kChatTrimChars);
    lines.clear();
    size_t start = 0;
    // Takes the pieces that end in a line break; the piece after the last one is added below, so a
    // text without breaks still gives one line.
    for (size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1) lines.push_back(all.substr(start, nl - start));
    lines.push_back(all.substr(start));
    red_room_->SetLines(lines);
  }
  std::string line = text;
  const size_t cut = line.find("|\\");
  if (cut != std::string::npos) line.resize(cut);
  red_room_->Append(line);
  // Collects the lines as displayed, independent of the trimming of the memo.
  room_chat_.push_back(line);
}

void TfrmMain::SendRoomChat() {
  const std::string text = ed_message_room_->Text();
  if (text.empty()) return;
  // The input is emptied before sending, and the text is not added to the chat window here.
  ed_message_room_->SetText("");
  (void)SendRoomFrame(kChatType, 'r', RoomChatPayload(text));
}

void TfrmMain::BtnCloseChatClick() {
  chat_on_ = !chat_on_;
  // The caption names what the next click does, not the present state.
  btn_close_chat_->SetCaption(chat_on_ ? "禁聊" : "开聊");
}

void TfrmMain::FindUser(const std::string& user) {
  if (user.empty()) return;
  TListItem* row = UserRow(user);
  if (!row) return;
  list_view_->SetSelected(row);
  (void)list_view_->SetFocus();
  // Scrolls only when the row is out of sight: with top row 10 and 20 visible rows, rows 10 to 29
  // stay where they are.
  if (row->Index() < list_view_->TopIndex() || row->Index() >= list_view_->TopIndex() + list_view_->VisibleRows()) {
    list_view_->SetTopIndex(row->Index());
  }
}

void TfrmMain::FindUserClick() {
  TFindUserForm f(Screen());
  f.SetOwner(this);
  if (f.ShowModal() == kMrOk) FindUser(f.Edit().Text());
}

void TfrmMain::PrivateMessageClick() {
  TListItem* row = list_view_->Selected();
  if (!row) return;
  // Copied before the dialog opens, because the row may be deleted or rebuilt by the time the
  // dialog is closed.
  const std::string target = row->Caption();
  TfrmChat chat(Screen(), target);
  chat.SetOwner(this);
  if (chat.ShowModal() == kMrOk) SendPrivateMessage(target, chat.Message().Text());
}

void TfrmMain::SendPrivateMessage(const std::string& target, const std::string& text) {
  if (target.empty() || text.empty()) return;
  (void)SendRoomFrame(kChatType, 'q', PrivateMessagePayload(target, record_, text));
}

void TfrmMain::InviteClick() {
  TListItem* row = list_view_->Selected();
  // Checks the menu entry's state as well, so the popup handler that disables it also stops a
  // direct call.
  if (!row || !invite_item_->Enabled() || state_ != kStateTable) return;
  (void)SendRoomFrame(kRoomType, 'p', InvitePayload(row->Caption(), OwnTable(), OwnSeat()));
}

// Copies the inviting table onto the desk of the invitation window, so the user sees who sits
// there. It is a snapshot: later changes at the table do not reach it.
void TfrmMain::ShowInvitation(int32_t table, int32_t seat) {
  if (!RoomTableInRange(table) || !RoomSeatInRange(seat) || desks_.empty()) return;
  TKuoDesk& room = Desk(table);
  TKuoDesk& d = invite_->Desk();
  d.ArrangeSeats(game_type_ == 2 ? 3 : 4);
  // The seats' click handlers send this number, so it has to be the real table's.
  d.SetDeskNumber(table);
  d.SetPicture(TablePicture(room.BeginPlay() ? 0 : 1));
  d.NumberLabel().SetCaption(room.NumberText());
  // The inviter's name is taken from the name label at the given seat.
  invite_->CaptionLabel().SetCaption(room.NameLabel(seat).Caption() + "邀请你到第" + std::to_string(table) + "桌打牌");
  // Four seats are enough, since the desk was arranged for three or four.
  for (int i = 0; i < 4; ++i) {
    TTranBtn& from = room.Seat(i);
    TTranBtn& to = d.Seat(i);
    to.SetState(from.State());
    to.Values() = from.Values();
    to.Glyph() = from.Glyph();
    to.SetCaption(from.Caption());
    d.NameLabel(i).SetCaption(room.NameLabel(i).Caption());
    to.Invalidate();
  }
  invite_->Show();
}

// Creates the window on first use and reuses it later, copying the room's table into it each time.
// It needs a valid own table, which TakeSeat sets.
void TfrmMain::ShowGameWindow() {
  const int table = OwnTable();
  if (!RoomTableInRange(table) || host_.GameWindow() == 0) return;
  if (!game_form_) {
    game_form_ = std::make_unique<TKuoGameWindow>(Screen(), host_);
    // Closing the window by its title bar leaves the table, as the game's
    // own leave does: seated without a window, the room could not be left.
    game_form_->SetOnClose([this](TCustomForm&, TCloseAction&) { LeaveGameTable(); });
  }
  auto& w = static_cast<TKuoGameWindow&>(*game_form_);
  TKuoDesk& room = Desk(table);
  TKuoDesk& d = w.Desk();
  d.ArrangeSeats(room.PlayerNumber());
  d.SetDeskNumber(table);
  d.SetPicture(TablePicture(room.BeginPlay() ? 0 : 1));
  d.NumberLabel().SetCaption(room.NumberText());
  for (int i = 0; i < 6; ++i) {
    TTranBtn& to = d.Seat(i);
    to.SetState(room.Seat(i).State());
    to.Values() = room.Seat(i).Values();
    to.Glyph() = room.Seat(i).Glyph();
    d.NameLabel(i).SetCaption(room.NameLabel(i).Caption());
    to.Invalidate();
  }
  w.SetCaption(std::string(GameName(game_type_)) + " - " + room.NumberText());
  w.Note().SetCaption(record_.UserName() + " 已入座");
  // Chooses the view and the window size before the window appears.
  w.UseLibrary(host_.DrawsWindow());
  w.Show();
}

// Reports the leave, with "1" during a game and "0" otherwise, and closes the window. The state
// stays kStateTable until the stand-up frame '3' for the own seat reaches logout. The check of the
// game window keeps a second call from reporting again once it is closed.
void TfrmMain::LeaveGameTable() {
  if (state_ != kStateTable || host_.GameWindow() == 0) return;
  (void)SendRoomFrame(kRoomType, '3', playing_ ? "1" : "0");
  playing_ = false;
  CloseGameWindow();
}

TControl* TfrmMain::GameView() const {
  // Null until the first game window has been created; after that the view exists even while the
  // window is hidden.
  return game_form_ ? &static_cast<TKuoGameWindow&>(*game_form_).View() : nullptr;
}

std::vector<TGameButton> TfrmMain::GameButtons() const {
  return game_form_ ? static_cast<TKuoGameWindow&>(*game_form_).Buttons() : std::vector<TGameButton>{};
}

void TfrmMain::CloseGameWindow() {
  if (host_.GameWindow() != 0) (void)host_.CloseDll();
  // Asked again after closing: if the library still has its window, polling goes on and the form
  // stays visible.
  if (host_.GameWindow() == 0) {
    timer_game_->SetEnabled(false);
    if (game_form_) game_form_->Hide();
  }
}

void TfrmMain::SortUsers(int column) {
  if (column < 0 || column > kColCredit) return;
  sort_column_ = column;
  // Every click on a header reverses the direction, also when it is a different column from the
  // last one.
  sort_descending_ = !sort_descending_;
  SortRows();
}

// Copies the rows, sorts the copies and fills the list again. Attached data and selection are
// carried along by hand, since the rows are created anew.
void TfrmMain::SortRows() {
  struct Row {
    std::string caption;
    std::vector<std::string> sub;
    void* data;
    bool selected;
  };
  std::vector<Row> rows;
  for (int i = 0; i < list_view_->ItemCount(); ++i) {
    TListItem* it = list_view_->Item(i);
    rows.push_back({it->Caption(), it->SubItems(), it->Data(), it->Selected()});
  }
  const int col = sort_column_;
  auto cell = [col](const Row& r) {
    if (col == 0) return r.caption;
    const size_t i = static_cast<size_t>(col - 1);
    return i < r.sub.size() ? r.sub[i] : std::string();
  };
  const bool desc = sort_descending_;
  // Rows that compare equal keep their present order, so sorting by one column and then another
  // keeps the first order within equal values.
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& x, const Row& y) {
    int c;
    if (col == 0) {
      c = x.caption < y.caption ? -1 : (x.caption > y.caption ? 1 : 0);
    } else if (col == kColWealth || col == kColScore) {
      // Compared as numbers, so 9 comes before 10, where text order would put "10" first.
      const int32_t a = CellInt(cell(x)), b = CellInt(cell(y));
      c = a < b ? -1 : (a > b ? 1 : 0);
    } else {
      c = CompareNoCase(cell(x), cell(y));
    }
    // Negating the result for a descending order keeps 0 at 0, so equal rows are still equal, as
    // the sort requires.
    return (desc ? -c : c) < 0;
  });
  list_view_->BeginUpdate();
  list_view_->Clear();
  for (Row& r : rows) {
    TListItem* it = list_view_->AddItem(r.caption, r.sub);
    it->SetData(r.data);
    if (r.selected) it->SetSelected(true);
  }
  list_view_->EndUpdate();
}

}  // namespace qa::cardroom
