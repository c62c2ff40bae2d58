#pragma once

// The macro the window's end-to-end stories make in the editor, on every
// platform: replay rec1 once, wait 0 seconds, find the picture and click it
// once, loop once.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/folders.h"
#include "script/lines.h"
#include "script/script_file.h"

namespace lansuo::testing {

// Checks that the data folder holds that one macro, saved as made; gives the
// bytes of the picture it stored for its find-image command ("" when the
// script is not as made).
inline std::string StoryMacroPicture(const std::string& data_root) {
  const std::vector<std::string> macros = ListSubfolders(MacrosFolder(data_root));
  EXPECT_EQ(macros.size(), 1u);
  if (macros.size() != 1) return {};
  const std::string folder = MacroFolder(data_root, macros[0]);
  const std::string plaintext = ReadScriptFile(folder + "/" + kMacroScriptFileName);
  const std::vector<std::string_view> lines = SplitLines(plaintext);
  EXPECT_EQ(lines.size(), 4u) << plaintext;
  if (lines.size() != 4) return {};
  EXPECT_EQ(lines[0], "777,rec1,1,0,0");
  EXPECT_EQ(lines[1], "160,0,0");
  const ScriptLine find = SplitLine(lines[2]);
  EXPECT_EQ(find.code, "150") << plaintext;
  EXPECT_EQ(find.params.size(), 6u) << plaintext;
  if (find.params.size() != 6) return {};
  EXPECT_EQ(lines[2].substr(find.params[0].size() + 4), ",1,1,1,0,0") << plaintext;
  EXPECT_EQ(lines[3], "001,1");
  return ReadWholeFile(folder + "/Pic/" + std::string(find.params[0]));
}

}  // namespace lansuo::testing
