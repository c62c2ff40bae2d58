#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lansuo {

// Unicode simple case folding (the C and S mappings of CaseFolding.txt,
// Unicode 14.0): one code point to one code point, so "Ä" and "ä", "Σ", "σ"
// and "ς" fold alike. Windows compares file names case-insensitively much
// this way, so two names that fold alike are one file there.
uint32_t SimpleCaseFold(uint32_t code_point);

// The UTF-8 text with every code point folded; bytes that are no UTF-8 are
// kept as they are.
std::string CaseFolded(std::string_view utf8);

}  // namespace lansuo
