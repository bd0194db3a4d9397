// The hooks of the lower layers that the main window answers while it lives:
// they reach its quote thread, its connection controller, its status bar or
// its list. Registered in the constructor, removed in the destructor (each
// only when it is still this window's).
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/MyStocks.h"
#include "app/Shutdown.h"
#include "chart/ChartServices.h"
#include "chart/VolumePanes.h"
#include "core/Log.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Loop.h"
#include "quote/ConnectionController.h"
#include "quote/DywqRecords.h"
#include "quote/GlobalAccessors.h"
#include "quote/ListProtocols.h"
#include "quote/PersonalData.h"
#include "quote/ReplyHooks.h"
#include "quote/RequestCommandSet.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "quote/outside/OtherMarketData.h"

namespace qa::app {

void TMainFrm::RegisterWindowHooks() {
  if (thread_ != nullptr) {
    // The charts: the connection state of this window's line, and the
    // opening-volume panes' request.
    TChartServices services = ChartServices();
    services.QuoteConnected = [this] { return connection_ != nullptr && connection_->Online(); };
    SetChartServices(std::move(services));
    SetOpeningVolumeRequester([this](std::string_view code) {
      const std::string codes[] = {std::string(code)};
      thread_->Protocols().KPL().Request(Handle(), codes);
    });
    // The other-market provider answers on this thread's connection, and
    // the panes' request commands go to it.
    SetOtherMarketServiceThread(thread_);
    command_host_ = std::make_unique<TServiceCommandHost>(*thread_);
    SetRequestCommandHost(command_host_.get());
    // A login without a password asks for it.
    connection_->SetOnPasswordNeeded([this] {
      if (MessageLoop* loop = MessageLoop::Current()) (void)loop->PostMessage(Handle(), kMsgPasswordNeeded);
    });
  }
  TReplyHooks replies = GetReplyHooks();
  replies.save_failed = [this](const std::string& path, const std::string& cause) { ReportSaveFailure(path, cause); };
  SetReplyHooks(std::move(replies));
  TPersonalDataHooks personal = PersonalDataHooks();
  personal.refresh_stock_list = [this] {
    if (list_source_ != 1) return;
    SetStockListFrom(MyStocks());
    if (view_mode_ == kModeList) ShowStockList();
  };
  personal.apply_settings = [this] { RefreshAllViewStyles(); };
  SetPersonalDataHooks(std::move(personal));
}

void TMainFrm::UnregisterWindowHooks() {
  if (thread_ != nullptr) {
    TChartServices services = ChartServices();
    services.QuoteConnected = nullptr;
    SetChartServices(std::move(services));
    SetOpeningVolumeRequester(nullptr);
    if (OtherMarketServiceThread() == thread_) SetOtherMarketServiceThread(nullptr);
    SetRequestCommandHost(nullptr);
    command_host_.reset();
  }
  // The shown-codes answers (RegisterShownCodesHooks) and the tool bars' save
  // go with the window too.
  TReplyHooks replies = GetReplyHooks();
  replies.save_failed = nullptr;
  replies.is_code_shown = nullptr;
  SetReplyHooks(std::move(replies));
  TDywqRangeHooks ranges = DywqRangeHooks();
  ranges.in_shown_list = nullptr;
  SetDywqRangeHooks(std::move(ranges));
  ShutdownHooks().save_tool_bars = nullptr;
  TPersonalDataHooks personal = PersonalDataHooks();
  personal.refresh_stock_list = nullptr;
  personal.apply_settings = nullptr;
  SetPersonalDataHooks(std::move(personal));
}

void TMainFrm::ReportSaveFailure(const std::string& path, const std::string& cause) {
  SetStatusText(3, "下载数据保存失败：" + path + "（" + cause + "）", true);
}

void TMainFrm::AskForPassword() {
  if (!connection_ || !connection_->PasswordNeeded()) return;
  try {
    TConfigFile_Sys& config = GetSysConfig();
    TLoginFrm dialog(Screen(), servers_);
    dialog.SetOwner(this);
    TLoginValues in;
    in.auto_connect = config.GetWLSZ().GetAutoConnect();
    in.disconnect_auto_connect = connection_->DisconnectAutoConnect();
    in.server_name = connection_->CurrentServer();
    in.user_id = config.GetZH().GetUserID();
    dialog.SetValues(in);
    if (dialog.ShowModal() != kMrOk) return;
    const TLoginValues out = dialog.Values();
    if (out.password.empty()) {
      WriteLog("登录密码为空，未登录");
      return;
    }
    config.GetZH().SetUserID(out.user_id);
    config.GetZH().SetPassword(out.password);
    connection_->SetAccount(out.user_id, out.password);
    if (dialog.ChosenServer() != connection_->CurrentServer()) {
      connection_->StartUserConnect(dialog.ChosenServer());
    } else {
      (void)connection_->SupplyPassword(out.password);
    }
  } catch (const std::exception& e) {
    WriteLog(std::string("AskForPassword ") + e.what());
  }
}

}  // namespace qa::app
