#include "core/files/FileSet.h"

#include <string_view>
#include <utility>

#include "core/Log.h"
#include "core/TextLines.h"
#include "platform/Files.h"

namespace qa {
namespace {

constexpr std::string_view kListHead = "QaFileSet 1";

std::function<void(size_t)>& RenameProbe() {
  static std::function<void(size_t)> probe;
  return probe;
}

std::string StagedName(const std::string& target) { return target + ".new"; }

// A member's name as the list keeps it: a plain file name, no folder.
bool PlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::string FileSetList(const std::string& first_target) { return first_target + ".set"; }

void SetFileSetRenameProbe(std::function<void(size_t index)> probe) { RenameProbe() = std::move(probe); }

bool ReplaceFileSet(const std::vector<TFileSetMember>& members, std::string& error) {
  error.clear();
  if (members.empty()) return true;
  const std::string folder = ExtractFileDir(members.front().target);
  for (const TFileSetMember& m : members) {
    if (ExtractFileDir(m.target) != folder || !PlainFileName(ExtractFileName(m.target))) {
      error = m.target + " is not in the folder of " + members.front().target;
      return false;
    }
  }
  // A list of an earlier write that was cut off is finished first: its
  // members are a whole set, and the staged names are about to be reused.
  (void)CompleteFileSet(members.front().target);
  auto drop_staged = [&members] {
    for (const TFileSetMember& m : members) (void)DeleteFileAt(StagedName(m.target));
  };
  // The members written; a writer that answered true without a file (it
  // had nothing to write) leaves its target as it is.
  std::vector<const TFileSetMember*> written;
  std::vector<std::string> lines = {std::string(kListHead)};
  for (const TFileSetMember& m : members) {
    const std::string staged = StagedName(m.target);
    (void)DeleteFileAt(staged);
    if (!m.write || !m.write(staged)) {
      error = m.target + " cannot be written";
      drop_staged();
      return false;
    }
    if (FileExists(staged)) {
      written.push_back(&m);
      lines.push_back(ExtractFileName(m.target));
    }
  }
  if (written.empty()) return true;
  const std::string list = FileSetList(members.front().target);
  if (!WriteTextLines(list, lines)) {
    error = list + " cannot be written";
    drop_staged();
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < written.size(); ++i) {
    if (!RenameFileAt(StagedName(written[i]->target), written[i]->target)) {
      error = written[i]->target + " cannot be replaced";
      WriteLog("文件组替换出错：" + error);
      ok = false;
      continue;
    }
    if (RenameProbe()) RenameProbe()(i);
  }
  // A rename that failed leaves the list: the next reader tries again.
  if (ok) (void)DeleteFileAt(list);
  return ok;
}

bool CompleteFileSet(const std::string& first_target) {
  const std::string list = FileSetList(first_target);
  if (!FileExists(list)) return false;
  std::vector<std::string> lines;
  const std::string folder = ExtractFileDir(first_target);
  if (!ReadTextLines(list, lines) || lines.empty() || lines.front() != kListHead) {
    WriteLog("文件组列表已损坏，已删除：" + list);
    (void)DeleteFileAt(list);
    return false;
  }
  bool ok = true;
  for (size_t i = 1; i < lines.size(); ++i) {
    if (!PlainFileName(lines[i])) {
      WriteLog("文件组列表中的文件名无效，已忽略：" + list);
      continue;
    }
    const std::string target = JoinPath(folder, lines[i]);
    const std::string staged = StagedName(target);
    if (FileExists(staged) && !RenameFileAt(staged, target)) {
      WriteLog("文件组替换出错：" + target + " cannot be replaced");
      ok = false;
    }
  }
  // A rename that failed keeps the list for the next reader.
  if (ok) {
    WriteLog("上次未完成的文件组替换已完成：" + list);
    (void)DeleteFileAt(list);
  }
  return true;
}

}  // namespace qa
