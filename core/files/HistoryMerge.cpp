#include "core/files/HistoryMerge.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "core/Log.h"
#include "core/files/DataPaths.h"
#include "core/files/HistoryFiles.h"
#include "platform/Clock.h"
#include "platform/Conventions.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "platform/Threads.h"

namespace qa {
namespace {

constexpr int kMergeKinds[] = {1, 2, 3, 4, 5, 6, 8, 10, 11};

// Guards the pending list between appenders and the merge.
std::mutex& DownDateMutex() {
  static std::mutex* mu = new std::mutex;
  return *mu;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(Trim(text.substr(pos, end - pos)));
    if (!line.empty()) lines.push_back(std::move(line));
    pos = end + 1;
  }
  return lines;
}

bool HasLine(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") != std::string_view::npos;
}

// The records of one stock in one batch: sorted by date, each date once (a
// later file's record replaces an earlier one's), and the batch's files that
// contributed to it (one bit per file).
template <class R>
struct CodeGroup {
  int32_t code = 0;
  std::vector<R> records;
  std::vector<uint64_t> files;
};

template <class R>
class CodeGroups {
 public:
  explicit CodeGroups(size_t file_count) : words_((file_count + 63) / 64) {}

  void Add(const R& rec, size_t file) {
    CodeGroup<R>& g = Find(rec.code);
    std::vector<R>& recs = g.records;
    if (recs.empty() || recs.back().date < rec.date) {
      recs.push_back(rec);  // the usual case: dates come in ascending order
    } else {
      auto it = std::lower_bound(recs.begin(), recs.end(), rec.date,
                                 [](const R& r, int32_t d) { return r.date < d; });
      if (it != recs.end() && it->date == rec.date) {
        *it = rec;
      } else {
        recs.insert(it, rec);
      }
    }
    g.files[file / 64] |= uint64_t{1} << (file % 64);
  }

  // The groups from the highest code to the lowest.
  std::vector<CodeGroup<R>>& SortedDescending() {
    std::sort(groups_.begin(), groups_.end(),
              [](const CodeGroup<R>& a, const CodeGroup<R>& b) { return a.code > b.code; });
    index_.clear();
    return groups_;
  }

 private:
  CodeGroup<R>& Find(int32_t code) {
    if (last_ < groups_.size() && groups_[last_].code == code) return groups_[last_];
    auto [it, added] = index_.try_emplace(code, groups_.size());
    if (added) {
      CodeGroup<R>& g = groups_.emplace_back();
      g.code = code;
      g.files.assign(words_, 0);
    }
    last_ = it->second;
    return groups_[last_];
  }

  size_t words_;
  std::vector<CodeGroup<R>> groups_;
  std::unordered_map<int32_t, size_t> index_;
  size_t last_ = SIZE_MAX;
};

using FailedSet = std::set<std::pair<int, int32_t>>;  // (kind, date)

// Merges one batch of dates of one kind into the per-stock files.
template <class R>
void MergeBatch(int kind, const TMergeBatch& batch, int32_t cut_off, CriticalSection& lock, FailedSet& failed,
                TMergeReport& report) {
  const std::vector<int32_t>& dates = batch.dates;
  CodeGroups<R> groups(dates.size());
  {
    std::vector<R> recs;
    for (size_t i = 0; i < dates.size(); ++i) {
      // A missing or unreadable file adds nothing; its line is consumed.
      if (!ReadHistoryKFile(GetHistoryFileName(kind, std::to_string(dates[i])), recs)) continue;
      report.records_read += static_cast<int64_t>(recs.size());
      for (const R& rec : recs) groups.Add(rec, i);
    }
  }

  for (CodeGroup<R>& g : groups.SortedDescending()) {
    if (g.code > 0 && !g.records.empty()) {
      const std::string path = GetStkFileNameOfCode(kind, g.code);
      bool ok = false;
      {
        std::lock_guard<CriticalSection> hold(lock);
        const auto start = std::chrono::steady_clock::now();
        ok = MergeSaveStkKFile<R>(path, g.records);
        const int64_t held = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count();
        report.longest_lock_hold_ns = std::max(report.longest_lock_hold_ns, held);
      }
      if (ok) {
        ++report.stocks_saved;
      } else {
        ++report.stocks_failed;
        // Every file that fed this stock stays, with its line.
        for (size_t i = 0; i < dates.size(); ++i) {
          if (g.files[i / 64] & (uint64_t{1} << (i % 64))) failed.emplace(kind, dates[i]);
        }
      }
    }
    // Free each stock's records as soon as they are saved.
    std::vector<R>().swap(g.records);
  }

  for (int32_t date : dates) {
    if (date >= cut_off || failed.count({kind, date}) != 0) continue;
    const std::string path = GetHistoryFileName(kind, std::to_string(date));
    if (FileExists(path) && DeleteFileAt(path)) ++report.files_deleted;
  }
}

template <class F>
void VisitMergeKind(int kind, F&& f) {
  switch (kind) {
    case 1: f.template operator()<RDataRecords_STK_ORG_K>(); break;
    case 2: f.template operator()<RDataRecords_STK_ZX_K>(); break;
    case 3: f.template operator()<RDataRecords_STK_DX_K>(); break;
    case 4: f.template operator()<RDataRecords_STK_RSI_K>(); break;
    case 5: f.template operator()<RDataRecords_STK_LEVEL_K>(); break;
    case 6:
    case 10:
    case 11: f.template operator()<RDataRecords_STK_DYWQ_GDD_K>(); break;
    case 8: f.template operator()<RDataRecords_STK_BS_K>(); break;
    default: break;
  }
}

// A line taken out of the list by a kind's pass, remembered so that it can
// be put back when its file could not be merged.
struct ConsumedLine {
  std::string text;
  int kind;
  int32_t date;
};

// Writes the list's final content: the lines to keep, then whatever was
// appended since the merge read `snapshot`. Deletes the list when nothing
// is left. Returns true when the list was deleted.
bool FinishList(const std::string& path, const std::string& snapshot, const std::vector<std::string>& keep) {
  std::lock_guard<std::mutex> guard(DownDateMutex());
  std::string current;
  if (FileExists(path) && !ReadWholeFile(path, current)) return false;  // leave it for the next merge
  std::string content;
  for (const std::string& line : keep) {
    content += line;
    content += '\n';
  }
  // The list only grows while we merge; if it was replaced meanwhile, all of
  // it is new to us.
  if (current.compare(0, snapshot.size(), snapshot) == 0) {
    content.append(current, snapshot.size());
  } else {
    content += current;
  }
  if (!HasLine(content)) {
    (void)DeleteFileAt(path);
    return true;
  }
  if (!ReplaceFileAtomic(path, content)) WriteLogNotify(ExtractFileName(path) + "文件保存失败", true);
  return false;
}

}  // namespace

bool AppendDownDate(std::string_view file_name) {
  std::string line(file_name);
  line += '\n';
  std::lock_guard<std::mutex> guard(DownDateMutex());
  return AppendToFile(GetDownDateFileName(), line);
}

void CopyNewestHistoryFiles(std::string_view date_text) {
  for (int kind : kMergeKinds) {
    const std::string source = GetHistoryFileName(kind, date_text);
    if (source.empty() || !FileExists(source)) continue;
    std::string bytes;
    if (!ReadWholeFile(source, bytes)) continue;
    (void)ReplaceFileAtomic(GetNewestHistoryFileName(kind), bytes);
  }
}

TMergeReport MergeDownloadedHistory(CriticalSection& lock, const TMergeOptions& options) {
  TMergeReport report;
  const std::string list_path = GetDownDateFileName();
  std::string snapshot;
  {
    std::lock_guard<std::mutex> guard(DownDateMutex());
    if (!FileExists(list_path)) return report;
    if (!ReadWholeFile(list_path, snapshot)) return report;
  }

  try {
    std::vector<std::string> lines = SplitLines(snapshot);
    std::vector<ConsumedLine> consumed;
    FailedSet failed;
    const size_t batch_size = static_cast<size_t>(std::max(1, options.batch_dates));
    const int32_t cut_off = conv::DateToYmd(conv::IncDay(Now(), -options.keep_days));

    for (int kind : kMergeKinds) {
      if (lines.empty()) break;
      // Walk from the last line to the first: lines of other kinds stay for
      // their pass; this kind's lines and lines of no kind leave the list.
      std::set<int32_t> date_set;
      std::vector<std::string> rest;
      rest.reserve(lines.size());
      for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const int line_kind = KindOfHistoryFile(*it);
        if (line_kind != 0 && line_kind != kind) {
          rest.push_back(std::move(*it));
          continue;
        }
        if (line_kind == kind) {
          const std::string stem = ChangeFileExt(*it, "");
          const int32_t date = conv::StrToIntDef(stem, 0);
          if (date > 0) {
            date_set.insert(date);
            consumed.push_back({std::move(*it), kind, date});
          }
        }
      }
      std::reverse(rest.begin(), rest.end());
      lines = std::move(rest);
      if (date_set.empty()) continue;

      const std::vector<int32_t> dates(date_set.begin(), date_set.end());
      for (size_t start = 0; start < dates.size(); start += batch_size) {
        TMergeBatch batch;
        batch.kind = kind;
        const size_t end = std::min(dates.size(), start + batch_size);
        batch.dates.assign(dates.begin() + static_cast<std::ptrdiff_t>(start),
                           dates.begin() + static_cast<std::ptrdiff_t>(end));
        VisitMergeKind(kind, [&]<class R>() { MergeBatch<R>(kind, batch, cut_off, lock, failed, report); });
        if (options.after_batch) options.after_batch(batch);
        report.batches.push_back(std::move(batch));
      }
    }

    // Lines whose files could not be merged everywhere go back into the list.
    std::vector<std::string> keep = std::move(lines);
    for (ConsumedLine& c : consumed) {
      if (failed.count({c.kind, c.date}) != 0) keep.push_back(std::move(c.text));
    }
    report.list_deleted = FinishList(list_path, snapshot, keep);
  } catch (const std::exception& e) {
    WriteLogNotify(std::string("合并历史数据错误:") + e.what(), true);
    report.aborted = true;
  }
  return report;
}

}  // namespace qa
