/*
 * Checks the setting records of the exchange: 90 bytes apiece, made of a section, a key and a
 * value of 30 bytes, in GBK and zero-filled. The tests add typed settings to a TSyncRecords array,
 * look at the stored text, and read it back by section and key with a default for what is missing.
 * Two tests pass the array through its byte form and back, and one does this for smaller record
 * types with EncodeSyncArray and DecodeSyncArray. The tests share no state, but they index records
 * in the order of adding.
 */
#include "core/settings/SyncRecords.h"

#include <gtest/gtest.h>

namespace qa {
namespace {

// Hex is padded to at least two digits, and a negative value uses its 32-bit two's complement
// form: 5 gives "$05", -1 gives "$FFFFFFFF". The default 42 is no case's value, so a record that
// was not found would show up.
TEST(SyncRecordsTest, IntegersTravelAsDollarHex) {
  struct Case {
    int32_t value;
    const char* text;
  } cases[] = {
      {255, "$FF"}, {5, "$05"}, {0, "$00"}, {-1, "$FFFFFFFF"}, {0xFFFF80, "$FFFF80"},
      {0x7FFFFFFF, "$7FFFFFFF"}, {INT32_MIN, "$80000000"},
  };
  for (const Case& c : cases) {
    TSyncRecords records;
    AddSyncIntSetting(records, "XTSZ", "K", c.value);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(SyncRecordValue(records[0]), c.text);
    EXPECT_EQ(ReadSyncIntSetting(records, "XTSZ", "K", 42), c.value) << c.text;
  }
}

// An integer that cannot be parsed reads 0, not the default 9, while an unparsable float does give
// its default. A bool is true for "1" alone: "2" reads false although the default is true.
TEST(SyncRecordsTest, ValueReadingRules) {
  TSyncRecords r;
  AddSyncStringSetting(r, "S", "IntJunk", "abc");
  AddSyncStringSetting(r, "S", "IntDecimal", "17");
  AddSyncStringSetting(r, "S", "BoolTrue", "1");
  AddSyncStringSetting(r, "S", "BoolOther", "2");
  AddSyncFloatSetting(r, "S", "Float", 2.5);
  AddSyncStringSetting(r, "S", "FloatJunk", "x");
  AddSyncStringSetting(r, "S", "Text", " padded ");
  EXPECT_EQ(ReadSyncIntSetting(r, "S", "IntJunk", 9), 0);
  EXPECT_EQ(ReadSyncIntSetting(r, "S", "IntDecimal", 9), 17);
  EXPECT_TRUE(ReadSyncBoolSetting(r, "S", "BoolTrue", false));
  EXPECT_FALSE(ReadSyncBoolSetting(r, "S", "BoolOther", true));
  // Index 4 is the float, the fifth record added above; a record inserted before it would shift
  // this.
  EXPECT_EQ(SyncRecordValue(r[4]), "2.5");
  EXPECT_DOUBLE_EQ(ReadSyncFloatSetting(r, "S", "Float", 0), 2.5);
  EXPECT_DOUBLE_EQ(ReadSyncFloatSetting(r, "S", "FloatJunk", 7.5), 7.5);
  EXPECT_EQ(ReadSyncStringSetting(r, "S", "Text", ""), " padded ");  // value not trimmed
  // Missing records give the default; names compare exactly.
  EXPECT_EQ(ReadSyncIntSetting(r, "S", "None", 9), 9);
  EXPECT_EQ(ReadSyncIntSetting(r, "s", "IntDecimal", 9), 9);
  // Both defaults are tried because a match on "BoolTrue" would read true in both calls.
  EXPECT_TRUE(ReadSyncBoolSetting(r, "S", "booltrue", true) && !ReadSyncBoolSetting(r, "S", "booltrue", false));
}

TEST(SyncRecordsTest, FirstMatchWinsAndNamesAreTrimmed) {
  TSyncRecords r;
  // Added first, so its $01 must win over the 2 stored later under the same names.
  r.push_back(MakeSyncRecord("  XTSZ ", " Key ", "$01"));
  AddSyncIntSetting(r, "XTSZ", "Key", 2);
  EXPECT_EQ(SyncRecordSection(r[0]), "XTSZ");
  EXPECT_EQ(SyncRecordKey(r[0]), "Key");
  EXPECT_EQ(ReadSyncIntSetting(r, "XTSZ", "Key", 0), 1);
}

TEST(SyncRecordsTest, FieldsAreZeroFilledGbkCutOnCharacters) {
  std::string long_key(40, 'k');
  std::string chinese;
  for (int i = 0; i < 16; ++i) chinese += "值";  // 32 GBK bytes
  // The 32-byte value is cut to 15 characters, 30 bytes, and the 40-letter key to 30 letters. A
  // full field has no room for a closing zero, so reading must stop at the field's width.
  const auto rec = MakeSyncRecord("XTSZ", long_key, chinese);
  EXPECT_EQ(rec.section[4], '\0');
  EXPECT_EQ(rec.section[29], '\0');
  EXPECT_EQ(SyncRecordKey(rec), std::string(30, 'k'));
  std::string fifteen;
  for (int i = 0; i < 15; ++i) fifteen += "值";
  EXPECT_EQ(SyncRecordValue(rec), fifteen);
  // The record holds the cut name and is found under it alone.
  TSyncRecords r{rec};
  EXPECT_EQ(ReadSyncStringSetting(r, "XTSZ", long_key, "none"), "none");
  EXPECT_EQ(ReadSyncStringSetting(r, "XTSZ", std::string(30, 'k'), "none"), fifteen);
}

// What a received array reads back as, by the exchange's rules.
TEST(SyncRecordsTest, RoundTripTable) {
  const std::string section31(31, 's');
  TSyncRecords r;
  AddSyncIntSetting(r, "XTSZ", "Color", 255);
  AddSyncStringSetting(r, "XTSZ", "Blank", " 1");
  AddSyncBoolSetting(r, section31, "Key", true);
  FillSettingRecord("XTSZ", "Filled", "abc", r.emplace_back());
  TSyncRecords back;
  ASSERT_TRUE(DecodeSyncRecords(EncodeSyncRecords(r), back));
  EXPECT_EQ(FindSettingValue(back, "XTSZ", "Color", "-"), "$FF");
  EXPECT_EQ(ReadSyncIntSetting(back, "XTSZ", "Color", 0), 255);
  EXPECT_EQ(ReadSyncIntSetting(back, "XTSZ", "Missing", 5), 5);
  EXPECT_FALSE(ReadSyncBoolSetting(back, "XTSZ", "Blank", true));  // " 1" is not "1"
  EXPECT_EQ(FindSettingValue(back, "XTSZ", "Filled", "-"), "abc");
  EXPECT_EQ(FindSettingValue(back, "xtsz", "Filled", "-"), "-");  // case counts
  // A 31-byte section is stored cut and found only cut.
  EXPECT_FALSE(ReadSyncBoolSetting(back, section31, "Key", false));
  EXPECT_TRUE(ReadSyncBoolSetting(back, section31.substr(0, 30), "Key", false));
  EXPECT_EQ(FindSettingValue({}, "XTSZ", "Color", "def"), "def");
}

TEST(SyncRecordsTest, SmallRecordsAreLittleEndianWithCutNames) {
  // 600000 is 0x000927C0, so its bytes run C0 27 09 00; -2 is FE FF FF FF.
  const std::vector<RDataRecords_GXHSJTB_ZXG> codes = {{600000}, {-2}};
  const std::string bytes = EncodeSyncArray<RDataRecords_GXHSJTB_ZXG>(codes);
  EXPECT_EQ(bytes, std::string("\xC0\x27\x09\x00\xFE\xFF\xFF\xFF", 8));
  // Answers may carry wider records: each is read from its first bytes; a
  // narrower stride gives nothing.
  std::vector<RDataRecords_GXHSJTB_ZXG> back;
  // Two filler bytes after each record make the stride 6, so the second record starts at byte 6.
  const std::string wide = bytes.substr(0, 4) + "xx" + bytes.substr(4) + "yy";
  ASSERT_TRUE(DecodeSyncArray(AsBytes(wide), 2, 6, back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].code, -2);
  // A refused decode also empties the output, which still held two records from the call before.
  EXPECT_FALSE(DecodeSyncArray(AsBytes(bytes), 2, 3, back));
  EXPECT_TRUE(back.empty());
  EXPECT_FALSE(DecodeSyncArray(AsBytes(bytes), 3, 4, back));  // past the end

  // Names: ten bytes for a switch, thirty for a plate, cut on a character.
  const auto sw = MakeAutoShowRecord("ABCDEFGHIJKL", true);
  EXPECT_EQ(AutoShowRecordName(sw), "ABCDEFGHIJ");
  EXPECT_EQ(sw.flag, 1);
  std::string plate = "a", fourteen = "a";
  // The 15th of these characters would take bytes 30 and 31, across the 30-byte limit, so 14 stay:
  // 1 + 28 = 29 bytes.
  for (int i = 0; i < 16; ++i) plate += "板";  // 33 GBK bytes
  for (int i = 0; i < 14; ++i) fourteen += "板";
  const auto zxbk = MakeUserPlateRecord(1, plate);
  EXPECT_EQ(UserPlateRecordName(zxbk), fourteen);  // 29 bytes: no half character
  const std::string wire = EncodeSyncArray<RDataRecords_GXHSJTB_ZXBK>(std::vector{zxbk});
  // Four bytes of number and thirty of name; the 29-byte name leaves the last one zero.
  ASSERT_EQ(wire.size(), 34u);
  EXPECT_EQ(wire.substr(0, 4), std::string("\1\0\0\0", 4));
  EXPECT_EQ(wire[33], '\0');
}

TEST(SyncRecordsTest, WireFormIsNinetyBytesARecord) {
  TSyncRecords r;
  AddSyncBoolSetting(r, "XTSZ", "AutoConnect", true);
  AddSyncIntSetting(r, "XTSZ", "GPSJXZ", 1);
  const std::string bytes = EncodeSyncRecords(r);
  ASSERT_EQ(bytes.size(), 180u);
  EXPECT_EQ(bytes.substr(0, 4), "XTSZ");
  EXPECT_EQ(bytes.substr(30, 11), "AutoConnect");
  EXPECT_EQ(bytes.substr(60, 2), std::string("1\0", 2));
  // Byte 150 is 90 + 60, the start of the second record's value.
  EXPECT_EQ(bytes.substr(150, 4), "$01" + std::string(1, '\0'));
  TSyncRecords back;
  ASSERT_TRUE(DecodeSyncRecords(bytes, back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(EncodeSyncRecords(back), bytes);
  // 181 bytes are not a multiple of 90, so the result is false, but unlike DecodeSyncArray this
  // does not empty the output.
  EXPECT_FALSE(DecodeSyncRecords(bytes + "x", back));
  EXPECT_EQ(back.size(), 2u);  // whole records kept
}

}  // namespace
}  // namespace qa
