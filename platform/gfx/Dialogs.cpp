/*
 * Shows message boxes as modal forms, passes file and colour dialogs to an installed provider, and
 * can answer all of these from a scripted queue. MessageBox finds an owner, builds a TMessageForm
 * whose constructor fixes the layout, and turns the modal result into one of the box's button ids.
 * Keys, mouse releases and the script choose a button through PressButton, which sets that result.
 * A file-wide provider pointer decides who serves the Execute methods. DialogScript replaces it
 * and the modal hook while it lives and restores both at the end, so nested scripts must be
 * destroyed in reverse order of creation.
 */
#include "platform/gfx/Dialogs.h"

#include <algorithm>
#include <cstdio>

#include "platform/gfx/ControlDraw.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Menus.h"
#include "platform/gfx/Screen.h"

namespace qa {

namespace {

constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;
constexpr int kTitleHeight = 20;
constexpr int kIconSize = 32;
constexpr int kMaxTextWidth = 400;
// What a window manager's title bar takes beside the caption: its window
// icon and buttons, and the caption's margins in a title font a little
// larger than the form's.
constexpr int kFrameTitleRoom = 120;
// A caption never makes the box wider than this.
constexpr int kMaxBoxWidth = 640;

DialogProvider* g_provider = nullptr;


std::string ColorText(TColor c) {
  char buf[16];
  // The mask keeps 24 bits, so the text is always six hex digits and fits buf: 0x1FF becomes
  // "0001FF".
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c & 0xFFFFFF));
  return buf;
}

}  // namespace

// ============================================================================
// TMessageForm
// ============================================================================

TMessageForm::TMessageForm(TScreen* screen, std::string text, std::string caption, uint32_t flags)
    : TCustomForm(screen), text_(std::move(text)), flags_(flags) {
  SetCaption(std::move(caption));
  SetName("msgbox");
  SetColor(kColorBtnFace);
  SetKeyPreview(true);
  // The flags pack one choice per hex digit: the lowest picks the buttons, the next the icon, the
  // third the default button. A button value not listed here gives a box with OK only.
  switch (flags & 0xF) {
    case kMbOkCancel: ids_ = {kIdOk, kIdCancel}; break;
    case kMbYesNoCancel: ids_ = {kIdYes, kIdNo, kIdCancel}; break;
    case kMbYesNo: ids_ = {kIdYes, kIdNo}; break;
    default: ids_ = {kIdOk}; break;
  }
  int def = (flags & 0xF00) == kMbDefButton2 ? 1 : (flags & 0xF00) == kMbDefButton3 ? 2 : 0;
  // Keeps the index valid when the flags name a button the box lacks: kMbDefButton3 on a Yes/No
  // box selects index 1, the No button.
  default_index_ = std::min(def, static_cast<int>(ids_.size()) - 1);

  const FormDisplay* display = GetFormDisplay();
  // Must be settled before the layout below, which places the text, icon and total height from it.
  title_height_ = display != nullptr && display->FramesWindows() ? 0 : kTitleHeight;
  TRect t{0, 0, kMaxTextWidth, 0};
  // kDtCalcRect makes DrawText size t to the wrapped text instead of drawing. The font and the
  // other two flags must match the text drawing in Paint, or the lines would break differently
  // from the space reserved here.
  MeasureCanvas(GetFont()).DrawText(text_, t, kDtCalcRect | kDtWordBreak | kDtNoPrefix);
  bool icon = (flags & 0xF0) != 0;
  int text_left = icon ? 16 + kIconSize + 16 : 16;
  int top = title_height_ + 16;
  // Text shorter than the icon is centred beside it: a 16-pixel line starts 8 pixels below the
  // icon's top. Taller text starts level with the icon.
  int text_top = icon && t.Height() < kIconSize ? top + (kIconSize - t.Height()) / 2 : top;
  text_rect_ = {text_left, text_top, text_left + t.Width(), text_top + t.Height()};
  int content_bottom = std::max(text_rect_.bottom, icon ? top + kIconSize : top);
  // The last button has no gap after it: two buttons take 2 * 83 - 8 = 158 pixels. ButtonRects
  // repeats this sum, so the two must change together.
  int buttons = static_cast<int>(ids_.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
  // Wide enough for its caption too: in its own caption row (6 px in, 4 px
  // at the end), or in a window manager's title bar beside its buttons.
  const int caption_room = title_height_ > 0 ? 6 + 4 + 8 : kFrameTitleRoom;
  const int caption_width =
      Caption().empty() ? 0 : std::min(MeasureCanvas(GetFont()).TextExtent(Caption()).cx + caption_room, kMaxBoxWidth);
  int w = std::max({text_rect_.right + 16, buttons + 32, 160, caption_width});
  // The 12 pixels under the buttons are the same 12 that ButtonRects subtracts from the form's
  // height.
  int h = content_bottom + 16 + kButtonHeight + 12;
  TScreen* s = Screen();
  // Without a screen the box's own size stands in, which puts it at (0, 0).
  int sw = s != nullptr ? s->Width() : w;
  int sh = s != nullptr ? s->Height() : h;
  SetBounds((sw - w) / 2, (sh - h) / 2, w, h);
}

std::vector<int> TMessageForm::ButtonIds() const { return ids_; }

int TMessageForm::DefaultButton() const { return ids_[default_index_]; }

// The & marks the hotkey letter, which Paint leaves to DrawText; DialogScript strips the mark
// before logging the caption.
std::string TMessageForm::ButtonCaption(int id) {
  switch (id) {
    case kIdOk: return "确定";
    case kIdCancel: return "取消";
    case kIdYes: return "是(&Y)";
    case kIdNo: return "否(&N)";
    default: return "?";
  }
}

// Worked out afresh from the form's current size. Paint and MouseUp both use it, so the drawn
// buttons and the clickable areas agree. In a box 190 wide, two buttons start at x = 16 and x =
// 99.
std::vector<TRect> TMessageForm::ButtonRects() const {
  std::vector<TRect> out;
  int n = static_cast<int>(ids_.size());
  int total = n * (kButtonWidth + kButtonGap) - kButtonGap;
  int x = (Width() - total) / 2;
  int y = Height() - 12 - kButtonHeight;
  for (int i = 0; i < n; ++i) out.push_back(Bounds(x + i * (kButtonWidth + kButtonGap), y, kButtonWidth, kButtonHeight));
  return out;
}

bool TMessageForm::PressButton(int id) {
  // An id the box does not offer leaves the modal result untouched, which lets callers pass ids
  // without checking first.
  if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) return false;
  SetModalResult(id);
  return true;
}

void TMessageForm::Paint(Canvas& canvas) {
  canvas.SetBrushColor(kColorBtnFace);
  canvas.FillRect(ClientRect());
  if (title_height_ > 0) {
    canvas.SetBrushColor(kColorActiveCaption);
    canvas.FillRect(TRect{0, 0, Width(), title_height_});
    Font f = GetFont();
    f.color = kColorCaptionText;
    canvas.SetFont(f);
    // A clear brush lets the text go over the caption bar without painting a background behind it.
    canvas.SetBrushStyle(BrushStyle::kClear);
    canvas.DrawText(Caption(), TRect{6, 0, Width() - 4, title_height_}, kDtSingleLine | kDtVCenter | kDtNoPrefix);
  }

  TRect icon = Bounds(16, title_height_ + 16, kIconSize, kIconSize);
  // Zero means no icon and skips both branches. Warning gets a triangle; other kinds get a disc,
  // and one that is neither error nor information is drawn with a question mark.
  uint32_t kind = flags_ & 0xF0;
  int cx = (icon.left + icon.right) / 2;
  if (kind == kMbIconWarning) {
    canvas.SetPen({kColorBlack, 1});
    canvas.SetBrushColor(kColorYellow);
    canvas.Polygon({TPoint{cx, icon.top + 1}, TPoint{icon.right - 1, icon.bottom - 2}, TPoint{icon.left, icon.bottom - 2}});
    canvas.SetBrushColor(kColorBlack);
    canvas.FillRect({cx - 1, icon.top + 10, cx + 2, icon.top + 22});
    canvas.FillRect({cx - 1, icon.top + 24, cx + 2, icon.top + 27});
  } else if (kind != 0) {
    TColor disc = kind == kMbIconError ? kColorRed : Rgb(0, 90, 200);
    canvas.SetPen({disc, 1});
    canvas.SetBrushColor(disc);
    canvas.Ellipse(icon);
    canvas.SetBrushColor(kColorWhite);
    if (kind == kMbIconError) {
      canvas.SetPen({kColorWhite, 3});
      canvas.MoveTo(icon.left + 10, icon.top + 10);
      canvas.LineTo(icon.right - 10, icon.bottom - 10);
      canvas.MoveTo(icon.right - 10, icon.top + 10);
      canvas.LineTo(icon.left + 10, icon.bottom - 10);
    } else if (kind == kMbIconInformation) {
      canvas.FillRect({cx - 2, icon.top + 7, cx + 2, icon.top + 11});
      canvas.FillRect({cx - 2, icon.top + 13, cx + 2, icon.bottom - 7});
    } else {
      Font q = GetFont();
      q.bold = true;
      q.height = 22;
      q.color = kColorWhite;
      canvas.SetFont(q);
      canvas.SetBrushStyle(BrushStyle::kClear);
      canvas.DrawText("?", icon, kDtSingleLine | kDtCenter | kDtVCenter | kDtNoPrefix);
    }
    // Drops the disc's pen, or the 3-pixel white one of the error cross, so that it does not carry
    // over into later drawing.
    canvas.SetPen({});
  }

  Font f = GetFont();
  f.color = kColorWindowText;
  canvas.SetFont(f);
  canvas.SetBrushStyle(BrushStyle::kClear);
  canvas.DrawText(text_, text_rect_, kDtWordBreak | kDtNoPrefix);

  std::vector<TRect> rects = ButtonRects();
  for (size_t i = 0; i < rects.size(); ++i) {
    TRect r = rects[i];
    canvas.SetBrushColor(kColorBtnFace);
    canvas.FillRect(r);
    if (static_cast<int>(i) == default_index_) {
      canvas.SetBrushColor(kColorBlack);
      canvas.FrameRect(r);
      // The black outline takes the default button's outer pixel, so the 3-D frames move in by
      // one. The caption below is still centred in the full rectangle and does not shift when the
      // default moves.
      r = r.Inflate(-1, -1);
    }
    Frame3D(canvas, r, kColorBtnHighlight, kColor3DDkShadow, 1);
    Frame3D(canvas, r, kColor3DLight, kColorBtnShadow, 1);
    f.color = kColorBtnText;
    canvas.SetFont(f);
    canvas.SetBrushStyle(BrushStyle::kClear);
    // Unlike the message text, this call omits kDtNoPrefix, so the & in a caption is treated as a
    // hotkey mark and not drawn literally.
    canvas.DrawText(ButtonCaption(ids_[i]), rects[i], kDtSingleLine | kDtCenter | kDtVCenter);
  }
}

void TMessageForm::KeyDown(uint16_t& key, TShiftState shift) {
  // The base class goes first and gets the key by reference, so the switch acts on whatever value
  // it leaves.
  TCustomForm::KeyDown(key, shift);
  auto has = [&](int id) { return std::find(ids_.begin(), ids_.end(), id) != ids_.end(); };
  int n = static_cast<int>(ids_.size());
  switch (key) {
    case kVkReturn:
    case kVkSpace: PressButton(ids_[default_index_]); break;
    case kVkEscape:
      // A box without Cancel closes on Esc only if it has a single button, which is then OK. In a
      // Yes/No box Esc presses nothing, yet the key is still consumed.
      if (has(kIdCancel)) {
        PressButton(kIdCancel);
      } else if (n == 1) {
        PressButton(kIdOk);
      }
      break;
    case 'Y':
      if (has(kIdYes)) PressButton(kIdYes);
      break;
    case 'N':
      if (has(kIdNo)) PressButton(kIdNo);
      break;
    case kVkLeft:
      // Adding n - 1 steps back without going negative: with three buttons, index 0 becomes (0 +
      // 2) % 3 = 2.
      default_index_ = (default_index_ + n - 1) % n;
      Invalidate();
      break;
    case kVkRight:
    case kVkTab:
      default_index_ = (shift & kSsShift) && key == kVkTab ? (default_index_ + n - 1) % n : (default_index_ + 1) % n;
      Invalidate();
      break;
    // Keys the box has no use for return here with their value intact; the others are set to 0
    // below to mark them as handled.
    default: return;
  }
  key = 0;
}

bool TMessageForm::DialogKey(uint16_t key, TShiftState shift) {
  uint16_t k = key;
  // KeyDown may zero its argument, so it gets a copy. The result is true even for keys that
  // KeyDown leaves alone.
  KeyDown(k, shift);
  return true;
}

void TMessageForm::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TCustomForm::MouseUp(button, shift, x, y);
  // The left button's release chooses, by where the pointer is at that moment; a release outside
  // the buttons does nothing.
  if (button != TMouseButton::kLeft) return;
  std::vector<TRect> rects = ButtonRects();
  for (size_t i = 0; i < rects.size(); ++i) {
    if (rects[i].Contains({x, y})) {
      PressButton(ids_[i]);
      return;
    }
  }
}

namespace {

// A form a box can stand above: shown, not minimised (a desktop hides the
// windows a minimised one owns) and no popup.
bool CanOwnBox(const TScreen* screen, const TCustomForm* f) {
  // With no screen there is nothing to ask about popups, so only visibility and window state
  // count.
  return f != nullptr && f->Visible() && f->WindowState() != TWindowState::kMinimized &&
         (screen == nullptr || !screen->IsPopup(f));
}

}  // namespace

TCustomForm* BoxOwner(const TScreen* screen) {
  if (screen == nullptr) return nullptr;
  // A modal form that is hidden or minimised does not end the search; the active form and then the
  // list are tried.
  if (CanOwnBox(screen, screen->ModalForm())) return screen->ModalForm();
  if (CanOwnBox(screen, screen->ActiveForm())) return screen->ActiveForm();
  for (int i = 0; i < screen->FormCount(); ++i) {
    if (CanOwnBox(screen, screen->Forms(i))) return screen->Forms(i);
  }
  return nullptr;
}

int MessageBox(const std::string& text, const std::string& caption, uint32_t flags, TCustomForm* owner) {
  TScreen* screen = TScreen::Current();
  // An unsuitable owner is replaced, not refused. The replacement may be nullptr, and the box then
  // has no owner.
  if (!CanOwnBox(screen, owner)) owner = BoxOwner(screen);
  TMessageForm form(screen, text, caption, flags);
  form.SetOwner(owner);
  std::vector<int> ids = form.ButtonIds();
  int result = TScreen::Current() != nullptr ? form.ShowModal() : kMrCancel;
  // Only an id the box really offers counts as an answer; any other modal result goes on to the
  // fallback.
  if (std::find(ids.begin(), ids.end(), result) != ids.end()) return result;
  // Closed without a button (no loop, the loop quitting): the box's way out.
  for (int id : {kIdCancel, kIdNo, kIdOk}) {
    // The order picks the least committal button present: a Yes/No box gives kIdNo, and a box with
    // only OK gives kIdOk.
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) return id;
  }
  return kIdCancel;
}

// ============================================================================
// File and colour dialogs
// ============================================================================

void SetDialogProvider(DialogProvider* provider) { g_provider = provider; }
DialogProvider* GetDialogProvider() { return g_provider; }

std::vector<std::pair<std::string, std::string>> TOpenDialog::FilterPairs() const {
  std::vector<std::pair<std::string, std::string>> out;
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t bar = filter_.find('|', start);
    // Empty pieces are kept too, so descriptions stay at even positions and patterns at odd ones.
    parts.push_back(filter_.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // A description without a pattern is dropped: "A|*.a|B" yields only (A, *.a). An empty filter is
  // one empty piece and yields no pairs.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i], parts[i + 1]});
  return out;
}

bool TOpenDialog::Execute() {
  if (g_provider == nullptr || !g_provider->ExecuteFileDialog(*this)) return false;
  if (!default_ext_.empty() && !file_name_.empty()) {
    size_t slash = file_name_.find_last_of('/');
    size_t dot = file_name_.find_last_of('.');
    // A dot before the last slash belongs to a directory, so with extension "txt" the name
    // "/a.b/c" becomes "/a.b/c.txt", while "/a/c.d" stays as it is.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) file_name_ += "." + default_ext_;
  }
  return true;
}

bool TColorDialog::Execute() { return g_provider != nullptr && g_provider->ExecuteColorDialog(*this); }

// ============================================================================
// DialogScript
// ============================================================================

DialogScript::DialogScript() : saved_hook_(TCustomForm::GetModalHook()), saved_provider_(GetDialogProvider()) {
  // The hook captures this, so the script must stay at one address while installed; its copy
  // operations are deleted. The previous hook and provider were saved in the initialiser list,
  // before being replaced here.
  TCustomForm::SetModalHook([this](TCustomForm& f) { OnModal(f); });
  SetDialogProvider(this);
}

DialogScript::~DialogScript() {
  TCustomForm::SetModalHook(saved_hook_);
  SetDialogProvider(saved_provider_);
}

void DialogScript::AnswerBox(int id) {
  Answer a;
  a.kind = "box";
  a.id = id;
  // Queued with number 0, like file and colour answers, so Withdraw cannot take it back. Whether
  // the box has such a button is checked only in OnModal.
  queue_.push_back(std::move(a));
}

void DialogScript::AnswerFile(std::string path, int filter_index) {
  Answer a;
  a.kind = "file";
  a.path = std::move(path);
  a.filter_index = filter_index;
  queue_.push_back(std::move(a));
}

void DialogScript::CancelFile() {
  Answer a;
  a.kind = "file";
  a.accept = false;
  queue_.push_back(std::move(a));
}

void DialogScript::AnswerColor(TColor color) {
  Answer a;
  a.kind = "color";
  a.color = color;
  queue_.push_back(std::move(a));
}

void DialogScript::CancelColor() {
  Answer a;
  a.kind = "color";
  a.accept = false;
  queue_.push_back(std::move(a));
}

uint64_t DialogScript::AnswerForm(std::function<void(TCustomForm&)> act) {
  Answer a;
  a.kind = "form";
  a.act = std::move(act);
  // Numbers start at 1, leaving 0 to mean an answer that is not for a form.
  a.number = ++answers_given_;
  queue_.push_back(std::move(a));
  return answers_given_;
}

bool DialogScript::Withdraw(uint64_t answer) {
  const auto it = std::find_if(queue_.begin(), queue_.end(), [answer](const Answer& a) { return a.number == answer; });
  // The search for 0 could hit a box, file or colour answer, so 0 is refused before anything is
  // erased.
  if (answer == 0 || it == queue_.end()) return false;
  queue_.erase(it);
  return true;
}

bool DialogScript::Take(const std::string& kind, Answer* out, const Entry& entry) {
  // Only the front of the queue is considered. An answer of another kind stays there, so it goes
  // on blocking until a dialog of its own kind comes up.
  if (queue_.empty() || queue_.front().kind != kind) {
    Entry e = entry;
    e.answer = "UNSCRIPTED";
    log_.push_back(e);
    ++unscripted_;
    if (on_unscripted_) on_unscripted_(e.kind + " \"" + e.caption + "\" " + e.text);
    return false;
  }
  *out = std::move(queue_.front());
  // The front was just moved from and must go. A successful take logs nothing: the caller
  // completes the entry with the answer and logs it.
  queue_.pop_front();
  return true;
}

void DialogScript::OnModal(TCustomForm& form) {
  Answer a;
  // A message box takes a "box" answer and every other modal form a "form" answer, so the type
  // test comes first.
  if (auto* box = dynamic_cast<TMessageForm*>(&form)) {
    Entry e{"box", box->Caption(), box->Text(), ""};
    if (!Take("box", &a, e)) return;
    // The answer has already left the queue here. If the box lacks the button, the answer is used
    // up, the entry counts as unscripted and no modal result is set.
    if (!box->PressButton(a.id)) {
      e.answer = "UNSCRIPTED";
      log_.push_back(e);
      ++unscripted_;
      if (on_unscripted_) on_unscripted_("box \"" + e.caption + "\" has no button " + std::to_string(a.id));
      return;
    }
    e.answer = StripHotkey(TMessageForm::ButtonCaption(a.id));
    log_.push_back(e);
    return;
  }
  Entry e{"form", form.Caption(), form.Name(), ""};
  if (!Take("form", &a, e)) return;
  if (a.act) a.act(form);
  // Read after act has run, so the log shows the result act left in the form.
  e.answer = "result " + std::to_string(form.ModalResult());
  log_.push_back(e);
}

bool DialogScript::ExecuteFileDialog(TOpenDialog& dialog) {
  // The log tells "save" from "open", but both take a "file" answer. The entry is built before
  // SetFileName and so keeps the name the dialog came in with.
  Entry e{dialog.IsSave() ? "save" : "open", dialog.Title(), dialog.FileName(), ""};
  Answer a;
  if (!Take("file", &a, e)) return false;
  if (!a.accept) {
    e.answer = "cancel";
    log_.push_back(e);
    return false;
  }
  dialog.SetFileName(a.path);
  if (a.filter_index > 0) dialog.SetFilterIndex(a.filter_index);
  // Logs the path as scripted: TOpenDialog::Execute adds a default extension only after this
  // returns.
  e.answer = a.path;
  log_.push_back(e);
  return true;
}

bool DialogScript::ExecuteColorDialog(TColorDialog& dialog) {
  // Captures the dialog's incoming colour before SetColor replaces it; the chosen one goes into
  // the answer.
  Entry e{"color", "", ColorText(dialog.Color()), ""};
  Answer a;
  if (!Take("color", &a, e)) return false;
  if (!a.accept) {
    e.answer = "cancel";
    log_.push_back(e);
    return false;
  }
  dialog.SetColor(a.color);
  e.answer = ColorText(a.color);
  log_.push_back(e);
  return true;
}

}  // namespace qa
