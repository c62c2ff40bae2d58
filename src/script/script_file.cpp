/*
 * Reads and writes script files as enciphered bytes, applying FileCipher under ScriptKey in both
 * directions; ReadScriptFile is ReadScriptFileChecked with its result dropped.
 */
#include "script/script_file.h"

#include "base/files.h"
#include "script/cipher.h"

namespace lansuo {

IoResult ReadScriptFileChecked(const std::string& path, std::string& plaintext) {
  std::string bytes;
  IoResult result = ReadFileLimited(path, bytes, kMaxScriptFileBytes);
  // A missing file is reported as success.
  if (result.error == std::errc::no_such_file_or_directory) result = {};
  plaintext = FileCipher(bytes, ScriptKey());
  return result;
}

std::string ReadScriptFile(const std::string& path) {
  std::string plaintext;
  ReadScriptFileChecked(path, plaintext);
  return plaintext;
}

IoResult WriteScriptFile(const std::string& path, std::string_view plaintext) {
  return WriteFileAtomic(path, FileCipher(plaintext, ScriptKey()));
}

}  // namespace lansuo
