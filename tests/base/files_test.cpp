#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace
}  // namespace lansuo
