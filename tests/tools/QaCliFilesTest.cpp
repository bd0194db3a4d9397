// `qa-cli files` against the quote test server: the version-file list names
// the files the client takes, and each one is stored under the program folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VersionFile.h"
#include "platform/Text.h"
#include "tests/support/QuoteLoginScript.h"
#include "tests/support/QuoteServerCodec.h"
#include "tests/support/QuoteTestServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/WireBytes.h"
#include "tests/tools/CliRun.h"

namespace qa::cli {
namespace {

using test::Le16;
using test::LeI32;

std::string Field(const std::string& text, size_t width) {
  std::string s = text.substr(0, width);
  s.resize(width, '\0');
  return s;
}

class QaCliFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list: two rows, names in GBK with the server's separators.
    const std::string rows[][2] = {{"Data\\SysKS.dat", "system plates"}, {Utf8ToGbk("Sound\\提示.wav"), "ding"}};
    std::string list = std::string("\x02\0\0\0", 4) + LeI32(2) + LeI32(2) + Field("alarm.wav", 255) +
                       Field("logo.png", 255);
    for (const auto& r : rows) list += Field(r[0], 255) + Le16(3) + Le16(0);
    server_.SetHandler(246, [list](test::Session&, const test::ReceivedFrame&) {
      return std::vector<std::string>{test::EncodeFrame(246, list)};
    });
    // A file answer for the name asked, plus one the list lacks.
    server_.SetHandler(242, [rows](test::Session&, const test::ReceivedFrame& f) {
      const std::string asked = f.payload.substr(0, f.payload.find('\0'));
      std::vector<std::string> out;
      for (const auto& r : rows) {
        if (r[0] != asked) continue;
        out.push_back(test::EncodeFrame(242, Field("Data\\Evil.dat", 255) + LeI32(1) + "x"));
        out.push_back(test::EncodeFrame(242, Field(r[0], 255) + LeI32(static_cast<int32_t>(r[1].size())) + r[1]));
      }
      return out;
    });
    ASSERT_TRUE(server_.Start());
    dir_.Write("QaStock.ini", TestServerSettings(server_.tcp_port()));
  }
  void TearDown() override {
    server_.Stop();
    FreeServerVersionFileList();
  }

  test::TempDir dir_{true};
  test::QuoteTestServer server_;
  test::QuoteLoginScript login_{server_};
};

TEST_F(QaCliFilesTest, ListedFilesAreFetchedAndStoredUnderTheProgramFolder) {
  const CliRun r = RunArgs({"--home", dir_.path(), "files"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  std::vector<std::string> got;
  for (const std::string& line : Lines(r.out)) {
    if (line.rfind("msg ", 0) != 0) got.push_back(line);
  }
  const std::vector<std::string> want = {"listed Data\\SysKS.dat 3", "listed Sound\\提示.wav 3",
                                         "file Data\\SysKS.dat 13", "file Sound\\提示.wav 4"};
  EXPECT_EQ(got, want);
  EXPECT_EQ(dir_.Read("Data/SysKS.dat"), "system plates");
  EXPECT_EQ(dir_.Read("Sound/提示.wav"), "ding");
  EXPECT_EQ(dir_.Read("Data/Evil.dat"), "");  // not on the list: refused
  // The names went out in GBK, as the server listed them.
  const auto asked = server_.FramesWithCommand(242);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].payload, Field(Utf8ToGbk("Sound\\提示.wav"), 255));

  const CliRun unlisted = RunArgs({"--home", dir_.path(), "files", "Data\\Other.dat"});
  EXPECT_EQ(unlisted.status, kExitFailure);
  EXPECT_NE(unlisted.err.find("Data\\Other.dat is not on the server's list"), std::string::npos) << unlisted.err;
}

}  // namespace
}  // namespace qa::cli
