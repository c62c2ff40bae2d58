/*
 * Exercises the POSIX side of the folder helpers: making whole folder paths, listing script files
 * and subfolders, deleting a macro's tree without following links, sweeping stale temporary files
 * and import folders, and choosing the data root. Each test works in its own TempDir. The tests
 * that change the working directory or a folder's permissions set them back before they end.
 * Entries are aged with utimes or lutimes after they are written, because writing into a folder
 * refreshes that folder's own time. The Age helper ages a whole tree without crossing links.
 */
#include "base/folders.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "base/files.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

using testing::TempDir;

// Each missing level is made in turn: a, then a/b, then c.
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
  // RecordingsFolder gives the Chinese recordings name under the root, and soft_data itself is
  // made on the way there.
  EXPECT_TRUE(IsFolder(dir / "soft_data/录制脚本"));
}

// Short names are folders like any other, relative or absolute; a root is
// there already.
TEST(CreateFolderPath, ShortNamesRelativeAndAbsolute) {
  TempDir dir;
  const std::string before = std::filesystem::current_path().string();
  // Relative names resolve inside the temporary folder until the working directory is set back
  // below; only EXPECT checks run in between, so that line is always reached.
  std::filesystem::current_path(dir.path());
  // The names cover single letters, ./ prefixes, nesting and a trailing slash; with the abs-
  // prefix, f/g becomes dir/abs-f/g, a nested absolute path.
  const std::string names[] = {"d", "d2", "d23", "./e", "./e2", "f/g", "h2/i2", "j/"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(CreateFolderPath(name));
    EXPECT_TRUE(IsFolder(dir / name));
    EXPECT_TRUE(CreateFolderPath(name)) << "again";
    const std::string absolute = dir / ("abs-" + name);
    EXPECT_TRUE(CreateFolderPath(absolute));
    EXPECT_TRUE(IsFolder(absolute));
  }
  std::filesystem::current_path(before);
  // / and . already exist and succeed, while an empty path reports no_such_file_or_directory.
  EXPECT_TRUE(CreateFolderPath("/"));
  EXPECT_TRUE(CreateFolderPath("."));
  EXPECT_EQ(CreateFolderPath("").error, std::errc::no_such_file_or_directory);
  ASSERT_TRUE(WriteFileAtomic(dir / "x", "a file"));
  EXPECT_EQ(CreateFolderPath(dir / "x").error, std::errc::not_a_directory);
}

TEST(CreateFolderPath, ReportsWhatCannotBeMade) {
  TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir / "file", "x"));
  EXPECT_FALSE(CreateFolderPath(dir / "file"));
  EXPECT_FALSE(CreateFolderPath(dir / "file/sub"));
  // mkdir is refused under /proc, so a path there cannot be made.
  EXPECT_FALSE(CreateFolderPath("/proc/lansuo/a"));
  // Root is not held back by permission bits, so the read-only folder case runs only for other
  // users.
  if (::geteuid() != 0) {
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_FALSE(CreateFolderPath(dir / "ro/a"));
    ::chmod(dir.path().c_str(), 0755);
  }
}

TEST(FolderListing, ScriptFilesAndSubfoldersOnly) {
  TempDir dir;
  for (const char* f : {"B.l", "A.l", "notes.txt", "x.l.bak", "sub.l/inner.l", "macro/岚梭脚本.l"}) {
    std::string path = dir / f;
    // Makes the parent of each entry first: for sub.l/inner.l that is the folder sub.l, and for
    // B.l it is dir itself, which already exists.
    CreateFolderPath(path.substr(0, path.rfind('/')));
    WriteFileAtomic(path, "");
  }
  ::symlink((dir / "A.l").c_str(), (dir / "link.l").c_str());
  // The link to A.l counts as a script file, while x.l.bak, notes.txt and the folder sub.l are
  // left out; the names come back sorted.
  EXPECT_EQ(ListScriptFiles(dir.path()), (std::vector<std::string>{"A.l", "B.l", "link.l"}));
  // Direct subfolders are named in sorted order, sub.l among them despite its .l ending, without
  // the contents of macro.
  EXPECT_EQ(ListSubfolders(dir.path()), (std::vector<std::string>{"macro", "sub.l"}));
  EXPECT_TRUE(ListScriptFiles(dir / "missing").empty());
  EXPECT_TRUE(ListSubfolders(dir / "missing").empty());
}

TEST(DeleteFolderTree, RemovesEverythingInsideAndNothingOutside) {
  TempDir dir;
  std::string macro = dir / "macros/M1";
  // The tree holds a read-only file and a folder without write permission, and the deletion must
  // still succeed with them in it.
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

  // Both links inside go as links: the outside folder and keep.txt remain, and so does the parent
  // macros folder.
  EXPECT_TRUE(DeleteFolderTree(macro));
  EXPECT_FALSE(IsFolder(macro));
  EXPECT_TRUE(IsFolder(dir / "macros"));
  EXPECT_EQ(ReadWholeFile(dir / "outside/keep.txt"), "keep");

  // A macro folder that is itself a link is not followed.
  ::symlink((dir / "outside").c_str(), (dir / "macros/M2").c_str());
  // A macro folder that is itself a link is refused with kIsALink, and keep.txt behind it
  // survives.
  EXPECT_EQ(DeleteFolderTree(dir / "macros/M2").error, IoErrc::kIsALink);
  EXPECT_EQ(ReadWholeFile(dir / "outside/keep.txt"), "keep");
  // An empty path fails, and a missing folder and a missing file both report
  // no_such_file_or_directory.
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
  // The link named loop points at itself, so resolving it fails with
  // too_many_symbolic_link_levels.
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
  // Each folder the program writes into holds a stale .lansuo-tmp-000000.
  const std::vector<std::string> stale = {RecordingsFolder(root) + "/.lansuo-tmp-000000",
                                          MacroFolder(root, "M") + "/.lansuo-tmp-000000",
                                          pic + "/.lansuo-tmp-000000"};
  // Pictures named as other programs name their temporary files are the
  // user's, however old.
  const std::vector<std::string> kept = {pic + "/x.tmp-a1b2c3", pic + "/P.bmp.tmp-000000"};
  for (const std::string& path : stale) ASSERT_TRUE(WriteFileAtomic(path, "x"));
  for (const std::string& path : kept) ASSERT_TRUE(WriteFileAtomic(path, "x"));
  for (const auto& paths : {stale, kept}) {
    for (const std::string& path : paths) {
      // Second 1000 after the epoch is far older than any age the sweep could wait for, so the
      // names alone decide what goes.
      const timeval then[2] = {{1000, 0}, {1000, 0}};
      ::utimes(path.c_str(), then);
    }
  }
  RemoveStaleTemporaryFilesUnder(root);
  for (const std::string& path : stale) EXPECT_FALSE(IsFile(path)) << path;
  for (const std::string& path : kept) EXPECT_TRUE(IsFile(path)) << path;
}

// Sets the modification time of everything under `path` (itself included)
// `seconds` back.
void Age(const std::string& path, int seconds) {
  // The access and modification times both go back by seconds from now.
  const timeval then[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
  // symlink_status keeps a link to a folder from being treated as a folder, so for a link only the
  // link's own time is set.
  if (std::filesystem::is_directory(std::filesystem::symlink_status(path))) {
    // The recursive iterator does not follow folder links unless told to, and lutimes sets a
    // link's own time, so nothing outside the tree is aged.
    for (const auto& e : std::filesystem::recursive_directory_iterator(path)) {
      ::lutimes(e.path().c_str(), then);
    }
  }
  ::lutimes(path.c_str(), then);
}

// An import killed on its way leaves its folder beside the macros folder;
// the next start removes it, and only what an import makes.
TEST(DataFolders, StaleImportFoldersGoAndNothingElse) {
  TempDir dir;
  const std::string root = dir / "soft_data";
  const std::string macros = MacrosFolder(root);
  ASSERT_TRUE(CreateFolderPath(macros));
  auto make = [&](const std::string& path, int age_seconds) {
    ASSERT_TRUE(CreateFolderPath(path + "/Pic"));
    ASSERT_TRUE(WriteFileAtomic(path + "/岚梭脚本.l", "x"));
    ASSERT_TRUE(WriteFileAtomic(path + "/Pic/a.bmp", "BM"));
    Age(path, age_seconds);
  };
  const std::string killed = ImportFolderPath(macros, "0123456789ABC");
  // Import folders sit in the root beside the macros folder, named 岚梭脚本.import- followed by the
  // token.
  EXPECT_EQ(killed, root + "/岚梭脚本.import-0123456789ABC");
  make(killed, 3600);
  // One going on now: only its newest picture is recent.
  const std::string going_on = ImportFolderPath(macros, "FEDCBA9876543");
  // Aging all of going_on and then adding b.bmp leaves exactly one recent entry, which must be
  // enough to keep the folder.
  make(going_on, 3600);
  ASSERT_TRUE(WriteFileAtomic(going_on + "/Pic/b.bmp", "BM"));
  // Not ours, however old: other names, a file, a link to a folder.
  const std::vector<std::string> others = {root + "/岚梭脚本.import-notes",
                                           root + "/岚梭脚本.import-0123456789abc",
                                           root + "/other.import-0123456789ABC"};
  // These names differ by token length, by a lowercase token or by another prefix, so their age
  // alone must not remove them.
  for (const std::string& path : others) make(path, 3600);
  ASSERT_TRUE(CreateFolderPath(dir / "outside/Pic"));
  ASSERT_TRUE(WriteFileAtomic(dir / "outside/keep", "keep"));
  // A link with a valid import name points at a folder outside the root; the sweep must not delete
  // through it, and keep must survive.
  ASSERT_EQ(::symlink((dir / "outside").c_str(), (root + "/岚梭脚本.import-AAAAAAAAAAAAA").c_str()), 0);
  Age(dir / "outside", 3600);
  // A regular file with a valid import name is kept as well.
  ASSERT_TRUE(WriteFileAtomic(root + "/岚梭脚本.import-BBBBBBBBBBBBB", "a file"));
  Age(root + "/岚梭脚本.import-BBBBBBBBBBBBB", 3600);

  RemoveStaleTemporaryFilesUnder(root);
  EXPECT_FALSE(IsFolder(killed));
  EXPECT_TRUE(IsFile(going_on + "/Pic/a.bmp"));
  for (const std::string& path : others) EXPECT_TRUE(IsFile(path + "/Pic/a.bmp")) << path;
  EXPECT_EQ(ReadWholeFile(dir / "outside/keep"), "keep");
  EXPECT_TRUE(IsFile(root + "/岚梭脚本.import-BBBBBBBBBBBBB"));
  EXPECT_TRUE(IsFolder(macros));

  // A macros folder that is a link: its import folders are beside the folder
  // it names.
  const std::string real = dir / "elsewhere/macros";
  ASSERT_TRUE(CreateFolderPath(real));
  const std::string linked_root = dir / "linked";
  ASSERT_TRUE(CreateFolderPath(linked_root));
  // The macros folder of linked_root is a link to real, so the sweep has to look beside real, in
  // dir/elsewhere, for import folders.
  ASSERT_EQ(::symlink(real.c_str(), MacrosFolder(linked_root).c_str()), 0);
  EXPECT_EQ(ResolvedPath(MacrosFolder(linked_root)), ResolvedPath(real));
  make(ImportFolderPath(ResolvedPath(real), "0123456789ABC"), 3600);
  RemoveStaleTemporaryFilesUnder(linked_root);
  EXPECT_FALSE(IsFolder(ImportFolderPath(ResolvedPath(real), "0123456789ABC")));
  // The real macros folder itself stays.
  EXPECT_TRUE(IsFolder(real));
}

TEST(DataFolders, LayoutUnderTheRoot) {
  // The folder names are fixed Chinese names joined to the root with /, and a macro folder sits
  // under the macros folder by its own name.
  EXPECT_EQ(RecordingsFolder("/r"), "/r/录制脚本");
  EXPECT_EQ(MacrosFolder("/r"), "/r/岚梭脚本");
  EXPECT_EQ(MacroFolder("/r", "0A1B"), "/r/岚梭脚本/0A1B");
  std::string root = DefaultDataRoot();
  EXPECT_EQ(root, ExecutableFolder() + "/soft_data");
  // The default root is an absolute path.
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
    // An absolute data home is used with its trailing slash dropped, and an unset, empty or
    // relative one falls back to home plus .local/share; "/" gives /lansuo/soft_data, and when
    // neither an absolute data home nor a usable home is given, the result is empty.
    EXPECT_EQ(UserDataRoot(row.xdg, row.home), row.root)
        << (row.xdg ? row.xdg : "(unset)") << " " << (row.home ? row.home : "(unset)");
  }
  // Installed: PREFIX/bin beside PREFIX/share/lansuo/installed, a file.
  TempDir prefix;
  const std::string bin = prefix / "bin";
  ASSERT_TRUE(CreateFolderPath(bin));
  // IsInstalledProgram looks from bin to share/lansuo/installed under its parent, which must be a
  // regular file: when it is missing or is a folder, the answer is false.
  EXPECT_FALSE(IsInstalledProgram(bin));
  ASSERT_TRUE(CreateFolderPath(prefix / "share/lansuo/installed"));
  EXPECT_FALSE(IsInstalledProgram(bin)) << "a folder is no marker";
  // The folder is removed first so that a file of the same name can take its place.
  ASSERT_EQ(::rmdir((prefix / "share/lansuo/installed").c_str()), 0);
  ASSERT_TRUE(WriteFileAtomic(prefix / "share/lansuo/installed", ""));
  EXPECT_TRUE(IsInstalledProgram(bin));
  // The tests run from the build folder, which is no installed copy.
  EXPECT_FALSE(IsInstalledProgram(ExecutableFolder()));
}

}  // namespace
}  // namespace lansuo
