// The seeds of the play-level target (seeds-fuzz_play corpus-folder): the
// demo project's test stage, System.dat and common palette, each behind the
// byte that picks it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "play_fuzz_project.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: seeds-fuzz_play corpus-folder\n");
    return 2;
  }
  const std::string corpus = std::filesystem::absolute(argv[1]).string();
  const std::string folder = kvfuzz_play::MakeProjectFolder();
  if (folder.empty()) return 1;
  const char* const names[] = {"stage.seed", "system.seed", "palette.seed"};
  int status = 0;
  for (int file = 0; file < kvfuzz_play::kInputFiles; ++file) {
    std::string path = kvfuzz_play::StoredPath(file);
    for (char& c : path)
      if (c == '\\') c = '/';
    std::ifstream in(folder + "/" + path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(corpus + "/" + names[file], std::ios::binary);
    out.put(static_cast<char>(file));
    out << bytes;
    if (bytes.empty() || !out) status = 1;
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return status;
}
