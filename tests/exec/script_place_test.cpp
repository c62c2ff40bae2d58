/*
 * Checks how a script's name or path becomes a place to run: NamedScript puts a recording file in
 * the data folder's recordings folder, and a macro's script file inside its own folder under
 * macros, with the kind and the base folder it runs from; RecordingFile keeps a given path as
 * written. Names are refused for both kinds alike.
 */
#include "exec/script_place.h"

#include <gtest/gtest.h>

#include "base/folders.h"

namespace lansuo {
namespace {

TEST(ScriptPlace, RecordingsAndMacrosOfTheDataFolder) {
  const std::string recordings = "/d/" + std::string(kRecordingsFolderName);
  const std::string macro = "/d/" + std::string(kMacrosFolderName) + "/M";

  const auto recording = NamedScript("/d", ScriptKind::kRecording, "0A1B.l");
  ASSERT_TRUE(recording);
  EXPECT_EQ(recording->path, recordings + "/0A1B.l");
  EXPECT_EQ(recording->base_folder, recordings);
  EXPECT_EQ(recording->kind, ScriptKind::kRecording);

  const auto named_macro = NamedScript("/d", ScriptKind::kMacro, "M");
  ASSERT_TRUE(named_macro);
  EXPECT_EQ(named_macro->path, macro + "/" + kMacroScriptFileName);
  EXPECT_EQ(named_macro->base_folder, macro);
  EXPECT_EQ(named_macro->kind, ScriptKind::kMacro);

  // A recording given by its path stays where it is and runs as the
  // recordings folder's own.
  const ScriptPlace file = RecordingFile("/d", "../elsewhere/x.l");
  EXPECT_EQ(file.path, "../elsewhere/x.l");
  EXPECT_EQ(file.base_folder, recordings);
  EXPECT_EQ(file.kind, ScriptKind::kRecording);

  // Each of these is refused for either kind: an empty name, a dot entry, or any name holding a
  // slash, including one that climbs out with "..".
  for (const char* bad : {"", ".", "..", "a/b", "../M"}) {
    EXPECT_FALSE(NamedScript("/d", ScriptKind::kRecording, bad)) << bad;
    EXPECT_FALSE(NamedScript("/d", ScriptKind::kMacro, bad)) << bad;
  }
}

}  // namespace
}  // namespace lansuo
