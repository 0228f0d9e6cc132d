#include "project/stage_load.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <utility>

#include "core/log.h"
#include "core/message_box.h"
#include "core/paths.h"
#include "os/event_pump.h"
#include "os/file_system.h"
#include "os/messages.h"
#include "project/data_paths.h"

cThread thStageLoad;

namespace {

enum eStageRead : int { kReadNotOpened = 0, kReadDamaged, kReadLoaded };

// Written by the loader when its read is done, read by the caller after it
// saw that; the caller's id is written before the read is asked for.
std::atomic<bool> g_bReaderDone{false};
// Set by the loader, before it wakes the caller, once it has something for
// the caller to look at (its read done, or its end): the caller's wait ends
// on it, so a wake given between the caller's look and its wait is not lost.
// The wake puts nothing in the caller's queue.
std::atomic<bool> g_bLoaderAnswered{false};
std::atomic<int> g_nReadResult{kReadNotOpened};
std::atomic<DWORD> g_dwLoaderCaller{0};
// Set from the start of a load to its end. A message served during the wait
// may ask for another load; it would overwrite the path and the record the
// loader is reading, so it is refused.
std::atomic<bool> g_bLoadRunning{false};

class cLoadRunningScope {
 public:
  cLoadRunningScope() : entered_(!g_bLoadRunning.exchange(true)) {}
  ~cLoadRunningScope() {
    if (entered_) g_bLoadRunning.store(false);
  }
  bool entered() const { return entered_; }

 private:
  bool entered_;
};

// The longest the caller sleeps between looks when nothing wakes it. Posts,
// sends and quits wake it at once. The thread that owns the main window looks
// this often, since it also pumps the window system's events; any other
// thread waits longer, so that it does not take the core from the loader a
// thousand times a second for nothing.
constexpr DWORD kLoaderPollMs = 1;
constexpr DWORD kLoaderIdleMs = 50;

// A version and a trailer.
constexpr uint64_t kSmallestStageFile = 8;

void ReportDamaged(const std::string& path) {
  ErrorBoxPrintf("ステージファイル %s が破損しています！", path.c_str());
  PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
}

uint32_t LittleEndianU32(const unsigned char* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

}  // namespace

void CopySettings(cStageData& copy, cStageData& stage) {
  copy.CopyValues(stage);
  AssignBackgroundList(copy.m_Backgrounds, stage.m_Backgrounds);
  AssignStageStringList(copy.m_Strings, stage.m_Strings);
  for (int i = 0; i < kOffscreenRuleCount; ++i) copy.m_OffscreenRules[i] = stage.m_OffscreenRules[i];
  copy.m_ResultTotals = stage.m_ResultTotals;
  copy.m_BlockPalette.clear();
  copy.m_CharaPalette.clear();
  copy.m_ItemPalette.clear();
  copy.m_BlockPlacements.clear();
  copy.m_CharaPlacements.clear();
  copy.m_ItemPlacements.clear();
}

namespace {

// The version in a stage file's first four bytes into g_FileVersion, as the
// check sets it; true when files of that version end in the trailer, which
// is then tested.
bool TrailerChecked(const unsigned char* head) {
  g_FileVersion = LittleEndianU32(head);
  return static_cast<int32_t>(g_FileVersion) >= kStageTrailerChecked;
}

// Whether the stage file's bytes may be read (see CheckStageTrailer); sets
// g_FileVersion as the check does.
bool BytesHold(const char* bytes, size_t size) {
  // Too short for a version and a trailer: nothing in it can be trusted,
  // not even the version that decides whether the trailer is tested.
  if (size < kSmallestStageFile) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(bytes);
  return !TrailerChecked(b) || LittleEndianU32(b + size - 4) == kStageTrailer;
}

// Whether the open stage file may be read, as BytesHold, `st` the stream's
// status. A regular file is looked at in place and the stream is left at its
// start, untouched (`*untouched` set); any other stream is left anywhere.
bool TrailerHolds(FILE* f, const struct stat& st, bool* untouched) {
  // Only the head and the last word are needed; the loader reads the rest.
  unsigned char head[4] = {};
  unsigned char tail[4] = {};
  const int fd = fileno(f);
  *untouched = fd >= 0 && S_ISREG(st.st_mode);
  if (*untouched) {
    const auto size = static_cast<uint64_t>(st.st_size);
    if (pread(fd, head, 4, 0) != 4 || size < kSmallestStageFile) return false;
    if (!TrailerChecked(head)) return true;
    return pread(fd, tail, 4, st.st_size - 4) == 4 && LittleEndianU32(tail) == kStageTrailer;
  }
  bool whole = std::fread(head, 1, 4, f) == 4;
  long size = -1;
  if (whole && std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (!whole || size < 0 || static_cast<uint64_t>(size) < kSmallestStageFile) return false;
  if (!TrailerChecked(head)) return true;
  bool read = std::fseek(f, -4, SEEK_END) == 0 && std::fread(tail, 1, 4, f) == 4;
  return read && LittleEndianU32(tail) == kStageTrailer;
}

// A stage file's bytes read by the caller, checked and handed to the loader,
// which reads the stage from them and keeps the buffer for the next load.
struct cStageBytes {
  LargeBytes bytes;
  size_t capacity = 0;
  size_t size = 0;
};

// Handed over by the caller (taken by the loader, or by the caller back when
// the loader did not take it), and kept between loads. Whoever takes a
// pointer out of either owns it.
std::atomic<cStageBytes*> g_pHandedBytes{nullptr};
std::atomic<cStageBytes*> g_pKeptBytes{nullptr};

// Bytes read for an earlier load, or a new holder.
std::unique_ptr<cStageBytes> TakeKeptBytes() {
  if (cStageBytes* kept = g_pKeptBytes.exchange(nullptr)) return std::unique_ptr<cStageBytes>(kept);
  return std::make_unique<cStageBytes>();
}

// Keeps the holder for the next load, unless its buffer is more than the
// largest file read this way needs (a file that grew while it was read).
void KeepBytes(std::unique_ptr<cStageBytes> done) {
  if (!done || done->capacity > 2 * kStageWholeReadBytes) return;
  delete g_pKeptBytes.exchange(done.release());
}

// The stage file the caller opened and checked, handed to the loader so that
// the path is resolved and the file opened once a load. Whoever takes it
// closes it: the loader, or the caller when the loader did not start.
std::atomic<FILE*> g_pCheckedFile{nullptr};

void CloseUntaken() {
  if (FILE* left = g_pCheckedFile.exchange(nullptr)) std::fclose(left);
  KeepBytes(std::unique_ptr<cStageBytes>(g_pHandedBytes.exchange(nullptr)));
}

}  // namespace

int CheckStageTrailer(const std::string& path) {
  struct stat st;
  FILE* f = os::OpenFileForRead(path, &st);
  if (!f) return 1;
  bool untouched = false;
  const bool holds = TrailerHolds(f, st, &untouched);
  std::fclose(f);
  if (!holds) {
    ReportDamaged(path);
    return 0;
  }
  return 1;
}

namespace {

// Asks the loader thread for one read of g_StageData from its g_StagePath.
constexpr UINT kReadAsked = WM_APP + 1;
// The id of the last loader thread whose loop has ended (after a quit), so
// that a caller never waits on a loader that will take no more reads.
std::atomic<DWORD> g_dwLoaderEnded{0};
std::atomic<bool> g_bLoaderEndsAtExit{false};

void ReadForCaller() {
  int result = kReadNotOpened;
  std::unique_ptr<cStageBytes> bytes(g_pHandedBytes.exchange(nullptr));
  FILE* checked = bytes ? nullptr : g_pCheckedFile.exchange(nullptr);
  cDataFile* file = bytes     ? OpenDataBytesRead(bytes->bytes.get(), bytes->size, g_StageData.g_StagePath)
                    : checked ? OpenDataFileRead(checked, g_StageData.g_StagePath)
                              : OpenDataFileRead(g_StageData.g_StagePath);
  if (file) {
    g_StageData.Load(file);
    // A short or damaged body, or a quit that ended the read, fails here.
    result = CloseDataFile(file) ? kReadLoaded : kReadDamaged;
  }
  if (result == kReadLoaded) g_StageData.m_bLoaded = 1;
  KeepBytes(std::move(bytes));
  g_nReadResult.store(result);
  g_bReaderDone.store(true);
  g_bLoaderAnswered.store(true);
  os::WakeThread(g_dwLoaderCaller.load());
}

// The loader's thread as the next read finds it: the one already waiting, or
// a new one. 0 when none can be started (shut-down has begun).
DWORD ReadyLoader() {
  DWORD loader = thStageLoad.RunningThreadId();
  // Ended by a quit: let go of it before a new one starts.
  if (loader && g_dwLoaderEnded.load() == loader) {
    thStageLoad.WaitEnd();
    loader = 0;
  }
  if (loader) return os::ShutdownBegun() ? 0 : loader;
  if (!thStageLoad.Start(&StageLoadThreadProc, nullptr)) return 0;
  // A loader still waiting when the program ends is ended while everything
  // it uses is still there. By then the ending thread's own messages are
  // gone (cThread::Exit would serve them): the quit goes through the
  // loader's queue alone.
  if (!g_bLoaderEndsAtExit.exchange(true))
    std::atexit([] {
      if (const DWORD id = thStageLoad.RunningThreadId()) PostThreadMessage(id, WM_QUIT, 0, 0);
      thStageLoad.WaitEnd();
    });
  return thStageLoad.RunningThreadId();
}

}  // namespace

unsigned StageLoadThreadProc(void*) {
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0))
    if (msg.message == kReadAsked) ReadForCaller();
  g_dwLoaderEnded.store(GetCurrentThreadId());
  // A caller that asked for a read this loop never took still waits.
  if (!g_bReaderDone.load()) {
    g_bLoaderAnswered.store(true);
    os::WakeThread(g_dwLoaderCaller.load());
  }
  return 0;
}

int LoadStageForPlay(const std::string& name, int useNewest, cStageData* copy) {
  cLoadRunningScope running;
  if (!running.entered()) return 0;
  g_StageData.m_bUseNewest = useNewest;
  if (useNewest) {
    std::string found;
    if (!FindLatestNumberedFileStr(found, name, g_FileExtensions[kExtStage].c_str())) return 0;
    g_StageData.g_StagePath = found;
  } else {
    g_StageData.g_StagePath = name;
  }
  MakeRelativePathStr(g_StageData.g_StagePath);
  const std::string path = g_StageData.g_StagePath;
  // Checked and read through one open. One that does not open is left to the
  // loader, whose read reports it.
  struct stat st;
  if (FILE* f = os::OpenFileForRead(path, &st)) {
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= kStageWholeReadBytes) {
      // Read whole here and checked in memory: the loader reads the stage
      // from the very bytes checked, and no file.
      std::unique_ptr<cStageBytes> bytes = TakeKeptBytes();
      // Room for the whole file and one byte more, so that the read that
      // takes it comes back short and is the last.
      const size_t room = static_cast<size_t>(st.st_size) + 1;
      if (bytes->capacity < room) {
        bytes->bytes = AllocateLargeBytes(room);
        bytes->capacity = room;
      }
      const bool read = ReadDescriptorToEnd(fileno(f), static_cast<uint64_t>(st.st_size), &bytes->bytes,
                                            &bytes->capacity, &bytes->size);
      std::fclose(f);
      if (!read || !BytesHold(bytes->bytes.get(), bytes->size)) {
        KeepBytes(std::move(bytes));
        ReportDamaged(path);
        return 0;
      }
      // Anything an earlier load handed over is taken by its loader before
      // that loader ends; were it left, it is let go of here.
      KeepBytes(std::unique_ptr<cStageBytes>(g_pHandedBytes.exchange(bytes.release())));
    } else {
      bool untouched = false;
      if (!TrailerHolds(f, st, &untouched)) {
        std::fclose(f);
        ReportDamaged(path);
        return 0;
      }
      if (untouched || std::fseek(f, 0, SEEK_SET) == 0) {
        if (FILE* left = g_pCheckedFile.exchange(f)) std::fclose(left);
      } else {
        std::fclose(f);
      }
    }
  }

  g_StageData.m_bLoaded = 0;
  g_bReaderDone.store(false);
  g_bLoaderAnswered.store(false);
  g_nReadResult.store(kReadNotOpened);
  g_dwLoaderCaller.store(GetCurrentThreadId());
  const DWORD loader = ReadyLoader();
  if (!loader || !PostThreadMessage(loader, kReadAsked, 0, 0)) {
    CloseUntaken();
    ErrorBoxPrintf("ステージファイル %s の読み込みに失敗しました！", path.c_str());
    return 0;
  }

  // The window stays responsive: this thread serves its own messages until
  // the loader is done. The thread that owns the main window also pumps the
  // window system's events. Messages come first, so a quit that is already
  // there cancels the load whatever the loader's speed.
  const bool pumps = os::IsWindowThread(g_hWnd.load());
  for (;;) {
    if (pumps) os::PumpOnce();
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        DebugLogLine("msg.message == WM_QUIT");
        // The loader sees the quit between its steps and ends; the quit
        // stays set here for the caller's own loop.
        thStageLoad.Exit();
        return 0;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
      continue;
    }
    if (g_bReaderDone.load()) break;
    if (g_dwLoaderEnded.load() == loader) {
      // Ended without the read (a quit of its own came first): what it
      // did not take is closed here.
      if (g_bReaderDone.load()) break;
      CloseUntaken();
      break;
    }
    os::WaitMessageUnless(g_bLoaderAnswered, pumps ? kLoaderPollMs : kLoaderIdleMs);
  }

  if (!g_StageData.m_bLoaded) {
    if (g_nReadResult.load() == kReadDamaged)
      ReportDamaged(path);
    else
      ErrorBoxPrintf("ステージファイル %s の読み込みに失敗しました！", path.c_str());
    return 0;
  }
  if (!g_StageData.HasHero()) {
    ErrorBox("主人公が配置されていないのでプレイできません！");
    PostMessage(g_hWnd.load(), WM_CLOSE, 0, 0);
    return 0;
  }
  if (!copy || copy == &g_StageData) return 1;
  CopySettings(*copy, g_StageData);
  return 1;
}
