// What an update from a server may write into the program folder, shared by
// the updater and the main program's version-file update:
//
// - the settings files ("QaStock.ini", "QaStockDefault.ini", "QaUpdate.ini")
//   and the key file of the sealed password ("QaStock.key") are the user's:
//   no update replaces them, whatever the letter case of the name. They hold
//   the server list, the sealed password and [Update] "PublicKey", the key
//   every downloaded program is checked against;
// - programs are installed only with a good signature: a name that is a
//   program or a library (".exe", ".dll", ".so", versioned libraries
//   "libx.so.1", scripts ".sh"), or content that the system runs (an ELF
//   image or a "#!" script), whatever the name says.
//
// Pure functions; any thread.
#pragma once

#include <string_view>

namespace qa {

// A server file name (folders with '/' or '\', surrounding blanks ignored)
// that names one of the user's settings or key files in the program folder,
// or a file by which the programs know each other (see above).
bool IsProtectedSettingsName(std::string_view name);

// A file name (folders allowed) that names a program, a library of any
// version or a shell script.
bool IsProgramFileName(std::string_view name);

// Bytes that start like something the system runs: an ELF image or a "#!"
// script.
bool IsExecutableContent(std::string_view bytes);

}  // namespace qa
