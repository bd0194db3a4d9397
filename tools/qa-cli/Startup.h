// What qa-cli does around every command as the program does around its run:
// at start the settings store of the program folder is opened and the
// process-wide indicator and signal parameter blocks are filled from it and
// pushed to the charts; at the end the settings stores are freed.
#pragma once

namespace qa::cli {

class CliStartup {
 public:
  CliStartup();
  ~CliStartup();
  CliStartup(const CliStartup&) = delete;
  CliStartup& operator=(const CliStartup&) = delete;
};

}  // namespace qa::cli
