/*
 * Enciphers script bytes with a byte-wise stream cipher and chooses the key in force. FileCipher
 * builds a 256-entry permutation from the key, then XORs each byte with a keystream byte drawn
 * from it; ScriptKey prefers the given key, then the environment, then the default.
 */
#include "script/cipher.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace lansuo {

std::string FileCipher(std::string_view data, std::string_view key) {
  std::string out(data.size(), '\0');
  if (data.empty()) return out;
  uint8_t s[256];
  for (int n = 0; n < 256; ++n) s[n] = static_cast<uint8_t>(n);
  if (!key.empty()) {
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
      j = static_cast<uint8_t>(j + s[i] + static_cast<uint8_t>(key[i % key.size()]));
      std::swap(s[i], s[j]);
    }
  }
  uint8_t i = 0, j = 0;
  for (size_t p = 0; p < data.size(); ++p) {
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + s[i]);
    std::swap(s[i], s[j]);
    out[p] = static_cast<char>(static_cast<uint8_t>(data[p]) ^ s[static_cast<uint8_t>(s[i] + s[j])]);
  }
  return out;
}

namespace {

std::string& GivenKey() {
  static std::string key;
  return key;
}

}  // namespace

void SetScriptKey(std::string key) { GivenKey() = std::move(key); }

std::string ScriptKey() {
  // An empty key given to SetScriptKey leaves this empty, so the environment and the default still
  // apply.
  if (!GivenKey().empty()) return GivenKey();
  const char* value = std::getenv(kScriptKeyVariable);
  if (value && *value) return value;
  return std::string(kDefaultScriptKey);
}

}  // namespace lansuo
