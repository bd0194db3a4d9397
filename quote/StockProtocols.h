// The reply-handler registry of the quote service thread.
//
// `TStockProtocols` owns a list of handlers and offers them, in list order,
// every command the thread takes from its queue (HandleCommand) and every
// frame the parser offers, complete or not (HandleFrame); the first handler
// that takes one ends the walk. The thread then offers what nobody took to its
// own command and frame tables.
//
// `TStockProtocols_V1` makes the program's handler set in its fixed order and
// keeps one typed reference per handler for the thread's request methods.
// The order matters: it decides which handler is asked first (the three JSON
// handlers share frame 218; the two holders of frame 0 come before the later
// ones).
//
// Threads: made and freed with the service thread; the walks run on the
// service thread (a handler's Deliver may run on the GUI thread meanwhile,
// see quote/StockProtocol.h). The typed references may be used from any
// thread for SendRequest and the requester windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "quote/StockProtocol.h"

namespace qa {

class TStockProtocol_DL;
class TStockProtocol_ZDDL;
class TStockProtocol_DLWC;
class TStockProtocol_RT;
class TStockProtocol_HQ_MX;
class TStockProtocol_HQ_MIN;
class TStockProtocol_8X;
class TStockProtocol_BZT_LB;
class TStockProtocol_XWZX;
class TStockProtocol_STKZX;
class TStockProtocol_F10;
class TStockProtocol_F10_Version;
class TStockProtocol_YSS_LB;
class TStockProtocol_YSS_LB_PZ;
class TStockProtocol_STKDATA;
class TStockProtocol_STKDATA_Day;
class TStockProtocol_GPGX;
class TStockProtocol_STKCODE;
class TStockProtocol_STKDATA2;
class TStockProtocol_KPL;
class TStockProtocol_KPL_LB;
class TStockProtocol_PZYG;
class TStockProtocol_TGHD;
class TStockProtocol_TS;
class TStockProtocol_SCLD;
class TStockProtocol_TGHD_SJ;
class TStockProtocol_SSXH;
class TStockProtocol_GPSJZT;
class TStockProtocol_STKDATA_MIN;
class TStockProtocol_SZXM;
class TStockProtocol_XYJG;
class TStockProtocol_JSZT;
class TStockProtocol_XYJG_SY;
class TStockProtocol_ZWX_XG_A;
class TStockProtocol_ZNM;
class TStockProtocol_DYWQ_ZB;
class TStockProtocol_SJTZ;
class TStockProtocol_CLGPC;
class TStockProtocol_TPGP;
class TStockProtocol_RT_A;
class TStockProtocol_HQ_STK;
class TStockProtocol_DYWQ_GLTJ_Version;
class TStockProtocol_DYWQ_GLTJ;
class TStockProtocol_DYWQ_XX;
class TStockProtocol_KXBZ;
class TStockProtocol_GXHSJTB;
class TStockProtocol_SLTJ_ZDF;
class TStockProtocol_DYWQ_ZB_A;
class TStockProtocol_GPZT_CS;
class TStockProtocol_ZXSS;
class TStockProtocol_ZXJSSJ;
class TStockProtocol_ZWX_DLYSS;
class TStockProtocol_ZTB;
class TStockProtocol_FYTJ;
class TStockProtocol_YJJB_CALC;
class TStockProtocol_HLD;
class TStockProtocol_GDD_FST;

class TStockProtocols {
 public:
  explicit TStockProtocols(TStockProtocolOwner& owner) : owner_(owner) {}
  virtual ~TStockProtocols();
  TStockProtocols(const TStockProtocols&) = delete;
  TStockProtocols& operator=(const TStockProtocols&) = delete;

  // Appends the handler; the registry owns it. Returns it.
  template <class T>
  T* Add(std::unique_ptr<T> handler) {
    T* raw = handler.get();
    handlers_.push_back(std::move(handler));
    return raw;
  }

  // Offers the command to each handler in order; true when one took it.
  bool HandleCommand(const TSocketCommand& command);
  // Offers the head frame (with its command byte) to each handler in order;
  // true when one took it.
  bool HandleFrame(uint8_t command);

  size_t Count() const { return handlers_.size(); }
  TStockProtocol& Items(size_t index) const { return *handlers_.at(index); }
  TStockProtocolOwner& Owner() const { return owner_; }

 private:
  TStockProtocolOwner& owner_;
  std::vector<std::unique_ptr<TStockProtocol>> handlers_;
};

class TStockProtocols_V1 : public TStockProtocols {
 public:
  explicit TStockProtocols_V1(TStockProtocolOwner& owner);
  ~TStockProtocols_V1() override;

  TStockProtocol_DL& DL() const { return *dl_; }
  TStockProtocol_ZDDL& ZDDL() const { return *zddl_; }
  TStockProtocol_DLWC& DLWC() const { return *dlwc_; }
  TStockProtocol_RT& RT() const { return *rt_; }
  TStockProtocol_HQ_MX& HQ_MX() const { return *hq_mx_; }
  TStockProtocol_HQ_MIN& HQ_MIN() const { return *hq_min_; }
  TStockProtocol_8X& X8() const { return *x8_; }
  TStockProtocol_BZT_LB& BZT_LB() const { return *bzt_lb_; }
  TStockProtocol_XWZX& XWZX() const { return *xwzx_; }
  TStockProtocol_STKZX& STKZX() const { return *stkzx_; }
  TStockProtocol_F10& F10() const { return *f10_; }
  TStockProtocol_F10_Version& F10_Version() const { return *f10_version_; }
  TStockProtocol_YSS_LB& YSS_LB() const { return *yss_lb_; }
  TStockProtocol_YSS_LB_PZ& YSS_LB_PZ() const { return *yss_lb_pz_; }
  TStockProtocol_STKDATA& STKDATA() const { return *stkdata_; }
  TStockProtocol_STKDATA_Day& STKDATA_Day() const { return *stkdata_day_; }
  TStockProtocol_GPGX& GPGX() const { return *gpgx_; }
  TStockProtocol_STKCODE& STKCODE() const { return *stkcode_; }
  TStockProtocol_STKDATA2& STKDATA2() const { return *stkdata2_; }
  TStockProtocol_KPL& KPL() const { return *kpl_; }
  TStockProtocol_KPL_LB& KPL_LB() const { return *kpl_lb_; }
  TStockProtocol_PZYG& PZYG() const { return *pzyg_; }
  TStockProtocol_TGHD& TGHD() const { return *tghd_; }
  TStockProtocol_TS& TS() const { return *ts_; }
  TStockProtocol_SCLD& SCLD() const { return *scld_; }
  TStockProtocol_TGHD_SJ& TGHD_SJ() const { return *tghd_sj_; }
  TStockProtocol_SSXH& SSXH() const { return *ssxh_; }
  TStockProtocol_GPSJZT& GPSJZT() const { return *gpsjzt_; }
  TStockProtocol_STKDATA_MIN& STKDATA_MIN() const { return *stkdata_min_; }
  TStockProtocol_SZXM& SZXM() const { return *szxm_; }
  TStockProtocol_XYJG& XYJG() const { return *xyjg_; }
  TStockProtocol_JSZT& JSZT() const { return *jszt_; }
  TStockProtocol_XYJG_SY& XYJG_SY() const { return *xyjg_sy_; }
  TStockProtocol_ZWX_XG_A& ZWX_XG_A() const { return *zwx_xg_a_; }
  TStockProtocol_ZNM& ZNM() const { return *znm_; }
  TStockProtocol_DYWQ_ZB& DYWQ_ZB() const { return *dywq_zb_; }
  TStockProtocol_SJTZ& SJTZ() const { return *sjtz_; }
  TStockProtocol_CLGPC& CLGPC() const { return *clgpc_; }
  TStockProtocol_TPGP& TPGP() const { return *tpgp_; }
  TStockProtocol_RT_A& RT_A() const { return *rt_a_; }
  TStockProtocol_HQ_STK& HQ_STK() const { return *hq_stk_; }
  TStockProtocol_DYWQ_GLTJ_Version& DYWQ_GLTJ_Version() const { return *dywq_gltj_version_; }
  TStockProtocol_DYWQ_GLTJ& DYWQ_GLTJ() const { return *dywq_gltj_; }
  TStockProtocol_DYWQ_XX& DYWQ_XX() const { return *dywq_xx_; }
  // The holder of the window that asked for the software version (1526).
  TStockProtocol_JX& RJBB() const { return *rjbb_; }
  // The holder of the window that asked for all level signals (1649, no codes).
  TStockProtocol_JX& S2() const { return *s2_; }
  TStockProtocol_KXBZ& KXBZ() const { return *kxbz_; }
  TStockProtocol_GXHSJTB& GXHSJTB() const { return *gxhsjtb_; }
  TStockProtocol_SLTJ_ZDF& SLTJ_ZDF() const { return *sltj_zdf_; }
  TStockProtocol_DYWQ_ZB_A& DYWQ_ZB_A() const { return *dywq_zb_a_; }
  TStockProtocol_GPZT_CS& GPZT_CS() const { return *gpzt_cs_; }
  TStockProtocol_ZXSS& ZXSS() const { return *zxss_; }
  TStockProtocol_ZXJSSJ& ZXJSSJ() const { return *zxjssj_; }
  TStockProtocol_ZWX_DLYSS& ZWX_DLYSS() const { return *zwx_dlyss_; }
  TStockProtocol_ZTB& ZTB() const { return *ztb_; }
  TStockProtocol_FYTJ& FYTJ() const { return *fytj_; }
  TStockProtocol_YJJB_CALC& YJJB_CALC() const { return *yjjb_calc_; }
  TStockProtocol_HLD& HLD() const { return *hld_; }
  TStockProtocol_GDD_FST& GDD_FST() const { return *gdd_fst_; }

 private:
  TStockProtocol_DL* dl_ = nullptr;
  TStockProtocol_ZDDL* zddl_ = nullptr;
  TStockProtocol_DLWC* dlwc_ = nullptr;
  TStockProtocol_RT* rt_ = nullptr;
  TStockProtocol_HQ_MX* hq_mx_ = nullptr;
  TStockProtocol_HQ_MIN* hq_min_ = nullptr;
  TStockProtocol_8X* x8_ = nullptr;
  TStockProtocol_BZT_LB* bzt_lb_ = nullptr;
  TStockProtocol_XWZX* xwzx_ = nullptr;
  TStockProtocol_STKZX* stkzx_ = nullptr;
  TStockProtocol_F10* f10_ = nullptr;
  TStockProtocol_F10_Version* f10_version_ = nullptr;
  TStockProtocol_YSS_LB* yss_lb_ = nullptr;
  TStockProtocol_YSS_LB_PZ* yss_lb_pz_ = nullptr;
  TStockProtocol_STKDATA* stkdata_ = nullptr;
  TStockProtocol_STKDATA_Day* stkdata_day_ = nullptr;
  TStockProtocol_GPGX* gpgx_ = nullptr;
  TStockProtocol_STKCODE* stkcode_ = nullptr;
  TStockProtocol_STKDATA2* stkdata2_ = nullptr;
  TStockProtocol_KPL* kpl_ = nullptr;
  TStockProtocol_KPL_LB* kpl_lb_ = nullptr;
  TStockProtocol_PZYG* pzyg_ = nullptr;
  TStockProtocol_TGHD* tghd_ = nullptr;
  TStockProtocol_TS* ts_ = nullptr;
  TStockProtocol_SCLD* scld_ = nullptr;
  TStockProtocol_TGHD_SJ* tghd_sj_ = nullptr;
  TStockProtocol_SSXH* ssxh_ = nullptr;
  TStockProtocol_GPSJZT* gpsjzt_ = nullptr;
  TStockProtocol_STKDATA_MIN* stkdata_min_ = nullptr;
  TStockProtocol_SZXM* szxm_ = nullptr;
  TStockProtocol_XYJG* xyjg_ = nullptr;
  TStockProtocol_JSZT* jszt_ = nullptr;
  TStockProtocol_XYJG_SY* xyjg_sy_ = nullptr;
  TStockProtocol_ZWX_XG_A* zwx_xg_a_ = nullptr;
  TStockProtocol_ZNM* znm_ = nullptr;
  TStockProtocol_DYWQ_ZB* dywq_zb_ = nullptr;
  TStockProtocol_SJTZ* sjtz_ = nullptr;
  TStockProtocol_CLGPC* clgpc_ = nullptr;
  TStockProtocol_TPGP* tpgp_ = nullptr;
  TStockProtocol_RT_A* rt_a_ = nullptr;
  TStockProtocol_HQ_STK* hq_stk_ = nullptr;
  TStockProtocol_DYWQ_GLTJ_Version* dywq_gltj_version_ = nullptr;
  TStockProtocol_DYWQ_GLTJ* dywq_gltj_ = nullptr;
  TStockProtocol_DYWQ_XX* dywq_xx_ = nullptr;
  TStockProtocol_JX* rjbb_ = nullptr;
  TStockProtocol_JX* s2_ = nullptr;
  TStockProtocol_KXBZ* kxbz_ = nullptr;
  TStockProtocol_GXHSJTB* gxhsjtb_ = nullptr;
  TStockProtocol_SLTJ_ZDF* sltj_zdf_ = nullptr;
  TStockProtocol_DYWQ_ZB_A* dywq_zb_a_ = nullptr;
  TStockProtocol_GPZT_CS* gpzt_cs_ = nullptr;
  TStockProtocol_ZXSS* zxss_ = nullptr;
  TStockProtocol_ZXJSSJ* zxjssj_ = nullptr;
  TStockProtocol_ZWX_DLYSS* zwx_dlyss_ = nullptr;
  TStockProtocol_ZTB* ztb_ = nullptr;
  TStockProtocol_FYTJ* fytj_ = nullptr;
  TStockProtocol_YJJB_CALC* yjjb_calc_ = nullptr;
  TStockProtocol_HLD* hld_ = nullptr;
  TStockProtocol_GDD_FST* gdd_fst_ = nullptr;
};

}  // namespace qa
