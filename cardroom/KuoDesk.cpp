/*
 * Draws one table of the room and works out where the tables go. A desk creates its picture,
 * number label and six seats once; ArrangeSeats then moves and hides them for the player count,
 * and ResetTable and SetSeatPlayer change what they show. Pictures from the picture library pass
 * through PictureToBitmap before any control draws them. A seat's look follows from two things,
 * its state and whether it has a face bitmap.
 */
#include "cardroom/KuoDesk.h"

#include <algorithm>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Event.h"
#include "platform/gfx/Image.h"

namespace qa::cardroom {

// A picture without a size, or with fewer bytes than width * height * 4, empties the bitmap, which
// callers use to remove a picture.
void PictureToBitmap(const TCardPicture& pic, TBitmap& out) {
  if (pic.width <= 0 || pic.height <= 0 ||
      pic.rgba.size() < static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height) * 4) {
    out.SetSize(0, 0);
    return;
  }
  out.SetSizeUnset(pic.width, pic.height);
  // Premultiplied ARGB: the picture's clear parts let the table show through.
  uint32_t* px = out.Bits();
  // Becomes true at the first pixel that is not fully opaque, so a solid picture is marked as
  // having no alpha.
  bool alpha = false;
  const size_t n = static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &pic.rgba[i * 4];
    const uint32_t a = p[3];
    alpha |= a != 0xFF;
    // Source bytes are R, G, B, A. Each colour is scaled by alpha and rounded down, so it cannot
    // exceed alpha: red 200 at alpha 128 gives 200 * 128 / 255 = 100.
    px[i] = (a << 24) | ((p[0] * a / 255) << 16) | ((p[1] * a / 255) << 8) | (p[2] * a / 255);
  }
  out.SetHasAlpha(alpha);
}

// ---- TTranBtn ---------------------------------------------------------------------------------

TTranBtn::TTranBtn() {
  SetBounds(0, 0, kSeatSize, kSeatSize);
  SetCursor(kCrHandPoint);
  SetFlat(true);
}

void TTranBtn::SetFace(const TCardPicture& pic) {
  PictureToBitmap(pic, Glyph());
  Invalidate();
}

// The face shows only for a non-zero state, so a free seat is drawn as a chair even if a bitmap is
// still set.
void TTranBtn::Paint(Canvas& canvas) {
  const TRect r{0, 0, Width(), Height()};
  if (state_ != 0 && HasFace()) {
    canvas.StretchDraw(r, Glyph());
    return;
  }
  // A chair: a free seat light, a taken seat without a face picture orange.
  canvas.SetPenColor(0x404040);
  canvas.SetPenWidth(1);
  canvas.SetBrushColor(state_ != 0 ? 0x2080F0 : 0xD8D8D8);
  canvas.Ellipse({3, 3, r.right - 3, r.bottom - 3});
}

// ---- TKuoDesk ---------------------------------------------------------------------------------

TKuoDesk::TKuoDesk() {
  SetBounds(0, 0, kDeskSize, kDeskSize);
  SetColor(static_cast<TColor>(kDeskColor));
  SetBevelOuter(TBevelCut::kNone);
  SetBevelInner(TBevelCut::kNone);
  picture_ = &Add<TImage>();
  picture_->SetAlign(TAlign::kClient);
  picture_->SetStretch(true);
  number_ = &Add<TLabel>();
  number_->SetAutoSize(false);
  number_->SetTransparent(true);
  number_->SetAlignment(TAlignment::kCenter);
  // Centred on the 160 wide desk (55 + 25 = 80) and ending at its lower edge (147 + 13).
  number_->SetBounds(55, 147, 50, 13);
  Font f = number_->GetFont();
  f.color = kColorWhite;
  number_->SetFont(f);
  // All six seats exist whatever the player count; ArrangeSeats hides the spare ones, so seat
  // indexes 0 to 5 stay valid in every layout.
  for (size_t i = 0; i < 6; ++i) {
    TTranBtn& s = Add<TTranBtn>();
    s.SetName("Seat" + std::to_string(i));
    s.SetFix(static_cast<int>(i));
    seats_[i] = &s;
    TLabel& l = Add<TLabel>();
    l.SetAutoSize(false);
    l.SetTransparent(true);
    l.SetAlignment(TAlignment::kCenter);
    l.SetBounds(0, 0, 80, 13);
    Font lf = l.GetFont();
    lf.color = kColorYellow;
    l.SetFont(lf);
    names_[i] = &l;
  }
  ArrangeSeats(4);
}

// The number label is not changed here; ResetTable writes it, so set the number first.
void TKuoDesk::SetDeskNumber(int n) {
  desk_ = n;
  for (TTranBtn* s : seats_) s->SetDeskNumber(n);
}

std::string TKuoDesk::NumberText() const { return "-" + std::to_string(desk_) + "-"; }

void TKuoDesk::ArrangeSeats(int count) {
  const int w = Width(), h = Height();
  // Takes top before left, the reverse of SetBounds. Hidden seats are parked at 0, 0.
  auto place = [&](int i, int top, int left, int label_top, int label_left, bool shown) {
    seats_[static_cast<size_t>(i)]->SetBounds(left, top, kSeatSize, kSeatSize);
    seats_[static_cast<size_t>(i)]->SetVisible(shown);
    names_[static_cast<size_t>(i)]->SetBounds(label_left, label_top, 80, 13);
    names_[static_cast<size_t>(i)]->SetVisible(shown);
  };
  switch (count) {
    case 3:
      place(0, 1, w / 2 - 30, 1 + 34, w / 2 - 54, true);
      place(1, h / 2, 1, h / 2 + 34, 1, true);
      place(2, h / 2, w - 61, h / 2 + 34, w - 81, true);
      for (int i = 3; i < 6; ++i) place(i, 0, 0, 0, 0, false);
      break;
    case 4:
      // On a 160 desk the seats run top, left, bottom, right, with top and left at 6, 60, then 57,
      // 10, then 111, 60, then 57, 110.
      place(0, 6, w / 2 - 20, 6 + 36, w / 2 - 20, true);
      place(1, h / 2 - 23, 10, h / 2 - 23 + 36, 10 - 15, true);
      place(2, h - 49, w / 2 - 20, h - 49 + 25, w / 2 - 20 + 10, true);
      place(3, h / 2 - 23, w - 50, h / 2 - 23 + 36, w - 50 - 25, true);
      for (int i = 4; i < 6; ++i) place(i, 0, 0, 0, 0, false);
      break;
    case 6: {
      // Pairs of top and left, fixed for a 160 desk and not scaled by w and h. The label offset of
      // -24 centres an 80 wide label under a 32 wide seat: (32 - 80) / 2.
      static constexpr int kPos[6][2] = {{40, 4}, {80, 35}, {80, 100}, {40, 135}, {0, 100}, {0, 35}};
      for (int i = 0; i < 6; ++i) place(i, kPos[i][0], kPos[i][1], kPos[i][0] + 34, kPos[i][1] - 24, true);
      break;
    }
    default:
      // Leaves before players_ is set, so the count keeps matching the layout on screen.
      return;
  }
  players_ = count;
  Invalidate();
}

void TKuoDesk::SetPicture(const TCardPicture& picture) {
  PictureToBitmap(picture, picture_->Bitmap());
  picture_->Invalidate();
}

// Keeps the desk number and the seat layout. Name labels are emptied here because ClearSeat leaves
// them alone.
void TKuoDesk::ResetTable(const TCardPicture& free_picture) {
  lock_ = false;
  begin_play_ = false;
  Font f = number_->GetFont();
  f.color = kColorWhite;
  number_->SetFont(f);
  number_->SetCaption(NumberText());
  SetPicture(free_picture);
  for (int i = 0; i < 6; ++i) {
    ClearSeat(i);
    names_[static_cast<size_t>(i)]->SetCaption("");
  }
  SetOwnBorder(false);
}

void TKuoDesk::ClearSeat(int seat) {
  if (seat < 0 || seat >= 6) return;
  TTranBtn& s = *seats_[static_cast<size_t>(seat)];
  s.SetState(0);
  s.Values() = TSeatValues{};
  s.SetFace(TCardPicture{});
  s.SetCaption("");
}

void TKuoDesk::SetSeatPlayer(int seat, int state, const TSeatValues& values, const std::string& name, int face,
                             const TCardPicture& face_picture) {
  if (seat < 0 || seat >= 6) return;
  TTranBtn& s = *seats_[static_cast<size_t>(seat)];
  names_[static_cast<size_t>(seat)]->SetCaption(name);
  // The name label has been set by now, so a seat without a face still shows the name. With a
  // non-zero state it is painted as a taken chair.
  if (face == -1) {
    s.Values() = TSeatValues{};
    s.SetFace(TCardPicture{});
    s.SetState(state);
  } else {
    s.Values() = values;
    s.SetState(1);
    s.SetFace(face_picture);
  }
  s.Invalidate();
}

void TKuoDesk::SetOwnBorder(bool on) {
  // The outer bevel is also the stored flag: OwnBorder reads it back.
  SetBevelOuter(on ? TBevelCut::kRaised : TBevelCut::kNone);
  SetBevelWidth(1);
  Invalidate();
}

// A width of 700 gives 4 columns, (31 + 3) / 4 = 8 rows, height 1280 and margin (700 - 640) / 2 =
// 30. At least one column is kept because Top and Left divide by it.
TTableLayout ArrangeTablesLayout(int width) {
  TTableLayout l;
  l.columns = std::max(1, width / kDeskSize);
  // ceil(31 / columns) rows: the grid keeps one row of room below the 30 tables.
  l.height = ((31 + l.columns - 1) / l.columns) * kDeskSize;
  l.margin = (width - l.columns * kDeskSize) / 2;
  return l;
}

}  // namespace qa::cardroom
