#include "quote/LoginProtocols.h"

#include <cstring>

#include "core/Version.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/SystemSections.h"
#include "platform/Coding.h"
#include "platform/Text.h"
#include "quote/BodyReader.h"
#include "quote/GlobalAccessors.h"

namespace qa {
namespace {

constexpr uint8_t kFrameLogin = 52;
constexpr int32_t kCodeLogin = 1529;
constexpr uint8_t kFrameAutoLogin = 5;
constexpr int32_t kCodeAutoLogin = 1654;
constexpr uint8_t kFrameLoginDone = 198;

// Fixed words of the body's tail.
constexpr uint16_t kLoginWord1 = 7;
constexpr uint16_t kLoginWord2 = 33;

// A text field: 20 blanks, then the text's GBK bytes from the start, cut on a
// character boundary when longer.
void PutTextField(uint8_t* field, std::string_view utf8) {
  std::memset(field, ' ', kLoginTextFieldSize);
  const std::string gbk = Utf8ToGbk(utf8);
  const std::string_view cut = CutGbk(gbk, kLoginTextFieldSize);
  std::memcpy(field, cut.data(), cut.size());
}

}  // namespace

std::string EncodeLoginBody(const TLoginFields& f) {
  std::string out(kLoginBodySize, '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  p[0] = kLoginTextFieldSize;
  PutTextField(p + 1, f.user_id);
  p[21] = kLoginTextFieldSize;
  PutTextField(p + 22, f.password);
  std::memcpy(p + 42, f.version, 4);
  EncodeFixed32(p + 46, static_cast<uint32_t>(f.newest_date));
  EncodeFixed32(p + 50, static_cast<uint32_t>(f.volume_low));
  EncodeFixed32(p + 54, static_cast<uint32_t>(f.volume_high));
  p[58] = f.update_choice;
  EncodeFixed32(p + 59, static_cast<uint32_t>(f.code_list_date));
  EncodeFixed16(p + 63, kLoginWord1);
  EncodeFixed16(p + 71, kLoginWord2);
  return out;
}

// --- TStockProtocol_DL ----------------------------------------------------------------

TStockProtocol_DL::TStockProtocol_DL(TStockProtocolOwner& owner)
    : TStockProtocol_DL(owner, "TStockProtocol_DL", kFrameLogin, kCodeLogin) {}

TStockProtocol_DL::TStockProtocol_DL(TStockProtocolOwner& owner, const char* class_name, uint8_t frame,
                                     int32_t code)
    : TStockProtocol_JX(owner, class_name, frame, code) {
  // The answer only posts a message: no need to stop the line for the GUI.
  SetSynchronized(false);
}

void TStockProtocol_DL::Login(HWND window, std::string_view user_id, std::string_view password,
                              int32_t newest_date, int32_t volume_low, int32_t volume_high) {
  TConfigFile_Sys& settings = GetSysConfig();
  TLoginFields fields;
  fields.user_id = user_id;
  fields.password = password;
  fields.version[0] = static_cast<uint8_t>(QA_VERSION_MAJOR);
  fields.version[1] = static_cast<uint8_t>(QA_VERSION_MINOR);
  fields.version[2] = static_cast<uint8_t>(QA_VERSION_RELEASE);
  fields.version[3] = static_cast<uint8_t>(QA_VERSION_BUILD);
  fields.newest_date = newest_date;
  fields.volume_low = volume_low;
  fields.volume_high = volume_high;
  fields.update_choice = settings.GetSJGXSZ().GetGPSJXZ();
  fields.code_list_date = settings.GetQT().GetGPDMXZRQ();
  SendLogin(window, fields);
}

void TStockProtocol_DL::SendLogin(HWND window, const TLoginFields& fields) {
  // Requests left from before the connection must not go out after the login.
  Owner().ClearCommandQueue();
  (void)SendRequest(window, EncodeLoginBody(fields));
}

void TStockProtocol_DL::Deliver() {
  int32_t result = 0;
  if (!BodyReader(Body()).I32At(0, result)) return;
  // lParam carries the result's low byte, which is what the receiver's reason
  // table is indexed by.
  Post(ReplyWindow(), kMsgLoginResult, result, static_cast<uint8_t>(result & 0xFF));
}

// --- TStockProtocol_ZDDL / DLWC --------------------------------------------------------

TStockProtocol_ZDDL::TStockProtocol_ZDDL(TStockProtocolOwner& owner)
    : TStockProtocol_DL(owner, "TStockProtocol_ZDDL", kFrameAutoLogin, kCodeAutoLogin) {}

TStockProtocol_DLWC::TStockProtocol_DLWC(TStockProtocolOwner& owner)
    : TStockProtocol(owner, "TStockProtocol_DLWC", kFrameLoginDone, kCode) {}

void TStockProtocol_DLWC::Deliver() { Post(DefaultWindow(), static_cast<uint32_t>(kCode), 0, 0); }

}  // namespace qa
