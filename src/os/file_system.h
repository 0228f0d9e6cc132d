// Files by the program's stored path form: Shift-JIS, backslash separators,
// relative to the current directory ("data\stg4\a.stg4_001"). A leading
// separator makes a path absolute; '/' separates as well, so Linux paths pass
// through unchanged.
//
// Resolving a stored path, component by component:
//  1. it is split at separators; a 0x5C that is the trail byte of a
//     double-byte character ("ソ" is 83 5C) belongs to the name;
//  2. each name is converted from CP932 to UTF-8;
//  3. when that name is missing, the directory is searched ignoring ASCII case
//     (games are made on a case-insensitive file system), through a cached
//     listing per directory;
//  4. failing that, the raw bytes are tried (archives unpacked without
//     conversion).
// The first component that cannot be found ends the lookup; it and the rest
// are taken as converted.
#pragma once
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace os {

// Opens a stored-form path with an fopen mode. A directory never opens as a
// file. Null on failure.
FILE* OpenFile(const std::string& path, const char* mode);

// OpenFile(path, "rb"), with the open file's status in `st` (taken from its
// descriptor; all zero for a stream with no file under it, a memory file's,
// which is then neither a regular file nor a folder). The stream has no
// buffer of its own, so that its descriptor may be read directly.
FILE* OpenFileForRead(const std::string& path, struct stat* st);

// The Linux path a stored-form path names (existing components matched).
std::string ResolvePath(const std::string& path);
// The Linux path to create a file at: an existing case-variant of the name is
// reused, a missing name is taken as it is given (converted to UTF-8).
std::string ResolvePathForCreate(const std::string& path);

// True when the path names a file or a folder.
bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
// Creates one folder (its parent must exist); false when it could not be made
// (also when it exists already).
bool CreateDirectory(const std::string& path);

// The current directory in stored form ("\home\me\game"); false when it cannot
// be read or has a name with no Shift-JIS form.
bool GetCurrentDirectoryStored(std::string* out);

// Reads of one file served from memory: while set, opening the file that
// `path` names (a stored-form path; no file need be there) for reading only
// ("r", "rb") gives a stream over `bytes` instead of the file's contents;
// writes and every other file are untouched. For the fuzz targets, which feed their input
// to the program's own loaders without writing a file per input. A stream
// opened from it must be closed before the next call. An empty path clears it.
void SetMemoryFileContents(const std::string& path, const std::string& bytes);

// Forgets every cached directory listing (the cache also notices changes by
// itself; this is for tests and for code that renamed behind its back).
void FlushDirectoryCache();

}  // namespace os
