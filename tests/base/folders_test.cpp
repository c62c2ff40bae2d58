#include "base/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

using testing::TempDir;

TEST(CreateFolderPath, CreatesEveryMissingFolderAlongThePath) {
  TempDir dir;
  std::string path = dir / "a/b/c";
  EXPECT_TRUE(CreateFolderPath(path));
  EXPECT_TRUE(IsFolder(dir / "a"));
  EXPECT_TRUE(IsFolder(dir / "a/b"));
  EXPECT_TRUE(IsFolder(path));
  // Again, with everything there: nothing changes and it still says yes.
  EXPECT_TRUE(CreateFolderPath(path));
  // Doubled and trailing separators are harmless.
  EXPECT_TRUE(CreateFolderPath(dir / "x//y/"));
  EXPECT_TRUE(IsFolder(dir / "x/y"));
  // Chinese folder names, as the data folders have.
  EXPECT_TRUE(CreateFolderPath(RecordingsFolder(dir / "soft_data")));
  EXPECT_TRUE(IsFolder(dir / "soft_data/录制脚本"));
}

TEST(CreateFolderPath, ReportsWhatCannotBeMade) {
  TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir / "file", "x"));
  EXPECT_FALSE(CreateFolderPath(dir / "file"));
  EXPECT_FALSE(CreateFolderPath(dir / "file/sub"));
  EXPECT_FALSE(CreateFolderPath("/proc/lansuo/a"));
  if (::geteuid() != 0) {
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_FALSE(CreateFolderPath(dir / "ro/a"));
    ::chmod(dir.path().c_str(), 0755);
  }
}

TEST(CreateFolderPath, ShortPathsAreOnlyChecked) {
  EXPECT_TRUE(CreateFolderPath("/"));
  EXPECT_TRUE(CreateFolderPath("."));
  EXPECT_FALSE(CreateFolderPath(""));
  EXPECT_FALSE(CreateFolderPath("zq")) << "two characters: nothing is made";
  EXPECT_FALSE(IsFolder("zq"));
}

TEST(DataFolders, LayoutUnderTheRoot) {
  EXPECT_EQ(RecordingsFolder("/r"), "/r/录制脚本");
  EXPECT_EQ(MacrosFolder("/r"), "/r/岚梭脚本");
  EXPECT_EQ(MacroFolder("/r", "0A1B"), "/r/岚梭脚本/0A1B");
  std::string root = DefaultDataRoot();
  EXPECT_EQ(root, ExecutableFolder() + "/soft_data");
  EXPECT_EQ(root.front(), '/');
  EXPECT_TRUE(IsFolder(ExecutableFolder()));
}

}  // namespace
}  // namespace lansuo
