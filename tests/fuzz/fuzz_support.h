// Shared set-up of the fuzz targets: data version and log as the player has
// them, a message window for the close requests of bad indexes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/data_record.h"
#include "core/log.h"
#include "os/messages.h"
#include "os/window_queue.h"

namespace kvfuzz {

inline void Init() {
  static bool done = false;
  if (done) return;
  done = true;
  g_DataVersion = kCurrentDataVersion;
  g_bStripCR = 1;
  CreateLogFile("/dev/null");
  g_hWnd = os::CreateMessageWindow();
}

// Drops the close requests a run has queued, so the queue stays small.
inline void DrainMessages() {
  MSG m;
  while (PeekWindowMessage(g_hWnd.load(), &m)) {
  }
}

// Loads `data` as a data file into `record`.
template <typename T>
void LoadFromBytes(T& record, const uint8_t* data, size_t size) {
  cDataFile* file = OpenMemoryFileRead(data, size, true);
  record.Load(file);
  CloseDataFile(file);
  DrainMessages();
}

// Whatever was loaded must save again: into memory, no file per input.
template <typename T>
void SaveToMemory(T& record) {
  cDataFile* file = OpenMemoryFileWrite();
  record.Save(file);
  CloseMemoryFileWrite(file, nullptr);
}

}  // namespace kvfuzz
