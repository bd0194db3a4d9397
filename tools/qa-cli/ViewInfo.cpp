// View kinds "infopanel CODE [--web]" (the stock information panel: tab
// header and three columns, news lists or pages) and "pricetable CODE" (the
// enlarged price-distribution table). --dump of the panel prints the
// header's parts ("icon I X Y", "caption I X Y", "separator I X",
// "hide L T R B"), the columns ("column I L T W H") and one "navigate URL"
// per navigation of the page columns. "messages [--kind 0|1]": the
// information list window over the day store of the channel ("node PATH N"
// per tree node, N its children). "compose [--import FILE] [--send]": the
// window that composes messages for sending, the file's messages queued
// ("row ID STATUS" per row). Both ask the server first, as the program
// does: "messages" the day list of its channel (the local store without a
// server); "compose --send" sends the imported messages and the view shows
// the server's results (without a server: "not connected" on standard
// error, nothing sent).
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Conventions.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/ListView.h"
#include "platform/gfx/TreeView.h"
#include "platform/gfx/WebBrowser.h"
#include "quote/DataProcessing.h"
#include "quote/HqData.h"
#include "quote/MessageManage.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/QuoteSession.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/InfoPanel.h"
#include "views/NewInformationFrm.h"
#include "views/PriceTableView.h"
#include "views/StockMessageListEx.h"
#include "views/StockGraph.h"
#include "views/StockMessageManageFrm.h"

namespace qa::cli {
namespace {

class InfoPanelCliView : public CliView {
 public:
  InfoPanelCliView(ViewBuildContext& ctx, bool web) {
    host_ = std::make_unique<TCompositeStockGraph>();
    host_->PlaceOn(&ctx.form);
    host_->SetAlign(TAlign::kClient);
    host_->SetStyle(ctx.style);
    panel_ = std::make_unique<TStockGraph_GPZX_B>(web, *host_);
  }
  ~InfoPanelCliView() override {
    panel_.reset();
    host_.reset();
  }
  TStockGraph_GPZX_B& Panel() { return *panel_; }

  void Dump(std::ostream& out) const override {
    const TStockGraph_GPZX_BG& header = panel_->Header();
    const TGpzxHeaderLayout l =
        GpzxHeaderLayout(header.Width(), header.Height(), header.HideImage().Width(), header.HideImage().Height());
    for (int i = 0; i < 3; ++i) out << "icon " << i << ' ' << l.icons[i].x << ' ' << l.icons[i].y << '\n';
    for (int i = 0; i < 3; ++i) out << "caption " << i << ' ' << l.captions[i].x << ' ' << l.captions[i].y << '\n';
    for (int i = 0; i < 3; ++i) out << "separator " << i << ' ' << l.separators[i].left << '\n';
    out << "hide " << l.hide.left << ' ' << l.hide.top << ' ' << l.hide.right << ' ' << l.hide.bottom << '\n';
    const TGraphItem_GPZX_MX* columns[] = {&panel_->NewsItem(), &panel_->ReportsItem(), &panel_->ForumItem()};
    for (int i = 0; i < 3; ++i) {
      const TRect& r = columns[i]->View().BoundsRect();
      out << "column " << i << ' ' << r.left << ' ' << r.top << ' ' << r.Width() << ' ' << r.Height() << '\n';
    }
    for (const TGraphItem_GPZX_MX* c : columns) {
      const auto* web = dynamic_cast<const TGraphItem_GPZX_WEB*>(c);
      if (web == nullptr || web->Browser().Fake() == nullptr) continue;
      for (const std::string& url : web->Browser().Fake()->Navigations()) out << "navigate " << url << '\n';
    }
  }

 private:
  std::unique_ptr<TCompositeStockGraph> host_;
  std::unique_ptr<TStockGraph_GPZX_B> panel_;
};

class PriceTableCliView : public CliView {
 public:
  explicit PriceTableCliView(ViewBuildContext& ctx) : view_(&ctx.form) { view_.SetVisible(true); }
  TStockView_FJTJ& View() { return view_; }

 private:
  TStockView_FJTJ view_;
};

class MessageListCliView : public CliView {
 public:
  explicit MessageListCliView(int kind) {
    window_.SetMessageKind(kind);
    window_.Fill(true);
    window_.Show();
  }
  TCustomForm* PictureForm() override { return &window_; }
  void Dump(std::ostream& out) const override {
    for (TTreeNode* n = window_.Tree().Items().GetFirstNode(); n != nullptr; n = n->GetNextSibling()) DumpNode(out, *n, "");
  }

 private:
  static void DumpNode(std::ostream& out, const TTreeNode& node, const std::string& parent) {
    const std::string path = parent.empty() ? node.Text() : parent + "/" + node.Text();
    out << "node " << path << ' ' << node.Count() << '\n';
    for (int i = 0; i < node.Count(); ++i) DumpNode(out, *node.Item(i), path);
  }
  TStockMessageManageFrm window_;
};

class ComposeCliView : public CliView {
 public:
  ComposeCliView() {
    window_.ResetInputs();
    window_.Show();
  }
  TNewInformationFrm& Window() { return window_; }
  TCustomForm* PictureForm() override { return &window_; }
  void Dump(std::ostream& out) const override {
    const TListView& list = window_.List();
    for (int i = 0; i < list.ItemCount(); ++i) {
      const TListItem* item = list.Item(i);
      out << "row " << item->Caption() << ' ' << (item->SubItems().empty() ? "" : item->SubItems().back()) << '\n';
    }
  }

 private:
  TNewInformationFrm window_;
};

// The server's results of the messages PrepareCompose sent, by row id
// (nullopt: nothing was sent).
std::optional<std::vector<std::pair<int32_t, int>>>& ViewInfoSentResults() {
  static std::optional<std::vector<std::pair<int32_t, int>>> results;
  return results;
}

// The import file of compose's arguments ("" when none) and whether --send
// is among them.
std::pair<std::string, bool> ViewInfoComposeArgs(std::span<const std::string> args) {
  std::string import;
  bool send = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--import" && i + 1 < args.size()) {
      import = args[++i];
    } else if (args[i] == "--send") {
      send = true;
    }
  }
  return {import, send};
}

int ViewInfoResultOfStatus(const std::string& status) {
  if (status == "成功") return 0;
  if (status == "失败") return 1;
  if (status == "重复") return kSendResultDuplicate;
  return -1;
}

}  // namespace

void PrepareMessages(CliContext& ctx, std::span<const std::string> args) {
  const int kind = args.size() == 2 && args[1] == "1" ? kMessageChannelHints : kMessageChannelInfo;
  std::vector<RDataRecord_STK_XX> records;
  TDateTime list_date = 0;
  {
    QuietContext quiet(ctx);
    QuoteSession session(quiet.Context());
    if (!session.LogIn()) {
      ctx.err << "qa-cli: no server answered; local data\n";
      return;
    }
    bool listed = false;
    session.Thread().DataProtocols().GPXX().OnList = [&listed](TStockProtocol_SJCL&, bool) { listed = true; };
    session.Ask([&] {
      if (kind == kMessageChannelHints) {
        session.Thread().RequestNewestHints(session.Window());
      } else {
        session.Thread().RequestNewestMessages(session.Window());
      }
    });
    const bool answered = session.WaitFor([&] { return listed; }, QuoteSession::kAnswerTimeoutMs,
                                          "no day list from the server");
    session.Thread().DataProtocols().GPXX().OnList = nullptr;
    if (!answered) return;
    const TStockMessageManage& day = GetDayMessages(kind);
    list_date = day.ListDate();
    for (int i = 0; i < day.Count(); ++i) records.push_back(day.Items(i));
  }
  // The session emptied the stores: the day's messages go back in.
  TStockMessageManage& day = GetDayMessages(kind);
  day.SetListDate(list_date);
  for (const RDataRecord_STK_XX& r : records) (void)day.AddMessage(std::make_unique<RDataRecord_STK_XX>(r));
}

void PrepareCompose(CliContext& ctx, std::span<const std::string> args) {
  ViewInfoSentResults().reset();
  const auto [import, send] = ViewInfoComposeArgs(args);
  if (!send || import.empty()) return;
  QuietContext quiet(ctx);
  QuoteSession session(quiet.Context());
  if (!session.LogIn()) return;  // the view says it is not connected
  std::vector<std::pair<int32_t, int>> results;
  {
    TNewInformationFrm window;
    if (window.ImportFile(import) <= 0) return;  // the view speaks
    window.SetServiceThread(&session.Thread());
    const TListView& list = window.List();
    auto status = [&list](int i) {
      const TListItem* item = list.Item(i);
      return item->SubItems().empty() ? std::string() : item->SubItems().back();
    };
    // Every row answered: the server's result or the guard's "重复".
    auto all_answered = [&] {
      for (int i = 0; i < list.ItemCount(); ++i) {
        if (ViewInfoResultOfStatus(status(i)) < 0) return false;
      }
      return true;
    };
    if (!window.Send()) return;
    (void)session.WaitFor(all_answered, QuoteSession::kAnswerTimeoutMs, "not every message was answered");
    window.SetServiceThread(nullptr);
    for (int i = 0; i < list.ItemCount(); ++i) {
      const int result = ViewInfoResultOfStatus(status(i));
      if (result >= 0) results.emplace_back(conv::StrToIntDef(list.Item(i)->Caption(), 0), result);
    }
  }
  ViewInfoSentResults() = std::move(results);
}

std::unique_ptr<CliView> BuildComposeView(ViewBuildContext& ctx, std::span<const std::string> args, std::string& error) {
  std::string import;
  bool send = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--import" && i + 1 < args.size()) {
      import = args[++i];
    } else if (args[i] == "--send") {
      send = true;
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  auto view = std::make_unique<ComposeCliView>();
  if (!import.empty() && view->Window().ImportFile(import) < 0) {
    error = "nothing imported from " + import;
    return nullptr;
  }
  // The messages went out before the view was made (PrepareCompose); the
  // rows show the answers. Without a server the window's refusal would be
  // a modal box: said on standard error instead.
  if (send) {
    if (const auto& results = ViewInfoSentResults()) {
      for (const auto& [id, result] : *results) view->Window().ShowResult(id, result);
    } else {
      ctx.err << "qa-cli: not connected, nothing sent\n";
    }
  }
  return view;
}

std::unique_ptr<CliView> BuildMessageListView(ViewBuildContext& ctx, std::span<const std::string> args,
                                              std::string& error) {
  (void)ctx;
  int kind = 0;
  if (args.size() == 2 && args[0] == "--kind" && (args[1] == "0" || args[1] == "1")) {
    kind = args[1] == "1" ? 1 : 0;
  } else if (!args.empty()) {
    error = "messages takes only --kind 0|1";
    return nullptr;
  }
  return std::make_unique<MessageListCliView>(kind);
}

std::unique_ptr<CliView> BuildInfoPanelView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error) {
  std::string code;
  bool web = false;
  for (const std::string& a : args) {
    if (a == "--web") {
      web = true;
    } else if (code.empty() && !a.starts_with("--")) {
      code = a;
    } else {
      error = "unknown argument " + a;
      return nullptr;
    }
  }
  if (code.empty()) {
    error = "infopanel wants a stock code";
    return nullptr;
  }
  auto view = std::make_unique<InfoPanelCliView>(ctx, web);
  view->Panel().SetCode(code);
  return view;
}

std::unique_ptr<CliView> BuildPriceTableView(ViewBuildContext& ctx, std::span<const std::string> args,
                                             std::string& error) {
  if (args.size() != 1 || args[0].starts_with("--")) {
    error = "pricetable wants a stock code";
    return nullptr;
  }
  auto view = std::make_unique<PriceTableCliView>(ctx);
  view->View().PrepareTable();
  view->View().SetStockCode(args[0]);
  return view;
}

}  // namespace qa::cli
