// Personal data: building each exchange kind from the program's state,
// applying received records back, and the frame-210 handler's bodies and
// deliveries.
#include "quote/PersonalData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Stock.h"
#include "core/StockManager.h"
#include "core/StockPlate.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "quote/GlobalAccessors.h"
#include "quote/PersonalDataProtocol.h"
#include "quote/StockProtocols.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/ReplyTestKit.h"

namespace qa {
namespace {

using test::Le16;
using test::LeI32;

// The hooks replace the program's own my-stock list and settings actions with members of this
// fixture, so a test sees both the resulting list and how often, or in which order, the import
// functions called out.
class PersonalDataTest : public test::ReplyFixture {
 protected:
  void SetUp() override {
    // Only these three codes are known stocks; the import test relies on 999999 not being among
    // them.
    for (int32_t code : {600000, 600001, 2}) GetStockManager().AddStockByCode(code, "", 0);
    TPersonalDataHooks h;
    h.my_stocks = [this] { return list_; };
    h.set_my_stocks = [this](const std::vector<TStock*>& s) {
      list_ = s;
      ++sets_;
    };
    // Counts the call and reports success, since the incremented counter is above zero.
    h.save_my_stocks = [this] { return ++saves_ > 0; };
    h.refresh_stock_list = [this] { ++refreshes_; };
    // The settings hooks append to one string, so a test can check their order as well as the fact
    // that they ran.
    h.reload_setting_values = [this] { calls_ += "reload "; };
    h.apply_settings = [this] { calls_ += "apply "; };
    h.load_indicator_params = [this](TConfigFile_XM&) { calls_ += "params "; };
    SetPersonalDataHooks(std::move(h));
  }
  void TearDown() override {
    // The hooks capture this, so they must be gone before the fixture is destroyed.
    SetPersonalDataHooks({});
    FreeStockPlateManager();
  }
  static TStock* Stock(int32_t code) { return GetStockManager().FindStockByIntCode(code); }

  std::vector<TStock*> list_;
  int sets_ = 0, saves_ = 0, refreshes_ = 0;
  std::string calls_;
};

TEST_F(PersonalDataTest, AutoShowSwitchesTravelByName) {
  TConfigItem_ZDXS& zdxs = GetSysConfig().GetZDXS();
  const std::vector<std::string>& names = AutoShowNames();
  // Guards the fixed indexes below, up to names[11], the first signal name.
  ASSERT_GT(names.size(), 11u);
  EXPECT_EQ(names[0], "FXTS");
  EXPECT_EQ(names[7], "QSSS");
  EXPECT_EQ(names[10], "SZXM");
  std::vector<RDataRecords_GXHSJTB_ZDXS> out;
  ExportAutoShowFlags(zdxs, out);
  ASSERT_EQ(out.size(), names.size());
  EXPECT_EQ(AutoShowRecordName(out[2]), "KPL");
  EXPECT_EQ(out[2].flag, 1);  // default on

  // "KPL" off, "QSSS" (the QSGTJ switch) off, the first signal name on, an
  // unknown name and a later duplicate change nothing.
  const std::string signal = names[11];
  const std::vector<RDataRecords_GXHSJTB_ZDXS> in = {
      MakeAutoShowRecord("KPL", false), MakeAutoShowRecord("QSSS", false), MakeAutoShowRecord("NOPE", false),
      MakeAutoShowRecord(signal, true), MakeAutoShowRecord("KPL", true)};
  // The switch has to start off, otherwise finding it on after the import would prove nothing.
  EXPECT_FALSE(zdxs.GetOfSignal(*SignalTypeOfCode(signal)));
  ImportAutoShowFlags(zdxs, in);
  EXPECT_FALSE(zdxs.GetKPL());
  EXPECT_FALSE(zdxs.GetQSGTJ());
  // A name that the received records do not mention keeps its value.
  EXPECT_TRUE(zdxs.GetFXTS());
  EXPECT_TRUE(zdxs.GetOfSignal(*SignalTypeOfCode(signal)));
  ImportAutoShowFlags(zdxs, {});
  EXPECT_FALSE(zdxs.GetKPL());
}

TEST_F(PersonalDataTest, MyStockImportKeepsKnownCodesInOrder) {
  list_ = {Stock(2)};
  ImportMyStockCodes({});
  EXPECT_EQ(sets_, 0);  // an empty array leaves the list alone
  const std::vector<RDataRecords_GXHSJTB_ZXG> codes = {{600001}, {999999}, {600000}};
  ImportMyStockCodes(codes);
  // The unknown 999999 is skipped without leaving a gap, and the received order is kept, not the
  // numeric one.
  EXPECT_EQ(list_, (std::vector<TStock*>{Stock(600001), Stock(600000)}));
  // One save and one refresh cover the whole import. The empty import before it added none, as the
  // counters were never reset.
  EXPECT_EQ(saves_, 1);
  EXPECT_EQ(refreshes_, 1);
  std::vector<RDataRecords_GXHSJTB_ZXG> back;
  ExportMyStockCodes(back);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].code, 600001);
  EXPECT_TRUE(IsMyStock(Stock(600000)));
  // Stock 2 was in the list at the start, so the import replaces the list instead of merging into
  // it.
  EXPECT_FALSE(IsMyStock(Stock(2)));
}

TEST_F(PersonalDataTest, UserPlatesSkipBlankNamesAndNonNumericCodes) {
  TUserStockPlate& plates = GetStockPlateManager().UserPlates();
  TStockKindInfos entries(4);
  entries[0].levels[0] = "自选一";
  entries[0].code = "600000";
  entries[1].levels[0] = "   ";
  entries[1].code = "600001";
  entries[2].levels[0] = "自选一";
  entries[2].code = "abc";
  entries[3].levels[0] = " 自选二 ";
  entries[3].code = "000002";
  ASSERT_TRUE(plates.Assign(entries));
  std::vector<RDataRecords_GXHSJTB_ZXBK> out;
  ExportUserPlates(plates, out);
  // The second entry falls out for its blank name and the third for its code "abc", which leaves
  // the first and the last.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(UserPlateRecordName(out[0]), "自选一");
  EXPECT_EQ(out[0].code, 600000);
  // The blanks around the name are trimmed on export.
  EXPECT_EQ(UserPlateRecordName(out[1]), "自选二");
  EXPECT_EQ(out[1].code, 2);

  ASSERT_TRUE(ImportUserPlates(plates, std::vector<RDataRecords_GXHSJTB_ZXBK>{MakeUserPlateRecord(1, "新板块")}));
  // The import replaces the earlier plates; none of the four entries survives.
  ASSERT_EQ(plates.Entries().size(), 1u);
  EXPECT_EQ(plates.Entries()[0].levels[0], "新板块");
  // Codes travel as integers and lose their leading zeros, so the import pads 1 back to six
  // digits.
  EXPECT_EQ(plates.Entries()[0].code, "000001");
}

TEST_F(PersonalDataTest, SettingGroupsImportThenReloadAndApply) {
  TSyncRecords a, b;
  ExportSettingGroupA(GetSysConfig(), a);
  ExportSettingGroupB(GetSysConfig(), b);
  EXPECT_FALSE(a.empty());
  EXPECT_FALSE(b.empty());
  // The records are the ones just exported, so the hooks run even when no value differs. Group A
  // reloads the setting values before applying them, whereas group B loads the indicator
  // parameters first.
  ImportSettingGroupA(GetSysConfig(), a);
  EXPECT_EQ(calls_, "reload apply ");
  calls_.clear();
  ImportSettingGroupB(GetSysConfig(), b);
  EXPECT_EQ(calls_, "params apply ");
}

// Five little-endian 16-bit fields, ten bytes in all. The last one, ext, is the number of extra
// bytes between this header and the records.
std::string Header(uint16_t version, uint16_t mode, uint16_t count, uint16_t size, uint16_t ext) {
  return Le16(version) + Le16(mode) + Le16(count) + Le16(size) + Le16(ext);
}

TEST_F(PersonalDataTest, UploadAndRequestBodies) {
  host_.connected = true;
  TStockProtocol_GXHSJTB& h = Registry().GXHSJTB();
  const std::vector<RDataRecords_GXHSJTB_ZXG> codes = {{600000}, {600001}, {2}};
  EXPECT_TRUE(h.UploadZXG(main_window_, codes));
  host_.RunQueue();
  // The single extra byte is the kind. The body is 10 + 1 + 3 * 4 = 23 bytes long.
  EXPECT_EQ(host_.sent, test::EncodeFrame(210, Header(1, 2, 3, 4, 1) + std::string(1, '\1') + LeI32(600000) +
                                                   LeI32(600001) + LeI32(2)));
  host_.sent.clear();
  EXPECT_FALSE(h.UploadZXG(main_window_, {}));  // nothing for an empty list
  // Refused although the list holds one record, so the emptiness of the list is not the only
  // condition.
  EXPECT_FALSE(h.UploadSettings(main_window_, 2, TSyncRecords(1)));
  host_.RunQueue();
  EXPECT_TRUE(host_.sent.empty());
  h.Request(main_window_, 3);
  host_.RunQueue();
  // The explicit length 2 keeps the zero byte after the kind; without it the string would end at
  // that zero.
  EXPECT_EQ(host_.sent, test::EncodeFrame(210, Header(1, 1, 0, 0, 2) + std::string("\3\0", 2)));
}

TEST_F(PersonalDataTest, AnswersApplyTheirKindAndAlwaysNotify) {
  TStockProtocol_GXHSJTB& h = Registry().GXHSJTB();
  h.SetRequesterWindow(main_window_);
  const std::string codes = LeI32(600001) + LeI32(2);
  // The notification carries the mode in wparam and the kind in lparam. Records may be wider than
  // the four-byte code, and the surplus, here "xx", is skipped; a size of 3 cannot hold a code, so
  // the list stays untouched.
  struct Case {
    const char* what;
    std::string body;
    int sets;  // my-stock list replaced
    int64_t wparam, lparam;
  } cases[] = {
      {"kind 1 answer", Header(1, 1, 2, 4, 1) + "\1" + codes, 1, 1, 1},
      {"records wider than the kind's", Header(1, 1, 1, 6, 1) + "\1" + LeI32(600000) + "xx", 1, 1, 1},
      {"record size 3: an empty list", Header(1, 1, 2, 3, 1) + "\1" + std::string(6, '\0'), 0, 1, 1},
      {"answer without records", Header(1, 1, 0, 4, 1) + "\1", 0, 1, 1},
      {"upload answer, mode 2", Header(1, 2, 2, 4, 1) + "\1" + codes, 0, 2, 1},
      {"kind above 4", Header(1, 1, 2, 4, 1) + "\7" + codes, 0, 1, 7},
  };
  for (const Case& c : cases) {
    sets_ = 0;
    posted_.clear();
    // The handler accepts the body in each of these cases, even when it applies nothing, so the
    // outcome shows only in sets_ and the message.
    ASSERT_TRUE(h.OfferBody(Bytes(c.body))) << c.what;
    EXPECT_EQ(sets_, c.sets) << c.what;
    const auto got = MessagesOf(1712);
    ASSERT_EQ(got.size(), 1u) << c.what;
    EXPECT_EQ(got[0].window, main_window_);
    EXPECT_EQ(got[0].wparam, c.wparam) << c.what;
    EXPECT_EQ(got[0].lparam, c.lparam) << c.what;
  }
  // Version 0 is dropped without a message.
  posted_.clear();
  (void)h.OfferBody(Bytes(Header(0, 1, 2, 4, 1) + "\1" + codes));
  EXPECT_TRUE(MessagesOf(1712).empty());
}

}  // namespace
}  // namespace qa
