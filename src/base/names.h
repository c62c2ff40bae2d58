#pragma once

#include <string_view>

namespace lansuo {

// A name read from a file or a list that is about to become part of a path
// must be a plain name: not empty, not "." or "..", no "/" or "\" and no
// NUL byte. Anything else would reach outside its folder.
bool IsPlainName(std::string_view name);

}  // namespace lansuo
