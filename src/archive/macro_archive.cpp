#include "archive/macro_archive.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <map>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/case_fold.h"
#include "base/files.h"
#include "base/folder_entries.h"
#include "base/folders.h"
#include "base/names.h"
#include "base/temporary_name.h"
#include "base/text.h"
#include "base/unique_name.h"
#include "base/utf8.h"
#include "record/anchor_file.h"
#include "script/cipher.h"
#include "script/script_file.h"
#include "script/replay_lines.h"
#include "script/script_text.h"

namespace lansuo {
namespace {

struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;

struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileClose>;

struct ZipSourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using ZipSource = std::unique_ptr<zip_source_t, ZipSourceFree>;

// U+FFFD, what a GBK conversion makes of bytes it cannot convert.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    uint32_t code = 0;
    const size_t length = DecodeUtf8At(s, i, code);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Windows' device names, which name no file whatever extension follows.
bool IsDeviceName(std::string_view name) {
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = AsciiUpper(c);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (base == device) return true;
  }
  if (base.size() >= 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0)) {
    const std::string_view number = std::string_view(base).substr(3);
    if (number.size() == 1 && number[0] >= '0' && number[0] <= '9') return true;
    // Windows counts the superscript digits as digits here.
    if (number == "\xC2\xB9" || number == "\xC2\xB2" || number == "\xC2\xB3") return true;
  }
  return false;
}

// An entry name as a message may show it: control characters,
// bidirectional formatting and bytes that are no UTF-8 become "?".
std::string Printable(std::string_view name) { return PrintableName(name); }

// The limits as the messages write them.
const std::string& EntriesLimit() {
  static const std::string text = std::to_string(kMaxArchiveEntries);
  return text;
}
const std::string& MebibytesLimit() {
  static const std::string text = std::to_string(kMaxArchiveUnpackedBytes >> 20);
  return text;
}

ArchiveOutcome Fail(ArchiveError error, std::string_view entry = {}, IoResult io = {}) {
  ArchiveOutcome outcome;
  outcome.error = error;
  outcome.entry = Printable(entry);
  outcome.io = io;
  return outcome;
}

// Where an entry of the archive goes in the macro folder.
enum class Place {
  kTopFolder,
  kScript,
  kPictureFolder,
  kPicture,
  kRecordingFolder,
  kRecording,
  kRecordingAnchors,  // the anchors kept beside a recording (NAME.l.anchors)
};

// The files of the recording `name` (without ".l") that go with it into an
// archive and out of one: the script file, then its anchors when it has them.
std::vector<std::string> RecordingFileNames(const std::string& name) {
  return {name + kScriptExtension, AnchorsPathOf(name + kScriptExtension)};
}

// The recording name of a recording file's name in an archive: NAME.l,
// where NAME can stand in a replay line (no "," or "|", and the same after
// the line's GBK); empty when it is none.
std::string RecordingNameOf(std::string_view file) {
  const std::string_view extension = kScriptExtension;
  if (file.size() <= extension.size() || !file.ends_with(extension)) return {};
  std::string name(file.substr(0, file.size() - extension.size()));
  const std::string gbk = Utf8ToGbk(name);
  if (gbk.find_first_of(",|") != std::string::npos || GbkToUtf8(gbk) != name) return {};
  return name;
}

// The recording name of the file of a recording's anchors: NAME.l.anchors,
// NAME as above; empty when it is none.
std::string AnchorsRecordingNameOf(std::string_view file) {
  const std::string_view extension = kAnchorsExtension;
  if (!file.ends_with(extension)) return {};
  return RecordingNameOf(file.substr(0, file.size() - extension.size()));
}

struct Entry {
  zip_uint64_t index;
  Place place;
  std::string file;  // the file's name, for kPicture and kRecording
  uint64_t size;     // as stated in the archive
};

// Sorts an entry name into the layout; `top` is the macro name every entry
// must share (empty before the first).
ArchiveOutcome Classify(std::string_view raw, std::string& top, Entry& entry) {
  if (raw.empty()) return Fail(ArchiveError::kUnsafeName, raw);
  for (char c : raw) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '\\') return Fail(ArchiveError::kUnsafeName, raw);
  }
  if (raw.front() == '/') return Fail(ArchiveError::kUnsafeName, raw);
  if (!IsUtf8(raw)) return Fail(ArchiveError::kNotUtf8, raw);

  const bool folder = raw.back() == '/';
  std::string_view path = folder ? raw.substr(0, raw.size() - 1) : raw;
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t slash = path.find('/', start);
    parts.emplace_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
    if (!IsPortableName(parts.back())) return Fail(ArchiveError::kUnsafeName, raw);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }

  if (top.empty()) top = parts[0];
  if (parts[0] != top) return Fail(ArchiveError::kTwoMacros, raw);
  if (folder && parts.size() == 1) {
    entry.place = Place::kTopFolder;
  } else if (folder && parts.size() == 2 && parts[1] == kPictureFolderName) {
    entry.place = Place::kPictureFolder;
  } else if (!folder && parts.size() == 2 && parts[1] == kMacroScriptFileName) {
    entry.place = Place::kScript;
  } else if (!folder && parts.size() == 3 && parts[1] == kPictureFolderName) {
    // A picture named as our temporary files are would be taken for a
    // half-written one and removed.
    if (IsTemporaryName(parts[2])) return Fail(ArchiveError::kUnsafeName, raw);
    entry.place = Place::kPicture;
    entry.file = parts[2];
  } else if (folder && parts.size() == 2 && parts[1] == kRecordingsFolderName) {
    entry.place = Place::kRecordingFolder;
  } else if (!folder && parts.size() == 3 && parts[1] == kRecordingsFolderName &&
             !RecordingNameOf(parts[2]).empty()) {
    entry.place = Place::kRecording;
    entry.file = parts[2];
  } else if (!folder && parts.size() == 3 && parts[1] == kRecordingsFolderName &&
             !AnchorsRecordingNameOf(parts[2]).empty()) {
    entry.place = Place::kRecordingAnchors;
    entry.file = parts[2];
  } else {
    return Fail(ArchiveError::kUnexpectedEntry, raw);
  }
  return {};
}

// What the entry's attributes say it is: links and devices are refused, and
// a folder must be named as one.
ArchiveOutcome CheckAttributes(zip_t* archive, zip_uint64_t index, std::string_view name,
                               bool folder) {
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
    return Fail(ArchiveError::kNotAnArchive, name);
  }
  // FILE_ATTRIBUTE_REPARSE_POINT: a link or junction made on Windows.
  constexpr zip_uint32_t kReparsePoint = 0x400;
  if (attributes & kReparsePoint) return Fail(ArchiveError::kLink, name);
  if (system == ZIP_OPSYS_UNIX) {
    const zip_uint32_t type = (attributes >> 16) & 0170000;
    constexpr zip_uint32_t kRegular = 0100000, kFolder = 0040000;
    if (type != 0 && type != kRegular && type != kFolder) return Fail(ArchiveError::kLink, name);
    if ((type == kFolder && !folder) || (type == kRegular && folder)) {
      return Fail(ArchiveError::kUnexpectedEntry, name);
    }
  }
  return {};
}

// Counts the work done against a total and reports each new percent; says
// whether the work is to stop.
class Progress {
 public:
  Progress(const ArchiveWork& work, uint64_t total) : work_(work), total_(total ? total : 1) {}
  void SetTotal(uint64_t total) { total_ = total ? total : 1; }
  void Add(uint64_t done) { Set(done_ + done); }
  void Set(uint64_t done) {
    done_ = std::min(done, total_);
    const int percent = static_cast<int>(done_ * 100 / total_);
    if (percent != reported_ && work_.progress) work_.progress(percent);
    reported_ = percent;
  }
  uint64_t done() const { return done_; }
  uint64_t total() const { return total_; }
  bool Stopped() const { return work_.stop.stop_requested(); }

 private:
  const ArchiveWork& work_;
  uint64_t total_;
  uint64_t done_ = 0;
  int reported_ = -1;
};

// Unpacks one entry, never more than its stated size: the header's sizes are
// only a claim.
ArchiveOutcome ReadEntry(zip_t* archive, const Entry& entry, std::string_view name,
                         std::string& out, Progress* progress = nullptr) {
  out.clear();
  ZipFile file(zip_fopen_index(archive, entry.index, 0));
  if (!file) return Fail(ArchiveError::kDamagedEntry, name);
  std::vector<char> chunk(64 * 1024);
  for (;;) {
    if (progress && progress->Stopped()) return Fail(ArchiveError::kCancelled);
    const zip_int64_t got = zip_fread(file.get(), chunk.data(), chunk.size());
    if (got < 0) return Fail(ArchiveError::kDamagedEntry, name);
    if (got == 0) break;
    if (static_cast<uint64_t>(got) > entry.size - out.size()) {
      return Fail(ArchiveError::kSizeMismatch, name);
    }
    out.append(chunk.data(), static_cast<size_t>(got));
    if (progress) progress->Add(static_cast<uint64_t>(got));
  }
  if (out.size() != entry.size) return Fail(ArchiveError::kDamagedEntry, name);
  return {};
}

uint64_t ReadLe(std::string_view bytes, size_t at, int width) {
  uint64_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
  }
  return value;
}

// What the end of a zip file says of its central directory, read before
// libzip builds its index of every entry: an archive that claims millions
// of entries costs nothing to refuse. The sizes the central directory gives
// each entry are summed too (at most kMaxArchiveEntries headers are read).
// Anything it cannot make sense of is left to libzip, which refuses it.
ArchiveOutcome CheckCentralDirectory(std::string_view zip) {
  constexpr size_t kEndSize = 22;
  if (zip.size() < kEndSize) return {};
  // The end record: its signature, searched back over the longest comment.
  const size_t lowest = zip.size() > kEndSize + 0xFFFF ? zip.size() - kEndSize - 0xFFFF : 0;
  size_t end = std::string_view::npos;
  for (size_t at = zip.size() - kEndSize + 1; at-- > lowest;) {
    if (zip.compare(at, 4, "PK\x05\x06") == 0) {
      end = at;
      break;
    }
  }
  if (end == std::string_view::npos) return {};
  uint64_t count = std::max(ReadLe(zip, end + 8, 2), ReadLe(zip, end + 10, 2));
  uint64_t directory_size = ReadLe(zip, end + 12, 4);
  uint64_t directory_at = ReadLe(zip, end + 16, 4);
  // Zip64: the locator just before the end record points at a larger one.
  if (end >= 20 && zip.compare(end - 20, 4, "PK\x06\x07") == 0) {
    const uint64_t at = ReadLe(zip, end - 20 + 8, 8);
    if (zip.size() >= 56 && at <= zip.size() - 56 &&
        zip.compare(static_cast<size_t>(at), 4, "PK\x06\x06") == 0) {
      const auto z = static_cast<size_t>(at);
      count = std::max(ReadLe(zip, z + 24, 8), ReadLe(zip, z + 32, 8));
      directory_size = ReadLe(zip, z + 40, 8);
      directory_at = ReadLe(zip, z + 48, 8);
    }
  }
  if (count > kMaxArchiveEntries) {
    return Fail(ArchiveError::kTooManyEntries, std::to_string(count));
  }
  if (directory_at > zip.size() || directory_size > zip.size() - directory_at) return {};

  // The stated sizes, each from its header or its zip64 field.
  uint64_t total = 0;
  size_t at = static_cast<size_t>(directory_at);
  const size_t directory_end = static_cast<size_t>(directory_at + directory_size);
  for (uint64_t i = 0; i < count && at + 46 <= directory_end; ++i) {
    if (zip.compare(at, 4, "PK\x01\x02") != 0) return {};
    uint64_t size = ReadLe(zip, at + 24, 4);
    const auto name_size = static_cast<size_t>(ReadLe(zip, at + 28, 2));
    const auto extra_size = static_cast<size_t>(ReadLe(zip, at + 30, 2));
    const auto comment_size = static_cast<size_t>(ReadLe(zip, at + 32, 2));
    const size_t extra_at = at + 46 + name_size;
    if (extra_at + extra_size > directory_end) return {};
    if (size == 0xFFFFFFFF) {
      for (size_t field = extra_at; field + 4 <= extra_at + extra_size;) {
        const uint64_t id = ReadLe(zip, field, 2), length = ReadLe(zip, field + 2, 2);
        if (id == 0x0001 && length >= 8 && field + 12 <= extra_at + extra_size) {
          size = ReadLe(zip, field + 4, 8);
          break;
        }
        field += 4 + static_cast<size_t>(length);
      }
    }
    if (size > kMaxArchiveUnpackedBytes - total) return Fail(ArchiveError::kTooLarge);
    total += size;
    at = extra_at + extra_size + comment_size;
  }
  return {};
}

// Deletes the import's temporary folder unless the import went through.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string path) : path_(std::move(path)) {}
  ~TemporaryFolder() {
    if (!kept_) DeleteFolderTree(path_);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

// The files an import has put into place, removed again unless it went
// through: they were made by this import, so nothing else is lost.
class PlacedFiles {
 public:
  PlacedFiles() = default;
  ~PlacedFiles() {
    if (kept_) return;
    for (const std::string& path : paths_) RemoveFile(path);
  }
  PlacedFiles(const PlacedFiles&) = delete;
  PlacedFiles& operator=(const PlacedFiles&) = delete;
  void Add(std::string path) { paths_.push_back(std::move(path)); }
  void Keep() { kept_ = true; }

 private:
  std::vector<std::string> paths_;
  bool kept_ = false;
};

bool IsTaken(const IoResult& result) {
  return result.error == std::errc::file_exists || result.error == std::errc::directory_not_empty;
}

// The bytes of an archive that libzip has written into a buffer source.
bool SourceBytes(zip_source_t* source, std::string& out) {
  if (zip_source_open(source) != 0) return false;
  bool ok = false;
  if (zip_source_seek(source, 0, SEEK_END) == 0) {
    const zip_int64_t size = zip_source_tell(source);
    if (size >= 0 && zip_source_seek(source, 0, SEEK_SET) == 0) {
      out.resize(static_cast<size_t>(size));
      ok = zip_source_read(source, out.data(), out.size()) == size;
    }
  }
  zip_source_close(source);
  return ok;
}

}  // namespace

bool IsPortableName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  for (char c : name) {
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return false;
  }
  // Control characters, C1 ones included, and the bidirectional overrides
  // that would show the name as another.
  if (HasHiddenCharacter(name)) return false;
  if (name.back() == '.' || name.back() == ' ') return false;
  return !IsDeviceName(name);
}

std::string ArchiveErrorText(const ArchiveOutcome& o) {
  const std::string quoted = "\"" + o.entry + "\"";
  switch (o.error) {
    case ArchiveError::kNone: return "done";
    case ArchiveError::kNoSuchMacro:
      return "there is no macro " + quoted + (o.searched.empty() ? "" : " in " + o.searched);
    case ArchiveError::kBadMacroName:
      return "the macro name " + quoted + " cannot be carried in an archive";
    case ArchiveError::kCannotRead: return "cannot read " + o.entry + ": " + ReasonText(o.io.error);
    case ArchiveError::kCannotWrite:
      return "cannot write " + o.entry + ": " + ReasonText(o.io.error);
    case ArchiveError::kNotAnArchive: return "not a zip archive, or a damaged one";
    case ArchiveError::kTooManyEntries:
      return "more than " + EntriesLimit() + " entries" +
             (o.entry.empty() ? std::string() : " (" + o.entry + ")");
    case ArchiveError::kTooLarge:
      return "more than " + MebibytesLimit() + " MiB" +
             (o.entry.empty() ? std::string() : " (" + o.entry + ")");
    case ArchiveError::kUnsafeName:
      return "unsafe entry name " + quoted +
             " (\"..\", an absolute path, a drive, a backslash, a control character or a name "
             "Windows cannot hold)";
    case ArchiveError::kNotUtf8: return "entry name " + quoted + " is not UTF-8";
    case ArchiveError::kLink: return "entry " + quoted + " is a link or a special file";
    case ArchiveError::kUnexpectedEntry:
      return "unexpected entry " + quoted + " (a macro archive holds NAME/" +
             kMacroScriptFileName + ", NAME/" + kPictureFolderName + "/FILE and NAME/" +
             kRecordingsFolderName + "/RECORDING.l only)";
    case ArchiveError::kTwoMacros: return "entries of more than one macro (" + quoted + ")";
    case ArchiveError::kDuplicateEntry:
      if (!o.other_entry.empty()) {
        return "entries \"" + o.other_entry + "\" and " + quoted +
               " differ only in letter case: one file on Windows";
      }
      return "entry " + quoted + " appears twice";
    case ArchiveError::kEncrypted: return "entry " + quoted + " is encrypted";
    case ArchiveError::kUnsupportedMethod:
      return "entry " + quoted + " is compressed other than by store or deflate";
    case ArchiveError::kSizeMismatch:
      return "entry " + quoted + " unpacks to more than its stated size";
    case ArchiveError::kDamagedEntry: return "entry " + quoted + " is damaged";
    case ArchiveError::kNoScript:
      return std::string("no macro script (NAME/") + kMacroScriptFileName + ")" +
             (o.entry.empty() ? std::string() : " in " + o.entry);
    case ArchiveError::kNotScriptText:
      return "the script " + quoted +
             " does not decipher to script text (not a macro, or another key?)";
    case ArchiveError::kCancelled: return "cancelled; nothing was written";
  }
  return "unknown error";
}

std::string ArchiveErrorTextChinese(const ArchiveOutcome& o) {
  const std::string quoted = "“" + o.entry + "”";
  switch (o.error) {
    case ArchiveError::kNone: return "完成";
    case ArchiveError::kNoSuchMacro:
      return (o.searched.empty() ? "" : o.searched + " 中") + "宏" + quoted + "不存在";
    case ArchiveError::kBadMacroName: return "宏名" + quoted + "不能放进压缩包";
    case ArchiveError::kCannotRead:
      return "无法读取 " + o.entry + "：" + ReasonTextChinese(o.io.error);
    case ArchiveError::kCannotWrite:
      return "无法写入 " + o.entry + "：" + ReasonTextChinese(o.io.error);
    case ArchiveError::kNotAnArchive: return "不是 zip 压缩包，或压缩包已损坏";
    case ArchiveError::kTooManyEntries:
      return "条目超过 " + EntriesLimit() + " 个" +
             (o.entry.empty() ? std::string() : "（" + o.entry + " 个）");
    case ArchiveError::kTooLarge:
      return "解压后超过 " + MebibytesLimit() + " MiB" +
             (o.entry.empty() ? std::string() : "（" + o.entry + "）");
    case ArchiveError::kUnsafeName:
      return "条目名" + quoted + "不安全（含“..”、绝对路径、盘符、反斜杠、控制字符或 Windows 不允许的名称）";
    case ArchiveError::kNotUtf8: return "条目名" + quoted + "不是 UTF-8 编码";
    case ArchiveError::kLink: return "条目" + quoted + "是链接或特殊文件";
    case ArchiveError::kUnexpectedEntry:
      return "多余的条目" + quoted + "（宏压缩包只含 宏名/" + kMacroScriptFileName + "、宏名/" +
             kPictureFolderName + "/文件 和 宏名/" + kRecordingsFolderName + "/录制脚本名.l）";
    case ArchiveError::kTwoMacros: return "压缩包含有多个宏（" + quoted + "）";
    case ArchiveError::kDuplicateEntry:
      if (!o.other_entry.empty()) {
        return "条目“" + o.other_entry + "”和" + quoted + "只有大小写不同，在 Windows 上是同一个文件";
      }
      return "条目" + quoted + "重复";
    case ArchiveError::kEncrypted: return "条目" + quoted + "已加密";
    case ArchiveError::kUnsupportedMethod: return "条目" + quoted + "的压缩方式不受支持";
    case ArchiveError::kSizeMismatch: return "条目" + quoted + "解压后超过其声明的大小";
    case ArchiveError::kDamagedEntry: return "条目" + quoted + "已损坏";
    case ArchiveError::kNoScript:
      return std::string("没有宏脚本（宏名/") + kMacroScriptFileName + "）" +
             (o.entry.empty() ? std::string() : "：" + o.entry);
    case ArchiveError::kNotScriptText:
      return "脚本" + quoted + "解密后不是脚本文本（不是宏，或密钥不同？）";
    case ArchiveError::kCancelled: return "已取消，未写入任何文件";
  }
  return "未知错误";
}

ArchiveOutcome ExportMacro(const std::string& data_root, const std::string& macro_name,
                           const std::string& zip_path, const ArchiveWork& work) {
  Progress progress(work, 2 * kMaxArchiveUnpackedBytes);
  if (!IsPlainName(macro_name)) return Fail(ArchiveError::kBadMacroName, macro_name);
  const std::string folder = MacroFolder(data_root, macro_name);
  if (!IsFolder(folder)) {
    ArchiveOutcome missing = Fail(ArchiveError::kNoSuchMacro, macro_name);
    missing.searched = MacrosFolder(data_root);
    return missing;
  }
  if (!IsPortableName(macro_name)) return Fail(ArchiveError::kBadMacroName, macro_name);

  // Everything is read before the archive is made: (name in the archive, bytes).
  std::vector<std::pair<std::string, std::string>> files;
  const std::string script_path = folder + "/" + kMacroScriptFileName;
  std::string script;
  for (const FolderEntry& entry : ListFolderEntries(folder)) {
    if (entry.name == kMacroScriptFileName && (entry.link || entry.kind == EntryKind::kOther)) {
      return Fail(ArchiveError::kLink, script_path);
    }
  }
  if (const IoResult read = ReadFileLimited(script_path, script, kMaxScriptFileBytes); !read) {
    if (read.error == std::errc::no_such_file_or_directory) {
      return Fail(ArchiveError::kNoScript, folder);
    }
    return Fail(ArchiveError::kCannotRead, script_path, read);
  }
  uint64_t total = script.size();
  const std::string plaintext = FileCipher(script, ScriptKey());
  files.emplace_back(macro_name + "/" + kMacroScriptFileName, std::move(script));

  const std::string pictures = folder + "/" + kPictureFolderName;
  std::vector<std::string> skipped;
  for (const FolderEntry& picture : ListFolderEntries(pictures)) {
    // Sub-folders are no part of a macro; half-written files neither.
    if (IsTemporaryName(picture.name)) continue;
    if (picture.kind == EntryKind::kFolder && !picture.link) continue;
    const std::string entry_name = macro_name + "/" + kPictureFolderName + "/" + picture.name;
    // A link would carry whatever it points to, perhaps a private file far
    // from the macro; a FIFO or a device has no content to carry.
    if (picture.link || picture.kind != EntryKind::kFile) {
      skipped.push_back(Printable(entry_name));
      continue;
    }
    const std::string path = pictures + "/" + picture.name;
    if (!IsPortableName(picture.name)) return Fail(ArchiveError::kUnsafeName, path);
    std::string bytes;
    const IoResult read = ReadFileLimited(path, bytes, kMaxArchiveUnpackedBytes - total);
    if (read.error == IoErrc::kTooLarge) return Fail(ArchiveError::kTooLarge, folder);
    if (read.error == IoErrc::kNotAFile) {  // replaced since the listing
      skipped.push_back(Printable(entry_name));
      continue;
    }
    if (!read) return Fail(ArchiveError::kCannotRead, path, read);
    total += bytes.size();
    files.emplace_back(entry_name, std::move(bytes));
    if (files.size() + 3 > kMaxArchiveEntries) return Fail(ArchiveError::kTooManyEntries);
    if (progress.Stopped()) return Fail(ArchiveError::kCancelled);
  }

  // The recordings its replay lines replay, so that the macro does on
  // another machine what it does here. One that is not there is named and
  // left out; the macro replays nothing there, as here.
  std::vector<std::string> missing_recordings;
  bool any_recording = false;
  if (LooksLikeScriptText(plaintext)) {
    const std::string recordings = RecordingsFolder(data_root);
    const std::vector<FolderEntry> present = ListFolderEntries(recordings);
    for (const std::string& recording : ReplayedRecordings(plaintext)) {
      for (const std::string& file : RecordingFileNames(recording)) {
        const auto found = std::find_if(present.begin(), present.end(),
                                        [&](const FolderEntry& e) { return e.name == file; });
        const std::string entry_name = macro_name + "/" + kRecordingsFolderName + "/" + file;
        if (found == present.end() || found->kind == EntryKind::kFolder) {
          if (file == RecordingFileNames(recording).front()) {
            missing_recordings.push_back(Printable(recording));
            break;  // no recording, so nothing that goes with it
          }
          continue;  // a file that goes with a recording is optional
        }
        if (found->link || found->kind != EntryKind::kFile) {
          skipped.push_back(Printable(entry_name));
          continue;
        }
        const std::string path = recordings + "/" + file;
        if (!IsPortableName(file)) return Fail(ArchiveError::kUnsafeName, path);
        std::string bytes;
        const IoResult read = ReadFileLimited(path, bytes, kMaxArchiveUnpackedBytes - total);
        if (read.error == IoErrc::kTooLarge) return Fail(ArchiveError::kTooLarge, folder);
        if (read.error == IoErrc::kNotAFile) {
          skipped.push_back(Printable(entry_name));
          continue;
        }
        if (!read) return Fail(ArchiveError::kCannotRead, path, read);
        total += bytes.size();
        files.emplace_back(entry_name, std::move(bytes));
        any_recording = true;
        if (progress.Stopped()) return Fail(ArchiveError::kCancelled);
        if (files.size() + 3 > kMaxArchiveEntries) return Fail(ArchiveError::kTooManyEntries);
      }
    }
  }

  // The archive, made in memory and then written as one file.
  // libzip fails here only when it runs out of memory.
  const IoResult no_memory = std::make_error_code(std::errc::not_enough_memory);
  zip_error_t error;
  zip_error_init(&error);
  ZipSource buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  zip_error_fini(&error);
  if (!buffer) return Fail(ArchiveError::kCannotWrite, zip_path, no_memory);
  zip_error_init(&error);
  ZipArchive archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
  zip_error_fini(&error);
  if (!archive) return Fail(ArchiveError::kCannotWrite, zip_path, no_memory);
  // The archive owns the source now; the extra reference keeps its bytes
  // readable after the archive is closed.
  zip_source_keep(buffer.get());
  // Reading was the first half of the work; compressing is the second, and
  // a stop cancels it.
  progress.SetTotal(2 * total);
  progress.Set(total);
  zip_register_progress_callback_with_state(
      archive.get(), 0.01,
      [](zip_t*, double done, void* state) {
        auto* p = static_cast<Progress*>(state);
        p->Set(p->total() / 2 + static_cast<uint64_t>(done * static_cast<double>(p->total() / 2)));
      },
      nullptr, &progress);
  zip_register_cancel_callback_with_state(
      archive.get(),
      [](zip_t*, void* state) { return static_cast<Progress*>(state)->Stopped() ? 1 : 0; },
      nullptr, &progress);

  const std::string top_folder = macro_name + "/";
  const std::string picture_folder = top_folder + kPictureFolderName + "/";
  bool added = zip_dir_add(archive.get(), top_folder.c_str(), ZIP_FL_ENC_UTF_8) >= 0 &&
               zip_dir_add(archive.get(), picture_folder.c_str(), ZIP_FL_ENC_UTF_8) >= 0;
  // Only a macro that replays recordings gets their folder: the archive of
  // one that replays none is what it always was.
  if (any_recording) {
    const std::string recording_folder = top_folder + kRecordingsFolderName + "/";
    added = added && zip_dir_add(archive.get(), recording_folder.c_str(), ZIP_FL_ENC_UTF_8) >= 0;
  }
  for (const auto& [name, bytes] : files) {
    if (!added) break;
    zip_source_t* source = zip_source_buffer(archive.get(), bytes.data(), bytes.size(), 0);
    if (!source) {
      added = false;
    } else if (zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      added = false;
    }
  }
  if (!added || zip_close(archive.get()) != 0) {
    if (progress.Stopped()) return Fail(ArchiveError::kCancelled);
    return Fail(ArchiveError::kCannotWrite, zip_path, no_memory);
  }
  archive.release();  // zip_close freed it

  std::string bytes;
  if (!SourceBytes(buffer.get(), bytes)) {
    return Fail(ArchiveError::kCannotWrite, zip_path, no_memory);
  }
  if (progress.Stopped()) return Fail(ArchiveError::kCancelled);
  if (const IoResult written = WriteFileAtomic(zip_path, bytes); !written) {
    return Fail(ArchiveError::kCannotWrite, zip_path, written);
  }
  ArchiveOutcome outcome;
  outcome.skipped = std::move(skipped);
  outcome.missing_recordings = std::move(missing_recordings);
  if (!outcome.missing_recordings.empty()) outcome.searched = RecordingsFolder(data_root);
  return outcome;
}

namespace {

// The stages of an import, in order. Each returns its failure, or nothing
// when the import goes on.

// The zip file read whole into `bytes` and opened over them: `bytes` must
// outlive `archive`.
ArchiveOutcome OpenArchive(const std::string& zip_path, std::string& bytes, ZipArchive& archive) {
  if (const IoResult read = ReadFileLimited(zip_path, bytes, kMaxArchiveFileBytes); !read) {
    if (read.error == IoErrc::kTooLarge) return Fail(ArchiveError::kTooLarge, zip_path);
    return Fail(ArchiveError::kCannotRead, zip_path, read);
  }

  if (ArchiveOutcome claimed = CheckCentralDirectory(bytes); !claimed) return claimed;

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_error_fini(&error);
  if (!source) return Fail(ArchiveError::kNotAnArchive, zip_path);
  zip_error_init(&error);
  archive.reset(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(source);
    return Fail(ArchiveError::kNotAnArchive, zip_path);
  }
  return {};
}

// What the archive holds, every entry checked before anything is written.
struct CheckedEntries {
  std::string top;  // the macro's folder in the archive
  std::vector<Entry> entries;
  const Entry* script = nullptr;  // one of `entries`
  uint64_t total = 0;             // the stated sizes, summed
};

ArchiveOutcome CheckEntries(zip_t* archive, const std::string& zip_path, CheckedEntries& checked) {
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) return Fail(ArchiveError::kNotAnArchive, zip_path);
  if (static_cast<uint64_t>(count) > kMaxArchiveEntries) {
    return Fail(ArchiveError::kTooManyEntries, std::to_string(count));
  }
  std::string& top = checked.top;
  std::vector<Entry>& entries = checked.entries;
  std::map<std::string, std::string> seen;  // folded name -> the entry's name
  uint64_t& total = checked.total;
  for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
    const char* raw = zip_get_name(archive, i, ZIP_FL_ENC_RAW);
    if (!raw) return Fail(ArchiveError::kNotAnArchive, zip_path);
    std::string name = raw;
    // Tools that write no UTF-8 flag write names in the system's code page:
    // GBK on the systems these macros come from. Names that are neither are
    // refused.
    if (!IsUtf8(name)) {
      name = GbkToUtf8(name);
      if (name.find(kReplacementCharacter) != std::string::npos) {
        return Fail(ArchiveError::kNotUtf8, raw);
      }
    }
    Entry entry{.index = i, .place = Place::kScript, .file = {}, .size = 0};
    if (ArchiveOutcome classified = Classify(name, top, entry); !classified) return classified;
    const bool folder = entry.place == Place::kTopFolder || entry.place == Place::kPictureFolder ||
                        entry.place == Place::kRecordingFolder;
    if (ArchiveOutcome kind = CheckAttributes(archive, i, name, folder); !kind) return kind;

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, i, ZIP_FL_ENC_RAW, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_METHOD)) {
      return Fail(ArchiveError::kNotAnArchive, name);
    }
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
      return Fail(ArchiveError::kEncrypted, name);
    }
    if (stat.comp_method != ZIP_CM_STORE && stat.comp_method != ZIP_CM_DEFLATE) {
      return Fail(ArchiveError::kUnsupportedMethod, name);
    }
    if (folder && stat.size != 0) return Fail(ArchiveError::kUnexpectedEntry, name);
    if (stat.size > kMaxArchiveUnpackedBytes - total) return Fail(ArchiveError::kTooLarge);
    total += stat.size;
    entry.size = stat.size;

    // Names are compared as Windows compares file names, by simple case
    // folding, so two entries never land on one file there ("Ä.bmp" and
    // "ä.bmp"), whatever system imports them.
    std::string key = CaseFolded(name);
    if (key.back() == '/') key.pop_back();
    if (const auto [at, added] = seen.emplace(key, name); !added) {
      ArchiveOutcome twice = Fail(ArchiveError::kDuplicateEntry, name);
      if (at->second != name) twice.other_entry = Printable(at->second);
      return twice;
    }
    entries.push_back(std::move(entry));
  }
  for (const Entry& entry : entries) {
    if (entry.place == Place::kScript) checked.script = &entry;
  }
  return {};
}

// The script, which must be one under the key in force: its bytes as stored
// and its plaintext. Recordings come only as what the macro replays.
ArchiveOutcome ReadScript(zip_t* archive, const CheckedEntries& checked, Progress& progress,
                          std::string& content, std::string& plaintext) {
  const std::string& top = checked.top;
  const std::string script_name = top + "/" + kMacroScriptFileName;
  if (ArchiveOutcome read = ReadEntry(archive, *checked.script, script_name, content, &progress);
      !read) {
    return read;
  }
  plaintext = FileCipher(content, ScriptKey());
  if (!LooksLikeScriptText(plaintext)) return Fail(ArchiveError::kNotScriptText, script_name);
  const std::vector<std::string> replayed = ReplayedRecordings(plaintext);
  for (const Entry& entry : checked.entries) {
    if (entry.place != Place::kRecording && entry.place != Place::kRecordingAnchors) continue;
    const std::string recording = entry.place == Place::kRecording
                                      ? RecordingNameOf(entry.file)
                                      : AnchorsRecordingNameOf(entry.file);
    if (std::find(replayed.begin(), replayed.end(), recording) == replayed.end()) {
      return Fail(ArchiveError::kUnexpectedEntry,
                  top + "/" + kRecordingsFolderName + "/" + entry.file);
    }
  }
  return {};
}

// The pictures, unpacked into the temporary macro folder's "Pic" (made here).
ArchiveOutcome UnpackPictures(zip_t* archive, const CheckedEntries& checked,
                              const std::string& folder, Progress& progress) {
  const std::string picture_folder = folder + "/" + kPictureFolderName;
  if (const IoResult made = CreateFolderPath(picture_folder); !made) {
    return Fail(ArchiveError::kCannotWrite, picture_folder, made);
  }
  std::string content;
  for (const Entry& entry : checked.entries) {
    if (entry.place != Place::kPicture) continue;
    const std::string name = checked.top + "/" + kPictureFolderName + "/" + entry.file;
    if (ArchiveOutcome read = ReadEntry(archive, entry, name, content, &progress); !read) {
      return read;
    }
    const std::string path = picture_folder + "/" + entry.file;
    if (const IoResult written = WriteFileAtomic(path, content); !written) {
      return Fail(ArchiveError::kCannotWrite, path, written);
    }
  }
  return {};
}

// The recordings, unpacked beside the macro and then moved into the
// recordings folder one by one, each under its own name or, when that is
// taken, a fresh one: `outcome.recordings` names each, `renamed` the fresh
// names. Every recording placed is in `placed`, for the caller to take back
// until the macro is in place.
ArchiveOutcome PlaceRecordings(zip_t* archive, const CheckedEntries& checked,
                               const std::string& data_root, const std::string& folder,
                               Progress& progress, PlacedFiles& placed,
                               std::map<std::string, std::string>& renamed,
                               ArchiveOutcome& outcome) {
  const std::string recordings = RecordingsFolder(data_root);
  const std::string unpacked_recordings = folder + "/" + kRecordingsFolderName;
  std::string content;
  for (const Entry& entry : checked.entries) {
    if (entry.place != Place::kRecording) continue;
    const std::string name = checked.top + "/" + kRecordingsFolderName + "/" + entry.file;
    if (ArchiveOutcome read = ReadEntry(archive, entry, name, content, &progress); !read) {
      return read;
    }
    if (!LooksLikeScriptText(FileCipher(content, ScriptKey()))) {
      return Fail(ArchiveError::kNotScriptText, name);
    }
    for (const std::string& made_folder : {unpacked_recordings, recordings}) {
      if (const IoResult made = CreateFolderPath(made_folder); !made) {
        return Fail(ArchiveError::kCannotWrite, made_folder, made);
      }
    }
    const std::string unpacked = unpacked_recordings + "/" + entry.file;
    if (const IoResult written = WriteFileAtomic(unpacked, content); !written) {
      return Fail(ArchiveError::kCannotWrite, unpacked, written);
    }
    const std::string recording = RecordingNameOf(entry.file);
    std::string given = recording;
    if (progress.Stopped()) return Fail(ArchiveError::kCancelled);
    for (int attempt = 0;; ++attempt) {
      const std::string target = recordings + "/" + given + kScriptExtension;
      const IoResult moved = RenameFileNoReplace(unpacked, target);
      if (moved) {
        placed.Add(target);
        break;
      }
      if (!IsTaken(moved) || attempt == 3) return Fail(ArchiveError::kCannotWrite, target, moved);
      given = UniqueName();
    }
    if (given != recording) renamed[recording] = given;
    outcome.recordings.emplace_back(recording, given);
  }
  // The anchors follow their recording under the name it got; anchors
  // without their recording, or that do not read as anchors, are refused.
  for (const Entry& entry : checked.entries) {
    if (entry.place != Place::kRecordingAnchors) continue;
    const std::string name = checked.top + "/" + kRecordingsFolderName + "/" + entry.file;
    const std::string recording = AnchorsRecordingNameOf(entry.file);
    const auto carried =
        std::find_if(outcome.recordings.begin(), outcome.recordings.end(),
                     [&](const auto& names) { return names.first == recording; });
    if (carried == outcome.recordings.end()) return Fail(ArchiveError::kUnexpectedEntry, name);
    if (ArchiveOutcome read = ReadEntry(archive, entry, name, content, &progress); !read) {
      return read;
    }
    if (!DecodeAnchors(content)) return Fail(ArchiveError::kDamagedEntry, name);
    const std::string target = AnchorsPathOf(recordings + "/" + carried->second + kScriptExtension);
    if (const IoResult written = WriteFileAtomic(target, content); !written) {
      return Fail(ArchiveError::kCannotWrite, target, written);
    }
    placed.Add(target);
  }
  DeleteFolderTree(unpacked_recordings);
  return {};
}

// The temporary macro folder renamed into place under the archive's name, or
// a fresh one when it is taken: `outcome.macro_name` says which.
ArchiveOutcome MoveMacroIntoPlace(const std::string& data_root, const std::string& folder,
                                  const std::string& top, ArchiveOutcome& outcome) {
  outcome.macro_name = top;
  for (int attempt = 0;; ++attempt) {
    const std::string target = MacroFolder(data_root, outcome.macro_name);
    const IoResult moved = RenameFolderNoReplace(folder, target);
    if (moved) break;
    if (!IsTaken(moved) || attempt == 3) return Fail(ArchiveError::kCannotWrite, target, moved);
    outcome.macro_name = UniqueName();
    outcome.renamed = true;
  }
  return {};
}

}  // namespace

ArchiveOutcome ImportMacro(const std::string& data_root, const std::string& zip_path,
                           const ArchiveWork& work) {
  Progress progress(work, 1);
  std::string bytes;
  ZipArchive archive;
  if (ArchiveOutcome opened = OpenArchive(zip_path, bytes, archive); !opened) return opened;

  CheckedEntries checked;
  if (ArchiveOutcome ok = CheckEntries(archive.get(), zip_path, checked); !ok) return ok;
  progress.SetTotal(checked.total);
  if (!checked.script) return Fail(ArchiveError::kNoScript);

  std::string script_bytes, plaintext;
  if (ArchiveOutcome read = ReadScript(archive.get(), checked, progress, script_bytes, plaintext);
      !read) {
    return read;
  }

  // Unpacked beside the macros folder, so that a half-made macro never shows
  // in the list, and on the same file system, so that the rename is one step:
  // beside the folder a link to it names, when it is one.
  const std::string macros = MacrosFolder(data_root);
  if (const IoResult made = CreateFolderPath(macros); !made) {
    return Fail(ArchiveError::kCannotWrite, macros, made);
  }
  TemporaryFolder temporary(ImportFolderPath(ResolvedPath(macros), UniqueName()));
  if (ArchiveOutcome unpacked = UnpackPictures(archive.get(), checked, temporary.path(), progress);
      !unpacked) {
    return unpacked;
  }

  // Until the macro is in place, a failure takes back every recording placed.
  ArchiveOutcome outcome;
  PlacedFiles placed;
  std::map<std::string, std::string> renamed_recordings;
  if (ArchiveOutcome moved = PlaceRecordings(archive.get(), checked, data_root, temporary.path(),
                                             progress, placed, renamed_recordings, outcome);
      !moved) {
    return moved;
  }

  // The script, its replay lines renamed where a recording was.
  const std::string script_path = temporary.path() + "/" + kMacroScriptFileName;
  const std::string script_out =
      renamed_recordings.empty()
          ? script_bytes
          : FileCipher(RenameReplayedRecordings(plaintext, renamed_recordings), ScriptKey());
  if (const IoResult written = WriteFileAtomic(script_path, script_out); !written) {
    return Fail(ArchiveError::kCannotWrite, script_path, written);
  }

  // The last moment a stop takes everything back.
  if (progress.Stopped()) return Fail(ArchiveError::kCancelled);
  if (ArchiveOutcome placed_macro = MoveMacroIntoPlace(data_root, temporary.path(),
                                                       checked.top, outcome);
      !placed_macro) {
    return placed_macro;
  }
  temporary.Keep();
  placed.Keep();
  return outcome;
}

}  // namespace lansuo
