/*
 * Queues pushed signal types and announces them one at a time in a small pop-up, driven by three
 * timers. Timer1 takes the next pending type when the window is not busy, frames_ steps an
 * animation, and timer2 ends the hold of a still picture by clearing busy_. An animation ends in
 * the still of the same type, so both paths finish through timer2. Showing and closing both reset
 * this state, so a type must be marked after the window is shown. The instance pointer is kept
 * apart from ownership, which goes to the screen when there is one.
 */
#include "results/FrmZNJG.h"

#include <array>
#include <utility>

#include "chart/ResultWindowLaunchers.h"
#include "core/Log.h"
#include "core/SignalTypeSets.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/ViewSections.h"
#include "platform/Files.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"
#include "quote/GlobalAccessors.h"
#include "quote/VoiceAlerts.h"
#include "results/ResultLaunchers.h"

namespace qa::results {
namespace {

constexpr int kZnjgWidth = 220;
constexpr int kZnjgHeight = 105;
constexpr int64_t kZnjgFrameMs = 100;  // one frame of an animation
constexpr const char* kZnjgSoundOnHint = "关闭提示音";
constexpr const char* kZnjgSoundOffHint = "启动提示音";

// Signal types with a built-in picture, in image-list order from index 1.
constexpr std::array<int, 23> kZnjgImageTypes = {54, 55, 56, 57, 58, 59, 60, 62, 63, 64, 65, 66,
                                                 67, 68, 69, 70, 71, 73, 74, 75, 77, 78, 79};

// Lookup pointer only; it does not own the form.
TFrmZNJG*& ZnjgInstance() {
  static TFrmZNJG* form = nullptr;
  return form;
}
// Owner of the form when it was made without a current screen; otherwise this stays empty.
std::unique_ptr<TFrmZNJG>& ZnjgUnowned() {
  static std::unique_ptr<TFrmZNJG> form;
  return form;
}

// The group is fetched once and kept. The range test comes first so that Contains is not asked
// about a value outside the signal types.
bool ZnjgInSmartGroup(int type) {
  static const SignalTypeSet group = [] {
    SignalTypeSet s;
    GetSignalTypeSet(17, s);
    return s;
  }();
  return type >= 0 && type < kSignalTypeCount && group.Contains(type);
}

// Our own artwork for the built-in pictures: the signal's name in red on
// black inside a red frame.
TBitmap ZnjgArtwork(std::string_view text) {
  TBitmap b;
  b.SetSize(200, 80);
  Canvas& c = b.GetCanvas();
  c.SetBrushColor(kColorBlack);
  c.FillRect({0, 0, 200, 80});
  c.SetBrushColor(kColorRed);
  c.FrameRect({2, 2, 198, 78});
  c.SetFontName("微软雅黑");
  c.SetFontHeight(28);
  c.SetFontBold(true);
  c.SetFontColor(kColorRed);
  // With a clear brush the text is drawn over the black fill without a background box of its own.
  c.SetBrushStyle(BrushStyle::kClear);
  const int w = c.TextWidth(text);
  // Centres the name in the 200 px width: a text 112 px wide starts at 44.
  c.TextOut((200 - w) / 2, 24, text);
  return b;
}

}  // namespace

TFrmZNJG::TFrmZNJG(TScreen* screen) : TForm(screen) {
  SetName("FrmZNJG");
  SetCaption("智能荐股");
  SetBorderStyle(TFormBorderStyle::kNone);
  SetColor(kColorBlack);
  SetClientSize(kZnjgWidth, kZnjgHeight);

  // The red frame round the pop-up, one pixel wide: four edges, clear of
  // the picture and the two marks. The form itself takes the drag.
  const TRect edges[] = {{0, 0, kZnjgWidth, 1},
                         {0, kZnjgHeight - 1, kZnjgWidth, kZnjgHeight},
                         {0, 1, 1, kZnjgHeight - 1},
                         {kZnjgWidth - 1, 1, kZnjgWidth, kZnjgHeight - 1}};
  for (const TRect& r : edges) {
    TPaintBox& edge = Add<TPaintBox>();
    edge.SetBoundsRect(r);
    edge.SetOnPaint([](TPaintBox& box, Canvas& c) {
      c.SetBrushColor(kColorRed);
      c.FillRect({0, 0, box.Width(), box.Height()});
    });
  }
  SetOnMouseDown([this](TControl&, TMouseButton b, TShiftState, int x, int y) { drag_.MouseDown(b, x, y); });
  SetOnMouseMove([this](TControl&, TShiftState, int x, int y) { drag_.MouseMove(*this, x, y); });
  SetOnMouseUp([this](TControl&, TMouseButton, TShiftState, int, int) { drag_.MouseUp(); });

  image_ = &Add<TImage>();
  image_->SetName("Image1");
  image_->SetBounds(10, 18, 200, 80);
  image_->SetStretch(true);
  image_->SetOnClick([this](TControl&) { ImageClick(); });

  Font mark;
  mark.name = "宋体";
  mark.height = 14;
  mark.color = kColorRed;
  close_ = &Add<TLabel>();
  close_->SetName("lblClose");
  close_->SetParentFont(false);
  close_->SetFont(mark);
  close_->SetCaption("×");
  close_->SetBounds(kZnjgWidth - 16, 2, 14, 14);
  close_->SetOnClick([this](TControl&) { Close(); });
  sound_ = &Add<TLabel>();
  sound_->SetName("lblSound");
  sound_->SetParentFont(false);
  sound_->SetFont(mark);
  sound_->SetCaption("◎");
  sound_->SetShowHint(true);
  sound_->SetBounds(kZnjgWidth - 34, 2, 14, 14);
  sound_->SetOnClick([this](TControl&) { SoundClick(); });

  // The order of these additions must match ImageIndexOf: the resting picture at 0, then the
  // table's types from 1.
  images_.Add(ZnjgArtwork(kZnjgRestingName));
  for (const int type : kZnjgImageTypes) images_.Add(ZnjgArtwork(GetSignalName(type, false)));

  timer1_ = std::make_unique<TTimer>();
  timer1_->SetEnabled(false);
  timer1_->SetInterval(1000);
  timer1_->SetOnTimer([this] { Timer1Tick(); });
  timer2_ = std::make_unique<TTimer>();
  timer2_->SetEnabled(false);
  timer2_->SetInterval(3000);
  timer2_->SetOnTimer([this] { Timer2Tick(); });
  frames_ = std::make_unique<TTimer>();
  frames_->SetEnabled(false);
  frames_->SetInterval(kZnjgFrameMs);
  frames_->SetOnTimer([this] { AnimationStep(); });

  TConfigItem_ZNJG_XFC& cfg = GetSysConfig().GetZNJG_XFC();
  place_.XOffset = 20;
  place_.YOffset = 150;
  place_.SavedX = cfg.GetLeft();
  place_.SavedY = cfg.GetTop();
  // The hint names what a click will do, so it offers switching off while the sound is on.
  sound_->SetHint(cfg.GetHintSound() ? kZnjgSoundOnHint : kZnjgSoundOffHint);
}

// The place is saved by closing (the program closes its windows before it
// ends); a window freed late must not make the settings store again.
TFrmZNJG::~TFrmZNJG() {
  if (on_destroyed_) on_destroyed_();
}

// The list index is the table position plus one: 54 gives 1, 62 gives 8 and 79 gives 23. A type
// not in the table, such as 61, gives -1.
int TFrmZNJG::ImageIndexOf(int type) {
  if (type == kZnjgRestingType) return 0;
  for (size_t i = 0; i < kZnjgImageTypes.size(); ++i) {
    if (kZnjgImageTypes[i] == type) return static_cast<int>(i) + 1;
  }
  return -1;
}

std::string TFrmZNJG::PictureName(int type) const {
  return type == kZnjgRestingType ? std::string(kZnjgRestingName) : std::string(GetSignalName(type, false));
}

void TFrmZNJG::ShowAt(TCustomForm* main) {
  // Placing comes before showing, and only until it has succeeded once; later showings leave the
  // window where the user dragged it.
  if (main != nullptr && !place_.Placed) place_.PlaceOnce(*main, *this);
  ShowBesideMain(*this, main, true);
}

void TFrmZNJG::DoShow() {
  TForm::DoShow();
  // Clears what an earlier showing left behind. No still is asked for here, as the next line picks
  // the resting animation or picture. busy_ stays false, so a pushed type may interrupt the
  // resting animation.
  Reset(false);
  if (!PlayAnimation(kZnjgRestingType)) (void)ShowStill(kZnjgRestingType);
}

TCloseAction TFrmZNJG::DoClose(TCloseAction action) {
  SavePlace();
  Reset(false);
  return TForm::DoClose(action);
}

void TFrmZNJG::SavePlace() {
  // A window that was never placed has no position worth keeping, and saving it would overwrite
  // the stored one.
  if (!place_.Placed) return;
  TConfigItem_ZNJG_XFC& cfg = GetSysConfig().GetZNJG_XFC();
  cfg.SetLeft(Left());
  cfg.SetTop(Top());
}

void TFrmZNJG::Reset(bool with_picture) {
  pending_.Clear();
  current_ = kZnjgRestingType;
  busy_ = false;
  timer1_->SetEnabled(false);
  timer2_->SetEnabled(false);
  frames_->SetEnabled(false);
  if (with_picture) (void)ShowStill(kZnjgRestingType);
}

void TFrmZNJG::MarkPending(int type) {
  // The set has room for 160 bits, but only real signal types are ever
  // taken off it: anything else would keep the timer running for ever.
  if (type < 0 || type >= kSignalTypeCount) {
    WriteLog("智能荐股: 信号类型超出范围 " + std::to_string(type));
    return;
  }
  // Types arriving while the window is hidden are dropped, not kept for the next showing.
  if (!Visible()) return;
  pending_.Include(type);
  timer1_->SetEnabled(true);
}

// One tick shows at most one type. While busy_ is set nothing is taken, and the first idle tick
// with an empty set returns to the resting picture and stops the timers.
void TFrmZNJG::Timer1Tick() {
  if (busy_) return;
  if (pending_.IsEmpty() || !Visible()) {
    Reset(Visible());
    return;
  }
  int chosen = -1;
  // Types are tried in ascending order and removed as they are visited. With 5, 54 and 60 pending
  // and only the last two in the group, 5 is discarded, 54 is shown and 60 waits for a later tick.
  for (int type = 0; type < kSignalTypeCount && chosen < 0; ++type) {
    if (!pending_.Contains(type)) continue;
    pending_.Exclude(type);
    if (ZnjgInSmartGroup(type)) chosen = type;
  }
  bool shown = false;
  if (chosen >= 0) {
    current_ = chosen;
    shown = PlayAnimation(chosen) || ShowStill(chosen);
  }
  if (shown) {
    if (GetSysConfig().GetZNJG_XFC().GetHintSound()) (void)PlaySignalVoice(GetSignalName(chosen, false));
  } else {
    current_ = kZnjgRestingType;
  }
  busy_ = shown;
  // While a type is on show the timer keeps running even with an empty set, because a later tick
  // has to bring back the resting picture.
  if (pending_.IsEmpty() && !busy_) timer1_->SetEnabled(false);
}

void TFrmZNJG::Timer2Tick() {
  // Stopping itself makes this timer fire once per still.
  timer2_->SetEnabled(false);
  busy_ = false;
}

bool TFrmZNJG::PlayAnimation(int type) {
  // Frames of a previous animation must not go on stepping over the new picture, whether or not
  // loading succeeds.
  frames_->SetEnabled(false);
  try {
    // False sends the callers on to ShowStill; an exception is logged and treated the same way.
    if (!LoadSignalAnimation(*image_, PictureName(type))) return false;
  } catch (const std::exception& e) {
    WriteLog(std::string("智能荐股: ") + e.what());
    return false;
  }
  anim_path_ = SignalImageFile(PictureName(type), ".gif");
  anim_frames_ = image_->Bitmap().FrameCount();
  anim_frame_ = 0;
  shown_file_ = anim_path_;
  picture_shown_ = true;
  frames_->SetEnabled(true);
  return true;
}

void TFrmZNJG::AnimationStep() {
  // Frame 0 is already up from loading, so counting starts at 1. With 5 frames, four ticks draw
  // frames 1 to 4 and the fifth ends the animation, after about 500 ms.
  if (++anim_frame_ >= anim_frames_) {
    frames_->SetEnabled(false);
    AnimationEnded();
    return;
  }
  if (!image_->Bitmap().LoadFromFile(anim_path_, anim_frame_)) {
    frames_->SetEnabled(false);
    AnimationEnded();
    return;
  }
  image_->PictureChanged();
}

// The window stays busy for the still's 3 s hold, and is free at once if there is no still to
// show.
void TFrmZNJG::AnimationEnded() { busy_ = ShowStill(current_); }

bool TFrmZNJG::ShowStill(int type) {
  bool shown = false;
  const std::string name = PictureName(type);
  if (LoadSignalPicture(*image_, name)) {
    shown_file_ = SignalImageFile(name, ".bmp");
    // Loading reports success but not which file it used, so the name is worked out here: .bmp if
    // it exists, else .jpg.
    if (!FileExists(shown_file_)) shown_file_ = SignalImageFile(name, ".jpg");
    shown = true;
  } else if (const TBitmap* art = images_.Get(ImageIndexOf(type)); art != nullptr && ImageIndexOf(type) >= 0) {
    image_->Bitmap() = *art;
    image_->PictureChanged();
    shown_file_.clear();
    shown = true;
  }
  picture_shown_ = shown;
  if (shown) {
    // Switching off and on restarts the interval, giving this picture its own full 3 s.
    timer2_->SetEnabled(false);
    timer2_->SetEnabled(true);
  }
  return shown;
}

void TFrmZNJG::ImageClick() {
  if (current_ == kZnjgRestingType || !ZnjgInSmartGroup(current_)) return;
  TScreen* screen = Screen();
  SignalResultLaunchers().ShowSignalResultForm(screen != nullptr ? screen->MainForm() : nullptr, true, current_);
}

void TFrmZNJG::SoundClick() {
  TConfigItem_ZNJG_XFC& cfg = GetSysConfig().GetZNJG_XFC();
  cfg.SetHintSound(!cfg.GetHintSound());
  sound_->SetHint(cfg.GetHintSound() ? kZnjgSoundOnHint : kZnjgSoundOffHint);
}

TFrmZNJG& GetFrmZNJG() {
  TFrmZNJG*& form = ZnjgInstance();
  if (form == nullptr) {
    auto made = std::make_unique<TFrmZNJG>(TScreen::Current());
    form = made.get();
    TFrmZNJG* self = form;
    // The pointer is cleared only if it still names this form, so a late destruction cannot wipe
    // out a newer instance.
    form->SetOnDestroyed([self] {
      if (ZnjgInstance() == self) ZnjgInstance() = nullptr;
    });
    if (TScreen* screen = TScreen::Current()) {
      screen->Adopt(std::move(made));
      // If adoption made the pop-up the main form, that role is taken away again.
      if (screen->MainForm() == self) screen->SetMainForm(nullptr);
    } else {
      ZnjgUnowned() = std::move(made);
    }
  }
  return *form;
}

TFrmZNJG* FrmZNJGIfMade() { return ZnjgInstance(); }

void FreeFrmZNJG() {
  TFrmZNJG* form = ZnjgInstance();
  if (form == nullptr) return;
  // Cleared before the release, so that a later GetFrmZNJG makes a new form instead of returning
  // the one being freed.
  ZnjgInstance() = nullptr;
  if (ZnjgUnowned()) {
    ZnjgUnowned().reset();
  } else {
    form->Release();
  }
}

void ShowFrmZNJG(TCustomForm* main) { GetFrmZNJG().ShowAt(main); }

void CloseFrmZNJG() {
  if (TFrmZNJG* form = FrmZNJGIfMade(); form != nullptr && form->Visible()) form->Close();
}

void AutoShowFrmZNJG(TCustomForm* main, int type) {
  if (!GetSysConfig().GetZNJG_XFC().GetVisible()) return;
  TFrmZNJG& form = GetFrmZNJG();
  // Showing must come before marking: DoShow empties the pending set, and MarkPending ignores a
  // hidden window.
  if (!form.Visible()) form.ShowAt(main);
  form.MarkPending(type);
}

void RegisterSmartPopup() {
  TResultWindowClass entry;
  entry.get_form = []() -> TForm& {
    TFrmZNJG& form = GetFrmZNJG();
    TScreen* screen = form.Screen();
    // The menu's launch shows it; place it first, as ShowFrmZNJG does.
    if (!form.Visible() && screen != nullptr && screen->MainForm() != nullptr) {
      TCustomForm* main = screen->MainForm();
      form.ShowAt(main);
    }
    return form;
  };
  entry.made_form = []() -> TForm* { return FrmZNJGIfMade(); };
  RegisterResultWindowClass("TFrmZNJG_XFC", std::move(entry));
}

}  // namespace qa::results
