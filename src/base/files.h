#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/io_result.h"
#include "base/large_buffer.h"

namespace lansuo {

// The whole content of a file. A missing or unreadable file reads as empty.
std::string ReadWholeFile(const std::string& path);

// Reads the whole file into `out`; false when the file cannot be opened or read.
bool TryReadWholeFile(const std::string& path, std::string& out);

// Reads the whole regular file into `out` (left empty on failure). Anything
// that is not a regular file (a folder, a FIFO, a device) is refused without
// waiting for it, and so is a file larger than `max_bytes`.
IoResult ReadFileLimited(const std::string& path, std::string& out, uint64_t max_bytes);
// The same into large memory, for files of megabytes (a screen picture).
IoResult ReadFileLimited(const std::string& path, LargeBytes& out, uint64_t max_bytes);

// Replaces the file with `data`: written to a temporary file in the same
// folder, flushed, then renamed over the target. When it fails, any earlier
// file is left exactly as it was and the result says why.
// What is there and is no regular file is never replaced: a symbolic link
// stays a link and the file it points to is the one written (on Windows a
// link or junction is refused, kIsALink); a device or a FIFO is opened and
// written as it is (a FIFO nobody reads fails with kNoReader, no waiting);
// a folder fails with is_a_directory, a link loop with
// too_many_symbolic_link_levels.
IoResult WriteFileAtomic(const std::string& path, std::string_view data);

// Whether a file can be made in `folder`: makes one of the temporary files
// WriteFileAtomic would make there, and removes it again.
IoResult CheckWritableFolder(const std::string& folder);

// Removes the temporary files that WriteFileAtomic leaves behind when the
// process is killed in the middle of a write (".lansuo-tmp-XXXXXX"), if they are
// at least `min_age_seconds` old, so a write going on now is left alone.
// Only regular files of exactly that pattern are touched. Returns how many
// were removed.
int RemoveStaleTemporaryFiles(const std::string& folder, int64_t min_age_seconds = 60);

// Whether the path names an existing regular file / folder.
bool IsFile(const std::string& path);
bool IsFolder(const std::string& path);

}  // namespace lansuo
