// 市场雷达, 自选股雷达 (工具 › 股票雷达), 机会锦囊 (视图 › 悬浮窗口) and 实时信号 (内部工具 › 显示分时信号, a hidden menu).
// The small signal windows beside the main window:
//  - TFrmSCLD "市场雷达" and TFrmZXGLD "自选股雷达": borderless lists of the
//    newest radar hits (newest first), switched on and off by two icons,
//    dragged by their title; the market radar subscribes at the server and
//    shows itself from the second arrival of data on, the own-stock radar
//    from its first update;
//  - TFrmJHJN "机会锦囊": a bar following the main window that hosts the
//    five shortcut buttons of TfrmFXJN;
//  - TDisplyaSignFrm "实时信号 ": the minute signs of the day.
// Each is made once by its accessor and placed relative to the main window;
// a window that shows itself gives the focus back to the main window.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Observer.h"
#include "core/RecordTypes.h"
#include "platform/Conventions.h"
#include "platform/gfx/StdControls.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/ImageList.h"
#include "quote/WindowHelpers.h"

namespace qa {
class TLabel;
class TListView;
class TPanel;
class TPaintBox;
class TToolBar;
class TToolButton;
}  // namespace qa

namespace qa::results {

// Shared look of the two radars.
class TFrmRadar : public TForm {
 public:
  TFrmRadar(TScreen* screen, const char* name, const char* caption, const char* start_hint, const char* stop_hint);
  ~TFrmRadar() override;

  virtual void SetActive(bool on);
  bool Active() const { return active_; }
  // Bottom-right of the main window (20 and 50 pixels in), unless the
  // user moved the window.
  void Place(const TControl& main);
  bool UserMoved() const { return user_moved_; }
  TListView& List() const { return *list_; }
  TLabel& StartIcon() const { return *start_; }
  TLabel& StopIcon() const { return *stop_; }
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 protected:
  // Shows the window when it is hidden and gives the focus back.
  void ShowBeside(TCustomForm* main);

  TLabel* title_ = nullptr;
  TLabel* close_ = nullptr;
  TLabel* start_ = nullptr;
  TLabel* stop_ = nullptr;
  TListView* list_ = nullptr;
  bool active_ = false;
  bool user_moved_ = false;
  TControlCommand_CTYD drag_;
  std::function<void()> on_destroyed_;
};

class TFrmSCLD : public TFrmRadar {
 public:
  explicit TFrmSCLD(TScreen* screen = nullptr);
  void SetActive(bool on) override;
  // Applies [Setting] SCLD.
  void LoadActive();
  // A data arrival: refill; from the second arrival on a hidden window with
  // rows shows itself.
  void DataArrived(TCustomForm* main);
  // The menu: switch on, place, show.
  void ShowRadar(TCustomForm* main);
  void ShowAt(TCustomForm* main, TPoint point);
  // Newest first; stops at the first record of an unknown stock.
  void Refill();
  int Arrivals() const { return arrivals_; }
  // The stock code of a row (0 outside).
  int32_t RowCode(int row) const;
  void RowDoubleClicked(int row);

 private:
  std::vector<int32_t> row_codes_;
  int arrivals_ = 0;
};

class TFrmZXGLD : public TFrmRadar {
 public:
  explicit TFrmZXGLD(TScreen* screen = nullptr);
  ~TFrmZXGLD() override;
  void SetActive(bool on) override;
  // Listens to the own-stock radar data of the data manager.
  void Attach();
  void ShowRadar(TCustomForm* main);
  // Refills; with sound the newest record's voice (else the prompt).
  void Refresh(bool with_sound);
  void Updated();

 private:
  std::unique_ptr<TDataSourceE> listener_;
  std::vector<int32_t> row_codes_;
};

// The five shortcut buttons (259 x 36): 机会, 风险, 盘中云股, 强势股推荐, 加急电报.
class TfrmFXJN : public TPanel {
 public:
  TfrmFXJN();
  ~TfrmFXJN() override;
  using ClickHandler = std::function<void(const std::string& action)>;
  void SetOnAction(ClickHandler h) { on_action_ = std::move(h); }
  // Sets every button enabled.
  void EnableButtons();
  TToolBar& Bar() const { return *bar_; }
  // The action each button runs, in order.
  static const char* const kActions[5];
  void ClickButton(int index);

 private:
  TToolBar* bar_ = nullptr;
  TImageList images_{42, 21};
  TImageList disabled_{42, 21};
  ClickHandler on_action_;
};

class TFrmJHJN : public TForm {
 public:
  explicit TFrmJHJN(TScreen* screen = nullptr);
  ~TFrmJHJN() override;
  // Places the bar at main + (20, 50), shows it when hidden, focus back.
  void ShowAt(TCustomForm* main, TfrmFXJN::ClickHandler handler);
  void SetNewSignalMark(bool on);
  bool NewSignal() const { return new_signal_; }
  TDateTime NewSignalTime() const { return new_signal_time_; }
  TfrmFXJN& Tools() const { return *tools_; }
  TTimer& Timer() { return *timer_; }
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 protected:
  void DoShow() override;

 private:
  void Tick();
  TfrmFXJN* tools_ = nullptr;
  std::unique_ptr<TTimer> timer_;
  TControlCommand_CTYD drag_;
  bool new_signal_ = false;
  TDateTime new_signal_time_ = 0;
  std::function<void()> on_destroyed_;
};

class TDisplyaSignFrm : public TForm {
 public:
  explicit TDisplyaSignFrm(TScreen* screen = nullptr);
  ~TDisplyaSignFrm() override;
  TListView& List() const { return *list_; }
  void Fill();
  void SetOnDestroyed(std::function<void()> h) { on_destroyed_ = std::move(h); }

 protected:
  void DoShow() override;

 private:
  TListView* list_ = nullptr;
  std::function<void()> on_destroyed_;
};

// For each record, the number of records of its stock that are not later
// than it (CountSameKeyUpTo of every record, in one sorted pass).
std::vector<int> RadarHitCounts(const std::vector<RDataRecords_SCLD>& records);

// "00101" for 5: the five lowest bits, bit 4 first.
std::string SignFlagText(int32_t bits);

TFrmSCLD& GetFrmSCLD();
TFrmSCLD* FrmSCLDIfMade();
TFrmZXGLD& GetFrmZXGLD();
TFrmZXGLD* FrmZXGLDIfMade();
TFrmJHJN& GetFrmJHJN();
TFrmJHJN* FrmJHJNIfMade();
TDisplyaSignFrm& GetDisplyaSignFrm();
TDisplyaSignFrm* DisplyaSignFrmIfMade();
// Frees every pop-up of this file (the program's end, tests).
void FreeSignalPopups();

// Registers the radars, the chance kit and the real-time signal list.
void RegisterRadarWindows();

}  // namespace qa::results
