// `TKuoDesk`: one table of the room view, 160 × 160, with its picture
// (free or started), its number label ("-" + number + "-" or a lock text),
// six seat buttons `TTranBtn` and six name labels. The seats are laid out
// for 3, 4 or 6 players (`ArrangeSeats`). A seat holds the values of the
// player sitting there and shows the player's face.
//
// `ArrangeTablesLayout` is the room's table grid for a width. GUI thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "cardroom/GameHost.h"
#include "platform/gfx/Buttons.h"
#include "platform/gfx/StdControls.h"

namespace qa::cardroom {

inline constexpr int kDeskSize = 160;
inline constexpr int kDeskColor = 10118210;
inline constexpr int kSeatSize = 32;

// The values a seat keeps of its player.
struct TSeatValues {
  std::string user, nick, level;
  int32_t face = 0, score = 0, wealth = 0, last_result = 0;
  double cash = 0;
  bool operator==(const TSeatValues&) const = default;
};

class TTranBtn : public TSpeedButton {
 public:
  TTranBtn();
  int State() const { return state_; }
  void SetState(int s) { state_ = s; }
  int Fix() const { return fix_; }
  void SetFix(int f) { fix_ = f; }
  int DeskNumber() const { return desk_; }
  void SetDeskNumber(int d) { desk_ = d; }
  TSeatValues& Values() { return values_; }
  const TSeatValues& Values() const { return values_; }
  // The face picture (empty: none).
  void SetFace(const TCardPicture& pic);
  bool HasFace() { return !Glyph().Empty(); }

 protected:
  void Paint(Canvas& canvas) override;

 private:
  int state_ = 0;
  int fix_ = 0;
  int desk_ = 0;
  TSeatValues values_;
};

class TKuoDesk : public TPanel {
 public:
  TKuoDesk();
  int DeskNumber() const { return desk_; }
  // Gives every seat the same desk number.
  void SetDeskNumber(int n);
  int PlayerNumber() const { return players_; }
  bool Lock() const { return lock_; }
  void SetLock(bool on) { lock_ = on; }
  bool BeginPlay() const { return begin_play_; }
  void SetBeginPlay(bool on) { begin_play_ = on; }

  // Seat positions for 3, 4 or 6 seats; any other count changes nothing.
  void ArrangeSeats(int count);
  // Flags off, number caption, the free picture, every seat and label empty.
  void ResetTable(const TCardPicture& free_picture);
  void SetPicture(const TCardPicture& picture);
  // Face -1 clears the seat and sets its state; otherwise the seat takes
  // the values, state 1 and the face.
  void SetSeatPlayer(int seat, int state, const TSeatValues& values, const std::string& name, int face,
                     const TCardPicture& face_picture);
  void ClearSeat(int seat);
  // A single border marks the player's own table.
  void SetOwnBorder(bool on);
  bool OwnBorder() const { return BevelOuter() != TBevelCut::kNone; }
  std::string NumberText() const;

  TTranBtn& Seat(int i) { return *seats_[static_cast<size_t>(i)]; }
  const TTranBtn& Seat(int i) const { return *seats_[static_cast<size_t>(i)]; }
  TLabel& NameLabel(int i) { return *names_[static_cast<size_t>(i)]; }
  TLabel& NumberLabel() { return *number_; }
  TImage& Picture() { return *picture_; }

 private:
  int desk_ = 0;
  int players_ = 4;
  bool lock_ = false;
  bool begin_play_ = false;
  TImage* picture_ = nullptr;
  TLabel* number_ = nullptr;
  std::array<TTranBtn*, 6> seats_{};
  std::array<TLabel*, 6> names_{};
};

// Copies a picture of the picture library into a bitmap.
void PictureToBitmap(const TCardPicture& pic, TBitmap& out);

// The room's grid of 30 tables for a room area width.
struct TTableLayout {
  int columns = 1;
  int height = 0;  // of the table panel
  int margin = 0;
  // Top-left of table number (1-30).
  int Top(int number) const { return ((number - 1) / columns) * kDeskSize + 20; }
  int Left(int number) const { return margin + ((number - 1) % columns) * kDeskSize; }
};
TTableLayout ArrangeTablesLayout(int width);

}  // namespace qa::cardroom
