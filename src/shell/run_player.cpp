#include "shell/run_player.h"

#include <string>

#include "core/data_record.h"
#include "core/log.h"
#include "core/paths.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/dd_palette.h"
#include "platform/host/startup.h"
#include "platform/input/input_source.h"
#include "platform/os/event_pump.h"
#include "platform/os/messages.h"
#include "platform/report/system_report.h"

namespace {

// PLACEHOLDER frame loop, until the start-up and the game thread replace it:
// clears the back buffer to an opaque colour of the frame number and presents it,
// until Esc, a close of the window or the host's frame limit.
DWORD PlaceholderColor(uint64_t frame) {
  uint32_t n = uint32_t(frame);
  return 0xFF000000u | ((n * 3u) & 0xFF) << 16 | ((n * 5u) & 0xFF) << 8 | ((n * 7u) & 0xFF);
}

// True when the window was closed or a quit came.
bool PumpMessages() {
  os::PumpOnce();
  bool close = false;
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // A quit stays set: taking it once is enough.
    if (msg.message == WM_QUIT) return true;
    if (msg.message == WM_CLOSE) close = true;
    DispatchMessage(&msg);
  }
  return close;
}

void PlaceholderFrameLoop(platform::Host& host) {
  for (uint64_t frame = 0; !host.FrameLimitReached(frame); ++frame) {
    host.BeginFrame(frame);
    if (PumpMessages()) break;
    if (input::CurrentInputSource().KeyDown(VK_ESCAPE)) break;
    if (!DDBeginScene()) break;
    DDClearRGB(&g_BackBufferSD, PlaceholderColor(frame));
    if (!DDFlip(60)) break;
  }
}

}  // namespace

int RunPlayer(int argc, char** argv, platform::Host& host) {
  (void)argc;
  (void)argv;
  SetDebugLog(0, "DA_Dere.txt");
  std::string logPath = "Report_Game.txt";
  MakeAbsolutePathStr(logPath);
  // Without a log the player ends at once, without a message.
  if (!CreateLogFile(logPath)) return 1;
  LogPrintf("App : ver %s", "744");
  WriteSystemReport();
  g_DataVersion = kCurrentDataVersion;
  g_bStripCR = 1;

  int rc = 1;
  if (platform::Startup(host)) {
    HWND hwnd = platform::OpenMainWindow("Player");
    if (hwnd && DDInit(1, hwnd, 640, 480, 32, 1, 1, 1, 60, 1, g_Surfaces, g_PictureTable, kPictureCount)) {
      PlaceholderFrameLoop(host);
      rc = 0;
    }
    DDUnInit();
  }
  platform::Shutdown();
  return rc;
}
