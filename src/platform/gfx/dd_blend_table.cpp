/*
 * Holds the shared blend table and a loader that reads a file's raw bytes into the caller's
 * buffer.
 */
#include "platform/gfx/dd_blend_table.h"

#include <cstdio>

#include "os/file_system.h"

BYTE g_BlendTable[kBlendTableBytes];

bool LoadBlendTable(BYTE* table, const char* fileName) {
  if (lpDTCon) return true;
  if (!table || !fileName) return false;
  FILE* f = os::OpenFile(fileName, "rb");
  if (!f) return false;
  (void)std::fread(table, 1, kBlendTableBytes, f);
  std::fclose(f);
  return true;
}
