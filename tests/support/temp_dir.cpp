/*
 * Gives a test its own directory, a way to work inside it, and raw byte access to the files there.
 * The guards undo their work when destroyed, so a ScopedChdir made after its TempDir leaves before
 * the directory is removed.
 */
#include "support/temp_dir.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kvtest {

TempDir::TempDir() {
  // mkdtemp fills in the six X's in place, so it needs a writable string.
  std::string tmpl = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
  char* made = ::mkdtemp(tmpl.data());
  path_ = made ? std::string(made) : std::string();
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing here.
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

ScopedChdir::ScopedChdir(const std::string& dir) {
  char buf[4096];
  if (::getcwd(buf, sizeof buf)) old_ = buf;
  if (::chdir(dir.c_str()) != 0) std::perror("chdir");
}

ScopedChdir::~ScopedChdir() {
  if (!old_.empty() && ::chdir(old_.c_str()) != 0) std::perror("chdir");
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kvtest
