// A headless GUI for control tests: a fake clock, a message loop, a screen
// and stable text metrics, plus a panel that counts its paints.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/Clock.h"
#include "platform/Loop.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Fonts.h"
#include "platform/gfx/Form.h"
#include "platform/gfx/Screen.h"
#include "platform/gfx/StdControls.h"

namespace qa::test {

// A panel without bevel that counts its paints and keeps each paint's clip.
class CountingPanel : public TPanel {
 public:
  CountingPanel() { SetBevelOuter(TBevelCut::kNone); }
  int paints = 0;
  std::vector<TRect> clips;

 protected:
  void Paint(Canvas& canvas) override {
    ++paints;
    clips.push_back(canvas.ClipRect());
    TPanel::Paint(canvas);
  }
};

class GuiTest : public ::testing::Test {
 protected:
  FakeClock clock_{0, 1000};
  ScopedClock scoped_clock_{clock_};
  ScopedStableFontMetrics stable_;
  MessageLoop loop_;
  TScreen screen_{1024, 768};
};

// A desktop that mirrors nothing: tests override what they watch.
class QuietDisplay : public FormDisplay {
 public:
  void FormShown(TCustomForm&) override {}
  void FormHidden(TCustomForm&) override {}
  void FormBoundsChanged(TCustomForm&) override {}
  void FormPainted(TCustomForm&, const std::vector<TRect>&) override {}
  void FormDestroyed(TCustomForm&) override {}
};

}  // namespace qa::test
