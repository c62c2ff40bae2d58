#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lansuo {

// How numbers written as text are read (and seconds written); each rule
// once.

// Reads an integer the way every field and edit box of the program is read:
// leading blanks skipped, an optional sign, then the leading decimal digits;
// no digits give 0. Values beyond 32 bits saturate at INT32_MIN / INT32_MAX.
int32_t ReadInt(std::string_view text);

// The same rule with 64-bit saturation.
int64_t ReadInt64(std::string_view text);

// A whole number given as an option's value: decimal digits only, nothing
// else (no blanks, no sign), within 64 bits; nullopt otherwise.
std::optional<uint64_t> ReadUnsigned(std::string_view text);

// A decimal number as a person types it into an edit box: the leading
// number of the text (blanks skipped, an optional sign, digits with an
// optional "." fraction, no exponent: "1e5" reads as 1); 0 when there is
// none. A number beyond double's range reads as the largest double.
double ReadDecimal(std::string_view text);

// A decimal number as the program writes one into a script field ("0.95",
// "1.234567890123e+14"): std::from_chars's general form at the very start of
// `text`, an optional "-", digits with an optional fraction and exponent, or
// "inf" / "nan"; no blanks and no "+". Unlike ReadDecimal it takes an
// exponent, and a number beyond double's range is none. nullopt when there
// is none; `length` receives how many characters it took.
std::optional<double> ReadWrittenDecimal(std::string_view text, size_t* length = nullptr);

// Milliseconds (not negative) written as seconds, without needless zeros:
// "10", "2.5", "0.125".
std::string MillisecondsAsSeconds(int64_t ms);

}  // namespace lansuo
