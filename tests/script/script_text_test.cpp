#include "script/script_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text.h"
#include "script/cipher.h"

namespace lansuo {
namespace {

using namespace std::string_literals;

TEST(LooksLikeScriptText, ScriptsAndWhatIsNot) {
  const std::string recording = "124,640,360|160,1520|125|160,95|126|160,110";
  const std::string png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x02"s;
  const struct {
    const char* name;
    std::string text;
    bool script;
  } cases[] = {
      {"empty recording", "", true},
      {"recording", recording, true},
      {"bare code", "125", true},
      {"macro with GBK names", Utf8ToGbk("777,录制脚本,2,1,3|160,5,0|001,3"), true},
      {"macro starting with a loop", "001,3", true},
      {"a PNG deciphered as a script", FileCipher(png, kDefaultScriptKey), false},
      {"a PNG as it is", png, false},
      {"a recording under another key", FileCipher(FileCipher(recording, "other"), kDefaultScriptKey),
       false},
      {"a zero byte inside", "124,1,1|160,5\0"s, false},
      {"a line break", "124,1,1\n|160,5", false},
      {"two-digit code", "12,1|160,5", false},
      {"four-digit code", "1240,1|160,5", false},
      {"letters", "abc,1", false},
      {"empty first line", "|125", false},
      {"plain prose", "hello world", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LooksLikeScriptText(c.text), c.script) << c.name;
  }
}

}  // namespace
}  // namespace lansuo
