#include "base/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "support/temp_dir.h"

namespace lansuo {
namespace {

using testing::TempDir;

TEST(Files, MissingFileReadsAsEmpty) {
  TempDir dir;
  EXPECT_EQ(ReadWholeFile(dir / "missing"), "");
  std::string out = "x";
  EXPECT_FALSE(TryReadWholeFile(dir / "missing", out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(TryReadWholeFile(dir.path(), out)) << "a folder is not a file";
}

TEST(Files, WriteThenReadKeepsEveryByte) {
  TempDir dir;
  std::string data;
  for (int i = 0; i < 70000; ++i) data.push_back(static_cast<char>(i * 7));
  ASSERT_TRUE(WriteFileAtomic(dir / "f", data));
  EXPECT_EQ(ReadWholeFile(dir / "f"), data);
  ASSERT_TRUE(WriteFileAtomic(dir / "f", ""));
  EXPECT_EQ(ReadWholeFile(dir / "f"), "");
  EXPECT_TRUE(IsFile(dir / "f"));
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(Files, FailedWriteKeepsTheEarlierFile) {
  TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir / "f", "old"));
  // The target is a folder: the rename cannot replace it.
  std::filesystem::create_directory(dir / "sub");
  EXPECT_FALSE(WriteFileAtomic(dir / "sub", "new"));
  // The folder does not exist.
  EXPECT_FALSE(WriteFileAtomic(dir / "none/f", "new"));
  EXPECT_FALSE(WriteFileAtomic("", "new"));
  EXPECT_EQ(ReadWholeFile(dir / "f"), "old");

  if (::geteuid() != 0) {
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_FALSE(WriteFileAtomic(dir / "f", "new"));
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(ReadWholeFile(dir / "f"), "old");
  }
}

TEST(Files, ReadsRefuseWhatIsNoRegularFileOrTooLargeWithoutWaiting) {
  TempDir dir;
  // Nobody ever writes to this FIFO: opening it for reading would wait for ever.
  ASSERT_EQ(::mkfifo((dir / "fifo.l").c_str(), 0600), 0);
  std::string out = "x";
  EXPECT_EQ(ReadFileLimited(dir / "fifo.l", out, 1000).error, IoErrc::kNotAFile);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(TryReadWholeFile(dir / "fifo.l", out));
  EXPECT_EQ(ReadWholeFile(dir / "fifo.l"), "");
  EXPECT_EQ(ReadFileLimited(dir.path(), out, 1000).error, IoErrc::kNotAFile);

  ASSERT_TRUE(WriteFileAtomic(dir / "f", "12345"));
  EXPECT_EQ(ReadFileLimited(dir / "f", out, 4).error, IoErrc::kTooLarge);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(ReadFileLimited(dir / "f", out, 5));
  EXPECT_EQ(out, "12345");
  EXPECT_EQ(ReadFileLimited(dir / "none", out, 5).error, std::errc::no_such_file_or_directory);
}

// A path that is there and is no regular file is never replaced by the
// temporary file's rename.
TEST(Files, AtomicWriteKeepsLinksAndWritesThroughFifosAndDevices) {
  TempDir dir;
  namespace fs = std::filesystem;
  // A link stays a link; the file it points to gets the data.
  ASSERT_TRUE(WriteFileAtomic(dir / "target", "old"));
  fs::create_symlink("target", dir / "link");
  ASSERT_TRUE(WriteFileAtomic(dir / "link", "new"));
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
  EXPECT_EQ(ReadWholeFile(dir / "target"), "new");
  // A link to a link, one to a file not yet there, and one from another folder.
  fs::create_symlink("link", dir / "link2");
  ASSERT_TRUE(WriteFileAtomic(dir / "link2", "newer"));
  EXPECT_TRUE(fs::is_symlink(dir / "link2"));
  EXPECT_EQ(ReadWholeFile(dir / "target"), "newer");
  fs::create_symlink("fresh", dir / "dangling");
  ASSERT_TRUE(WriteFileAtomic(dir / "dangling", "made"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
  EXPECT_EQ(ReadWholeFile(dir / "fresh"), "made");
  fs::create_directory(dir / "sub");
  fs::create_symlink("../target", dir / "sub/up");
  ASSERT_TRUE(WriteFileAtomic(dir / "sub/up", "up"));
  EXPECT_EQ(ReadWholeFile(dir / "target"), "up");

  // A loop and a link into a missing folder fail and leave nothing behind.
  fs::create_symlink("loop2", dir / "loop1");
  fs::create_symlink("loop1", dir / "loop2");
  EXPECT_EQ(WriteFileAtomic(dir / "loop1", "x").error,
            std::errc::too_many_symbolic_link_levels);
  fs::create_symlink("missing/f", dir / "into-missing");
  EXPECT_EQ(WriteFileAtomic(dir / "into-missing", "x").error,
            std::errc::no_such_file_or_directory);
  EXPECT_TRUE(fs::is_symlink(dir / "loop1"));
  EXPECT_TRUE(fs::is_symlink(dir / "into-missing"));
  // A link to a folder is a folder.
  fs::create_directory_symlink("sub", dir / "to-sub");
  EXPECT_EQ(WriteFileAtomic(dir / "to-sub", "x").error, std::errc::is_a_directory);

  // A FIFO with a reader gets the data and stays a FIFO; one without a
  // reader is refused at once rather than waited for.
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(WriteFileAtomic(fifo, "x").error, IoErrc::kNoReader);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETFL, ::fcntl(reader, F_GETFL) & ~O_NONBLOCK);
  std::string received;
  const std::string data(200000, 'p');  // more than a pipe holds at once
  std::atomic<bool> written{false};
  std::thread drain([&] {
    char buf[4096];
    // Reads see the end until the writer opens the FIFO, and again once it
    // has closed it.
    for (;;) {
      const bool was_written = written;
      const ssize_t n = ::read(reader, buf, sizeof buf);
      if (n > 0) received.append(buf, static_cast<size_t>(n));
      if (n < 0 && errno != EINTR) break;
      if (n == 0 && was_written) break;
      if (n == 0) std::this_thread::yield();
    }
  });
  EXPECT_TRUE(WriteFileAtomic(fifo, data));
  written = true;
  drain.join();
  ::close(reader);
  EXPECT_EQ(received, data);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // A link to the FIFO: the same, through the link.
  fs::create_symlink("fifo", dir / "to-fifo");
  EXPECT_EQ(WriteFileAtomic(dir / "to-fifo", "x").error, IoErrc::kNoReader);
  EXPECT_TRUE(fs::is_symlink(dir / "to-fifo"));

  // A device is written, never replaced: /dev/null, which anyone can write;
  // as root, where a fault would replace the system's own, a null device
  // made here.
  std::string null_device = "/dev/null";
  if (::geteuid() == 0) {
    null_device = dir / "null";
    ASSERT_EQ(::mknod(null_device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
  }
  EXPECT_TRUE(WriteFileAtomic(null_device, "discarded"));
  ASSERT_EQ(::lstat(null_device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  fs::create_symlink(null_device, dir / "to-null");
  EXPECT_TRUE(WriteFileAtomic(dir / "to-null", "discarded"));
  EXPECT_TRUE(fs::is_symlink(dir / "to-null"));
  ASSERT_EQ(::lstat(null_device.c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  // The links of /proc/self/fd name no path: a pipe is written through its
  // own, and nothing named after it is made.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  EXPECT_TRUE(WriteFileAtomic("/proc/self/fd/" + std::to_string(ends[1]), "piped"));
  char piped[16] = {};
  EXPECT_EQ(::read(ends[0], piped, sizeof piped), 5);
  EXPECT_STREQ(piped, "piped");
  ::close(ends[0]);
  ::close(ends[1]);

  // No temporary file was left anywhere.
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().filename().string().find("tmp"), std::string::npos) << e.path();
  }
}

TEST(Files, FailuresSayWhy) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  EXPECT_EQ(WriteFileAtomic(dir / "sub", "x").error, std::errc::is_a_directory);
  EXPECT_EQ(WriteFileAtomic(dir / "none/f", "x").error, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(CheckWritableFolder(dir.path()));
  EXPECT_EQ(CheckWritableFolder(dir / "none").error, std::errc::no_such_file_or_directory);
  // The check leaves nothing behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);

  struct Case {
    std::error_code error;
    std::string english, chinese;
  };
  const Case cases[] = {
      {std::make_error_code(std::errc::no_space_on_device), "no space left on device",
       "磁盘空间不足"},
      {std::make_error_code(std::errc::permission_denied), "permission denied", "没有权限"},
      {std::make_error_code(std::errc::read_only_file_system), "read-only file system",
       "磁盘只读"},
      {std::make_error_code(std::errc::no_such_file_or_directory), "no such file or directory",
       "文件或文件夹不存在"},
      {make_error_code(IoErrc::kTooLarge), "file too large", "文件过大"},
      {make_error_code(IoErrc::kIsALink), "is a symbolic link", "是符号链接"},
      {make_error_code(IoErrc::kNoReader), "a pipe that nobody reads", "管道没有读取方"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReasonText(c.error), c.english);
    EXPECT_EQ(ReasonTextChinese(c.error), c.chinese);
  }
}

// The temporary file's name does not grow with the target's: every name
// the system takes can be written, up to its limit.
TEST(Files, NamesUpToTheSystemsLimitCanBeWritten) {
  TempDir dir;
  const long name_max = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(name_max, 20);
  for (const long length : {name_max - 11, name_max - 10, name_max - 1, name_max}) {
    const std::string name(static_cast<size_t>(length), 'n');
    EXPECT_TRUE(WriteFileAtomic(dir / name, "x")) << length;
    EXPECT_EQ(ReadWholeFile(dir / name), "x") << length;
    EXPECT_TRUE(WriteFileAtomic(dir / name, "y")) << length << ", replaced";
  }
  EXPECT_EQ(WriteFileAtomic(dir / std::string(static_cast<size_t>(name_max) + 1, 'n'), "x").error,
            std::errc::filename_too_long);
}

TEST(Files, StaleTemporaryFilesOfKilledWritesGoAndNothingElse) {
  TempDir dir;
  auto make = [&](const std::string& name, int age_seconds) {
    ASSERT_TRUE(WriteFileAtomic(dir / name, "x"));
    const timeval then[2] = {{::time(nullptr) - age_seconds, 0}, {::time(nullptr) - age_seconds, 0}};
    ::utimes((dir / name).c_str(), then);
  };
  make(".lansuo-tmp-a1B2c3", 3600);    // a write killed an hour ago
  make(".lansuo-tmp-ZZZZZZ", 3600);
  make(".lansuo-tmp-xyz123", 0);       // a write going on now
  make("C.l", 3600);                   // not ours
  make(".lansuo-tmp-abc", 3600);       // not our pattern
  make(".lansuo-tmp-abc-de", 3600);
  make("x.lansuo-tmp-abc123", 3600);
  make("x.tmp-a1b2c3", 3600);          // other programs' pattern, a user's name
  std::filesystem::create_directory(dir / ".lansuo-tmp-folder");
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.path()), 2);
  for (const char* kept : {".lansuo-tmp-xyz123", "C.l", ".lansuo-tmp-abc", ".lansuo-tmp-abc-de",
                           "x.lansuo-tmp-abc123", "x.tmp-a1b2c3"}) {
    EXPECT_TRUE(IsFile(dir / kept)) << kept;
  }
  EXPECT_FALSE(IsFile(dir / ".lansuo-tmp-a1B2c3"));
  EXPECT_TRUE(IsFolder(dir / ".lansuo-tmp-folder"));
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir / "missing"), 0);
}

}  // namespace
}  // namespace lansuo
