/*
 * Picks the one path for a settings file from a folder listing, renaming a variant spelling only
 * when the canonical file is absent.
 */
#include "core/CanonicalFile.h"

#include <vector>

#include "platform/Files.h"

namespace qa {

std::string CanonicalFileOfFolder(const std::string& dir, std::string_view name, std::string* note) {
  if (note) note->clear();
  const std::string canonical = JoinPath(dir, name);
  std::vector<std::string> others;
  for (std::string& found : ListFiles(dir, name)) {
    if (found != name) others.push_back(std::move(found));
  }
  // Also reached when no file exists, so the returned path may name nothing yet.
  if (others.empty()) return canonical;
  // Tested before the rename, which could otherwise replace the existing canonical file.
  if (FileExists(canonical)) {
    if (note) {
      *note = "使用" + std::string(name) + "，忽略同名文件：";
      for (size_t i = 0; i < others.size(); ++i) *note += (i ? "、" : "") + others[i];
    }
    return canonical;
  }
  // ListFiles sorts: the first spelling is taken, whatever the folder's order.
  const std::string found = JoinPath(dir, others.front());
  if (!RenameFileAt(found, canonical)) {
    if (note) *note = "不能改名为" + std::string(name) + "：" + found;
    return found;
  }
  if (note) *note = others.front() + "已改名为" + std::string(name);
  return canonical;
}

}  // namespace qa
