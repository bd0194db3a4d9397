/*
 * Builds the program's small windows and hooks them into the form list and the shutdown sequence.
 * Constructors create the controls once; the show handlers then read the current settings, stocks
 * or account, so a window opened again has fresh contents. The sync window sends through a
 * TPersonalDataSender and learns of completion by a window message, not by a return value.
 * RegisterSmallWindows has to run before the form list or the shutdown hooks can use these
 * windows, and UnregisterSmallWindows takes them out again.
 */
#include "app/SmallFrms.h"

#include <algorithm>
#include <cstdio>

#include "app/DownloadFrms.h"
#include "app/Forms.h"
#include "app/Globals.h"
#include "app/MyStockFrms.h"
#include "app/OptionFrms.h"
#include "app/QuickMenuFrm.h"
#include "app/Shutdown.h"
#include "app/ShutdownFrms.h"
#include "app/Settings.h"
#include "core/settings/WebSites.h"
#include "core/Log.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/Version.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/LevelSignalShow.h"
#include "core/settings/SyncGroups.h"
#include "core/settings/SystemSections.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/IniFile.h"
#include "platform/Sinks.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/ComCtrls.h"
#include "platform/gfx/Edits.h"
#include "platform/gfx/ImageList.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/WebBrowser.h"
#include "quote/GlobalAccessors.h"
#include "quote/PersonalData.h"
#include "quote/PersonalDataProtocol.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "views/WebView.h"

namespace qa::app {
namespace {

// Shown when [Web] has no "ServicePhone" entry.
constexpr const char* kSmallFrmsDefaultPhone = "400-000-0000";
constexpr const char* kSmallFrmsServicePage = "/rjkf/login.aspx";

TButton& SmallFrmsButton(TWinControl& parent, const char* caption, int x, int y, int w = 75) {
  TButton& b = parent.Add<TButton>();
  b.SetCaption(caption);
  b.SetBounds(x, y, w, 25);
  return b;
}

void SmallFrmsDialog(TForm& form, const char* caption, int w, int h) {
  form.SetCaption(caption);
  form.SetBorderStyle(TFormBorderStyle::kDialog);
  form.SetPosition(TPosition::kScreenCenter);
  form.SetClientSize(w, h);
}

// One file of dir matching mask (letter case ignored), chosen at random;
// "" when none.
std::string SmallFrmsRandomFile(const std::string& dir, std::string_view mask, std::mt19937& random) {
  const std::vector<std::string> names = ListFiles(dir, mask);
  // Returning here also keeps names.size() - 1 from wrapping round to a huge upper bound.
  if (names.empty()) return {};
  std::uniform_int_distribution<size_t> pick(0, names.size() - 1);
  // A single file is taken without drawing a number, so the generator advances only when there is
  // a real choice.
  return JoinPath(dir, names[names.size() == 1 ? 0 : pick(random)]);
}

// Indexed by sync group number: the same index goes to the sender and comes back in the done
// message, so the order must not change on its own.
const char* const kSmallFrmsGroupCaptions[TFrmGXHSJTB::kGroupCount] = {
    "荐股窗口自动弹出状态", "自选股", "自选板块", "系统设置", "技术指标参数设置"};

}  // namespace

std::string ServicePhone() {
  // Read from the settings at each call, so a changed number appears at the next Rebuild.
  return GetSysConfig().IniFile().ReadString("Web", "ServicePhone", kSmallFrmsDefaultPhone);
}

std::string ServiceHost() { return ReadWebSite(GetSysConfig().IniFile(), "ServiceHost"); }

// ---- TFrmXTZT -----------------------------------------------------------------------------

TFrmXTZT::TFrmXTZT(TScreen* screen) : TForm(screen) {
  SmallFrmsDialog(*this, "系统状态", 420, 300);
  pages_ = &Add<TPageControl>();
  pages_->SetBounds(8, 8, 404, 250);
  TTabSheet& page = pages_->AddPage("系统状态");
  list_ = &page.Add<TListView>();
  list_->SetAlign(TAlign::kClient);
  list_->SetShowColumnHeaders(false);
  list_->SetGridLines(true);
  list_->SetRowSelect(true);
  list_->AddColumn("", 70);
  list_->AddColumn("", 300);
  // No picture is added to this list here; it serves for its height, since a list view makes its
  // rows at least as high as its small images, here 18 pixels.
  row_images_ = std::make_unique<TImageList>(1, 18);
  list_->SetSmallImages(row_images_.get());
  TButton& close = SmallFrmsButton(*this, "关  闭", 336, 266);
  close.SetModalResult(kMrCancel);
  close.SetCancel(true);
  // The rows are built at each show rather than in the constructor, so the phone and the account
  // are current.
  SetOnShow([this](TControl&) {
    pages_->SetActivePageIndex(0);
    Rebuild();
  });
}

// row_images_ is a member and is destroyed before the TForm base, so the list is detached first
// and never keeps a pointer to a dead image list.
TFrmXTZT::~TFrmXTZT() { list_->SetSmallImages(nullptr); }

void TFrmXTZT::Rebuild() {
  list_->BeginUpdate();
  list_->Clear();
  // Facts with an empty value get no row.
  auto row = [this](const char* name, const std::string& value) {
    if (!value.empty()) list_->AddItem(name, {value});
  };
  row("软件名称", version::kProductName);
  row("公司名称", version::kCompanyName);
  row("文件名称", version::kInternalName);
  row("文件版本", version::kFileVersion);
  row("官方网站", SoftwareSite());
  // The phone and the account bypass the row helper, so their lines stay visible even when the
  // value is empty.
  list_->AddItem("财富热线", {ServicePhone()});
  list_->AddItem("当前账户", {GetSysConfig().GetZH().GetUserID()});
  list_->EndUpdate();
}

// ---- TLicenseFrm --------------------------------------------------------------------------

TLicenseFrm::TLicenseFrm(TScreen* screen) : TForm(screen) {
  SmallFrmsDialog(*this, "澜岳公司免责声明", 460, 300);
  TLabel& label = Add<TLabel>();
  label.SetCaption("澜岳公司免责声明：");
  label.SetBounds(10, 8, 200, 16);
  memo_ = &Add<TMemo>();
  memo_->SetBounds(10, 28, 440, 200);
  memo_->SetReadOnly(true);
  memo_->SetWordWrap(true);
  memo_->SetLines({
      "    本软件提供的所有信号、指标和提示仅作为投资参考工具，不构成任何投资建议。",
      "    投资者据此作出的任何投资决策及其风险，均由投资者本人承担。",
      "    本软件提供的数据和信息不构成任何交易依据。市场有风险，投资需谨慎。",
  });
  check_ = &Add<TCheckBox>();
  check_->SetCaption("下次启动时不再显示该声明");
  check_->SetBounds(10, 240, 240, 20);
  // Its one button is both Enter and Escape.
  TButton& close = SmallFrmsButton(*this, "关闭", 375, 265);
  close.SetDefault(true);
  close.SetCancel(true);
  close.SetOnClick([this](TControl&) { CloseClicked(); });
  SetOnShow([this](TControl&) {
    // The box is the inverse of the setting: DisplayLicense true, or not stored yet, shows it
    // unticked.
    check_->SetChecked(!GetSysConfig().IniFile().ReadBool("Setting", "DisplayLicense", true));
  });
}

void TLicenseFrm::CloseClicked() {
  // The setting is written here and by no close handler, so only a click on the button, or a key
  // that stands for it, stores the choice.
  GetSysConfig().IniFile().WriteBool("Setting", "DisplayLicense", !check_->Checked());
  // A modal show ends through its result; a form shown without ShowModal has no one waiting for
  // that result and must be closed directly.
  if (Modal()) SetModalResult(kMrOk);
  else Close();
}

void ShowLicenseDialog() {
  TLicenseFrm form;
  (void)form.ShowModal();
}

void ShowLicenseIfWanted() {
  if (GetSysConfig().IniFile().ReadBool("Setting", "DisplayLicense", true)) ShowLicenseDialog();
}

// ---- TFrmExit -----------------------------------------------------------------------------

TFrmExit::TFrmExit(uint32_t seed, TScreen* screen) : TCustomForm(screen), random_(seed) {
  SetBorderStyle(TFormBorderStyle::kNone);
  SetPosition(TPosition::kScreenCenter);
  SetAlphaBlend(true);
  SetAlphaBlendValue(230);
  SetClientSize(500, 300);
  image_ = &Add<TImage>();
  image_->SetAlign(TAlign::kClient);
  image_->SetCenter(true);
  image_->SetStretch(true);
  // The picture is drawn at construction and the sound at show, both from random_, so PictureFile
  // is known before the window appears while SoundFile is still empty.
  picture_ = SmallFrmsRandomFile(JoinPath(JoinPath(ProgramDir(), "Voice"), "ExitLogPic"), "*.JPG", random_);
  if (!picture_.empty()) {
    // An unreadable picture is only logged; the window still appears and closes on time.
    if (image_->Bitmap().LoadFromFile(picture_)) image_->PictureChanged();
    else WriteLog("退出图片不能读取：" + picture_);
  }
  // Kept off until the show handler runs, so the time before the window is shown does not count.
  timer_.SetEnabled(false);
  timer_.SetInterval(kSilentMs);
  timer_.SetOnTimer([this] {
    // Makes the timer one-shot, so it cannot fire a second time while the window is closing.
    timer_.SetEnabled(false);
    if (Modal()) SetModalResult(kMrOk);
    else Close();
  });
  SetOnShow([this](TControl&) {
    sound_ = SmallFrmsRandomFile(JoinPath(ProgramDir(), "Voice"), "jieshuyu*.wav", random_);
    if (!sound_.empty()) SoundPlayer().Play(sound_);
    // The time depends on whether a sound file was found, not on whether it could be played.
    timer_.SetInterval(sound_.empty() ? kSilentMs : kWithSoundMs);
    timer_.SetEnabled(true);
  });
}

void ShowExitPicture() {
  TFrmExit exit_picture;
  (void)exit_picture.ShowModal();
}

// ---- TStockMsgFrm -------------------------------------------------------------------------

TStockMsgFrm::TStockMsgFrm(TScreen* screen) : TForm(screen) {
  SmallFrmsDialog(*this, "股票代码信息", 560, 460);
  list_ = &Add<TListView>();
  list_->SetBounds(8, 8, 544, 380);
  list_->SetRowSelect(true);
  for (const char* c : {"股票ID", "股票代码", "股票名称", "最新价格", "最新日期"}) list_->AddColumn(c, 100);
  summary_ = &Add<TLabel>();
  summary_->SetBounds(8, 398, 450, 16);
  SmallFrmsButton(*this, "关闭", 476, 426).SetModalResult(kMrCancel);
  SetOnShow([this](TControl&) { Fill(); });
}

void TStockMsgFrm::Fill() {
  const TStockManager& manager = GetStockManager();
  int with_data = 0;
  list_->BeginUpdate();
  list_->Clear();
  for (int i = 0; i < manager.Count(); ++i) {
    const TStock* s = manager.Items(i);
    // Empty slots get no row, which is why the total below comes from the list and not from
    // manager.Count().
    if (s == nullptr) continue;
    const std::string code = FormatCode6(s->Code());
    std::vector<std::string> sub{code, s->Name()};
    // A stock without day records keeps only its code and name; the price and date columns stay
    // blank. The test also guards the back() call.
    if (s->DayCount() > 0) {
      const RDataRecord_STK_DAY& day = *s->DayList().back();
      // Closes are held in thousandths: 12340 becomes 12.34.
      sub.push_back(conv::FormatFixed(day.base.close / 1000.0, 2));
      sub.push_back(std::to_string(day.key_date));
      ++with_data;
    }
    // The code serves both as the item's own text, under "股票ID", and as its first sub-item, under
    // "股票代码".
    list_->AddItem(code, std::move(sub));
  }
  list_->EndUpdate();
  const int total = list_->ItemCount();
  // With five slots, one of them null, and three stocks with day records, the line reports 4 in
  // all, 3 with data and 1 without.
  summary_->SetCaption("总共" + std::to_string(total) + "只股票,其中" + std::to_string(with_data) +
                       "只股票有最新数据," + std::to_string(total - with_data) + "只无最新数据.");
}

// ---- TFrmGXHSJTB --------------------------------------------------------------------------

namespace {

// Looks the service thread up at each call instead of keeping a pointer, so the sender can exist
// before the thread does.
class SmallFrmsServiceSender final : public TPersonalDataSender {
 public:
  bool Connected() override {
    TStockServiceThread* thread = ServiceThread();
    return thread != nullptr && thread->IsConnected();
  }
  bool Upload(HWND window, int group) override {
    TStockServiceThread* thread = ServiceThread();
    if (thread == nullptr) return false;
    const size_t size = SyncKindRecordSize(group);
    const std::string records = ExportSyncKind(GetSysConfig(), group);
    // A zero record size must be caught here, before the division below; a group without records
    // sends nothing.
    if (size == 0 || records.empty()) return false;
    // The record count is derived from the byte length: 120 bytes of 40-byte records make 3.
    return thread->Protocols().GXHSJTB().Upload(window, static_cast<uint8_t>(group), size, records.size() / size,
                                                records);
  }
  void Request(HWND window, int group) override {
    // Without a service thread the request is dropped silently, and no done message will follow.
    if (TStockServiceThread* thread = ServiceThread()) thread->Protocols().GXHSJTB().Request(window, group);
  }
};

}  // namespace

TPersonalDataSender& ServicePersonalDataSender() {
  // One shared object without state of its own; being static, it outlives the windows that keep a
  // pointer to it.
  static SmallFrmsServiceSender sender;
  return sender;
}

// The form keeps a plain pointer and does not delete it, so a sender passed in must outlive the
// form.
TFrmGXHSJTB::TFrmGXHSJTB(TPersonalDataSender* sender, TScreen* screen)
    : TForm(screen), sender_(sender != nullptr ? sender : &ServicePersonalDataSender()) {
  SmallFrmsDialog(*this, "个性化数据同步", 420, 300);
  TGroupBox& options = Add<TGroupBox>();
  options.SetCaption("选项");
  options.SetBounds(8, 8, 404, 110);
  for (int g = 0; g < kGroupCount; ++g) {
    groups_[g] = &options.Add<TCheckBox>();
    groups_[g]->SetCaption(kSmallFrmsGroupCaptions[g]);
    // Two columns, filled row by row: group 3 lands at x 202, y 48, and group 4 at x 12, y 74.
    groups_[g]->SetBounds(12 + (g % 2) * 190, 22 + (g / 2) * 26, 180, 20);
  }
  TLabel& hint = Add<TLabel>();
  hint.SetCaption(
      "说明：\r\n     您可以将个性化设置（如自选股、自选板块等）上传到服务器，然后在其它电脑上用同一账号登陆时，从服务器下载"
      "这些设置。");
  hint.SetWordWrap(true);
  hint.SetBounds(8, 126, 404, 60);
  upload_ = &SmallFrmsButton(*this, "上传数据", 90, 200);
  download_ = &SmallFrmsButton(*this, "下载数据", 180, 200);
  TButton& close = SmallFrmsButton(*this, "关    闭", 270, 200);
  close.SetModalResult(kMrCancel);
  close.SetCancel(true);
  status_ = &Add<TStatusBar>();
  status_->AddPanel({}, 200);
  upload_->SetOnClick([this](TControl&) { UploadClicked(); });
  download_->SetOnClick([this](TControl&) { DownloadClicked(); });
  SetOnShow([this](TControl&) {
    for (int g = 0; g < kGroupCount; ++g) groups_[g]->SetChecked(GetSysConfig().GetGXHSJTB().GetGroupEnabled(g));
  });
  SetOnClose([this](TCustomForm&, TCloseAction&) {
    // Ticks are stored when the window closes, not at each click; upload and download read the
    // boxes directly and so follow unsaved changes too.
    for (int g = 0; g < kGroupCount; ++g) GetSysConfig().GetGXHSJTB().SetGroupEnabled(g, groups_[g]->Checked());
  });
}

void TFrmGXHSJTB::UploadClicked() {
  // Without a connection the click does nothing, and the last status text stays.
  if (!sender_->Connected()) return;
  status_->SetPanelText(0, "");
  upload_->SetEnabled(false);
  try {
    for (int g = 0; g < kGroupCount; ++g) {
      // A false result is ignored and the remaining groups are still tried. Handle() names this
      // window as the receiver of the done message.
      if (groups_[g]->Checked()) (void)sender_->Upload(Handle(), g);
    }
  } catch (const std::exception& e) {
    // An exception ends the loop, so later groups are not sent, but it stops here and the button
    // is enabled again below.
    WriteLog(std::string("个性化数据上传出错：") + e.what());
  }
  upload_->SetEnabled(true);
}

void TFrmGXHSJTB::DownloadClicked() {
  if (!sender_->Connected()) return;
  status_->SetPanelText(0, "");
  download_->SetEnabled(false);
  try {
    for (int g = 0; g < kGroupCount; ++g) {
      // This only asks for the data; the result is reported later through WndProc, after the
      // button is already enabled again.
      if (groups_[g]->Checked()) sender_->Request(Handle(), g);
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("个性化数据下载出错：") + e.what());
  }
  download_->SetEnabled(true);
}

int64_t TFrmGXHSJTB::WndProc(Message& m) {
  if (m.msg == kSyncDoneMessage) {
    // The low byte of lparam is the group, so the value is 0 to 255 and only the upper bound needs
    // a check before it indexes the captions.
    const int group = static_cast<int>(m.lparam & 0xFF);
    if ((m.wparam == 1 || m.wparam == 2) && group < kGroupCount) {
      // wparam 1 means downloaded and 2 uploaded: wparam 2 with group 1 shows "自选股上传完成". Groups
      // share this panel, so the last one to finish stays visible.
      status_->SetPanelText(0, std::string(kSmallFrmsGroupCaptions[group]) + (m.wparam == 1 ? "下载完成" : "上传完成"));
    }
    // The message counts as handled even when its values match no case; the status text then stays
    // as it was.
    return 0;
  }
  return TForm::WndProc(m);
}

// ---- TOnlineHelpFrm -----------------------------------------------------------------------

std::string OnlineServiceUrl(const std::string& base, const std::string& user, const std::string& password) {
  std::string url = base + kSmallFrmsServicePage;
  // The account goes only over an encrypted connection.
  if (base.rfind("https://", 0) == 0) {
    // Encoding keeps a character such as & inside a value from splitting the query: the user a&b
    // goes out as a%26b.
    url += "?account=" + EncodeQueryValue(user) + "&password=" + EncodeQueryValue(password);
  }
  return url;
}

namespace {
// Returns a reference to the pointer itself, so that Instance can set it and the destructor can
// clear it.
TOnlineHelpFrm*& SmallFrmsHelpInstance() {
  static TOnlineHelpFrm* instance = nullptr;
  return instance;
}
}  // namespace

TOnlineHelpFrm::TOnlineHelpFrm(TScreen* screen) : TForm(screen) {
  SetCaption("在线客服");
  SetPosition(TPosition::kScreenCenter);
  SetClientSize(800, 600);
  TPanel& bottom = Add<TPanel>();
  bottom.SetAlign(TAlign::kBottom);
  bottom.SetHeight(36);
  TButton& close = SmallFrmsButton(bottom, "关  闭", 712, 5);
  close.SetOnClick([this](TControl&) { Close(); });
  browser_ = &Add<TWebBrowser>();
  browser_->SetAlign(TAlign::kClient);
  browser_->SetOnNavigateComplete([](TWebBrowser& sender, const std::string&) { sender.SetSilent(true); });
  // Refuses the new window a page asks for, so browsing stays in this form.
  browser_->SetOnNewWindow([](TWebBrowser&, const std::string&, bool& cancel) { cancel = true; });
  browser_->SetOnClose([this](TWebBrowser&) { Close(); });
  SetOnShow([this](TControl&) {
    const std::string host = ServiceHost();
    if (host.empty()) {
      // The window still opens, only without a page, and the log says which setting is absent.
      WriteLog("在线服务：[Web] ServiceHost 未设置");
      return;
    }
    const TConfigItem_ZH& account = GetSysConfig().GetZH();
    // The address may carry the password: never logged.
    (void)browser_->Navigate(OnlineServiceUrl(host, account.GetUserID(), account.GetPassword()));
  });
  // Leaves the service page at close, since the form object can live on for another show; the show
  // handler then loads the address again with the account of that moment.
  SetOnClose([this](TCustomForm&, TCloseAction&) { (void)browser_->Navigate("about:blank"); });
}

TOnlineHelpFrm::~TOnlineHelpFrm() {
  // Forms made through the form list are not the single instance, so destroying one of them must
  // leave the pointer alone.
  if (SmallFrmsHelpInstance() == this) SmallFrmsHelpInstance() = nullptr;
}

TOnlineHelpFrm& TOnlineHelpFrm::Instance() {
  // Created on first use and without a lock, which relies on all calls coming from the GUI thread.
  if (SmallFrmsHelpInstance() == nullptr) SmallFrmsHelpInstance() = new TOnlineHelpFrm();
  return *SmallFrmsHelpInstance();
}

// Deleting null does nothing, so a call without an instance is harmless; otherwise the destructor
// clears the pointer and a later Instance() builds a new form.
void TOnlineHelpFrm::Free() { delete SmallFrmsHelpInstance(); }

// ---- registration -------------------------------------------------------------------------

void RegisterSmallWindows() {
  RegisterMyStockForms();
  RegisterDownloadForms();
  RegisterOptionForms();
  RegisterQuickMenuForm();
  RegisterFormClass("TFrmXTZT", [](const std::string&) { return std::make_unique<TFrmXTZT>(); });
  RegisterFormClass("TLicenseFrm", [](const std::string&) { return std::make_unique<TLicenseFrm>(); });
  RegisterFormClass("TFrmExit", [](const std::string&) { return std::make_unique<TFrmExit>(); });
  RegisterFormClass("TStockMsgFrm", [](const std::string&) { return std::make_unique<TStockMsgFrm>(); });
  RegisterFormClass("TFrmGXHSJTB", [](const std::string&) { return std::make_unique<TFrmGXHSJTB>(); });
  // This makes a separate form owned by the caller, not the one Instance() returns.
  RegisterFormClass("TOnlineHelpFrm", [](const std::string&) { return std::make_unique<TOnlineHelpFrm>(); });
  TShutdownHooks& hooks = ShutdownHooks();
  hooks.show_wait_window = [] {
    // save_thread_busy is read when the hook runs, so it may be set after this registration.
    TfrmInfo_DS wait(ShutdownHooks().save_thread_busy);
    (void)wait.WaitIfBusy();
  };
  hooks.show_exit_picture = [] { ShowExitPicture(); };
  // The visibility chosen in the level dialog holds from one run to the next.
  LoadLevelSignalShowFlags(GetHLConfig());
}

void UnregisterSmallWindows() {
  UnregisterMyStockForms();
  UnregisterDownloadForms();
  UnregisterOptionForms();
  UnregisterQuickMenuForm();
  for (const char* n : {"TFrmXTZT", "TLicenseFrm", "TFrmExit", "TStockMsgFrm", "TFrmGXHSJTB", "TOnlineHelpFrm"}) {
    UnregisterFormClass(n);
  }
  TShutdownHooks& hooks = ShutdownHooks();
  // Cleared so that a shutdown after this point no longer opens these windows.
  hooks.show_wait_window = nullptr;
  hooks.show_exit_picture = nullptr;
  // The instance comes from a plain new and belongs to no form list entry, so it has to be deleted
  // explicitly.
  TOnlineHelpFrm::Free();
  TFrmPLCZ::Free();
}

}  // namespace qa::app
