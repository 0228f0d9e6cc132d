/*
 * Writes the demo project into a new temporary folder, makes that folder the current directory and
 * sets the globals for play. Removal is registered before the project is written, so a failed
 * write is cleaned up too.
 */
#include "demo_project_bench.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/data_record.h"
#include "core/log.h"
#include "mkproject/make_project.h"
#include "platform/gfx/dd_device.h"
#include "shell/global_objects.h"

bool EnterDemoProject(const char* name) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string dir = std::string("/tmp/kvbench-") + name + "-XXXXXX";
  if (!::mkdtemp(dir.data())) return false;
  // Static because the exit handler captures nothing; constructed before the handler is
  // registered, it outlives it.
  static std::string folder;
  folder = dir;
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  mkproject::ProjectReport report;
  if (!mkproject::MakeProject(dir, {}, &report) || ::chdir(dir.c_str()) != 0) return false;
  CreateLogFile("/dev/null");
  g_DataVersion = kCurrentDataVersion;
  g_bStripCR = 1;
  FillPictureTable(g_PictureTable);
  return true;
}
