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
