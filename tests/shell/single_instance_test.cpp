// Two players in one game folder: the second asks; No leaves the first
// running with its log untouched, Yes closes the first in order and starts.
#include "shell/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell_fixture.h"

extern char** environ;

namespace {

struct Peer {
  pid_t pid = -1;
  std::string out;  // its stdout file
};

Peer StartPeer(const kvtest::TempDir& dir, const char* answer, const char* frames, const std::string& out) {
  kvtest::ScopedChdir cwd(dir.path());
  Peer p;
  p.out = dir.File(out);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, p.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string exe = KV_INSTANCE_PEER;
  std::vector<char*> argv = {exe.data(), const_cast<char*>(answer), const_cast<char*>(frames), nullptr};
  if (posix_spawn(&p.pid, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0) p.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return p;
}

void SleepMs(int ms) {
  timespec ts{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

// Exit status, or -1 when it did not end within the time (then it is killed).
int WaitPeer(const Peer& p, int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    int status = 0;
    if (waitpid(p.pid, &status, WNOHANG) == p.pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    SleepMs(10);
  }
  kill(p.pid, SIGKILL);
  waitpid(p.pid, nullptr, 0);
  return -1;
}

// Until the peer holds the lock and its start-up has stopped writing to the
// log (nothing more is written until it closes).
bool WaitRunning(const kvtest::TempDir& dir, const Peer& p) {
  std::string last;
  int stable = 0;
  for (int waited = 0; waited < 10000; waited += 20) {
    const std::string log = kvtest::ReadText(dir.File("Report_Game.txt"));
    stable = (log == last && log.find("Audio : ") != std::string::npos) ? stable + 20 : 0;
    last = log;
    if (stable >= 300) {
      kvtest::ScopedChdir cwd(dir.path());
      cInstanceLock probe;
      if (probe.Holder() == p.pid) return true;
    }
    SleepMs(20);
  }
  return false;
}

const std::string kQuestion = kvtest::U8(
    u8"既に起動しています。\n実行中のプログラムを閉じて再起動しますか？\n\nRunning this program now. "
    u8"Restart?");

TEST(SingleInstance, NoLeavesTheFirstRunningAndItsLogUntouched) {
  kvtest::TempDir dir;
  ASSERT_TRUE(kvtest::MakeProjectIn(dir));
  Peer first = StartPeer(dir, "no", "0", "first.txt");
  ASSERT_GT(first.pid, 0);
  ASSERT_TRUE(WaitRunning(dir, first));
  const std::string logBefore = kvtest::ReadText(dir.File("Report_Game.txt"));

  Peer second = StartPeer(dir, "no", "5", "second.txt");
  EXPECT_EQ(WaitPeer(second, 10000), 0);
  EXPECT_EQ(kvtest::ReadText(second.out).rfind(kQuestion, 0), 0u) << kvtest::ReadText(second.out);
  EXPECT_EQ(kill(first.pid, 0), 0) << "the first player ended";
  EXPECT_EQ(kvtest::ReadText(dir.File("Report_Game.txt")), logBefore);

  // SIGTERM closes the first in order.
  kill(first.pid, SIGTERM);
  EXPECT_EQ(WaitPeer(first, 10000), 0);
}

TEST(SingleInstance, YesClosesTheFirstInOrderAndStarts) {
  kvtest::TempDir dir;
  ASSERT_TRUE(kvtest::MakeProjectIn(dir));
  Peer first = StartPeer(dir, "no", "0", "first.txt");
  ASSERT_GT(first.pid, 0);
  ASSERT_TRUE(WaitRunning(dir, first));

  Peer second = StartPeer(dir, "yes", "5", "second.txt");
  // Closed by its own WM_CLOSE path: exit 0, not a kill.
  EXPECT_EQ(WaitPeer(first, 10000), 0);
  EXPECT_EQ(WaitPeer(second, 10000), 0);
  const std::string said = kvtest::ReadText(second.out);
  // Only the question: the second started and ran its frames.
  EXPECT_EQ(said, kQuestion + "\n");
  EXPECT_NE(kvtest::ReadText(dir.File("Report_Game.txt")).find("App : ver 744"), std::string::npos);
}

}  // namespace
