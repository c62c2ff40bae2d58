// Macro archives: what an export writes comes back byte for byte, and an
// import of a hostile archive is refused and leaves the data folder as it was.
#include "archive/macro_archive.h"

#include <gtest/gtest.h>
#include <zip.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/folder_entries.h"
#include "base/folders.h"
#include "script/cipher.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

using testing::TempDir;

const std::string kScriptPlain = "160,5,0|001,3|150,图1.bmp,95,1,0,0,0";

std::string Enciphered(const std::string& plain) { return FileCipher(plain, ScriptKey()); }

// Everything under a folder: relative path -> bytes ("<folder>" for folders).
std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> out;
  std::function<void(const std::string&)> walk = [&](const std::string& relative) {
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    for (const FolderEntry& e : ListFolderEntries(folder)) {
      const std::string path = relative.empty() ? e.name : relative + "/" + e.name;
      if (e.kind == EntryKind::kFolder) {
        out[path] = "<folder>";
        walk(path);
      } else {
        out[path] = ReadWholeFile(root + "/" + path);
      }
    }
  };
  walk("");
  return out;
}

void MakeMacro(const std::string& data_root, const std::string& name,
               const std::map<std::string, std::string>& pictures,
               const std::string& script = Enciphered(kScriptPlain)) {
  const std::string folder = MacroFolder(data_root, name);
  ASSERT_TRUE(CreateFolderPath(folder + "/Pic"));
  ASSERT_TRUE(WriteFileAtomic(folder + "/岚梭脚本.l", script));
  for (const auto& [file, bytes] : pictures) {
    ASSERT_TRUE(WriteFileAtomic(folder + "/Pic/" + file, bytes));
  }
}

std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

// An archive made entry by entry with libzip, for the ones the export
// would never write.
struct ZipEntry {
  std::string name;  // raw bytes
  std::string bytes;
  bool folder = false;
  int system = -1;  // with `attributes`, the external attributes when >= 0
  uint32_t attributes = 0;
};

std::string MakeZip(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr);
  zip_source_keep(buffer);
  for (const ZipEntry& e : entries) {
    zip_int64_t index;
    if (e.folder) {
      index = zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_GUESS);
    } else {
      zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
      index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_GUESS);
    }
    EXPECT_GE(index, 0) << e.name << ": " << zip_strerror(archive);
    if (e.system >= 0) {
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                       static_cast<zip_uint8_t>(e.system), e.attributes);
    }
  }
  EXPECT_EQ(zip_close(archive), 0);
  std::string out;
  zip_source_open(buffer);
  zip_source_seek(buffer, 0, SEEK_END);
  out.resize(static_cast<size_t>(zip_source_tell(buffer)));
  zip_source_seek(buffer, 0, SEEK_SET);
  zip_source_read(buffer, out.data(), out.size());
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return out;
}

uint32_t Le(const std::string& z, size_t at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(z[at + i]);
  return v;
}

// Rewrites a field of the named entry in both its local and its central
// header, for the lies libzip would not write.
void Patch(std::string& zip, const std::string& name, size_t local_at, size_t central_at,
           uint32_t value, int width) {
  int patched = 0;
  for (size_t at = 0; at + 46 <= zip.size(); ++at) {
    const bool local = zip.compare(at, 4, "PK\x03\x04") == 0;
    const bool central = zip.compare(at, 4, "PK\x01\x02") == 0;
    if (!local && !central) continue;
    const size_t name_at = at + (local ? 30 : 46);
    const uint32_t name_size = Le(zip, at + (local ? 26 : 28), 2);
    if (zip.compare(name_at, name_size, name) != 0 || name_size != name.size()) continue;
    for (int i = 0; i < width; ++i) {
      zip[at + (local ? local_at : central_at) + i] = static_cast<char>(value >> (8 * i));
    }
    ++patched;
  }
  ASSERT_EQ(patched, 2) << name;
}

// A data folder with one macro in it, to import into.
struct DataRoot {
  TempDir dir;
  std::string root = dir / "soft_data";
  DataRoot() { MakeMacro(root, "已有", {{"a.bmp", "BM-existing"}}); }
  std::string WriteZip(const std::string& bytes) const {
    const std::string path = dir / "in.zip";
    EXPECT_TRUE(WriteFileAtomic(path, bytes));
    return path;
  }
};

TEST(MacroArchive, RoundTripKeepsEveryByteUnderUtf8Names) {
  TempDir here;
  const std::string from = here / "from";
  const std::map<std::string, std::string> pictures = {
      {"图1.bmp", RandomBytes(300 * 1024, 1)},
      {"b.png", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)},
      {"empty.gif", ""},
  };
  MakeMacro(from, "测试宏", pictures);
  // Leftovers of a killed write and sub-folders are no part of the macro.
  ASSERT_TRUE(WriteFileAtomic(MacroFolder(from, "测试宏") + "/Pic/.lansuo-tmp-AbC123", "x"));
  ASSERT_TRUE(CreateFolderPath(MacroFolder(from, "测试宏") + "/Pic/sub"));

  const std::string zip_path = here / "宏.zip";
  const ArchiveOutcome exported = ExportMacro(from, "测试宏", zip_path);
  ASSERT_TRUE(exported) << ArchiveErrorText(exported);

  // The layout, with the UTF-8 flag (a strict reading takes names without
  // it as CP437).
  std::string zip = ReadWholeFile(zip_path);
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr);
  std::vector<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    names.emplace_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_STRICT));
  }
  zip_discard(archive);
  zip_error_fini(&error);
  EXPECT_EQ(names, (std::vector<std::string>{"测试宏/", "测试宏/Pic/", "测试宏/岚梭脚本.l",
                                             "测试宏/Pic/b.png", "测试宏/Pic/empty.gif",
                                             "测试宏/Pic/图1.bmp"}));

  const std::string to = here / "to";
  const ArchiveOutcome imported = ImportMacro(to, zip_path);
  ASSERT_TRUE(imported) << ArchiveErrorText(imported);
  EXPECT_EQ(imported.macro_name, "测试宏");
  EXPECT_FALSE(imported.renamed);
  std::map<std::string, std::string> expected = Tree(MacroFolder(from, "测试宏"));
  expected.erase("Pic/.lansuo-tmp-AbC123");
  expected.erase("Pic/sub");
  EXPECT_EQ(Tree(MacroFolder(to, "测试宏")), expected);
  EXPECT_EQ(Tree(to).size(), 1 + 1 + expected.size()) << "the macros folder and nothing more";
}

TEST(MacroArchive, ImportOverATakenNameGetsAFreshNameAndTouchesNothing) {
  DataRoot data;
  const std::string zip_path = data.dir / "已有.zip";
  ASSERT_TRUE(ExportMacro(data.root, "已有", zip_path));
  ASSERT_TRUE(WriteFileAtomic(MacroFolder(data.root, "已有") + "/Pic/a.bmp", "BM-changed"));
  const auto before = Tree(MacroFolder(data.root, "已有"));

  const ArchiveOutcome imported = ImportMacro(data.root, zip_path);
  ASSERT_TRUE(imported) << ArchiveErrorText(imported);
  EXPECT_TRUE(imported.renamed);
  ASSERT_EQ(imported.macro_name.size(), 13u);
  EXPECT_EQ(imported.macro_name.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(Tree(MacroFolder(data.root, "已有")), before);
  EXPECT_EQ(ReadWholeFile(MacroFolder(data.root, imported.macro_name) + "/Pic/a.bmp"),
            "BM-existing");
  EXPECT_EQ(ListSubfolders(MacrosFolder(data.root)).size(), 2u);
  EXPECT_EQ(ListSubfolders(data.root), std::vector<std::string>{"岚梭脚本"})
      << "no temporary folder left";
}

TEST(MacroArchive, ExportRefusals) {
  DataRoot data;
  ASSERT_TRUE(CreateFolderPath(MacroFolder(data.root, "无脚本") + "/Pic"));
  const std::string out = data.dir / "out.zip";
  EXPECT_EQ(ExportMacro(data.root, "没有", out).error, ArchiveError::kNoSuchMacro);
  EXPECT_EQ(ExportMacro(data.root, "../soft_data", out).error, ArchiveError::kBadMacroName);
  EXPECT_EQ(ExportMacro(data.root, "无脚本", out).error, ArchiveError::kNoScript);
  EXPECT_FALSE(IsFile(out));
  const ArchiveOutcome unwritable = ExportMacro(data.root, "已有", data.dir / "missing/out.zip");
  EXPECT_EQ(unwritable.error, ArchiveError::kCannotWrite);
  EXPECT_NE(ArchiveErrorText(unwritable).find("missing/out.zip"), std::string::npos);
}

const std::string kScript = "M/岚梭脚本.l";
ZipEntry Script() { return {.name = kScript, .bytes = Enciphered(kScriptPlain)}; }
ZipEntry Picture(const std::string& name, std::string bytes = "BM") {
  return {.name = "M/Pic/" + name, .bytes = std::move(bytes)};
}

struct Hostile {
  const char* what;
  std::function<std::string()> zip;
  ArchiveError error;
};

TEST(MacroArchive, HostileArchivesAreRefusedAndLeaveNothing) {
  const std::vector<Hostile> cases = {
      {"dot-dot", [] { return MakeZip({Script(), Picture("../../evil.bmp")}); },
       ArchiveError::kUnsafeName},
      {"absolute", [] { return MakeZip({{.name = "/M/岚梭脚本.l", .bytes = "x"}}); },
       ArchiveError::kUnsafeName},
      {"drive", [] { return MakeZip({{.name = "C:/M/岚梭脚本.l", .bytes = "x"}}); },
       ArchiveError::kUnsafeName},
      {"backslash", [] { return MakeZip({Script(), {.name = "M\\Pic\\a.bmp", .bytes = "x"}}); },
       ArchiveError::kUnsafeName},
      {"control", [] { return MakeZip({Script(), Picture("a\x01.bmp")}); },
       ArchiveError::kUnsafeName},
      {"empty component", [] { return MakeZip({Script(), {.name = "M//a", .bytes = "x"}}); },
       ArchiveError::kUnsafeName},
      {"device name", [] { return MakeZip({Script(), Picture("con.bmp")}); },
       ArchiveError::kUnsafeName},
      {"trailing dot", [] { return MakeZip({Script(), Picture("a.bmp.")}); },
       ArchiveError::kUnsafeName},
      {"trailing space", [] { return MakeZip({Script(), Picture("a.bmp ")}); },
       ArchiveError::kUnsafeName},
      {"reserved character", [] { return MakeZip({Script(), Picture("a?.bmp")}); },
       ArchiveError::kUnsafeName},
      {"neither utf-8 nor gbk", [] { return MakeZip({Script(), Picture("\xFF\xFF.bmp")}); },
       ArchiveError::kNotUtf8},
      {"symlink",
       [] {
         ZipEntry link = Picture("a.bmp", "/etc/passwd");
         link.system = ZIP_OPSYS_UNIX;
         link.attributes = 0120777u << 16;
         return MakeZip({Script(), link});
       },
       ArchiveError::kLink},
      {"reparse point",
       [] {
         ZipEntry link = Picture("a.bmp");
         link.system = ZIP_OPSYS_DOS;
         link.attributes = 0x400;
         return MakeZip({Script(), link});
       },
       ArchiveError::kLink},
      {"fifo",
       [] {
         ZipEntry fifo = Picture("a.bmp");
         fifo.system = ZIP_OPSYS_UNIX;
         fifo.attributes = 0010644u << 16;
         return MakeZip({Script(), fifo});
       },
       ArchiveError::kLink},
      {"outside the layout",
       [] { return MakeZip({Script(), {.name = "M/notes.txt", .bytes = "x"}}); },
       ArchiveError::kUnexpectedEntry},
      {"picture sub-folder", [] { return MakeZip({Script(), Picture("sub/a.bmp")}); },
       ArchiveError::kUnexpectedEntry},
      {"bare file", [] { return MakeZip({{.name = "岚梭脚本.l", .bytes = "x"}}); },
       ArchiveError::kUnexpectedEntry},
      {"two macros", [] { return MakeZip({Script(), {.name = "N/Pic/a.bmp", .bytes = "x"}}); },
       ArchiveError::kTwoMacros},
      {"same name twice", [] { return MakeZip({Script(), Picture("a.bmp"), Picture("A.BMP")}); },
       ArchiveError::kDuplicateEntry},
      {"too many entries",
       [] {
         std::vector<ZipEntry> entries = {Script()};
         for (uint64_t i = 0; i < kMaxArchiveEntries; ++i) {
           entries.push_back(Picture(std::to_string(i)));
         }
         return MakeZip(entries);
       },
       ArchiveError::kTooManyEntries},
      {"stated sizes over the limit",
       [] {
         std::string zip = MakeZip({Script(), Picture("a.bmp", std::string(1000, 'a'))});
         Patch(zip, "M/Pic/a.bmp", 22, 24, (256u << 20) + 1, 4);
         return zip;
       },
       ArchiveError::kTooLarge},
      {"unpacks past its stated size",
       [] {
         std::string zip = MakeZip({Script(), Picture("a.bmp", std::string(200000, '\0'))});
         Patch(zip, "M/Pic/a.bmp", 22, 24, 1000, 4);
         return zip;
       },
       ArchiveError::kSizeMismatch},
      {"damaged data",
       [] {
         std::string zip = MakeZip({Script(), Picture("a.bmp", RandomBytes(5000, 2))});
         Patch(zip, "M/Pic/a.bmp", 14, 16, 0x12345678, 4);  // the checksum
         return zip;
       },
       ArchiveError::kDamagedEntry},
      {"encrypted",
       [] {
         std::string zip = MakeZip({Script(), Picture("a.bmp")});
         Patch(zip, "M/Pic/a.bmp", 6, 8, 1, 2);
         return zip;
       },
       ArchiveError::kEncrypted},
      {"other compression",
       [] {
         std::string zip = MakeZip({Script(), Picture("a.bmp", std::string(100, 'a'))});
         Patch(zip, "M/Pic/a.bmp", 8, 10, 12, 2);  // bzip2
         return zip;
       },
       ArchiveError::kUnsupportedMethod},
      {"no script", [] { return MakeZip({Picture("a.bmp")}); }, ArchiveError::kNoScript},
      {"empty archive",  // libzip writes no archive without entries
       [] { return std::string("PK\x05\x06") + std::string(18, '\0'); },
       ArchiveError::kNoScript},
      {"not script text",
       [] { return MakeZip({{.name = kScript, .bytes = "MZ\x90\0 not a script"}}); },
       ArchiveError::kNotScriptText},
      {"not a zip", [] { return RandomBytes(4000, 3); }, ArchiveError::kNotAnArchive},
      {"cut short",
       [] {
         std::string zip = MakeZip({Script(), Picture("a.bmp", RandomBytes(5000, 4))});
         return zip.substr(0, zip.size() - 30);
       },
       ArchiveError::kNotAnArchive},
  };
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.what);
    DataRoot data;
    const std::string path = data.WriteZip(c.zip());
    const auto before = Tree(data.root);
    const ArchiveOutcome outcome = ImportMacro(data.root, path);
    EXPECT_EQ(outcome.error, c.error) << ArchiveErrorText(outcome);
    EXPECT_FALSE(ArchiveErrorText(outcome).empty());
    EXPECT_FALSE(ArchiveErrorTextChinese(outcome).empty());
    EXPECT_EQ(Tree(data.root), before);
  }
}

TEST(MacroArchive, NamesWithoutTheUtf8FlagAreReadAsGbk) {
  DataRoot data;
  const std::string gbk_macro = "\xBA\xEA";  // 宏
  const std::string path = data.WriteZip(MakeZip({
      {.name = gbk_macro + "/\xE1\xB0\xCB\xF3\xBD\xC5\xB1\xBE.l",  // 岚梭脚本.l
       .bytes = Enciphered(kScriptPlain)},
      {.name = gbk_macro + "/Pic/\xCD\xBC.bmp", .bytes = "BM"},  // 图.bmp
  }));
  const ArchiveOutcome imported = ImportMacro(data.root, path);
  ASSERT_TRUE(imported) << ArchiveErrorText(imported);
  EXPECT_EQ(imported.macro_name, "宏");
  EXPECT_EQ(ReadWholeFile(MacroFolder(data.root, "宏") + "/Pic/图.bmp"), "BM");
}

TEST(MacroArchive, MessagesNameTheEntryPrintably) {
  DataRoot data;
  const std::string path = data.WriteZip(MakeZip({Script(), Picture("a\x1b[2J.bmp")}));
  const ArchiveOutcome outcome = ImportMacro(data.root, path);
  EXPECT_EQ(ArchiveErrorText(outcome).find('\x1b'), std::string::npos);
  EXPECT_NE(ArchiveErrorText(outcome).find("M/Pic/a?[2J.bmp"), std::string::npos)
      << ArchiveErrorText(outcome);
  EXPECT_NE(ArchiveErrorTextChinese(outcome).find("M/Pic/a?[2J.bmp"), std::string::npos);
}

// Any name a picture can have travels, up to the longest a file name can
// be, other programs' temporary names included; and none is removed by the
// next start as a leftover of ours.
TEST(MacroArchive, PictureNamesUpToTheLongestRoundTripAndStay) {
  TempDir here;
  const std::string from = here / "from";
  std::string chinese;
  while (chinese.size() < 255) chinese += "图";  // 85 characters, 255 bytes
  const std::map<std::string, std::string> pictures = {
      {"x.tmp-a1b2c3", "BM1"},
      {std::string(244, 'a'), "BM2"},
      {std::string(245, 'b'), "BM3"},
      {std::string(255, 'c'), "BM4"},
      {chinese, "BM5"},
  };
  MakeMacro(from, "M", pictures);
  const std::string zip_path = here / "M.zip";
  const ArchiveOutcome exported = ExportMacro(from, "M", zip_path);
  ASSERT_TRUE(exported) << ArchiveErrorText(exported);
  const std::string to = here / "to";
  const ArchiveOutcome imported = ImportMacro(to, zip_path);
  ASSERT_TRUE(imported) << ArchiveErrorText(imported);
  const std::string pic = MacroFolder(to, "M") + "/Pic/";
  for (const auto& [name, bytes] : pictures) {
    EXPECT_EQ(ReadWholeFile(pic + name), bytes) << name.size() << " bytes";
    std::filesystem::last_write_time(std::filesystem::u8path(pic + name),
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(2));
  }
  RemoveStaleTemporaryFilesUnder(to);
  EXPECT_EQ(Tree(MacroFolder(to, "M")), Tree(MacroFolder(from, "M")));

  // One byte more, or a name as ours are, is refused by the import.
  const struct {
    std::string name;
    ArchiveError error;
  } cases[] = {
      {std::string(255, 'c'), ArchiveError::kNone},
      {std::string(256, 'c'), ArchiveError::kUnsafeName},
      {".lansuo-tmp-a1b2c3", ArchiveError::kUnsafeName},
      {".lansuo-tmp-a1b2c", ArchiveError::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataRoot data;
    const ArchiveOutcome outcome =
        ImportMacro(data.root, data.WriteZip(MakeZip({Script(), Picture(c.name)})));
    EXPECT_EQ(outcome.error, c.error) << ArchiveErrorText(outcome);
  }
}

#ifndef _WIN32
// A macros folder that is a link to another file system: the import unpacks
// beside the folder the link names, so that its last step stays one rename.
TEST(MacroArchive, ImportIntoAMacrosFolderLinkedToAnotherFileSystem) {
  DataRoot data;
  const std::string other_base = "/dev/shm";
  struct stat here_stat {}, other_stat {};
  if (::stat(other_base.c_str(), &other_stat) != 0 ||
      ::stat(data.dir.path().c_str(), &here_stat) != 0 || here_stat.st_dev == other_stat.st_dev) {
    GTEST_SKIP() << other_base << " is not a file system other than " << data.dir.path()
                 << "'s here: nothing to cross";
  }
  char other_template[] = "/dev/shm/lansuo-test-XXXXXX";
  ASSERT_NE(::mkdtemp(other_template), nullptr);
  const std::string other = other_template;
  struct Cleanup {
    std::string path;
    ~Cleanup() { DeleteFolderTree(path); }
  } cleanup{other};
  const std::string real = other + "/macros";
  // The data folder's macros move over there, a link left in their place.
  ASSERT_EQ(::rename(MacrosFolder(data.root).c_str(), (data.dir / "moved").c_str()), 0);
  ASSERT_TRUE(CreateFolderPath(real));
  ASSERT_EQ(::symlink(real.c_str(), MacrosFolder(data.root).c_str()), 0);

  const std::string zip = data.WriteZip(MakeZip({Script(), Picture("a.bmp", "BM-new")}));
  const ArchiveOutcome imported = ImportMacro(data.root, zip);
  EXPECT_TRUE(imported) << ArchiveErrorText(imported);
  EXPECT_EQ(ReadWholeFile(real + "/M/Pic/a.bmp"), "BM-new");
  EXPECT_EQ(ListSubfolders(real), std::vector<std::string>{"M"});
  EXPECT_EQ(ListSubfolders(other), std::vector<std::string>{"macros"}) << "no import folder left";
  EXPECT_TRUE(std::filesystem::is_symlink(MacrosFolder(data.root)));
}
#endif

}  // namespace
}  // namespace lansuo
