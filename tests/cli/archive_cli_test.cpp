// lansuo-cli export and import, driven from outside.
#include <gtest/gtest.h>

#include "base/files.h"
#include "base/folders.h"
#include "script/cipher.h"
#include "support/run_program.h"

namespace lansuo {
namespace {

using testing::RunProgram;
using testing::TempDir;

testing::ProgramResult Cli(const std::vector<std::string>& args) {
  return RunProgram(LANSUO_CLI, args, {});
}

TEST(CliArchive, ExportThenImportElsewhereAndAgain) {
  TempDir dir;
  const std::string from = dir / "from", to = dir / "to";
  const std::string script = FileCipher("160,5,0|001,3", kDefaultScriptKey);
  ASSERT_TRUE(CreateFolderPath(MacroFolder(from, "宏一") + "/Pic"));
  ASSERT_TRUE(WriteFileAtomic(MacroFolder(from, "宏一") + "/岚梭脚本.l", script));
  ASSERT_TRUE(WriteFileAtomic(MacroFolder(from, "宏一") + "/Pic/图.bmp", std::string("BM\0\1", 4)));

  auto exported = Cli({"--data-root", from, "export", "宏一", dir / "宏一.zip"});
  ASSERT_EQ(exported.exit_code, 0) << exported.err;
  auto imported = Cli({"import", dir / "宏一.zip", "--data-root", to});
  ASSERT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_EQ(imported.out, "imported 宏一\n");
  EXPECT_EQ(ReadWholeFile(MacroFolder(to, "宏一") + "/岚梭脚本.l"), script);
  EXPECT_EQ(ReadWholeFile(MacroFolder(to, "宏一") + "/Pic/图.bmp"), std::string("BM\0\1", 4));

  auto again = Cli({"--data-root", to, "import", dir / "宏一.zip"});
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.err.find("taken"), std::string::npos);
  EXPECT_EQ(ListSubfolders(MacrosFolder(to)).size(), 2u);
}

TEST(CliArchive, FailuresAndMistakes) {
  TempDir dir;
  ASSERT_TRUE(WriteFileAtomic(dir / "bad.zip", "not a zip at all"));
  auto bad = Cli({"--data-root", dir / "data", "import", dir / "bad.zip"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.err.find("bad.zip"), std::string::npos);
  EXPECT_NE(bad.err.find("not a zip"), std::string::npos);
  EXPECT_TRUE(ListSubfolders(MacrosFolder(dir / "data")).empty());

  auto missing = Cli({"--data-root", dir / "data", "export", "none", dir / "o.zip"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("no macro"), std::string::npos);
  EXPECT_FALSE(IsFile(dir / "o.zip"));
  // A macro looked for in another data folder than meant: the message says
  // which folder was searched, for export and for run alike.
  EXPECT_NE(missing.err.find("in " + MacrosFolder(dir / "data")), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("--data-root"), std::string::npos) << missing.err;
  auto run = Cli({"--data-root", dir / "data", "run", "--macro", "none", "--dry-run"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("there is no macro \"none\" in " + MacrosFolder(dir / "data")),
            std::string::npos)
      << run.err;

  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"export"}, {"export", "a"}, {"export", "a", "b", "c"}, {"import"}, {"import", "a", "b"}}) {
    EXPECT_EQ(Cli(words).exit_code, 2) << words.size();
  }
  const std::string help = Cli({"--help"}).out;
  EXPECT_NE(help.find("export NAME OUT.zip"), std::string::npos);
  EXPECT_NE(help.find("import IN.zip"), std::string::npos);
}

}  // namespace
}  // namespace lansuo
