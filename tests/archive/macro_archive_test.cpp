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

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <stop_token>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "base/files.h"
#include "base/folder_entries.h"
#include "base/folders.h"
#include "base/text.h"
#include "imagesearch/bmp.h"
#include "record/anchor_file.h"
#include "script/cipher.h"
#include "support/temp_dir.h"

namespace lansuo {
namespace {

using testing::TempDir;

const std::string kScriptPlain = "160,5,0|001,3|150,图1.bmp,95,1,0,0,0";

// Enciphers plain script text with the same FileCipher and ScriptKey pair the program uses, so an
// archive built here holds a script file in the form a data folder stores it.
std::string Enciphered(const std::string& plain) { return FileCipher(plain, ScriptKey()); }

// Everything under a folder: relative path -> bytes ("<folder>" for folders).
std::map<std::string, std::string> Tree(const std::string& root) {
  // Maps each path relative to `root` to the file's bytes, or to the marker "<folder>" for a
  // folder, so an empty folder still counts; comparing two such maps shows whether anything under
  // a folder was added, removed or changed.
  std::map<std::string, std::string> out;
  // A std::function rather than a plain lambda, because the walk calls itself for each sub-folder.
  std::function<void(const std::string&)> walk = [&](const std::string& relative) {
    // The empty relative path stands for `root` itself, so top-level names carry no leading slash:
    // a file "a" directly under the root maps as "a", not "/a".
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    for (const FolderEntry& e : ListFolderEntries(folder)) {
      const std::string path = relative.empty() ? e.name : relative + "/" + e.name;
      // A folder is recorded before its contents and then walked, so its children appear as
      // "folder/child".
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

// Builds a macro folder with its script and a Pic folder holding `pictures`; an ASSERT failure
// here returns from this helper only, leaving the calling test to go on.
void MakeMacro(const std::string& data_root, const std::string& name,
               const std::map<std::string, std::string>& pictures,
               const std::string& script = Enciphered(kScriptPlain)) {
  // Pic is created even when `pictures` is empty, so every macro made here has that folder.
  const std::string folder = MacroFolder(data_root, name);
  ASSERT_TRUE(CreateFolderPath(folder + "/Pic"));
  ASSERT_TRUE(WriteFileAtomic(folder + "/岚梭脚本.l", script));
  for (const auto& [file, bytes] : pictures) {
    ASSERT_TRUE(WriteFileAtomic(folder + "/Pic/" + file, bytes));
  }
}

// A fixed seed makes the bytes the same on every run, so a failure can be repeated; seeds 1 to 7
// give each use its own content.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::string out(n, '\0');
  // Each 32-bit draw is cut down to its low byte by the cast.
  for (char& c : out) c = static_cast<char>(random());
  return out;
}

// An archive made entry by entry with libzip, for the ones the export
// would never write.
struct ZipEntry {
  // Passed to libzip as is, so a name can hold bytes that are not UTF-8, such as the GBK names of
  // a later test.
  std::string name;  // raw bytes
  std::string bytes;
  bool folder = false;
  // Left at -1, libzip's own external attributes stay; 0 or more sets the host system byte and
  // `attributes` together.
  int system = -1;  // with `attributes`, the external attributes when >= 0
  uint32_t attributes = 0;
};

// Builds a zip in memory with libzip and returns its bytes, so an archive can hold names,
// attributes and layouts that ExportMacro never writes.
std::string MakeZip(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  // An empty, growable memory source that zip_open_from_source writes the archive into.
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr);
  // Keeps one extra reference to the buffer so that zip_close, which releases the archive's hold
  // on it, does not free it before its bytes are read back.
  zip_source_keep(buffer);
  for (const ZipEntry& e : entries) {
    zip_int64_t index;
    if (e.folder) {
      index = zip_dir_add(archive, e.name.c_str(), ZIP_FL_ENC_GUESS);
    } else {
      // The last argument 0 tells libzip not to free the data, which stays owned by `entries` and
      // must live until zip_close, where libzip reads it.
      zip_source_t* source = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
      index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_GUESS);
    }
    EXPECT_GE(index, 0) << e.name << ": " << zip_strerror(archive);
    // Set after the add because the call needs the index the add returned.
    if (e.system >= 0) {
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                       static_cast<zip_uint8_t>(e.system), e.attributes);
    }
  }
  // The archive is only written into `buffer` here; until zip_close the source holds nothing to
  // read.
  EXPECT_EQ(zip_close(archive), 0);
  std::string out;
  // Opens the finished buffer for reading, seeks to its end to learn the size, then reads it all
  // from the start.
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

// Reads a little-endian unsigned number of `width` bytes at `at`: the bytes 0x34 0x12 with width 2
// give 0x1234.
uint32_t Le(const std::string& z, size_t at, int width) {
  uint32_t v = 0;
  // Goes from the last byte down to the first, so the first byte ends up lowest.
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(z[at + i]);
  return v;
}

// Rewrites a field of the named entry in both its local and its central
// header, for the lies libzip would not write.
void Patch(std::string& zip, const std::string& name, size_t local_at, size_t central_at,
           uint32_t value, int width) {
  int patched = 0;
  // Scans every offset for a local ("PK\3\4") or central ("PK\1\2") header signature; the 46 bytes
  // are the size of a central header before its name.
  for (size_t at = 0; at + 46 <= zip.size(); ++at) {
    const bool local = zip.compare(at, 4, "PK\x03\x04") == 0;
    const bool central = zip.compare(at, 4, "PK\x01\x02") == 0;
    if (!local && !central) continue;
    // A local header's name begins 30 bytes in and a central header's 46 bytes in; the name length
    // sits at 26 and 28 respectively.
    const size_t name_at = at + (local ? 30 : 46);
    const uint32_t name_size = Le(zip, at + (local ? 26 : 28), 2);
    // Both the bytes and the length must match, so "M/Pic/a.bmp" does not also patch an entry
    // whose name merely begins with it.
    if (zip.compare(name_at, name_size, name) != 0 || name_size != name.size()) continue;
    for (int i = 0; i < width; ++i) {
      // Writes `value` little-endian over `width` bytes at the field's offset, which differs
      // between the two header kinds.
      zip[at + (local ? local_at : central_at) + i] = static_cast<char>(value >> (8 * i));
    }
    ++patched;
  }
  // Exactly one local and one central header must have matched; any other count means the name was
  // not found or appears twice.
  ASSERT_EQ(patched, 2) << name;
}

// A data folder with one macro in it, to import into.
struct DataRoot {
  // Declared before `root`, so it exists when `root` is built from it.
  TempDir dir;
  std::string root = dir / "soft_data";
  // Every import target starts with one macro, "已有", and a recordings folder, so the checks can
  // show that an import leaves both untouched.
  DataRoot() {
    MakeMacro(root, "已有", {{"a.bmp", "BM-existing"}});
    EXPECT_TRUE(CreateFolderPath(RecordingsFolder(root)));
  }
  // Always writes to the same "in.zip" in the temporary folder, so each call replaces the archive
  // of the one before.
  std::string WriteZip(const std::string& bytes) const {
    const std::string path = dir / "in.zip";
    EXPECT_TRUE(WriteFileAtomic(path, bytes));
    return path;
  }
};

// Pictures cover 300 KiB of random bytes, bytes holding zeros and an empty file, under names in
// Chinese.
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
  // The export reads only the macro's script and the files directly in Pic.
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
  // ZIP_FL_ENC_STRICT returns each name as stored, so names only match the expected UTF-8 strings
  // if the export flagged them as UTF-8.
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    names.emplace_back(zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_STRICT));
  }
  zip_discard(archive);
  zip_error_fini(&error);
  // Folders come first, then the script, then the pictures by byte order; "图" encodes to bytes
  // above any ASCII letter, so "图1.bmp" comes last.
  EXPECT_EQ(names, (std::vector<std::string>{"测试宏/", "测试宏/Pic/", "测试宏/岚梭脚本.l",
                                             "测试宏/Pic/b.png", "测试宏/Pic/empty.gif",
                                             "测试宏/Pic/图1.bmp"}));

  const std::string to = here / "to";
  const ArchiveOutcome imported = ImportMacro(to, zip_path);
  ASSERT_TRUE(imported) << ArchiveErrorText(imported);
  EXPECT_EQ(imported.macro_name, "测试宏");
  EXPECT_FALSE(imported.renamed);
  // The temporary leftover and the sub-folder were never exported, so they are taken out of what
  // the import should produce.
  std::map<std::string, std::string> expected = Tree(MacroFolder(from, "测试宏"));
  expected.erase("Pic/.lansuo-tmp-AbC123");
  expected.erase("Pic/sub");
  EXPECT_EQ(Tree(MacroFolder(to, "测试宏")), expected);
  // The two extra entries are the macros folder and the macro's own folder: the import created no
  // recordings folder and nothing else.
  EXPECT_EQ(Tree(to).size(), 1 + 1 + expected.size()) << "the macros folder and nothing more";
}

// The archive is made from the data folder's own macro, so its name is already taken when it is
// imported back.
TEST(MacroArchive, ImportOverATakenNameGetsAFreshNameAndTouchesNothing) {
  DataRoot data;
  const std::string zip_path = data.dir / "已有.zip";
  ASSERT_TRUE(ExportMacro(data.root, "已有", zip_path));
  // Changing the existing picture after the export lets the checks tell the archive's copy from
  // the folder's.
  ASSERT_TRUE(WriteFileAtomic(MacroFolder(data.root, "已有") + "/Pic/a.bmp", "BM-changed"));
  const auto before = Tree(MacroFolder(data.root, "已有"));

  const ArchiveOutcome imported = ImportMacro(data.root, zip_path);
  ASSERT_TRUE(imported) << ArchiveErrorText(imported);
  EXPECT_TRUE(imported.renamed);
  // The fresh name is 13 characters, all uppercase hexadecimal digits.
  ASSERT_EQ(imported.macro_name.size(), 13u);
  EXPECT_EQ(imported.macro_name.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  EXPECT_EQ(Tree(MacroFolder(data.root, "已有")), before);
  EXPECT_EQ(ReadWholeFile(MacroFolder(data.root, imported.macro_name) + "/Pic/a.bmp"),
            "BM-existing");
  // The import added a second macro instead of writing into the existing one.
  EXPECT_EQ(ListSubfolders(MacrosFolder(data.root)).size(), 2u);
  EXPECT_EQ(ListSubfolders(data.root), (std::vector<std::string>{"岚梭脚本", "录制脚本"}))
      << "no temporary folder left";
}

TEST(MacroArchive, ExportRefusals) {
  DataRoot data;
  ASSERT_TRUE(CreateFolderPath(MacroFolder(data.root, "无脚本") + "/Pic"));
  const std::string out = data.dir / "out.zip";
  EXPECT_EQ(ExportMacro(data.root, "没有", out).error, ArchiveError::kNoSuchMacro);
  // A name that climbs out of the macros folder is refused before any lookup.
  EXPECT_EQ(ExportMacro(data.root, "../soft_data", out).error, ArchiveError::kBadMacroName);
  EXPECT_EQ(ExportMacro(data.root, "无脚本", out).error, ArchiveError::kNoScript);
  EXPECT_FALSE(IsFile(out));
  // The target's parent folder does not exist, so the zip cannot be created; the message must name
  // that path.
  const ArchiveOutcome unwritable = ExportMacro(data.root, "已有", data.dir / "missing/out.zip");
  EXPECT_EQ(unwritable.error, ArchiveError::kCannotWrite);
  EXPECT_NE(ArchiveErrorText(unwritable).find("missing/out.zip"), std::string::npos);
}

#ifndef _WIN32
// Links and special files in Pic are left out of the export and listed by their archive names in
// `skipped`.
TEST(MacroArchive, ExportLeavesOutLinksAndSpecialFilesAndNamesThem) {
  DataRoot data;
  const std::string pic = MacroFolder(data.root, "已有") + "/Pic";
  const std::string secret = data.dir / "secret.txt";
  ASSERT_TRUE(WriteFileAtomic(secret, "private"));
  ASSERT_TRUE(CreateFolderPath(data.dir / "private"));
  // A link to a file outside the macro, whose bytes must not reach the archive.
  ASSERT_EQ(symlink(secret.c_str(), (pic + "/link.bmp").c_str()), 0);
  ASSERT_EQ(symlink((data.dir / "private").c_str(), (pic + "/folder-link").c_str()), 0);
  // A named pipe: reading it could block, so it has to be skipped without being opened.
  ASSERT_EQ(mkfifo((pic + "/fifo.bmp").c_str(), 0600), 0);

  const std::string zip_path = data.dir / "out.zip";
  const ArchiveOutcome exported = ExportMacro(data.root, "已有", zip_path);
  ASSERT_TRUE(exported) << ArchiveErrorText(exported);
  // Listed in byte order, with the macro name in front of each.
  EXPECT_EQ(exported.skipped, (std::vector<std::string>{"已有/Pic/fifo.bmp", "已有/Pic/folder-link",
                                                        "已有/Pic/link.bmp"}));
  // "private" is both the secret file's content and the end of the folder link's target path, so
  // its absence shows that neither a linked file nor a link target was written.
  EXPECT_EQ(ReadWholeFile(zip_path).find("private"), std::string::npos);
  const std::string other = data.dir / "other";
  // The archive imports into a new data folder with only the real picture.
  ASSERT_TRUE(ImportMacro(other, zip_path));
  EXPECT_EQ(Tree(MacroFolder(other, "已有") + "/Pic"),
            (std::map<std::string, std::string>{{"a.bmp", "BM-existing"}}));

  // A script file that is a link is no macro's own: refused.
  const std::string script = MacroFolder(data.root, "已有") + "/岚梭脚本.l";
  ASSERT_TRUE(WriteFileAtomic(data.dir / "script.l", ReadWholeFile(script)));
  ASSERT_EQ(unlink(script.c_str()), 0);
  ASSERT_EQ(symlink((data.dir / "script.l").c_str(), script.c_str()), 0);
  EXPECT_EQ(ExportMacro(data.root, "已有", data.dir / "again.zip").error, ArchiveError::kLink);
  EXPECT_FALSE(IsFile(data.dir / "again.zip"));
}
#endif

// The archive path of a script under the macro name "M", the name most hostile cases use.
const std::string kScript = "M/岚梭脚本.l";
ZipEntry Script() { return {.name = kScript, .bytes = Enciphered(kScriptPlain)}; }
// A script that replays the recordings R1 and R2, and one recording.
const std::string kReplayingPlain = "777,R1,1,0,0|160,1,0|777,R2,2,0,0";
ZipEntry ReplayingScript() { return {.name = kScript, .bytes = Enciphered(kReplayingPlain)}; }
// Builds an entry in the archive's recordings folder under "M"; the default bytes are an
// enciphered script.
ZipEntry Recording(const std::string& file, std::string bytes = Enciphered("124,5,5|160,20")) {
  return {.name = "M/录制脚本/" + file, .bytes = std::move(bytes)};
}
ZipEntry Picture(const std::string& name, std::string bytes = "BM") {
  return {.name = "M/Pic/" + name, .bytes = std::move(bytes)};
}

// One refused archive: a label for the trace, a builder for its bytes and the error the import
// must give.
struct Hostile {
  const char* what;
  std::function<std::string()> zip;
  ArchiveError error;
};

// Each case runs against a fresh data folder and must give its exact error, a message in both
// languages and an unchanged folder tree.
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
      {"C1 control", [] { return MakeZip({Script(), Picture("a\u0085.bmp")}); },
       ArchiveError::kUnsafeName},
      {"bidirectional override", [] { return MakeZip({Script(), Picture("a\u202Epmb.exe")}); },
       ArchiveError::kUnsafeName},
      {"isolate in the macro name",
       [] { return MakeZip({{.name = "M\u2067/岚梭脚本.l", .bytes = Enciphered(kScriptPlain)}}); },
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
         // The Unix mode sits in the upper 16 bits of the external attributes; 0120000 is the Unix
         // file type of a symbolic link.
         link.attributes = 0120777u << 16;
         return MakeZip({Script(), link});
       },
       ArchiveError::kLink},
      {"reparse point",
       [] {
         ZipEntry link = Picture("a.bmp");
         link.system = ZIP_OPSYS_DOS;
         // Marks the entry with a DOS-style attribute bit; the expected error shows the import
         // treats it as a link.
         link.attributes = 0x400;
         return MakeZip({Script(), link});
       },
       ArchiveError::kLink},
      {"fifo",
       [] {
         ZipEntry fifo = Picture("a.bmp");
         fifo.system = ZIP_OPSYS_UNIX;
         // 0010000 is the Unix file type of a named pipe, which the import rejects with the same
         // error as a link.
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
         // One entry more than the limit, counting the script.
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
         // Offsets 22 and 24 are the uncompressed-size fields of the local and central headers;
         // the stated size becomes 256 MiB plus one byte (268435457).
         Patch(zip, "M/Pic/a.bmp", 22, 24, (256u << 20) + 1, 4);
         return zip;
       },
       ArchiveError::kTooLarge},
      {"unpacks past its stated size",
       [] {
         std::string zip = MakeZip({Script(), Picture("a.bmp", std::string(200000, '\0'))});
         // The header now claims 1000 bytes while the data unpacks to 200000.
         Patch(zip, "M/Pic/a.bmp", 22, 24, 1000, 4);
         return zip;
       },
       ArchiveError::kSizeMismatch},
      {"damaged data",
       [] {
         std::string zip = MakeZip({Script(), Picture("a.bmp", RandomBytes(5000, 2))});
         // Offsets 14 and 16 hold the CRC-32 in the local and central headers, so the stored data
         // no longer matches its checksum.
         Patch(zip, "M/Pic/a.bmp", 14, 16, 0x12345678, 4);  // the checksum
         return zip;
       },
       ArchiveError::kDamagedEntry},
      {"encrypted",
       [] {
         std::string zip = MakeZip({Script(), Picture("a.bmp")});
         // Sets bit 0 of the general-purpose flags, the zip format's mark of an encrypted entry,
         // without encrypting anything.
         Patch(zip, "M/Pic/a.bmp", 6, 8, 1, 2);
         return zip;
       },
       ArchiveError::kEncrypted},
      {"other compression",
       [] {
         std::string zip = MakeZip({Script(), Picture("a.bmp", std::string(100, 'a'))});
         // Offsets 8 and 10 hold the compression method; method 12 is declared while the data
         // stays deflated or stored.
         Patch(zip, "M/Pic/a.bmp", 8, 10, 12, 2);  // bzip2
         return zip;
       },
       ArchiveError::kUnsupportedMethod},
      {"no script", [] { return MakeZip({Picture("a.bmp")}); }, ArchiveError::kNoScript},
      {"a recording the macro does not replay",
       [] { return MakeZip({ReplayingScript(), Recording("R1.l"), Recording("R3.l")}); },
       ArchiveError::kUnexpectedEntry},
      {"a recording without .l", [] { return MakeZip({ReplayingScript(), Recording("R1")}); },
       ArchiveError::kUnexpectedEntry},
      {"a recording name no replay line can hold",
       [] {
         // The script's replay line names "a,b", and the recording holds a comma, which separates
         // the fields of a script line.
         return MakeZip({{.name = kScript, .bytes = Enciphered("777,a,b,1,0,0")},
                         Recording("a,b.l")});
       },
       ArchiveError::kUnexpectedEntry},
      {"a recording in a sub-folder",
       [] { return MakeZip({ReplayingScript(), Recording("x/R1.l")}); },
       ArchiveError::kUnexpectedEntry},
      {"a recording that is no script text",
       [] { return MakeZip({ReplayingScript(), Recording("R1.l", "MZ\x90\0 not a script")}); },
       ArchiveError::kNotScriptText},
      {"a damaged recording after one placed",  // the first is taken back
       [] {
         // R1 is valid and imported first; R2's checksum is then broken, so its failure must also
         // undo R1.
         std::string zip = MakeZip({ReplayingScript(), Recording("R1.l"),
                                    Recording("R2.l", Enciphered(std::string(5000, '1')))});
         Patch(zip, "M/录制脚本/R2.l", 14, 16, 0x12345678, 4);
         return zip;
       },
       ArchiveError::kDamagedEntry},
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
  // SCOPED_TRACE adds the case label to any failure inside the loop body.
  for (const Hostile& c : cases) {
    SCOPED_TRACE(c.what);
    DataRoot data;
    const std::string path = data.WriteZip(c.zip());
    // Taken before the import so any file it writes, moves or leaves behind shows as a difference.
    const auto before = Tree(data.root);
    const ArchiveOutcome outcome = ImportMacro(data.root, path);
    EXPECT_EQ(outcome.error, c.error) << ArchiveErrorText(outcome);
    EXPECT_FALSE(ArchiveErrorText(outcome).empty());
    EXPECT_FALSE(ArchiveErrorTextChinese(outcome).empty());
    // No folder, file or leftover may remain, whatever step refused the archive.
    EXPECT_EQ(Tree(data.root), before);
  }
}

// Windows holds names that differ only in letter case as one file, beyond
// ASCII too: such a pair would import with one picture lost there, so it is
// refused on every system, naming both.
TEST(MacroArchive, NamesThatFoldAlikeAreRefusedNamingBoth) {
  // Each pair is joined by simple case folding, including sigma forms, a Kelvin sign, a capital
  // sharp s, a digraph and full-width letters.
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"Ä.bmp", "ä.bmp"},   {"Σ.bmp", "ς.bmp"},      {"Жук.png", "жУК.png"},
      {"ẞ.bmp", "ß.bmp"},   {"\u212A.bmp", "k.bmp"}, {"Ǆ.bmp", "ǆ.bmp"},
      {"Ａ.bmp", "ａ.bmp"},  // full-width letters
  };
  for (const auto& [first, second] : pairs) {
    SCOPED_TRACE(first + " / " + second);
    DataRoot data;
    const std::string path =
        data.WriteZip(MakeZip({Script(), Picture(first, "BM1"), Picture(second, "BM2")}));
    const auto before = Tree(data.root);
    const ArchiveOutcome outcome = ImportMacro(data.root, path);
    EXPECT_EQ(outcome.error, ArchiveError::kDuplicateEntry);
    // Both the English and the Chinese message must name each of the two entries.
    for (const std::string& text : {ArchiveErrorText(outcome), ArchiveErrorTextChinese(outcome)}) {
      EXPECT_NE(text.find("M/Pic/" + first), std::string::npos) << text;
      EXPECT_NE(text.find("M/Pic/" + second), std::string::npos) << text;
    }
    EXPECT_EQ(Tree(data.root), before);
  }

  // Names that only full folding would join are two files on Windows too.
  DataRoot data;
  // All five names must import as separate files; their bytes tell which file is which.
  const std::string path = data.WriteZip(
      MakeZip({Script(), Picture("ß.bmp", "BM1"), Picture("ss.bmp", "BM2"),
               Picture("ǅ.bmp", "BM3"), Picture("İ.bmp", "BM4"), Picture("i.bmp", "BM5")}));
  const ArchiveOutcome imported = ImportMacro(data.root, path);
  ASSERT_TRUE(imported) << ArchiveErrorText(imported);
  const std::string pic = MacroFolder(data.root, "M") + "/Pic/";
  EXPECT_EQ(ReadWholeFile(pic + "ß.bmp"), "BM1");
  EXPECT_EQ(ReadWholeFile(pic + "ss.bmp"), "BM2");
  EXPECT_EQ(ReadWholeFile(pic + "İ.bmp"), "BM4");
  EXPECT_EQ(ReadWholeFile(pic + "i.bmp"), "BM5");
}

// Writes `value` as `width` little-endian bytes, the form every number in a zip header takes.
std::string LittleEndian(uint64_t value, int width) {
  std::string out;
  for (int i = 0; i < width; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// An archive whose end records claim `count` entries while its central
// directory holds one: the claim is all an import may read before refusing.
std::string ClaimingEntries(uint64_t count, bool zip64) {
  // One entry only, so a correct count is 1 and any larger count is a lie.
  std::string zip = MakeZip({Script()});
  // Without an archive comment the end-of-central-directory record is the last 22 bytes.
  const size_t end = zip.size() - 22;  // no comment
  EXPECT_EQ(zip.compare(end, 4, "PK\x05\x06"), 0);
  // Offsets 12 and 16 of that record hold the central directory's size and offset, kept so that
  // the rebuilt records still point at it.
  const uint64_t directory_size = Le(zip, end + 12, 4), directory_at = Le(zip, end + 16, 4);
  zip.resize(end);
  if (!zip64) {
    // The plain end record with `count` in both entry-count fields; their 16 bits limit such
    // counts to 65535.
    return zip + "PK\x05\x06" + LittleEndian(0, 4) + LittleEndian(count, 2) +
           LittleEndian(count, 2) + LittleEndian(directory_size, 4) +
           LittleEndian(directory_at, 4) + LittleEndian(0, 2);
  }
  const size_t record_at = zip.size();
  // A zip64 end record: a remaining size of 44, versions 45, disk numbers 0, then 64-bit counts,
  // size and offset.
  zip += "PK\x06\x06" + LittleEndian(44, 8) + LittleEndian(45, 2) + LittleEndian(45, 2) +
         LittleEndian(0, 4) + LittleEndian(0, 4) + LittleEndian(count, 8) +
         LittleEndian(count, 8) + LittleEndian(directory_size, 8) + LittleEndian(directory_at, 8);
  // The zip64 locator, pointing at the record above and stating one disk in all.
  zip += "PK\x06\x07" + LittleEndian(0, 4) + LittleEndian(record_at, 8) + LittleEndian(1, 4);
  // A classic end record whose fields all hold their maximum, which sends a reader to the zip64
  // record.
  return zip + "PK\x05\x06" + LittleEndian(0, 4) + LittleEndian(0xFFFF, 2) +
         LittleEndian(0xFFFF, 2) + LittleEndian(0xFFFFFFFF, 4) + LittleEndian(0xFFFFFFFF, 4) +
         LittleEndian(0, 2);
}

// The entry count is read from the end records before any index is built:
// an archive claiming millions of entries is refused at once, naming them.
TEST(MacroArchive, AClaimOfTooManyEntriesIsRefusedBeforeReadingThem) {
  // The first two counts fit the classic record, the last two need zip64; UINT64_MAX is the
  // largest claim possible.
  for (const auto& [count, zip64] : std::vector<std::pair<uint64_t, bool>>{
           {5001, false}, {65535, false}, {2600000, true}, {UINT64_MAX, true}}) {
    SCOPED_TRACE(count);
    DataRoot data;
    const std::string path = data.WriteZip(ClaimingEntries(count, zip64));
    const auto started = std::chrono::steady_clock::now();
    const ArchiveOutcome outcome = ImportMacro(data.root, path);
    // Building an index for the claimed entries would take far longer than five seconds, so the
    // time shows the claim alone was read.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(outcome.error, ArchiveError::kTooManyEntries);
    EXPECT_EQ(ArchiveErrorText(outcome),
              "more than 5000 entries (" + std::to_string(count) + ")");
  }
  // The same records with an honest count: a well-formed archive.
  DataRoot data;
  // With a count of 1 the same zip64 records describe the archive truly, so refusals above come
  // from the count, not the layout.
  const ArchiveOutcome honest = ImportMacro(data.root, data.WriteZip(ClaimingEntries(1, true)));
  EXPECT_TRUE(honest) << ArchiveErrorText(honest);
}

// A macro's replay lines name recordings of the recordings folder: they go
// into its archive, and an import puts them into the recordings folder
// without replacing one, the replay lines following a fresh name.
TEST(MacroArchive, TheRecordingsAMacroReplaysTravelWithIt) {
  TempDir here;
  const std::string from = here / "from";
  // The macro's lines name R1 twice, 录制2 once and 缺, which has no file; the text is GBK before it
  // is enciphered.
  const std::string plain = Utf8ToGbk(
      "777,R1,1,0,0|160,2,0|777,录制2,2,1,3|150,图.bmp,95,1,0,0,0|777,R1,3,0,0|777,缺,1,0,0");
  MakeMacro(from, "宏", {{"图.bmp", "BM"}}, Enciphered(plain));
  // Two recordings with different contents, so the checks can tell which file lands where.
  const std::string r1 = Enciphered("124,1,2|160,5|125"), r2 = Enciphered("103,65|160,9");
  ASSERT_TRUE(CreateFolderPath(RecordingsFolder(from)));
  ASSERT_TRUE(WriteFileAtomic(RecordingsFolder(from) + "/R1.l", r1));
  ASSERT_TRUE(WriteFileAtomic(RecordingsFolder(from) + "/录制2.l", r2));
  // Not named by any replay line, so it must stay out of the archive.
  ASSERT_TRUE(WriteFileAtomic(RecordingsFolder(from) + "/unrelated.l", r2));

  const std::string zip_path = here / "宏.zip";
  const ArchiveOutcome exported = ExportMacro(from, "宏", zip_path);
  ASSERT_TRUE(exported) << ArchiveErrorText(exported);
  // 缺 has no file in the recordings folder: the export still succeeds and reports it.
  EXPECT_EQ(exported.missing_recordings, std::vector<std::string>{"缺"});
  EXPECT_EQ(exported.searched, RecordingsFolder(from));

  // Into a data folder that has an R1 of its own: that one stays, the
  // archive's gets a fresh name and both of its lines follow it.
  const std::string to = here / "to";
  ASSERT_TRUE(CreateFolderPath(RecordingsFolder(to)));
  ASSERT_TRUE(WriteFileAtomic(RecordingsFolder(to) + "/R1.l", "theirs"));
  // The target already has R1.l, so the archive's R1 must arrive under another name.
  const ArchiveOutcome imported = ImportMacro(to, zip_path);
  ASSERT_TRUE(imported) << ArchiveErrorText(imported);
  ASSERT_EQ(imported.recordings.size(), 2u);
  // Each pair holds a recording's name in the archive and the name it got on import, in the order
  // of the script's replay lines.
  const auto& [r1_name, fresh] = imported.recordings[0];
  EXPECT_EQ(r1_name, "R1");
  ASSERT_EQ(fresh.size(), 13u);
  EXPECT_EQ(imported.recordings[1], (std::pair<std::string, std::string>{"录制2", "录制2"}));
  EXPECT_EQ(Tree(RecordingsFolder(to)),
            (std::map<std::string, std::string>{
                {"R1.l", "theirs"}, {fresh + ".l", r1}, {"录制2.l", r2}}));
  std::string expected = plain;
  // Rewrites every "777,R1," line: R1 starts 4 bytes in, after "777,", and its 2 bytes are
  // replaced by the fresh name.
  for (size_t at; (at = expected.find("777,R1,")) != std::string::npos;) {
    expected.replace(at + 4, 2, fresh);
  }
  EXPECT_EQ(ReadWholeFile(MacroFolder(to, "宏") + "/岚梭脚本.l"), Enciphered(expected));
  EXPECT_EQ(ListSubfolders(MacroFolder(to, "宏")), std::vector<std::string>{"Pic"});
  EXPECT_EQ(ListSubfolders(to), (std::vector<std::string>{"岚梭脚本", "录制脚本"}));

  // Where no name is taken, everything arrives as it left.
  const std::string third = here / "third";
  // In a data folder without recordings both keep their names and the script arrives unchanged.
  ASSERT_TRUE(ImportMacro(third, zip_path));
  EXPECT_EQ(ReadWholeFile(MacroFolder(third, "宏") + "/岚梭脚本.l"), Enciphered(plain));
  EXPECT_EQ(Tree(RecordingsFolder(third)),
            (std::map<std::string, std::string>{{"R1.l", r1}, {"录制2.l", r2}}));
}

// The anchors kept beside a recording travel with it, and follow it when it
// gets a fresh name; anchors that do not read as such, or whose recording is
// not in the archive, are refused.
TEST(MacroArchive, TheAnchorsOfARecordingTravelWithIt) {
  TempDir here;
  const std::string from = here / "from";
  MakeMacro(from, "宏", {}, Enciphered("777,R1,1,0,0|777,R2,1,0,0"));
  const std::string r = Enciphered("125|160,5");
  // Anchor settings that only need to survive the trip, encoded with one picture of their own.
  Anchor anchor{.press = 1, .x = 3, .y = 4, .offset_x = 1, .offset_y = 2};
  // 2 by 3 pixels at 3 bytes each for the 24-bit picture: 18 bytes.
  const std::vector<uint8_t> pixels(2 * 3 * 3, 0x5a);
  anchor.picture = EncodeBmp24(2, 3, pixels.data());
  const std::string anchors = EncodeAnchors({anchor});
  ASSERT_TRUE(CreateFolderPath(RecordingsFolder(from)));
  ASSERT_TRUE(WriteFileAtomic(RecordingsFolder(from) + "/R1.l", r));
  ASSERT_TRUE(WriteFileAtomic(RecordingsFolder(from) + "/R1.l.anchors", anchors));
  // A second replayed recording with no anchors, so the export must not invent any for it.
  ASSERT_TRUE(WriteFileAtomic(RecordingsFolder(from) + "/R2.l", r));  // none of its own
  const std::string zip_path = here / "宏.zip";
  ASSERT_TRUE(ExportMacro(from, "宏", zip_path));

  const std::string to = here / "to";
  ASSERT_TRUE(CreateFolderPath(RecordingsFolder(to)));
  ASSERT_TRUE(WriteFileAtomic(RecordingsFolder(to) + "/R1.l", "theirs"));
  const ArchiveOutcome imported = ImportMacro(to, zip_path);
  ASSERT_TRUE(imported) << ArchiveErrorText(imported);
  // R1 is the first replay line, so its pair comes first; its anchors must follow the fresh name.
  const std::string fresh = imported.recordings[0].second;
  EXPECT_EQ(Tree(RecordingsFolder(to)),
            (std::map<std::string, std::string>{{"R1.l", "theirs"},
                                                {fresh + ".l", r},
                                                {fresh + ".l.anchors", anchors},
                                                {"R2.l", r}}));

  // Archives whose anchors do not decode, or belong to no recording in the archive, are refused
  // with the folder left as it was.
  const struct {
    const char* what;
    std::vector<ZipEntry> entries;
    ArchiveError error;
  } refused[] = {
      {"damaged anchors",
       {ReplayingScript(), Recording("R1.l"), Recording("R1.l.anchors", "lansuo anchors 1\nx")},
       ArchiveError::kDamagedEntry},
      {"anchors without their recording",
       {ReplayingScript(), Recording("R1.l.anchors", anchors)},
       ArchiveError::kUnexpectedEntry},
      {"anchors of a recording the macro does not replay",
       {ReplayingScript(), Recording("R1.l"), Recording("其他.l.anchors", anchors)},
       ArchiveError::kUnexpectedEntry},
  };
  for (const auto& c : refused) {
    DataRoot data;
    const auto before = Tree(data.root);
    const ArchiveOutcome outcome = ImportMacro(data.root, data.WriteZip(MakeZip(c.entries)));
    EXPECT_EQ(outcome.error, c.error) << c.what << ": " << ArchiveErrorText(outcome);
    EXPECT_EQ(Tree(data.root), before) << c.what;
  }
}

// A stop at any point of an import or an export ends it with kCancelled and
// nothing written: no macro, no recording, no zip file.
TEST(MacroArchive, AStopLeavesNothingWhereverItComes) {
  // The progress callback requests the stop once a report reaches `stop_at`, so 0 stops at the
  // first report and 100 at the last.
  for (const int stop_at : {0, 30, 60, 100}) {
    SCOPED_TRACE(stop_at);
    DataRoot data;
    const std::string path = data.WriteZip(MakeZip(
        {ReplayingScript(), Picture("a.bmp", RandomBytes(1 << 20, 5)), Recording("R1.l"),
         Recording("R2.l")}));
    const auto before = Tree(data.root);
    std::stop_source stop;
    std::vector<int> reported;
    // `stop` is captured by reference, so the callback always acts on the source `stop` holds at
    // the time.
    const ArchiveWork work{.stop = stop.get_token(), .progress = [&](int percent) {
                             reported.push_back(percent);
                             if (percent >= stop_at) stop.request_stop();
                           }};
    const ArchiveOutcome imported = ImportMacro(data.root, path, work);
    EXPECT_EQ(imported.error, ArchiveError::kCancelled) << ArchiveErrorText(imported);
    EXPECT_EQ(Tree(data.root), before);

    stop = std::stop_source();
    reported.clear();
    const std::string out = data.dir / "out.zip";
    // A 1 MiB picture gives the export enough bytes to report progress at several points.
    ASSERT_TRUE(WriteFileAtomic(MacroFolder(data.root, "已有") + "/Pic/b.bmp", RandomBytes(1 << 20, 6)));
    const ArchiveOutcome exported = ExportMacro(data.root, "已有", out, work);
    EXPECT_EQ(exported.error, ArchiveError::kCancelled) << ArchiveErrorText(exported);
    EXPECT_FALSE(IsFile(out));
  }

  // Unstopped, the progress climbs to 100.
  DataRoot data;
  const std::string path =
      data.WriteZip(MakeZip({Script(), Picture("a.bmp", RandomBytes(1 << 20, 7))}));
  std::vector<int> reported;
  const ArchiveOutcome imported =
      ImportMacro(data.root, path, {.progress = [&](int percent) { reported.push_back(percent); }});
  ASSERT_TRUE(imported) << ArchiveErrorText(imported);
  ASSERT_FALSE(reported.empty());
  // Reports may repeat a value but never go back down.
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
  EXPECT_EQ(reported.back(), 100);
}

// Entry names without the UTF-8 flag are decoded as GBK, so archives from tools that write local
// names still import.
TEST(MacroArchive, NamesWithoutTheUtf8FlagAreReadAsGbk) {
  DataRoot data;
  const std::string gbk_macro = "\xBA\xEA";  // 宏
  // The names are raw GBK bytes, not valid UTF-8, so the archive carries them without the UTF-8
  // flag.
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

// A name holding an escape sequence is refused, and its control byte is shown as '?' so the
// message cannot drive a terminal.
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
  // Picture names up to 255 bytes, including one ending like another program's temporary file,
  // pass both ways.
  TempDir here;
  const std::string from = here / "from";
  std::string chinese;
  while (chinese.size() < 255) chinese += "图";  // 85 characters, 255 bytes
  // 244, 245 and 255 ASCII bytes, and 85 three-byte characters making 255 bytes.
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
    // Two hours back makes each picture old enough for the stale-file cleanup to act on it, if it
    // took the name as its own.
    std::filesystem::last_write_time(std::filesystem::u8path(pic + name),
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(2));
  }
  // If it removed any picture the two trees would differ.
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
  // 256 bytes is one over the limit; a name with ".lansuo-tmp-" and six more characters looks like
  // the program's own leftover, while five characters do not.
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
  // /dev/shm is used as a second file system; the case is skipped when it is missing or on the
  // same device.
  DataRoot data;
  const std::string other_base = "/dev/shm";
  struct stat here_stat {}, other_stat {};
  if (::stat(other_base.c_str(), &other_stat) != 0 ||
      ::stat(data.dir.path().c_str(), &here_stat) != 0 || here_stat.st_dev == other_stat.st_dev) {
    GTEST_SKIP() << other_base << " is not a file system other than " << data.dir.path()
                 << "'s here: nothing to cross";
  }
  // mkdtemp rewrites the X's in place, so the template must be a writable array.
  char other_template[] = "/dev/shm/lansuo-test-XXXXXX";
  ASSERT_NE(::mkdtemp(other_template), nullptr);
  const std::string other = other_template;
  // Deletes the folder on the other file system when the test returns, including on an early
  // ASSERT return.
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
  // A rename cannot cross file systems, so the import has to unpack beside the folder the link
  // points to.
  const ArchiveOutcome imported = ImportMacro(data.root, zip);
  EXPECT_TRUE(imported) << ArchiveErrorText(imported);
  EXPECT_EQ(ReadWholeFile(real + "/M/Pic/a.bmp"), "BM-new");
  // Only the imported macro is there, and only "macros" in the parent, so no working folder
  // remains.
  EXPECT_EQ(ListSubfolders(real), std::vector<std::string>{"M"});
  EXPECT_EQ(ListSubfolders(other), std::vector<std::string>{"macros"}) << "no import folder left";
  EXPECT_TRUE(std::filesystem::is_symlink(MacrosFolder(data.root)));
}
#endif

}  // namespace
}  // namespace lansuo
