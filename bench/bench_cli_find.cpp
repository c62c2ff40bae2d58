// The whole `lansuo-cli find PICTURE --screen SCREEN.bmp` process on a
// 1920x1080 BMP, against a process that only maps the same file and reads
// every byte of it (the reference), and against a process that does nothing
// (the floor of starting a program). Runs one of each in turns, so that a
// neighbour's load falls on all alike, and prints the median wall time and
// CPU time of each and the ratio of find to the mapped read. Target: 2.
//
//   bench_cli_find --cli build/bench/src/cli/lansuo-cli [--runs N]
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/files.h"
#include "imagesearch/bmp.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

struct Times {
  std::vector<double> wall, cpu;  // ms
  double Median(std::vector<double> v) const {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
};

double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; }

// Runs the program to its end; its wall time and CPU time.
void RunOnce(const std::vector<std::string>& args, Times& times) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::perror(argv[0]);
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  times.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  times.cpu.push_back(Ms(usage.ru_utime) + Ms(usage.ru_stime));
  posix_spawn_file_actions_destroy(&actions);
}

// The reference: the file mapped and every byte read, once.
int ReadMapped(const char* path) {
  int fd = open(path, O_RDONLY);
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return 1;
  const auto size = static_cast<size_t>(st.st_size);
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) return 1;
  uint64_t sum = 0;
  const auto* bytes = static_cast<const uint64_t*>(map);
  for (size_t i = 0; i < size / 8; ++i) sum += bytes[i];
  munmap(map, size);
  close(fd);
  return sum == 42 ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--read-mapped") == 0) return ReadMapped(argv[2]);
  std::string cli;
  int runs = 40;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--cli") == 0) cli = argv[i + 1];
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  if (cli.empty()) {
    std::fprintf(stderr, "usage: bench_cli_find --cli PATH [--runs N]\n");
    return 2;
  }
  constexpr int kWidth = 1920, kHeight = 1080, kPicture = 40;
  std::vector<uint8_t> screen(static_cast<size_t>(kWidth) * kHeight * 3);
  std::mt19937 random(1);
  for (uint8_t& b : screen) b = static_cast<uint8_t>(random());
  std::vector<uint8_t> picture;
  for (int y = 0; y < kPicture; ++y) {  // the screen's patch at (1500, 900)
    const uint8_t* row = &screen[(static_cast<size_t>(900 + y) * kWidth + 1500) * 3];
    picture.insert(picture.end(), row, row + kPicture * 3);
  }
  lansuo::testing::TempDir dir;
  const std::string screen_path = dir.path() + "/screen.bmp", picture_path = dir.path() + "/p.bmp";
  lansuo::WriteFileAtomic(screen_path, lansuo::EncodeBmp24(kWidth, kHeight, screen.data()));
  lansuo::WriteFileAtomic(picture_path, lansuo::EncodeBmp24(kPicture, kPicture, picture.data()));

  Times find, mapped, nothing;
  const std::string self = argv[0];
  for (int i = 0; i < runs; ++i) {
    RunOnce({cli, "find", picture_path, "--screen", screen_path}, find);
    RunOnce({self, "--read-mapped", screen_path}, mapped);
    RunOnce({"/bin/true"}, nothing);
  }
  std::printf("%d runs of each, interleaved; medians (wall ms / CPU ms):\n", runs);
  std::printf("  lansuo-cli find --screen 1080p.bmp  %7.2f / %6.2f\n", find.Median(find.wall), find.Median(find.cpu));
  std::printf("  mapped read of the file (ref)       %7.2f / %6.2f\n", mapped.Median(mapped.wall), mapped.Median(mapped.cpu));
  std::printf("  /bin/true                           %7.2f / %6.2f\n", nothing.Median(nothing.wall), nothing.Median(nothing.cpu));
  const double ratio_wall = find.Median(find.wall) / mapped.Median(mapped.wall);
  const double ratio_cpu = find.Median(find.cpu) / std::max(0.01, mapped.Median(mapped.cpu));
  std::printf("ratio find / mapped read: wall %.2f, CPU %.2f; target <= 2: %s\n", ratio_wall, ratio_cpu,
              ratio_wall <= 2 ? "met" : "NOT met");
  return 0;
}
