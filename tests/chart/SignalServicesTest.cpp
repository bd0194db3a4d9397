// The launchers of the result, web and stock-pool windows and the signal
// subsystem's installation point, before and after something is installed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chart/ResultWindowLaunchers.h"
#include "chart/SignalSubsystem.h"
#include "chart/StockCalculateKLineBase.h"
#include "platform/Loop.h"

namespace qa {
namespace {

// Records every call as one text.
class RecordingResultLaunchers : public TSignalResultLaunchers {
 public:
  // The vector belongs to the test body and is held by reference, so the launchers must not be
  // called once that body has returned.
  explicit RecordingResultLaunchers(std::vector<std::string>& calls) : calls_(calls) {}
  void ShowSignalResultForm(TWinControl*, bool reload, int kind) override {
    // std::to_string turns the bool into 1 or 0, so a call with true and 47 reads
    // "ShowSignalResultForm 1 47".
    calls_.push_back("ShowSignalResultForm " + std::to_string(reload) + " " + std::to_string(kind));
  }
  void PushRecommendation(TWinControl*, std::string_view window_class) override {
    calls_.push_back("PushRecommendation " + std::string(window_class));
  }
  void SetNewSignalMark(bool on) override { calls_.push_back("SetNewSignalMark " + std::to_string(on)); }

 private:
  std::vector<std::string>& calls_;
};

class RecordingWebLaunchers : public TWebPoolLaunchers {
 public:
  explicit RecordingWebLaunchers(std::vector<std::string>& calls) : calls_(calls) {}
  // Answers through the window's queue: the reply is moved into the posted message, and the window
  // sees it when the loop next processes messages.
  void RequestWebToken(HWND reply_window) override {
    calls_.push_back("RequestWebToken");
    auto reply = std::make_unique<TWebTokenReply>();
    reply->Ok = true;
    reply->Token = "t0ken";
    PostMessage(reply_window, kMsgWebToken, 0, 0, std::move(reply));
  }
  void SetWebToken(std::string token) override { calls_.push_back("SetWebToken " + token); }

 private:
  std::vector<std::string>& calls_;
};

class SignalServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = loop_.RegisterWindow([this](Message& m) -> int64_t {
      if (m.msg == kMsgWebToken) {
        const TWebTokenReply* reply = PayloadAs<TWebTokenReply>(m);
        // A missing payload and a reply with Ok false both end as "<failed>", so a test can tell
        // them from a token.
        replies.push_back(reply != nullptr && reply->Ok ? reply->Token : "<failed>");
      }
      // Passing true makes an unknown kind throw while the argument is evaluated, so nothing is
      // added to replies and the exception leaves the handler into the loop.
      if (m.msg == kMsgAskSign) replies.push_back(GetSignalSign_DYWQ(static_cast<int>(m.wparam), true));
      return 0;
    });
  }
  // Installed launchers and the sign table outlive the fixture. Clearing them lets the next test
  // start with nothing installed, and drops launchers that refer to a finished test's vector.
  void TearDown() override {
    SetSignalResultLaunchers(nullptr);
    SetWebPoolLaunchers(nullptr);
    SetSignalSignTable({});
  }
  static constexpr uint32_t kMsgAskSign = 5000;
  MessageLoop loop_;
  HWND window_ = 0;
  std::vector<std::string> replies;
};

TEST_F(SignalServicesTest, LaunchersDoNothingUntilInstalledThenReachTheInstalledOnes) {
  // The logging launchers: nothing happens, nothing breaks.
  SignalResultLaunchers().ShowSignalResultForm(nullptr, true, 47);
  SignalResultLaunchers().ShowFrmGDD_FST(nullptr, true, false);
  WebPoolLaunchers().ShowStockPool(nullptr, 0);

  std::vector<std::string> calls;
  SetSignalResultLaunchers(std::make_unique<RecordingResultLaunchers>(calls));
  SignalResultLaunchers().ShowSignalResultForm(nullptr, true, 47);
  SignalResultLaunchers().PushRecommendation(nullptr, "TFrmKPL");
  SignalResultLaunchers().SetNewSignalMark(true);
  SignalResultLaunchers().ShowDisplaySignFrm();  // not overridden: logs only
  // Comparing the whole list checks the order too, and shows that neither the calls made before
  // the installation nor ShowDisplaySignFrm left an entry.
  EXPECT_EQ(calls, (std::vector<std::string>{"ShowSignalResultForm 1 47", "PushRecommendation TFrmKPL",
                                             "SetNewSignalMark 1"}));
}

TEST_F(SignalServicesTest, WebTokenAnswersByAPostedMessage) {
  WebPoolLaunchers().RequestWebToken(window_);
  EXPECT_TRUE(replies.empty());  // never inside the call
  loop_.ProcessMessages();
  // Even with no launchers a reply message is posted, so a waiting window is told of the failure.
  EXPECT_EQ(replies, std::vector<std::string>{"<failed>"});  // nothing installed

  std::vector<std::string> calls;
  SetWebPoolLaunchers(std::make_unique<RecordingWebLaunchers>(calls));
  WebPoolLaunchers().RequestWebToken(window_);
  loop_.ProcessMessages();
  EXPECT_EQ(replies.back(), "t0ken");
  WebPoolLaunchers().SetWebToken(replies.back());
  EXPECT_EQ(calls, (std::vector<std::string>{"RequestWebToken", "SetWebToken t0ken"}));
}

TEST_F(SignalServicesTest, UnknownSignKindRaisesOnlyWhenAskedAndTheLoopGoesOn) {
  SetSignalSignTable({{17, "云A"}});
  EXPECT_EQ(GetSignalSign_DYWQ(17, true), "云A");
  // With false an unknown kind gives a single space, not an empty text.
  EXPECT_EQ(GetSignalSign_DYWQ(99, false), " ");
  EXPECT_THROW(GetSignalSign_DYWQ(99, true), ESignalSignError);

  std::vector<std::string> reported;
  loop_.SetExceptionHandler([&](const std::string& text) { reported.push_back(text); });
  // The failing kind is posted first, so that the 17 behind it shows whether the loop survives the
  // exception.
  PostMessage(window_, kMsgAskSign, 99);
  PostMessage(window_, kMsgAskSign, 17);
  loop_.ProcessMessages();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_NE(reported[0].find("GetSignalSign_DYWQ Error!"), std::string::npos);
  EXPECT_EQ(replies, std::vector<std::string>{"云A"});  // the next message still ran
}

TEST_F(SignalServicesTest, SignalPanesFallBackUntilTheSubsystemInstallsThem) {
  EXPECT_TRUE(IsPaneTypeInstalled(0));
  // Type 50 becomes available below, once "TStockSignal_DYWQ_GD" has a factory; type 0 needs no
  // subsystem.
  EXPECT_FALSE(IsPaneTypeInstalled(50));
  EXPECT_FALSE(IsPaneTypeInstalled(200));
  EXPECT_FALSE(GetDywqStatCalc().CalcData(1, 0, 5, {}, "stem"));
  EXPECT_FALSE(GetDywqStatList().FindByKind(kDywqStatKindHigh)->ImportData("x"));

  class Calc : public TQaCalc_DYWQ_GLTJ {
   public:
    bool CalcData(int, int, int, const std::vector<bool>&, std::string_view) override { return true; }
  };
  TSignalSubsystem subsystem;
  subsystem.PaneClasses.emplace_back(
      "TStockSignal_DYWQ_GD", [](TPaneHost& chart, int) { return std::make_unique<TStockKLine>(chart); });
  subsystem.StatCodec.Import = [](TDataList_DYWQ_GLTJ_N&, std::string_view) { return true; };
  subsystem.StatCalc = std::make_unique<Calc>();
  InstallSignalSubsystem(std::move(subsystem));
  EXPECT_TRUE(IsPaneTypeInstalled(50));
  EXPECT_TRUE(GetDywqStatCalc().CalcData(1, 0, 5, {}, "stem"));
  EXPECT_TRUE(GetDywqStatList().FindByKind(kDywqStatKindHigh)->ImportData("x"));

  // TearDown does not touch the pane class, codec and calculator, so the test takes them out
  // itself; left in place, they would change what other tests in this process see.
  RegisterPaneClass("TStockSignal_DYWQ_GD", nullptr);
  SetDywqStatCodec({});
  TSignalSubsystem restore;
  // Puts a base-class calculator in place of Calc, whose CalcData answers true to every input.
  restore.StatCalc = std::make_unique<TQaCalc_DYWQ_GLTJ>();
  InstallSignalSubsystem(std::move(restore));
}

}  // namespace
}  // namespace qa
