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
// Starts and waits; returns the exit status, or -1 on failure or when the
// program died of a signal (a program that could not run exits with 127).
// A program name without '/' is looked up in PATH (both functions).
int RunProgramAndWait(const std::string& program, const std::vector<std::string>& args);
// Opens a document or an http(s) URL with the desktop's handler; false for
// any other scheme, for text starting with '-' or holding control
// characters, for a local path that does not exist (relative paths are in
// the program folder), or when no handler could be started.
bool OpenDocument(const std::string& path_or_url);
// Tests install a recorder so that nothing is really started. The recorder
// returns a pid (>= 0) or -1; RunProgramAndWait then returns 0 or -1.
using ProcessStarter = int (*)(const std::string& program, const std::vector<std::string>& args);
void SetProcessStarter(ProcessStarter starter);  // nullptr restores posix_spawn

}  // namespace qa
