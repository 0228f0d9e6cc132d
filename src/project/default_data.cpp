#include "project/default_data.h"

#include <filesystem>
#include <system_error>

#include "core/message_box.h"
#include "core/paths.h"
#include "os/file_system.h"
#include "project/data_paths.h"

namespace fs = std::filesystem;

namespace {

void DropTrailingSeparator(std::string& path) {
  // The tables' folder names are ASCII, so a final backslash separates.
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
}

}  // namespace

bool CreateDefaultData(HWND) {
  const std::string& data = g_DataPaths[kPathData];
  const std::string& defaults = g_DataPaths[kPathDefault];
  if (os::IsDirectory(data)) return true;
  if (!os::IsDirectory(defaults)) return false;
  if (ShowMessageBox("データが存在しません！デフォルトデータを作成しますか？\n", "デフォルトデータ作成の確認",
                     MB_YESNO) != IDYES)
    return false;

  std::string source = defaults;
  std::string target = data;
  if (!MakeAbsolutePathStr(source) || !MakeAbsolutePathStr(target)) return false;
  DropTrailingSeparator(source);
  DropTrailingSeparator(target);
  const fs::path from = os::ResolvePath(source);
  const fs::path to = os::ResolvePathForCreate(target);

  std::error_code ec;
  // Something named "data" that is no folder (a file, a broken link) makes
  // the copy fail; it was not ours to delete.
  const bool existed = fs::exists(fs::symlink_status(to, ec));
  ec.clear();
  fs::copy(from, to, fs::copy_options::recursive, ec);
  os::FlushDirectoryCache();
  if (!ec) return true;
  if (!existed) {
    std::error_code ignored;
    fs::remove_all(to, ignored);
    os::FlushDirectoryCache();
  }
  return false;
}

void CreateStartupFolders() {
  for (const std::string& folder : g_StartupFolders) os::CreateDirectory(folder);
}
