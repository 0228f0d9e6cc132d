// One player per game folder: an fcntl lock on a file in the current folder,
// taken before the log is made, so a second start never touches the running
// player's log. The kernel drops the lock when its holder ends, however it
// ends.
#pragma once
#include <sys/types.h>

#include <string>

constexpr const char kInstanceLockFile[] = "Player.lock";

class cInstanceLock {
 public:
  explicit cInstanceLock(std::string path = kInstanceLockFile) : m_strPath(std::move(path)) {}
  ~cInstanceLock() { Release(); }
  cInstanceLock(const cInstanceLock&) = delete;
  cInstanceLock& operator=(const cInstanceLock&) = delete;

  // Without waiting: true when this process holds the lock now. A folder
  // where the file cannot be made is no reason not to run: true, unlocked.
  bool Take();
  // The process holding the lock (0: none, or not known).
  pid_t Holder();
  void Release();
  bool Held() const { return m_bHeld; }

 private:
  bool Open();
  std::string m_strPath;
  int m_nFd = -1;
  bool m_bHeld = false;
};

// How long the running player gets to close in order before it is forced.
// Its close saves the settings and the window placement: on a busy machine
// half a second was not always enough, and a kill then would cut a save off.
constexpr int kPeerCloseMs = 3000;

// Takes the lock; when another player of this folder holds it, asks whether
// to end that one. False: this start ends (the answer was No, or the running
// player could not be ended, which a box says).
bool TakeSingleInstance(cInstanceLock& lock);
