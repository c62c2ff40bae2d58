// "导出宏" and "导入宏" of the macro menu on the fake toolkit, over real folders.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/script_lists.h"
#include "app_fixture.h"
#include "archive/macro_archive.h"
#include "script/cipher.h"
#include "support/wait.h"

namespace lansuo::app {
namespace {

using testing::AppFixture;

// The export or import runs on its own thread and reports through posted
// work: run that until the job has ended.
void Settle(AppFixture& app) {
  ASSERT_TRUE(lansuo::testing::WaitFor(
      [&] {
        app.toolkit.RunPosted();
        return !app.main->ArchiveRunning();
      },
      std::chrono::seconds(60)))
      << "the archive job did not end";
}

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
  Settle(app);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0].text, kSelectMacroToExport);
  EXPECT_TRUE(app.toolkit.save_dialogs.empty());

  w.SetSelectedRow(kMacrosList, 0);
  w.UserToggleCheck(kMacrosList, 1);
  app.toolkit.save_answers = {app.dir / "M1.zip"};
  w.ChooseMenuItem(kMacroMenu, kExportMacroItem);
  Settle(app);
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
  Settle(app);
  EXPECT_EQ(app.toolkit.save_dialogs.back().folder, app.dir / "desktop/M0.zip");
  EXPECT_EQ(w.messages.size(), 2u);

  // A failed write names the file and the cause.
  const std::string unwritable = app.dir / "missing/M0.zip";
  app.toolkit.save_answers = {unwritable};
  w.ChooseMenuItem(kMacroMenu, kExportMacroItem);
  Settle(app);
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
  Settle(app);
  ASSERT_EQ(app.toolkit.file_dialogs.size(), 1u);
  EXPECT_EQ(app.toolkit.file_dialogs[0].title, kImportMacroItem);
  EXPECT_EQ(app.toolkit.file_dialogs[0].filter, kMacroArchiveFilter);
  EXPECT_EQ(w.ListRowCount(kMacrosList), 1);

  // The name is taken: a fresh one, said in a message, the new row selected
  // and the tick left where it was.
  app.toolkit.chosen_file = app.dir / "M0.zip";
  w.ChooseMenuItem(kMacroMenu, kImportMacroItem);
  Settle(app);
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
  Settle(app);
  ASSERT_EQ(w.messages.size(), 2u);
  EXPECT_EQ(w.messages[1].text,
            std::string(kImportFailed) + app.dir / "bad.zip" + "（不是 zip 压缩包，或压缩包已损坏）");
  EXPECT_EQ(w.ListRowCount(kMacrosList), 2);
}

// The recordings a macro replays go with it; a name taken here is said and
// the recordings list shows the new file.
TEST(MacroArchiveMenu, RecordingsTravelWithTheMacroAndATakenNameIsSaid) {
  AppFixture app;
  AddMacroWithScript(app, "M0");
  WriteFileAtomic(MacroFolder(app.state.data_root, "M0") + "/岚梭脚本.l",
                  FileCipher("777,R,1,0,0|777,gone,1,0,0", ScriptKey()));
  WriteFileAtomic(RecordingsFolder(app.state.data_root) + "/R.l", FileCipher("124,1,1", ScriptKey()));
  app.Open();
  auto& w = *app.window;
  w.SetSelectedRow(kMacrosList, 0);
  app.toolkit.save_answers = {app.dir / "M0.zip"};
  w.ChooseMenuItem(kMacroMenu, kExportMacroItem);
  Settle(app);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0].text, std::string(kExported) + app.dir / "M0.zip" + "\n" +
                                    kExportMissingRecordings +
                                    RecordingsFolder(app.state.data_root) + "）：gone");

  ASSERT_EQ(w.ListRowCount(kRecordingsList), 1);
  app.toolkit.chosen_file = app.dir / "M0.zip";
  w.ChooseMenuItem(kMacroMenu, kImportMacroItem);
  Settle(app);
  ASSERT_EQ(w.messages.size(), 3u);  // the macro's fresh name, then the recording's
  const std::string prefix = std::string(kRecordingImportedAs) + "R → ";
  ASSERT_EQ(w.messages[2].text.rfind(prefix, 0), 0u) << w.messages[2].text;
  const std::string fresh = w.messages[2].text.substr(prefix.size());
  EXPECT_EQ(fresh.size(), 13u);
  EXPECT_EQ(w.ListRowCount(kRecordingsList), 2);
  EXPECT_TRUE(IsFile(RecordingsFolder(app.state.data_root) + "/" + fresh + ".l"));
}

// The work runs off the UI thread: while it runs the status text says how
// far it is and that the hotkey cancels it, another archive command is
// turned away, and the hotkey stops it with nothing written.
TEST(MacroArchiveMenu, TheHotkeyCancelsALongImportAndNothingIsWritten) {
  // Declared before the fixture: the worker may still use them as it ends.
  std::mutex mutex;
  std::condition_variable changed;
  bool reached = false;
  bool released = false;
  AppFixture app;
  {
    // A large picture of zeros: a small archive that takes a while to unpack.
    AddMacroWithScript(app, "Big");
    WriteFileAtomic(MacroFolder(app.state.data_root, "Big") + "/Pic/big.bmp",
                    std::string(size_t{64} << 20, '\0'));
    ASSERT_TRUE(ExportMacro(app.state.data_root, "Big", app.dir / "big.zip"));
    DeleteFolderTree(MacroFolder(app.state.data_root, "Big"));
  }
  app.Open();
  // The work is held at its first report until the hotkey has been pressed,
  // so that the stop comes in the middle however fast the machine unpacks.
  app.main->archive_jobs().SetWorkerProgressHook([&](int) {
    std::unique_lock lock(mutex);
    if (reached) return;
    reached = true;
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(60), [&] { return released; });
  });
  auto& w = *app.window;
  const std::string status = w.Text(kMacroStatus);
  app.toolkit.chosen_file = app.dir / "big.zip";
  w.ChooseMenuItem(kMacroMenu, kImportMacroItem);
  ASSERT_TRUE(app.main->ArchiveRunning());
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return reached; }))
        << "the import never reported its progress";
  }
  EXPECT_EQ(w.Text(kMacroStatus).rfind(kImporting, 0), 0u) << w.Text(kMacroStatus);
  EXPECT_NE(w.Text(kMacroStatus).find("F8"), std::string::npos);
  w.ChooseMenuItem(kMacroMenu, kExportMacroItem);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0].text, kArchiveBusy);

  app.PressF8();
  {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
  Settle(app);
  ASSERT_EQ(w.messages.size(), 2u);
  EXPECT_EQ(w.messages[1].text, kImportCancelled + app.dir / "big.zip");
  EXPECT_EQ(w.Text(kMacroStatus), status);
  EXPECT_TRUE(ListSubfolders(MacrosFolder(app.state.data_root)).empty());
  EXPECT_EQ(ListSubfolders(app.state.data_root).size(), 2u) << "no temporary folder left";
  EXPECT_TRUE(app.started.empty()) << "F8 started nothing";
}

}  // namespace
}  // namespace lansuo::app
