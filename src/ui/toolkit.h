#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/form.h"

namespace lansuo::ui {

// What happened on a form; delivered to the form's handler on the UI thread.
enum class EventType {
  kCreated,       // the form is opening
  kClicked,       // button
  kMenuItem,      // `control` is the menu, `item` the chosen item's index, `text` its text
  kCheckChanged,  // check list: `row`, `value` 1 ticked / 0 cleared
  kDoubleClicked, // list
  kPictureReleased,  // picture box, left button released
  kTextChanged,   // edit box
  kItemSelected,  // combo box: `item`
  kPageChanged,   // tab control: the user chose page `item`
  kClosed,        // the form has closed
};

struct Event {
  EventType type = EventType::kCreated;
  std::string control = {};
  int row = -1;
  int item = -1;
  int value = 0;
  std::string text = {};
};

// Message box styles: buttons plus icon.
inline constexpr int kMessageOk = 0;
inline constexpr int kMessageOkCancel = 1;
inline constexpr int kMessageErrorIcon = 16;
// Message box results.
inline constexpr int kAnswerOk = 0;
inline constexpr int kAnswerCancel = 1;

inline constexpr const char* kMessageTitle = "提示";
// The title of a message box asked for with an empty one.
inline constexpr const char* kUntitledMessageTitle = "信息：";
// The texts of a message box's buttons.
inline constexpr const char* kOkText = "确定";
inline constexpr const char* kCancelText = "取消";

// What every toolkit keeps, since the logic relies on it:
//
// Windows
// - A form is built as declared (form.h): its outer size and its controls'
//   places as given, fixed in size; a form without a place opens where the
//   toolkit puts it, a modal one over the middle of its owner, on the screen.
//   An empty title shows empty (never the program's name).
// - kCreated is raised while the form opens, before it shows; kClosed when
//   it has closed (by Close() or by the user).
// - Closing the main window (the one without an owner, not modal) ends
//   Run(). Hiding a window ends nothing: the main window hides while a task
//   or the editor runs, and a modal form that hides itself for a moment
//   (the editor's picture test) keeps its loop. Enter and Escape neither
//   press a modal form's buttons nor close it.
// - A name the form does not declare changes nothing and reads as empty
//   (debug builds may say so); the empty name is the window itself.
//
// Events come from the user, not from the program's own changes, with one
// exception: setting an edit box's text raises kTextChanged as typing does.
// - Check lists: every new row has an unticked box in column 0; ticks the
//   program sets raise nothing.
// - A list's double-click is taken in by the list first (its selection is
//   final), then raised to the form.
// - kPictureReleased: the left button released over an enabled picture box.
// - kItemSelected: the user chose an item of a drop-down.
// - kPageChanged: the user chose another page of a tab control.
// - Showing the window itself (SetVisible("", true)) also brings it to the
//   front.
// - An edit box with `digits_only` lets only 0-9 and "-" be typed.
// - A picture box shows its bytes scaled down to fit when larger than the
//   box, as they are when not; Picture() gives back the bytes as set.
// - SetSelectedRow with a row that is not there leaves no row selected.
//
// Message boxes
// - The buttons read kOkText (and kCancelText for kMessageOkCancel); OK is
//   the default. Escape, or closing the box, answers kAnswerCancel when there
//   is a Cancel button, else kAnswerOk. An empty title reads
//   kUntitledMessageTitle; kMessageErrorIcon shows the error icon.
//
// Dialogs and the rest
// - The toolkit's own texts (its dialogs' buttons, an edit box's menu) are
//   Chinese.
// - The open-file dialog takes any typed name; a filter pattern "*.*" lists
//   every file, also one without an extension.
// - Post() is safe from any thread and runs the work on the UI thread, in
//   order.
//
// The tray icon
// - MakeTrayIcon gives nullptr where the desktop has no notification area;
//   the program then goes without one. The icon shows from the call until
//   the object is destroyed (before the toolkit), first with the plain
//   picture and no tip.
// - Clicking the icon (either button) opens its menu; choosing an item calls
//   the handler with the item's text on the UI thread. Closing the menu
//   without a choice calls nothing.
// - A tip longer than the system shows is cut at a character boundary.

// One open window. Controls are named as in the form; the window itself is
// the empty name. Every call is made on the UI thread.
class Window {
 public:
  virtual ~Window() = default;

  virtual std::string Text(const std::string& control) = 0;
  virtual void SetText(const std::string& control, const std::string& text) = 0;
  virtual void SetVisible(const std::string& control, bool visible) = 0;
  virtual void SetEnabled(const std::string& control, bool enabled) = 0;
  virtual void SetColour(const std::string& control, uint32_t colour) = 0;
  virtual int CurrentPage(const std::string& tab) = 0;
  virtual bool Checked(const std::string& check_box) = 0;
  virtual void SetChecked(const std::string& check_box, bool checked) = 0;
  virtual std::string Picture(const std::string& picture_box) = 0;
  virtual void SetPicture(const std::string& picture_box, const std::string& bytes) = 0;

  // Lists. Rows and columns count from 0; a missing cell reads as "".
  virtual void ListDeleteAll(const std::string& list) = 0;
  virtual int ListInsertRow(const std::string& list, int index = -1) = 0;  // -1 appends
  virtual void ListSetCell(const std::string& list, int row, int column, const std::string& text) = 0;
  virtual std::string ListGetCell(const std::string& list, int row, int column) = 0;
  virtual int ListRowCount(const std::string& list) = 0;
  virtual void ListSetCheck(const std::string& list, int row, bool checked) = 0;
  virtual bool ListChecked(const std::string& list, int row) = 0;
  virtual void ListDeleteRow(const std::string& list, int row) = 0;
  virtual int SelectedRow(const std::string& list) = 0;  // -1 for none
  virtual void SetSelectedRow(const std::string& list, int row) = 0;

  // Drop-down lists.
  virtual int ComboAddItem(const std::string& combo, const std::string& text) = 0;
  virtual std::string ComboGetItem(const std::string& combo, int index) = 0;
  virtual int SelectedItem(const std::string& combo) = 0;
  virtual void SetSelectedItem(const std::string& combo, int index) = 0;

  // A message box owned by this window, titled `title`; waits for the user.
  virtual int ShowMessage(const std::string& text, int style,
                          const std::string& title = kMessageTitle) = 0;
  // Opens one of the form's menus 3 pixels right of and below the pointer.
  virtual void PopupMenu(const std::string& menu) = 0;
  virtual void Close() = 0;
};

using EventHandler = std::function<void(Window& window, const Event& event)>;

// The program's icon in the desktop's notification area. Every call is made
// on the UI thread.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // The text shown while the pointer rests on the icon.
  virtual void SetTip(const std::string& text) = 0;
  // Shows the busy picture instead of the plain one, or back.
  virtual void SetBusy(bool busy) = 0;
};

struct TraySpec {
  // Pictures (bytes the picture box takes, e.g. a BMP), small and square.
  std::string picture = {};
  std::string busy_picture = {};
  // The icon's menu.
  std::vector<std::string> items = {};
  // Asked on the UI thread when a click on the icon would open its menu;
  // false leaves it closed. Empty: always open.
  std::function<bool()> menu_allowed = {};
};

// Called with the text of the menu item chosen.
using TrayHandler = std::function<void(const std::string& item)>;

class Toolkit {
 public:
  virtual ~Toolkit() = default;

  // Builds and shows a form; raises kCreated while opening it. A modal form
  // returns when it has closed (and nullptr then); otherwise the window stays
  // open and owned by the toolkit until closed.
  virtual Window* OpenWindow(const FormSpec& form, EventHandler handler, Window* owner,
                             bool modal) = 0;

  // A message box without an owner (the start-up disclaimer).
  virtual int ShowMessage(const std::string& text, int style, const std::string& title) = 0;

  // Runs `work` on the UI thread; safe from any thread.
  virtual void Post(std::function<void()> work) = 0;

  // Opens an address with the desktop's default browser; failure is silent.
  virtual void OpenUrl(const std::string& url) = 0;

  // The open-file dialog: the chosen path, or "" when cancelled.
  virtual std::string ChooseFile(Window* owner, const std::string& title,
                                 const std::string& filter, const std::string& folder) = 0;

  // The save-file dialog, opened on `suggested` (a path); the chosen path, or
  // "" when cancelled. Choosing an existing file asks before replacing it.
  virtual std::string ChooseSaveFile(Window* owner, const std::string& title,
                                     const std::string& filter,
                                     const std::string& suggested) = 0;

  // The user's desktop folder.
  virtual std::string DesktopFolder() = 0;

  // The program's icon in the notification area, or nullptr where the
  // desktop has none.
  virtual std::unique_ptr<TrayIcon> MakeTrayIcon(const TraySpec& tray, TrayHandler handler) = 0;

  // Closes whatever menu of the program is open (a window's popup menu, the
  // tray icon's), as if the user had closed it without a choice. An open
  // menu holds the keyboard; the hotkey closes it before it acts.
  virtual void CloseMenus() = 0;

  // Handles the pending events once, after the window system has caught up
  // with what was asked of it (a window hidden is off the screen on return).
  virtual void ProcessEvents() = 0;

  // The message loop; returns when the last window has closed.
  virtual int Run() = 0;
};

}  // namespace lansuo::ui
