/*
 * Saves the arrangement of a cool bar's bands to numbered INI sections and puts it back. A band is
 * recognised by its control's name, not by its position, so loading looks the name up again for
 * each section in each pass: earlier moves may have changed the band numbers. Breaks and widths
 * are applied only once the moves are done.
 */
#include "core/settings/CoolBarLayout.h"

#include <algorithm>

#include "core/settings/ConfigFile.h"
#include "platform/IniFile.h"

namespace qa {
namespace {

std::string SectionOf(std::string_view prefix, int i) { return std::string(prefix) + std::to_string(i); }

// The band the section names; -1 when the section names no band of the bar.
int BandOfSection(const TIniFile& ini, const std::string& section, const ICoolBandList& bar) {
  const std::string name = ini.ReadString(section, "Name", "");
  // An empty name must stop here, since it would otherwise match the first band without a control.
  if (name.empty()) return -1;
  return FindCoolBandByControl(name, bar);
}

}  // namespace

int FindCoolBandByControl(std::string_view name, const ICoolBandList& bar) {
  for (int i = 0; i < bar.BandCount(); ++i) {
    if (bar.ControlName(i) == name) return i;
  }
  return -1;
}

void SaveCoolBarLayout(TConfigFile& file, std::string_view prefix, const ICoolBandList& bar) {
  TIniFile& ini = file.IniFile();
  ini.EraseSection(prefix);
  for (int i = 0; i < bar.BandCount(); ++i) {
    const std::string section = SectionOf(prefix, i);
    ini.WriteString(section, "Name", bar.ControlName(i));
    ini.WriteInteger(section, "Index", i);
    ini.WriteInteger(section, "Width", bar.Width(i));
    ini.WriteBool(section, "Break", bar.Break(i));
    ini.WriteBool(section, "Visible", bar.Visible(i));
  }
}

void LoadCoolBarLayout(TConfigFile& file, std::string_view prefix, ICoolBandList& bar) {
  const TIniFile& ini = file.IniFile();
  const int n = bar.BandCount();
  if (n <= 0) return;
  for (int i = 0; i < n; ++i) {
    const std::string section = SectionOf(prefix, i);
    const int band = BandOfSection(ini, section, bar);
    if (band < 0) continue;
    bar.SetVisible(band, ini.ReadBool(section, "Visible", true));
    // A stored position past the bar would move the band out of it.
    const int to = std::clamp(ini.ReadInteger(section, "Index", 0), 0, n - 1);
    // Saving stores Index equal to the section number. When every name is found, the sections
    // therefore fill positions 0, 1, 2 in turn, and a later move leaves the places already filled
    // alone.
    if (to != band) bar.MoveBand(band, to);
  }
  for (int i = 0; i < n; ++i) {
    const std::string section = SectionOf(prefix, i);
    const int band = BandOfSection(ini, section, bar);
    if (band >= 0) bar.SetBreak(band, ini.ReadBool(section, "Break", true));
  }
  for (int i = 0; i < n; ++i) {
    const std::string section = SectionOf(prefix, i);
    const int band = BandOfSection(ini, section, bar);
    if (band >= 0) bar.SetWidth(band, ini.ReadInteger(section, "Width", 0));
  }
}

}  // namespace qa
