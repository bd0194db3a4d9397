// Starting programs and documents. Programs start with posix_spawn and an
// argument vector, never through a shell; documents and URLs open through
// xdg-open, URLs only with http or https.
#pragma once

#include <string>
#include <vector>

namespace qa {

// Starts program with the arguments (not including argv[0]); does not wait.
// Returns the process id, or -1 on failure.
int StartProgram(const std::string& program, const std::vector<std::string>& args);
// Starts and waits; returns the exit status, or -1 on failure.
int RunProgramAndWait(const std::string& program, const std::vector<std::string>& args);
// Opens a document or an http(s) URL with the desktop's handler; false for
// any other scheme or when no handler could be started.
bool OpenDocument(const std::string& path_or_url);
// Tests install a recorder so that nothing is really started.
using ProcessStarter = int (*)(const std::string& program, const std::vector<std::string>& args);
void SetProcessStarter(ProcessStarter starter);  // nullptr restores posix_spawn

}  // namespace qa
