// The tool-strip layout: the arrangement of a cool bar's bands (each band
// shows one named control) kept in a settings file, one section per band
// named by a prefix and the band's index ("CoolBar0", "CoolBar1", ...), with
// the keys "Name", "Index", "Width", "Break" and "Visible".
//
// The bar is reached through ICoolBandList, so this unit needs no control
// library; the window that owns a cool bar hands an adapter of its bar.
// GUI thread only.
#pragma once

#include <string>
#include <string_view>

namespace qa {

class TConfigFile;

// The bands of a cool bar, by position 0..BandCount()-1.
class ICoolBandList {
 public:
  virtual ~ICoolBandList() = default;
  virtual int BandCount() const = 0;
  // The name of the band's control; empty for a band without one.
  virtual std::string ControlName(int band) const = 0;
  virtual bool Break(int band) const = 0;
  virtual void SetBreak(int band, bool on) = 0;
  virtual int Width(int band) const = 0;
  virtual void SetWidth(int band, int px) = 0;
  virtual bool Visible(int band) const = 0;
  virtual void SetVisible(int band, bool on) = 0;
  // Moves the band at `from` to position `to` (0..BandCount()-1), the bands
  // between shifting by one.
  virtual void MoveBand(int from, int to) = 0;
};

// ICoolBandList over a cool bar control whose bands have this shape:
// Band(i) with Control() (named), Break/SetBreak, Width/SetWidth,
// Visible/SetVisible and SetIndex (a move) - platform/gfx TCoolBar. A
// template, so this header needs no control headers; instantiate it where
// the bar's class is complete.
template <class Bar>
class TCoolBandsOf final : public ICoolBandList {
 public:
  explicit TCoolBandsOf(Bar& bar) : bar_(bar) {}
  int BandCount() const override { return bar_.BandCount(); }
  std::string ControlName(int b) const override {
    const auto* control = bar_.Band(b)->Control();
    return control != nullptr ? std::string(control->Name()) : std::string();
  }
  bool Break(int b) const override { return bar_.Band(b)->Break(); }
  void SetBreak(int b, bool on) override { bar_.Band(b)->SetBreak(on); }
  int Width(int b) const override { return bar_.Band(b)->Width(); }
  void SetWidth(int b, int px) override { bar_.Band(b)->SetWidth(px); }
  bool Visible(int b) const override { return bar_.Band(b)->Visible(); }
  void SetVisible(int b, bool on) override { bar_.Band(b)->SetVisible(on); }
  void MoveBand(int from, int to) override { bar_.Band(from)->SetIndex(to); }

 private:
  Bar& bar_;
};

// Erases the section named by the prefix alone, then writes one section per
// band in bar order. Sections of a larger earlier layout stay.
void SaveCoolBarLayout(TConfigFile& file, std::string_view prefix, const ICoolBandList& bar);

// Three passes over sections 0..BandCount()-1: visibility and position, then
// row breaks, then widths, each band found by its section's "Name". A
// section whose name no band shows is skipped; bands no section names keep
// their place and settings. A stored "Index" outside the bar is held to it.
void LoadCoolBarLayout(TConfigFile& file, std::string_view prefix, ICoolBandList& bar);

// The first band whose control's name equals name exactly (case counts);
// -1 when none.
int FindCoolBandByControl(std::string_view name, const ICoolBandList& bar);

}  // namespace qa
