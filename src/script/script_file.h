#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/io_result.h"

namespace lansuo {

// The largest script file that is read. An hour of busy recording (the pointer
// moving without a pause, a line and its delay about 20 bytes, up to 1,000
// events a second from a fast mouse) makes about 72 MB; this allows several
// times that, and keeps a damaged or hostile file from taking all memory.
inline constexpr uint64_t kMaxScriptFileBytes = uint64_t{256} << 20;

// The plaintext of a script file: read whole and deciphered under ScriptKey.
// A missing file, or one that cannot be read, gives the empty plaintext.
std::string ReadScriptFile(const std::string& path);

// The same, saying why a file that exists could not be read (not a regular
// file, larger than kMaxScriptFileBytes, no permission). A missing file is the
// empty plaintext and no error, as for every reader of scripts.
IoResult ReadScriptFileChecked(const std::string& path, std::string& plaintext);

// Enciphers the plaintext under ScriptKey and replaces the file atomically.
// A failed write leaves any earlier file and says why.
IoResult WriteScriptFile(const std::string& path, std::string_view plaintext);

}  // namespace lansuo
