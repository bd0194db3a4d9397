// The list grids as qa-cli view kinds; each fills the form and shows what
// the program's stores hold (`--dump` the grid's state lines and, for the
// news list, its rows; `--export FILE` the grid's text export):
//   stocklist [--style N] [--date YYYYMMDD]  every stock of the stock list
//                                            in the main list's columns (first
//                                            asked of the server: the market
//                                            day of each kind the style shows)
//   daydata CODE                             the stock's day records (first
//                                            asked of the server, every kind)
//   realtime CODE,...                        the quote list of the codes
//   ranking KIND                             ranking 31 or 60-64 (its first
//                                            page and quotes asked first)
//   ticks CODE                               the stock's trades
//   multisort KIND LIST                      ranking 81-84, list 0-8 (the
//                                            rankings and index quotes
//                                            asked first)
//   news CODE                                the stock's latest news (asked
//                                            first)
#include <algorithm>
#include <charconv>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "core/Globals.h"
#include "core/Observer.h"
#include "core/Stock.h"
#include "core/StockCode.h"
#include "core/StockManager.h"
#include "core/files/DataPaths.h"
#include "core/files/RecordFile.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/gfx/Form.h"
#include "quote/HqData.h"
#include "quote/DataManager.h"
#include "quote/HistoryProtocols.h"
#include "quote/NewsProtocols.h"
#include "quote/RealTimeProtocols.h"
#include "quote/RealTimeData.h"
#include "quote/ReplyHooks.h"
#include "quote/StockListProtocols.h"
#include "quote/StockProtocols.h"
#include "quote/StockServiceThread.h"
#include "tools/qa-cli/QuoteSession.h"
#include "quote/QuoteStores.h"
#include "quote/RankingStores.h"
#include "quote/ReplyCaches.h"
#include "tools/qa-cli/ViewKinds.h"
#include "views/ExchangeDataGrid.h"
#include "views/GridDump.h"
#include "views/GridStyles.h"
#include "views/NewsGrid.h"
#include "views/RealTimeGrid.h"
#include "views/StockDataGrid.h"

namespace qa::cli {
namespace {

// Succeeds only when the whole text is a number within the range of int. After a false result out
// may hold the digits read so far ("12x" leaves 12), so it must not be used then. Negative numbers
// pass; the callers check the range.
bool ParseInt(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// Empty parts are kept: "a,,b" gives "a", "" and "b", and an empty text gives one empty part, so
// the result has at least one entry.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

// The stock of a code text, its local days loaded; null for an unknown code.
TStock* LoadedStock(const std::string& text) {
  const int32_t code = CodeOfText(text);
  TStock* stock = code > 0 ? GetStockManager().FindStockByIntCode(code) : nullptr;
  // With two or more day records the stock is taken as loaded; with none or one its local data are
  // read, under the global data lock that guards them.
  if (stock != nullptr && stock->DayCount() < 2) {
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    (void)stock->LoadAllData();
  }
  return stock;
}

// A grid view: the grid fills the form; dump and export are the grid's.
template <class Grid>
class GridListView : public CliView {
 public:
  // Whatever follows the context goes to the grid's constructor, such as the store a ranking grid
  // reads from; grids that need nothing get no further arguments.
  template <class... Args>
  GridListView(ViewBuildContext& ctx, Args&&... args) : grid_(std::forward<Args>(args)...) {
    grid_.SetParent(&ctx.form);
    grid_.SetAlign(TAlign::kClient);
    grid_.SetStyle(ctx.style);
  }
  Grid& grid() { return grid_; }

  void Dump(std::ostream& out) const override {
    for (const std::string& line : GridDumpLines(grid_)) out << line << '\n';
  }
  bool Export(const std::string& path, std::string& error) override {
    try {
      grid_.SaveToTextFile(path);
      return true;
    } catch (const std::exception& e) {
      error = "cannot write " + path + ": " + e.what();
      return false;
    }
  }

  // Holds the list whose address is given to the grid, so it has to live as long as the grid does.
  // It is declared before grid_ and is therefore destroyed after it. The stocks themselves are not
  // owned here.
  TStockPtrList stocks;

 private:
  Grid grid_;
};

// The news list, which is not built on GridListView: it makes its own lines from the grid's
// messages, and Dump and Export both write these, the export with CR LF line ends.
class NewsView : public CliView {
 public:
  // The grid is a plain control: the form owns it.
  NewsView(ViewBuildContext& ctx, int32_t code) : grid_(ctx.form.Add<TStockGrid_STKZX_X>(4)) {
    grid_.SetAlign(TAlign::kClient);
    grid_.SetVisible(true);
    grid_.SetCode(code);
    grid_.RefreshList();
  }
  void Dump(std::ostream& out) const override {
    const std::vector<std::string> lines = Lines();
    out << "rows " << lines.size() << '\n';
    for (const std::string& line : lines) out << line << '\n';
  }
  bool Export(const std::string& path, std::string& error) override {
    std::ofstream f(path, std::ios::binary);
    for (const std::string& line : Lines()) f << line << "\r\n";
    // Closed before the stream is tested, so that an error which shows up only when the last bytes
    // are flushed is reported too, as is a file that could not be opened.
    f.close();
    if (!f) {
      error = "cannot write " + path;
      return false;
    }
    return true;
  }

 private:
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int r = 0; r < TStockGrid_STKZX_X::kMaxRows; ++r) {
      TNewsMessage m;
      // The first row without a message ends the list; the messages fill the rows from the top.
      if (!grid_.MessageOfRow(r, m)) break;
      lines.push_back(std::to_string(m.Date) + "\t[" + NewsCategoryName(m.Category) + "]\t" + NewsTitleOf(m) + "\t" +
                      std::to_string(m.Id));
    }
    return lines;
  }
  TStockGrid_STKZX_X& grid_;
};

// The kinds of the day list and the main list's columns: bars, mid-term,
// short-term, square/circle, region, high/low of day, week, month.
constexpr int32_t kDayDataKinds[] = {1, 2, 3, 4, 5, 6, 10, 11};

// The day-data kinds the columns of a style need (bars always).
std::vector<int32_t> KindsOfStyle(const TGridHeadRecords& columns) {
  // Indexed by the kind itself, so entry 0 stays unused. One column can need two kinds: column 17
  // sets both 4 and 2, which together with the bars gives the kinds 1, 2 and 4. Kinds 7 to 9 are
  // not asked for by any column.
  bool need[12] = {};
  need[1] = true;
  for (const TGridHeadRecord& r : columns) {
    if (!r.Visable) continue;
    const int k = r.ColIndex;
    if (k == 17 || k == 25) need[4] = true;
    if (k >= 11 && k <= 18) need[2] = true;
    if (k >= 19 && k <= 26) need[3] = true;
    if (k == 3 || (k >= 27 && k <= 29)) need[5] = true;
    if (k == 30 || k == 33) need[6] = true;
    if (k == 31 || k == 34) need[10] = true;
    if (k == 32 || k == 35) need[11] = true;
  }
  std::vector<int32_t> kinds;
  for (int32_t k = 1; k < 12; ++k) {
    if (need[k]) kinds.push_back(k);
  }
  return kinds;
}

// The per-date file names listed in "DownDate.txt".
std::vector<std::string> DownDateLines() {
  std::vector<std::string> lines;
  std::ifstream in(GetDownDateFileName(), std::ios::binary);
  // A missing file gives no lines, just as an empty one does. Line ends are cut and blank lines
  // dropped, so the number of lines is the number of files listed; PrepareStockList relies on that
  // count.
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

// Brings the market day's files in before the grid is built: asks for the kinds the style's
// columns need, waits until that many new files are listed, then loads the days they belong to. It
// works as far as it can: without a server the local data stay as they are, and after a time-out
// the files that did arrive are still loaded.
void PrepareStockList(CliContext& ctx, std::span<const std::string> args) {
  int style = -1, date = 0;
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    // Bad values end the preparation without a word, since BuildStockListGridView checks the same
    // arguments and reports them.
    if (args[i] == "--style" && !ParseInt(args[i + 1], style)) return;
    if (args[i] == "--date" && (!ParseInt(args[i + 1], date) || date < 19900101 || date > 29991231)) return;
  }
  if (ProcessGridStyles() == nullptr) LoadProcessGridStyles(ProgramDir(), nullptr);
  TXMLGridStyleNode node = ProcessGridStyles()->GetStyle(style >= 0 ? style : GridStyleIndex());
  if (!node) return;  // the builder speaks
  const std::vector<int32_t> kinds = KindsOfStyle(node.GetRecords());
  QuietContext quiet(ctx);
  QuoteSession session(quiet.Context());
  if (!session.LogIn()) {
    ctx.err << "qa-cli: no server answered; local data\n";
    return;
  }
  // Each kind's answer is written as the per-date file of its day and listed
  // in "DownDate.txt", as the program's downloads are; the company values
  // go into the stocks.
  const size_t before = DownDateLines().size();
  bool company = false;
  TStockProtocol_F10& f10 = session.Thread().Protocols().F10();
  // The handler refers to a local variable that is destroyed before the session, so it has to be
  // taken off again below, whether or not the answer came.
  f10.SetOnReceived([&company] { company = true; });
  session.Ask([&] {
    // All kinds and the company data go out in one request, because a later Ask would replace this
    // one and a new login would then repeat just a part. Without --date the date sent is 0.
    for (int32_t kind : kinds) session.Thread().Protocols().STKDATA_Day().Request(session.Window(), kind, date, date);
    f10.Request(session.Window());
  });
  (void)session.WaitFor([&] { return DownDateLines().size() >= before + kinds.size(); },
                        QuoteSession::kAnswerTimeoutMs, "not every kind of the market day answered");
  (void)session.WaitFor([&] { return company; }, QuoteSession::kAnswerTimeoutMs, "no company data");
  f10.SetOnReceived(nullptr);
  std::vector<int32_t> dates;
  const std::vector<std::string> lines = DownDateLines();
  // Lines before this index were there at the start; only those added since are looked at. The
  // first eight characters are the day, and as the kinds of one day each add a line, a day is
  // taken once: six new files of one date lead to one load.
  for (size_t i = before; i < lines.size(); ++i) {
    int32_t d = 0;
    if (lines[i].size() >= 8 && ParseInt(lines[i].substr(0, 8), d) && d > 0 &&
        std::find(dates.begin(), dates.end(), d) == dates.end()) {
      dates.push_back(d);
    }
  }
  std::lock_guard<CriticalSection> hold(GlobalDataLock());
  for (int32_t d : dates) GetStockManager().LoadDateHistoryFiles(d);
}

// Asks in two steps, as the quotes can only be requested once the ranking has named its stocks.
// Without a ranking nothing is put into the stores; without some of the quotes the rest is still
// used.
void PrepareRanking(CliContext& ctx, std::span<const std::string> args) {
  int kind = 0;
  if (args.size() != 1 || !ParseInt(args[0], kind) || GetStockUpSortData(kind) == nullptr) return;
  constexpr int32_t kFirstPage = 30;
  int32_t total = 0;
  // These copies stand outside the block below because the session's end frees the stores they are
  // taken from.
  std::vector<TStockData6x> entries;
  std::vector<RRealTimeRecord> quotes;
  {
    QuietContext quiet(ctx);
    QuoteSession session(quiet.Context());
    if (!session.LogIn()) {
      ctx.err << "qa-cli: no server answered; local data\n";
      return;
    }
    // Good only inside this block: after the session has gone the store must be fetched anew, as
    // is done further down.
    TStockUpSortData& store = *GetStockUpSortData(kind);
    session.Ask([&] { session.Thread().Request6XRanking(session.Window(), kind, 0, kFirstPage); });
    // Either sign counts as an answer, so a reply that brings a total but no entries ends the wait
    // as well.
    if (!session.WaitFor([&] { return store.Count() > 0 || store.total_ > 0; }, QuoteSession::kAnswerTimeoutMs,
                         "no ranking from the server")) {
      return;
    }
    total = store.total_;
    std::string codes;
    for (int i = 0; i < store.Count(); ++i) {
      TStockData6x e;
      // Positions without an entry are skipped, so the copied entries close up and go back in
      // without gaps.
      if (!store.GetEntry(i, e)) continue;
      entries.push_back(e);
      codes += FormatCode6(e.code) + "\n";
    }
    // The quotes of the page's stocks.
    session.Ask([&] { session.Thread().RequestRealTime(session.Window(), codes); });
    // Holds when every stock of the page has a quote; with no entries it holds at once and the
    // wait ends immediately.
    auto quoted = [&] {
      for (const TStockData6x& e : entries) {
        if (GetRealTimeData().FindByCode(e.code) == nullptr) return false;
      }
      return true;
    };
    (void)session.WaitFor(quoted, QuoteSession::kAnswerTimeoutMs, "no quotes of the ranking");
    // After a time-out this takes the quotes that did arrive and passes over the others.
    for (const TStockData6x& e : entries) {
      RRealTimeRecord q;
      if (GetRealTimeData().GetRecord(e.code, q)) quotes.push_back(q);
    }
  }
  // The session freed the stores: the answers go back in.
  TStockUpSortData& store = *GetStockUpSortData(kind);
  store.total_ = total;
  // The size is set first, so that the positions filled next exist. total_ keeps the server's
  // figure, which may be larger than the page of at most 30 entries asked for.
  store.SetCount(static_cast<int>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) (void)store.SetEntry(static_cast<int>(i), entries[i]);
  for (const RRealTimeRecord& q : quotes) {
    GetRealTimeData().Update(q, false);
    // A ranked stock that the local list lacks is added under the name its quote carries.
    if (GetStockManager().FindStockByIntCode(q.code) == nullptr) {
      // The name field may be filled to its last byte without a closing zero, so its length is
      // bounded by the field's size. Its text is GBK and is converted before it is stored.
      const std::string name(q.name, strnlen(q.name, sizeof q.name));
      (void)GetStockManager().AddStockByCode(q.code, Trim(GbkToUtf8(name)), 0);
    }
  }
}

// Works like PrepareRanking: copy the answers out while the session lives, then fill the stores
// again. All lists of the kind are fetched, not just the one to be shown, which the builder picks
// later.
void PrepareMultiSort(CliContext& ctx, std::span<const std::string> args) {
  int kind = 0;
  if (args.size() != 2 || !ParseInt(args[0], kind) || GetStockSortData(kind) == nullptr) return;
  // Each item is kept with its position and list, so that it goes back to exactly the place it
  // had, even when empty places lie between.
  std::vector<std::tuple<int, int, TStockSortItem>> items;
  std::vector<RRealTimeRecord> quotes;
  {
    QuietContext quiet(ctx);
    QuoteSession session(quiet.Context());
    if (!session.LogIn()) {
      ctx.err << "qa-cli: no server answered; local data\n";
      return;
    }
    TStockSortData& store = *GetStockSortData(kind);
    bool answered = false;
    TObserver watcher(&store);
    // The store's own update signal marks the answer, so it is noticed whatever the lists hold.
    // The watcher is declared after the flag and the store's session and so goes first, which
    // keeps it from outliving either.
    watcher.on_update_ = [&answered](TObserver*) { answered = true; };
    session.Ask([&] { session.Thread().Protocols().X8().Request(session.Window(), kind); });
    if (!session.WaitFor([&] { return answered; }, QuoteSession::kAnswerTimeoutMs, "no rankings from the server")) {
      return;
    }
    // The indexes the lists compare with.
    std::string indexes;
    for (int32_t index : {490001, 490003, 490046, 399001, 399003, 399006}) indexes += FormatCode6(index) + "\n";
    // This replaces the ranking request, which is answered by now. The quote of 490001 stands for
    // the whole request in the wait below; the copy then takes every quote the store holds at that
    // moment.
    session.Ask([&] { session.Thread().RequestRealTime(session.Window(), indexes); });
    (void)session.WaitFor([&] { return GetRealTimeData().FindByCode(490001) != nullptr; },
                          QuoteSession::kAnswerTimeoutMs, "no index quotes");
    for (int list = 0; list < TStockSortData::kLists; ++list) {
      for (int position = 0; position < TStockSortData::kPositions; ++position) {
        const TStockSortItem item = store.GetEntry(position, list);
        // Code 0 marks an empty place in a list.
        if (item.code != 0) items.emplace_back(position, list, item);
      }
    }
    for (int i = 0; i < GetRealTimeData().Count(); ++i) quotes.push_back(*GetRealTimeData().Items(i));
  }
  // The session freed the stores: the answers go back in.
  TStockSortData& store = *GetStockSortData(kind);
  for (const auto& [position, list, item] : items) store.SetEntry(position, list, item);
  for (const RRealTimeRecord& q : quotes) GetRealTimeData().Update(q, false);
}

// Fetches the stock's messages into the news cache that the view reads. The records are copied out
// before the session ends, and the cache is given its code and contents again afterwards.
void PrepareNews(CliContext& ctx, std::span<const std::string> args) {
  const int32_t code = args.size() == 1 ? CodeOfText(args[0]) : 0;
  if (code <= 0) return;
  constexpr int32_t kNewsKind = 4;  // the stock's own messages: cache 1
  std::vector<RStockInfos_STKZX> records;
  {
    QuietContext quiet(ctx);
    QuoteSession session(quiet.Context());
    if (!session.LogIn()) {
      ctx.err << "qa-cli: no server answered; local data\n";
      return;
    }
    TStockData_STKZX& cache = *DataManager().GetStockData_STKZX(1);
    // The cache is tied to the stock before the question goes out, so that the answer finds it
    // ready.
    cache.SetCode(code);
    session.Ask([&] {
      session.Thread().Protocols().STKZX().Request(session.Window(), code, TStockGrid_STKZX_X::kMaxRows, 0, 0,
                                                   kNewsKind);
    });
    // Only a message in the cache counts as an answer, so for a stock without news this runs into
    // the time-out and the function returns.
    if (!session.WaitFor([&] { return cache.List().Count() > 0; }, QuoteSession::kAnswerTimeoutMs,
                         "no news from the server")) {
      return;
    }
    // Copied by value, since the items belong to a cache that goes away with the session.
    for (int i = 0; i < cache.List().Count(); ++i) records.push_back(*cache.List().Items(i));
  }
  // The session freed the data manager: the messages go back in.
  TStockData_STKZX& cache = *DataManager().GetStockData_STKZX(1);
  // The code comes first and the messages second, the same order as for the cache of the session.
  cache.SetCode(code);
  cache.Update(records);
}

// Asks for every day-data kind of one stock. Unlike the ranking and news preparations it copies
// nothing out and back: the records go straight into the stock of the stock manager, where
// BuildDayDataGridView looks it up.
void PrepareDayData(CliContext& ctx, std::span<const std::string> args) {
  const int32_t code = args.size() == 1 ? CodeOfText(args[0]) : 0;
  if (code <= 0) return;  // the builder speaks
  QuietContext quiet(ctx);
  QuoteSession session(quiet.Context());
  if (!session.LogIn()) {
    ctx.err << "qa-cli: no server answered; local data\n";
    return;
  }
  TStock* stock = GetStockManager().FindStockByIntCode(code);
  // A code missing from the local list is added without a name, so that the answers have a stock
  // to go into.
  if (stock == nullptr) stock = GetStockManager().AddStockByCode(code, "", 0);
  {
    // The local data are read before anything is asked, so the load is over when the first answer
    // comes. The lock is released at the end of this block and is not held while the loop waits.
    std::lock_guard<CriticalSection> hold(GlobalDataLock());
    (void)stock->LoadAllData();
  }
  // The stock counts as shown: its records go into it as they come.
  TReplyHooks hooks;
  // The code is captured by value, so the hook does not depend on this function's variables. It is
  // true for the one stock asked about and false for others.
  hooks.is_code_shown = [code](int32_t c) { return c == code; };
  SetReplyHooks(hooks);
  const std::string code_text = FormatCode6(code);
  session.Ask([&] {
    for (int32_t kind : kDayDataKinds) session.Thread().RequestHistoryData(session.Window(), code_text, kind, 0, 0, 0);
  });
  // Each answer stamps the stock's date range of its kind.
  (void)session.WaitFor(
      [&] {
        // A stamp of 0 means that the kind has none yet; the wait ends when all eight kinds have
        // one.
        for (int32_t kind : kDayDataKinds) {
          if (stock->GetKindStatus(kind).update_time == 0) return false;
        }
        return true;
      },
      QuoteSession::kAnswerTimeoutMs, "not every day-data kind answered");
  // Takes the hook off after an answer and after a time-out alike; the early returns above come
  // before it is set.
  SetReplyHooks({});
}

// Checks the arguments, then fills the main list's grid with all stocks of the stock manager. It
// needs no server and shows the same way whether or not the preparation got an answer.
std::unique_ptr<CliView> BuildStockListGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                                std::string& error) {
  int style = -1, date = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--style" && i + 1 < args.size()) {
      if (!ParseInt(args[++i], style) || style < 0) {
        error = "--style wants a style number, not " + args[i];
        return nullptr;
      }
    } else if (args[i] == "--date" && i + 1 < args.size()) {
      // A range check on the number, not on the calendar: it keeps out values that cannot have the
      // form YYYYMMDD, but not a month 13.
      if (!ParseInt(args[++i], date) || date < 19900101 || date > 29991231) {
        error = "--date wants YYYYMMDD, not " + args[i];
        return nullptr;
      }
    } else {
      error = "unknown argument " + args[i];
      return nullptr;
    }
  }
  // The styles may not be loaded yet, for example when the preparation stopped at a bad argument.
  // They must be there before the next check, as the upper limit is their number: with five styles
  // 0 to 4 are accepted.
  if (ProcessGridStyles() == nullptr) LoadProcessGridStyles(ProgramDir(), nullptr);
  if (style >= ProcessGridStyles()->StyleCount()) {
    error = "--style wants 0 to " + std::to_string(ProcessGridStyles()->StyleCount() - 1);
    return nullptr;
  }
  auto view = std::make_unique<GridListView<TStockColligateGrid>>(ctx);
  // The view keeps plain pointers; the stock manager goes on owning the stocks.
  for (const auto& stock : GetStockManager().Stocks()) view->stocks.push_back(stock.get());
  TStockColligateGrid& grid = view->grid();
  grid.SetIniSection("MainStoctListGrid");
  // A style of -1 means that none was asked for, and the program's current one is taken.
  grid.SetGridStyle(style >= 0 ? style : GridStyleIndex());
  grid.SetStockList(&view->stocks);
  if (date > 0) grid.SetDate(date);
  grid.Redraw();
  return view;
}

std::unique_ptr<CliView> BuildDayDataGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                              std::string& error) {
  if (args.size() != 1) {
    error = "daydata wants one stock code";
    return nullptr;
  }
  // This also reads the local day records when fewer than two are loaded, so the grid has data
  // even if no server answered.
  TStock* stock = LoadedStock(args[0]);
  if (stock == nullptr) {
    error = "unknown stock " + args[0];
    return nullptr;
  }
  auto view = std::make_unique<GridListView<TStockDataGrid>>(ctx);
  view->grid().SetStock(stock);
  view->grid().Redraw();
  return view;
}

std::unique_ptr<CliView> BuildRealTimeGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                               std::string& error) {
  if (args.size() != 1) {
    error = "realtime wants a comma-separated list of codes";
    return nullptr;
  }
  auto view = std::make_unique<GridListView<TStockRealTimeGrid>>(ctx);
  // Spaces around a code are ignored for the lookup. One unknown code rejects the whole list, and
  // the error names it as typed; a code given twice is listed twice.
  for (const std::string& code : SplitCommas(args[0])) {
    TStock* stock = LoadedStock(std::string(Trim(code)));
    if (stock == nullptr) {
      error = "unknown stock " + code;
      return nullptr;
    }
    view->stocks.push_back(stock);
  }
  view->grid().SetIniSection("MainStoctRealTimeListGrid");
  view->grid().SetStockList(&view->stocks);
  return view;
}

std::unique_ptr<CliView> BuildRankingGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                              std::string& error) {
  int kind = 0;
  // One null covers three cases: a wrong number of arguments, a kind that is no number, and a
  // number for which there is no ranking store.
  TStockUpSortData* store = args.size() == 1 && ParseInt(args[0], kind) ? GetStockUpSortData(kind) : nullptr;
  if (store == nullptr) {
    error = "ranking wants a kind: 31 or 60 to 64";
    return nullptr;
  }
  auto view = std::make_unique<GridListView<TRealTimeUpSortGrid>>(ctx, store);
  view->grid().SetRankingKind(kind);
  view->grid().Update();
  return view;
}

std::unique_ptr<CliView> BuildTicksGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                            std::string& error) {
  if (args.size() != 1 || CodeOfText(args[0]) <= 0) {
    error = "ticks wants one stock code";
    return nullptr;
  }
  auto view = std::make_unique<GridListView<TExchangeDataGrid>>(ctx, &GetHqDataStore());
  // The text is turned into the number and back, so the grid gets the code in one fixed form
  // however it was typed. The stock list is not consulted here.
  view->grid().SetCode(FormatCode6(CodeOfText(args[0])));
  return view;
}

std::unique_ptr<CliView> BuildMultiSortGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                                std::string& error) {
  int kind = 0, list = -1;
  TStockSortData* store = args.size() == 2 && ParseInt(args[0], kind) ? GetStockSortData(kind) : nullptr;
  if (store == nullptr || !ParseInt(args[1], list) || list < 0 || list >= TStockSortData::kLists) {
    error = "multisort wants a kind (81 to 84) and a list (0 to 8)";
    return nullptr;
  }
  auto view = std::make_unique<GridListView<TStockMultiSortGrid>>(ctx, store);
  view->grid().IndexMarket = 'Q';
  // The grid's ranking kind is the list within the store here; the kind from the first argument
  // has already served to choose the store.
  view->grid().SetRankingKind(list);
  view->grid().Redraw();
  return view;
}

std::unique_ptr<CliView> BuildNewsGridView(ViewBuildContext& ctx, std::span<const std::string> args,
                                           std::string& error) {
  if (args.size() != 1 || CodeOfText(args[0]) <= 0) {
    error = "news wants one stock code";
    return nullptr;
  }
  // The view fills itself from the news cache on construction, so PrepareNews has to have run
  // before this for fresh messages to show.
  return std::make_unique<NewsView>(ctx, CodeOfText(args[0]));
}

}  // namespace qa::cli
