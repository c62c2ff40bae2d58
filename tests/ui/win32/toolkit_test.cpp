// The Win32 toolkit on the real controls, inside the Wine desktop: the forms
// read back with Win32 calls against their declarations, and the points of
// the toolkit's contract that the logic relies on.
#include <windows.h>
// After windows.h.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/main_form.h"
#include "editor/editor_form.h"
#include "editor/find_image_panel.h"
#include "imagesearch/bmp.h"
#include "imagesearch/pixel_image.h"
#include "support/wait.h"
#include "ui/win32/win32_toolkit.h"
#include "ui/win32/win32_window.h"
#include "support/desktop_support.h"

namespace lansuo::ui {
namespace {

using namespace std::chrono_literals;
using lansuo::testing::StartXdotool;
using lansuo::testing::WaitFor;

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

std::wstring TextOf(HWND hwnd) {
  wchar_t text[512] = {};
  GetWindowTextW(hwnd, text, 512);
  return text;
}

// Where a window lies in the form's client area.
RECT PlaceIn(HWND root, HWND hwnd) {
  RECT r;
  GetWindowRect(hwnd, &r);
  MapWindowPoints(HWND_DESKTOP, root, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

const std::map<ControlKind, std::wstring>& ClassOfKind() {
  static const std::map<ControlKind, std::wstring> classes = {
      {ControlKind::kTab, WC_TABCONTROLW},   {ControlKind::kLabel, L"Static"},
      {ControlKind::kTransparentLabel, L"Static"}, {ControlKind::kEdit, L"Edit"},
      {ControlKind::kButton, L"Button"},     {ControlKind::kList, WC_LISTVIEWW},
      {ControlKind::kCheckList, WC_LISTVIEWW}, {ControlKind::kPicture, L"Static"},
      {ControlKind::kCombo, WC_COMBOBOXW},   {ControlKind::kGroup, L"Button"},
      {ControlKind::kCheckBox, L"Button"},
  };
  return classes;
}

// How many pixels of the window show exactly `bgr` (0x00BBGGRR, as GDI's
// COLORREF).
int PixelsOf(HWND hwnd, uint32_t bgr) {
  RECT r;
  GetClientRect(hwnd, &r);
  HDC dc = GetDC(hwnd);
  int count = 0;
  for (int y = 0; y < r.bottom; ++y) {
    for (int x = 0; x < r.right; ++x) count += GetPixel(dc, x, y) == bgr;
  }
  ReleaseDC(hwnd, dc);
  return count;
}

class Win32ToolkitTest : public ::testing::Test {
 protected:
  // Handles the toolkit's messages until `done` or the deadline.
  bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    return WaitFor(
        [&] {
          toolkit_.ProcessEvents();
          return done();
        },
        limit);
  }

  Win32Window* Open(const FormSpec& form) {
    auto* window = dynamic_cast<Win32Window*>(toolkit_.OpenWindow(
        form, [this](Window&, const Event& event) { events_.push_back(event); }, nullptr,
        false));
    toolkit_.ProcessEvents();
    return window;
  }

  Win32Toolkit toolkit_;
  std::vector<Event> events_;
};

// Every control of the forms exists with its declared kind, place, size,
// texts, columns and items; the transparent labels draw in their colour.
TEST_F(Win32ToolkitTest, FormsAreBuiltAsDeclared) {
  for (const FormSpec* form :
       {&app::MainForm(), &editor::MacroEditorForm(), &editor::FindTestForm()}) {
    SCOPED_TRACE(form->name);
    Win32Window* window = Open(*form);
    ASSERT_NE(window, nullptr);
    HWND root = window->Root();
    RECT client;
    GetClientRect(root, &client);
    EXPECT_EQ(client.right, ClientWidth(*form));
    EXPECT_EQ(client.bottom, ClientHeight(*form));
    EXPECT_EQ(TextOf(root), Wide(form->title));

    std::map<std::string, POINT> origin;  // each control's place in the client area
    for (const ControlSpec& decl : form->controls) {
      SCOPED_TRACE(decl.name);
      HWND hwnd = window->ControlWindow(decl.name);
      ASSERT_NE(hwnd, nullptr);
      EXPECT_EQ(ClassOf(hwnd), ClassOfKind().at(decl.kind));
      POINT at = {decl.x, decl.y};
      if (!decl.parent.empty()) {
        at.x += origin.at(decl.parent).x;
        at.y += origin.at(decl.parent).y;
      }
      origin[decl.name] = at;
      const RECT place = PlaceIn(root, hwnd);
      EXPECT_EQ(place.left, at.x);
      EXPECT_EQ(place.top, at.y);
      EXPECT_EQ(place.right - place.left, decl.width);
      if (decl.kind == ControlKind::kCombo) {
        // Wine keeps a drop-down's field as high as its font's lines at
        // least: 22 pixels for the 20 declared.
        EXPECT_NEAR(place.bottom - place.top, decl.height, 2);
      } else {
        EXPECT_EQ(place.bottom - place.top, decl.height);
      }
      EXPECT_EQ((GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) != 0, decl.visible);

      switch (decl.kind) {
        case ControlKind::kList:
        case ControlKind::kCheckList: {
          const DWORD extended = ListView_GetExtendedListViewStyle(hwnd);
          EXPECT_TRUE(extended & LVS_EX_GRIDLINES);
          EXPECT_TRUE(extended & LVS_EX_FULLROWSELECT);
          EXPECT_EQ((extended & LVS_EX_CHECKBOXES) != 0, decl.kind == ControlKind::kCheckList);
          ASSERT_EQ(Header_GetItemCount(ListView_GetHeader(hwnd)),
                    static_cast<int>(decl.items.size()));
          for (size_t i = 0; i < decl.items.size(); ++i) {
            wchar_t header[64] = {};
            LVCOLUMNW column{};
            column.mask = LVCF_TEXT;
            column.pszText = header;
            column.cchTextMax = 64;
            ListView_GetColumn(hwnd, static_cast<int>(i), &column);
            EXPECT_EQ(std::wstring(header), Wide(decl.items[i]));
            EXPECT_EQ(ListView_GetColumnWidth(hwnd, static_cast<int>(i)), decl.widths[i]);
          }
          break;
        }
        case ControlKind::kTab:
          ASSERT_EQ(TabCtrl_GetItemCount(hwnd), static_cast<int>(decl.items.size()));
          for (size_t i = 0; i < decl.items.size(); ++i) {
            wchar_t title[64] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = title;
            item.cchTextMax = 64;
            TabCtrl_GetItem(hwnd, static_cast<int>(i), &item);
            EXPECT_EQ(std::wstring(title), Wide(decl.items[i]));
          }
          break;
        case ControlKind::kCombo:
          ASSERT_EQ(SendMessageW(hwnd, CB_GETCOUNT, 0, 0), static_cast<LRESULT>(decl.items.size()));
          for (size_t i = 0; i < decl.items.size(); ++i) {
            EXPECT_EQ(window->ComboGetItem(decl.name, static_cast<int>(i)), decl.items[i]);
          }
          break;
        case ControlKind::kPicture:
          break;
        default:
          EXPECT_EQ(TextOf(hwnd), Wide(decl.text));
      }
    }

    // The transparent labels, page by page, in their colour.
    for (const ControlSpec& decl : form->controls) {
      if (decl.kind != ControlKind::kTransparentLabel) continue;
      SCOPED_TRACE(decl.name);
      const int before = window->CurrentPage(decl.parent);
      events_.clear();
      TabCtrl_SetCurFocus(window->ControlWindow(decl.parent), decl.page);
      EXPECT_EQ(window->CurrentPage(decl.parent), decl.page);
      if (decl.page != before) {
        // As a click on the page's title: the page change is raised.
        ASSERT_FALSE(events_.empty());
        EXPECT_EQ(events_.back().type, EventType::kPageChanged);
        EXPECT_EQ(events_.back().control, decl.parent);
        EXPECT_EQ(events_.back().item, decl.page);
      }
      HWND label = window->ControlWindow(decl.name);
      EXPECT_TRUE(Pump([&] { return IsWindowVisible(label) && PixelsOf(label, decl.colour) > 20; },
                       10s))
          << "the label's text in colour " << decl.colour;
    }
  }
}

// A recording's name, 13 characters as the recorder makes them, shows whole
// in the editor's "宏选择" drop-down (109 pixels with its button): the text
// fits the field's text area in the drop-down's own font, and the field
// keeps about its height.
TEST_F(Win32ToolkitTest, ARecordingNameShowsWholeInTheReplayDropDown) {
  Win32Window* window = Open(editor::MacroEditorForm());
  ASSERT_NE(window, nullptr);
  HWND combo = window->ControlWindow(editor::kReplayRecording);
  ASSERT_NE(combo, nullptr);
  RECT before;
  GetWindowRect(combo, &before);
  for (const std::string name : {"446C5597C4C70", "8888888888888", "1734567890123"}) {
    SCOPED_TRACE(name);
    const int index = window->ComboAddItem(editor::kReplayRecording, name);
    ASSERT_GE(index, 0);
    window->SetSelectedItem(editor::kReplayRecording, index);
    EXPECT_EQ(window->ComboGetItem(editor::kReplayRecording, index), name);
    EXPECT_EQ(window->Text(editor::kReplayRecording), name);

    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    HDC dc = GetDC(combo);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)));
    const std::wstring text = Wide(name);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(combo, dc);
    EXPECT_LE(size.cx + 2, info.rcItem.right - info.rcItem.left)
        << "the name is " << size.cx << " pixels wide";
  }
  RECT after;
  GetWindowRect(combo, &after);
  // Wine lets the field grow by up to two pixels with the smaller face.
  EXPECT_NEAR(after.bottom - after.top, before.bottom - before.top, 2);
  window->Close();
}

TEST_F(Win32ToolkitTest, PostFromAnotherThreadRunsInOrderOnTheUiThread) {
  const DWORD ui_thread = GetCurrentThreadId();
  std::vector<int> ran;
  bool all_on_ui_thread = true;
  std::thread poster([&] {
    for (int i = 0; i < 200; ++i) {
      toolkit_.Post([&, i] {
        ran.push_back(i);
        all_on_ui_thread &= GetCurrentThreadId() == ui_thread;
      });
    }
  });
  EXPECT_TRUE(Pump([&] { return ran.size() == 200; })) << "all posted work ran";
  poster.join();
  for (int i = 0; i < static_cast<int>(ran.size()); ++i) ASSERT_EQ(ran[i], i);
  EXPECT_TRUE(all_on_ui_thread);
}

const FormSpec& SmallForm() {
  static const FormSpec form = {
      .name = "small",
      .title = "small",
      .x = 100,
      .y = 100,
      .width = 400,
      .height = 300,
      .controls = {{.name = "list", .kind = ControlKind::kCheckList, .x = 0, .y = 0,
                    .width = 300, .height = 150, .items = {"a", "b"}, .widths = {60, 100}},
                   {.name = "digits", .kind = ControlKind::kEdit, .x = 0, .y = 160,
                    .width = 100, .height = 20, .digits_only = true},
                   {.name = "any", .kind = ControlKind::kEdit, .x = 0, .y = 190, .width = 100,
                    .height = 20}},
      .menus = {{"menu", {"one", "two"}}},
  };
  return form;
}

// The transparent labels are bold, whether or not the face has a bold style
// of its own: their text inks clearly more pixels in its colour than the same
// text in a plain label.
TEST_F(Win32ToolkitTest, TransparentLabelsAreBold) {
  constexpr uint32_t kColour = 0x0000C0;
  static const FormSpec form = {
      .name = "labels",
      .title = "labels",
      .x = 100,
      .y = 100,
      .width = 300,
      .height = 150,
      .controls = {{.name = "plain", .kind = ControlKind::kLabel, .x = 10, .y = 10,
                    .width = 200, .height = 20, .text = "宏选择循环次数", .colour = kColour},
                   {.name = "bold", .kind = ControlKind::kTransparentLabel, .x = 10, .y = 50,
                    .width = 200, .height = 20, .text = "宏选择循环次数", .colour = kColour}},
  };
  Win32Window* window = Open(form);
  ASSERT_NE(window, nullptr);
  int plain = 0, bold = 0;
  ASSERT_TRUE(Pump([&] {
    plain = PixelsOf(window->ControlWindow("plain"), kColour);
    bold = PixelsOf(window->ControlWindow("bold"), kColour);
    return plain > 20 && bold > 20;
  })) << "the labels were not drawn: " << plain << " and " << bold << " pixels";
  EXPECT_GT(bold * 10, plain * 13) << "bold " << bold << " pixels, plain " << plain;
  window->Close();
}

// The picture box shows what the program's own decoders read, as the Qt one
// does: a BMP's pixels as they are; a PPM, which they do not read, shows
// nothing, and the bytes are kept all the same.
TEST_F(Win32ToolkitTest, PictureBoxShowsWhatTheProgramsDecodersRead) {
  constexpr uint32_t kColour = 0x3090E0;  // 0x00BBGGRR
  static const FormSpec form = {
      .name = "picture",
      .title = "picture",
      .x = 100,
      .y = 100,
      .width = 200,
      .height = 150,
      .controls = {{.name = "box", .kind = ControlKind::kPicture, .x = 10, .y = 10,
                    .width = 60, .height = 40}},
  };
  Win32Window* window = Open(form);
  ASSERT_NE(window, nullptr);
  HWND box = window->ControlWindow("box");
  std::vector<uint8_t> pixels;
  // Blue, green, red: kColour.
  for (int i = 0; i < 8 * 6; ++i) pixels.insert(pixels.end(), {0x30, 0x90, 0xE0});
  const std::string bmp = EncodeBmp24(8, 6, pixels.data());
  window->SetPicture("box", bmp);
  int shown = 0;
  EXPECT_TRUE(Pump([&] {
    shown = PixelsOf(box, kColour);
    return shown >= 40;
  })) << "the 8 x 6 picture shows " << shown << " pixels; the middle is " << std::hex << [box] {
    HDC dc = GetDC(box);
    const COLORREF middle = GetPixel(dc, 30, 20);
    ReleaseDC(box, dc);
    return middle;
  }();

  const std::string ppm = std::string("P6\n8 6\n255\n") + std::string(8 * 6 * 3, '\x7f');
  ASSERT_FALSE(PixelImage().LoadFromBytes(ppm));
  window->SetPicture("box", ppm);
  EXPECT_TRUE(Pump([&] { return PixelsOf(box, kColour) == 0 && PixelsOf(box, 0x7F7F7F) == 0; }))
      << "the refused picture, or the one before it, still shows";
  EXPECT_EQ(window->Picture("box"), ppm);
  window->Close();
}

// The program's own ticks raise nothing; the user's raise kCheckChanged
// with the row and the new state.
TEST_F(Win32ToolkitTest, OnlyTheUsersTicksAreRaised) {
  Win32Window* window = Open(SmallForm());
  ASSERT_NE(window, nullptr);
  for (int i = 0; i < 3; ++i) window->ListInsertRow("list", -1);
  window->ListSetCell("list", 1, 1, "中文");
  EXPECT_EQ(window->ListGetCell("list", 1, 1), "中文");
  EXPECT_FALSE(window->ListChecked("list", 1));
  window->ListSetCheck("list", 1, true);
  window->ListSetCheck("list", 1, false);
  window->ListSetCheck("list", 2, true);
  toolkit_.ProcessEvents();
  EXPECT_TRUE(window->ListChecked("list", 2));
  events_.clear();

  // The user clicks row 1's box.
  HWND list = window->ControlWindow("list");
  RECT row;
  ListView_GetItemRect(list, 1, &row, LVIR_BOUNDS);
  POINT box = {row.left + 8, (row.top + row.bottom) / 2};
  ClientToScreen(list, &box);
  ASSERT_TRUE(StartXdotool(L"mousemove " + std::to_wstring(box.x) + L" " +
                           std::to_wstring(box.y) + L" click 1"));
  ASSERT_TRUE(Pump([&] { return !events_.empty(); })) << "the user's tick is raised";
  EXPECT_EQ(events_[0].type, EventType::kCheckChanged);
  EXPECT_EQ(events_[0].control, "list");
  EXPECT_EQ(events_[0].row, 1);
  EXPECT_EQ(events_[0].value, 1);
  EXPECT_TRUE(window->ListChecked("list", 1));
}

void SetClipboard(const std::wstring& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(memory);
  SetClipboardData(CF_UNICODETEXT, memory);
  CloseClipboard();
}

// A digits-only box takes 0-9 and "-" typed or pasted, nothing else; any
// other box takes everything.
TEST_F(Win32ToolkitTest, DigitsOnlyRefusesOtherTypedAndPastedText) {
  Win32Window* window = Open(SmallForm());
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* box;
    const wchar_t* typed;
    const wchar_t* pasted;
    const char* expected;
  };
  const Case cases[] = {
      {"digits", L"a1-,|2", L"a|b", "1-2"},
      {"digits", L"", L"-12", "-12"},
      {"any", L"a1", L"a|b", "a1a|b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.expected);
    window->SetText(c.box, "");
    HWND edit = window->ControlWindow(c.box);
    for (const wchar_t* k = c.typed; *k; ++k) SendMessageW(edit, WM_CHAR, *k, 1);
    SetClipboard(c.pasted);
    SendMessageW(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(window->Text(c.box), c.expected);
  }
}

// A modal form disables its owner while it runs, Enter and Escape leave it
// open, and OpenWindow returns once it has closed.
TEST_F(Win32ToolkitTest, ModalFormHoldsItsOwnerUntilClosed) {
  Win32Window* owner = Open(SmallForm());
  ASSERT_NE(owner, nullptr);
  FormSpec modal_form = SmallForm();
  modal_form.x = modal_form.y = -1;
  bool owner_disabled = false;
  bool open_after_keys = false;
  std::vector<EventType> seen;
  Window* result = toolkit_.OpenWindow(
      modal_form,
      [&](Window& window, const Event& event) {
        seen.push_back(event.type);
        if (event.type != EventType::kCreated) return;
        auto* modal = dynamic_cast<Win32Window*>(&window);
        toolkit_.Post([&, modal] {
          owner_disabled = !IsWindowEnabled(owner->Root());
          HWND edit = modal->ControlWindow("any");
          SetFocus(edit);
          for (WPARAM key : {VK_RETURN, VK_ESCAPE}) {
            PostMessageW(edit, WM_KEYDOWN, key, 1);
            PostMessageW(edit, WM_CHAR, key == VK_RETURN ? L'\r' : 0x1B, 1);
            PostMessageW(edit, WM_KEYUP, key, 1);
          }
          toolkit_.Post([&, modal] {
            open_after_keys = IsWindowVisible(modal->Root()) != FALSE;
            modal->Close();
          });
        });
      },
      owner, true);
  EXPECT_EQ(result, nullptr);
  EXPECT_TRUE(owner_disabled);
  EXPECT_TRUE(open_after_keys);
  EXPECT_TRUE(IsWindowEnabled(owner->Root()));
  EXPECT_EQ(seen, (std::vector<EventType>{EventType::kCreated, EventType::kClosed}));
}

// The program's own tick of a check box reads back and raises nothing.
TEST_F(Win32ToolkitTest, SetCheckedTicksWithoutAnEvent) {
  Win32Window* window = Open(editor::MacroEditorForm());
  ASSERT_NE(window, nullptr);
  events_.clear();
  window->SetChecked(editor::kFindAnyScaleBox, true);
  toolkit_.ProcessEvents();
  EXPECT_TRUE(window->Checked(editor::kFindAnyScaleBox));
  EXPECT_EQ(SendMessageW(window->ControlWindow(editor::kFindAnyScaleBox), BM_GETCHECK, 0, 0),
            BST_CHECKED);
  EXPECT_FALSE(window->Checked(editor::kFindUntilFound));
  window->SetChecked(editor::kFindAnyScaleBox, false);
  EXPECT_FALSE(window->Checked(editor::kFindAnyScaleBox));
  window->SetChecked(editor::kFindAccuracy, true);  // no check box: nothing
  EXPECT_TRUE(events_.empty());
}

// A name the form does not declare reads empty and changes nothing.
TEST_F(Win32ToolkitTest, UndeclaredNamesReadEmptyAndDoNothing) {
  Win32Window* window = Open(SmallForm());
  ASSERT_NE(window, nullptr);
  const std::string none = "没有";
  window->SetText(none, "x");
  window->SetVisible(none, false);
  window->SetEnabled(none, false);
  window->SetColour(none, kRed);
  window->SetPicture(none, "BM");
  window->ListSetCheck(none, 0, true);
  window->ListSetCell(none, 0, 0, "x");
  window->ListDeleteRow(none, 0);
  window->ListDeleteAll(none);
  window->SetSelectedRow(none, 0);
  window->SetSelectedItem(none, 0);
  window->PopupMenu(none);
  EXPECT_EQ(window->Text(none), "");
  EXPECT_EQ(window->Picture(none), "");
  EXPECT_EQ(window->ListInsertRow(none, -1), -1);
  EXPECT_EQ(window->ListRowCount(none), 0);
  EXPECT_EQ(window->ListGetCell(none, 0, 0), "");
  EXPECT_FALSE(window->ListChecked(none, 0));
  EXPECT_EQ(window->SelectedRow(none), -1);
  EXPECT_EQ(window->ComboAddItem(none, "x"), -1);
  EXPECT_EQ(window->ComboGetItem(none, 0), "");
  EXPECT_EQ(window->SelectedItem(none), -1);
  EXPECT_EQ(window->CurrentPage(none), -1);
  EXPECT_FALSE(window->Checked(none));
  // A control of another kind is no list.
  EXPECT_EQ(window->ListInsertRow("any", -1), -1);
  EXPECT_TRUE(events_.size() == 1 && events_[0].type == EventType::kCreated);
}

// The message boxes: the program's button texts and titles, and the answer
// of each way out.
TEST_F(Win32ToolkitTest, MessageBoxesAnswerAsTheToolkitSays) {
  struct Case {
    int style;
    std::string title;
    UINT command;  // what the box is told: OK, or Escape's IDCANCEL
    int answer;
    const char* shown_title;
  };
  const Case cases[] = {
      {kMessageOk, "", IDCANCEL, kAnswerOk, kUntitledMessageTitle},
      {kMessageOkCancel | kMessageErrorIcon, kMessageTitle, IDCANCEL, kAnswerCancel,
       kMessageTitle},
      {kMessageOkCancel, kMessageTitle, IDOK, kAnswerOk, kMessageTitle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown_title);
    std::wstring ok, cancel, title;
    std::atomic<bool> answered{false};
    std::thread user([&] {
      HWND box = nullptr;
      WaitFor([&] { return (box = FindWindowW(L"#32770", Wide(c.shown_title).c_str())) != nullptr; },
              20s);
      if (!box) return;
      WaitFor([&] { return !TextOf(GetDlgItem(box, IDOK)).empty(); }, 5s);
      ok = TextOf(GetDlgItem(box, IDOK));
      cancel = TextOf(GetDlgItem(box, IDCANCEL));
      title = TextOf(box);
      PostMessageW(box, WM_COMMAND, c.command, 0);
      answered = true;
    });
    const int answer = toolkit_.ShowMessage("文本", c.style, c.title);
    user.join();
    ASSERT_TRUE(answered) << "the box was found";
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(title, Wide(c.shown_title));
    EXPECT_EQ(ok, Wide(kOkText));
    if ((c.style & 0xF) == kMessageOkCancel) {
      EXPECT_EQ(cancel, Wide(kCancelText));
    }
  }
}

}  // namespace
}  // namespace lansuo::ui
