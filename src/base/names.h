#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lansuo {

// Characters a name must not hold because they are invisible or change how
// the text around them shows: the C0 and C1 control characters (U+0000 to
// U+001F, U+007F to U+009F) and the bidirectional formatting characters
// (the marks U+061C, U+200E and U+200F, the embeddings and overrides U+202A
// to U+202E and the isolates U+2066 to U+2069), which can make one name
// look like another.
bool IsHiddenCharacter(uint32_t code_point);

// Whether the UTF-8 text holds a character of IsHiddenCharacter. Bytes that
// are no UTF-8 are passed over here.
bool HasHiddenCharacter(std::string_view text);

// A name read from a file or a list that is about to become part of a path
// must be a plain name: not empty, not "." or "..", no "/" or "\" and no
// hidden character (the NUL byte among them). Anything else would reach
// outside its folder, or show as another name than it is.
bool IsPlainName(std::string_view name);

// Whether the name stays inside its folder: not empty, not "." or "..", no
// "/", "\" or NUL. Weaker than IsPlainName: for removing a file that is
// there whatever its name holds.
bool StaysInFolder(std::string_view name);

// The text with each hidden character, and each byte that is no UTF-8,
// shown as "?": what a message may print of a name from outside.
std::string PrintableName(std::string_view text);

}  // namespace lansuo
