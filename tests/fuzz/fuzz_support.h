// Shared set-up of the fuzz targets: data version and log as the player has
// them, a message window for the close requests of bad indexes.
#pragma once
#include <unistd.h>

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

// Whatever was loaded must save again.
template <typename T>
void SaveToScratch(T& record) {
  // Memory-backed where the machine has it: every save syncs its file.
  static const std::string path = std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/kvfuzz-scratch-" + std::to_string(::getpid()) + ".dat";
  record.SaveFile(path);
}

}  // namespace kvfuzz
