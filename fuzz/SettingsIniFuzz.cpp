// Fuzzes the main settings file: arbitrary bytes as "QaStock.ini" of the
// program folder, then every reader of its sections runs as the program runs
// them: each section made (the cached keys), the start-up parameters and
// colours, both exchange groups (as the personal-data upload reads them), the
// indicator and line tables, lists and pane layouts, the account, the SMS
// gateway, the web sites and the tool-strip layout. Crashes, sanitizer
// reports and escaping exceptions are findings.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/TelMessage.h"
#include "core/IndicatorBlocks.h"
#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/CoolBarLayout.h"
#include "core/settings/IndicatorSections.h"
#include "core/settings/LineSections.h"
#include "core/settings/SettingsGroups.h"
#include "core/settings/SignalSections.h"
#include "core/settings/StartupParams.h"
#include "core/settings/SyncGroups.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "core/settings/WebSites.h"
#include "fuzz/FuzzFolder.h"
#include "platform/IniFile.h"
#include "platform/Loop.h"
#include "quote/GlobalAccessors.h"

namespace {

// A tool strip of named bands, as the main window's cool bars are.
class FakeBands final : public qa::ICoolBandList {
 public:
  // Five bands in a fixed order, the last with an empty name, so a layout lookup by name also
  // meets a band that has none. Each starts unbroken, visible and 100 wide.
  FakeBands() {
    for (const char* name : {"ToolBar1", "ToolBar2", "PeriodBar", "IndexBar", ""}) bands_.push_back({name});
  }
  int BandCount() const override { return static_cast<int>(bands_.size()); }
  // The accessors index with at(), so a band number outside the list, negative ones included,
  // throws std::out_of_range. Nothing here catches it, so it ends the run as a finding instead of
  // reading stray memory.
  std::string ControlName(int b) const override { return bands_.at(b).name; }
  bool Break(int b) const override { return bands_.at(b).brk; }
  void SetBreak(int b, bool on) override { bands_.at(b).brk = on; }
  int Width(int b) const override { return bands_.at(b).width; }
  void SetWidth(int b, int px) override { bands_.at(b).width = px; }
  bool Visible(int b) const override { return bands_.at(b).visible; }
  void SetVisible(int b, bool on) override { bands_.at(b).visible = on; }
  // Takes the band out before putting it back, so `to` is its index in the finished list: moving 0
  // to 2 in A B C D E gives B C A D E. The copy comes first because the erase destroys the
  // element. `to` must lie in 0 to BandCount() - 1; only `from` is checked.
  void MoveBand(int from, int to) override {
    Band band = bands_.at(from);
    bands_.erase(bands_.begin() + from);
    bands_.insert(bands_.begin() + to, band);
  }

 private:
  struct Band {
    std::string name;
    bool brk = false;
    int width = 100;
    bool visible = true;
  };
  std::vector<Band> bands_;
};

// Includes both ends of the uint8_t range, 0 and 255.
constexpr uint8_t kSignalKinds[] = {0, 1, 2, 47, 77, 155, 156, 255};

// The values are dropped: making each section and parsing its keys is the test. Where a getter
// takes an index, the loops start at -1 or run to a fixed bound, whatever the file holds.
void ReadSections(qa::TConfigFile_Sys& sys) {
  (void)sys.GetSJBB().GetStockF10DataVersion();
  (void)sys.GetSJBB().GetHighLowDataVersion();
  (void)sys.GetXTZT().GetHXX();
  (void)sys.GetXTZT().GetSTKZX();
  (void)sys.GetQT().GetGPDMXZRQ();
  (void)sys.GetZDX().GetTSMG();
  (void)sys.GetSJGXSZ().GetGPSJXZ();
  (void)sys.GetZH().GetUserID();
  (void)sys.GetZH().GetPassword();
  (void)sys.GetWLSZ().GetDisconnectAutoConnect();
  (void)sys.GetMNSJ().GetEntries(false);
  (void)sys.GetMNSJ().GetEntries(true);
  (void)sys.GetDYWQ_GLTJ().GetCalcDate();
  (void)sys.GetDYWQ_GLTJ().GetCalcThread();
  // Inclusive at the top, so both -1 and the count itself are passed.
  for (int group = -1; group <= qa::kSyncGroupCount; ++group) (void)sys.GetGXHSJTB().GetGroupEnabled(group);
  for (uint8_t kind : {'d', 'e', 'f', 'g', 'h', 'j', 's', 'z'}) (void)sys.GetJSZT().GetTaskState(kind);

  (void)sys.GetCJJ().GetLines();
  (void)sys.GetCJL().GetLines();
  (void)sys.GetZWX().GetLines();
  (void)sys.GetQKX().GetLines();
  (void)sys.GetRSI_TEST();
  (void)sys.GetZWX_TEST();
  (void)sys.GetZWX_ZDY_DLYSS().GetDays();
  for (int i = -1; i <= 24; ++i) (void)sys.GetJHJJ().GetLineColor(i);
  (void)sys.GetCYZBSZ().GetList();
  for (int n = -1; n <= 8; ++n) (void)sys.GetFYSZ().GetRsiColor(n);
  for (int i = -1; i <= 16; ++i) (void)sys.GetDYWQ_XHYS().GetExtraColor(i);
  (void)sys.GetKXSZ().GetCustomPeriod();
  (void)sys.GetBGSZ().GetGridSelectBackColor();
  (void)sys.GetWGSZ().GetTitleColor_ZXG();
  for (int n = -1; n <= 8; ++n) {
    (void)sys.GetFXST().LoadPaneLayout(n);
    (void)sys.GetDGTL().LoadPaneLayout(n);
  }
  (void)sys.GetFXST().GetViewType();
  (void)sys.GetDGTL().GetViewType();
  (void)sys.GetHQMX().GetLeft();
  (void)sys.GetZNJG_XFC().GetPosition();
  for (int n = -1; n <= 5; ++n) (void)sys.GetGPDB().GetStockCode(n);
  (void)sys.GetGJL().GetJHJN();
  // Samples the range in steps of 13 (-1, 12, 25 and so on) to keep each input quick; the upper
  // bound itself is hit only if a step lands on it.
  for (int kind = -1; kind <= qa::kSignalKindCount + 1; kind += 13) (void)sys.GetZDXS().GetOfSignal(kind);
  (void)sys.GetDRFS().GetDays();
  (void)sys.GetKXS().GetKLineNumber();
  (void)sys.GetYGTGTX();
  // Fourteen indexes, -1, 4, 9 up to exactly 64.
  for (int i = -1; i <= 64; i += 5) {
    (void)sys.GetDYWQ_XX().GetSwitch(i);
    (void)sys.GetDYWQ_LSAN().GetSwitch(i);
  }
  (void)sys.GetDYWQ_GDDRQ().GetColors();
  (void)sys.GetSSXH_JG().GetFlags(-1);
  (void)sys.GetSSXH_JG().GetFlags(300);
  (void)sys.GetXYJG().LoadList();
  (void)sys.GetXYJG_SY().LoadList();
  (void)sys.GetZWXXGA().LoadList();
  for (uint8_t kind : kSignalKinds) {
    (void)sys.GetDYWQ_ZB_LZ(kind).GetCalcTypes();
    (void)sys.GetXYJGOfSignal(kind).LoadList();
  }
  // 3 kinds by 12 lines, 36 reads per input.
  for (int kind = 0; kind < 3; ++kind) {
    for (int line = 0; line <= 11; ++line) (void)sys.GetAverageLineSearchDays(kind, line);
  }
}

}  // namespace

// An empty input is not turned away: it leaves an empty settings file, so the readers run with no
// key present.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static qa::MessageLoop* loop = new qa::MessageLoop();  // the GUI thread's: made once
  (void)loop;
  // Comes first: it also makes the folder and sets it as the program folder on the first input,
  // and removes what the last input's run wrote.
  qa::fuzz::ClearProgramFolder();
  (void)qa::fuzz::WriteProgramFile("QaStock.ini", data, size);

  // Fetched only once the file is written, so the settings come from this input's bytes.
  qa::TConfigFile_Sys& sys = qa::GetSysConfig();
  ReadSections(sys);
  // Both records start value-initialized and are then filled in turn by the four loaders below, so
  // a later loader works on what the earlier ones left.
  auto zbcs = std::make_unique<qa::RDataRecord_ZBCS>();
  auto xhcs = std::make_unique<qa::RDataRecord_XHCS>();
  qa::LoadStartupParams(sys, *zbcs, *xhcs);
  qa::LoadIndicatorParams(sys, *zbcs);
  qa::LoadSignalParams(sys, *xhcs);
  (void)sys.GetWLSZ().GetAutoConnect();
  (void)sys.GetWLSZ().GetIsAutoOpenWebPage();
  (void)sys.GetWLSZ().GetAutoShowMessage();
  qa::LoadColors(sys, *zbcs, *xhcs);
  // A new record set for each group, so nothing exported for the first is still there for the
  // second.
  for (int group : {qa::kSyncGroupXTSZ, qa::kSyncGroupJSZB}) {
    qa::TSyncRecords records;
    (void)qa::ExportSettingsGroup(sys, group, records);
  }
  (void)qa::app::ReadSmsGateway(&sys.IniFile()).Url();
  for (const char* key : {"F10Host", "StockPoolHost", "NewsHost", "ForumHost", "ArticleHost", "SoftwareSite",
                          "ServiceHost", "HomePage", "CustomSite"}) {
    (void)qa::ReadWebSite(sys.IniFile(), key);
  }
  // Built anew for each input, so moves and widths applied from one file do not carry over to the
  // next.
  FakeBands bands;
  qa::LoadCoolBarLayout(sys, "CoolBar", bands);
  // Must follow the last use of `sys`, which refers to the shared settings object; freeing it here
  // lets the next input start from its own file.
  qa::FreeGlobalConfigs();
  (void)qa::ProcessMessages();
  return 0;
}
