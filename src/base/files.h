#pragma once

#include <string>
#include <string_view>

namespace lansuo {

// The whole content of a file. A missing or unreadable file reads as empty.
std::string ReadWholeFile(const std::string& path);

// Reads the whole file into `out`; false when the file cannot be opened or read.
bool TryReadWholeFile(const std::string& path, std::string& out);

// Replaces the file with `data`: written to a temporary file in the same
// folder, flushed, then renamed over the target. Returns whether it worked;
// when it did not, any earlier file is left exactly as it was.
bool WriteFileAtomic(const std::string& path, std::string_view data);

// Whether the path names an existing regular file / folder.
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);

}  // namespace lansuo
