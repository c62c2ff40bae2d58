#include "script/script_file.h"

#include "base/files.h"
#include "script/cipher.h"

namespace lansuo {

std::string ReadScriptFile(const std::string& path) {
  return FileCipher(ReadWholeFile(path), ScriptKey());
}

bool WriteScriptFile(const std::string& path, std::string_view plaintext) {
  return WriteFileAtomic(path, FileCipher(plaintext, ScriptKey()));
}

}  // namespace lansuo
