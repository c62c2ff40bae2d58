#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "cli/console.h"

namespace lansuo::cli {

void SetUpStandardStreams() {
  // A write to an X server or a reader that went away fails like any other
  // write, and is reported, rather than ending the process.
  ::signal(SIGPIPE, SIG_IGN);
}

bool WriteAllToStdout(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace lansuo::cli
