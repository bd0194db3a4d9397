// Settings files that two programs share ("QaStock.ini", "QaUpdate.ini")
// live in the program folder under one canonical spelling. Both programs
// find them whatever letter case a file has (one copied from a Windows
// install, or left by an older build) and move it to the canonical spelling,
// so every reader and writer reaches one file.
#pragma once

#include <string>
#include <string_view>

namespace qa {

// The path of `name` in dir under its canonical spelling. When only another
// spelling exists it is renamed to the canonical one first; when that rename
// fails the other spelling's path is returned. When the canonical spelling
// exists it is taken, and any other spelling beside it is left alone (the
// canonical file is the one both programs write). note, when given, gets a
// line for the log whenever another spelling was found ("" otherwise).
std::string CanonicalFileOfFolder(const std::string& dir, std::string_view name, std::string* note = nullptr);

}  // namespace qa
