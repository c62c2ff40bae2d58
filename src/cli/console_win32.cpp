/*
 * Windows forms of the console functions: standard input and output are switched to binary mode,
 * and standard output is written through the system handle in chunks until every byte is out or a
 * write fails.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>

#include "cli/console.h"

namespace lansuo::cli {

void SetUpStandardStreams() {
  // Text mode would turn "\n" into "\r\n" and stop reading at byte 0x1A.
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

bool WriteAllToStdout(std::string_view bytes) {
  // Flushes stdio's buffer first, so that anything already printed through stdout comes before
  // these bytes.
  std::fflush(stdout);
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  // With no output handle, only an empty write counts as done.
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return bytes.empty();
  size_t done = 0;
  while (done < bytes.size()) {
    // Chunks of at most 1 MiB (1,048,576 bytes) keep each size within a DWORD.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    // A write of 0 bytes counts as failure, since the loop would otherwise never advance.
    if (!::WriteFile(out, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace lansuo::cli
