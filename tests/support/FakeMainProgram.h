// The main program as the updater meets it in the tests: it holds its
// folder's instance lock and listens for close requests on the socket beside
// it (core/UpdateNames.h). Asked to close, it gives up the lock, as the real
// one does when it ends; or it refuses and keeps running.
//
// The close request arrives on the endpoint's thread; the readers are
// thread-safe.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/SingleInstance.h"

namespace qa::test {

class FakeMainProgram {
 public:
  FakeMainProgram(const std::string& folder, bool refuses);
  ~FakeMainProgram();
  FakeMainProgram(const FakeMainProgram&) = delete;
  FakeMainProgram& operator=(const FakeMainProgram&) = delete;

  // It holds the lock and listens (false: the folder is taken or the socket
  // could not be made).
  bool Started() const { return started_; }
  int Requests();
  bool Running();

 private:
  std::mutex mu_;
  std::unique_ptr<TSingleInstanceLock> lock_;
  TCloseRequestEndpoint endpoint_;
  int requests_ = 0;
  bool started_ = false;
};

}  // namespace qa::test
