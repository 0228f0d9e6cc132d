#include "core/thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/log.h"
#include "os/messages.h"

struct cThreadState {
  std::thread thread;
  DWORD id = 0;
  std::mutex mutex;
  std::condition_variable gate;
  int suspendCount = 0;
  bool exiting = false;  // set by Exit: the gate stays open from then on
  bool finished = false;
  bool abandoned = false;
};

namespace {

std::atomic<int> g_Abandoned{0};
// How often a closed gate looks for a quit or shut-down.
constexpr std::chrono::milliseconds kGateRecheck{5};
thread_local cThreadState* tl_Self = nullptr;

bool Finished(cThreadState& s) {
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.finished;
}

void Run(std::shared_ptr<cThreadState> state, cThread::Procedure procedure, void* argument) {
  os::AdoptThreadQueue(state->id);
  tl_Self = state.get();
  procedure(argument);
  tl_Self = nullptr;
  std::lock_guard<std::mutex> lock(state->mutex);
  state->finished = true;
  if (state->abandoned) g_Abandoned.fetch_sub(1);
  // Exit waits on the gate for the end.
  state->gate.notify_all();
}

}  // namespace

cThread::cThread() = default;

cThread::~cThread() { Exit(); }

bool cThread::Start(Procedure procedure, void* argument) {
  if (m_hThread) {
    // The last thread has ended but was never closed: close it now. A running
    // one keeps its place; a second thread would lose it.
    if (!Finished(*m_pState)) return false;
    WaitEnd();
  }
  std::lock_guard<std::mutex> end(m_EndMutex);
  if (os::ShutdownBegun()) return false;
  auto state = std::make_shared<cThreadState>();
  state->id = os::CreateThreadQueue();
  m_dwRunningId.store(state->id);
  try {
    state->thread = std::thread(Run, state, procedure, argument);
  } catch (const std::system_error&) {
    os::ReleaseThreadQueue(state->id);
    m_dwRunningId.store(0);
    return false;
  }
  m_pState = state;
  m_dwThreadId = state->id;
  m_hThread = state.get();
  return true;
}

void cThread::WaitEnd() {
  std::lock_guard<std::mutex> end(m_EndMutex);
  if (!m_hThread) return;
  if (m_pState->thread.joinable()) m_pState->thread.join();
  m_pState.reset();
  m_hThread = nullptr;
  m_dwRunningId.store(0);
}

bool cThread::Suspend() {
  if (!m_hThread) return true;
  std::lock_guard<std::mutex> lock(m_pState->mutex);
  ++m_pState->suspendCount;
  return true;
}

bool cThread::Resume() {
  if (!m_hThread) return true;
  std::lock_guard<std::mutex> lock(m_pState->mutex);
  if (m_pState->suspendCount > 0) --m_pState->suspendCount;
  m_pState->gate.notify_all();
  return true;
}

bool cThread::SuspendPoint() {
  cThreadState* s = tl_Self;
  if (!s) return true;
  std::unique_lock<std::mutex> lock(s->mutex);
  for (;;) {
    if (s->exiting) return false;
    if (s->suspendCount == 0) return true;
    // A quit or shut-down does not notify the gate: looked at between short
    // waits. The messaging lock is never taken under the gate's.
    lock.unlock();
    const bool ending = os::ShutdownBegun() || os::QuitPosted();
    lock.lock();
    if (ending) return false;
    s->gate.wait_for(lock, kGateRecheck);
  }
}

int cThread::CountAbandoned() { return g_Abandoned.load(); }

void cThread::Exit() {
  std::lock_guard<std::mutex> end(m_EndMutex);
  if (!m_hThread) return;
  cThreadState& s = *m_pState;
  {
    // Resume until it runs: the gate opens fully, and a Suspend from now on
    // cannot close it again.
    std::lock_guard<std::mutex> lock(s.mutex);
    s.suspendCount = 0;
    s.exiting = true;
    s.gate.notify_all();
  }
  DebugLogLine("Exit A");
  PostThreadMessage(m_dwThreadId, WM_QUIT, 0, 0);
  DebugLogLine("Exit B");
  DebugLogLine("Exit C");
  bool joined = true;
  for (int poll = 1; !Finished(s); ++poll) {
    // The thread may be blocked in a send to a window of this thread, which
    // cannot be served while we wait here.
    os::CancelSentMessages();
    {
      // A thread that ends soon (one waiting for its next message, say)
      // is seen at once rather than after the whole millisecond.
      std::unique_lock<std::mutex> lock(s.mutex);
      s.gate.wait_for(lock, std::chrono::milliseconds(1), [&s] { return s.finished; });
    }
    PostThreadMessage(m_dwThreadId, WM_QUIT, 0, 0);
    if (poll == kThreadExitPolls)
      LogPrintf("thread %u did not end within %d ms", static_cast<unsigned>(m_dwThreadId), kThreadExitPolls);
    if (poll >= kThreadAbandonPolls) {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.finished) break;
      s.abandoned = true;
      g_Abandoned.fetch_add(1);
      s.thread.detach();
      joined = false;
      break;
    }
  }
  if (!joined)
    LogPrintf("thread %u left running after %d ms", static_cast<unsigned>(m_dwThreadId), kThreadAbandonPolls);
  if (joined && s.thread.joinable()) s.thread.join();
  DebugLogLine("Exit D");
  m_pState.reset();
  m_hThread = nullptr;
  m_dwRunningId.store(0);
  DebugLogLine("Exit E");
}
