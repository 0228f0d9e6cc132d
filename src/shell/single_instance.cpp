#include "shell/single_instance.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "core/message_box.h"
#include "os/file_system.h"

namespace {

const char kAskText[] =
    "既に起動しています。\n実行中のプログラムを閉じて再起動しますか？\n\nRunning this program now. Restart?";
const char kCaption[] = "二重起動";
const char kEndFailedText[] = "プログラムの終了に失敗しました。";

flock WholeFile(short type) {
  flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  return fl;
}

// Polls the lock for up to `ms`; true once it is held.
bool TakeWithin(cInstanceLock& lock, int ms) {
  for (int waited = 0;; waited += 10) {
    if (lock.Take() && lock.Held()) return true;
    if (waited >= ms) return false;
    usleep(10 * 1000);
  }
}

// Asks the holder to close in order (its SIGTERM path is WM_CLOSE), and
// forces it only when it has not let go of the lock in time.
bool EndPeer(cInstanceLock& lock) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const pid_t peer = lock.Holder();
    if (peer <= 0 || peer == getpid()) {
      if (TakeWithin(lock, 100)) return true;
      continue;
    }
    if (kill(peer, SIGTERM) != 0) {
      if (errno == ESRCH) continue;
      return false;  // not ours to end
    }
    if (TakeWithin(lock, kPeerCloseMs)) return true;
    kill(peer, SIGKILL);
    if (TakeWithin(lock, 2000)) return true;
  }
  return false;
}

}  // namespace

bool cInstanceLock::Open() {
  if (m_nFd >= 0) return true;
  const std::string path = os::ResolvePathForCreate(m_strPath);
  m_nFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  return m_nFd >= 0;
}

bool cInstanceLock::Take() {
  if (m_bHeld) return true;
  if (!Open()) return true;
  flock fl = WholeFile(F_WRLCK);
  if (fcntl(m_nFd, F_SETLK, &fl) == 0) {
    m_bHeld = true;
    return true;
  }
  return false;
}

pid_t cInstanceLock::Holder() {
  if (!Open()) return 0;
  flock fl = WholeFile(F_WRLCK);
  if (fcntl(m_nFd, F_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return 0;
  return fl.l_pid;
}

void cInstanceLock::Release() {
  if (m_nFd < 0) return;
  if (m_bHeld) {
    flock fl = WholeFile(F_UNLCK);
    fcntl(m_nFd, F_SETLK, &fl);
  }
  ::close(m_nFd);
  m_nFd = -1;
  m_bHeld = false;
}

bool TakeSingleInstance(cInstanceLock& lock) {
  if (lock.Take()) return true;
  if (ShowMessageBox(kAskText, kCaption, MB_YESNO) != IDYES) return false;
  if (EndPeer(lock)) return true;
  ShowMessageBox(kEndFailedText, kCaption, MB_OK);
  return false;
}
