// Fuzzes the updater's frame layer and its reply readers: arbitrary bytes
// reach the layer in reads of a size the first input byte gives (so frames
// split across reads), with a small payload cap; each whole frame with a
// good sum is read as the update thread reads it: the file list (241) and
// the head of a file answer (242). Crashes, sanitizer reports and these are
// findings: a file list that reads back differently once written again, a
// file answer's name outside its field.
//
// The same source builds under libFuzzer and with the corpus replay driver
// of the tests (tests/fuzz_replay/ReplayMain.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/Coding.h"
#include "updater/UpdateFrames.h"

namespace {

using namespace qa::updater;

constexpr int64_t kCap = 1 << 16;

void Check(bool ok) {
  if (!ok) std::abort();
}

void Read(const TFrameView& frame) {
  if (!frame.complete || !frame.sum_good) return;
  if (frame.command == kFrameFileList) {
    std::vector<TFileVersionRecord> files;
    std::string notes;
    if (!DecodeFileList(frame.payload, files, notes)) return;
    const std::string again = EncodeFileList(files, notes);
    std::vector<TFileVersionRecord> back;
    std::string back_notes;
    Check(DecodeFileList(qa::AsBytes(again), back, back_notes));
    Check(back.size() == files.size() && back_notes == notes);
    for (size_t i = 0; i < files.size(); ++i) {
      Check(back[i].version == files[i].version && back[i].TrimmedName() == files[i].TrimmedName());
      (void)SafeRelativeName(files[i].TrimmedName());
    }
  } else if (frame.command == kFrameFile && frame.payload.size() >= TFileVersionRecord::kSize) {
    Check(FileReplyName(frame.payload).size() <= TFileVersionRecord::kNameBytes);
    (void)FileReplySize(frame.payload);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = data[0] == 0 ? size : data[0];
  TFrameLayer layer(kCap);
  for (size_t at = 1; at < size; at += chunk) {
    const size_t n = at + chunk <= size ? chunk : size - at;
    if (layer.Feed(data + at, n, Read) == TFrameLayer::TPass::kOversized) layer.Clear();  // as the thread drops it
  }
  return 0;
}
