// Peak memory of a run against the size of its script file, for the shapes
// that cost the most per byte: a file of nothing but "|", one line of
// nothing but ",", ordinary lines, and a recording that replays itself. Each
// shape runs in a child process of its own, so each peak is its own; the
// reference is a child that only reads and deciphers the same file.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "base/files.h"
#include "base/folders.h"
#include "dryrun/virtual_clock.h"
#include "exec/executor.h"
#include "exec/random_source.h"
#include "platform/stand_ins.h"
#include "script/script_file.h"

namespace lansuo {
namespace {

constexpr size_t kFileBytes = size_t{50} << 20;

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
double StatusKiB(const char* field) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  double kib = 0;
  const size_t length = std::strlen(field);
  while (status && std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
      kib = std::atof(line + length + 1);
    }
  }
  if (status) std::fclose(status);
  return kib;
}

// How much the resident size of a child grows at its peak while it runs
// `work`, in MiB.
double PeakGrowthMiB(const std::function<void()>& work) {
  int out[2];
  if (::pipe(out) != 0) std::abort();
  pid_t child = ::fork();
  if (child == 0) {
    // The peak starts from now, not from what the parent once had.
    if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", clear);
      std::fclose(clear);
    }
    const double start = StatusKiB("VmRSS");
    work();
    const double mib = (StatusKiB("VmHWM") - start) / 1024.0;
    if (::write(out[1], &mib, sizeof mib) != sizeof mib) ::_exit(1);
    ::_exit(0);
  }
  double mib = -1;
  if (::read(out[0], &mib, sizeof mib) != sizeof mib) mib = -1;
  ::waitpid(child, nullptr, 0);
  ::close(out[0]);
  ::close(out[1]);
  return mib;
}

std::string Repeat(const std::string& piece, size_t bytes) {
  std::string text;
  text.reserve(bytes + piece.size());
  while (text.size() < bytes) text += piece;
  return text;
}

}  // namespace
}  // namespace lansuo

int main() {
  using namespace lansuo;
  char root_template[] = "/tmp/lansuo-bench-XXXXXX";
  const std::string root = ::mkdtemp(root_template);
  CreateFolderPath(RecordingsFolder(root));
  struct Shape {
    const char* name;
    std::function<std::string()> make;
  };
  const Shape shapes[] = {
      {"only |", [] { return std::string(kFileBytes, '|'); }},
      {"one line of ,", [] { return "124" + std::string(kFileBytes, ','); }},
      {"ordinary lines", [] { return Repeat("124,640,360|160,8|", kFileBytes); }},
      {"replays itself", [] { return Repeat("124,1,1|", kFileBytes) + "777,SELF,1,0,0"; }},
  };
  std::printf("%-16s %10s %12s %14s %10s\n", "shape", "file MiB", "run peak MiB",
              "read peak MiB", "run/read");
  for (const Shape& shape : shapes) {
    const std::string path = RecordingsFolder(root) + "/SELF.l";
    double file = 0;
    {
      const std::string plaintext = shape.make();
      if (!WriteScriptFile(path, plaintext)) return 1;
      file = static_cast<double>(plaintext.size()) / (1 << 20);
    }
    // The reference: the least a run must do, read the file and decipher it.
    const double read = PeakGrowthMiB([&] { (void)ReadScriptFile(path); });
    const double run = PeakGrowthMiB([&] {
      NoInput sink;
      VirtualClock clock;
      NoScreen screen;
      SeededRandom random(1);
      ReplayCheckedRecording(RunSetup{sink, clock, screen, random, root, std::stop_token()},
                             "SELF.l", 1);
    });
    std::printf("%-16s %10.1f %12.1f %14.1f %10.2f\n", shape.name, file, run, read, run / read);
  }
  DeleteFolderTree(root);
  return 0;
}
