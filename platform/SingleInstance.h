// One running copy per program folder, and a way to ask that copy to close.
//
// TSingleInstanceLock takes an exclusive flock on a lock file (created 0600)
// and holds it while the object lives; the system releases it when the
// process ends, so a crashed copy leaves no stale lock behind.
//
// TCloseRequestEndpoint is the owner's listening Unix socket (mode 0600) in
// the program folder. A connecting peer of another user id is refused; an
// accepted request calls the handler on the endpoint's own thread (post a
// message from there; never touch windows). SendCloseRequest is the other
// side: the updater, or a second copy, asks the running one to close.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qa {

class TSingleInstanceLock {
 public:
  // Opens or creates the file and tries the lock without waiting.
  explicit TSingleInstanceLock(std::string path);
  ~TSingleInstanceLock();
  TSingleInstanceLock(const TSingleInstanceLock&) = delete;
  TSingleInstanceLock& operator=(const TSingleInstanceLock&) = delete;

  // This process holds the lock; false when another process does or the
  // file could not be opened (Error() says why).
  bool Owned() const { return owned_; }
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string error_;
  int fd_ = -1;
  bool owned_ = false;
};

class TCloseRequestEndpoint {
 public:
  TCloseRequestEndpoint();
  // Stops listening and removes the socket file.
  ~TCloseRequestEndpoint();
  TCloseRequestEndpoint(const TCloseRequestEndpoint&) = delete;
  TCloseRequestEndpoint& operator=(const TCloseRequestEndpoint&) = delete;

  // Listens on path (a stale socket file there is replaced: call only while
  // holding the folder's TSingleInstanceLock). False (Error() says why) when
  // the socket cannot be made, for instance when the path is too long.
  bool Listen(const std::string& path, std::function<void()> on_close_request);
  void Stop();
  const std::string& Error() const { return error_; }
  // Requests refused because the peer was another user.
  int RefusedPeers() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
};

// Connects to the endpoint at path and asks for the close. True when the
// running copy accepted the request.
bool SendCloseRequest(const std::string& path);

}  // namespace qa
