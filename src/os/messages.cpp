#include "os/messages.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "os/pump_internal.h"
#include "os/window_queue.h"

std::atomic<HWND> g_hWnd{nullptr};

namespace os {
namespace {

struct SentRequest {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  const std::function<void()>* fn = nullptr;
  LRESULT result = 0;
  enum State { kPending, kRunning, kDone, kCancelled } state = kPending;
};

struct ThreadContext {
  DWORD id = 0;
  // Bumped under the lock by every post, send, quit and wake; the thread's
  // wait sleeps on it directly (a futex word), so that a wake-up costs the
  // waker one system call and the woken thread none: a condition variable's
  // waiter takes the lock back on waking, marked contended, and its unlock
  // then made a system call of its own.
  std::atomic<uint32_t> generation{0};
  // Set under the lock by the thread before it sleeps on `generation`; the
  // first waker clears it and makes the wake call, later ones need none.
  bool sleeping = false;
  std::deque<MSG> posted;
  // Written under the lock; QuitPosted looks at it without the lock, since
  // long work asks it between its steps.
  std::atomic<bool> quit{false};
  WPARAM quitCode = 0;
  bool closed = false;  // the thread has ended
  std::deque<std::shared_ptr<SentRequest>> sent;
  std::vector<HWND> windows;
};

}  // namespace
}  // namespace os

struct OsWindow {
  os::MessageQueue queue;
  WNDPROC proc = nullptr;
  std::shared_ptr<os::ThreadContext> owner;
};

namespace os {

struct MessagingAccess {
  static std::deque<MSG>& Q(MessageQueue& q) { return q.queue_; }
};

namespace {

// One lock for all message state: queues, windows, sends. Never held while a
// window procedure or a sent function runs. Leaked so that threads ending
// during static destruction still find it.
std::mutex& Mx() {
  static auto* m = new std::mutex;
  return *m;
}
std::condition_variable& SentDone() {
  static auto* cv = new std::condition_variable;
  return *cv;
}
std::unordered_map<DWORD, std::shared_ptr<ThreadContext>>& Threads() {
  static auto* t = new std::unordered_map<DWORD, std::shared_ptr<ThreadContext>>;
  return *t;
}
std::unordered_map<HWND, bool>& Windows() {
  static auto* w = new std::unordered_map<HWND, bool>;
  return *w;
}

std::atomic<DWORD> g_NextThreadId{1};
std::atomic<bool> g_Shutdown{false};

// Ends the calling thread's context when the thread ends.
struct ContextHolder {
  std::shared_ptr<ThreadContext> ctx;
  ~ContextHolder() {
    if (!ctx) return;
    std::lock_guard<std::mutex> lock(Mx());
    ctx->closed = true;
    for (auto& r : ctx->sent) r->state = SentRequest::kCancelled;
    ctx->sent.clear();
    Threads().erase(ctx->id);
    SentDone().notify_all();
  }
};
thread_local ContextHolder tl_Context;

std::shared_ptr<ThreadContext> NewContextLocked() {
  auto ctx = std::make_shared<ThreadContext>();
  ctx->id = g_NextThreadId.fetch_add(1);
  Threads()[ctx->id] = ctx;
  return ctx;
}

ThreadContext& Current() {
  if (!tl_Context.ctx) {
    std::lock_guard<std::mutex> lock(Mx());
    tl_Context.ctx = NewContextLocked();
  }
  return *tl_Context.ctx;
}

// A wake-up decided under the lock and given once the lock is let go: a
// thread woken while the waker still held it would run only to block on the
// lock (on a shared core, two more switches). The context is held so that it
// outlives its thread's end meanwhile.
struct PendingWake {
  std::shared_ptr<ThreadContext> ctx;
  bool sleeper = false;  // the thread sleeps on its generation
  bool sdl = false;      // the pumping thread may sit in an SDL wait instead
};

// Marks the change a thread waiting on its context looks for.
PendingWake WakeLocked(const std::shared_ptr<ThreadContext>& ctx) {
  ctx->generation.fetch_add(1, std::memory_order_relaxed);
  const bool sleeper = std::exchange(ctx->sleeping, false);
  return {ctx, sleeper, tl_Context.ctx != ctx && ctx->id == detail::SdlPumpThreadId()};
}

long Futex(std::atomic<uint32_t>* word, int op, uint32_t value, const timespec* timeout) {
  static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), op, value, timeout, nullptr, 0);
}

// Without the lock (SDL may run event watchers inside its push).
void Wake(const PendingWake& wake) {
  if (!wake.ctx) return;
  if (wake.sleeper) Futex(&wake.ctx->generation, FUTEX_WAKE_PRIVATE, 1, nullptr);
  if (wake.sdl) detail::WakeSdlPump();
}

bool LiveLocked(HWND hwnd) { return hwnd && Windows().count(hwnd) != 0; }

bool Matches(UINT m, UINT lo, UINT hi) { return (lo == 0 && hi == 0) || (m >= lo && m <= hi); }

bool TakeFrom(std::deque<MSG>& q, MSG* out, UINT lo, UINT hi, bool remove) {
  for (auto it = q.begin(); it != q.end(); ++it) {
    if (!Matches(it->message, lo, hi)) continue;
    if (out) *out = *it;
    if (remove) q.erase(it);
    return true;
  }
  return false;
}

bool HasWorkLocked(ThreadContext& ctx) {
  if (ctx.quit || !ctx.posted.empty() || !ctx.sent.empty()) return true;
  for (HWND w : ctx.windows)
    if (!MessagingAccess::Q(w->queue).empty()) return true;
  return false;
}

void CancelLocked(std::deque<std::shared_ptr<SentRequest>>& sent, HWND only) {
  for (auto it = sent.begin(); it != sent.end();) {
    if (!only || (*it)->hwnd == only) {
      (*it)->state = SentRequest::kCancelled;
      it = sent.erase(it);
    } else {
      ++it;
    }
  }
  SentDone().notify_all();
}

// Queues a request for the window's thread and waits for it. False when it
// was refused or cancelled.
bool SendAndWait(const std::shared_ptr<SentRequest>& req) {
  PendingWake wake;
  {
    std::lock_guard<std::mutex> lock(Mx());
    if (g_Shutdown.load() || !LiveLocked(req->hwnd)) return false;
    auto owner = req->hwnd->owner;
    if (!owner || owner->closed) return false;
    owner->sent.push_back(req);
    wake = WakeLocked(owner);
  }
  Wake(wake);
  std::unique_lock<std::mutex> lock(Mx());
  SentDone().wait(lock,
                  [&] { return req->state == SentRequest::kDone || req->state == SentRequest::kCancelled; });
  return req->state == SentRequest::kDone;
}

}  // namespace

bool MessageQueue::Post(const MSG& m) {
  PendingWake wake;
  {
    std::lock_guard<std::mutex> lock(Mx());
    queue_.push_back(m);
    if (LiveLocked(m.hwnd) && m.hwnd->owner) wake = WakeLocked(m.hwnd->owner);
  }
  Wake(wake);
  return true;
}

bool MessageQueue::Peek(MSG* out, bool remove) {
  std::lock_guard<std::mutex> lock(Mx());
  return TakeFrom(queue_, out, 0, 0, remove);
}

void MessageQueue::Clear() {
  std::lock_guard<std::mutex> lock(Mx());
  queue_.clear();
}

MessageQueue& QueueOf(HWND hwnd) { return hwnd->queue; }

HWND CreateMessageWindow() {
  auto& ctx = Current();
  auto* w = new OsWindow;
  std::lock_guard<std::mutex> lock(Mx());
  w->owner = tl_Context.ctx;
  ctx.windows.push_back(w);
  Windows()[w] = true;
  return w;
}

void DestroyMessageWindow(HWND hwnd) {
  if (!hwnd) return;
  {
    std::lock_guard<std::mutex> lock(Mx());
    Windows().erase(hwnd);
    if (hwnd->owner) {
      auto& ws = hwnd->owner->windows;
      ws.erase(std::remove(ws.begin(), ws.end(), hwnd), ws.end());
      CancelLocked(hwnd->owner->sent, hwnd);
    }
    HWND expected = hwnd;
    g_hWnd.compare_exchange_strong(expected, nullptr);
  }
  delete hwnd;
}

void SetWindowProc(HWND hwnd, WNDPROC proc) {
  std::lock_guard<std::mutex> lock(Mx());
  if (LiveLocked(hwnd)) hwnd->proc = proc;
}

bool IsWindowThread(HWND hwnd) {
  std::lock_guard<std::mutex> lock(Mx());
  return LiveLocked(hwnd) && tl_Context.ctx && hwnd->owner == tl_Context.ctx;
}

bool RunOnWindowThread(HWND hwnd, const std::function<void()>& fn) {
  if (!hwnd || IsWindowThread(hwnd)) {
    fn();
    return true;
  }
  auto req = std::make_shared<SentRequest>();
  req->hwnd = hwnd;
  req->fn = &fn;
  return SendAndWait(req);
}

int ServeSentMessages() {
  auto& ctx = Current();
  int served = 0;
  for (;;) {
    std::shared_ptr<SentRequest> req;
    WNDPROC proc = nullptr;
    {
      std::lock_guard<std::mutex> lock(Mx());
      if (ctx.sent.empty()) return served;
      req = ctx.sent.front();
      ctx.sent.pop_front();
      req->state = SentRequest::kRunning;
      if (LiveLocked(req->hwnd)) proc = req->hwnd->proc;
    }
    LRESULT result = 0;
    if (req->fn)
      (*req->fn)();
    else if (proc)
      result = proc(req->hwnd, req->msg, req->wParam, req->lParam);
    {
      std::lock_guard<std::mutex> lock(Mx());
      req->result = result;
      req->state = SentRequest::kDone;
      SentDone().notify_all();
    }
    ++served;
  }
}

void CancelSentMessages() {
  auto& ctx = Current();
  std::lock_guard<std::mutex> lock(Mx());
  CancelLocked(ctx.sent, nullptr);
}

void BeginShutdown() {
  std::lock_guard<std::mutex> lock(Mx());
  g_Shutdown.store(true);
  for (auto& [id, ctx] : Threads()) CancelLocked(ctx->sent, nullptr);
}

bool ShutdownBegun() { return g_Shutdown.load(); }

bool QuitPosted() { return Current().quit.load(); }

void ResetMessagingForTests() {
  auto& ctx = Current();
  std::lock_guard<std::mutex> lock(Mx());
  g_Shutdown.store(false);
  ctx.posted.clear();
  ctx.quit = false;
  ctx.quitCode = 0;
}

DWORD CreateThreadQueue() {
  std::lock_guard<std::mutex> lock(Mx());
  return NewContextLocked()->id;
}

void AdoptThreadQueue(DWORD threadId) {
  std::lock_guard<std::mutex> lock(Mx());
  auto it = Threads().find(threadId);
  if (it != Threads().end()) tl_Context.ctx = it->second;
}

void ReleaseThreadQueue(DWORD threadId) {
  std::lock_guard<std::mutex> lock(Mx());
  Threads().erase(threadId);
}

}  // namespace os

using os::Mx;

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return false;
  os::PendingWake wake;
  {
    std::lock_guard<std::mutex> lock(Mx());
    if (!os::LiveLocked(hwnd)) return false;
    os::MessagingAccess::Q(hwnd->queue).push_back(MSG{hwnd, msg, wParam, lParam});
    if (hwnd->owner) wake = os::WakeLocked(hwnd->owner);
  }
  os::Wake(wake);
  return true;
}

bool PeekWindowMessage(HWND hwnd, MSG* out, bool remove) {
  std::lock_guard<std::mutex> lock(Mx());
  if (!os::LiveLocked(hwnd)) return false;
  return os::TakeFrom(os::MessagingAccess::Q(hwnd->queue), out, 0, 0, remove);
}

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return 0;
  if (os::IsWindowThread(hwnd)) {
    WNDPROC proc;
    {
      std::lock_guard<std::mutex> lock(Mx());
      proc = hwnd->proc;
    }
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
  }
  auto req = std::make_shared<os::SentRequest>();
  req->hwnd = hwnd;
  req->msg = msg;
  req->wParam = wParam;
  req->lParam = lParam;
  if (!os::SendAndWait(req)) return 0;
  std::lock_guard<std::mutex> lock(Mx());
  return req->result;
}

bool PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  os::PendingWake wake;
  {
    std::lock_guard<std::mutex> lock(Mx());
    auto it = os::Threads().find(threadId);
    if (it == os::Threads().end() || it->second->closed) return false;
    auto& ctx = *it->second;
    if (msg == WM_QUIT) {
      if (!ctx.quit) ctx.quitCode = wParam;
      ctx.quit = true;
    } else {
      ctx.posted.push_back(MSG{nullptr, msg, wParam, lParam});
    }
    wake = os::WakeLocked(it->second);
  }
  os::Wake(wake);
  return true;
}

bool os::WakeThread(DWORD threadId) {
  PendingWake wake;
  {
    std::lock_guard<std::mutex> lock(Mx());
    auto it = Threads().find(threadId);
    if (it == Threads().end() || it->second->closed) return false;
    wake = WakeLocked(it->second);
  }
  Wake(wake);
  return true;
}

DWORD GetCurrentThreadId() { return os::Current().id; }

void PostQuitMessage(int exitCode) {
  auto& ctx = os::Current();
  std::lock_guard<std::mutex> lock(Mx());
  if (!ctx.quit) ctx.quitCode = static_cast<WPARAM>(exitCode);
  ctx.quit = true;
  // Only this thread waits on its context, and it is not waiting.
  ctx.generation.fetch_add(1, std::memory_order_relaxed);
}

bool PeekMessage(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  os::ServeSentMessages();
  auto& ctx = os::Current();
  bool remove = (removeFlags & PM_REMOVE) != 0;
  std::lock_guard<std::mutex> lock(Mx());
  if (hwnd) {
    if (os::LiveLocked(hwnd) &&
        os::TakeFrom(os::MessagingAccess::Q(hwnd->queue), out, filterMin, filterMax, remove))
      return true;
  } else {
    if (os::TakeFrom(ctx.posted, out, filterMin, filterMax, remove)) return true;
    for (HWND w : ctx.windows)
      if (os::TakeFrom(os::MessagingAccess::Q(w->queue), out, filterMin, filterMax, remove)) return true;
  }
  if (ctx.quit) {
    if (out) *out = MSG{nullptr, WM_QUIT, ctx.quitCode, 0};
    return true;
  }
  return false;
}

int GetMessage(MSG* out, HWND hwnd, UINT filterMin, UINT filterMax) {
  MSG m;
  while (!PeekMessage(&m, hwnd, filterMin, filterMax, PM_REMOVE)) WaitMessage(INFINITE);
  if (out) *out = m;
  return m.message == WM_QUIT ? 0 : 1;
}

namespace os {
namespace {

// The clock a futex's relative time-out runs on.
int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// WaitMessage, also ending at once when `done` is set (when given).
bool WaitFor(DWORD timeoutMs, const std::atomic<bool>* done) {
  auto& ctx = Current();
  auto ready = [&] { return HasWorkLocked(ctx) || (done && done->load()); };
  if (detail::IsSdlPumpThread()) {
    {
      std::lock_guard<std::mutex> lock(Mx());
      if (ready()) return true;
    }
    // Posts, sends and wakes push a wake event, so one SDL wait covers all.
    return detail::WaitSdlEvent(timeoutMs);
  }
  uint32_t seen = 0;
  {
    std::lock_guard<std::mutex> lock(Mx());
    if (ready()) return true;
    // Every change that ends the wait bumps the generation under the lock,
    // after this look: the sleep below returns at once if it has moved.
    seen = ctx.generation.load(std::memory_order_relaxed);
    ctx.sleeping = true;
  }
  const int64_t deadline = timeoutMs == INFINITE ? 0 : MonotonicNs() + int64_t{timeoutMs} * 1000000;
  while (ctx.generation.load(std::memory_order_acquire) == seen) {
    timespec left{};
    if (timeoutMs != INFINITE) {
      const int64_t ns = deadline - MonotonicNs();
      if (ns <= 0) break;
      left.tv_sec = static_cast<time_t>(ns / 1000000000);
      left.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    // Returns on a wake, a signal, a moved word (EAGAIN) or the time.
    Futex(&ctx.generation, FUTEX_WAIT_PRIVATE, seen, timeoutMs == INFINITE ? nullptr : &left);
  }
  // Moved: the waker that moved it first has cleared `sleeping` as well.
  if (ctx.generation.load(std::memory_order_acquire) != seen) return true;
  std::lock_guard<std::mutex> lock(Mx());
  ctx.sleeping = false;
  return ctx.generation.load(std::memory_order_relaxed) != seen;
}

}  // namespace
}  // namespace os

bool WaitMessage(DWORD timeoutMs) { return os::WaitFor(timeoutMs, nullptr); }

bool os::WaitMessageUnless(const std::atomic<bool>& done, DWORD timeoutMs) {
  return WaitFor(timeoutMs, &done);
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !msg->hwnd) return 0;
  WNDPROC proc = nullptr;
  {
    std::lock_guard<std::mutex> lock(Mx());
    if (os::LiveLocked(msg->hwnd)) proc = msg->hwnd->proc;
  }
  return proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}
