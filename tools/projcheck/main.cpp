// projcheck PATH: reads a game project (a folder) or one of its files through
// the player's readers and prints what they read. Exit status 0 when
// everything was read whole, 1 when something was refused, 2 on bad usage.
#include <cstdio>
#include <string>

#include "projcheck/project_check.h"
#include "projcheck/settings_readers.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help") {
    std::fputs("usage: projcheck PATH   (a project folder or one data file)\n", argc == 2 ? stdout : stderr);
    return argc == 2 ? 0 : 2;
  }
  projcheck::InstallShellSettingsReaders();
  std::string out;
  projcheck::CheckCounts counts;
  const bool ok = projcheck::CheckPath(argv[1], &out, &counts);
  std::fputs(out.c_str(), stdout);
  std::printf("summary: %d files, %d refused, %d repaired\n", counts.files, counts.refused, counts.repaired);
  return ok ? 0 : 1;
}
