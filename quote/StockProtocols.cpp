/*
 * Walks a list of reply handlers for the quote service thread, and builds that list. The derived
 * registry's constructor hands each new handler to Add, which stores it in the owning vector and
 * returns the raw pointer kept for the typed accessor. At run time the service thread passes
 * queued commands to HandleCommand and head frames to HandleFrame; both walk the vector from the
 * front and stop at the first handler that answers true. A false result sends the thread on to its
 * own tables, so the constructor's order decides who is asked first.
 */
#include "quote/StockProtocols.h"

#include "quote/LoginProtocols.h"
#include "quote/AllProtocols.h"

namespace qa {

TStockProtocols::~TStockProtocols() = default;

// True means the command was claimed, not that it was sent: a handler also claims its command when
// the line is down and then drops it.
bool TStockProtocols::HandleCommand(const TSocketCommand& command) {
  for (const auto& handler : handlers_) {
    if (handler->OnCommand(command)) return true;
  }
  return false;
}

// A handler answers true for its own incomplete frame too, which keeps later handlers away until
// the rest has arrived. It answers false when Accept refuses the body, and so handlers sharing one
// frame byte get their turn.
bool TStockProtocols::HandleFrame(uint8_t command) {
  for (const auto& handler : handlers_) {
    if (handler->OnFrame(command)) return true;
  }
  return false;
}

// The order below is the order in which commands and frames are offered.
TStockProtocols_V1::TStockProtocols_V1(TStockProtocolOwner& owner) : TStockProtocols(owner) {
  // The raw pointers stay valid while the vector grows, because growth moves the unique_ptrs and
  // not the handlers they own. A handler added here also needs its member and accessor in the
  // header.
  dl_ = Add(std::make_unique<TStockProtocol_DL>(owner));
  zddl_ = Add(std::make_unique<TStockProtocol_ZDDL>(owner));
  dlwc_ = Add(std::make_unique<TStockProtocol_DLWC>(owner));
  rt_ = Add(std::make_unique<TStockProtocol_RT>(owner));
  hq_mx_ = Add(std::make_unique<TStockProtocol_HQ_MX>(owner));
  hq_min_ = Add(std::make_unique<TStockProtocol_HQ_MIN>(owner));
  x8_ = Add(std::make_unique<TStockProtocol_8X>(owner));
  bzt_lb_ = Add(std::make_unique<TStockProtocol_BZT_LB>(owner));
  xwzx_ = Add(std::make_unique<TStockProtocol_XWZX>(owner));
  stkzx_ = Add(std::make_unique<TStockProtocol_STKZX>(owner));
  f10_ = Add(std::make_unique<TStockProtocol_F10>(owner));
  f10_version_ = Add(std::make_unique<TStockProtocol_F10_Version>(owner));
  yss_lb_ = Add(std::make_unique<TStockProtocol_YSS_LB>(owner));
  yss_lb_pz_ = Add(std::make_unique<TStockProtocol_YSS_LB_PZ>(owner));
  stkdata_ = Add(std::make_unique<TStockProtocol_STKDATA>(owner));
  stkdata_day_ = Add(std::make_unique<TStockProtocol_STKDATA_Day>(owner));
  gpgx_ = Add(std::make_unique<TStockProtocol_GPGX>(owner));
  stkcode_ = Add(std::make_unique<TStockProtocol_STKCODE>(owner));
  stkdata2_ = Add(std::make_unique<TStockProtocol_STKDATA2>(owner));
  kpl_ = Add(std::make_unique<TStockProtocol_KPL>(owner));
  kpl_lb_ = Add(std::make_unique<TStockProtocol_KPL_LB>(owner));
  pzyg_ = Add(std::make_unique<TStockProtocol_PZYG>(owner));
  tghd_ = Add(std::make_unique<TStockProtocol_TGHD>(owner));
  ts_ = Add(std::make_unique<TStockProtocol_TS>(owner));
  scld_ = Add(std::make_unique<TStockProtocol_SCLD>(owner));
  tghd_sj_ = Add(std::make_unique<TStockProtocol_TGHD_SJ>(owner));
  ssxh_ = Add(std::make_unique<TStockProtocol_SSXH>(owner));
  gpsjzt_ = Add(std::make_unique<TStockProtocol_GPSJZT>(owner));
  stkdata_min_ = Add(std::make_unique<TStockProtocol_STKDATA_MIN>(owner));
  szxm_ = Add(std::make_unique<TStockProtocol_SZXM>(owner));
  xyjg_ = Add(std::make_unique<TStockProtocol_XYJG>(owner));
  jszt_ = Add(std::make_unique<TStockProtocol_JSZT>(owner));
  xyjg_sy_ = Add(std::make_unique<TStockProtocol_XYJG_SY>(owner));
  zwx_xg_a_ = Add(std::make_unique<TStockProtocol_ZWX_XG_A>(owner));
  znm_ = Add(std::make_unique<TStockProtocol_ZNM>(owner));
  dywq_zb_ = Add(std::make_unique<TStockProtocol_DYWQ_ZB>(owner));
  sjtz_ = Add(std::make_unique<TStockProtocol_SJTZ>(owner));
  clgpc_ = Add(std::make_unique<TStockProtocol_CLGPC>(owner));
  tpgp_ = Add(std::make_unique<TStockProtocol_TPGP>(owner));
  rt_a_ = Add(std::make_unique<TStockProtocol_RT_A>(owner));
  hq_stk_ = Add(std::make_unique<TStockProtocol_HQ_STK>(owner));
  dywq_gltj_version_ = Add(std::make_unique<TStockProtocol_DYWQ_GLTJ_Version>(owner));
  dywq_gltj_ = Add(std::make_unique<TStockProtocol_DYWQ_GLTJ>(owner));
  dywq_xx_ = Add(std::make_unique<TStockProtocol_DYWQ_XX>(owner));
  // Plain holders of a requester window: frame 0, no command, no delivery.
  rjbb_ = Add(std::make_unique<TStockProtocol_JX>(owner, "TStockProtocol_RJBB", 0, kNoCommand));
  // The service thread stores the asking window here when signals are requested without codes, and
  // clears it when frame 140 arrives.
  s2_ = Add(std::make_unique<TStockProtocol_JX>(owner, "TStockProtocol_S2", 0, kNoCommand));
  kxbz_ = Add(std::make_unique<TStockProtocol_KXBZ>(owner));
  gxhsjtb_ = Add(std::make_unique<TStockProtocol_GXHSJTB>(owner));
  sltj_zdf_ = Add(std::make_unique<TStockProtocol_SLTJ_ZDF>(owner));
  dywq_zb_a_ = Add(std::make_unique<TStockProtocol_DYWQ_ZB_A>(owner));
  gpzt_cs_ = Add(std::make_unique<TStockProtocol_GPZT_CS>(owner));
  zxss_ = Add(std::make_unique<TStockProtocol_ZXSS>(owner));
  zxjssj_ = Add(std::make_unique<TStockProtocol_ZXJSSJ>(owner));
  zwx_dlyss_ = Add(std::make_unique<TStockProtocol_ZWX_DLYSS>(owner));
  ztb_ = Add(std::make_unique<TStockProtocol_ZTB>(owner));
  fytj_ = Add(std::make_unique<TStockProtocol_FYTJ>(owner));
  yjjb_calc_ = Add(std::make_unique<TStockProtocol_YJJB_CALC>(owner));
  hld_ = Add(std::make_unique<TStockProtocol_HLD>(owner));
  gdd_fst_ = Add(std::make_unique<TStockProtocol_GDD_FST>(owner));
}

// The raw pointers end here without deleting anything; the base class then frees the handlers.
TStockProtocols_V1::~TStockProtocols_V1() = default;

}  // namespace qa
