/*
 * Checks by table how text becomes a number under four readers. ReadInt and ReadInt64 take the
 * leading digits after blanks and one sign, and clamp to their type's range. ReadUnsigned takes a
 * string of digits alone. ReadDecimal takes a leading number without an exponent.
 * ReadWrittenDecimal takes a general written form and reports how many characters it used. Each
 * row is streamed into its failure message so that a failing row names itself.
 */
#include "base/integers.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>


namespace lansuo {
namespace {

TEST(ReadInt, LeadingDigitsWithOptionalSign) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},         {"abc", 0},          {"1.5", 1},           {"  42", 42},
      {"-12", -12},    {"+7", 7},           {"12abc", 12},        {"- 5", 0},
      {"0025", 25},    {"\t-3x", -3},       {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},           {"2147483648", INT32_MAX},
      {"99999999999999999999", INT32_MAX},  {"-99999999999999999999", INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadInt(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ReadInt64("99999999999"), 99999999999LL);
  EXPECT_EQ(ReadInt64("-99999999999999999999"), INT64_MIN);
}

// The three decimal rules side by side: a whole option value, a box as
// typed, a field as written.
TEST(ReadUnsigned, DigitsOnlyWithin64Bits) {
  EXPECT_EQ(ReadUnsigned("0"), 0u);
  EXPECT_EQ(ReadUnsigned("18446744073709551615"), UINT64_MAX);
  // Any sign, blank or trailing character refuses the whole text, as does one past UINT64_MAX,
  // such as 18446744073709551616.
  for (const char* bad : {"", "18446744073709551616", "+1", "-1", " 1", "1 ", "1x", "1.0"}) {
    EXPECT_FALSE(ReadUnsigned(bad)) << '"' << bad << '"';
  }
}

TEST(ReadDecimal, LeadingNumberWithoutExponent) {
  const std::string huge(400, '9');
  // "1e5" reads as 1 because the exponent is not read, and 400 nines clamp to the largest double
  // rather than to infinity.
  const std::pair<const char*, double> cases[] = {
      {"", 0},      {"x", 0},      {"95", 95},    {" \t\n87.5%", 87.5}, {"-2.5", -2.5},
      {"+.5", 0.5}, {"99.", 99},   {"1e5", 1},    {".", 0},              {"inf", 0},
      {"- 1", 0},   {huge.c_str(), std::numeric_limits<double>::max()},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ReadDecimal(text), value) << text;
}

TEST(ReadWrittenDecimal, GeneralFormAtTheStart) {
  const struct {
    const char* text;
    std::optional<double> value;
    size_t length;
  } cases[] = {
      {"0.95", 0.95, 4},  {"1e-05,3", 1e-05, 5}, {"-2", -2.0, 2},  {"1.5x", 1.5, 3},
      {"", std::nullopt, 0}, {"+1", std::nullopt, 0}, {" 1", std::nullopt, 0},
      {"1e999", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    // Starts at 0, and a refused text such as "1e999", well formed but out of range, is expected
    // to leave it at 0.
    size_t length = 0;
    EXPECT_EQ(ReadWrittenDecimal(c.text, &length), c.value) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
  }
}

}  // namespace
}  // namespace lansuo
