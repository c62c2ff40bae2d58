// The main window's lists over POSIX files (a symbolic link);
// script_lists_test.cpp has the rest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/script_lists.h"
#include "app_fixture.h"

namespace lansuo::app {
namespace {

using testing::AppFixture;

TEST(ScriptLists, ADeleteThatDoesNotHappenSaysWhy) {
  AppFixture app;
  app.AddMacro("M0");
  // A macro "folder" that is a link to somewhere else is never followed.
  std::filesystem::create_directory(app.dir / "outside");
  ::symlink((app.dir / "outside").c_str(), MacroFolder(app.state.data_root, "M1").c_str());
  app.Open();
  auto& w = *app.window;
  w.SetSelectedRow(kMacrosList, 1);
  w.ChooseMenuItem(kMacroMenu, kDeleteMacroItem);
  ASSERT_EQ(w.messages.size(), 2u);
  EXPECT_EQ(w.messages[1].text,
            std::string(kDeleteFailed) + MacroFolder(app.state.data_root, "M1") + "（是符号链接）");
  EXPECT_TRUE(IsFolder(app.dir / "outside"));
}

}  // namespace
}  // namespace lansuo::app
