// Files and folders on Windows: every path goes to the system as UTF-16, so
// the Chinese names of the data folders are made and read as themselves.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/files.h"
#include "base/folders.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

using testing::TempDir;

std::wstring Wide(const std::string& utf8) {
  // Sizes the output with a first call that passes no buffer, which returns the count of UTF-16
  // units needed, then converts into a string of exactly that length; for example "宏一" is 6 UTF-8
  // bytes and gives n = 2.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// Gives INVALID_FILE_ATTRIBUTES when the path cannot be found, and the link and deletion tests
// compare against that value directly.
DWORD AttributesOf(const std::string& utf8) { return ::GetFileAttributesW(Wide(utf8).c_str()); }

// Moves only the last-write time of a file or folder into the past and leaves the creation and
// access times as they are, so the stale-file sweep treats the entry as left over.
void MakeOld(const std::string& path) {
  // Backup semantics: a folder opens too.
  HANDLE h = ::CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // Because this ASSERT sits inside a void helper, a failed open ends only the helper and not the
  // calling test, which then goes on with an entry whose time is unchanged.
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  // Zero-initialised, so the low half of the time stays 0 and only the high half set below gives
  // the value.
  FILETIME old{};
  old.dwHighDateTime = 0x01000000;  // in the 1650s
  ::SetFileTime(h, nullptr, nullptr, &old);
  ::CloseHandle(h);
}

// Creates the data folders from UTF-8 names and then looks them up through the wide API, so a
// wrong conversion shows up as a failed lookup.
TEST(FilesWindows, ChineseNamesReachTheSystemAsThemselves) {
  TempDir dir;
  const std::string root = dir / "soft_data";
  // The soft_data root does not exist yet, so this also checks that every missing level above the
  // Pic folder is made.
  ASSERT_TRUE(CreateFolderPath(RecordingsFolder(root)));
  ASSERT_TRUE(CreateFolderPath(MacroFolder(root, "宏一") + "/Pic"));
  // The system sees the folder under its wide name, not garbled bytes.
  const std::wstring wide_root = Wide(dir.path()) + L"\\soft_data\\";
  EXPECT_NE(::GetFileAttributesW((wide_root + L"\u5f55\u5236\u811a\u672c").c_str()),
            INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(::GetFileAttributesW((wide_root + L"\u5c9a\u68ad\u811a\u672c\\\u5b8f\u4e00\\Pic").c_str()),
            INVALID_FILE_ATTRIBUTES);

  const std::string script = MacroFolder(root, "宏一") + "/" + kMacroScriptFileName;
  // The CR LF pair must come back byte for byte, which shows that neither the write nor the read
  // translates line endings.
  ASSERT_TRUE(WriteFileAtomic(script, "1|2\r\n"));
  EXPECT_EQ(ReadWholeFile(script), "1|2\r\n");
  EXPECT_TRUE(IsFile(script));
  EXPECT_TRUE(IsFolder(MacroFolder(root, "宏一")));
  ASSERT_TRUE(WriteFileAtomic(RecordingsFolder(root) + "/录制.l", "x"));
  ASSERT_TRUE(WriteFileAtomic(RecordingsFolder(root) + "/A.l", "x"));
  ASSERT_TRUE(WriteFileAtomic(RecordingsFolder(root) + "/notes.txt", "x"));
  ASSERT_TRUE(CreateFolderPath(RecordingsFolder(root) + "/sub.l"));
  // notes.txt and the folder sub.l are left out of the list; A.l comes before the Chinese name,
  // which sorts after 'A' both as UTF-8 bytes and as UTF-16 units.
  EXPECT_EQ(ListScriptFiles(RecordingsFolder(root)), (std::vector<std::string>{"A.l", "录制.l"}));
  // The macro folder made through MacroFolder is the only subfolder of the macros folder, so
  // MacroFolder places a macro directly inside it.
  EXPECT_EQ(ListSubfolders(MacrosFolder(root)), (std::vector<std::string>{"宏一"}));
  // A missing folder gives an empty list, not a failure.
  EXPECT_TRUE(ListScriptFiles(dir / "missing").empty());

  // Bytes that are no UTF-8 name no file at all.
  EXPECT_EQ(WriteFileAtomic(dir / "bad\xff", "x").error, std::errc::illegal_byte_sequence);
  // The string is built with an explicit length of 4, so the embedded NUL stays in it; the write
  // must refuse the name rather than cut it at the NUL and make a file named a, which the next
  // line checks.
  EXPECT_FALSE(WriteFileAtomic(dir.path() + std::string("/a\0b", 4), "x"));
  EXPECT_FALSE(IsFile(dir / "a"));
}

TEST(FilesWindows, AtomicWriteKeepsTheEarlierFileWhenItFails) {
  TempDir dir;
  std::string data;
  // Because 7 is odd, i * 7 runs through every byte value over these 200000 bytes, including 0,
  // CR, LF and 0x1A, so any text-mode translation or short write would change what is read back.
  for (int i = 0; i < 200000; ++i) data.push_back(static_cast<char>(i * 7));
  ASSERT_TRUE(WriteFileAtomic(dir / "f", data));
  EXPECT_EQ(ReadWholeFile(dir / "f"), data);
  // Rewriting with three bytes checks that the 200000-byte content is replaced as a whole and not
  // overwritten in place with its tail left behind.
  ASSERT_TRUE(WriteFileAtomic(dir / "f", "old"));
  EXPECT_EQ(ReadWholeFile(dir / "f"), "old");

  ASSERT_TRUE(CreateFolderPath(dir / "sub"));
  EXPECT_EQ(WriteFileAtomic(dir / "sub", "new").error, std::errc::is_a_directory);
  EXPECT_EQ(WriteFileAtomic(dir / "none/f", "new").error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(WriteFileAtomic(dir / "f/g", "new").error, std::errc::not_a_directory)
      << "a file stands in place of the folder";
  EXPECT_FALSE(WriteFileAtomic("", "new"));
  // A target another program holds open without sharing its deletion cannot
  // be replaced: it stays as it was, and so does the folder.
  HANDLE held = ::CreateFileW(Wide(dir / "f").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(WriteFileAtomic(dir / "f", "new").error, std::errc::permission_denied);
  ::CloseHandle(held);
  EXPECT_EQ(ReadWholeFile(dir / "f"), "old");
  // Nothing but the file and the folder: no temporary file left behind.
  EXPECT_EQ(ListSubfolders(dir.path()), std::vector<std::string>{"sub"});
  WIN32_FIND_DATAW entry{};
  // The pattern \* matches every entry, the . and .. entries and hidden ones included, so a
  // leftover temporary file of any name would raise the count above four.
  HANDLE find = ::FindFirstFileW((Wide(dir.path()) + L"\\*").c_str(), &entry);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  int entries = 0;
  // The do-while counts the entry FindFirstFileW has already returned before it asks for the next
  // one.
  do ++entries; while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  EXPECT_EQ(entries, 4) << ". .. f sub";

  // An existing folder passes; a missing one is reported as no_such_file_or_directory and is not
  // created.
  EXPECT_TRUE(CheckWritableFolder(dir.path()));
  EXPECT_EQ(CheckWritableFolder(dir / "none").error, std::errc::no_such_file_or_directory);
}

// Writing to the NUL device must succeed without creating anything, while a symbolic link is
// refused; the link part is skipped where the system cannot make links or does not recognise them.
TEST(FilesWindows, AtomicWriteWritesDevicesAndRefusesLinks) {
  TempDir dir;
  // The null device takes the data as it is: nothing is made in its place.
  EXPECT_TRUE(WriteFileAtomic("NUL", "discarded"));
  // A link or junction is refused and stays what it was, as does its target.
  ASSERT_TRUE(WriteFileAtomic(dir / "target", "old"));
  // Flag 0 makes a file link. Making symbolic links needs a privilege or developer mode on many
  // Windows setups, so a failure here skips the rest of the test instead of failing it.
  if (!::CreateSymbolicLinkW(Wide(dir / "link").c_str(), Wide(dir / "target").c_str(), 0)) {
    GTEST_SKIP() << "this system makes no symbolic links here (error " << ::GetLastError() << ")";
  }
  // The refusal can only be judged when the system reports the link as a reparse point, so the
  // test also skips when it does not.
  const DWORD link_attributes = AttributesOf(dir / "link");
  if (link_attributes == INVALID_FILE_ATTRIBUTES ||
      !(link_attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // Wine 8 makes the link, but then cannot say what it is.
    GTEST_SKIP() << "this system's symbolic links do not show as reparse points";
  }
  // Neither the link nor its target changes: the link keeps its reparse-point attribute, and the
  // target still reads "old".
  EXPECT_EQ(WriteFileAtomic(dir / "link", "new").error, IoErrc::kIsALink);
  EXPECT_TRUE(AttributesOf(dir / "link") & FILE_ATTRIBUTE_REPARSE_POINT);
  EXPECT_EQ(ReadWholeFile(dir / "target"), "old");
}

TEST(FilesWindows, LimitedReadsRefuseFoldersDevicesAndLargeFiles) {
  TempDir dir;
  std::string out = "x";
  // A folder and the NUL device are both refused as not regular files, and out ends up empty
  // instead of keeping its earlier "x".
  EXPECT_EQ(ReadFileLimited(dir.path(), out, 1000).error, IoErrc::kNotAFile);
  EXPECT_EQ(ReadFileLimited("NUL", out, 1000).error, IoErrc::kNotAFile);
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(WriteFileAtomic(dir / "f", "12345"));
  // The limit is inclusive: the 5-byte file fails with a limit of 4 and is read with a limit of 5,
  // and the failed read leaves out empty.
  EXPECT_EQ(ReadFileLimited(dir / "f", out, 4).error, IoErrc::kTooLarge);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(ReadFileLimited(dir / "f", out, 5));
  EXPECT_EQ(out, "12345");
  EXPECT_EQ(ReadFileLimited(dir / "none", out, 5).error, std::errc::no_such_file_or_directory);
  // A missing file is an error for the limited read but plain empty text for ReadWholeFile.
  EXPECT_EQ(ReadWholeFile(dir / "none"), "");
}

TEST(FoldersWindows, CreateFolderPathMakesEachMissingFolderAndSaysWhy) {
  TempDir dir;
  EXPECT_TRUE(CreateFolderPath(dir / "a/b/c"));
  EXPECT_TRUE(IsFolder(dir / "a/b"));
  EXPECT_TRUE(CreateFolderPath(dir / "a/b/c")) << "an existing folder is fine";
  // Doubled and trailing separators, and the backslashes two lines down, are all taken as
  // separators.
  EXPECT_TRUE(CreateFolderPath(dir / "x//y/"));
  EXPECT_TRUE(IsFolder(dir / "x/y"));
  EXPECT_TRUE(CreateFolderPath(dir.path() + "\\w\\v"));
  EXPECT_TRUE(IsFolder(dir / "w/v"));
  ASSERT_TRUE(WriteFileAtomic(dir / "file", "x"));
  // A file standing in the place of the last level or of a middle level is reported as
  // not_a_directory.
  EXPECT_EQ(CreateFolderPath(dir / "file").error, std::errc::not_a_directory);
  EXPECT_EQ(CreateFolderPath(dir / "file/below").error, std::errc::not_a_directory);
  EXPECT_FALSE(CreateFolderPath(""));
  // Short names, relative and absolute, and a drive that is simply there.
  const std::string before = std::filesystem::current_path().string();
  // u8path turns the UTF-8 temporary path into a correct wide path, and the relative names below
  // then resolve inside the temporary folder.
  std::filesystem::current_path(std::filesystem::u8path(dir.path()));
  for (const std::string name : {"d", "d2", "d23", "e\\f"}) {
    EXPECT_TRUE(CreateFolderPath(name)) << name;
    EXPECT_TRUE(IsFolder(dir / name)) << name;
    EXPECT_TRUE(CreateFolderPath(dir / ("abs-" + name))) << name;
  }
  // The working directory belongs to the whole process, so it is set back before the drive check
  // and the later tests; the loop above uses only EXPECT, so this line is reached even when a
  // check fails.
  std::filesystem::current_path(before);
  // The first two characters are the drive letter and colon, such as C:, which is already there.
  EXPECT_TRUE(CreateFolderPath(dir.path().substr(0, 2))) << "the drive";
}

TEST(FoldersWindows, DeleteFolderTreeTakesReadOnlyFilesAndNeverFollowsLinks) {
  TempDir dir;
  const std::string macro = dir / "岚梭脚本/宏";
  ASSERT_TRUE(CreateFolderPath(macro + "/Pic/deeper"));
  ASSERT_TRUE(WriteFileAtomic(macro + "/岚梭脚本.l", "x"));
  ASSERT_TRUE(WriteFileAtomic(macro + "/Pic/图.bmp", "x"));
  ::SetFileAttributesW(Wide(macro + "/Pic/图.bmp").c_str(), FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesW(Wide(macro + "/Pic/deeper").c_str(), FILE_ATTRIBUTE_READONLY);
  ASSERT_TRUE(CreateFolderPath(dir / "outside"));
  ASSERT_TRUE(WriteFileAtomic(dir / "outside/keep.txt", "keep"));
  // A link to a folder outside, inside the macro, where the system allows one.
  const bool linked = ::CreateSymbolicLinkW(Wide(macro + "/Pic/out").c_str(),
                                            Wide(dir / "outside").c_str(),
                                            SYMBOLIC_LINK_FLAG_DIRECTORY) != 0;

  // The macro folder goes, its parent stays, and the file behind the link is untouched, so the
  // link inside the tree is removed without being followed.
  EXPECT_TRUE(DeleteFolderTree(macro));
  EXPECT_EQ(AttributesOf(macro), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(IsFolder(dir / "岚梭脚本"));
  EXPECT_EQ(ReadWholeFile(dir / "outside/keep.txt"), "keep");

  if (linked || ::CreateSymbolicLinkW(Wide(dir / "岚梭脚本/M2").c_str(),
                                      Wide(dir / "outside").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
    // IsFolder sees through the link, so the kIsALink refusal is checked only when the link
    // resolves to the outside folder.
    if (IsFolder(dir / "岚梭脚本/M2")) {
      EXPECT_EQ(DeleteFolderTree(dir / "岚梭脚本/M2").error, IoErrc::kIsALink);
    }
    EXPECT_EQ(ReadWholeFile(dir / "outside/keep.txt"), "keep");
  }
  // An empty path, a missing path and a file each fail; RemoveFile reports a missing file with the
  // same no_such_file_or_directory.
  EXPECT_FALSE(DeleteFolderTree(""));
  EXPECT_EQ(DeleteFolderTree(dir / "missing").error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(DeleteFolderTree(dir / "outside/keep.txt").error, std::errc::not_a_directory);
  EXPECT_EQ(RemoveFile(dir / "missing").error, std::errc::no_such_file_or_directory);
  EXPECT_TRUE(RemoveFile(dir / "outside/keep.txt"));
}

TEST(FoldersWindows, StaleTemporaryFilesGoAndNothingElse) {
  TempDir dir;
  const std::string root = dir / "soft_data";
  ASSERT_TRUE(CreateFolderPath(MacroFolder(root, "M") + "/Pic"));
  ASSERT_TRUE(CreateFolderPath(RecordingsFolder(root)));
  // Each stale name is .lansuo-tmp- followed by six letters or digits, one in the recordings
  // folder, one in a macro folder and one in its Pic folder.
  const std::string stale[] = {RecordingsFolder(root) + "/.lansuo-tmp-a1B2c3",
                               MacroFolder(root, "M") + "/.lansuo-tmp-ZZZZZZ",
                               MacroFolder(root, "M") + "/Pic/.lansuo-tmp-000000"};
  for (const std::string& path : stale) {
    ASSERT_TRUE(WriteFileAtomic(path, "x"));
    MakeOld(path);
  }
  const std::string kept[] = {RecordingsFolder(root) + "/.lansuo-tmp-xyz123",  // written now
                              RecordingsFolder(root) + "/C.l",
                              RecordingsFolder(root) + "/.lansuo-tmp-abc",
                              MacroFolder(root, "M") + "/Pic/x.tmp-a1b2c3"};  // a user's name
  for (const std::string& path : kept) ASSERT_TRUE(WriteFileAtomic(path, "x"));
  // Starting at 1 leaves kept[0] new, so it survives because of its age, while the other three are
  // old and survive because of their names.
  for (size_t i = 1; i < std::size(kept); ++i) MakeOld(kept[i]);
  // What a killed import left: old, everything in it; and one going on now.
  const std::string killed = ImportFolderPath(MacrosFolder(root), "0123456789ABC");
  const std::string going_on = ImportFolderPath(MacrosFolder(root), "FEDCBA9876543");
  for (const std::string& folder : {killed, going_on}) {
    ASSERT_TRUE(CreateFolderPath(folder + "/Pic"));
    ASSERT_TRUE(WriteFileAtomic(folder + "/Pic/a.bmp", "BM"));
    ASSERT_TRUE(WriteFileAtomic(folder + "/岚梭脚本.l", "x"));
    MakeOld(folder + "/Pic/a.bmp");
    MakeOld(folder + "/岚梭脚本.l");
    MakeOld(folder + "/Pic");
    // The folder itself is aged last, because writing its contents has just refreshed its own
    // time.
    MakeOld(folder);
  }
  // This one new picture has to make going_on count as still in progress, although everything else
  // in it is old.
  ASSERT_TRUE(WriteFileAtomic(going_on + "/Pic/b.bmp", "BM"));
  RemoveStaleTemporaryFilesUnder(root);
  for (const std::string& path : stale) EXPECT_FALSE(IsFile(path)) << path;
  for (const std::string& path : kept) EXPECT_TRUE(IsFile(path)) << path;
  // The killed import goes together with its contents, while the import in progress keeps even its
  // old picture.
  EXPECT_FALSE(IsFolder(killed));
  EXPECT_TRUE(IsFile(going_on + "/Pic/a.bmp"));
}

TEST(FoldersWindows, DataRootBesideTheProgram) {
  const std::string folder = ExecutableFolder();
  EXPECT_TRUE(IsFolder(folder));
  // The default data root is soft_data beside the program, joined with a forward slash.
  EXPECT_EQ(DefaultDataRoot(), folder + "/soft_data");
  wchar_t exe[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(nullptr, exe, MAX_PATH), 0u);
  // The comparison holds only when ExecutableFolder keeps the system's backslashes and drops the
  // final separator along with the file name.
  EXPECT_EQ(Wide(folder), std::wstring(exe).substr(0, std::wstring(exe).find_last_of(L'\\')));
}

}  // namespace
}  // namespace lansuo
