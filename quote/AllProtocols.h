// Every reply handler of the quote protocol's registry, so that users of
// the whole set (the client's set-up, the tests) need this header alone.
#pragma once

#include "quote/StockProtocol.h"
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
