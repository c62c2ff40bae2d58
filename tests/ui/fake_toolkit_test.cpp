// The fake toolkit holds the logic to the controls its forms declare: a name
// the form lacks, or a control of the wrong kind, fails the test. Beside it,
// the text grid every toolkit lays its labels out on.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_toolkit.h"
#include "ui/text_grid.h"

namespace lansuo::testing {
namespace {

// Every expected failure message below names the form "test_form", and Text("") on the window
// gives back its title "Test". One control of each kind the tests touch is declared, and one of
// them is nested.
ui::FormSpec TestForm() {
  ui::FormSpec form{"test_form", "Test", -1, -1, 200, 100};
  // "panel" is a group box, so "name_box" may name it as parent. The parent test relies on "ok"
  // being a button, and the kind test relies on "again" being a check box.
  form.controls = {
      {.name = "panel", .kind = ui::ControlKind::kGroup},
      {.name = "name_box", .kind = ui::ControlKind::kEdit, .parent = "panel"},
      {.name = "ok", .kind = ui::ControlKind::kButton},
      {.name = "rows", .kind = ui::ControlKind::kCheckList},
      {.name = "choice", .kind = ui::ControlKind::kCombo, .items = {"a", "b"}},
      {.name = "again", .kind = ui::ControlKind::kCheckBox},
  };
  // A single menu with a single item, so choosing "delete" reports item index 0.
  form.menus = {{"row_menu", {"delete"}}};
  return form;
}

// Each test gets a fresh window built from TestForm. Every event the fake raises is appended to
// events_ in order, so a test can prove that an operation raised nothing.
class FakeToolkitTest : public ::testing::Test {
 protected:
  FakeWindow window_{TestForm(), [this](ui::Window&, const ui::Event& e) { events_.push_back(e); }};
  std::vector<ui::Event> events_;
};

// Each operation runs under its own SCOPED_TRACE, so a failure names the operation that did not
// report the unknown name.
TEST_F(FakeToolkitTest, UndeclaredControlFailsEveryOperation) {
  using Op = std::function<void(FakeWindow&)>;
  const std::vector<std::pair<const char*, Op>> ops = {
      {"Text", [](FakeWindow& w) { w.Text("nosuch"); }},
      {"SetText", [](FakeWindow& w) { w.SetText("nosuch", "x"); }},
      {"SetVisible", [](FakeWindow& w) { w.SetVisible("nosuch", false); }},
      {"SetEnabled", [](FakeWindow& w) { w.SetEnabled("nosuch", false); }},
      {"SetColour", [](FakeWindow& w) { w.SetColour("nosuch", ui::kRed); }},
      {"CurrentPage", [](FakeWindow& w) { w.CurrentPage("nosuch"); }},
      {"Checked", [](FakeWindow& w) { w.Checked("nosuch"); }},
      {"SetPicture", [](FakeWindow& w) { w.SetPicture("nosuch", "BM"); }},
      {"ListInsertRow", [](FakeWindow& w) { w.ListInsertRow("nosuch", -1); }},
      {"ListSetCell", [](FakeWindow& w) { w.ListSetCell("nosuch", 0, 0, "x"); }},
      {"ListRowCount", [](FakeWindow& w) { w.ListRowCount("nosuch"); }},
      {"SelectedRow", [](FakeWindow& w) { w.SelectedRow("nosuch"); }},
      {"ComboAddItem", [](FakeWindow& w) { w.ComboAddItem("nosuch", "x"); }},
      {"SelectedItem", [](FakeWindow& w) { w.SelectedItem("nosuch"); }},
      {"Click", [](FakeWindow& w) { w.Click("nosuch"); }},
      {"Type", [](FakeWindow& w) { w.Type("nosuch", "1"); }},
  };
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    // EXPECT_NONFATAL_FAILURE passes only on exactly one nonfatal failure containing the text.
    // Each operation must therefore report once, not fatally, and not twice.
    EXPECT_NONFATAL_FAILURE(op(window_), "no control \"nosuch\" on form \"test_form\"");
  }
  // Nothing was made up on the way: the name is still unknown.
  EXPECT_NONFATAL_FAILURE(window_.Text("nosuch"), "no control \"nosuch\"");
  // Failed operations raise no events, not even Click or Type.
  EXPECT_TRUE(events_.empty());
}

// Each operation names a declared control that is of the wrong kind for it.
TEST_F(FakeToolkitTest, ControlOfAnotherKindFailsTheOperation) {
  using Op = std::function<void(FakeWindow&)>;
  const std::vector<std::pair<const char*, Op>> ops = {
      {"list cell on an edit box", [](FakeWindow& w) { w.ListSetCell("name_box", 0, 0, "x"); }},
      {"combo item on a list", [](FakeWindow& w) { w.ComboAddItem("rows", "x"); }},
      {"check box on a button", [](FakeWindow& w) { w.Checked("ok"); }},
      {"click on a check box", [](FakeWindow& w) { w.Click("again"); }},
      {"typing into a button", [](FakeWindow& w) { w.Type("ok", "1"); }},
      {"list of the window", [](FakeWindow& w) { w.ListRowCount(""); }},
  };
  // The last case uses "" for the window itself, which works for Text and SetVisible but is not a
  // list.
  for (const auto& [what, op] : ops) {
    SCOPED_TRACE(what);
    EXPECT_NONFATAL_FAILURE(op(window_), "on form \"test_form\" is not a control of the kind");
  }
  EXPECT_TRUE(events_.empty());
}

TEST_F(FakeToolkitTest, UndeclaredMenuOrItemFails) {
  // A failed popup opens nothing; menus_opened is checked empty below.
  EXPECT_NONFATAL_FAILURE(window_.PopupMenu("nosuch"), "no menu \"nosuch\" on form \"test_form\"");
  EXPECT_NONFATAL_FAILURE(window_.ChooseMenuItem("nosuch", "delete"), "no menu \"nosuch\"");
  EXPECT_NONFATAL_FAILURE(window_.ChooseMenuItem("row_menu", "remove"),
                          "no item \"remove\" in menu \"row_menu\"");
  EXPECT_TRUE(window_.menus_opened.empty());
  EXPECT_TRUE(events_.empty());
}

// Building the FakeWindow is what checks the parents. The callback is null because no event is
// expected.
TEST_F(FakeToolkitTest, ControlOnAnUndeclaredParentFails) {
  ui::FormSpec form = TestForm();
  form.controls.push_back({.name = "late", .kind = ui::ControlKind::kEdit, .parent = "pannel"});
  EXPECT_NONFATAL_FAILURE(FakeWindow(form, nullptr),
                          "\"late\" on form \"test_form\": no group box or tab page \"pannel\"");
  // A parent must be a group box or tab page; naming a declared button still fails.
  form.controls.back().parent = "ok";  // a button holds no controls
  EXPECT_NONFATAL_FAILURE(FakeWindow(form, nullptr), "no group box or tab page \"ok\"");
  // The parent is put back first so that the only fault left is the duplicate name.
  form.controls.back().parent = "panel";
  form.controls.push_back(form.controls.back());
  EXPECT_NONFATAL_FAILURE(FakeWindow(form, nullptr),
                          "\"late\" on form \"test_form\" is unnamed or declared twice");
}

// "" addresses the window itself: its visibility and its title. SetVisible, ListInsertRow and
// ComboGetItem raise nothing. Type, UserToggleCheck, Click and ChooseMenuItem raise one event
// each, so there are exactly four events, in that order.
TEST_F(FakeToolkitTest, DeclaredControlsAndTheWindowItselfWork) {
  window_.SetVisible("", false);
  EXPECT_FALSE(window_.Visible(""));
  EXPECT_EQ(window_.Text(""), "Test");
  window_.Type("name_box", "12");
  EXPECT_EQ(window_.Text("name_box"), "12");
  int row = window_.ListInsertRow("rows", -1);
  window_.UserToggleCheck("rows", row);
  EXPECT_TRUE(window_.ListChecked("rows", row));
  EXPECT_EQ(window_.ComboGetItem("choice", 1), "b");
  window_.Click("ok");
  window_.ChooseMenuItem("row_menu", "delete");
  ASSERT_EQ(events_.size(), 4u);
  EXPECT_EQ(events_[0].type, ui::EventType::kTextChanged);
  EXPECT_EQ(events_[1].type, ui::EventType::kCheckChanged);
  EXPECT_EQ(events_[2].type, ui::EventType::kClicked);
  EXPECT_EQ(events_[3].type, ui::EventType::kMenuItem);
  EXPECT_EQ(events_[3].item, 0);
}

// Where the characters of a label's text go: the plain grid breaks lines
// only at "\n" and starts at the top; the bold grid wraps at the label's
// width and centres what fits in its height.
TEST(TextGridTest, PlacesEachCharacterOnTheGrid) {
  using ui::GridCharacter;
  // on_grid is what PaintsOnGrid should say. placed lists each character with the x and y of its
  // cell, relative to the label.
  struct Case {
    const char* what;
    ui::TextGrid grid;
    std::u32string text;
    int width, height;
    bool on_grid;
    std::vector<GridCharacter> placed;
  };
  const ui::TextGrid plain = ui::kPlainGrid, bold = ui::kBoldGrid;
  // Traced numbers: plain cells are 6 wide for ASCII and 12 otherwise, and lines are 12 apart.
  // Bold "中文字" in width 26 places 中 at 0 and 文 at 13; 字 would end at 39, so it wraps. Two lines,
  // 24 high, in height 30 start at (30−24)/2 = 3. Bold "ab" in height 40 starts at (40−12)/2 = 14.
  const std::vector<Case> cases = {
      {"one plain line is the label's own", plain, U"ab", 100, 40, false,
       {{U'a', 0, 0}, {U'b', 6, 0}}},
      {"narrow ASCII, wide the rest, beyond the BMP too", plain, U"a~\u00e9\U00020000b\n", 100, 40,
       true, {{U'a', 0, 0}, {U'~', 6, 0}, {U'\u00e9', 12, 0}, {U'\U00020000', 24, 0}, {U'b', 36, 0}}},
      {"blank lines keep their place", plain, U"循环\n\n等 秒", 100, 40, true,
       {{U'循', 0, 0}, {U'环', 12, 0}, {U'等', 0, 24}, {U' ', 12, 24}, {U'秒', 18, 24}}},
      {"carriage returns are dropped", plain, U"a\r\nb\rc", 100, 40, true,
       {{U'a', 0, 0}, {U'b', 0, 12}, {U'c', 6, 12}}},
      {"plain lines run past the width", plain, U"abc\n", 10, 40, true,
       {{U'a', 0, 0}, {U'b', 6, 0}, {U'c', 12, 0}}},
      {"bold centres one line", bold, U"ab", 100, 40, true, {{U'a', 0, 14}, {U'b', 7, 14}}},
      {"bold wraps before what would pass the width", bold, U"中文字", 26, 30, true,
       {{U'中', 0, 3}, {U'文', 13, 3}, {U'字', 0, 15}}},
      {"bold never breaks before a line's first character; too tall starts at the top", bold,
       U"中文", 5, 12, true, {{U'中', 0, 0}, {U'文', 0, 12}}},
      {"bold keeps hard breaks", bold, U"a\nb", 100, 36, true, {{U'a', 0, 6}, {U'b', 0, 18}}},
      {"empty", bold, U"", 100, 40, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both functions are checked on every case. The first case still gets a layout although
    // PaintsOnGrid is false for it.
    EXPECT_EQ(ui::PaintsOnGrid(c.grid, c.text), c.on_grid);
    EXPECT_EQ(ui::LayOutGridText(c.grid, c.text, c.width, c.height), c.placed);
  }
  // Addresses are compared, so GridOf must return the constants themselves.
  EXPECT_EQ(&ui::GridOf(ui::ControlKind::kLabel), &ui::kPlainGrid);
  EXPECT_EQ(&ui::GridOf(ui::ControlKind::kTransparentLabel), &ui::kBoldGrid);
  // The font's box centred in the 12-pixel line.
  EXPECT_DOUBLE_EQ(ui::GridBaseline(plain, 11, 3), 10.0);
  EXPECT_DOUBLE_EQ(ui::GridBaseline(plain, 10.5, 2.5), 10.0);
}

}  // namespace
}  // namespace lansuo::testing
