// TGridGraphBase: what the grid engine needs of a graph of the display area
// (an observer of up to two subjects that owns one window control and keeps
// its own copy of the colour block). The grids use only this part; the
// graph tree's base class takes its place once both live in one tree.
//
// GUI thread only.
#pragma once

#include "core/IndicatorBlocks.h"
#include "core/Observer.h"

namespace qa {

class TControl;
enum class TAlign : uint8_t;

class TGridGraphBase : public TObserver {
 public:
  TGridGraphBase(TSubjectData* subject1, TSubjectData* subject2);
  ~TGridGraphBase() override;

  // Observer notification: OnUpdate, then Redraw while the graph shows.
  void Update() override;
  // The window control; nullptr while there is none.
  virtual TControl* GetControl() const = 0;
  // Repaints the control when it is visible.
  virtual void Paint();
  virtual void Redraw();
  // Copies the whole block, then Redraw.
  virtual void SetStyle(const RDataRecord_ZBCS& block);
  const RDataRecord_ZBCS& Style() const { return style_; }
  virtual void SetVisible(bool visible);
  virtual bool GetVisible() const;
  virtual void BringToFront();

  // The control and every window parent above it are visible (a control
  // without parents counts by itself); false without a control.
  bool IsShowing() const;
  void SetAlign(TAlign align);
  void SetLeft(int x);
  void SetTop(int y);
  void SetWidth(int w);
  void SetHeight(int h);
  int GetLeft() const;
  int GetTop() const;
  int GetWidth() const;
  int GetHeight() const;

 protected:
  RDataRecord_ZBCS style_{};
};

}  // namespace qa
