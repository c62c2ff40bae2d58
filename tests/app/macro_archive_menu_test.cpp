// "导出宏" and "导入宏" of the macro menu on the fake toolkit, over real folders.
#include <gtest/gtest.h>

#include "app/script_lists.h"
#include "app_fixture.h"
#include "archive/macro_archive.h"
#include "script/cipher.h"

namespace lansuo::app {
namespace {

using testing::AppFixture;

void AddMacroWithScript(AppFixture& app, const std::string& name) {
  app.AddMacro(name);
  const std::string folder = MacroFolder(app.state.data_root, name);
  WriteFileAtomic(folder + "/岚梭脚本.l", FileCipher("160,5,0|001," + name, ScriptKey()));
  WriteFileAtomic(folder + "/Pic/a.bmp", "BM" + name);
}

TEST(MacroArchiveMenu, ExportTakesTheTickedMacroElseTheSelectedOne) {
  AppFixture app;
  app.toolkit.desktop = app.dir / "desktop";
  AddMacroWithScript(app, "M0");
  AddMacroWithScript(app, "M1");
  app.Open();
  auto& w = *app.window;

  w.ChooseMenuItem(kMacroMenu, kExportMacroItem);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0].text, kSelectMacroToExport);
  EXPECT_TRUE(app.toolkit.save_dialogs.empty());

  w.SetSelectedRow(kMacrosList, 0);
  w.UserToggleCheck(kMacrosList, 1);
  app.toolkit.save_answers = {app.dir / "M1.zip"};
  w.ChooseMenuItem(kMacroMenu, kExportMacroItem);
  ASSERT_EQ(app.toolkit.save_dialogs.size(), 1u);
  EXPECT_EQ(app.toolkit.save_dialogs[0].title, kExportMacroItem);
  EXPECT_EQ(app.toolkit.save_dialogs[0].filter, kMacroArchiveFilter);
  EXPECT_EQ(app.toolkit.save_dialogs[0].folder, app.dir / "desktop/M1.zip");
  ASSERT_EQ(w.messages.size(), 2u);
  EXPECT_EQ(w.messages[1].text, std::string(kExported) + app.dir / "M1.zip");
  const std::string other = app.dir / "other";
  const ArchiveOutcome back = ImportMacro(other, app.dir / "M1.zip");
  ASSERT_TRUE(back) << ArchiveErrorText(back);
  EXPECT_EQ(back.macro_name, "M1");
  EXPECT_EQ(ReadWholeFile(MacroFolder(other, "M1") + "/Pic/a.bmp"), "BMM1");

  // Untick: the selected macro goes; a cancelled dialog writes nothing.
  w.UserToggleCheck(kMacrosList, 1);
  w.ChooseMenuItem(kMacroMenu, kExportMacroItem);
  EXPECT_EQ(app.toolkit.save_dialogs.back().folder, app.dir / "desktop/M0.zip");
  EXPECT_EQ(w.messages.size(), 2u);

  // A failed write names the file and the cause.
  const std::string unwritable = app.dir / "missing/M0.zip";
  app.toolkit.save_answers = {unwritable};
  w.ChooseMenuItem(kMacroMenu, kExportMacroItem);
  ASSERT_EQ(w.messages.size(), 3u);
  EXPECT_EQ(w.messages[2].text.rfind(std::string(kExportFailed) + unwritable + "（", 0), 0u)
      << w.messages[2].text;
  EXPECT_TRUE(w.messages[2].style & ui::kMessageErrorIcon);
}

TEST(MacroArchiveMenu, ImportAddsARowAndNeverReplaces) {
  AppFixture app;
  AddMacroWithScript(app, "M0");
  ASSERT_TRUE(ExportMacro(app.state.data_root, "M0", app.dir / "M0.zip"));
  WriteFileAtomic(app.dir / "bad.zip", "not a zip");
  app.Open();
  auto& w = *app.window;
  w.UserToggleCheck(kMacrosList, 0);

  // Cancelled: nothing happens.
  w.ChooseMenuItem(kMacroMenu, kImportMacroItem);
  ASSERT_EQ(app.toolkit.file_dialogs.size(), 1u);
  EXPECT_EQ(app.toolkit.file_dialogs[0].title, kImportMacroItem);
  EXPECT_EQ(app.toolkit.file_dialogs[0].filter, kMacroArchiveFilter);
  EXPECT_EQ(w.ListRowCount(kMacrosList), 1);

  // The name is taken: a fresh one, said in a message, the new row selected
  // and the tick left where it was.
  app.toolkit.chosen_file = app.dir / "M0.zip";
  w.ChooseMenuItem(kMacroMenu, kImportMacroItem);
  ASSERT_EQ(w.ListRowCount(kMacrosList), 2);
  ASSERT_EQ(w.messages.size(), 1u);
  const std::string fresh = w.messages[0].text.substr(std::string(kImportedAs).size());
  EXPECT_EQ(w.messages[0].text, kImportedAs + fresh);
  EXPECT_EQ(ScriptNameAt(w, kMacrosList, w.SelectedRow(kMacrosList)), fresh);
  EXPECT_EQ(ScriptNameAt(w, kMacrosList, TickedRow(w, kMacrosList)), "M0");
  EXPECT_EQ(ReadWholeFile(MacroFolder(app.state.data_root, fresh) + "/Pic/a.bmp"), "BMM0");

  // A hostile or damaged archive: a message naming the file and the cause.
  app.toolkit.chosen_file = app.dir / "bad.zip";
  w.ChooseMenuItem(kMacroMenu, kImportMacroItem);
  ASSERT_EQ(w.messages.size(), 2u);
  EXPECT_EQ(w.messages[1].text,
            std::string(kImportFailed) + app.dir / "bad.zip" + "（不是 zip 压缩包，或压缩包已损坏）");
  EXPECT_EQ(w.ListRowCount(kMacrosList), 2);
}

}  // namespace
}  // namespace lansuo::app
