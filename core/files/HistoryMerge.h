// History merge and pending downloads: folding whole-market downloads (the
// per-date history files) into the per-stock files in the background.
//
// The pending list History/DownDate.txt holds one line per per-date file that
// a whole-market reply wrote: its name without folder ("20180819.org").
// The save thread runs MergeDownloadedHistory, which works through the list
// kind by kind (1, 2, 3, 4, 5, 6, 8, 10, 11) and 500 dates a batch: it reads
// the batch's per-date files, groups their records by stock, merge-saves each
// stock's per-stock file under the global data lock (one file per hold), and
// deletes the batch's per-date files older than 100 days. Younger ones stay:
// the stock manager reads recent dates from them.
//
// The pending list has a lock of its own, shared by AppendDownDate and the
// merge: lines appended while a merge runs are kept when the merge rewrites
// or deletes the list. A per-date file whose records could not be saved into
// every stock's file is neither deleted nor dropped from the list, so the
// next merge tries again (a merge-save replaces records of the same date, so
// repeating is harmless).
//
// Threads: AppendDownDate from any thread (reply handlers on the GUI thread);
// MergeDownloadedHistory on the save thread, one merge at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace qa {

class CriticalSection;

// Appends the name as one line to the pending list, creating the file when
// missing. False when the line could not be written.
bool AppendDownDate(std::string_view file_name);

// For each history kind whose per-date file of the date (yyyymmdd) exists,
// copies it over the kind's newest copy (qazxsj<ext>). Failures are ignored;
// kinds without a file of that date keep their old copy.
void CopyNewestHistoryFiles(std::string_view date_text);

// One batch of a merge: the kind and its dates, ascending.
struct TMergeBatch {
  int kind = 0;
  std::vector<int32_t> dates;
};

// What a merge did (diagnostics and tests).
struct TMergeReport {
  std::vector<TMergeBatch> batches;
  int64_t records_read = 0;
  int stocks_saved = 0;
  int stocks_failed = 0;          // merge-saves that failed
  int files_deleted = 0;          // per-date files deleted as too old
  int64_t longest_lock_hold_ns = 0;  // longest single hold of the data lock
  bool list_deleted = false;      // the pending list was consumed and deleted
  bool aborted = false;           // an error ended the merge; the list stays
};

struct TMergeOptions {
  int batch_dates = 500;  // dates per batch
  int keep_days = 100;    // per-date files of dates before today - keep_days go
  // Called on the merging thread after each batch.
  std::function<void(const TMergeBatch&)> after_batch;
};

// Processes the pending list as described above. `lock` is the global data
// lock (held around each per-stock file). Nothing when the list is missing;
// an empty list is deleted. An error (such as running out of memory) ends the
// merge, is logged, and leaves the list as it was.
TMergeReport MergeDownloadedHistory(CriticalSection& lock, const TMergeOptions& options = {});

}  // namespace qa
