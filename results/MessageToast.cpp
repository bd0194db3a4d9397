/*
 * Pops up a short-lived toast for one pushed message, and a modal web page that can be silenced
 * for the rest of the day. A toast passes through ShowMessage, which stores the message and mode,
 * and then DoShow, which builds the text and starts the closing timer. The toast is reached
 * through a bare pointer kept apart from the owning one, because a toast made by the registered
 * factory belongs to that factory's caller. Its destruction handler clears the bare pointer, so a
 * later lookup makes a new form instead of touching a dead one.
 */
#include "results/MessageToast.h"

#include <utility>

#include "app/Forms.h"
#include "app/ListCommands.h"
#include "app/Settings.h"
#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/WebBrowser.h"
#include "quote/GlobalAccessors.h"
#include "results/ResultLaunchers.h"
#include "views/TextListView.h"

namespace qa::results {
namespace toast_detail {

constexpr TColor kToastColor = 8116223;
constexpr TColor kToastTextColor = 6890465;

// Observes only: it can name the toast held by ToastOwned() or one handed out by the registered
// factory, so nothing may be deleted through it.
TNewestStockMessageFrm*& ToastInstance() {
  static TNewestStockMessageFrm* form = nullptr;
  return form;
}
std::unique_ptr<TNewestStockMessageFrm>& ToastOwned() {
  static std::unique_ptr<TNewestStockMessageFrm> form;
  return form;
}
TFrmHXX*& HxxInstance() {
  static TFrmHXX* form = nullptr;
  return form;
}
std::unique_ptr<TFrmHXX>& HxxOwned() {
  static std::unique_ptr<TFrmHXX> form;
  return form;
}

// The stored mark and the check against it both use this text; a changed format would make an
// already stored mark fail to match.
std::string TodayText() { return conv::FormatDateTime("yyyymmdd", Now()); }

TCustomForm* ToastMainOf(const TCustomForm& form) {
  TScreen* screen = form.Screen();
  return screen != nullptr ? screen->MainForm() : nullptr;
}

}  // namespace toast_detail

using namespace toast_detail;

// ---- TNewestStockMessageFrm ----------------------------------------------------------------

TNewestStockMessageFrm::TNewestStockMessageFrm(TScreen* screen) : TForm(screen) {
  SetName("NewestStockMessageFrm");
  SetCaption("最新信息");
  SetBorderStyle(TFormBorderStyle::kSingle);
  SetClientSize(337, 220);
  SetColor(15327482);
  panel_ = &Add<TPanel>();
  panel_->SetName("Panel1");
  panel_->SetBounds(0, 0, 337, 195);
  text_ = std::make_unique<TTextListView>(panel_);

  // The box is ticked before a click handler is attached, so the tick can't reach timer_, which
  // stays null until the end of the constructor, nor write a setting.
  auto box = [this](const char* name, const char* caption, int x) {
    TCheckBox& b = Add<TCheckBox>();
    b.SetName(name);
    b.SetCaption(caption);
    b.SetBounds(x, 199, 76, 18);
    b.SetChecked(true);
    return &b;
  };
  cb_auto_close_ = box("cbAutoClose", "自动关闭", 4);
  cb_auto_show_ = box("cbAutoShow", "自动弹出", 84);
  // Unticking stops the countdown and leaves the toast open; ticking turns the timer back on.
  cb_auto_close_->SetOnClick([this](TControl&) { timer_->SetEnabled(cb_auto_close_->Checked()); });
  // The in-memory setting and the configuration change together, because DoShow reloads the box
  // from the in-memory one.
  cb_auto_show_->SetOnClick([this](TControl&) {
    const bool on = cb_auto_show_->Checked();
    app::MutableGlobalSettings().auto_show_message = on;
    GetSysConfig().GetWLSZ().SetAutoShowMessage(on);
  });
  lbl_message_ = &Add<TLabel>();
  lbl_message_->SetName("lblMessage");
  lbl_message_->SetCaption("消息手机已绑定");
  lbl_message_->SetBounds(4, 201, 120, 14);
  lbl_message_->SetVisible(false);
  Font link;
  link.name = "宋体";
  link.height = 12;
  link.color = 0x800000;  // navy
  auto link_label = [&](const char* name, const char* caption, int x) {
    TLabel& l = Add<TLabel>();
    l.SetName(name);
    l.SetCaption(caption);
    l.SetParentFont(false);
    l.SetFont(link);
    l.SetCursor(kCrHandPoint);
    l.SetBounds(x, 201, 40, 14);
    return &l;
  };
  lbl_all_ = link_label("lblAll", "[全部]", 240);
  lbl_close_ = link_label("lblClose", "[关闭]", 290);
  lbl_all_->SetOnClick([this](TControl&) { lblAllClick(); });
  lbl_close_->SetOnClick([this](TControl&) { lblCloseClick(); });
  timer_ = std::make_unique<TTimer>();
  // Stays off until DoShow, so a toast that was made but not yet shown is not closed by its own
  // timer.
  timer_->SetEnabled(false);
  timer_->SetInterval(10000);
  timer_->SetOnTimer([this] { Close(); });
}

TNewestStockMessageFrm::~TNewestStockMessageFrm() {
  // The list view was built on panel_, so it goes before the form's controls do, and before the
  // handler tells others that the toast is gone.
  text_.reset();
  if (on_destroyed_) on_destroyed_();
}

// The message label sits where the auto-close box is, so just one of them may be visible. Mode 1
// shows the label; every other value gets the two boxes.
void TNewestStockMessageFrm::SetMode(int mode) {
  mode_ = mode;
  if (mode == 1) {
    cb_auto_show_->SetVisible(false);
    cb_auto_close_->SetEnabled(false);
    cb_auto_close_->SetVisible(false);
    lbl_message_->SetVisible(true);
  } else {
    cb_auto_show_->SetVisible(true);
    // A toast after an operation hint may be closed by hand again.
    cb_auto_close_->SetEnabled(true);
    cb_auto_close_->SetVisible(true);
    lbl_message_->SetVisible(false);
  }
}

// Holds one message at most, since the list is cleared first. Mode and message must be set before
// the form shows, because DoShow builds the text from Lines().
void TNewestStockMessageFrm::ShowMessage(const RDataRecord_STK_XX& message, int mode) {
  if (Visible()) return;
  messages_.clear();
  SetMode(mode);
  messages_.push_back(message);
  TScreen* screen = Screen();
  if (screen != nullptr) {
    const TRect work = screen->WorkArea();
    // With a work area ending at 1920 x 1040 and a form of 340 x 250, the corner lands at 1580,
    // 790. Width() and Height() are passed back so that only the position changes.
    SetBounds(work.right - Width(), work.bottom - Height(), Width(), Height());
  }
  // Beside the main window: the toast never takes the keys typed there.
  ShowBesideMain(*this, ToastMainOf(*this), true);
}

std::vector<std::string> TNewestStockMessageFrm::Lines() const {
  std::vector<std::string> out;
  for (const RDataRecord_STK_XX& m : messages_) {
    out.push_back(m.Title);
    // In this format "nn" is the minutes, so a message of five past nine reads "09:05", two
    // spaces, then its source.
    out.push_back(conv::FormatDateTime("hh:nn", m.DateTime) + "  " + m.Source);
    out.push_back(m.Content);
  }
  return out;
}

void TNewestStockMessageFrm::DoShow() {
  TForm::DoShow();
  // The handler is taken off while the box is loaded; otherwise loading the setting could count as
  // a click and write the configuration again.
  cb_auto_show_->SetOnClick(nullptr);
  cb_auto_show_->SetChecked(app::GlobalSettings().auto_show_message);
  cb_auto_show_->SetOnClick([this](TControl&) {
    const bool on = cb_auto_show_->Checked();
    app::MutableGlobalSettings().auto_show_message = on;
    GetSysConfig().GetWLSZ().SetAutoShowMessage(on);
  });
  TTextListView& pane = *text_;
  // The form is reused, so the lines of the previous message must go first.
  pane.Items().Clear();
  pane.SetAlignment(kTextListAlignFill);
  pane.SetScrolling(true);
  pane.TextColor = kToastTextColor;
  pane.SelTextColor = kToastTextColor;
  pane.BackColor = kToastColor;
  pane.SelBackColor = kToastColor;
  pane.ListFont().SetSize(9);
  SetColor(kToastColor);
  panel_->SetColor(kToastColor);
  cb_auto_close_->SetColor(kToastColor);
  const std::vector<std::string> lines = Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    TTextListItem& item = pane.Items().Add(lines[i]);
    // Relies on Lines() giving three entries per message: index 0 is the title, 1 the time and
    // source, 2 the content. Only the content gets alignment 0. A changed line count there must be
    // matched here.
    item.TextAlign = i % 3 == 2 ? 0 : 1;
    if (i % 3 == 0) item.TitleText = lines[i];
  }
  pane.Refit();
  // Switching off and on restarts the full interval, even if the timer was still running.
  timer_->SetEnabled(false);
  timer_->SetEnabled(true);
  // Each showing starts with auto-close on, whatever the user chose for the last message. In mode
  // 1 the box is hidden but the timer runs all the same.
  cb_auto_close_->SetChecked(true);
}

// Stops the countdown however the toast was closed, so that a leftover tick can't call Close()
// again; the next DoShow starts it anew.
TCloseAction TNewestStockMessageFrm::DoClose(TCloseAction action) {
  timer_->SetEnabled(false);
  return TForm::DoClose(action);
}

void TNewestStockMessageFrm::lblCloseClick() { Close(); }

void TNewestStockMessageFrm::lblAllClick() {
  Close();
  // mode_ still holds the kind of the message just closed, which picks the matching list.
  app::ShowMessageList(mode_);
}

TNewestStockMessageFrm& GetNewestStockMessageFrm() {
  TNewestStockMessageFrm*& form = ToastInstance();
  if (form == nullptr) {
    ToastOwned() = std::make_unique<TNewestStockMessageFrm>(TScreen::Current());
    form = ToastOwned().get();
    TNewestStockMessageFrm* self = form;
    // The handler compares with its own form first, so a dying toast can't clear the pointer to
    // another one that has taken its place.
    form->SetOnDestroyed([self] {
      if (ToastInstance() == self) ToastInstance() = nullptr;
    });
  }
  return *form;
}

TNewestStockMessageFrm* NewestStockMessageFrmIfMade() { return ToastInstance(); }

// Destroys only a toast made by GetNewestStockMessageFrm. One owned elsewhere is merely forgotten,
// and the next request makes a new toast.
void FreeNewestStockMessageFrm() {
  ToastOwned().reset();
  ToastInstance() = nullptr;
}

// The factory gives ownership to its caller and keeps just the bare pointer. If a toast is already
// known, the new one does not replace it.
void RegisterMessageToast() {
  app::RegisterFormClass("TNewestStockMessageFrm", [](const std::string&) -> std::unique_ptr<TCustomForm> {
    auto made = std::make_unique<TNewestStockMessageFrm>(TScreen::Current());
    TNewestStockMessageFrm* self = made.get();
    // The start-up's toast is the one the launchers use.
    if (ToastInstance() == nullptr) ToastInstance() = self;
    self->SetOnDestroyed([self] {
      if (ToastInstance() == self) ToastInstance() = nullptr;
    });
    return made;
  });
}

// ---- TFrmHXX -------------------------------------------------------------------------------

TFrmHXX::TFrmHXX(TScreen* screen) : TForm(screen) {
  SetName("FrmHXX");
  SetCaption("好消息");
  SetBorderStyle(TFormBorderStyle::kSingle);
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(569, 434);
  browser_ = &Add<TWebBrowser>();
  browser_->SetName("WebBrowser1");
  browser_->SetBounds(32, 16, 505, 368);
  chk_stop_show_ = &Add<TCheckBox>();
  chk_stop_show_->SetName("chkStopShow");
  chk_stop_show_->SetCaption("当日不再显示该提示");
  chk_stop_show_->SetBounds(32, 400, 180, 18);
  chk_stop_show_->SetOnClick([this](TControl&) { chkStopShowClick(); });
  TButton& close = Add<TButton>();
  close.SetName("btnClose");
  close.SetCaption("关闭");
  // The modal result ends ShowModal, so the button needs no click handler.
  close.SetModalResult(kMrCancel);
  close.SetBounds(462, 396, 75, 25);
}

TFrmHXX::~TFrmHXX() {
  if (on_destroyed_) on_destroyed_();
}

void TFrmHXX::DoShow() {
  TForm::DoShow();
  const std::string site = app::SoftwareSite();
  // Without a site address the window still opens, but no page is loaded and the log tells why.
  if (site.empty()) {
    WriteLog("好消息：未设置网站地址 [Web] SoftwareSite");
    return;
  }
  (void)browser_->Navigate(site + "/show/");
}

void TFrmHXX::chkStopShowClick() {
  // Unticking overwrites today's mark, so the page can be offered again on the same day.
  GetSysConfig().GetXTZT().SetHXX(chk_stop_show_->Checked() ? TodayText() : std::string());
}

TFrmHXX* FrmHXXIfMade() { return HxxInstance(); }

void FreeFrmHXX() {
  HxxOwned().reset();
  HxxInstance() = nullptr;
}

// Only a mark equal to today's text suppresses the page; a mark from an earlier day has no effect,
// so nothing has to reset it at midnight. The call returns after the user has closed the window.
bool ShowGoodNewsPage() {
  if (GetSysConfig().GetXTZT().GetHXX() == TodayText()) return false;
  // The form is kept after closing and used again by the next call, until FreeFrmHXX.
  if (HxxInstance() == nullptr) {
    HxxOwned() = std::make_unique<TFrmHXX>(TScreen::Current());
    HxxInstance() = HxxOwned().get();
  }
  (void)HxxInstance()->ShowModal();
  return true;
}

}  // namespace qa::results
