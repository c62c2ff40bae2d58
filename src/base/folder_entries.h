#pragma once

#include <string>
#include <vector>

namespace lansuo {

// What a folder holds, as the system's side of folders.h reads it
// (folders_posix.cpp, folders_win32.cpp); the listings of folders.cpp are
// made from it.

enum class EntryKind { kFile, kFolder, kOther };

struct FolderEntry {
  std::string name;  // UTF-8 on every system
  EntryKind kind;    // links followed
  bool link = false; // a symbolic link (a reparse point on Windows)
};

// The entries of `folder` ("." and ".." left out), sorted by name; none when
// it cannot be read.
std::vector<FolderEntry> ListFolderEntries(const std::string& folder);

}  // namespace lansuo
