#include "base/folders.h"

#include <gtest/gtest.h>
#include <sys/time.h>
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

TEST(FolderListing, ScriptFilesAndSubfoldersOnly) {
  TempDir dir;
  for (const char* f : {"B.l", "A.l", "notes.txt", "x.l.bak", "sub.l/inner.l", "macro/岚梭脚本.l"}) {
    std::string path = dir / f;
    CreateFolderPath(path.substr(0, path.rfind('/')));
    WriteFileAtomic(path, "");
  }
  ::symlink((dir / "A.l").c_str(), (dir / "link.l").c_str());
  EXPECT_EQ(ListScriptFiles(dir.path()), (std::vector<std::string>{"A.l", "B.l", "link.l"}));
  EXPECT_EQ(ListSubfolders(dir.path()), (std::vector<std::string>{"macro", "sub.l"}));
  EXPECT_TRUE(ListScriptFiles(dir / "missing").empty());
  EXPECT_TRUE(ListSubfolders(dir / "missing").empty());
}

TEST(DeleteFolderTree, RemovesEverythingInsideAndNothingOutside) {
  TempDir dir;
  std::string macro = dir / "macros/M1";
  ASSERT_TRUE(CreateFolderPath(macro + "/Pic/deeper"));
  WriteFileAtomic(macro + "/岚梭脚本.l", "x");
  WriteFileAtomic(macro + "/Pic/a.bmp", "x");
  ::chmod((macro + "/Pic/a.bmp").c_str(), 0444);
  ::chmod((macro + "/Pic/deeper").c_str(), 0555);
  // Links that point outside must go as links, their targets stay.
  ASSERT_TRUE(CreateFolderPath(dir / "outside"));
  WriteFileAtomic(dir / "outside/keep.txt", "keep");
  ::symlink((dir / "outside").c_str(), (macro + "/Pic/out").c_str());
  ::symlink((dir / "outside/keep.txt").c_str(), (macro + "/file-link").c_str());

  EXPECT_TRUE(DeleteFolderTree(macro));
  EXPECT_FALSE(IsFolder(macro));
  EXPECT_TRUE(IsFolder(dir / "macros"));
  EXPECT_EQ(ReadWholeFile(dir / "outside/keep.txt"), "keep");

  // A macro folder that is itself a link is not followed.
  ::symlink((dir / "outside").c_str(), (dir / "macros/M2").c_str());
  EXPECT_EQ(DeleteFolderTree(dir / "macros/M2").error, IoErrc::kIsALink);
  EXPECT_EQ(ReadWholeFile(dir / "outside/keep.txt"), "keep");
  EXPECT_FALSE(DeleteFolderTree(""));
  EXPECT_EQ(DeleteFolderTree(dir / "missing").error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(RemoveFile(dir / "missing").error, std::errc::no_such_file_or_directory);
}

TEST(CreateFolderPath, SaysWhyAFolderCannotBeMade) {
  TempDir dir;
  WriteFileAtomic(dir / "file", "x");
  ::symlink((dir / "loop").c_str(), (dir / "loop").c_str());
  EXPECT_EQ(CreateFolderPath(dir / "file").error, std::errc::not_a_directory);
  EXPECT_EQ(CreateFolderPath(dir / "file/below").error, std::errc::not_a_directory);
  EXPECT_EQ(CreateFolderPath(dir / "loop").error, std::errc::too_many_symbolic_link_levels);
  EXPECT_TRUE(CreateFolderPath(dir / "a/b/c"));
  EXPECT_TRUE(CreateFolderPath(dir / "a/b/c")) << "an existing folder is fine";
}

TEST(DataFolders, StaleTemporaryFilesGoFromEveryFolderWeWrite) {
  TempDir dir;
  const std::string root = dir / "soft_data";
  const std::string pic = MacroFolder(root, "M") + "/Pic";
  ASSERT_TRUE(CreateFolderPath(pic));
  ASSERT_TRUE(CreateFolderPath(RecordingsFolder(root)));
  const std::vector<std::string> stale = {RecordingsFolder(root) + "/A.l.tmp-000000",
                                          MacroFolder(root, "M") + "/岚梭脚本.l.tmp-000000",
                                          pic + "/P.bmp.tmp-000000"};
  for (const std::string& path : stale) {
    ASSERT_TRUE(WriteFileAtomic(path, "x"));
    const timeval then[2] = {{1000, 0}, {1000, 0}};
    ::utimes(path.c_str(), then);
  }
  RemoveStaleTemporaryFilesUnder(root);
  for (const std::string& path : stale) EXPECT_FALSE(IsFile(path)) << path;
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

TEST(DataFolders, AnInstalledCopyKeepsItsDataInTheUsersDataDirectory) {
  const struct {
    const char* xdg;
    const char* home;
    const char* root;
  } table[] = {
      {"/x/data", "/home/u", "/x/data/lansuo/soft_data"},
      {"/x/data/", "/home/u", "/x/data/lansuo/soft_data"},
      {nullptr, "/home/u", "/home/u/.local/share/lansuo/soft_data"},
      {"", "/home/u/", "/home/u/.local/share/lansuo/soft_data"},
      {"relative/data", "/home/u", "/home/u/.local/share/lansuo/soft_data"},
      {"/", "/home/u", "/lansuo/soft_data"},
      {nullptr, "", ""},
      {"data", "home", ""},
      {nullptr, nullptr, ""},
  };
  for (const auto& row : table) {
    EXPECT_EQ(UserDataRoot(row.xdg, row.home), row.root)
        << (row.xdg ? row.xdg : "(unset)") << " " << (row.home ? row.home : "(unset)");
  }
  // Installed: PREFIX/bin beside PREFIX/share/lansuo/installed, a file.
  TempDir prefix;
  const std::string bin = prefix / "bin";
  ASSERT_TRUE(CreateFolderPath(bin));
  EXPECT_FALSE(IsInstalledProgram(bin));
  ASSERT_TRUE(CreateFolderPath(prefix / "share/lansuo/installed"));
  EXPECT_FALSE(IsInstalledProgram(bin)) << "a folder is no marker";
  ASSERT_EQ(::rmdir((prefix / "share/lansuo/installed").c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(prefix / "share/lansuo/installed", ""));
  EXPECT_TRUE(IsInstalledProgram(bin));
  // The tests run from the build folder, which is no installed copy.
  EXPECT_FALSE(IsInstalledProgram(ExecutableFolder()));
}

}  // namespace
}  // namespace lansuo
