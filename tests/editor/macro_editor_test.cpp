// The macro editor's logic on the fake toolkit, over a real data folder: the
// command list, the panels and their validators, the find-image panel, the
// save, and the main window's "创建宏" / "编辑宏".
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "base/files.h"
#include "base/folders.h"
#include "base/text.h"
#include "editor/command_list.h"
#include "editor/editor_form.h"
#include "editor/find_image_panel.h"
#include "editor/macro_editor.h"
#include "fakes/fake_picture_search.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_toolkit.h"
#include "imagesearch/pixel_image.h"
#include "imagesearch/test_pictures.h"
#include "script/cipher.h"
#include "script/script_file.h"
#include "support/temp_dir.h"
#include "support/utf8_path.h"

namespace lansuo::editor {
namespace {

namespace fs = std::filesystem;
using testing::FakeWindow;
using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// Reads each row's three columns: number, kind name and parameters.
Rows RowsOf(ui::Window& window) {
  Rows rows;
  for (int r = 0; r < window.ListRowCount(kCommandList); ++r) {
    rows.push_back({window.ListGetCell(kCommandList, r, 0), window.ListGetCell(kCommandList, r, 1),
                    window.ListGetCell(kCommandList, r, 2)});
  }
  return rows;
}

// Sorted names of the folder's entries. The error_code form yields an empty list for a missing
// folder instead of throwing.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(testing::Utf8Path(folder), ec)) {
    names.push_back(testing::Utf8String(e.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Accepts exactly 17 characters: 13 of 0-9 or uppercase A-F, then ".bmp", as in
// "ABCDEF0123456.bmp". Lowercase hex is refused.
bool IsUniqueBmpName(const std::string& name) {
  if (name.size() != 17 || name.substr(13) != ".bmp") return false;
  for (size_t i = 0; i < 13; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i])) && !(name[i] >= 'A' && name[i] <= 'F')) {
      return false;
    }
  }
  return true;
}

class MacroEditorTest : public ::testing::Test {
 protected:
  // The editor lists recordings and macros from these folders, so each test starts with both
  // present and empty.
  MacroEditorTest() {
    CreateFolderPath(RecordingsFolder(data_root_));
    CreateFolderPath(MacrosFolder(data_root_));
  }

  // Opens the editor on `name` ("" for a new macro) and acts in it as the
  // user would while it is open.
  void Edit(const std::string& name, const std::function<void(FakeWindow&)>& act) {
    // The fake toolkit calls `act` when the editor's window goes modal. Open returns once it is
    // closed.
    toolkit_.on_modal = act;
    editor_.Open(nullptr, name);
  }

  // A macro folder holding the given plaintext as its script.
  std::string AddMacro(const std::string& name, std::string_view plaintext) {
    const std::string folder = MacroFolder(data_root_, name);
    CreateFolderPath(folder + "/Pic");
    // The script is written through WriteScriptFile, so the test gives plaintext and the file
    // holds its ciphered form.
    EXPECT_TRUE(WriteScriptFile(MacroScriptPath(folder), plaintext));
    return folder;
  }

  void AddRecording(const std::string& file) {
    // An empty file is enough: only the name is listed.
    WriteFileAtomic(RecordingsFolder(data_root_) + "/" + file, "");
  }

  // The current macro's script read back as plaintext.
  std::string Saved() { return ReadScriptFile(MacroScriptPath(editor_.folder())); }

  testing::TempDir dir_;
  std::string data_root_ = dir_ / "soft_data";
  testing::FakeToolkit toolkit_;
  testing::FakeScreen screen_;
  testing::FakePictureSearch search_;
  // Declared after the members it is given, so they are constructed before it.
  MacroEditorWindow editor_{toolkit_, screen_, search_, data_root_};
};

// A new macro's folder, picture folder and empty script exist as soon as the editor opens, even if
// it is closed without saving.
TEST_F(MacroEditorTest, NewMacroExistsOnDiskAtOnceAndStartsEmpty) {
  FakeWindow* seen = nullptr;
  Edit("", [&](FakeWindow& w) { seen = &w; });  // closed by its close box
  ASSERT_NE(seen, nullptr);
  const std::string name = testing::Utf8String(testing::Utf8Path(editor_.folder()).filename());
  EXPECT_EQ(editor_.folder(), MacroFolder(data_root_, name));
  // The folder's name, with ".bmp" added, must pass IsUniqueBmpName: 13 hex-style characters.
  EXPECT_TRUE(IsUniqueBmpName(name + ".bmp")) << name;
  EXPECT_TRUE(IsFolder(editor_.folder() + "/Pic"));
  EXPECT_TRUE(FilesIn(editor_.folder() + "/Pic").empty());
  EXPECT_TRUE(IsFile(MacroScriptPath(editor_.folder())));
  EXPECT_EQ(ReadWholeFile(MacroScriptPath(editor_.folder())), "");
  // Opening made exactly one macro folder.
  EXPECT_EQ(ListSubfolders(MacrosFolder(data_root_)), std::vector<std::string>{name});

  EXPECT_EQ(seen->form().width, 586);
  EXPECT_EQ(seen->form().height, 472);
  EXPECT_EQ(seen->ListRowCount(kCommandList), 0);
  EXPECT_TRUE(seen->Visible(kReplayPanel));
  EXPECT_FALSE(seen->Visible(kWaitPanel));
  EXPECT_FALSE(seen->Visible(kFindPanel));
  EXPECT_FALSE(seen->Visible(kLoopPanel));
  // The panels' initial values: loop count "0" and accuracy "100".
  EXPECT_EQ(seen->Text(kLoopCount), "0");
  EXPECT_EQ(seen->Text(kFindAccuracy), "100");
  EXPECT_TRUE(seen->messages.empty());
}

TEST_F(MacroEditorTest, LoadsEachLineAsARowAndSavesTheFourKindsBack) {
  // Codes 777, 160 and 001 map to the replay, wait and loop kinds; 124 is none of them. A row's
  // parameters are what follows the code's comma. The trailing "||" adds no row beyond the empty
  // seventh.
  AddMacro("M1", "777,rec1,2,0,1|160,5,0|001,3|124,10,20|160,5,|160||");
  Rows rows;
  bool closed = false;
  Edit("M1", [&](FakeWindow& w) {
    rows = RowsOf(w);
    w.Click(kSaveButton);
    closed = w.closed();
  });
  EXPECT_EQ(rows, (Rows{{"1", "鼠标回放", "rec1,2,0,1"},
                        {"2", "等待", "5,0"},
                        {"3", "循环", "3"},
                        {"4", "", "10,20"},
                        {"5", "等待", "5"},
                        {"6", "等待", ""},
                        {"7", "", ""}}));
  EXPECT_TRUE(closed);
  EXPECT_EQ(editor_.folder(), MacroFolder(data_root_, "M1"));
  // Saving writes each row as code, a comma and its parameters, joined by "|". The row with no
  // kind name (code 124) and the empty row are dropped. "160,5," came back as parameters "5", so
  // it saves as "160,5".
  EXPECT_EQ(Saved(), "777,rec1,2,0,1|160,5,0|001,3|160,5|160,");
}

// Loading and saving without changes gives byte-identical files, GBK text included.
TEST_F(MacroEditorTest, SavingRightAfterLoadingWritesTheSameBytes) {
  // GBK text in a recording name and a Chinese picture-less field.
  const std::string plaintext =
      Utf8ToGbk("777,录制一,2,0,1|150,ABCDEF0123456.bmp,0.95,1,1,0,0|160,5,0|001,3");
  const std::string folder = AddMacro("M2", plaintext);
  const std::string before = ReadWholeFile(MacroScriptPath(folder));
  Rows rows;
  Edit("M2", [&](FakeWindow& w) {
    rows = RowsOf(w);
    w.Click(kSaveButton);
  });
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0][2], "录制一,2,0,1");
  EXPECT_EQ(rows[1][1], "找图");
  EXPECT_EQ(ReadWholeFile(MacroScriptPath(folder)), before);
  // The file on disk is the plaintext ciphered with ScriptKey.
  EXPECT_EQ(before, FileCipher(plaintext, ScriptKey()));
}

TEST_F(MacroEditorTest, MissingOrForeignScriptGivesRowsWithoutMessage) {
  CreateFolderPath(MacroFolder(data_root_, "Empty"));  // no script file at all
  // Starts non-empty, so an empty result proves the rows were read inside the editor.
  Rows rows = {{"x"}};
  Edit("Empty", [&](FakeWindow& w) {
    rows = RowsOf(w);
    EXPECT_TRUE(w.messages.empty());
  });
  EXPECT_TRUE(rows.empty());
}

// Only regular files ending in ".l" are offered, without the extension and in sorted order. A
// folder named "folder.l" and "notes.txt" are left out.
TEST_F(MacroEditorTest, RecordingChoicesAndReplayParameters) {
  AddRecording("abc.l");
  AddRecording("0123456789ABC.l");
  AddRecording("notes.txt");
  CreateFolderPath(RecordingsFolder(data_root_) + "/folder.l");
  Edit("", [&](FakeWindow& w) {
    EXPECT_EQ(w.ComboGetItem(kReplayRecording, 0), "0123456789ABC");
    EXPECT_EQ(w.ComboGetItem(kReplayRecording, 1), "abc");
    // An index past the last item reads as "", so only two items are listed.
    EXPECT_EQ(w.ComboGetItem(kReplayRecording, 2), "");
    EXPECT_EQ(w.SelectedItem(kReplayRecording), 0);
    w.SetSelectedItem(kReplayRecording, 1);
    w.Type(kReplayLoopCount, "2");
    w.Type(kReplayRandom, "-1");
    w.Click(kReplayAppend);
    w.Click(kReplayAppend);  // the panel keeps its contents
    // The fields are recording, loop count, a "0" not typed here, and the random box's "-1".
    EXPECT_EQ(RowsOf(w), (Rows{{"1", "鼠标回放", "abc,2,0,-1"}, {"2", "鼠标回放", "abc,2,0,-1"}}));
  });
}

// With no recordings nothing is selected, and the first field is empty rather than refused.
TEST_F(MacroEditorTest, NoRecordingsGiveAnEmptyFirstField) {
  Edit("", [&](FakeWindow& w) {
    EXPECT_EQ(w.SelectedItem(kReplayRecording), -1);
    w.Click(kReplayAppend);
    EXPECT_EQ(RowsOf(w), (Rows{{"1", "鼠标回放", ",0,0,0"}}));
    EXPECT_TRUE(w.messages.empty());
  });
}

// A name with "|", which Windows does not allow: macro_editor_posix_test.cpp.
TEST_F(MacroEditorTest, RecordingNameThatCannotGoIntoALineIsRefused) {
  // A comma splits a line's fields, and U+0090 is a control character. Both names are refused on
  // append and on insert, so four messages for two items and no rows.
  AddRecording("a,b.l");
  AddRecording("z\u0090.l");
  Edit("", [&](FakeWindow& w) {
    for (int item : {0, 1}) {
      w.SetSelectedItem(kReplayRecording, item);
      w.Click(kReplayAppend);
      w.Click(kReplayInsert);
    }
    EXPECT_EQ(w.ListRowCount(kCommandList), 0);
    ASSERT_EQ(w.messages.size(), 4u);
    EXPECT_EQ(w.messages[0].text, std::string(kBadRecordingName) + "a,b");
    EXPECT_EQ(w.messages[0].style, 16);
    // The control character is shown as "?" in the message.
    EXPECT_EQ(w.messages[2].text, std::string(kBadRecordingName) + "z?");
  });
}

// Each name is refused before any modal window opens. The message goes to the toolkit, since there
// is no editor window.
TEST_F(MacroEditorTest, MacroNameThatIsNotAPlainNameOpensNothing) {
  // Invisible controls and bidirectional overrides are shown as "?".
  const std::pair<std::string, std::string> names[] = {
      {"..", ".."}, {"a/b", "a/b"}, {"宏\u0085", "宏?"}, {"a\u202Etxt.exe", "a?txt.exe"},
      {"\u2066b\u2069", "?b?"}, {"a\u200Fb", "a?b"}};
  for (const auto& [name, shown] : names) {
    bool opened = false;
    Edit(name, [&](FakeWindow&) { opened = true; });
    EXPECT_FALSE(opened) << shown;
    ASSERT_FALSE(toolkit_.messages.empty());
    // The refusal names the macro with each invisible or direction-changing character replaced by
    // "?".
    EXPECT_EQ(toolkit_.messages.back().text, kBadMacroName + shown);
  }
}

TEST_F(MacroEditorTest, WaitAndLoopPanelsAddTheirBoxes) {
  Edit("", [&](FakeWindow& w) {
    w.Click(kLoopAppend);  // the initial "0" goes in unchanged: no change, no check
    w.Type(kWaitTime, "5");
    w.Click(kWaitAppend);
    // An emptied random box is not checked: the row gets an empty second field, "5,".
    w.Type(kWaitRandom, "");
    w.Click(kWaitAppend);
    EXPECT_EQ(RowsOf(w),
              (Rows{{"1", "循环", "0"}, {"2", "等待", "5,0"}, {"3", "等待", "5,"}}));
    EXPECT_TRUE(w.messages.empty());
  });
}

// An insert goes right after the selected row (at the top when none is selected), and every row is
// renumbered.
TEST_F(MacroEditorTest, InsertGoesAfterTheSelectedRowAndRenumbers) {
  Edit("", [&](FakeWindow& w) {
    // No row selected: at the top.
    for (const char* n : {"1", "2", "3"}) AppendCommandRow(w, "循环", n);
    InsertCommandRow(w, "等待", "top");
    EXPECT_EQ(RowsOf(w), (Rows{{"1", "等待", "top"},
                               {"2", "循环", "1"},
                               {"3", "循环", "2"},
                               {"4", "循环", "3"}}));

    // Row 2 of 4 selected: A then B both go right after it.
    w.SetSelectedRow(kCommandList, 1);
    InsertCommandRow(w, "等待", "A");
    // The selection stays on row index 1, so B lands before A.
    InsertCommandRow(w, "等待", "B");
    EXPECT_EQ(w.SelectedRow(kCommandList), 1);
    EXPECT_EQ(RowsOf(w), (Rows{{"1", "等待", "top"},
                               {"2", "循环", "1"},
                               {"3", "等待", "B"},
                               {"4", "等待", "A"},
                               {"5", "循环", "2"},
                               {"6", "循环", "3"}}));

    // The last row selected: the same as an append.
    w.SetSelectedRow(kCommandList, 5);
    // After the last row, an insert and an append land in the same place: index 6, then index 7.
    InsertCommandRow(w, "等待", "end");
    AppendCommandRow(w, "等待", "appended");
    EXPECT_EQ(RowsOf(w)[6], (Row{"7", "等待", "end"}));
    EXPECT_EQ(RowsOf(w)[7], (Row{"8", "等待", "appended"}));
  });
}

TEST_F(MacroEditorTest, TheRowMenuDeletesTheSelectedRowAndRenumbers) {
  Edit("", [&](FakeWindow& w) {
    for (const char* n : {"1", "2", "3", "4"}) AppendCommandRow(w, "循环", n);
    // With no row selected a double-click opens no menu.
    w.Raise({ui::EventType::kDoubleClicked, kCommandList});
    EXPECT_TRUE(w.menus_opened.empty()) << "no row selected, no menu";

    w.SetSelectedRow(kCommandList, 1);
    w.Raise({ui::EventType::kDoubleClicked, kCommandList});
    ASSERT_EQ(w.menus_opened, std::vector<std::string>{kRowMenu});
    w.ChooseMenuItem(kRowMenu, kDeleteRowItem);
    EXPECT_EQ(RowsOf(w),
              (Rows{{"1", "循环", "1"}, {"2", "循环", "3"}, {"3", "循环", "4"}}));
    // Deleting clears the selection, so the next insert goes to the top.
    EXPECT_EQ(w.SelectedRow(kCommandList), -1);
  });
}

// Deleting a find-image row leaves its stored picture in Pic.
TEST_F(MacroEditorTest, DeletingAFindImageRowKeepsItsPicture) {
  Edit("", [&](FakeWindow& w) {
    w.Click(kFindAppend);
    w.SetSelectedRow(kCommandList, 0);
    w.ChooseMenuItem(kRowMenu, kDeleteRowItem);
    EXPECT_EQ(w.ListRowCount(kCommandList), 0);
  });
  EXPECT_EQ(FilesIn(editor_.folder() + "/Pic").size(), 1u);
}

TEST_F(MacroEditorTest, KindSelectorShowsOnePanel) {
  Edit("", [&](FakeWindow& w) {
    const std::vector<std::pair<std::string, std::string>> kinds = {
        {"等待", kWaitPanel}, {"找图", kFindPanel}, {"循环", kLoopPanel}, {"鼠标回放", kReplayPanel}};
    for (const auto& [kind, panel] : kinds) {
      // The event carries the chosen item's text; panels are chosen by that text.
      w.Raise({ui::EventType::kItemSelected, kKindSelector, -1, 0, 0, kind});
      for (const char* p : {kReplayPanel, kWaitPanel, kFindPanel, kLoopPanel}) {
        EXPECT_EQ(w.Visible(p), p == panel) << kind << " " << p;
      }
    }
    // Text that names no kind shows the replay panel.
    w.Raise({ui::EventType::kItemSelected, kKindSelector, -1, 0, 0, "其他"});
    EXPECT_TRUE(w.Visible(kReplayPanel));
    EXPECT_FALSE(w.Visible(kWaitPanel));
  });
}

// A loop count below 1, empty, or "-" alone is refused with a message, and the box is set back to
// "1". The replay panel's count box is not checked.
TEST_F(MacroEditorTest, LoopCountBoxesAcceptOnlyOneOrMore) {
  struct Case {
    const char* box;
    const char* text;
    bool refused;
  };
  const Case cases[] = {
      {kLoopCount, "", true},       {kLoopCount, "0", true},     {kLoopCount, "-", true},
      {kLoopCount, "-3", true},     {kLoopCount, "5", false},    {kLoopCount, "1", false},
      {kFindLoopCount, "", true},   {kFindLoopCount, "0", true}, {kFindLoopCount, "12", false},
      {kReplayLoopCount, "0", false},  // the replay panel's count is not checked
  };
  Edit("", [&](FakeWindow& w) {
    for (const Case& c : cases) {
      w.messages.clear();
      w.Type(c.box, c.text);
      if (c.refused) {
        ASSERT_EQ(w.messages.size(), 1u) << c.box << " '" << c.text << "'";
        EXPECT_EQ(w.messages[0].text, "循环次数不可小于1");
        EXPECT_EQ(w.messages[0].style, 16);
        EXPECT_EQ(w.messages[0].title, "提示");
        // A refused value is replaced by "1", not by the old text.
        EXPECT_EQ(w.Text(c.box), "1");
      } else {
        EXPECT_TRUE(w.messages.empty()) << c.box << " '" << c.text << "'";
        EXPECT_EQ(w.Text(c.box), c.text);
      }
    }
  });
}

// The box must start with a whole number of at least 1. Trailing text such as "abc" or ".5" is
// allowed, and a refused value puts "100" back.
TEST_F(MacroEditorTest, AccuracyBoxAcceptsOnlyAPositiveWholePart) {
  struct Case {
    const char* text;
    bool refused;
  };
  // "0" is what typing "0.5" passes through, so 0.5 cannot be typed.
  const Case cases[] = {{"", true},       {"0", true},     {"0.5", true}, {"-1", true},
                        {"abc", true},    {"95.5", false}, {"150", false}, {"1abc", false}};
  Edit("", [&](FakeWindow& w) {
    for (const Case& c : cases) {
      w.messages.clear();
      w.Type(kFindAccuracy, c.text);
      if (c.refused) {
        ASSERT_EQ(w.messages.size(), 1u) << c.text;
        EXPECT_EQ(w.messages[0].text, "查找图片精确度不可小于等百分之0");
        EXPECT_EQ(w.messages[0].style, 16);
        EXPECT_EQ(w.Text(kFindAccuracy), "100");
      } else {
        EXPECT_TRUE(w.messages.empty()) << c.text;
      }
    }
  });
}

// A find-image row holds: stored picture name, accuracy / 100, loop count, wait, action index, and
// until-found as 1 or 0.
TEST_F(MacroEditorTest, FindImageCommandHasItsSixFields) {
  std::mt19937 random(3);
  const std::string png = testing::Png(testing::RandomPixels(9, 6, random));
  toolkit_.chosen_file = dir_ / "pic.png";
  WriteFileAtomic(toolkit_.chosen_file, png);
  Edit("", [&](FakeWindow& w) {
    w.Click(kFindLoad);
    w.SetSelectedItem(kFindAction, 1);  // "双击"
    w.Type(kFindLoopCount, "3");
    w.Type(kFindWait, "2");
    w.Type(kFindAccuracy, "90");
    w.SetChecked(kFindUntilFound, true);
    w.Click(kFindAppend);
    ASSERT_EQ(w.ListRowCount(kCommandList), 1);
    EXPECT_EQ(w.ListGetCell(kCommandList, 0, 1), "找图");
    const std::string params = w.ListGetCell(kCommandList, 0, 2);
    const std::string name = params.substr(0, params.find(','));
    EXPECT_TRUE(IsUniqueBmpName(name)) << params;
    // "90" becomes 0.9, then loop 3, wait 2, action index 1, until-found 1.
    EXPECT_EQ(params.substr(name.size()), ",0.9,3,2,1,1");
    EXPECT_TRUE(IsFile(editor_.folder() + "/Pic/" + name));
    EXPECT_TRUE(w.messages.empty());
  });
}

// The PNG chosen stays as its bytes in the box. Each append or insert stores its own BMP copy
// under a new name, with the same pixels in BGR order.
TEST_F(MacroEditorTest, EachAddStoresItsOwnBmpOfThePicture) {
  std::mt19937 random(7);
  const testing::Pixels pixels = testing::RandomPixels(12, 5, random);
  const std::string png = testing::Png(pixels);
  toolkit_.chosen_file = dir_ / "pic.png";
  WriteFileAtomic(toolkit_.chosen_file, png);
  Edit("", [&](FakeWindow& w) {
    w.Click(kFindLoad);
    EXPECT_EQ(w.Picture(kFindPicture), png) << "the box keeps the file's bytes";
    w.Click(kFindAppend);
    w.SetSelectedRow(kCommandList, 0);
    w.Click(kFindInsert);
    EXPECT_EQ(w.ListRowCount(kCommandList), 2);
  });
  const std::vector<std::string> files = FilesIn(editor_.folder() + "/Pic");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_NE(files[0], files[1]);
  for (const std::string& file : files) {
    const std::string bmp = ReadWholeFile(editor_.folder() + "/Pic/" + file);
    // "BM" is the BMP file signature.
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    PixelImage image;
    ASSERT_TRUE(image.LoadFromBytes(bmp));
    EXPECT_EQ(image.Width(), 12);
    EXPECT_EQ(image.Height(), 5);
    EXPECT_TRUE(std::equal(image.Pixels(), image.PixelsEnd(), pixels.bgr.begin()));
  }
}

// With the picture box cleared the row is still added, and its picture file is empty.
TEST_F(MacroEditorTest, NoPictureStillStoresAnEmptyFileAndAddsTheRow) {
  toolkit_.chosen_file = dir_ / "pic.png";
  WriteFileAtomic(toolkit_.chosen_file, testing::Png(testing::Pixels(4, 4, 1, 2, 3)));
  Edit("", [&](FakeWindow& w) {
    w.Click(kFindLoad);
    w.Click(kFindClear);
    EXPECT_EQ(w.Picture(kFindPicture), "");
    w.Click(kFindAppend);
    EXPECT_EQ(w.ListRowCount(kCommandList), 1);
  });
  const std::vector<std::string> files = FilesIn(editor_.folder() + "/Pic");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(ReadWholeFile(editor_.folder() + "/Pic/" + files[0]), "");
}

// The write failure names the full picture path and the reason. The row is added even so.
TEST_F(MacroEditorTest, FailedPictureWriteIsReportedAndTheRowStillAdded) {
  Edit("", [&](FakeWindow& w) {
    fs::remove_all(testing::Utf8Path(editor_.folder() + "/Pic"));
    w.Click(kFindAppend);
    ASSERT_EQ(w.ListRowCount(kCommandList), 1);
    const std::string params = w.ListGetCell(kCommandList, 0, 2);
    const std::string name = params.substr(0, params.find(','));
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0].text, std::string(kPictureWriteFailed) + editor_.folder() +
                                      "/Pic/" + name + "（文件或文件夹不存在）");
    EXPECT_EQ(w.messages[0].style, 16);
  });
}

TEST_F(MacroEditorTest, LoadingAPicture) {
  toolkit_.desktop = dir_ / "Desktop";
  Edit("", [&](FakeWindow& w) {
    w.SetPicture(kFindPicture, "old");
    // An empty chosen path stands for a cancelled dialog, which leaves the picture as it was.
    toolkit_.chosen_file = "";  // cancelled
    w.Click(kFindLoad);
    EXPECT_EQ(w.Picture(kFindPicture), "old");
    ASSERT_EQ(toolkit_.file_dialogs.size(), 1u);
    EXPECT_EQ(toolkit_.file_dialogs[0].title, "请选择需要加载的图片");
    EXPECT_EQ(toolkit_.file_dialogs[0].filter, "所有文件(*.*)");
    // The file dialog opens in the toolkit's desktop folder.
    EXPECT_EQ(toolkit_.file_dialogs[0].folder, dir_ / "Desktop");

    toolkit_.chosen_file = dir_ / "missing.png";  // a typed name that does not exist
    w.Click(kFindLoad);
    // A path that does not exist empties the picture; no message is shown, as checked below.
    EXPECT_EQ(w.Picture(kFindPicture), "");

    // A picture of a format we read goes in as its bytes, damaged or not.
    const std::string damaged_png = std::string("\x89PNG\r\n\x1a\n", 8) + "damaged";
    toolkit_.chosen_file = dir_ / "any.bin";
    WriteFileAtomic(toolkit_.chosen_file, damaged_png);
    w.Click(kFindLoad);
    EXPECT_EQ(w.Picture(kFindPicture), damaged_png);
    EXPECT_TRUE(w.messages.empty());

    // Content of no format we read is refused with a message, and the
    // picture stays (a file that cannot be read: macro_editor_posix_test.cpp).
    toolkit_.chosen_file = dir_ / "other.bin";
    // Content that starts with no signature the editor knows is refused with the path in the
    // message, and the picture stays.
    WriteFileAtomic(toolkit_.chosen_file, std::string("\0\1not a picture", 15));
    w.Click(kFindLoad);
    EXPECT_EQ(w.Picture(kFindPicture), damaged_png);
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0].text, std::string(kPictureUnsupported) + (dir_ / "other.bin"));

    w.Click(kFindAppend);  // does not decode: a 0-byte picture, the row all the same
    EXPECT_EQ(w.ListRowCount(kCommandList), 1);
  });
  const std::vector<std::string> files = FilesIn(editor_.folder() + "/Pic");
  ASSERT_EQ(files.size(), 1u);
  // The damaged PNG could not be decoded, so its stored BMP is empty.
  EXPECT_EQ(ReadWholeFile(editor_.folder() + "/Pic/" + files[0]), "");
}

TEST_F(MacroEditorTest, SaveWritesTheFourKindsInListOrder) {
  Edit("", [&](FakeWindow& w) {
    AppendCommandRow(w, "鼠标回放", "rec1,2,0,1");
    // A kind must match one of the four names exactly: "" and "等待 " (with a trailing space) are
    // dropped on save.
    AppendCommandRow(w, "", "dropped");
    AppendCommandRow(w, "等待", "5,0");
    AppendCommandRow(w, "等待 ", "not a kind");
    AppendCommandRow(w, "循环", "3");
    // An empty parameter still gets its comma: "160,".
    AppendCommandRow(w, "等待", "");
    AppendCommandRow(w, "找图", "ABCDEF0123456.bmp,0.95,1,1,0,0");
    w.Click(kSaveButton);
    EXPECT_TRUE(w.closed());
  });
  const std::string plaintext = "777,rec1,2,0,1|160,5,0|001,3|160,|150,ABCDEF0123456.bmp,0.95,1,1,0,0";
  EXPECT_EQ(Saved(), plaintext);
  // The ciphered file is as long as the plaintext.
  EXPECT_EQ(ReadWholeFile(MacroScriptPath(editor_.folder())).size(), plaintext.size());

  // One row: no separator. No rows: an empty file.
  Edit("", [&](FakeWindow& w) {
    AppendCommandRow(w, "循环", "3");
    w.Click(kSaveButton);
  });
  // One row has no "|", and no rows give a zero-byte file.
  EXPECT_EQ(Saved(), "001,3");
  Edit("", [&](FakeWindow& w) { w.Click(kSaveButton); });
  EXPECT_EQ(ReadWholeFile(MacroScriptPath(editor_.folder())), "");
}

// Rows made in the editor, saved and reopened read back identically, and the recording name is
// stored in GBK.
TEST_F(MacroEditorTest, SavedRowsLoadBackTheSame) {
  Rows made;
  Edit("", [&](FakeWindow& w) {
    AppendCommandRow(w, "鼠标回放", "录制,1,0,0");
    AppendCommandRow(w, "找图", "ABCDEF0123456.bmp,0.875,1,1,2,0");
    AppendCommandRow(w, "等待", "3,4");
    AppendCommandRow(w, "循环", "2");
    made = RowsOf(w);
    w.Click(kSaveButton);
  });
  const std::string name = testing::Utf8String(testing::Utf8Path(editor_.folder()).filename());
  Rows loaded;
  Edit(name, [&](FakeWindow& w) { loaded = RowsOf(w); });
  EXPECT_EQ(loaded, made);
  EXPECT_EQ(Saved(), Utf8ToGbk("777,录制,1,0,0|150,ABCDEF0123456.bmp,0.875,1,1,2,0|160,3,4|001,2"));
}

// The any-scale flag is written as a seventh field "1" only when checked. A double-click on a
// loaded row refills the find panel from that row.
TEST_F(MacroEditorTest, AnyScaleIsASeventhFieldOnlyWhenCheckedAndShowsAgainOnTheRow) {
  std::mt19937 random(11);
  const testing::Pixels pixels = testing::RandomPixels(7, 5, random);
  toolkit_.chosen_file = dir_ / "pic.png";
  WriteFileAtomic(toolkit_.chosen_file, testing::Png(pixels));
  std::string exact_bmp;
  Rows made;
  Edit("", [&](FakeWindow& w) {
    w.Click(kFindLoad);
    w.Type(kFindAccuracy, "87.5");
    w.Click(kFindAppend);  // unchecked: the six fields of old
    w.SetChecked(kFindAnyScaleBox, true);
    w.SetSelectedItem(kFindAction, 2);
    w.Click(kFindAppend);
    made = RowsOf(w);
    ASSERT_EQ(made.size(), 2u);
    // Skips the 17-character stored picture name.
    EXPECT_EQ(made[0][2].substr(17), ",0.875,1,1,0,0");
    // Defaults are loop 1 and wait 1; action index 2, until-found 0, then the any-scale field.
    EXPECT_EQ(made[1][2].substr(17), ",0.875,1,1,2,0,1");
    exact_bmp = ReadWholeFile(editor_.folder() + "/Pic/" + made[0][2].substr(0, 17));
    w.Click(kSaveButton);
  });
  // Each find-image row is saved as code 150, a comma and its parameters.
  EXPECT_EQ(Saved(), "150," + made[0][2] + "|150," + made[1][2]);

  // Loaded again, a double click on a row puts its settings back in the panel.
  const std::string name = testing::Utf8String(testing::Utf8Path(editor_.folder()).filename());
  Edit(name, [&](FakeWindow& w) {
    // Set beforehand so that the double-click is seen to overwrite it with the row's 0.
    w.SetChecked(kFindUntilFound, true);
    w.SetSelectedRow(kCommandList, 1);
    w.Raise({ui::EventType::kDoubleClicked, kCommandList});
    EXPECT_TRUE(w.Checked(kFindAnyScaleBox));
    EXPECT_FALSE(w.Checked(kFindUntilFound));
    EXPECT_EQ(w.Text(kFindAccuracy), "87.5");
    EXPECT_EQ(w.SelectedItem(kFindAction), 2);
    EXPECT_TRUE(w.Visible(kFindPanel));
    // The double-click both refills the panel and opens the row menu.
    EXPECT_EQ(w.menus_opened, (std::vector<std::string>{kRowMenu}));
    w.SetSelectedRow(kCommandList, 0);
    w.Raise({ui::EventType::kDoubleClicked, kCommandList});
    EXPECT_FALSE(w.Checked(kFindAnyScaleBox));
    EXPECT_EQ(w.SelectedItem(kFindAction), 0);
    // The picture box gets the BMP bytes stored for that row, not the PNG first loaded.
    EXPECT_EQ(w.Picture(kFindPicture), exact_bmp);
    // Added again unchanged, the row is the same but for its picture's name.
    w.Click(kFindAppend);
    EXPECT_EQ(w.ListGetCell(kCommandList, 2, 2).substr(17), ",0.875,1,1,0,0");
  });
}

// A failed save shows a message and keeps the editor open with its rows, so the same save can be
// retried.
TEST_F(MacroEditorTest, FailedSaveKeepsTheEditorOpenWithItsRows) {
  Edit("", [&](FakeWindow& w) {
    AppendCommandRow(w, "等待", "1,0");
    AppendCommandRow(w, "循环", "2");
    // The macro's folder is gone and a file stands in its place.
    fs::remove_all(testing::Utf8Path(editor_.folder()));
    // A file where the folder was makes the script's path unusable.
    WriteFileAtomic(editor_.folder(), "in the way");
    w.Click(kSaveButton);
    EXPECT_FALSE(w.closed());
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0].text,
              std::string(kSaveFailed) + editor_.folder() + "/岚梭脚本.l（路径中有同名文件）");
    EXPECT_EQ(w.messages[0].style, 16);
    // The rows are untouched by the failed save.
    EXPECT_EQ(RowsOf(w), (Rows{{"1", "等待", "1,0"}, {"2", "循环", "2"}}));

    // Once the folder is back, the same rows save and the editor closes.
    fs::remove(testing::Utf8Path(editor_.folder()));
    CreateFolderPath(editor_.folder());
    w.Click(kSaveButton);
    EXPECT_TRUE(w.closed());
  });
  // The retried save writes the rows that were there before the failure.
  EXPECT_EQ(Saved(), "160,1,0|001,2");
}

// The main window's menu items open the editor.
class MainWindowEditorTest : public ::testing::Test {
 protected:
  // Opens the main window through the app fixture without the disclaimer. Each open_editor call
  // builds a fresh editor on the fixture's toolkit and data root, owned by the main window.
  void Open() {
    fixture_.Open({.show_disclaimer = false, .open_editor = [this](ui::Window& owner, const std::string& macro) {
                     MacroEditorWindow editor(fixture_.toolkit, screen_, search_,
                                              fixture_.state.data_root);
                     editor.Open(&owner, macro);
                   }});
  }

  testing::AppFixture fixture_;
  testing::FakeScreen screen_;
  testing::FakePictureSearch search_;
};

// Creating a macro hides the main window while the editor is modal and shows it again after. The
// saved macro then appears in the main list and can be reopened with "编辑宏".
TEST_F(MainWindowEditorTest, CreateMacroHidesMainWindowAndListsTheSavedMacro) {
  Open();
  bool main_hidden = false;
  fixture_.toolkit.on_modal = [&](FakeWindow& editor) {
    // Read inside the modal call, while the editor is open.
    main_hidden = !fixture_.window->Visible("");
    editor.Type(kWaitTime, "2");
    editor.Click(kWaitAppend);
    editor.Click(kSaveButton);
  };
  fixture_.window->ChooseMenuItem(app::kMacroMenu, app::kCreateMacroItem);
  EXPECT_TRUE(main_hidden);
  EXPECT_TRUE(fixture_.window->Visible(""));
  ASSERT_EQ(fixture_.window->ListRowCount(app::kMacrosList), 1);
  // The macro's folder name is in column 1 of the main list.
  const std::string name = fixture_.window->ListGetCell(app::kMacrosList, 0, 1);
  EXPECT_EQ(ReadScriptFile(MacroScriptPath(MacroFolder(fixture_.state.data_root, name))),
            "160,2,0");

  // "编辑宏" on the selected row shows its rows.
  Rows rows;
  fixture_.toolkit.on_modal = [&](FakeWindow& editor) { rows = RowsOf(editor); };
  fixture_.window->SetSelectedRow(app::kMacrosList, 0);
  fixture_.window->ChooseMenuItem(app::kMacroMenu, app::kEditMacroItem);
  // The wait row comes back with its random field "0", though only the time was typed.
  EXPECT_EQ(rows, (Rows{{"1", "等待", "2,0"}}));
}

}  // namespace
}  // namespace lansuo::editor
