// A set of files replaced as one, so that a reader never finds members of
// two different writes side by side (the high and low level statistics of
// two runs). Each member is written to "<target>.new" beside its target;
// then the set's list "<first target>.set" is written whole; then every
// member is renamed into place and the list removed. A process killed after
// the list was written leaves the list: the next reader finishes the set
// with CompleteFileSet before it reads. One killed earlier leaves the old
// set whole (and staged copies that the next write replaces).
//
// Every member lives in the first target's folder. Thread-safe as the file
// system is: one writer of a set at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace qa {

struct TFileSetMember {
  std::string target;
  // Writes the member's new content to the path given (its staged name);
  // true without writing a file leaves the target as it is.
  std::function<bool(const std::string& path)> write;
};

// The list's name for a set whose first member is first_target.
std::string FileSetList(const std::string& first_target);

// Replaces the members as one set. False (error says why, the old set left
// as it was, no staged file left) when a member cannot be written or the
// list cannot be stored; a rename that fails after that is logged, and the
// list stays for the next reader to finish.
[[nodiscard]] bool ReplaceFileSet(const std::vector<TFileSetMember>& members, std::string& error);

// Finishes a set whose replacing was cut off after its list was written
// (every staged member renamed into place, the list removed); true when
// there was one. A list naming a file outside its folder is ignored and
// removed (logged).
bool CompleteFileSet(const std::string& first_target);

// Tests only: called after each member's rename (its index), where a kill
// would cut the replacing off. Null for none.
void SetFileSetRenameProbe(std::function<void(size_t index)> probe);

}  // namespace qa
