// mkproject DIR [options]: writes a game project (by default the bundled
// demo game) into DIR.
#include <cstdio>
#include <string>
#include <vector>

#include "mkproject/make_project.h"

// Returns 0 when the project is written or help is shown, 1 when writing fails and 2 when the
// command line is wrong.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help is looked for before parsing, so it wins over a faulty switch and writes no project.
  for (const auto& a : args)
    if (a == "-h" || a == "--help") {
      std::fputs(mkproject::kMkprojectUsage, stdout);
      std::fputs(mkproject::kMoveFixtureUsage, stdout);
      std::fputs(mkproject::kContactFixtureUsage, stdout);
      std::fputs(mkproject::kWindowsCopyUsage, stdout);
      return 0;
    }
  mkproject::ProjectOptions options;
  std::string dir, error;
  if (!mkproject::ParseProjectOptions(args, &options, &dir, &error)) {
    // The message and usage go to stderr here, while requested help goes to stdout.
    std::fprintf(stderr, "mkproject: %s\n%s%s%s%s", error.c_str(), mkproject::kMkprojectUsage,
                 mkproject::kMoveFixtureUsage, mkproject::kContactFixtureUsage, mkproject::kWindowsCopyUsage);
    return 2;
  }
  mkproject::ProjectReport report;
  if (!mkproject::MakeProject(dir, options, &report)) {
    std::fprintf(stderr, "mkproject: %s\n", report.error.c_str());
    return 1;
  }
  return 0;
}
