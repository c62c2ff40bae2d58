// The macro editor over POSIX files (a FIFO chosen as the picture, a
// recording name Windows does not allow); macro_editor_test.cpp has the rest.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "base/files.h"
#include "base/folders.h"
#include "editor/editor_form.h"
#include "editor/macro_editor.h"
#include "fakes/fake_picture_search.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_toolkit.h"
#include "support/temp_dir.h"

namespace lansuo::editor {
namespace {

using testing::FakeWindow;

class MacroEditorPosix : public ::testing::Test {
 protected:
  MacroEditorPosix() {
    CreateFolderPath(RecordingsFolder(data_root_));
    CreateFolderPath(MacrosFolder(data_root_));
  }
  // Opens the editor on a new macro and acts in it while it is open.
  void Edit(const std::function<void(FakeWindow&)>& act) {
    bool opened = false;
    toolkit_.on_modal = [&](FakeWindow& w) {
      opened = true;
      act(w);
    };
    editor_.Open(nullptr, "");
    EXPECT_TRUE(opened);
  }

  testing::TempDir dir_;
  std::string data_root_ = dir_ / "soft_data";
  testing::FakeToolkit toolkit_;
  testing::FakeScreen screen_;
  testing::FakePictureSearch search_;
  MacroEditorWindow editor_{toolkit_, screen_, search_, data_root_};
};

// A file that cannot be read is refused with a message, without waiting for
// a writer, and the picture stays.
TEST_F(MacroEditorPosix, AFifoChosenAsThePictureIsRefusedAndThePictureStays) {
  ASSERT_EQ(::mkfifo((dir_ / "fifo.png").c_str(), 0600), 0);
  toolkit_.chosen_file = dir_ / "fifo.png";
  Edit([&](FakeWindow& w) {
    w.SetPicture(kFindPicture, "old");
    w.Click(kFindLoad);
    EXPECT_EQ(w.Picture(kFindPicture), "old");
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_EQ(w.messages[0].text,
              std::string(kPictureUnreadable) + (dir_ / "fifo.png") + "（不是普通文件）");
  });
}

TEST_F(MacroEditorPosix, RecordingNameWithTheLineSeparatorIsRefused) {
  WriteFileAtomic(RecordingsFolder(data_root_) + "/x|y.l", "");
  Edit([&](FakeWindow& w) {
    w.SetSelectedItem(kReplayRecording, 0);
    w.Click(kReplayAppend);
    w.Click(kReplayInsert);
    EXPECT_EQ(w.ListRowCount(kCommandList), 0);
    ASSERT_EQ(w.messages.size(), 2u);
    EXPECT_EQ(w.messages[0].text, std::string(kBadRecordingName) + "x|y");
    EXPECT_EQ(w.messages[1].text, std::string(kBadRecordingName) + "x|y");
  });
}

}  // namespace
}  // namespace lansuo::editor
