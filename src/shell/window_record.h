// Where the window was in windowed mode ("user_data\Window.dat"): its
// position, client size and whether it was maximised. The position is
// brought back onto the screen after every load.
#pragma once
#include <cstdint>
#include <string>

#include "core/data_record.h"
#include "platform/ui/ui_defs.h"

extern const char* const kWindowRecordPath;

class cWindow;

class cWindowRecord : public cDataRecord {
 public:
  cWindowRecord();
  cWindowRecord(const cWindowRecord&) = default;
  cWindowRecord& operator=(const cWindowRecord&) = default;
  void RegisterMembers(int32_t version) override;
  // The stored body, then ClampToScreen.
  void Load(cDataFile* file) override;

  void Set(int32_t x, int32_t y, int32_t width, int32_t height, int32_t maximised);
  // x into 0..screen width and y into 0..screen height of the usable screen
  // area; the size and the maximised flag stay.
  void ClampToScreen();
  void ClampTo(int screenWidth, int screenHeight);
  // Reads the file; a missing or damaged one leaves the record as it was.
  bool LoadPlacement(const std::string& path);

  int32_t m_nX = 0;
  int32_t m_nY = 0;
  int32_t m_nWidth = 0;   // client width
  int32_t m_nHeight = 0;  // client height
  int32_t m_bMaximised = 0;
};

extern cWindowRecord g_WindowRecord;

// What start-up does with a loaded placement.
struct cWindowRestore {
  bool bMove = false;  // to x, y, keeping the size
  int32_t nX = 0, nY = 0;
  bool bResize = false;  // client area to width x height
  int32_t nWidth = 0, nHeight = 0;
  int nShowCommand = 0;  // the show command to use afterwards
};

// Only windowed play restores; only the resizable Direct3D window takes the
// stored size; a maximised window is shown maximised.
cWindowRestore DecideWindowRestore(bool loaded, int32_t windowMode, int useD3D, const cWindowRecord& record,
                                   int showCommand);
// The placement is written when windowed, once the game runs, and not while
// minimised (the old file keeps the last real placement).
bool ShouldSaveWindowPlacement(int32_t windowMode, int gameReady, bool minimised);

// Start-up: loads kWindowRecordPath into g_WindowRecord and applies it to the
// window; returns the show command to use.
int RestoreWindowPlacement(cWindow& window, int32_t windowMode, int useD3D, int showCommand);
// Close: records the window's placement and writes it (a failed write is
// ignored). False when nothing was written.
bool SaveWindowPlacement(cWindow& window, int32_t windowMode, int gameReady);
