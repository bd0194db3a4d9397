// The program log and the debug log.
//
// Program log: "<program>.log" in the program folder (name from
// ProgramFileName() with its extension replaced by ".log"). One line per
// entry: "yyyy-mm-dd hh:nn:ss 【text】" in market time. A write that finds no
// file writes the header line "澜岳丰盈软件日志文件" first. Opened, appended
// and closed for every entry under one lock, so lines from several threads
// never interleave. Logging never throws and never fails the caller.
//
// Debug log: only while a marker file "<program>_Debug.log" exists beside the
// program when the instance is made; daily files under "Log/Debug/".
// Any thread may write to either log.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qa {

void WriteLog(std::string_view text);
void WriteLogNotify(std::string_view text, bool notify);
// The optional line listener: receives the whole line of every entry written
// with notify set, after the file is closed, inside the log lock.
void SetLogLineListener(std::function<void(const std::string& line)> listener);

// Program start (after the program folder is set): creates the log file empty
// when it does not exist, and makes the debug log instance.
void InitProgramLog();
// Program end: writes "程序正常关闭." with notify set.
void CloseProgramLog();
// Path of the program log file.
std::string ProgramLogPath();

class TDebugLog {
 public:
  virtual ~TDebugLog() = default;
  virtual bool IsEnabled() const;
  virtual void WriteLine(std::string_view line);
  void Log(std::string_view text);
  void LogValue(std::string_view name, std::string_view value);
  void Log3(std::string_view a, std::string_view b, std::string_view c);
  // class_name empty: "Nil Object".
  void LogObject(std::string_view class_name, std::string_view a, std::string_view b,
                 std::string_view c);
  // Makes an instance for the current program folder (tests); the process-wide
  // one comes from GetDebugLog().
  TDebugLog();
 protected:
  bool enabled_ = false;
  std::string base_name_;
};

TDebugLog& GetDebugLog();
// Re-reads the marker and folder (tests that change the program folder).
// REQUIRES: no other thread is logging.
void ResetDebugLog();

}  // namespace qa
