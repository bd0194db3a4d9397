/*
 * Collects the sync records of a group's sections into one array, and on import offers the whole
 * array to each of those sections in turn. The order of the calls fixes the order of the exported
 * records. Import runs inside one update bracket of the INI file, which has to be closed on
 * success and on failure alike.
 */
#include "core/settings/SettingsGroups.h"

#include "core/settings/ColorSections.h"
#include "core/settings/ConfigFile.h"
#include "core/settings/IndicatorSections.h"
#include "core/settings/LineSections.h"
#include "core/settings/SystemSections.h"
#include "core/settings/ViewSections.h"
#include "platform/IniFile.h"

namespace qa {
namespace {

// Each section fills an array of its own because ExportSync may clear the one it gets; handing
// over out directly would then lose the sections before it.
template <class Section>
void Append(const Section& section, TSyncRecords& out) {
  TSyncRecords part;
  section.ExportSync(part);
  out.insert(out.end(), part.begin(), part.end());
}

}  // namespace

bool ExportSettingsGroup(TConfigFile_XM& f, int group, TSyncRecords& out) {
  out.clear();
  if (group == kSyncGroupXTSZ) {
    Append(f.GetWLSZ(), out);
    Append(f.GetKXSZ(), out);
    Append(f.GetHQSZ(), out);
    Append(f.GetBGSZ(), out);
    Append(f.GetWGSZ(), out);
    Append(f.GetFYSZ(), out);
    Append(f.GetYGTGTX(), out);
    Append(f.GetSJGXSZ(), out);
    Append(f.GetCYZBSZ(), out);
    return true;
  }
  if (group == kSyncGroupJSZB) {
    Append(f.GetZBX(), out);
    Append(f.GetZWX(), out);
    Append(f.GetQKX(), out);
    Append(f.GetCJJ(), out);
    Append(f.GetCJL(), out);
    return true;
  }
  return false;
}

namespace {

bool ImportGroupSections(TConfigFile_XM& f, int group, const TSyncRecords& r) {
  if (group == kSyncGroupXTSZ) {
    f.GetWLSZ().ImportSync(r);
    f.GetKXSZ().ImportSync(r);
    f.GetHQSZ().ImportSync(r);
    f.GetBGSZ().ImportSync(r);
    f.GetWGSZ().ImportSync(r);
    f.GetFYSZ().ImportSync(r);
    f.GetYGTGTX().ImportSync(r);
    f.GetSJGXSZ().ImportSync(r);
    f.GetCYZBSZ().ImportSync(r);
    return true;
  }
  if (group == kSyncGroupJSZB) {
    f.GetZBX().ImportSync(r);
    f.GetZWX().ImportSync(r);
    f.GetQKX().ImportSync(r);
    f.GetCJJ().ImportSync(r);
    f.GetCJL().ImportSync(r);
    return true;
  }
  return false;
}

}  // namespace

bool ImportSettingsGroup(TConfigFile_XM& f, int group, const TSyncRecords& r) {
  // Hundreds of keys: one rewrite of the file at the end, not one per key.
  TIniFile& ini = f.IniFile();
  ini.BeginUpdate();
  bool ok = false;
  try {
    ok = ImportGroupSections(f, group, r);
  } catch (...) {
    // The bracket is closed on this path too. An EIniFileException from closing is dropped so that
    // the first exception is the one rethrown.
    try {
      ini.EndUpdate();
    } catch (const EIniFileException&) {
    }
    throw;
  }
  // Stands outside the try, so a failure here reaches the caller without a second EndUpdate.
  ini.EndUpdate();
  return ok;
}

}  // namespace qa
