/*
 * Builds two cloud-search windows from one form class, where GetKind decides which list view
 * Create puts in. The base window copies its rows from the intraday cache in Load, while the
 * after-close window overrides Load to do nothing and depends on its view's own requests.
 * Launchers, pushes and the reload hook reach the forms through one holder per window. Create has
 * to run before Load, since that is where the view comes from.
 */
#include "results/FrmYSS.h"

#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/StdControls.h"
#include "quote/DataManager.h"
#include "quote/GlobalAccessors.h"
#include "quote/ReplyCaches.h"
#include "results/FrmJG.h"
#include "results/ResultLaunchers.h"
#include "results/ResultMainSide.h"

namespace qa::results {
namespace {

TSingleWindow<TFrmYSS>& YssHolder() {
  static TSingleWindow<TFrmYSS> holder;
  return holder;
}
TSingleWindow<TFrmYSS_PH>& YssPhHolder() {
  static TSingleWindow<TFrmYSS_PH> holder;
  return holder;
}

// The caption is cleared so that the panel does not show text of its own behind its children.
TPanel& YssAddPanel(TWinControl& parent, const char* name, int height) {
  TPanel& p = parent.Add<TPanel>();
  p.SetName(name);
  p.SetCaption("");
  p.SetBevelOuter(TBevelCut::kNone);
  p.SetBounds(0, 0, parent.Width(), height);
  p.SetAlign(TAlign::kBottom);
  return p;
}

// Reloads and refills a visible window.
template <class T>
void YssReloadIfVisible(T* form) {
  // A hidden window is skipped because DoShow refreshes the view when it is next shown.
  if (form == nullptr || !form->Visible()) return;
  form->Load();
  form->RefreshView();
}

}  // namespace

TFrmYSS::TFrmYSS(TScreen* screen) : TForm(screen) {
  SetName("FrmYSS");
  SetCaption("高级云搜索-盘中");
  SetBorderStyle(TFormBorderStyle::kSingle);
  SetPosition(TPosition::kMainFormCenter);
  SetClientSize(649, 589);
  Font f;
  f.name = "宋体";
  f.height = 12;
  SetFont(f);

  TPanel& panel1 = YssAddPanel(*this, "Panel1", 20);
  chk_auto_show_ = &panel1.Add<TCheckBox>();
  chk_auto_show_->SetName("chkAutoShow");
  chk_auto_show_->SetCaption("自动弹出");
  chk_auto_show_->SetBounds(panel1.Width() - 84, 2, 80, 16);
  chk_auto_show_->SetAnchors(kAkTop | kAkRight);
  chk_auto_show_->SetOnClick([this](TControl&) {
    // Until created_ is set, clicks are not stored, so the SetChecked in Create cannot write the
    // setting back while it is being read.
    if (created_) GetSysConfig().GetZDXS().SetYSS(chk_auto_show_->Checked());
  });

  // Three lines of 13 px (a blank one, then the wrapped text): 2 more than
  // the frame's 37.
  TPanel& disclaimer_frame = YssAddPanel(*this, "FrmJSXX1", 3 * 13);
  TLabel& disclaimer = disclaimer_frame.Add<TLabel>();
  disclaimer.SetName("lblInfo");
  disclaimer.SetWordWrap(true);
  disclaimer.SetAutoSize(false);
  Font red = f;
  red.color = kColorRed;
  disclaimer.SetParentFont(false);
  disclaimer.SetFont(red);
  disclaimer.SetCaption(kDisclaimerText);
  disclaimer.SetAlign(TAlign::kClient);

  description_ = &Add<TLabel>();
  description_->SetName("Label1");
  description_->SetAutoSize(false);
  description_->SetWordWrap(true);
  description_->SetCaption("高级云搜索-盘中 在股票池中获取股票分时图。");
  description_->SetBounds(0, 0, Width(), 16);
  description_->SetAlign(TAlign::kBottom);
}

TFrmYSS::~TFrmYSS() {
  if (on_destroyed_) on_destroyed_();
  // The view is released here, while the form's other members still exist.
  view_.reset();
}

// The view is not made in the constructor because GetKind is virtual: during the base constructor
// it would answer 2 for the after-close window as well.
void TFrmYSS::Create() {
  if (created_) return;
  if (GetKind() == 2) {
    view_ = CreateView<TStockView_YSS_PZ>(this);
  } else {
    view_ = CreateView<TStockView_YSS_PH>(this);
  }
  view_->SetOnSelectStock([](TBaseView&, const std::string& code) { ResultMainSide().ShowStockChart(code); });
  view_->SetVisible(true);
  // This must come before created_ is set, or loading the option could count as a user's click.
  chk_auto_show_->SetChecked(GetSysConfig().GetZDXS().GetYSS());
  created_ = true;
}

void TFrmYSS::Load() {
  std::vector<RStockDatas_YSS_PZ> records;
  DataManager().GetStockData_YSS_PZ()->Get(records);
  view_->FillPZ(records);
}

void TFrmYSS::RefreshView() {
  if (!view_) return;
  view_->Refresh();
  view_->SetFocus();
}

// Without a view the answer is false, the same as for a request that was not sent.
bool TFrmYSS::Request() { return view_ && view_->RequestData(Handle()); }

void TFrmYSS::DoShow() {
  TForm::DoShow();
  RefreshView();
}

TFrmYSS_PH::TFrmYSS_PH(TScreen* screen) : TFrmYSS(screen) {
  SetName("FrmYSS_PH");
  SetCaption("高级云搜索-盘后");
  // The base constructor has already set 649 by 589; the width is kept and the height drops by 40.
  SetClientSize(ClientWidth(), 549);
  Description().SetCaption("高级云搜索-盘后 收盘后在股票池中获取股票分时图。");
}

TFrmYSS& GetFrmYSS() { return YssHolder().Get(); }
TFrmYSS* FrmYSSIfMade() { return YssHolder().IfMade(); }
TFrmYSS_PH& GetFrmYSS_PH() { return YssPhHolder().Get(); }
TFrmYSS_PH* FrmYSS_PHIfMade() { return YssPhHolder().IfMade(); }

void RegisterCloudSearchWindows() {
  TResultWindowClass pz;
  pz.get_form = []() -> TForm& { return GetFrmYSS(); };
  pz.made_form = []() -> TForm* { return FrmYSSIfMade(); };
  pz.request = [] { return GetFrmYSS().Request(); };
  pz.auto_show = [] { return GetSysConfig().GetZDXS().GetYSS(); };
  // A push reloads the lists from the cache; a visible window shows them.
  pz.on_push = [] {
    // A push makes the window if it does not exist yet, so its lists are filled even while it is
    // hidden.
    TFrmYSS& form = GetFrmYSS();
    form.Load();
    if (form.Visible()) form.RefreshView();
  };
  RegisterResultWindowClass("TFrmYSS", std::move(pz));
  TResultWindowClass ph;
  ph.get_form = []() -> TForm& { return GetFrmYSS_PH(); };
  ph.made_form = []() -> TForm* { return FrmYSS_PHIfMade(); };
  // The after-close window registers neither auto_show nor on_push, so a push entry exists for the
  // intraday window alone.
  ph.request = [] { return GetFrmYSS_PH().Request(); };
  RegisterResultWindowClass("TFrmYSS_PH", std::move(ph));
  // The reload uses the IfMade accessors and therefore never creates a window. For the after-close
  // form Load is empty, so this amounts to a view refresh.
  SetCloudSearchReload([] {
    YssReloadIfVisible(FrmYSSIfMade());
    YssReloadIfVisible(FrmYSS_PHIfMade());
  });
}

void FreeCloudSearchWindows() {
  YssHolder().Free();
  YssPhHolder().Free();
}

}  // namespace qa::results
