// The real program on its own X server, driven from outside with XTest:
// "创建宏" opens the editor; a replay, a wait, a find-image and a loop command
// are added and saved; the macro is listed, ticked and run with F8, and its
// find-image command clicks the picture shown on the screen; F8 stops it.
// Before the find-image command is added, "测试" shows it framed on the
// screen's capture.
// Every step waits for what it needs (a window shown, a popup closed, the
// program through with the input sent so far), up to a generous deadline:
// the machines that run this are busy.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>

#include "app/main_form.h"
#include "base/files.h"
#include "base/folders.h"
#include "editor/editor_form.h"
#include "editor/find_image_panel.h"
#include "imagesearch/pixel_image.h"
#include "imagesearch/test_pictures.h"
#include "script/lines.h"
#include "script/script_file.h"
#include "support/form_places.h"
#include "support/story_macro.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"
// Last: Xlib's macros would break the headers above.
#include "support/desktop.h"
#include <X11/Xutil.h>

namespace lansuo {
namespace {

using namespace std::chrono_literals;
using testing::DeclaredPlace;
using testing::Place;
using testing::WaitFor;

// Where the test shows the picture that the macro looks for.
constexpr int kPictureX = 700;
constexpr int kPictureY = 500;

// How long a step may take on a loaded machine under the sanitizers.
constexpr auto kDeadline = 30s;

class EditorEndToEnd : public ::testing::Test {
 protected:
  using Shown = testing::Desktop::Shown;

  void SetUp() override {
    ASSERT_TRUE(xvfb_.running()) << xvfb_.error();
    ASSERT_NE(display_, nullptr);
    data_root_ = dir_ / "data";
    home_ = dir_ / "home";
    CreateFolderPath(RecordingsFolder(data_root_));
    CreateFolderPath(MacrosFolder(data_root_));
    CreateFolderPath(home_ + "/Desktop");
    std::mt19937 random(11);
    picture_ = testing::RandomPixels(24, 16, random);
  }
  void StartApp() {
    // The open-file dialog starts in $HOME/Desktop.
    app_ = testing::ChildProcess(LANSUO_APP, {"--accept-disclaimer", "--data-root", data_root_},
                                 {.env = {{"DISPLAY", xvfb_.display()},
                                          {"QT_QPA_PLATFORM", "xcb"},
                                          {"HOME", home_},
                                          {"XDG_CONFIG_HOME", home_ + "/.config"}}});
    ASSERT_TRUE(WaitFor([&] { return MainShown(); }, kDeadline)) << "the window did not appear";
    const Shown main = MainWindow();
    main_ = main.window;
    main_x_ = main.x;
    main_y_ = main.y;
  }

  // The windows of these forms, found by their client size.
  Shown Shows(const ui::FormSpec& form) {
    return desktop_.TopLevel(ClientWidth(form), ClientHeight(form));
  }
  Shown MainWindow() { return Shows(app::MainForm()); }
  Shown Editor() { return Shows(editor::MacroEditorForm()); }
  bool MainShown() { return MainWindow().window != 0; }

  // The picture as a window of the test's own, drawn by the server from its
  // background, with button presses selected so clicks on it can be counted.
  Window ShowPicture() {
    const int screen = DefaultScreen(display_);
    Visual* visual = DefaultVisual(display_, screen);
    Pixmap pixmap = XCreatePixmap(display_, DefaultRootWindow(display_), 24, 16, 24);
    XImage* image = XCreateImage(display_, visual, 24, ZPixmap, 0, nullptr, 24, 16, 32, 0);
    image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * 16));
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 24; ++x) {
        const uint8_t* p = picture_.At(x, y);
        XPutPixel(image, x, y,
                  static_cast<unsigned long>(p[2]) << 16 | static_cast<unsigned long>(p[1]) << 8 |
                      p[0]);
      }
    }
    GC gc = XCreateGC(display_, pixmap, 0, nullptr);
    XPutImage(display_, pixmap, gc, image, 0, 0, 0, 0, 24, 16);
    XFreeGC(display_, gc);
    XDestroyImage(image);
    XSetWindowAttributes attributes;
    attributes.background_pixmap = pixmap;
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask;
    Window window = XCreateWindow(display_, DefaultRootWindow(display_), kPictureX, kPictureY,
                                  24, 16, 0, 24, InputOutput, visual,
                                  CWBackPixmap | CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(display_, window);
    XSync(display_, False);
    return window;
  }

  bool ClickedOn(Window window) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ButtonPress && event.xbutton.window == window) return true;
    }
    return false;
  }

  // A key, then the wait until the program has taken it in (whichever of its
  // windows has the keyboard: they share one UI thread).
  void Key(KeySym keysym, KeySym modifier = 0) {
    desktop_.Key(keysym, modifier);
    EXPECT_TRUE(desktop_.Settled(main_)) << "the program did not take the key in";
  }
  // Lower-case letters, digits and ".".
  void Type(const std::string& text) {
    for (char c : text) Key(c == '.' ? XK_period : XStringToKeysym(std::string(1, c).c_str()));
  }
  void MoveTo(int x, int y) { desktop_.MoveTo(x, y); }
  void Click(int x, int y) { desktop_.Click(x, y); }
  void DoubleClick(int x, int y) { desktop_.Click(x, y, 2); }
  std::pair<int, int> Pointer() { return desktop_.Pointer(); }
  // A popup other than the test's own picture window.
  bool PopupShown() { return desktop_.PopupShown(target_); }

  // In the main window: a place declared by its form on the screen.
  Place InMain(const Place& place) const { return place.MovedBy(main_x_, main_y_); }
  // In the editor: a click on the middle of a control, and the kind chosen
  // with the keyboard in the selector's list (`steps` rows down).
  void ClickIn(const Shown& editor, const char* control) {
    const Place at = DeclaredPlace(editor::MacroEditorForm(), control).MovedBy(editor.x, editor.y);
    Click(at.CentreX(), at.CentreY());
  }
  void ClickIn(const Shown& window, const ui::FormSpec& form, const char* control) {
    const Place at = DeclaredPlace(form, control).MovedBy(window.x, window.y);
    Click(at.CentreX(), at.CentreY());
  }
  void ChooseKind(const Shown& editor, int steps) {
    ClickIn(editor, editor::kKindSelector);
    ASSERT_TRUE(WaitFor([&] { return PopupShown(); }, kDeadline)) << "the kind list did not open";
    for (int i = 0; i < steps; ++i) Key(XK_Down);
    Key(XK_Return);
    // Until it is gone the list holds the pointer: a click would go to it.
    ASSERT_TRUE(WaitFor([&] { return !PopupShown(); }, kDeadline))
        << "the kind list did not close";
  }
  // Replaces the text of an edit box.
  void SetBox(const Shown& editor, const char* box, const std::string& text) {
    ClickIn(editor, box);
    Key(XK_a, XK_Control_L);
    Type(text);
  }

  testing::Xvfb xvfb_{testing::Xvfb::Screen(1024, 768)};
  testing::TempDir dir_;
  std::string data_root_;
  std::string home_;
  testing::Pixels picture_;
  testing::Desktop desktop_{xvfb_.display()};
  Display* display_ = desktop_.get();
  testing::ChildProcess app_;
  Window main_ = 0;    // the program's main window
  int main_x_ = 0, main_y_ = 0;  // where its client area shows
  Window target_ = 0;  // the picture window
};

TEST_F(EditorEndToEnd, MacroMadeInTheEditorRunsWithF8) {
  // A recording that moves the pointer, and the picture on the desktop
  // folder and on the screen.
  ASSERT_TRUE(WriteScriptFile(RecordingsFolder(data_root_) + "/rec1.l", "124,300,200"));
  ASSERT_TRUE(WriteFileAtomic(home_ + "/Desktop/p.bmp", testing::Bmp24(picture_)));
  const Window target = ShowPicture();
  target_ = target;
  StartApp();

  // The macro page (third tab), its list's menu, "创建宏" (the fifth item).
  const Place tab = InMain(testing::TabHeaderPlace(app::MainForm(), app::kTab, app::kMacroPage));
  Click(tab.CentreX(), tab.CentreY());
  const Place list = InMain(DeclaredPlace(app::MainForm(), app::kMacrosList));
  DoubleClick(list.CentreX(), list.CentreY());
  ASSERT_TRUE(WaitFor([&] { return PopupShown(); }, kDeadline)) << "the macro menu did not open";
  for (int i = 0; i < 5; ++i) Key(XK_Down);
  Key(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return Editor().window != 0; }, kDeadline))
      << "the editor did not open";
  ASSERT_TRUE(WaitFor([&] { return !MainShown(); }, kDeadline))
      << "the main window stays hidden while a new macro is made";
  const Shown editor = Editor();
  // Typing needs the keyboard there.
  ASSERT_TRUE(WaitFor([&] { return desktop_.HasFocus(editor.window); }, kDeadline))
      << "the editor did not take the keyboard";
  // The form has no title, and shows none (not the program's name).
  EXPECT_EQ(desktop_.Title(editor.window).find_first_not_of(' '), std::string::npos)
      << "the editor's title reads \"" << desktop_.Title(editor.window) << "\"";

  // Replay rec1 once (the replay panel shows first, rec1 chosen).
  SetBox(editor, editor::kReplayLoopCount, "1");
  ClickIn(editor, editor::kReplayAppend);
  // Wait 0 seconds.
  ASSERT_NO_FATAL_FAILURE(ChooseKind(editor, 1));
  ClickIn(editor, editor::kWaitAppend);
  // Find the picture, loaded from the desktop folder, and click it.
  ASSERT_NO_FATAL_FAILURE(ChooseKind(editor, 1));
  ClickIn(editor, editor::kFindLoad);  // "加入": the open-file dialog
  Shown dialog;
  ASSERT_TRUE(WaitFor(
      [&] {
        dialog = desktop_.TopLevelTitled(editor::kChoosePictureTitle);
        return dialog.window != 0 && desktop_.HasFocus(dialog.window);
      },
      kDeadline))
      << "the open-file dialog did not show with the keyboard";
  Type("p.bmp");
  Key(XK_Return);
  ASSERT_TRUE(WaitFor(
      [&] { return desktop_.TopLevelTitled(editor::kChoosePictureTitle).window == 0; },
      kDeadline))
      << "the open-file dialog did not close";
  // The file name's completion list can outlive the dialog for a moment;
  // while it shows it holds the pointer.
  ASSERT_TRUE(WaitFor([&] { return !PopupShown(); }, kDeadline))
      << "the file name's completion list did not close";
  // "测试": the capture, scaled down, with the picture framed in green, then
  // the message; the editor comes back with the keyboard.
  ClickIn(editor, editor::kFindTest);
  Shown shot;
  ASSERT_TRUE(WaitFor([&] { return (shot = Shows(editor::FindTestForm())).window != 0; }, kDeadline))
      << "the test's screenshot did not show";
  const Place box_place = DeclaredPlace(editor::FindTestForm(), editor::kFindTestScreenshot)
                              .MovedBy(shot.x, shot.y);
  const auto framed = [&] {
    return desktop_.CountPixels(box_place.x, box_place.y, box_place.width, box_place.height,
                                [](int r, int g, int b) { return r == 0 && g == 200 && b == 0; });
  };
  EXPECT_TRUE(WaitFor([&] { return framed() >= 40; }, kDeadline))
      << "the match is not framed on the screenshot (" << framed() << " green pixels)";
  ClickIn(shot, editor::FindTestForm(), editor::kFindTestClose);
  ASSERT_TRUE(WaitFor([&] { return Shows(editor::FindTestForm()).window == 0; }, kDeadline))
      << "the screenshot did not close";
  Shown message;
  ASSERT_TRUE(WaitFor(
      [&] {
        message = desktop_.TopLevelTitled(ui::kMessageTitle);
        return message.window != 0 && desktop_.HasFocus(message.window);
      },
      kDeadline))
      << "the message did not show with the keyboard";
  Key(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return desktop_.HasFocus(Editor().window); }, kDeadline))
      << "the editor did not come back with the keyboard";
  ClickIn(editor, editor::kFindAppend);
  // Loop once.
  ASSERT_NO_FATAL_FAILURE(ChooseKind(editor, 1));
  SetBox(editor, editor::kLoopCount, "1");
  ClickIn(editor, editor::kLoopAppend);
  // "保存并退出".
  ClickIn(editor, editor::kSaveButton);
  ASSERT_TRUE(WaitFor([&] { return Editor().window == 0; }, kDeadline))
      << "the editor did not close";
  ASSERT_TRUE(WaitFor([&] { return MainShown(); }, kDeadline))
      << "the main window did not return";

  PixelImage stored;
  ASSERT_TRUE(stored.LoadFromBytes(testing::StoryMacroPicture(data_root_)));
  EXPECT_EQ(stored.Width(), 24);
  EXPECT_TRUE(std::equal(stored.Pixels(), stored.PixelsEnd(), picture_.bgr.begin()));

  // The list shows the macro: tick it, then F8 runs it. F8 comes on a
  // connection of its own, so the tick must have been taken in first.
  const Place box = testing::FirstRowCheckBox(list);
  Click(box.CentreX(), box.CentreY());
  ASSERT_TRUE(desktop_.Settled(main_)) << "the program did not take the tick in";
  MoveTo(10, 10);
  ClickedOn(target);  // nothing so far
  Key(XK_F8);
  ASSERT_TRUE(WaitFor([&] { return !MainShown(); }, kDeadline)) << "the run did not start";
  EXPECT_TRUE(WaitFor([&] { return ClickedOn(target); }, kDeadline))
      << "the picture was not clicked";
  EXPECT_EQ(Pointer(), std::make_pair(kPictureX + 12, kPictureY + 8));

  // F8 stops it at once; the window returns and nothing moves any more.
  Key(XK_F8);
  ASSERT_TRUE(WaitFor([&] { return MainShown(); }, kDeadline))
      << "the window did not return after F8";
  MoveTo(20, 20);
  // Nothing can be waited for here: a pass of the macro takes well under
  // this, so a run that went on would show within it.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(Pointer(), std::make_pair(20, 20)) << "nothing is sent after the stop";
  EXPECT_FALSE(ClickedOn(target));
}

}  // namespace
}  // namespace lansuo
