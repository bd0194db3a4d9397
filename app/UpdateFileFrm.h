// `TUpdateFileFrm`: the hidden window that keeps the version files (the side
// files listed in "VersionFile.Ini") up to date over a quote connection of
// its own, and fetches the updater program when it is missing.
//
// Mode 1 (version files): connects, asks for the version-file list, then for
// every listed file that is missing locally or older; each file that arrives
// is written into the program folder (folders made), its local entry takes
// the server's version, and it is acknowledged (frame 51). When all have
// arrived the local list takes the server list's version and texts and is
// saved, and the connection closes. A list with nothing newer closes the
// connection at once; a wait of 60 s without a file ends the update (logged).
// Server names are taken only when relative and inside the program folder
// (no "..", absolute path, drive letter or NUL; '\' counts as '/'); the
// program files themselves are never replaced this way.
//
// Mode 0 (updater): connects, asks for the software data file (the updater)
// and keeps it as "QaUpdate$.exe" with its signature "QaUpdate$.exe.sig";
// the start-up puts it in place once the signature checks.
//
// Starting either while one runs does nothing. GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/gfx/Form.h"

namespace qa {
class TTimer;
class TUpdateThread;
class TVersionFileList;
struct TFileDownloadMsg;
}  // namespace qa

namespace qa::app {

struct TUpdateServer;

// Modes of the version-file window.
inline constexpr int kUpdateFileIdle = -1;
inline constexpr int kUpdateFileUpdater = 0;
inline constexpr int kUpdateFileVersionFiles = 1;

// Starts the version-file window's work in a mode (0 or 1): the main
// window's version-file check and the updater check call it. Registered by
// the window while it lives; unset: nothing happens.
using TVersionFileUpdater = std::function<void(int mode)>;
void SetVersionFileUpdater(TVersionFileUpdater updater);
const TVersionFileUpdater& VersionFileUpdater();

// The local version-file list of the program folder, loaded on first use.
TVersionFileList& LocalVersionFileList();
void FreeLocalVersionFileList();

// True when a server file name may be written in the version-file update:
// a safe relative name that is none of the program files.
bool VersionFileNameAllowed(std::string_view name);

class TUpdateFileFrm : public TForm {
 public:
  static constexpr int64_t kFileWaitMs = 60000;

  // local: the local list (LocalVersionFileList() when null). Registers
  // itself as the version-file updater.
  explicit TUpdateFileFrm(TScreen* screen = nullptr, TVersionFileList* local = nullptr);
  ~TUpdateFileFrm() override;

  // Starts mode 0 or 1 on the server (the current one when empty host);
  // false when one runs already or the mode is unknown.
  bool Start(int mode, const TUpdateServer& server);
  bool Start(int mode);
  int Mode() const { return mode_; }
  int Requested() const { return requested_; }
  int Received() const { return received_; }
  bool Connected() const { return connected_; }

 protected:
  int64_t WndProc(Message& m) override;

 private:
  void MakeConnection(const TUpdateServer& server);
  void ListArrived();
  void VersionFileArrived(const TFileDownloadMsg& file, int64_t status);
  void UpdaterArrived(const TFileDownloadMsg& file);
  void SignatureArrived(const TFileDownloadMsg& file);
  void Fail(const std::string& error, const std::string& name);
  void End();
  void RestartWait();

  TVersionFileList* local_;
  std::unique_ptr<TUpdateThread> thread_;
  std::unique_ptr<TTimer> wait_;
  std::set<std::string> asked_;  // upper-cased names asked for
  int mode_ = kUpdateFileIdle;
  int requested_ = 0;
  int received_ = 0;
  bool connected_ = false;
  bool awaiting_signature_ = false;
};

// Registers "TUpdateFileFrm" with the form list (start-up) and removes it.
void RegisterUpdateFileForms();
void UnregisterUpdateFileForms();

}  // namespace qa::app
