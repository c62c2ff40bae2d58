/*
 * Builds and runs the program's forms on Win32. Win32Window creates a top-level window of its own
 * class and builds each declared control through a builder chosen by kind. It keeps the controls
 * by name in controls_ and by handle in by_window_, so each WM_COMMAND and WM_NOTIFY from a child
 * finds its Control and becomes an event for the handler. Tab pages, tab controls and group boxes
 * pass their children's notices up to the form, so one procedure sees them all. Shared helpers sit
 * alongside: UTF-8 to UTF-16 conversion, the UI fonts, a message box with the program's own button
 * texts, and the dispatch step that gives Tab to focus navigation. A modal form runs its own loop
 * inside Show until Close sets closed_.
 */
#include "ui/win32/win32_window.h"
#include "ui/report_unknown.h"
#include "ui/win32/win32_painted_controls.h"

// After windows.h.
#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "base/win32_paths.h"
#include "imagesearch/pixel_image.h"

namespace lansuo::ui {
namespace {

// Class of every form's top-level window. IsForm recognises a form by this name, so
// DispatchUiMessage moves focus on Tab only within windows of this class.
constexpr wchar_t kFormClass[] = L"LansuoForm";
constexpr wchar_t kPageClass[] = L"LansuoPage";
// The one subclass id used here; each control built in this file gets at most one subclass
// procedure.
constexpr UINT_PTR kSubclassId = 1;
// How far a drop-down's list reaches below its field.
constexpr int kDropDownListHeight = 200;

using Control = Win32Window::Control;

// Goes through the path helper for any window text, not only for paths.
std::string Narrow(const std::wstring& text) { return win32::Utf8Path(text); }

bool DigitOrMinus(wchar_t c) { return (c >= L'0' && c <= L'9') || c == L'-'; }

// An edit box that takes only 0-9 and "-", typed or pasted.
LRESULT CALLBACK DigitsProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                            DWORD_PTR) {
  // Characters below 0x20 pass, so backspace and Ctrl shortcuts that arrive as control codes still
  // work; any other character except a digit or '-' is swallowed.
  if (message == WM_CHAR && wparam >= 0x20 && !DigitOrMinus(static_cast<wchar_t>(wparam))) {
    return 0;
  }
  // A paste is all or nothing: one character other than 0-9 or '-' in the clipboard text refuses
  // the whole paste, so "12a" pastes nothing. When there is no Unicode text, refused stays false
  // and the paste goes on as usual.
  if (message == WM_PASTE) {
    bool refused = false;
    if (OpenClipboard(hwnd)) {
      if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
          for (const wchar_t* c = text; *c; ++c) refused |= !DigitOrMinus(*c);
          GlobalUnlock(data);
        }
      }
      CloseClipboard();
    }
    if (refused) return 0;
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// Tab controls and group boxes hand their children's notices to the form,
// as the form's own children's reach it.
LRESULT CALLBACK ForwardProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                             DWORD_PTR) {
  if (message == WM_COMMAND || message == WM_NOTIFY) {
    // GA_ROOT is the form, so Handle sees the notice as if it came from a direct child. The
    // control's handle still travels in lparam or hwndFrom, and by_window_ is looked up by that
    // handle.
    return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wparam, lparam);
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

// A group box draws its frame and caption only: what lies inside is filled
// here, since it leaves its children out.
LRESULT CALLBACK GroupProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                           DWORD_PTR data) {
  // Fills the whole client area with the face colour so the box is opaque inside. The button's own
  // painting then draws the frame and caption.
  if (message == WM_ERASEBKGND) {
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(reinterpret_cast<HDC>(wparam), &client, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
  }
  // Every other message, WM_COMMAND and WM_NOTIFY included, goes on through ForwardProc.
  return ForwardProc(hwnd, message, wparam, lparam, id, data);
}

// A tab control's page: shows the tab control's body through it and hands
// its children's notices to the form.
LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(hwnd, &client);
      // Paints the tab control's body behind the page, so the page does not cover it with a plain
      // fill.
      DrawThemeParentBackground(hwnd, reinterpret_cast<HDC>(wparam), &client);
      return 1;
    }
    case WM_COMMAND:
    case WM_NOTIFY:
      return SendMessageW(GetAncestor(hwnd, GA_ROOT), message, wparam, lparam);
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

// Registers the form and page classes once per process. The static lambda runs only on the first
// call, and the one caller passes FormProc.
void RegisterClasses(WNDPROC form_proc) {
  static const bool registered = [form_proc] {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = form_proc;
    form.hInstance = instance;
    form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // COLOR_BTNFACE + 1 is the system-colour form that hbrBackground takes, so the form's
    // background follows the face colour.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    // The program's icon is its resource 1.
    form.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    if (!form.hIcon) form.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    // The caption icon is loaded at this system's small-icon size. Without resource 1 it stays
    // null, and the system then takes a small image from hIcon.
    form.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    RegisterClassExW(&form);
    WNDCLASSEXW page{};
    page.cbSize = sizeof page;
    page.lpfnWndProc = PageProc;
    page.hInstance = instance;
    page.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // No background brush: PageProc answers WM_ERASEBKGND itself.
    page.lpszClassName = kPageClass;
    RegisterClassExW(&page);
    return true;
  }();
  (void)registered;
}

// Matches on the window class name; a longer name is cut to 31 characters and so cannot match
// kFormClass.
bool IsForm(HWND hwnd) {
  wchar_t name[32] = {};
  return hwnd && GetClassNameW(hwnd, name, 32) > 0 && lstrcmpW(name, kFormClass) == 0;
}

}  // namespace

// Returns empty for empty input, for input too long for the int length MultiByteToWideChar takes,
// or when the call reports no characters. Otherwise it measures first, then converts into a buffer
// of exactly that size.
std::wstring Wide(const std::string& text) {
  if (text.empty() || text.size() > 0x7fffffff) return {};
  const int size = static_cast<int>(text.size());
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
  return out;
}

std::wstring WindowText(HWND hwnd) {
  // Sized as the reported length plus one for the terminator, then cut to the count GetWindowTextW
  // actually copied, which may be smaller.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

namespace {

// Any font enumerated means the face exists; returning 0 stops the enumeration at the first one.
int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FaceExists(const wchar_t* face) {
  HDC dc = GetDC(nullptr);
  LOGFONTW wanted{};
  // DEFAULT_CHARSET enumerates the face in every character set, so the face is found whichever
  // scripts it covers.
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  EnumFontFamiliesExW(dc, &wanted, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

// Makes a new font on each call; UiFont and SmallerUiFont keep the results in statics, so each
// size and weight is made once per process. The negative height asks for a character height of
// that many pixels.
HFONT MakeUiFont(bool bold, int pixels = 12) {
  // Windows has the first two; Wine finds the system's fonts through
  // fontconfig.
  static const wchar_t* const face = [] {
    for (const wchar_t* name :
         {L"Microsoft YaHei", L"SimSun", L"WenQuanYi Micro Hei", L"Noto Sans CJK SC"}) {
      if (FaceExists(name)) return name;
    }
    return L"SimSun";
  }();
  // 12 pixels: the size the forms were laid out for; 9 points at 96 DPI.
  return CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face);
}

}  // namespace

// The two weights of the 12-pixel face, each made on first use and shared by every form and
// control that asks.
HFONT UiFont(bool bold) {
  static HFONT plain = MakeUiFont(false);
  static HFONT heavy = MakeUiFont(true);
  return bold ? heavy : plain;
}

// Only 11 and 10 pixels exist: a request of 11 or more gives 11, anything lower gives 10, so
// FitItem's requests for 11 and 10 map one to one.
HFONT SmallerUiFont(int pixels) {
  static HFONT eleven = MakeUiFont(false, 11);
  static HFONT ten = MakeUiFont(false, 10);
  return pixels >= 11 ? eleven : ten;
}

namespace {

// The message box's buttons take the program's own texts: MessageBoxW
// writes them in the system's language.
thread_local HHOOK message_hook = nullptr;

// The CBT hook sees the message box activate, the first point at which its buttons exist, and
// renames OK and Cancel. It then unhooks itself at once so later windows of this thread are left
// alone. message_hook is cleared first, so RunMessageBox does not unhook it a second time.
LRESULT CALLBACK RenameButtons(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HCBT_ACTIVATE && message_hook) {
    auto box = reinterpret_cast<HWND>(wparam);
    SetDlgItemTextW(box, IDOK, Wide(kOkText).c_str());
    SetDlgItemTextW(box, IDCANCEL, Wide(kCancelText).c_str());
    HHOOK hook = message_hook;
    message_hook = nullptr;
    UnhookWindowsHookEx(hook);
    return 0;
  }
  // Other CBT events, and any that come after the hook was cleared, pass on; returning 0 above
  // lets the activation go ahead.
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

}  // namespace

// Maps the program's style to MessageBoxW flags and maps its answer back to kAnswerOk or
// kAnswerCancel. Only the low four bits choose the buttons: kMessageOkCancel there gives OK and
// Cancel, anything else gives OK alone. The kMessageErrorIcon bit adds the error icon.
int RunMessageBox(HWND owner, const std::string& text, int style, const std::string& title) {
  UINT flags = (style & 0xF) == kMessageOkCancel ? MB_OKCANCEL : MB_OK;
  if (style & kMessageErrorIcon) flags |= MB_ICONERROR;
  // With an owner, the box disables that owner. Without one it is task-modal, so the thread's
  // top-level windows take no input while it is up.
  flags |= owner ? MB_APPLMODAL : MB_TASKMODAL;
  const std::wstring caption = Wide(title.empty() ? std::string(kUntitledMessageTitle) : title);
  // Set for this thread only if none is pending; RenameButtons acts on the first activation on
  // this thread after this point.
  if (!message_hook) {
    message_hook = SetWindowsHookExW(WH_CBT, RenameButtons, nullptr, GetCurrentThreadId());
  }
  const int answer = MessageBoxW(owner, Wide(text).c_str(), caption.c_str(), flags);
  // If the hook saw no activation it is still set, and it is removed here so it cannot rename a
  // later window's buttons.
  if (message_hook) {
    UnhookWindowsHookEx(message_hook);
    message_hook = nullptr;
  }
  // A box without Cancel answers OK however it was closed.
  if ((style & 0xF) != kMessageOkCancel) return kAnswerOk;
  return answer == IDOK ? kAnswerOk : kAnswerCancel;
}

// The loops of Run, ProcessEvents and a modal Show dispatch through here. Tab without Ctrl, in a
// window whose root is a form, moves the focus (Shift+Tab moves backwards) and is consumed.
// Ctrl+Tab and all other messages are translated and dispatched as usual.
void DispatchUiMessage(MSG& msg) {
  // Tab moves the focus between a form's controls; no other key of the
  // dialog manager (Enter, Escape) is taken.
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB && !(GetKeyState(VK_CONTROL) & 0x8000)) {
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    if (IsForm(root)) {
      const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
      // WS_EX_CONTROLPARENT on forms, pages, tab controls and group boxes lets GetNextDlgTabItem
      // descend into them, so Tab also reaches controls on pages. With no next item, the key is
      // still consumed.
      if (HWND next = GetNextDlgTabItem(root, GetFocus(), back)) SetFocus(next);
      return;
    }
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

// Creates the form window and builds its controls. building_ is cleared only after Build, and
// Raise hands nothing to the handler while it is set, so notices caused by building reach no one.
Win32Window::Win32Window(const FormSpec& form, EventHandler handler, HWND owner, bool modal)
    : form_name_(form.name), handler_(std::move(handler)), owner_(owner), modal_(modal) {
  // Must come before CreateWindowExW: the class has to exist, and WM_NCCREATE reaches FormProc
  // inside that call.
  RegisterClasses(FormProc);
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  if (!modal) style |= WS_MINIMIZEBOX;
  const DWORD ex_style = WS_EX_CONTROLPARENT;
  // The declared size is the outer one in the forms' frame; the client area
  // is what is left of it, whatever this system's frame is.
  RECT outer = {0, 0, ClientWidth(form), ClientHeight(form)};
  // Grows the client rectangle by this system's caption and borders for this style, so the created
  // window's client area is exactly ClientWidth by ClientHeight.
  AdjustWindowRectEx(&outer, style, FALSE, ex_style);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  // A declared position is used only when both coordinates are non-negative. Otherwise a modal
  // form with an owner is centred on that owner, and any other form is placed by the system.
  if (form.x >= 0 && form.y >= 0) {
    x = form.x;
    y = form.y;
  } else if (modal && owner) {
    // Over the middle of its owner, as a dialog opens, but on the screen.
    RECT over;
    GetWindowRect(owner, &over);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT area = monitor.rcWork;
    // Centres on the owner. Example: an owner spanning x 100 to 500 and a form 300 wide give x =
    // (100 + 500 - 300) / 2 = 150.
    x = (over.left + over.right - width) / 2;
    y = (over.top + over.bottom - height) / 2;
    // Clamps into the work area of the owner's monitor. When the form is larger than the area, min
    // gives a value left of area.left and max then picks area.left, so the left and top edges win.
    x = std::max<int>(area.left, std::min<int>(x, area.right - width));
    y = std::max<int>(area.top, std::min<int>(y, area.bottom - height));
  }
  // Passes this as lpCreateParams. FormProc stores it at WM_NCCREATE, so messages sent during
  // creation already reach Handle.
  root_ = CreateWindowExW(ex_style, kFormClass, Wide(form.title).c_str(), style, x, y, width,
                          height, owner, nullptr, GetModuleHandleW(nullptr), this);
  // If creation failed, root_ stays null and nothing is built; Show, Close and the destructor each
  // check root_.
  if (root_) Build(form);
  building_ = false;
}

// A modal form destroyed without Close (closed_ still false) re-enables its owner here, so the
// owner is not left disabled.
Win32Window::~Win32Window() {
  if (modal_ && owner_ && !closed_) EnableWindow(owner_, TRUE);
  if (root_) {
    // User data is cleared first, so messages sent during DestroyWindow go to DefWindowProcW
    // rather than to Handle on an object being destroyed.
    SetWindowLongPtrW(root_, GWLP_USERDATA, 0);
    DestroyWindow(root_);
  }
  // Popup menus belong to no window, so each must be destroyed on its own.
  for (auto& [name, menu] : menus_) DestroyMenu(menu.first);
}

LRESULT CALLBACK Win32Window::FormProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_NCCREATE is the first message that carries lpCreateParams. Earlier ones, such as
  // WM_GETMINMAXINFO, find no user data and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    // Set before CreateWindowExW returns, so Handle can pass root_ to DefWindowProcW during
    // creation.
    static_cast<Win32Window*>(create->lpCreateParams)->root_ = hwnd;
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  return self ? self->Handle(message, wparam, lparam)
              : DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT Win32Window::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      // Enter and Escape, which the dialog manager would turn into IDOK and
      // IDCANCEL, come from no control and do nothing.
      if (lparam) OnCommand(reinterpret_cast<HWND>(lparam), HIWORD(wparam));
      return 0;
    case WM_NOTIFY:
      // lparam points at an NMHDR, often the head of a larger structure such as NMLISTVIEW, which
      // OnNotify casts to.
      OnNotify(*reinterpret_cast<const NMHDR*>(lparam));
      return 0;
    // The close box and Alt+F4 arrive here. Close hides the form rather than destroying it, and
    // the window lives until its Win32Window is destroyed.
    case WM_CLOSE:
      Close();
      return 0;
    default:
      return DefWindowProcW(root_, message, wparam, lparam);
  }
}

// A notice from a window not in by_window_ is dropped.
void Win32Window::OnCommand(HWND from, int code) {
  auto it = by_window_.find(from);
  if (it == by_window_.end()) return;
  Control& control = *it->second;
  switch (control.kind) {
    case ControlKind::kButton:
      if (code == BN_CLICKED) Raise({EventType::kClicked, control.name});
      return;
    case ControlKind::kEdit:
      if (code == EN_CHANGE) {
        // The event carries the whole new text, in UTF-8.
        Raise({EventType::kTextChanged, control.name, -1, -1, 0, Narrow(WindowText(from))});
      }
      return;
    case ControlKind::kCombo:
      // CBN_SELCHANGE comes only from the user's choice; CB_SETCURSEL sent by the program raises
      // none.
      if (code == CBN_SELCHANGE) {
        // CB_GETCURSEL may give CB_ERR (-1); ComboGetItem then gives empty text.
        const int item = static_cast<int>(SendMessageW(from, CB_GETCURSEL, 0, 0));
        Raise({EventType::kItemSelected, control.name, -1, item, 0,
               ComboGetItem(control.name, item)});
      }
      return;
    default:
      return;
  }
}

void Win32Window::OnNotify(const NMHDR& header) {
  auto it = by_window_.find(header.hwndFrom);
  if (it == by_window_.end()) return;
  Control& control = *it->second;
  // The page is swapped before the event, so a handler that reads CurrentPage or touches controls
  // finds the new page already showing.
  if (control.kind == ControlKind::kTab && header.code == TCN_SELCHANGE) {
    ShowPage(control, TabCtrl_GetCurSel(control.hwnd));
    Raise({EventType::kPageChanged, control.name, -1, TabCtrl_GetCurSel(control.hwnd)});
  } else if (control.kind == ControlKind::kList || control.kind == ControlKind::kCheckList) {
    // The list has taken the click in by now: its selection is final.
    if (header.code == NM_DBLCLK) Raise({EventType::kDoubleClicked, control.name});
    // updating_ counts changes the program is making to lists; while it is non-zero, state changes
    // are the program's own and raise no kCheckChanged.
    if (header.code == LVN_ITEMCHANGED && control.kind == ControlKind::kCheckList &&
        updating_ == 0) {
      const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
      // In a check list the state image is 1 when unticked and 2 when ticked. Comparing the old
      // and new image tells a tick from a selection or focus change. Example: old image 1 and new
      // image 2 raise kCheckChanged with 1.
      const UINT before = change.uOldState & LVIS_STATEIMAGEMASK;
      const UINT after = change.uNewState & LVIS_STATEIMAGEMASK;
      // A state image of 0 is a row being made, not a tick.
      if ((change.uChanged & LVIF_STATE) && before != after && before != 0 && after != 0) {
        Raise({EventType::kCheckChanged, control.name, change.iItem, -1,
               after == INDEXTOSTATEIMAGEMASK(2) ? 1 : 0});
      }
    }
  }
}

// Controls are added in declared order, so a group or tab must be declared before its children;
// ParentOf reports a parent not yet made and falls back to the form.
void Win32Window::Build(const FormSpec& form) {
  for (const ControlSpec& decl : form.controls) AddControl(decl);
  // Labels lie below the other controls (the clicker's hint runs under its
  // edit box) and leave them out when they paint.
  for (auto& [name, control] : controls_) {
    if (control.kind == ControlKind::kLabel || control.kind == ControlKind::kTransparentLabel) {
      // Only the z-order among siblings changes; SWP_NOACTIVATE leaves the focus where it is.
      SetWindowPos(control.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  // Command ids are 1-based item positions, so PopupMenu maps a chosen id back to its text by
  // index, and 0 stays free for "nothing chosen".
  for (const MenuSpec& decl : form.menus) {
    HMENU menu = CreatePopupMenu();
    for (size_t i = 0; i < decl.items.size(); ++i) {
      AppendMenuW(menu, MF_STRING, i + 1, Wide(decl.items[i]).c_str());
    }
    // Kept with its texts, so PopupMenu can report the text of the chosen item.
    menus_[decl.name] = {menu, decl.items};
  }
}

// Returns the window to create the control in and sets `at` to its rectangle in that window's
// coordinates. An empty parent, an unknown parent, or a page index outside the tab's pages all put
// the control on the form at its declared position.
HWND Win32Window::ParentOf(const ControlSpec& decl, RECT& at) {
  at = {decl.x, decl.y, decl.x + decl.width, decl.y + decl.height};
  if (decl.parent.empty()) return root_;
  auto it = controls_.find(decl.parent);
  if (it == controls_.end()) {
    ReportUnknown("parent control", decl.parent);
    return root_;
  }
  Control& parent = it->second;
  // A group or any other non-tab parent holds the control directly, with the declared coordinates
  // taken relative to that parent.
  if (parent.kind != ControlKind::kTab) return parent.hwnd;
  if (decl.page < 0 || decl.page >= static_cast<int>(parent.pages.size())) return root_;
  // Pages start below the bar; their children are placed relative to the
  // whole tab control.
  OffsetRect(&at, 0, -kTabBarHeight);
  // Example: a child declared at y 40 lands at 40 - kTabBarHeight in its page, which itself starts
  // kTabBarHeight down, so it shows at 40 within the tab control.
  return parent.pages[static_cast<size_t>(decl.page)];
}

// The Control entry is made before the builder runs, because the label and picture builders hand
// its address to their subclass procedures and the tab builder adds pages to it. Its address must
// stay valid while the control lives, since by_window_ also holds it. If the builder fails, the
// entry is erased again and Find reports the name as unknown.
void Win32Window::AddControl(const ControlSpec& decl) {
  RECT at;
  HWND parent = ParentOf(decl, at);
  Control& control = controls_[decl.name];
  control.name = decl.name;
  control.kind = decl.kind;
  control.window = this;
  control.colour = decl.colour;
  control.digits_only = decl.digits_only;
  // Calls the builder chosen for this kind through a pointer to a member function.
  HWND hwnd = (this->*BuilderFor(decl.kind))(decl, parent, at);
  if (!hwnd) {
    controls_.erase(decl.name);
    return;
  }
  control.hwnd = hwnd;
  by_window_[hwnd] = &control;
  // Those that measure themselves by their font have it already.
  if (!SendMessageW(hwnd, WM_GETFONT, 0, 0)) {
    // Controls given no font by their builder get the plain 12-pixel face; FALSE skips the redraw,
    // since the control is not shown yet.
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont(false)), FALSE);
  }
  // Every control is created hidden. SW_SHOWNA shows it without activating it; one declared hidden
  // stays hidden until SetVisible.
  if (decl.visible) ShowWindow(hwnd, SW_SHOWNA);
}

Win32Window::Builder Win32Window::BuilderFor(ControlKind kind) {
  switch (kind) {
    case ControlKind::kTab: return &Win32Window::BuildTab;
    case ControlKind::kLabel:
    case ControlKind::kTransparentLabel: return &Win32Window::BuildLabel;
    case ControlKind::kEdit: return &Win32Window::BuildEdit;
    case ControlKind::kButton: return &Win32Window::BuildButton;
    case ControlKind::kList:
    case ControlKind::kCheckList: return &Win32Window::BuildList;
    case ControlKind::kPicture: return &Win32Window::BuildPicture;
    case ControlKind::kCombo: return &Win32Window::BuildCombo;
    case ControlKind::kGroup: return &Win32Window::BuildGroup;
    case ControlKind::kCheckBox: return &Win32Window::BuildCheckBox;
  }
  return &Win32Window::BuildLabel;  // not reached: every kind is listed
}

namespace {

// Creates the control as a hidden child at `at`, in the parent's client coordinates. Its control
// id is 0, since notices are matched by handle, not by id.
HWND MakeChild(const wchar_t* window_class, const std::string& text, DWORD style, DWORD ex_style,
               HWND parent, RECT at) {
  return CreateWindowExW(ex_style, window_class, Wide(text).c_str(), WS_CHILD | style, at.left,
                         at.top, at.right - at.left, at.bottom - at.top, parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

// A tab control: a bar over a body holding one page per title; the bar
// shows the chosen page only.
HWND Win32Window::BuildTab(const ControlSpec& decl, HWND parent, RECT at) {
  // WS_CLIPCHILDREN keeps the bar from painting over the pages; WS_EX_CONTROLPARENT lets Tab go
  // into them.
  HWND tab = MakeChild(WC_TABCONTROLW, "", WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP,
                       WS_EX_CONTROLPARENT, parent, at);
  if (!tab) return nullptr;
  // Set here, before the titles are inserted, so the bar is measured in this font.
  SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont(false)), FALSE);
  // Whatever reaches the tab as a child's notice goes on to the form.
  SetWindowSubclass(tab, ForwardProc, kSubclassId, 0);
  // The same entry AddControl made before calling this builder.
  Control& control = controls_[decl.name];
  for (size_t i = 0; i < decl.items.size(); ++i) {
    std::wstring title = Wide(decl.items[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    TabCtrl_InsertItem(tab, static_cast<int>(i), &item);
    // Each page is a child of the tab control, kTabBarHeight down, as wide as the control and
    // filling the rest of its height. Only page 0 starts visible, to match the first tab.
    HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"",
                                WS_CHILD | WS_CLIPCHILDREN | (i == 0 ? WS_VISIBLE : 0), 0,
                                kTabBarHeight, decl.width, decl.height - kTabBarHeight, tab,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    // pages[i] pairs with tab item i, and ShowPage and ParentOf index by that. A page that failed
    // to be created is still pushed, as null, so the indices stay aligned.
    control.pages.push_back(page);
  }
  return tab;
}

// SS_NOPREFIX keeps '&' literal. A transparent label also gets WS_EX_TRANSPARENT, so siblings
// below it paint first and LabelProc draws over them.
HWND Win32Window::BuildLabel(const ControlSpec& decl, HWND parent, RECT at) {
  HWND label = MakeChild(L"Static", decl.text, SS_LEFT | SS_NOPREFIX | WS_CLIPSIBLINGS,
                         decl.kind == ControlKind::kTransparentLabel ? WS_EX_TRANSPARENT : 0,
                         parent, at);
  if (!label) return nullptr;
  // The subclass data is the Control itself: LabelProc reads its kind and colour at every paint,
  // so SetColour needs only an invalidate.
  SetWindowSubclass(label, LabelProc, kSubclassId,
                    reinterpret_cast<DWORD_PTR>(&controls_[decl.name]));
  return label;
}

HWND Win32Window::BuildEdit(const ControlSpec& decl, HWND parent, RECT at) {
  HWND edit = MakeChild(L"Edit", decl.text, ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP,
                        WS_EX_CLIENTEDGE, parent, at);
  // Only edits declared digits-only get the filter; all others take any text.
  if (edit && decl.digits_only) SetWindowSubclass(edit, DigitsProc, kSubclassId, 0);
  return edit;
}

HWND Win32Window::BuildButton(const ControlSpec& decl, HWND parent, RECT at) {
  return MakeChild(L"Button", decl.text, BS_PUSHBUTTON | WS_TABSTOP, 0, parent, at);
}

// A report-style list: grid lines, whole rows selected one at a time, the
// declared column widths; a check list ticks column 0.
HWND Win32Window::BuildList(const ControlSpec& decl, HWND parent, RECT at) {
  HWND list = MakeChild(WC_LISTVIEWW, "",
                        LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP,
                        WS_EX_CLIENTEDGE, parent, at);
  if (!list) return nullptr;
  SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont(false)), FALSE);
  // Full-row select lets a click anywhere on a row select it.
  DWORD extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT;
  if (decl.kind == ControlKind::kCheckList) extended |= LVS_EX_CHECKBOXES;
  ListView_SetExtendedListViewStyle(list, extended);
  for (size_t i = 0; i < decl.items.size(); ++i) {
    std::wstring header = Wide(decl.items[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = header.data();
    // Columns past the declared widths get 100 pixels. Example: three headers with widths {80,
    // 120} give 80, 120 and 100.
    column.cx = i < decl.widths.size() ? decl.widths[i] : 100;
    column.iSubItem = static_cast<int>(i);
    ListView_InsertColumn(list, static_cast<int>(i), &column);
  }
  return list;
}

HWND Win32Window::BuildPicture(const ControlSpec& decl, HWND parent, RECT at) {
  // SS_NOTIFY: the box takes the mouse rather than passing it through.
  HWND picture = MakeChild(L"Static", "", SS_NOTIFY, 0, parent, at);
  if (picture) {
    // Like a label, the picture box paints from its Control entry, whose pixels and size
    // SetPicture fills.
    SetWindowSubclass(picture, PictureProc, kSubclassId,
                      reinterpret_cast<DWORD_PTR>(&controls_[decl.name]));
  }
  return picture;
}

namespace {

// Keeps a drop-down's field `height` pixels high: the field is its item
// height plus this system's border.
void SetFieldHeight(HWND combo, int height) {
  RECT field;
  GetWindowRect(combo, &field);
  // -1 as wparam asks for the height of the selection field, not of the list items.
  const LRESULT item_height = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  // The field's window height is its item height plus a border, so the item height moves by the
  // difference. Example: a field 21 high with item height 15 and a declared height of 20 gives 15
  // + 20 - 21 = 14.
  const LRESULT wanted = item_height + height - (field.bottom - field.top);
  // If the measurement failed (CB_ERR is -1), or the result would be zero or less, the field keeps
  // its size.
  if (item_height > 0 && wanted > 0) {
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), wanted);
  }
}

// Whether `text` shows whole in the field of the drop-down in `font`: the
// field draws it one pixel in from the left of its text area.
bool FitsField(HWND combo, HFONT font, const std::wstring& text) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // If the combo gives no info, the text counts as fitting, so no font changes.
  if (!GetComboBoxInfo(combo, &info)) return true;
  HDC dc = GetDC(combo);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(combo, dc);
  // rcItem is the field's text area. Example: for an area 91 wide, text 89 wide fits and text 90
  // wide does not.
  return size.cx + 2 <= info.rcItem.right - info.rcItem.left;
}

// The field of a drop-down is narrow (the editor's "宏选择" is 109 pixels,
// its button included): an item wider than it in the 12-pixel face, such as
// a 13-character recording name, turns the drop-down to the 11- or 10-pixel
// one where that fits. It never grows back; a name too wide even then is cut.
void FitItem(HWND combo, const std::wstring& text) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0));
  if (!font || FitsField(combo, font, text)) return;
  // The current step is read back from the combo's font: the 12-pixel face, the 11-pixel one, or
  // else 10. A combo already at 10 pixels tries nothing.
  const int now = font == UiFont(false) ? 12 : font == SmallerUiFont(11) ? 11 : 10;
  for (int pixels = now - 1; pixels >= 10; --pixels) {
    HFONT smaller = SmallerUiFont(pixels);
    // The 10-pixel face is taken even if the text still does not fit, since there is none smaller.
    // Example: at 12 pixels, text that fits at 11 switches to 11, and text that fits at neither
    // goes straight to 10.
    if (pixels == 10 || FitsField(combo, smaller, text)) {
      // The field keeps its height: the same item height as before.
      const LRESULT item_height =
          SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
      SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(smaller), TRUE);
      if (item_height > 0) {
        SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), item_height);
      }
      return;
    }
  }
}

}  // namespace

HWND Win32Window::BuildCombo(const ControlSpec& decl, HWND parent, RECT at) {
  // A drop-down's window reaches over its list too; its field keeps the
  // declared height.
  at.bottom += kDropDownListHeight;
  HWND combo =
      MakeChild(WC_COMBOBOXW, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0, parent, at);
  if (!combo) return nullptr;
  SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont(false)), FALSE);
  // Comes after the font is set, because the font decides the item height that this corrects.
  SetFieldHeight(combo, decl.height);
  for (const std::string& item : decl.items) {
    const std::wstring text = Wide(item);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Each item may shrink the font further, and it never grows back, so the final face is the one
    // the widest item needed, down to 10 pixels.
    FitItem(combo, text);
  }
  // The first item starts selected; CB_SETCURSEL raises no CBN_SELCHANGE.
  if (!decl.items.empty()) SendMessageW(combo, CB_SETCURSEL, 0, 0);
  return combo;
}

HWND Win32Window::BuildGroup(const ControlSpec& decl, HWND parent, RECT at) {
  // WS_CLIPCHILDREN keeps the group's painting off its children; WS_EX_CONTROLPARENT lets Tab
  // reach them.
  HWND group = MakeChild(L"Button", decl.text, BS_GROUPBOX | WS_CLIPCHILDREN,
                         WS_EX_CONTROLPARENT, parent, at);
  // GroupProc fills the inside and passes its children's notices to the form.
  if (group) SetWindowSubclass(group, GroupProc, kSubclassId, 0);
  return group;
}

HWND Win32Window::BuildCheckBox(const ControlSpec& decl, HWND parent, RECT at) {
  // BS_AUTOCHECKBOX toggles itself on click; its BN_CLICKED raises nothing, since OnCommand raises
  // clicks only for kButton.
  return MakeChild(L"Button", decl.text, BS_AUTOCHECKBOX | WS_TABSTOP, 0, parent, at);
}

// Shows only the chosen page; an index out of range, such as -1 from a tab control with no
// selection, hides every page.
void Win32Window::ShowPage(Control& tab, int page) {
  for (size_t i = 0; i < tab.pages.size(); ++i) {
    ShowWindow(tab.pages[i], static_cast<int>(i) == page ? SW_SHOWNA : SW_HIDE);
  }
}

void Win32Window::Show() {
  if (!root_) return;
  // A modal form blocks here in its own loop until Close sets closed_, which is why OpenWindow
  // returns only once a modal form has closed.
  if (modal_) {
    if (closed_) return;  // closed while it was being created
    ShowWindow(root_, SW_SHOW);
    // After showing it, so that the focus goes to the form, not elsewhere.
    if (owner_) EnableWindow(owner_, FALSE);
    MSG msg;
    while (!closed_) {
      // On WM_QUIT (0), the loop ends and the quit is posted again for the outer loop; on an error
      // (-1), it just leaves this loop.
      const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));  // for the outer loop
        break;
      }
      DispatchUiMessage(msg);
    }
  } else {
    ShowWindow(root_, SW_SHOW);
    // Paints at once rather than waiting for the queue to get to it.
    UpdateWindow(root_);
  }
}

// Events reach the handler only after construction and only if there is one. The handler gets this
// window, so it can act on the form in reply.
void Win32Window::Raise(const Event& event) {
  if (!building_ && handler_) handler_(*this, event);
}

// A second call does nothing, because closed_ is already set. The form is hidden, not destroyed;
// for a modal form, closed_ also ends the loop in Show.
void Win32Window::Close() {
  if (!root_ || closed_) return;
  closed_ = true;
  // The owner comes back before the form goes, so that it is activated.
  if (modal_ && owner_) EnableWindow(owner_, TRUE);
  ShowWindow(root_, SW_HIDE);
  // Raised after closed_ is set, so a handler that calls Close again returns at once.
  Raise({EventType::kClosed, ""});
  // A window without an owner is a main window: closing it ends the loop.
  if (!modal_ && !owner_) PostQuitMessage(0);
}

// An unknown name is reported with the form's name and gives nullptr. Each named accessor below
// then does nothing, or returns an empty value.
Control* Win32Window::Find(const std::string& name) {
  auto it = controls_.find(name);
  if (it == controls_.end()) {
    ReportUnknown("control", name);
    return nullptr;
  }
  return &it->second;
}

// A known name of another kind gives nullptr without a report. Passing the same kind twice accepts
// just that one.
Control* Win32Window::Find(const std::string& name, ControlKind kind, ControlKind other) {
  Control* control = Find(name);
  return control && (control->kind == kind || control->kind == other) ? control : nullptr;
}

Control* Win32Window::List(const std::string& name) {
  return Find(name, ControlKind::kList, ControlKind::kCheckList);
}

Control* Win32Window::Combo(const std::string& name) {
  return Find(name, ControlKind::kCombo, ControlKind::kCombo);
}

// Unlike Find, this does not report an unknown name.
HWND Win32Window::ControlWindow(const std::string& control) const {
  auto it = controls_.find(control);
  return it == controls_.end() ? nullptr : it->second.hwnd;
}

void Win32Window::ReportUnknown(const char* what, const std::string& name) const {
  ui::ReportUnknown(form_name_, what, name);
}

namespace {

// The kinds whose window text is what the form shows. For tabs, lists, pictures and combos, Text
// goes through its own path or returns empty, and SetText does nothing.
bool HasText(ControlKind kind) {
  switch (kind) {
    case ControlKind::kLabel:
    case ControlKind::kTransparentLabel:
    case ControlKind::kEdit:
    case ControlKind::kButton:
    case ControlKind::kGroup:
    case ControlKind::kCheckBox: return true;
    default: return false;
  }
}

}  // namespace

// An empty name gives the form's title. A combo gives the text of its selected item, which is
// empty when none is selected.
std::string Win32Window::Text(const std::string& control) {
  if (control.empty()) return root_ ? Narrow(WindowText(root_)) : std::string();
  Control* c = Find(control);
  if (!c) return {};
  if (c->kind == ControlKind::kCombo) {
    return ComboGetItem(control, static_cast<int>(SendMessageW(c->hwnd, CB_GETCURSEL, 0, 0)));
  }
  return HasText(c->kind) ? Narrow(WindowText(c->hwnd)) : std::string();
}

// An empty name sets the title; a known control of a kind without text is left alone.
void Win32Window::SetText(const std::string& control, const std::string& text) {
  HWND hwnd = nullptr;
  if (control.empty()) {
    hwnd = root_;
  } else if (Control* c = Find(control); c && HasText(c->kind)) {
    hwnd = c->hwnd;
  }
  if (hwnd) SetWindowTextW(hwnd, Wide(text).c_str());
}

void Win32Window::SetVisible(const std::string& control, bool visible) {
  HWND hwnd = control.empty() ? root_ : nullptr;
  if (Control* c = control.empty() ? nullptr : Find(control)) hwnd = c->hwnd;
  // The form is shown with SW_SHOW and brought to the front, while controls are shown without
  // activation; hiding is the same for both.
  if (hwnd) ShowWindow(hwnd, visible ? (control.empty() ? SW_SHOW : SW_SHOWNA) : SW_HIDE);
  if (hwnd && visible && control.empty()) SetForegroundWindow(hwnd);
}

// Disabling a label sends it WM_ENABLE, and LabelProc then repaints it in the grey text colour.
void Win32Window::SetEnabled(const std::string& control, bool enabled) {
  HWND hwnd = control.empty() ? root_ : nullptr;
  if (Control* c = control.empty() ? nullptr : Find(control)) hwnd = c->hwnd;
  if (hwnd) EnableWindow(hwnd, enabled);
}

// Stores the colour on the Control; of the procedures here, only LabelProc reads it, at the next
// paint.
void Win32Window::SetColour(const std::string& control, uint32_t colour) {
  if (Control* c = Find(control)) {
    c->colour = colour;
    InvalidateRect(c->hwnd, nullptr, FALSE);
  }
}

// -1 for an unknown name or a control that is not a tab; TabCtrl_GetCurSel also gives -1 when
// nothing is selected.
int Win32Window::CurrentPage(const std::string& tab) {
  Control* c = Find(tab, ControlKind::kTab, ControlKind::kTab);
  return c ? TabCtrl_GetCurSel(c->hwnd) : -1;
}

void Win32Window::SetChecked(const std::string& check_box, bool checked) {
  Control* c = Find(check_box, ControlKind::kCheckBox, ControlKind::kCheckBox);
  if (c) SendMessageW(c->hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Only BST_CHECKED counts as ticked; an unknown name reads as unticked.
bool Win32Window::Checked(const std::string& check_box) {
  Control* c = Find(check_box, ControlKind::kCheckBox, ControlKind::kCheckBox);
  return c && SendMessageW(c->hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The bytes last given to SetPicture, exactly as given, even when they did not decode.
std::string Win32Window::Picture(const std::string& picture_box) {
  Control* c = Find(picture_box, ControlKind::kPicture, ControlKind::kPicture);
  return c ? c->picture : std::string();
}

// Keeps the raw bytes and decodes them into one 32-bit value per pixel for PictureProc. Empty
// bytes, or bytes that do not decode, leave the width and height at 0, and the box then paints
// only its background.
void Win32Window::SetPicture(const std::string& picture_box, const std::string& bytes) {
  Control* c = Find(picture_box, ControlKind::kPicture, ControlKind::kPicture);
  if (!c) return;
  c->picture = bytes;
  c->pixels.clear();
  c->picture_width = c->picture_height = 0;
  PixelImage image;
  if (!bytes.empty() && image.LoadFromBytes(bytes)) {
    c->picture_width = image.Width();
    c->picture_height = image.Height();
    c->pixels.reserve(static_cast<size_t>(image.Width()) * static_cast<size_t>(image.Height()));
    // Three bytes per pixel become one value: p[0] goes to the low byte, which a 32-bit BI_RGB
    // bitmap reads as blue, and p[2] to the third. Example: 0x10, 0x20, 0x30 give 0x00302010.
    for (const uint8_t* p = image.Pixels(); p < image.PixelsEnd(); p += 3) {
      c->pixels.push_back(p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16));
    }
  }
  InvalidateRect(c->hwnd, nullptr, FALSE);
}

void Win32Window::ListDeleteAll(const std::string& list) {
  if (Control* c = List(list)) {
    // updating_ is raised around every change the program makes to a list. Because it is a count,
    // changes nested inside one another keep it non-zero.
    ++updating_;
    ListView_DeleteAllItems(c->hwnd);
    --updating_;
  }
}

int Win32Window::ListInsertRow(const std::string& list, int index) {
  Control* c = List(list);
  if (!c) return -1;
  const int count = ListView_GetItemCount(c->hwnd);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  // An index below 0 or past the end appends. Example: with 3 rows, index 7 inserts at 3 and index
  // 1 inserts at 1. Returns the new row, or -1.
  item.iItem = (index < 0 || index > count) ? count : index;
  // The row starts with empty text in column 0; ListSetCell fills the cells later.
  item.pszText = const_cast<wchar_t*>(L"");
  ++updating_;
  const int row = ListView_InsertItem(c->hwnd, &item);
  // Check lists show an unticked box in column 0 of every row.
  if (row >= 0 && c->kind == ControlKind::kCheckList) ListView_SetCheckState(c->hwnd, row, FALSE);
  --updating_;
  return row;
}

void Win32Window::ListSetCell(const std::string& list, int row, int column,
                              const std::string& text) {
  Control* c = List(list);
  // Rows outside the list and negative columns are ignored; column 0 is the row's own text, and
  // higher columns are its sub-items.
  if (!c || row < 0 || row >= ListView_GetItemCount(c->hwnd) || column < 0) return;
  std::wstring wide = Wide(text);
  ++updating_;
  ListView_SetItemText(c->hwnd, row, column, wide.data());
  --updating_;
}

std::string Win32Window::ListGetCell(const std::string& list, int row, int column) {
  Control* c = List(list);
  if (!c || row < 0 || row >= ListView_GetItemCount(c->hwnd) || column < 0) return {};
  // The list says how much it copied; a full buffer may have cut the text.
  for (size_t size = 256; size <= (1u << 20); size *= 4) {
    std::wstring buffer(size, L'\0');
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = static_cast<int>(size);
    const auto n = static_cast<size_t>(SendMessageW(c->hwnd, LVM_GETITEMTEXTW,
                                                    static_cast<WPARAM>(row),
                                                    reinterpret_cast<LPARAM>(&item)));
    if (n + 1 < size) return Narrow(buffer.substr(0, n));
  }
  return {};
}

int Win32Window::ListRowCount(const std::string& list) {
  Control* c = List(list);
  return c ? ListView_GetItemCount(c->hwnd) : 0;
}

void Win32Window::ListSetCheck(const std::string& list, int row, bool checked) {
  Control* c = List(list);
  // Acts only on check lists; plain lists and rows out of range are ignored.
  if (!c || c->kind != ControlKind::kCheckList || row < 0 ||
      row >= ListView_GetItemCount(c->hwnd)) {
    return;
  }
  ++updating_;
  ListView_SetCheckState(c->hwnd, row, checked);
  --updating_;
}

bool Win32Window::ListChecked(const std::string& list, int row) {
  Control* c = List(list);
  return c && c->kind == ControlKind::kCheckList && row >= 0 &&
         row < ListView_GetItemCount(c->hwnd) && ListView_GetCheckState(c->hwnd, row);
}

void Win32Window::ListDeleteRow(const std::string& list, int row) {
  Control* c = List(list);
  if (!c || row < 0 || row >= ListView_GetItemCount(c->hwnd)) return;
  ++updating_;
  ListView_DeleteItem(c->hwnd, row);
  --updating_;
}

int Win32Window::SelectedRow(const std::string& list) {
  Control* c = List(list);
  // Searching from -1 finds the first selected row, the only one in a single-selection list; -1
  // when there is none.
  return c ? ListView_GetNextItem(c->hwnd, -1, LVNI_SELECTED) : -1;
}

void Win32Window::SetSelectedRow(const std::string& list, int row) {
  Control* c = List(list);
  if (!c) return;
  // Item -1 first clears selection and focus from every row. An index in range is then selected,
  // focused and scrolled into view; any other index leaves no row selected.
  ListView_SetItemState(c->hwnd, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  if (row >= 0 && row < ListView_GetItemCount(c->hwnd)) {
    ListView_SetItemState(c->hwnd, row, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(c->hwnd, row, FALSE);
  }
}

int Win32Window::ComboAddItem(const std::string& combo, const std::string& text) {
  Control* c = Combo(combo);
  if (!c) return -1;
  const std::wstring wide = Wide(text);
  // These combos have no CBS_SORT, so the index is the end of the list. A negative result (CB_ERR
  // or CB_ERRSPACE) gives -1 and leaves the font as it is.
  const LRESULT index = SendMessageW(c->hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  if (index >= 0) FitItem(c->hwnd, wide);
  return index < 0 ? -1 : static_cast<int>(index);
}

std::string Win32Window::ComboGetItem(const std::string& combo, int index) {
  Control* c = Combo(combo);
  if (!c || index < 0) return {};
  // Measures the item first, copies into a buffer one longer, and keeps only what was copied; an
  // index out of range gives CB_ERR and empty text.
  const LRESULT length = SendMessageW(c->hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT copied = SendMessageW(c->hwnd, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                      reinterpret_cast<LPARAM>(text.data()));
  text.resize(copied < 0 ? 0 : static_cast<size_t>(copied));
  return Narrow(text);
}

int Win32Window::SelectedItem(const std::string& combo) {
  Control* c = Combo(combo);
  return c ? static_cast<int>(SendMessageW(c->hwnd, CB_GETCURSEL, 0, 0)) : -1;
}

void Win32Window::SetSelectedItem(const std::string& combo, int index) {
  // -1 clears the selection; CB_SETCURSEL raises no CBN_SELCHANGE, so no kItemSelected follows.
  if (Control* c = Combo(combo)) SendMessageW(c->hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int Win32Window::ShowMessage(const std::string& text, int style, const std::string& title) {
  // Owned by this form, so the box disables this form while it is up.
  return RunMessageBox(root_, text, style, title);
}

// Opens the named menu at the pointer and waits for a choice. The chosen item raises kMenuItem
// with its 0-based index and text, and the menu's name stands where other events carry a
// control's. Nothing is raised when the menu is dismissed.
void Win32Window::PopupMenu(const std::string& menu) {
  auto it = menus_.find(menu);
  if (it == menus_.end()) {
    ReportUnknown("menu", menu);
    return;
  }
  POINT at{};
  GetCursorPos(&at);
  // The menu closes when the user clicks elsewhere only if its window is in
  // front.
  SetForegroundWindow(root_);
  // TPM_RETURNCMD returns the chosen id, or 0 for none, instead of sending WM_COMMAND; the menu's
  // corner sits 3 pixels right of and below the pointer.
  const int chosen = static_cast<int>(
      TrackPopupMenu(it->second.first, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, at.x + 3,
                     at.y + 3, 0, root_, nullptr));
  // Posted once the menu has closed, paired with SetForegroundWindow before it, so the next popup
  // answers its first click.
  PostMessageW(root_, WM_NULL, 0, 0);
  // Ids are the 1-based positions from Build. Example: id 3 raises index 2 with the third item's
  // text.
  if (chosen <= 0 || chosen > static_cast<int>(it->second.second.size())) return;
  Raise({EventType::kMenuItem, menu, -1, chosen - 1, 0,
         it->second.second[static_cast<size_t>(chosen - 1)]});
}

}  // namespace lansuo::ui
