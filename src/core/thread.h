// One worker thread of the program (the game loop, the game wait, the ranking
// display, the stage loader).
//
// Linux can neither suspend nor kill a thread, so:
//  - Suspend/Resume count on a gate; the thread stops only where it calls
//    cThread::SuspendPoint (the input polls and the frame presentation call
//    it, so a worker stops where it draws or polls input);
//  - Exit asks the thread to end by posting WM_QUIT to its queue, again every
//    millisecond, and waits. Every thread procedure looks for WM_QUIT at its
//    loop points and returns. A thread that has not ended after 200 polls
//    (where the original would kill it) is logged; after 2000 polls it is
//    left running on its own (detached) and Exit returns. The process still
//    ends: the shut-down path sees with CountAbandoned that it must end the
//    process without running static destructors under that thread.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>

#include "os/win32_defs.h"

struct cThreadState;

class cThread {
 public:
  using Procedure = unsigned (*)(void* argument);

  cThread();
  ~cThread();
  cThread(const cThread&) = delete;
  cThread& operator=(const cThread&) = delete;

  // Starts the thread; its queue exists before it runs, so posts to
  // m_dwThreadId are accepted at once. False when the thread cannot be made,
  // when shut-down has begun, or while this object still runs a thread.
  bool Start(Procedure procedure, void* argument);
  // Waits until the thread has ended, then lets go of it. WaitEnd and Exit
  // may be called from two threads at once (the close of the main window
  // ends the stage loader while the game thread lets go of it): the second
  // waits for the first and then finds no thread.
  void WaitEnd();
  // Closes the gate (counted); true, also when there is no thread.
  bool Suspend();
  // Opens the gate once; true, also when there is no thread.
  bool Resume();
  // Ends the thread as described above; nothing when there is none.
  void Exit();

  // The gate of the calling thread's cThread: returns at once while it is
  // open, waits while it is closed. An Exit, a quit posted to the thread or
  // the start of shut-down lets it through at once (within a few ms), and it
  // then returns false: the caller is to wind down. On a thread no cThread
  // started it never waits and returns true.
  static bool SuspendPoint();
  // Threads left running by Exit that have not ended yet.
  static int CountAbandoned();

  // The id while this object holds a thread (from before it runs until
  // WaitEnd or Exit let go of it), else 0. Safe from any thread, unlike the
  // members below, which only the owner of the object may read.
  DWORD RunningThreadId() const { return m_dwRunningId.load(); }

  DWORD m_dwThreadId = 0;
  HANDLE m_hThread = nullptr;  // non-null from Start until WaitEnd or Exit

 private:
  std::shared_ptr<cThreadState> m_pState;
  std::atomic<DWORD> m_dwRunningId{0};
  std::mutex m_EndMutex;  // held by WaitEnd and Exit, and by Start while it takes the thread
};

// Polls of cThread::Exit (1 ms each) before it logs a thread that does not
// end, and before it gives up on it.
constexpr int kThreadExitPolls = 200;
constexpr int kThreadAbandonPolls = 2000;
