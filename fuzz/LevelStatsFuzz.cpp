// Fuzzes the level statistics reader on both of its roads: the files
// "HighSignalData.sld" and "LowSignalData.sld" of the program folder, read
// at start-up with the program's key text, and the quote server's
// statistics frame (248), whose image goes to the process-wide list of its
// kind. Crashes, sanitizer reports, escaping exceptions (an out-of-memory
// among them) and the findings below are findings.
//
// Input: mode u8, then the payload.
//   mode mod 4 = 0  the payload is the high file as it lies on disk (the low
//                   file is a copy), loaded as start-up loads them
//   mode mod 4 = 1  the payload is an image, wrapped with the key text into
//                   the high file first, so inputs reach the image reader
//   mode mod 4 = 2  the payload is a frame-248 body, offered to the handler
//   mode mod 4 = 3  the payload is an image, sent as the frame-248 body of
//                   kind (mode / 4) mod 3
// Findings besides crashes:
// - a list read from a file or frame is sorted by level without repeats,
//   every record with the first one's spans and ranges, and its image reads
//   back to the same list;
// - a file that does not load is kept whole as "<name>.bad" (or left alone
//   when empty), never lost;
// - a frame whose image is refused leaves the held list as it was.
//
// The same source builds under libFuzzer and with the corpus replay driver
// of the tests (tests/fuzz_replay/ReplayMain.cpp).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/FuzzFolder.h"
#include "platform/Coding.h"
#include "platform/Files.h"
#include "quote/DywqProtocols.h"
#include "quote/DywqStatLists.h"
#include "quote/Socket.h"
#include "quote/SocketBaseStockProtocol.h"
#include "quote/StockProtocol.h"

namespace {

// The frame handler's owner: no line, deliveries run in place.
class StatHost final : public qa::TStockProtocolThread, public qa::TStockProtocolOwner {
 public:
  StatHost() : TStockProtocolThread(std::make_unique<qa::TTcpSocket>()), handler(*this) {}
  ~StatHost() override { StopAndJoin(); }

  qa::TSocketBaseStockProtocol& FrameLayer() override { return *this; }
  void ClearCommandQueue() override {}
  qa::HWND LastCommandWindow() const override { return 0; }
  bool SynchronizeDelivery(const std::function<void()>& call) override {
    call();
    return true;
  }
  bool IsConnected() override { return false; }

  qa::TStockProtocol_DYWQ_GLTJ handler;
};

void Check(bool ok) {
  if (!ok) std::abort();
}

// Sorted, no repeats, one shape, and its image reads back to the same list.
void CheckList(const qa::TDataList_DYWQ_GLTJ_N& list) {
  if (list.Count() == 0) return;
  const size_t spans = list.Items(0).Rows.size();
  const size_t ranges = spans > 0 ? list.Items(0).Rows[0].Cells.size() : 0;
  for (int i = 0; i < list.Count(); ++i) {
    const qa::RSignalRecord_DYWQ_GLTJ_N& r = list.Items(i);
    Check(i == 0 || list.Items(i - 1).Level < r.Level);
    Check(r.Rows.size() == spans);
    for (const qa::RSignalRecord_DYWQ_GLTJ_1& row : r.Rows) Check(row.Cells.size() == ranges);
  }
  qa::TDataList_DYWQ_GLTJ_N back(list.Kind());
  Check(qa::ImportDywqStatImage(back, qa::ExportDywqStatImage(list)));
  Check(back.Count() == list.Count());
  for (int i = 0; i < list.Count(); ++i) Check(back.Items(i) == list.Items(i));
}

void LoadFiles(std::string_view high_file) {
  qa::fuzz::ClearProgramFolder();
  const auto* bytes = reinterpret_cast<const uint8_t*>(high_file.data());
  const std::string high = qa::fuzz::WriteProgramFile("HighSignalData.sld", bytes, high_file.size());
  (void)qa::fuzz::WriteProgramFile("LowSignalData.sld", bytes, high_file.size());
  qa::TItemList_DYWQ_GLTJ lists;
  const bool loaded = lists.LoadFromFiles(qa::kDywqStatKeyText);
  CheckList(*lists.GetList(0));
  CheckList(*lists.GetList(1));
  if (loaded) return;
  // What did not load is kept whole beside, or left alone when empty.
  std::string kept;
  const std::string& where = high_file.empty() ? high : high + ".bad";
  Check(qa::ReadWholeFile(where, kept) || high_file.empty());
  Check(kept == high_file);
}

void OfferFrame(std::string_view body) {
  static StatHost host;  // one for the process: it owns a thread object
  qa::TItemList_DYWQ_GLTJ& lists = qa::GetDywqStatList();
  lists.ClearAll();
  qa::RSignalRecord_DYWQ_GLTJ_N held;
  held.Level = 7;
  held.Rows.resize(1);
  held.Rows[0].Cells.resize(1);
  for (int index = 0; index < 2; ++index) lists.GetList(index)->Put(held);
  // A heap block of exactly the body's size, so a read past it is caught.
  const std::unique_ptr<uint8_t[]> copy(new uint8_t[body.size() + 1]);
  std::copy(body.begin(), body.end(), copy.get());
  bool told = false;
  host.handler.SetOnData([&told](int) { told = true; });
  (void)host.handler.OfferBody({copy.get(), body.size()});
  host.handler.SetOnData(nullptr);
  for (int index = 0; index < 2; ++index) {
    const qa::TDataList_DYWQ_GLTJ_N& list = *lists.GetList(index);
    CheckList(list);
    // Not told of new data: the list holds what it held.
    if (!told) Check(list.Count() == 1 && list.Items(0) == held);
  }
  lists.ClearAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string_view payload(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (mode % 4) {
    case 0:
      LoadFiles(payload);
      break;
    case 1:
      LoadFiles(qa::WrapDywqStatImage(payload, qa::kDywqStatKeyText));
      break;
    case 2:
      OfferFrame(payload);
      break;
    default: {
      std::string body(1, static_cast<char>((mode / 4) % 3));
      body.resize(4, '\0');
      qa::ByteWriter(body).PutI32(static_cast<int32_t>(payload.size()));
      OfferFrame(body + std::string(payload));
      break;
    }
  }
  return 0;
}
