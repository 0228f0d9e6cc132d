// Path operations on the stored path form (Shift-JIS, backslash separators,
// relative to the current directory), the numbered file names that version
// stage and replay files ("stage.stg4_001"), and the search for the newest one.
//
// The buffer forms work on 260-byte buffers (259 bytes and the terminator), in
// place where they take one path. A result that would not fit is refused: the
// call returns false and leaves the buffer as it was.
#pragma once
#include <string>

#include "os/win32_defs.h"

constexpr int kPathBufferSize = MAX_PATH;

// An absolute path is made relative to the current directory (taken as a
// folder): ".\a.txt" beside it, "..\b\a.txt" under a sibling. A relative path
// is left alone (true). False, unchanged, when the current directory cannot be
// read or the path is on another drive.
bool MakeRelativePath(char* path);
bool MakeRelativePathStr(std::string& path);
// A relative path becomes the current directory joined with it, "." and ".."
// resolved. An absolute path is left alone (true). False, unchanged, when the
// current directory cannot be read.
bool MakeAbsolutePath(char* path);
bool MakeAbsolutePathStr(std::string& path);

// Keeps what follows the last backslash. A backslash that is the trail byte of
// a double-byte character (judged from the byte before it) does not separate.
void StripDirectory(char* path);
void StripDirectoryStr(std::string& path);

// Copies the source to the target, then at the last "." of the whole path:
// with an extension, replaces what follows the dot; with null, cuts at the
// dot. False when there is no dot (the target holds the copy).
bool ChangeExtension(char* target, const char* source, const char* extension);
bool ChangeExtensionStr(std::string& target, const std::string& source, const char* extension);
// Removes the last "." and what follows; false, unchanged, without a dot.
bool StripExtension(char* path);
bool StripExtensionStr(std::string& path);
// Copies what follows the last "." (maybe nothing); false without a dot.
bool GetExtension(char* target, const char* path);
bool GetExtensionStr(std::string& target, const std::string& path);
// name.ext becomes name_ab.ext with the digits a and b; false without a dot
// (the target holds the copy).
bool MakeNumberedName(char* target, const char* path, int a, int b);
bool MakeNumberedNameStr(std::string& target, const std::string& path, int a, int b);
// The path given the extension, then "_999" down to "_000" appended: the first
// that exists as a file or folder goes to the target (true). False, target
// left alone, when none exists.
bool FindLatestNumberedFile(char* target, const char* path, const char* extension);
bool FindLatestNumberedFileStr(std::string& target, const std::string& path, const char* extension);

// True for a path that starts at a root: a separator, or a drive ("C:").
bool IsAbsolutePath(const std::string& path);
