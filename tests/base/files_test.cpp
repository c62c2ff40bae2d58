#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>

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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReasonText(c.error), c.english);
    EXPECT_EQ(ReasonTextChinese(c.error), c.chinese);
  }
}

TEST(Files, StaleTemporaryFilesOfKilledWritesGoAndNothingElse) {
  TempDir dir;
  auto make = [&](const std::string& name, int age_seconds) {
    ASSERT_TRUE(WriteFileAtomic(dir / name, "x"));
    const timeval then[2] = {{::time(nullptr) - age_seconds, 0}, {::time(nullptr) - age_seconds, 0}};
    ::utimes((dir / name).c_str(), then);
  };
  make("A.l.tmp-a1B2c3", 3600);        // a write killed an hour ago
  make("岚梭脚本.l.tmp-ZZZZZZ", 3600);
  make("B.l.tmp-xyz123", 0);           // a write going on now
  make("C.l", 3600);                   // not ours
  make("D.l.tmp-abc", 3600);           // not our pattern
  make("E.l.tmp-abc-de", 3600);
  std::filesystem::create_directory(dir / "F.l.tmp-folder");
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir.path()), 2);
  for (const char* kept : {"B.l.tmp-xyz123", "C.l", "D.l.tmp-abc", "E.l.tmp-abc-de"}) {
    EXPECT_TRUE(IsFile(dir / kept)) << kept;
  }
  EXPECT_FALSE(IsFile(dir / "A.l.tmp-a1B2c3"));
  EXPECT_TRUE(IsFolder(dir / "F.l.tmp-folder"));
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir / "missing"), 0);
}

}  // namespace
}  // namespace lansuo
