/*
 * Checks that UniqueName yields 13 upper-case hex characters that differ across 200 calls. It also
 * checks that UniqueNameFrom takes characters 3 to 15 of the MD5 digest of the time text joined to
 * the number, upper-cased.
 */
#include "base/unique_name.h"

#include <gtest/gtest.h>

#include <set>

namespace lansuo {
namespace {

bool IsUpperHex(const std::string& s) {
  return s.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST(UniqueName, CharactersThreeToFifteenOfTheDigest) {
  // md5("2026-12-12 21:43:10123456") = 13b811b389cd333...: characters 3..15.
  EXPECT_EQ(UniqueNameFrom("2026-12-12 21:43:10", 123456), "B811B389CD333");
}

TEST(UniqueName, FreshEveryCall) {
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    std::string name = UniqueName();
    ASSERT_EQ(name.size(), 13u);
    ASSERT_TRUE(IsUpperHex(name)) << name;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 200u);
}

}  // namespace
}  // namespace lansuo
