#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "base/io_result.h"

namespace lansuo {

// A macro moved between machines as one zip file. The layout, UTF-8 names
// with the UTF-8 flag:
//
//   NAME/              (optional folder entry)
//   NAME/岚梭脚本.l     the script file, its bytes as stored (enciphered)
//   NAME/Pic/          (optional folder entry)
//   NAME/Pic/FILE      each picture of the macro
//   NAME/录制脚本/      (only when it replays recordings; optional on import)
//   NAME/录制脚本/REC.l each recording the macro's replay lines replay
//
// Nothing else is written, and an archive with anything else is refused
// (a recording too that the script does not replay). An import puts the
// recordings into the recordings folder, never over one there: a taken name
// gets a fresh UniqueName, and the macro's replay lines are rewritten to it.
// Names that are no UTF-8 are read as GBK, as tools without the UTF-8 flag
// write them on Chinese systems.

// The limits an archive to import is held to.
inline constexpr uint64_t kMaxArchiveEntries = 5000;
inline constexpr uint64_t kMaxArchiveUnpackedBytes = uint64_t{256} << 20;
// The zip file itself: everything stored plus the headers of every entry.
inline constexpr uint64_t kMaxArchiveFileBytes = kMaxArchiveUnpackedBytes + (uint64_t{16} << 20);

enum class ArchiveError {
  kNone,
  kNoSuchMacro,      // export: the macro folder is not there
  kBadMacroName,     // export: the name could not be a folder name
  kCannotRead,       // a file could not be read (io says why)
  kCannotWrite,      // a file or folder could not be made (io says why)
  kNotAnArchive,     // not a zip file, or a damaged one
  kTooManyEntries,   // more than kMaxArchiveEntries
  kTooLarge,         // more than kMaxArchiveUnpackedBytes, or the zip file too large
  kUnsafeName,       // "..", absolute, drive, backslash, control or reserved names
  kNotUtf8,          // an entry name that is neither UTF-8 nor GBK
  kLink,             // a symbolic link or another special file
  kUnexpectedEntry,  // anything outside the layout above
  kTwoMacros,        // entries under more than one top folder
  kDuplicateEntry,   // the same file twice, letter case aside (entry and other_entry)
  kEncrypted,        // an encrypted entry
  kUnsupportedMethod,// compression other than stored or deflate
  kSizeMismatch,     // an entry unpacks to more than its stated size
  kDamagedEntry,     // an entry that does not unpack (checksum, bad data)
  kNoScript,         // no NAME/岚梭脚本.l
  kNotScriptText,    // the script does not decipher to script text
  kCancelled,        // stopped through ArchiveWork::stop; nothing was written
};

// What an export or import reports while it works, and how it is stopped;
// both are used from the thread that does the work.
struct ArchiveWork {
  // A stop ends the work at the next step with kCancelled, and leaves
  // nothing behind: no zip file, no macro, no recording.
  std::stop_token stop = {};
  // Called with 0..100 as the work goes on (not on every step).
  std::function<void(int percent)> progress = {};
};

struct ArchiveOutcome {
  ArchiveError error = ArchiveError::kNone;
  std::string entry;       // the entry or file at fault, when there is one
  std::string other_entry; // kDuplicateEntry: the earlier entry, when its name differs
  std::string searched;    // kNoSuchMacro: the folder the macro was looked for in;
                           // export: where missing_recordings were looked for
  // export: the recordings the macro replays that are not there (left out)
  std::vector<std::string> missing_recordings;
  // import: each recording carried, (name in the archive, name it got);
  // the two differ when the archive's name was taken
  std::vector<std::pair<std::string, std::string>> recordings;
  IoResult io;             // the system's reason, for kCannotRead / kCannotWrite
  std::string macro_name;  // import: the folder the macro went into
  bool renamed = false;    // import: the archive's name was taken
  // export: the files of the macro left out because they are links or
  // special files (FIFOs, devices), as "NAME/Pic/FILE"
  std::vector<std::string> skipped;

  explicit operator bool() const noexcept { return error == ArchiveError::kNone; }
};

// The reason in one phrase, for the command-line tool and for the window.
std::string ArchiveErrorText(const ArchiveOutcome& outcome);
std::string ArchiveErrorTextChinese(const ArchiveOutcome& outcome);

// Writes the macro `macro_name` of the data root (its script file and every
// regular file of its "Pic" folder) into the zip file `zip_path`, replacing
// it atomically: a failed export leaves any earlier file as it was. Links
// and special files in "Pic" are never followed: they are left out and
// named in `skipped`; a script file that is a link is refused.
ArchiveOutcome ExportMacro(const std::string& data_root, const std::string& macro_name,
                           const std::string& zip_path, const ArchiveWork& work = {});

// Reads the zip file into a new macro folder of the data root, named as the
// archive's top folder, or a fresh UniqueName when that name is taken; an
// existing macro is never touched. Everything is checked and unpacked in a
// temporary folder beside the macros folder, which is renamed into place at
// the end; when anything fails it is deleted and nothing is left behind.
ArchiveOutcome ImportMacro(const std::string& data_root, const std::string& zip_path,
                           const ArchiveWork& work = {});

// Whether `name` is a name every system can hold as one file or folder name:
// not empty, no control characters (C0 or C1) or bidirectional formatting
// characters (base/names.h), none of <>:"/\|?*, no trailing dot or
// space, not "." or "..", and none of Windows' device names (CON, NUL,
// COM1, LPT1, ... with or without an extension).
bool IsPortableName(const std::string& name);

// Renames the folder `from` to `to` unless `to` exists; never replaces
// anything. kAlreadyExists-style failure reads as file_exists.
IoResult RenameFolderNoReplace(const std::string& from, const std::string& to);

// The same for a file.
IoResult RenameFileNoReplace(const std::string& from, const std::string& to);

}  // namespace lansuo
