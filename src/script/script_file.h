#pragma once

#include <string>
#include <string_view>

namespace lansuo {

// The plaintext of a script file: read whole and deciphered under ScriptKey.
// A missing file gives the empty plaintext.
std::string ReadScriptFile(const std::string& path);

// Enciphers the plaintext under ScriptKey and replaces the file atomically.
// Returns whether the write worked; a failed write leaves any earlier file.
bool WriteScriptFile(const std::string& path, std::string_view plaintext);

}  // namespace lansuo
