#pragma once

#include <string>
#include <string_view>

namespace lansuo {

// RC4 over the whole byte string, no keystream discarded; the same call
// enciphers and deciphers. With an empty key the key scheduling is skipped
// and the keystream comes from the identity permutation.
std::string FileCipher(std::string_view data, std::string_view key);

// The key that script files are made with unless the user sets another.
inline constexpr std::string_view kDefaultScriptKey = "pqzmwvtrx58";

// The environment variable that overrides the key.
inline constexpr const char* kScriptKeyVariable = "LANSUO_SCRIPT_KEY";

// The key in force: the one given to SetScriptKey, else LANSUO_SCRIPT_KEY when
// it is set and not empty, else the default, so files made with the default
// key stay readable.
std::string ScriptKey();

// The key that a front end was given (the CLI's --key), in force for every
// reader and writer of script files from then on; an empty key keeps the
// default. Called at start-up, before any other thread runs.
void SetScriptKey(std::string key);

}  // namespace lansuo
