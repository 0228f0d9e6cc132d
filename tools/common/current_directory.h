// The tools read and write a project through the player's readers, which
// take stored paths relative to the current folder: a scope that enters the
// project's folder and returns to where it was.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <string>

#include "os/file_system.h"

namespace kvtools {

class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& dir) {
    char buf[4096];
    if (::getcwd(buf, sizeof buf)) old_ = buf;
    ok_ = ::chdir(dir.c_str()) == 0;
    os::FlushDirectoryCache();
  }
  ~CurrentDirectory() {
    if (!old_.empty() && ::chdir(old_.c_str()) != 0) std::perror("chdir");
    os::FlushDirectoryCache();
  }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

}  // namespace kvtools
