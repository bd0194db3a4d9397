// Reply handlers whose features are not built yet. Each one already owns its
// frame byte and command code in the registry, so its commands and frames are
// taken by it and by nobody else: a command is sent with the command's bytes
// as payload (while connected), a frame is taken, its body is checked for
// shape and dropped. No cache is filled and no message is posted until the
// feature lands; the feature then replaces its class here with its own.
//
// Threads: as every handler (quote/StockProtocol.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "quote/BodyReader.h"
#include "quote/StockProtocol.h"
// The built handlers of the same registry, so that users of the whole set
// need this header alone.
#include "quote/DywqProtocols.h"
#include "quote/HistoryProtocols.h"
#include "quote/JsonProtocols.h"
#include "quote/ListProtocols.h"
#include "quote/NoticeProtocol.h"
#include "quote/NewsProtocols.h"
#include "quote/PersonalDataProtocol.h"
#include "quote/PickProtocols.h"
#include "quote/RealTimeProtocols.h"
#include "quote/StockListProtocols.h"

namespace qa {

// Takes the frames of kFrame, checks the record body's shape and drops it.
template <class Base, uint8_t kFrame, int32_t kCode>
class TPendingProtocol : public Base {
 public:
  TPendingProtocol(TStockProtocolOwner& owner, const char* class_name)
      : Base(owner, class_name, kFrame, kCode) {}
  void Deliver() override {
    RecordBody body;
    (void)ParseRecordBody(this->Body(), body);
  }
};

}  // namespace qa
