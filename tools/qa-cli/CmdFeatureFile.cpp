// feature-file PATH: prints a feature file as TAB-separated rows, one record
// or line each, chosen by its name and extension:
//   .kxbz          date, kind, short text, colour, title, description
//   .zxrq .yjrq    date, total, first count, second count
//   .gddrq         date, total, eight high/low counts
//   .jhjj          code, date, opening volume, closing volume
//   .zqts          value, text
//   .gdd, "Qadywqal.dat"  signal type, signal value, code, period, days, date, time
//   "Qadywqxx.dat" signal type, entry number, text
//   "Qadywqxx.txt" "version N", then signal type, entry number, text
//   .znjg          the ten fields of a signal item (signal type and period
//                  of a four-field file from its name, <code>_<signal>[_<period>])
//   .hld           date, three values
//   .day           date, open, high, low, close, volume, amount, previous close
//   .txt           text code list: kind, code, name, short name, integer, flags
//   other .dat     binary code list: code, name
// Texts are printed in UTF-8. A file that reads as nothing is an error.
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "core/Period.h"
#include "core/SignalTypeSets.h"
#include "core/files/FeatureFiles.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "tools/qa-cli/Cli.h"

namespace qa::cli {
namespace {

std::string Field(std::span<const uint8_t> bytes) { return ReadFixedField(bytes); }

template <typename... T>
std::string Row(const T&... v) {
  std::string s;
  auto add = [&s](const auto& x) {
    if (!s.empty()) s += '\t';
    if constexpr (std::is_convertible_v<decltype(x), std::string_view>) {
      s += x;
    } else {
      s += std::to_string(x);
    }
  };
  (add(v), ...);
  return s + '\n';
}

// The signal type and period named by a ".znjg" file name; 0 where the name
// tells nothing. Signal codes may hold '_', so the period is taken from the
// end only when the rest is no signal code by itself.
void ZnjgNameParts(const std::string& path, uint8_t& type, uint8_t& period, int32_t& days) {
  type = 0;
  period = 0;
  days = 0;
  std::string stem = ExtractFileName(path);
  stem = stem.substr(0, stem.size() - ExtractFileExt(stem).size());
  const size_t first = stem.find('_');
  if (first == std::string::npos) return;
  const std::string rest = stem.substr(first + 1);
  THLSignalType t{};
  if (FindSignalByCode(rest, t)) {
    type = t;
    return;
  }
  const size_t last = rest.rfind('_');
  if (last == std::string::npos || !FindSignalByCode(rest.substr(0, last), t)) return;
  type = t;
  if (!ParsePeriodCode(rest.substr(last + 1), period, days)) {
    period = 0;
    days = 0;
  }
}

// The rows of the file; false when it reads as nothing or is of no known kind.
bool Rows(const std::string& path, std::string& out, std::string& why) {
  const std::string name = LowerCase(ExtractFileName(path));
  const std::string ext = LowerCase(ExtractFileExt(path));
  if (ext == ".kxbz") {
    std::vector<RDataRecords_KXBZ> r;
    if (!ReadKxbzFile(path, r)) return false;
    for (const auto& x : r) {
      out += Row(int32_t{x.date}, int{x.kind}, Field(x.short_text), int32_t{x.color}, Field(x.title),
                 Field(x.description));
    }
  } else if (ext == ".zxrq" || ext == ".yjrq") {
    std::vector<RDataRecords_ZXRQ> r;
    if (!ReadDateRecordFile(path, r)) return false;
    for (const auto& x : r) out += Row(int32_t{x.date}, int{x.total}, int{x.first}, int{x.second});
  } else if (ext == ".gddrq") {
    std::vector<RDataRecords_DYWQ_GDDRQ> r;
    if (!ReadGddrqFile(path, r)) return false;
    for (const auto& x : r) {
      std::string s = std::to_string(int32_t{x.date}) + '\t' + std::to_string(int{x.total});
      for (int i = 0; i < 8; ++i) s += '\t' + std::to_string(int16_t{x.counts[i]});
      out += s + '\n';
    }
  } else if (ext == ".jhjj") {
    std::vector<RDataRecords_JHJJ> r;
    if (!ReadJhjjFile(path, r)) return false;
    for (const auto& x : r) out += Row(int32_t{x.code}, int32_t{x.date}, int64_t{x.open_volume}, int64_t{x.close_volume});
  } else if (ext == ".zqts") {
    std::vector<RDataRecords_DYWQ_ZQTS> r;
    if (!ReadZqtsFile(path, r)) return false;
    for (const auto& x : r) out += Row(int32_t{x.value}, Field(x.text));
  } else if (ext == ".gdd" || name == "qadywqal.dat") {
    std::vector<RDataRecords_DYWQ_ZB_C> r;
    if (!ReadDywqZbCFile(path, r)) return false;
    for (const auto& x : r) {
      out += Row(int{x.signal_type}, int{x.signal_value}, int32_t{x.code}, int{x.period}, int{x.days},
                 int32_t{x.date}, int32_t{x.time});
    }
  } else if (name == "qadywqxx.dat") {
    std::vector<RDataRecords_DYWQ_XX> r;
    if (!ReadDywqXxFile(path, r)) return false;
    for (const auto& x : r) out += Row(int{x.kind}, int{x.number}, DywqXxText(x));
  } else if (name == "qadywqxx.txt") {
    int32_t version = 0;
    std::vector<RDataRecords_DYWQ_XX> r;
    if (!ReadDywqXxText(path, version, r)) return false;
    out += "version " + std::to_string(version) + '\n';
    for (const auto& x : r) out += Row(int{x.kind}, int{x.number}, DywqXxText(x));
  } else if (ext == ".znjg") {
    std::vector<RDataRecord_DYWQ_ZB_A> r;
    uint8_t type = 0, period = 0;
    int32_t days = 0;
    ZnjgNameParts(path, type, period, days);
    if (!ReadZnjgFile(path, type, period, r, days)) return false;
    for (const auto& x : r) {
      out += Row(x.ReportDate, x.ReportTime, int{x.SignalSign}, x.SignalValue, int{x.SignalType}, x.SellDate,
                 x.SellTime, int{x.DateType}, x.DateDays, x.ShowSignalValue);
    }
  } else if (ext == ".hld") {
    std::vector<RDataRecords_HLD> r;
    if (!ReadHldFile(path, r)) return false;
    for (const auto& x : r) out += Row(x.report_date, x.value1, x.value2, x.value3);
  } else if (ext == ".day") {
    std::vector<RDataRecords_STK_RX_WJ> r;
    if (!ReadDayFile(path, r)) return false;
    for (const auto& x : r) {
      out += Row(int32_t{x.date}, int32_t{x.open}, int32_t{x.high}, int32_t{x.low}, int32_t{x.close},
                 int64_t{x.volume}, int64_t{x.amount}, int32_t{x.prev_close});
    }
  } else if (ext == ".txt") {
    std::vector<RDataRecord_GPDM> r;
    if (!ReadCodeListText(path, r, '|')) return false;
    for (const auto& x : r) out += Row(x.kind_text, x.code, x.name, x.short_name, x.value, int{x.flags});
  } else if (ext == ".dat") {
    std::vector<RDataRecords_GPDM_A> r;
    if (!ReadCodeListBinary(path, r)) return false;
    for (const auto& x : r) out += Row(x.code, x.Name());
  } else {
    why = "not a feature file";
    return false;
  }
  return true;
}

}  // namespace

int CmdFeatureFile(CliContext& ctx, CliArgs args) {
  if (args.size() != 1) {
    ctx.err << "qa-cli: feature-file PATH\n";
    return kExitUsage;
  }
  std::string text, why = "no records";
  if (!Rows(args[0], text, why)) {
    ctx.err << "qa-cli: " << args[0] << ": " << why << '\n';
    return kExitFailure;
  }
  ctx.out << text;
  ctx.out.flush();
  return ctx.out ? kExitOk : kExitFailure;
}

}  // namespace qa::cli
