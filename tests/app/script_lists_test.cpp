// The two lists of the main window on the fake toolkit, over real folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/script_lists.h"
#include "app_fixture.h"
#include "support/utf8_path.h"

namespace lansuo::app {
namespace {

using testing::AppFixture;

// The recordings list takes only ".l" files and the macros list only subfolders. Rows are sorted
// by name whatever the order of adding: A before B, and M1 before M2.
TEST(ScriptLists, FillsShowOnlyScriptsInNameOrder) {
  AppFixture app;
  app.AddRecording("B000000000000.l");
  app.AddRecording("A000000000000.l");
  app.AddRecording("notes.txt");
  // A folder named with a script's suffix is still not a recording.
  CreateFolderPath(RecordingsFolder(app.state.data_root) + "/sub.l");
  app.AddMacro("M2");
  app.AddMacro("M1");
  // A loose ".l" file in the macros folder is not a macro.
  WriteFileAtomic(MacrosFolder(app.state.data_root) + "/loose.l", "");
  app.Open();
  auto& w = *app.window;
  ASSERT_EQ(w.ListRowCount(kRecordingsList), 2);
  // Recording rows are numbered from 1, and column 2 shows the path under the data root.
  EXPECT_EQ(w.ListGetCell(kRecordingsList, 0, 0), "1");
  EXPECT_EQ(w.ListGetCell(kRecordingsList, 0, 1), "A000000000000.l");
  EXPECT_EQ(w.ListGetCell(kRecordingsList, 1, 0), "2");
  EXPECT_EQ(w.ListGetCell(kRecordingsList, 1, 2), "/录制脚本/B000000000000.l");
  ASSERT_EQ(w.ListRowCount(kMacrosList), 2);
  // Macro rows are numbered from 0, unlike recordings, and their path ends with a slash.
  EXPECT_EQ(w.ListGetCell(kMacrosList, 0, 0), "0");
  EXPECT_EQ(w.ListGetCell(kMacrosList, 1, 1), "M2");
  EXPECT_EQ(w.ListGetCell(kMacrosList, 1, 2), "/岚梭脚本/M2/");
}

// A tick in a list clears any other tick in that same list, but the two lists keep their ticks
// apart. Each page's status text follows only its own list.
TEST(ScriptLists, OneTickPerListAndOneCheckedRowForBoth) {
  AppFixture app;
  for (const char* n : {"A.l", "B.l", "C.l"}) app.AddRecording(n);
  app.AddMacro("M0");
  app.AddMacro("M1");
  app.Open();
  auto& w = *app.window;
  w.UserToggleCheck(kRecordingsList, 2);
  // The second tick moves the list's single tick from row 2 to row 0.
  w.UserToggleCheck(kRecordingsList, 0);
  EXPECT_TRUE(w.ListChecked(kRecordingsList, 0));
  EXPECT_FALSE(w.ListChecked(kRecordingsList, 2));
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderReady);
  // Ready is shown in blue. Idle and none are shown in dark green.
  EXPECT_EQ(w.Colour(kRecorderStatus), ui::kBlue);
  EXPECT_EQ(TickedRow(w, kRecordingsList), 0);

  w.UserToggleCheck(kMacrosList, 1);
  EXPECT_EQ(TickedRow(w, kMacrosList), 1);
  EXPECT_TRUE(w.ListChecked(kRecordingsList, 0)) << "the other list keeps its tick";
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderReady);
  EXPECT_EQ(w.Text(kMacroStatus), kMacroReady);

  // Toggling the ticked row again clears it, and TickedRow then gives -1.
  w.UserToggleCheck(kMacrosList, 1);  // cleared
  EXPECT_EQ(w.Text(kMacroStatus), kMacroNone);
  EXPECT_EQ(w.Colour(kMacroStatus), ui::kDarkGreen);
  EXPECT_EQ(TickedRow(w, kMacrosList), -1) << "cleared";

  // A refill keeps the tick on its script, wherever it now stands...
  app.AddRecording("0.l");
  // "0.l" sorts before "A.l" and pushes A.l from row 0 to row 1. The tick follows A.l by name
  // instead of staying on row 0.
  FillRecordingsList(w, app.state);
  EXPECT_FALSE(w.ListChecked(kRecordingsList, 0));
  EXPECT_TRUE(w.ListChecked(kRecordingsList, 1));
  EXPECT_EQ(w.ListGetCell(kRecordingsList, 1, 1), "A.l");
  EXPECT_EQ(TickedRow(w, kRecordingsList), 1);
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderReady);
  // ...and when the script is gone, the page has nothing ticked, so F8
  // cannot run whatever came to stand in its row.
  std::filesystem::remove(testing::Utf8Path(RecordingsFolder(app.state.data_root) + "/A.l"));
  // Without A.l the rows are 0.l, B.l and C.l, so B.l now sits in row 1. A tick kept by row would
  // make F8 replay B.l.
  FillRecordingsList(w, app.state);
  for (int row = 0; row < w.ListRowCount(kRecordingsList); ++row) {
    EXPECT_FALSE(w.ListChecked(kRecordingsList, row)) << row;
  }
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderIdle);
  EXPECT_EQ(w.Colour(kRecorderStatus), ui::kDarkGreen);
  EXPECT_EQ(TickedRow(w, kRecordingsList), -1);
  w.SetCurrentPage(kTab, kRecorderPage);
  // With nothing ticked, F8 on the recorder page records, so "record" is the only entry started.
  app.PressF8();
  EXPECT_EQ(app.started, (std::vector<std::string>{"record"})) << "F8 records, replays nothing";
}

// A double click on either list opens that list's own menu, in the order of the clicks.
TEST(ScriptLists, DoubleClickOpensTheListsMenu) {
  AppFixture app;
  app.Open();
  auto& w = *app.window;
  w.Raise({ui::EventType::kDoubleClicked, kRecordingsList});
  w.Raise({ui::EventType::kDoubleClicked, kMacrosList});
  EXPECT_EQ(w.menus_opened, (std::vector<std::string>{kRecordingMenu, kMacroMenu}));
}

TEST(ScriptLists, DeleteRecordingAsksFirstAndKeepsTheColour) {
  AppFixture app;
  app.AddRecording("A.l");
  app.AddRecording("B.l");
  std::string folder = RecordingsFolder(app.state.data_root);
  // The anchors kept beside a recording are not listed, and go with it.
  for (const char* anchors : {"/A.l.anchors", "/B.l.anchors"}) {
    // Each recording has an .anchors file beside it. These files do not end in ".l", so they make
    // no rows, and a delete removes only the one matching its recording.
    ASSERT_TRUE(WriteFileAtomic(folder + anchors, "x"));
  }
  app.Open();
  auto& w = *app.window;

  // With no row selected, the delete item does nothing, not even asking first.
  w.ChooseMenuItem(kRecordingMenu, kDeleteRecordingItem);  // nothing selected
  EXPECT_TRUE(w.messages.empty());

  w.UserToggleCheck(kRecordingsList, 1);
  w.SetSelectedRow(kRecordingsList, 1);
  // The queued cancel answers the confirmation, so B.l stays. The later choice, with no answer
  // queued, goes ahead.
  w.answers.push_back(ui::kAnswerCancel);
  w.ChooseMenuItem(kRecordingMenu, kDeleteRecordingItem);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0].text, kConfirmDelete);
  EXPECT_EQ(w.messages[0].style, ui::kMessageOkCancel);
  EXPECT_EQ(w.messages[0].title, "提示");
  EXPECT_TRUE(IsFile(folder + "/B.l"));

  w.ChooseMenuItem(kRecordingMenu, kDeleteRecordingItem);
  EXPECT_FALSE(IsFile(folder + "/B.l"));
  EXPECT_FALSE(IsFile(folder + "/B.l.anchors"));
  EXPECT_TRUE(IsFile(folder + "/A.l"));
  EXPECT_TRUE(IsFile(folder + "/A.l.anchors"));
  // The ticked recording is gone: the page goes idle and TickedRow is -1.
  EXPECT_EQ(w.ListRowCount(kRecordingsList), 1);
  // The ticked recording is gone: nothing is ticked any more.
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderIdle);
  EXPECT_EQ(w.Colour(kRecorderStatus), ui::kDarkGreen);
  EXPECT_EQ(TickedRow(w, kRecordingsList), -1);

  // Deleting another one keeps the tick and the ready state.
  app.AddRecording("C.l");
  FillRecordingsList(w, app.state);
  // The rows are now A.l and C.l. The tick goes on A.l in row 0, and the deletion takes C.l in row
  // 1.
  w.UserToggleCheck(kRecordingsList, 0);
  w.SetSelectedRow(kRecordingsList, 1);
  w.ChooseMenuItem(kRecordingMenu, kDeleteRecordingItem);
  EXPECT_TRUE(w.ListChecked(kRecordingsList, 0));
  EXPECT_EQ(w.Text(kRecorderStatus), kRecorderReady);
  // The last message is the second confirmation, so no failure message followed the delete.
  EXPECT_EQ(w.messages.back().text, kConfirmDelete) << "no failure to report";
}

// The whole folder goes, with the script and the picture, while M0 stays.
TEST(ScriptLists, DeleteMacroRemovesItsWholeFolder) {
  AppFixture app;
  app.AddMacro("M0");
  app.AddMacro("M1");
  std::string m1 = MacroFolder(app.state.data_root, "M1");
  WriteFileAtomic(m1 + "/岚梭脚本.l", "x");
  WriteFileAtomic(m1 + "/Pic/A.bmp", "x");
  // The picture is made read-only, without the owner write bit, yet the folder is still removed.
  std::filesystem::permissions(testing::Utf8Path(m1 + "/Pic/A.bmp"),
                               std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                   std::filesystem::perms::others_read);
  app.Open();
  auto& w = *app.window;
  w.UserToggleCheck(kMacrosList, 1);
  w.SetSelectedRow(kMacrosList, 1);
  w.ChooseMenuItem(kMacroMenu, kDeleteMacroItem);
  EXPECT_FALSE(IsFolder(m1));
  EXPECT_TRUE(IsFolder(MacroFolder(app.state.data_root, "M0")));
  EXPECT_EQ(w.ListRowCount(kMacrosList), 1);
  EXPECT_EQ(w.Text(kMacroStatus), kMacroNone) << "the ticked macro is gone";

  // A refresh shows what is on disk now.
  app.AddMacro("M9");
  // The refresh rereads the disk, so M0 and the new M9 make two rows.
  w.ChooseMenuItem(kMacroMenu, kRefreshMacrosItem);
  EXPECT_EQ(w.ListRowCount(kMacrosList), 2);
  // Separators do nothing.
  w.ChooseMenuItem(kMacroMenu, "_______");
  EXPECT_EQ(w.messages.size(), 1u);
}

// A macro folder that is a symbolic link: script_lists_posix_test.cpp.

TEST(MainWindowMenus, EditNeedsASelectedRowAndCreateRefills) {
  AppFixture app;
  app.AddMacro("M0");
  std::vector<std::string> opened;
  // The open_editor callback records the name it is asked to open, with "" meaning a new macro,
  // and adds 0NEW as if the editor had saved it.
  app.Open({.show_disclaimer = false, .open_editor = [&](ui::Window&, const std::string& macro) {
              opened.push_back(macro);
              app.AddMacro("0NEW");  // sorts before the ticked M0
            }});
  auto& w = *app.window;
  // The edit item goes by the selected row, not the ticked one.
  w.UserToggleCheck(kMacrosList, 0);  // ticked, not selected: does not count
  w.ChooseMenuItem(kMacroMenu, kEditMacroItem);
  ASSERT_EQ(w.messages.size(), 1u);
  EXPECT_EQ(w.messages[0].text, kSelectMacroToEdit);
  EXPECT_TRUE(opened.empty());

  w.SetSelectedRow(kMacrosList, 0);
  w.ChooseMenuItem(kMacroMenu, kEditMacroItem);
  // Editing does not refill the list, so 0NEW does not show yet.
  EXPECT_EQ(w.ListRowCount(kMacrosList), 1) << "no refill after editing";
  w.ChooseMenuItem(kMacroMenu, kCreateMacroItem);
  EXPECT_EQ(opened, (std::vector<std::string>{"M0", ""}));
  EXPECT_EQ(w.ListRowCount(kMacrosList), 2) << "refilled after creating";
  EXPECT_TRUE(w.Visible(""));
  // The tick stayed on M0, now in row 1; F8 runs M0, not the new macro.
  EXPECT_TRUE(w.ListChecked(kMacrosList, 1));
  EXPECT_EQ(w.Text(kMacroStatus), kMacroReady);
  w.SetCurrentPage(kTab, kMacroPage);
  app.PressF8();
  app.PressF8();
  EXPECT_EQ(app.started, (std::vector<std::string>{"macro M0"}));
}

// Start-up problems come first and the taken hotkey after them, each shown once.
TEST(MainWindow, StartUpProblemsAndATakenF8AreSaidOnce) {
  AppFixture app;
  app.hotkey.refusal = HotkeyRegistration::Refusal::kTaken;
  app.Open({.show_disclaimer = false, .start_problems = {"无法创建数据文件夹：/x（没有权限）"}});
  auto& w = *app.window;
  ASSERT_EQ(w.messages.size(), 2u);
  EXPECT_EQ(w.messages[0].text, "无法创建数据文件夹：/x（没有权限）");
  EXPECT_EQ(w.messages[1].text, kHotkeyTaken);
}

// The disclaimer comes from the toolkit as an OK-only box. Releasing the logo opens kHomePage and
// leaves the logo enabled.
TEST(MainWindow, DisclaimerFirstAndTheLogoOpensTheHomePage) {
  AppFixture app;
  app.Open({.show_disclaimer = true});
  ASSERT_EQ(app.toolkit.messages.size(), 1u);
  EXPECT_EQ(app.toolkit.messages[0].title, kDisclaimerTitle);
  EXPECT_EQ(app.toolkit.messages[0].style, ui::kMessageOk);
  app.window->Raise({ui::EventType::kPictureReleased, kLogo});
  EXPECT_EQ(app.toolkit.urls_opened, (std::vector<std::string>{kHomePage}));
  EXPECT_TRUE(app.window->Enabled(kLogo));
}

}  // namespace
}  // namespace lansuo::app
