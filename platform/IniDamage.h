// Damaged lines of settings files (TIniFile): a line that holds a NUL or
// another control byte, as a flipped byte or a binary prefix leaves, is
// skipped when the file is read, what can be read of it kept, and every
// line after it read as usual (the parser would otherwise stop at the NUL).
// The reporter is told (any thread) of each such line: the file, its line
// number and what was kept of it (empty when nothing). The program's log
// registers itself.
#pragma once

#include <functional>
#include <string>

namespace qa {

using TIniDamageReporter = std::function<void(const std::string& path, int line, const std::string& kept)>;
void SetIniDamageReporter(TIniDamageReporter reporter);

}  // namespace qa
