#pragma once

#include <string_view>

namespace lansuo {

// A cheap guess whether deciphered bytes are script text at all, for a
// warning when a file is not a script or was enciphered under another key:
// the format carries no check of its own. Script text has no control bytes
// (no 0x00, no line breaks), and its first line starts with a three-digit
// code. The empty text (a recording without events) is script text.
bool LooksLikeScriptText(std::string_view plaintext);

}  // namespace lansuo
