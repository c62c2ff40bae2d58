/*
 * Guesses whether deciphered bytes are script text: empty text passes, any byte below 0x20 or
 * equal to 0x7F fails, and the first line's code must be three ASCII digits.
 */
#include "script/script_text.h"

namespace lansuo {

bool LooksLikeScriptText(std::string_view plaintext) {
  if (plaintext.empty()) return true;
  for (char c : plaintext) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  const std::string_view first = plaintext.substr(0, plaintext.find('|'));
  const std::string_view code = first.substr(0, first.find(','));
  if (code.size() != 3) return false;
  for (char c : code) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace lansuo
