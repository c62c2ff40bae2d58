// The find-image panel: the accuracy field it writes and its test button.
#include "editor/find_image_panel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor_form.h"
#include "fakes/fake_picture_search.h"
#include "fakes/fake_screen.h"
#include "fakes/fake_toolkit.h"
#include "imagesearch/pixel_image.h"
#include "imagesearch/test_pictures.h"

namespace lansuo::editor {
namespace {

using testing::FakeWindow;

// Each case pairs the box's text with the field it becomes: the text's leading number divided by
// 100, written in its shortest form with at most thirteen significant digits. "95" gives 0.95 and
// "150" gives 1.5. Trailing text is ignored, so "1abc" and "1e5" both give 0.01. Empty text gives
// 0. 33.333333333333333 / 100 keeps thirteen 3s. 12345678901234567 / 100 is about 1.2e14, whose
// exponent of 14 is not below 13, so it is written in exponent form.
TEST(AccuracyFieldTest, ShortestFormWithThirteenDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"100", "1"},         {"95", "0.95"},       {"87.5", "0.875"},
      {"150", "1.5"},       {"1abc", "0.01"},     {"", "0"},
      {" 90", "0.9"},       {"+33", "0.33"},      {"-0", "0"},
      {"1e5", "0.01"},      {"99.", "0.99"},      {".5", "0.005"},
      {"33.333333333333333", "0.3333333333333"},  {"12345678901234567", "1.234567890123e+14"},
  };
  // The input text is streamed with each failure so the failing case can be told apart.
  for (const auto& [text, field] : cases) EXPECT_EQ(AccuracyField(text), field) << text;
}

// A screen that notes whether the editor was on the screen at each capture.
class WatchedScreen : public testing::FakeScreen {
 public:
  // Records, at every capture, whether the watched window was visible as a whole (the empty
  // control name), then hands back the fake's capture.
  std::string CaptureScreen(int32_t width, int32_t height) override {
    // Only a test that sets `window` gets entries; the others leave the list empty.
    if (window) shown_at_capture.push_back(window->Visible(""));
    return FakeScreen::CaptureScreen(width, height);
  }
  // Not owned; it must outlive every capture taken while it is set.
  FakeWindow* window = nullptr;
  std::vector<bool> shown_at_capture;
};

// Two runs of the test button with a fake search. The first gets the one queued hit. The second is
// expected to report nothing found.
TEST(TestFindPictureTest, SearchesAHiddenEditorsScreenAndSaysWhere) {
  testing::FakeToolkit toolkit;
  testing::FakePictureSearch search;
  WatchedScreen screen;
  screen.size = {800, 600};
  screen.capture = "capture bytes";
  testing::FakeWindow window(MacroEditorForm(), [](ui::Window&, const ui::Event&) {});
  screen.window = &window;
  window.SetPicture(kFindPicture, "picture bytes");
  // "90" in the box reaches the search as 0.9, as checked below.
  window.SetText(kFindAccuracy, "90");

  // A found result at (120, 45); no second result is queued.
  search.results.push_back({true, 120, 45});
  TestFindPicture(toolkit, window, screen, search);
  TestFindPicture(toolkit, window, screen, search);

  // The editor was hidden at both captures, so it is not part of the searched screen.
  EXPECT_EQ(screen.shown_at_capture, (std::vector<bool>{false, false}));
  // One event pass per run, between hiding and capturing.
  EXPECT_EQ(toolkit.events_processed, 2);
  ASSERT_EQ(screen.captures.size(), 2u);
  // The capture covers the screen's whole reported size.
  EXPECT_EQ(screen.captures[0].width, 800);
  EXPECT_EQ(screen.captures[0].height, 600);
  ASSERT_EQ(search.calls.size(), 2u);
  EXPECT_EQ(search.calls[0].picture, "picture bytes");
  EXPECT_EQ(search.calls[0].screen, "capture bytes");
  // The test button searches with no colour deviation.
  EXPECT_EQ(search.calls[0].colour_deviation, "000000-000000");
  EXPECT_EQ(search.calls[0].accuracy, 0.9f);
  ASSERT_EQ(window.messages.size(), 2u);
  EXPECT_EQ(window.messages[0].text, "找到图片 - 图片坐标[120,45]");
  // Found and not found use different message styles, 0 and 16.
  EXPECT_EQ(window.messages[0].style, 0);
  EXPECT_EQ(window.messages[1].text, "未能找到图片！");
  EXPECT_EQ(window.messages[1].style, 16);
  // Per run: hide, then the message while still hidden, then show again.
  EXPECT_EQ(window.log, (std::vector<std::string>{"hide ", "message 找到图片 - 图片坐标[120,45]",
                                                  "show ", "hide ", "message 未能找到图片！",
                                                  "show "}));
  // Testing a picture never adds a command row.
  EXPECT_EQ(window.ListRowCount(kCommandList), 0);
}

// The fake search finds nothing, so the nearest place and its share come from the panel's own
// pixel comparison.
TEST(TestFindPictureTest, NothingFoundAddsTheNearestPlaceAndItsShare) {
  // The picture sits at (30, 12) with 3 of its 24 pixels 50 too blue: at
  // 90 % (tolerance 25) the nearest place, 87.5 % within.
  testing::FakeToolkit toolkit;
  testing::FakePictureSearch search;
  // Fixed seed, so the pictures and the expected place are the same on every run.
  std::mt19937 random(5);
  testing::Pixels screen_pixels = testing::DesktopPixels(80, 40, 9);
  testing::Pixels picture = testing::RandomPixels(6, 4, random);
  // Keeps every channel at 199 or less, so adding 50 below stays within a byte (199 + 50 = 249).
  for (auto& b : picture.bgr) b = static_cast<uint8_t>(b % 200);
  testing::Pixels copy = picture;
  // Raises the first channel (blue, in BGR order) of the first three pixels of row 0. That leaves
  // 21 of the 6 x 4 = 24 pixels exact: 87.5 %.
  for (int32_t x = 0; x < 3; ++x) copy.At(x, 0)[0] = static_cast<uint8_t>(copy.At(x, 0)[0] + 50);
  screen_pixels.Paste(copy, 30, 12);
  WatchedScreen screen;
  screen.size = {80, 40};
  screen.capture = testing::Bmp24(screen_pixels);
  testing::FakeWindow window(MacroEditorForm(), [](ui::Window&, const ui::Event&) {});
  window.SetPicture(kFindPicture, testing::Bmp24(picture));
  window.SetText(kFindAccuracy, "90");
  // Not found, so the message carries the nearest place.
  search.results.push_back({false, -1, -1});
  TestFindPicture(toolkit, window, screen, search);
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].text, "未能找到图片！\n最接近的位置：30, 12（87.5% 的像素在容差内）");
  EXPECT_EQ(window.messages[0].style, 16);

  // The same capture of two monitors, the primary one on the right: the
  // place is told as the screen point it shows.
  screen.desktop = {-50, -5, 80, 40};
  search.results.push_back({false, -1, -1});
  // Results are used in queue order: first not found, then a hit at capture (7, 3), which is
  // screen (7 - 50, 3 - 5) = (-43, -2).
  search.results.push_back({true, 7, 3});
  TestFindPicture(toolkit, window, screen, search);
  TestFindPicture(toolkit, window, screen, search);
  ASSERT_EQ(window.messages.size(), 3u);
  EXPECT_EQ(window.messages[1].text, "未能找到图片！\n最接近的位置：-20, 7（87.5% 的像素在容差内）");
  EXPECT_EQ(window.messages[2].text, "找到图片 - 图片坐标[-43,-2]");
}

// The screenshot's pixel at (x, y) of the capture, scaled as it was.
std::vector<uint8_t> ShownAt(const PixelImage& shown, int32_t screen_width, int32_t x, int32_t y) {
  const double scale = static_cast<double>(shown.Width()) / screen_width;
  const auto sx = static_cast<int32_t>(x * scale);
  const auto sy = static_cast<int32_t>(y * scale);
  return {static_cast<uint8_t>(shown.Blue(sx, sy)), static_cast<uint8_t>(shown.Green(sx, sy)),
          static_cast<uint8_t>(shown.Red(sx, sy))};
}

// Uses the real picture search on a full-HD capture holding three copies of the picture. The
// find-test dialog is run modally and closed by its button.
TEST(TestFindPictureTest, ShowsTheCaptureWithEveryMatchFramedThenSaysWhere) {
  std::mt19937 random(3);
  const testing::Pixels picture = testing::RandomPixels(40, 30, random);
  testing::Pixels capture = testing::DesktopPixels(1920, 1080, 2);
  // Three exact copies; the one reported is (100, 200), the top-most and then left-most of them.
  for (auto [x, y] : {std::pair{1500, 900}, {100, 200}, {700, 200}}) capture.Paste(picture, x, y);
  testing::FakeToolkit toolkit;
  WatchedScreen screen;
  screen.size = {1920, 1080};
  screen.capture = testing::Bmp24(capture);
  testing::FakeWindow window(MacroEditorForm(), [](ui::Window&, const ui::Event&) {});
  window.SetPicture(kFindPicture, testing::Png(picture));
  std::string shown_text, shown_picture;
  // Runs while the result dialog is modal: checks its form, reads its text and screenshot, then
  // closes it.
  toolkit.on_modal = [&](FakeWindow& dialog) {
    EXPECT_EQ(dialog.form().name, FindTestForm().name);
    shown_text = dialog.Text(kFindTestText);
    shown_picture = dialog.Picture(kFindTestScreenshot);
    dialog.Click(kFindTestClose);
    EXPECT_TRUE(dialog.closed());
  };
  TestFindPicture(toolkit, window, screen, ImagePictureSearch());
  EXPECT_EQ(shown_text, "找到图片 - 图片坐标[100,200]");
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].text, "找到图片 - 图片坐标[100,200]");
  // The editor is shown again after the dialog.
  EXPECT_EQ(window.log.back(), "show ");
  PixelImage shown;
  ASSERT_TRUE(shown.LoadFromBytes(shown_picture));
  EXPECT_EQ(shown.Width(), kScreenshotWidth);
  EXPECT_EQ(shown.Height(), kScreenshotHeight);
  for (auto [x, y] : {std::pair{1500, 900}, {100, 200}, {700, 200}}) {
    // One pixel in from each match's corner lies on its frame, expected pure green 200, so every
    // match is framed, not only the reported one.
    EXPECT_EQ(ShownAt(shown, 1920, x + 1, y + 1), (std::vector<uint8_t>{0, 200, 0})) << x;
  }
}

// Calls RunFindTest directly for the nearest-place frame and the empty picture. It then runs the
// test button with the any-scale box checked.
TEST(TestFindPictureTest, TheNearestPlaceIsFramedWhenNothingIsFoundAndTheBoxAsksAnyScale) {
  std::mt19937 random(4);
  testing::Pixels picture = testing::RandomPixels(30, 20, random);
  testing::Pixels capture = testing::DesktopPixels(400, 300, 6);
  testing::Pixels nearby = picture;
  // One green channel raised by 128, wrapping within a byte. That leaves 599 of the 30 x 20 = 600
  // pixels within tolerance, shown as 99.8 %.
  nearby.At(0, 0)[1] = static_cast<uint8_t>(nearby.At(0, 0)[1] + 128);
  capture.Paste(nearby, 200, 100);
  testing::FakePictureSearch search;  // finds nothing
  search.results.push_back({false, -1, -1});
  const FindTestResult missed =
      RunFindTest(testing::Bmp24(picture), testing::Bmp24(capture), 1.0f, 0, search);
  EXPECT_EQ(missed.text, "未能找到图片！\n最接近的位置：200, 100（99.8% 的像素在容差内）");
  EXPECT_EQ(missed.places, 1u);
  PixelImage shown;
  ASSERT_TRUE(shown.LoadFromBytes(missed.screenshot));
  EXPECT_EQ(shown.Width(), 400);  // small enough already
  // The nearest place is framed in red 230, unlike the green used for matches.
  EXPECT_EQ(ShownAt(shown, 400, 200, 100), (std::vector<uint8_t>{0, 0, 230}));
  // No picture in the box: nothing to show, the message as before.
  const FindTestResult empty = RunFindTest("", testing::Bmp24(capture), 1.0f, 0, search);
  EXPECT_EQ(empty.text, "未能找到图片！");
  EXPECT_TRUE(empty.screenshot.empty());

  // At any scale: the option goes to the search, and only its match is framed.
  testing::FakeToolkit toolkit;
  WatchedScreen screen;
  screen.size = {400, 300};
  // Two exact copies beside the altered one.
  capture.Paste(picture, 10, 10);
  capture.Paste(picture, 50, 10);
  screen.capture = testing::Bmp24(capture);
  testing::FakeWindow window(MacroEditorForm(), [](ui::Window&, const ui::Event&) {});
  window.SetPicture(kFindPicture, testing::Bmp24(picture));
  window.SetChecked(kFindAnyScaleBox, true);
  // A hit carrying a scale of 1.5 as a fourth value.
  search.results.push_back({true, 10, 10, 1.5});
  TestFindPicture(toolkit, window, screen, search);
  // Third call on this fake: after the two RunFindTest calls above.
  ASSERT_EQ(search.calls.size(), 3u);
  // The checked box turns into the kFindAnyScale option.
  EXPECT_EQ(search.calls[2].option, kFindAnyScale);
  const FindTestResult one = RunFindTest(testing::Bmp24(picture), screen.capture, 1.0f,
                                         kFindAnyScale, ImagePictureSearch());
  EXPECT_EQ(one.places, 1u);
  const FindTestResult exact =
      RunFindTest(testing::Bmp24(picture), screen.capture, 1.0f, 0, ImagePictureSearch());
  // With any scale only the reported match is framed (one place). The exact search frames both
  // pasted copies (two places).
  EXPECT_EQ(exact.places, 2u);
}

}  // namespace
}  // namespace lansuo::editor
