#include "app/win32/Win32MainWindow.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/win32/Pictures.h"
#include "app/win32/Win32Bitmap.h"
#include "app/win32/Win32Fonts.h"
#include "app/win32/Win32GlyphAtlas.h"
#include "app/win32/Win32Platform.h"

namespace {

const char* const kWindowClass = "TAudioANC";
const char* const kPanelClass = "TAudioANCPanel";
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

Rgb FaceColour() {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  return MakeRgb(GetRValue(face), GetGValue(face), GetBValue(face));
}

COLORREF TextColour(uint32_t rgb) { return RGB((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff); }

Win32MainWindow* WindowOf(HWND hwnd) {
  return reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrA(GetAncestor(hwnd, GA_ROOT), GWLP_USERDATA));
}

std::string WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthA(hwnd);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(copied, 0)));
  return text;
}

// A press of any mouse button, the side buttons (X1, X2) included; a fast
// second press on a control whose class asks for double-clicks arrives as a
// double-click message.
bool IsMouseButtonDown(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN: case WM_XBUTTONDBLCLK:
      return true;
    default:
      return false;
  }
}

bool IsMouseButtonUp(UINT message) {
  return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP ||
         message == WM_XBUTTONUP;
}

bool IsSideButton(UINT message) {
  return message == WM_XBUTTONDOWN || message == WM_XBUTTONDBLCLK || message == WM_XBUTTONUP;
}

// Whether a release leaves no mouse button held (the capture can go).
bool NoButtonHeld(WPARAM wParam) {
  return (GET_KEYSTATE_WPARAM(wParam) & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_XBUTTON2)) == 0;
}

// The answer to a mouse message that was handled: TRUE for the side
// buttons, whose messages are answered so, 0 for the others.
LRESULT Handled(UINT message) { return IsSideButton(message) ? TRUE : 0; }

bool IsLeftButton(UINT message) {
  return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || message == WM_LBUTTONUP;
}

}  // namespace

// ------------------------------------------------------------ classes

void Win32MainWindow::RegisterClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // The manifest asks for Common Controls 6; its versions of the standard
  // controls are registered once the library is initialised.
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES;
  InitCommonControlsEx(&controls);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA window{};
  window.cbSize = sizeof(window);
  // No CS_DBLCLKS: a fast second press arrives as a press.
  window.style = 0;
  window.lpfnWndProc = WindowProc;
  window.hInstance = instance;
  window.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  // The program's own picture (resource 1, linked in from app/KesvoTest.ico);
  // the system's generic one where a program lacks it.
  window.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  if (!window.hIcon) window.hIcon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));  // IDI_APPLICATION
  window.hIconSm = static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(1), IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
  window.hbrBackground = nullptr;  // the canvas covers the whole client area
  window.lpszClassName = kWindowClass;
  RegisterClassExA(&window);

  WNDCLASSEXA panel{};
  panel.cbSize = sizeof(panel);
  panel.lpfnWndProc = PanelProc;
  panel.hInstance = instance;
  panel.hCursor = window.hCursor;
  panel.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  panel.lpszClassName = kPanelClass;
  RegisterClassExA(&panel);
}

// ------------------------------------------------------------ creation

Win32MainWindow::Win32MainWindow() : form_(*this, WindowGlyphs(), FaceColour()) {
  RegisterClasses();
  font_ = CreateWindowFont();
  boldFont_ = CreateWindowFont(true);
  listFont_ = CreateListFont();
  bannerFont_ = CreateBannerFont();
  silentPicture_ = LoudspeakerPicture(false);
  soundingPicture_ = LoudspeakerPicture(true);
  faceBrush_ = GetSysColorBrush(COLOR_BTNFACE);

  BuildMenu();
  // The window's size for a client area of the fixed size below its menu bar.
  RECT frame = {0, 0, kClientWidth, kClientHeight};
  AdjustWindowRect(&frame, kWindowStyle, TRUE);
  window_ = CreateWindowExA(0, kWindowClass, kWindowCaption, kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, menuBar_,
                            GetModuleHandleA(nullptr), this);
  // A menu bar that needs two lines takes more height than one: give the
  // client area back what it lost.
  RECT client;
  GetClientRect(window_, &client);
  if (client.bottom != kClientHeight || client.right != kClientWidth) {
    RECT outer;
    GetWindowRect(window_, &outer);
    SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left + kClientWidth - client.right,
                 outer.bottom - outer.top + kClientHeight - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  BuildControls();
  SetTimer(window_, kTimerId, static_cast<UINT>(LayoutOfKind(ComponentKind::Timer).maximum), nullptr);
  timerRunning_ = true;
  form_.Created();
}

Win32MainWindow::~Win32MainWindow() {
  if (window_) {
    KillTimer(window_, kTimerId);
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);  // destroys the menu and the controls with it
  }
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(boldFont_),
                         static_cast<HGDIOBJ>(listFont_), static_cast<HGDIOBJ>(bannerFont_),
                         static_cast<HGDIOBJ>(silentPicture_), static_cast<HGDIOBJ>(soundingPicture_)}) {
    if (object) DeleteObject(object);
  }
  for (HBRUSH brush : backgrounds_) {
    if (brush) DeleteObject(brush);
  }
}

void Win32MainWindow::BuildMenu() {
  menuBar_ = CreateMenu();
  std::array<HMENU, kComponentCount> menus{};
  std::array<UINT, kComponentCount> count{};
  for (Control id : MenuOrder()) {
    const ComponentLayout& c = LayoutOf(id);
    HMENU parent = LayoutOf(c.parent).kind == ComponentKind::MainMenu ? menuBar_ : menus[Index(c.parent)];
    UINT& position = count[Index(c.parent)];
    if (c.kind == ComponentKind::Menu) {
      menus[Index(id)] = CreatePopupMenu();
      AppendMenuA(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menus[Index(id)]), c.caption);
    } else if (std::strcmp(c.caption, "-") == 0) {
      AppendMenuA(parent, MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(parent, MF_STRING, static_cast<UINT_PTR>(CommandId(id)), c.caption);
    }
    menuOwner_[Index(id)] = parent;
    menuPosition_[Index(id)] = position++;
  }
}

HWND Win32MainWindow::MakeControl(const ComponentLayout& c, HWND parent) {
  const char* className = nullptr;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  HFONT font = font_;
  switch (c.kind) {
    case ComponentKind::Panel:
      className = kPanelClass;
      style |= WS_CLIPCHILDREN;
      exStyle = WS_EX_CONTROLPARENT;
      break;
    case ComponentKind::Label:
      // SS_NOTIFY: the label takes the presses on it instead of letting them
      // through to what lies below.
      // SS_NOPREFIX: a "&" in a plan's names or a serial is shown as written.
      className = "STATIC";
      style |= SS_NOTIFY | SS_NOPREFIX;
      if (c.style == TextStyle::Banner) {
        style |= SS_CENTER | SS_CENTERIMAGE | SS_ENDELLIPSIS;
        font = bannerFont_;
      } else {
        style |= SS_LEFT;
      }
      if (c.style == TextStyle::Bold) font = boldFont_;
      break;
    case ComponentKind::Edit:
      className = "EDIT";
      style |= WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
      exStyle = WS_EX_CLIENTEDGE;
      break;
    case ComponentKind::PushButton:
      className = "BUTTON";
      style |= WS_TABSTOP | BS_PUSHBUTTON;
      break;
    case ComponentKind::PictureButton:
      className = "BUTTON";
      style |= BS_PUSHBUTTON | BS_BITMAP;
      break;
    case ComponentKind::CheckBox:
      className = "BUTTON";
      style |= WS_TABSTOP | BS_AUTOCHECKBOX;
      break;
    case ComponentKind::RadioButton:
      className = "BUTTON";
      style |= WS_TABSTOP | BS_AUTORADIOBUTTON;
      break;
    case ComponentKind::VerticalScrollBar:
      className = "SCROLLBAR";
      style |= WS_TABSTOP | SBS_VERT;
      break;
    case ComponentKind::HorizontalScrollBar:
      className = "SCROLLBAR";
      style |= WS_TABSTOP | SBS_HORZ;
      break;
    case ComponentKind::ListBox:
      className = "LISTBOX";
      style |= WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
      exStyle = WS_EX_CLIENTEDGE;
      font = listFont_;
      break;
    default:
      return nullptr;
  }
  const bool captioned = c.kind != ComponentKind::Panel && c.kind != ComponentKind::ListBox &&
                         c.kind != ComponentKind::PictureButton;
  // Labels and the list box show UTF-8 text the program writes (a plan's
  // names): they are made as Unicode windows and written with W functions.
  const bool unicode = c.kind == ComponentKind::Label || c.kind == ComponentKind::ListBox;
  HMENU id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(CommandId(c.id)));
  HWND hwnd = unicode ? CreateWindowExW(exStyle, Utf16(className).c_str(), Utf16(captioned ? c.caption : "").c_str(),
                                        style, c.left, c.top, c.width, c.height, parent, id,
                                        GetModuleHandleA(nullptr), nullptr)
                      : CreateWindowExA(exStyle, className, captioned ? c.caption : "", style, c.left, c.top,
                                        c.width, c.height, parent, id, GetModuleHandleA(nullptr), nullptr);
  SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  switch (c.kind) {
    case ComponentKind::PictureButton:
      SendMessageA(hwnd, BM_SETIMAGE, IMAGE_BITMAP,
                   reinterpret_cast<LPARAM>(c.sounding ? soundingPicture_ : silentPicture_));
      break;
    case ComponentKind::CheckBox:
    case ComponentKind::RadioButton:
      SendMessageA(hwnd, BM_SETCHECK, c.checked ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case ComponentKind::VerticalScrollBar:
    case ComponentKind::HorizontalScrollBar: {
      // A page of 1: a click beside the thumb moves by one, like an arrow.
      SCROLLINFO info{};
      info.cbSize = sizeof(info);
      info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
      info.nMin = 0;
      info.nMax = c.maximum;
      info.nPage = 1;
      info.nPos = 0;
      SetScrollInfo(hwnd, SB_CTL, &info, FALSE);
      break;
    }
    case ComponentKind::Label: {
      // The platform's font may be wider than the one the layout was made
      // for: widen a label rather than cut its caption.
      HDC dc = GetDC(hwnd);
      HGDIOBJ old = SelectObject(dc, font);
      SIZE size{};
      GetTextExtentPoint32A(dc, c.caption, static_cast<int>(std::strlen(c.caption)), &size);
      SelectObject(dc, old);
      ReleaseDC(hwnd, dc);
      if (size.cx > c.width) {
        SetWindowPos(hwnd, nullptr, 0, 0, size.cx, c.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    }
    default:
      break;
  }
  // The buttons that handle their press and release answer every mouse
  // button and no key; the pictures never take the focus; the edits select
  // all their text on Ctrl+A.
  WNDPROC subclass = nullptr;
  WNDPROC* system = &buttonProc_;
  if (TAudioANC::HandlesPressAndRelease(c.id)) subclass = PressAndReleaseProc;
  if (c.kind == ComponentKind::PictureButton) subclass = PictureButtonProc;
  if (c.kind == ComponentKind::CheckBox && c.caption[0] == '\0') subclass = UncaptionedBoxProc;
  if (c.kind == ComponentKind::VerticalScrollBar || c.kind == ComponentKind::HorizontalScrollBar) {
    subclass = ScrollBarProc;
    system = &scrollBarProc_;
  }
  if (c.kind == ComponentKind::Edit) {
    subclass = EditProc;
    system = &editProc_;
  }
  if (subclass) {
    *system = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass)));
  }
  if (c.visible) ShowWindow(hwnd, SW_SHOWNA);
  return hwnd;
}

void Win32MainWindow::BuildControls() {
  for (Control id : CreationOrder()) {
    const ComponentLayout& c = LayoutOf(id);
    controls_[Index(id)] = MakeControl(c, OnClientArea(c) ? window_ : controls_[Index(c.parent)]);
  }
  // Overlapping siblings lie as the layout's stacking column says. The
  // keyboard focus follows the layout's tab order (Deliver), not this order.
  for (const ComponentLayout& c : WindowLayout()) {
    if (c.stacking == Stacking::Created) continue;
    SetWindowPos(Hwnd(c.id), c.stacking == Stacking::Top ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void Win32MainWindow::Centre() {
  RECT work, outer;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(window_, &outer);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32MainWindow::Show() {
  if (!shownOnce_) Centre();
  ShowWindow(window_, SW_SHOW);
  ShowFocus(TabOrder().front());
  UpdateWindow(window_);
}

// ------------------------------------------------------------ messages

LRESULT CALLBACK Win32MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Win32MainWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    self->window_ = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32MainWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT Win32MainWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // the paint covers everything
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SHOWWINDOW:
      if (wParam && !shownOnce_) {
        shownOnce_ = true;
        form_.Shown();
      }
      break;
    case WM_CLOSE:
      // During a plan run the window closes once the run has stopped.
      if (!form_.Closing()) return 0;
      ShutdownBlockReasonDestroy(window_);
      ShowWindow(window_, SW_HIDE);
      if (quitOnClose_) PostQuitMessage(0);
      return 0;
    case WM_QUERYENDSESSION:
      // The session ends (logoff, shutdown): a plan run is stopped as by the
      // close box, and the session waits, told why, until the run has
      // silenced the outputs, been logged and closed the window.
      if (!form_.PlanRunning()) return TRUE;
      form_.Closing();
      ShutdownBlockReasonCreate(window_, L"Stopping the test plan run: silencing the outputs and logging the run");
      return FALSE;
    case WM_ENDSESSION:
      // The session ends now (the process ends soon after this returns): the
      // window closes as by its close box, the device with it; a run still
      // going is told to stop (it stops after the current recording).
      if (wParam) SendMessageA(window_, WM_CLOSE, 0, 0);
      return 0;
    case WM_ACTIVATE:
      // As the dialog manager does: the control that holds the focus when
      // the window is deactivated (a dialog, a message box, another
      // program's window) gets it back when the window is activated again,
      // its caret and selection as they were.
      if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)) focusToRestore_ = focus;
        return 0;
      }
      if (HIWORD(wParam) == 0 && focusToRestore_ && IsWindow(focusToRestore_) &&
          IsWindowVisible(focusToRestore_) && IsWindowEnabled(focusToRestore_)) {
        SetFocus(focusToRestore_);
        return 0;
      }
      break;
    case WM_TIMER:
      if (wParam == kTimerId) form_.TimerTick();
      return 0;
    case WM_COMMAND:
      Command(wParam, lParam);
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lParam) Scrolled(reinterpret_cast<HWND>(lParam), LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
      return reinterpret_cast<LRESULT>(ControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam)));
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      // A press where no control lies; the release comes here even off the
      // window.
      SetCapture(window_);
      form_.ClientMouseDown(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return Handled(message);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
      if (NoButtonHeld(wParam) && GetCapture() == window_) ReleaseCapture();
      form_.ClientMouseUp(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return Handled(message);
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

// A panel keeps the presses on it, and passes what its controls report on to
// the main window.
LRESULT CALLBACK Win32MainWindow::PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (IsMouseButtonDown(message) || IsMouseButtonUp(message)) return 0;
  switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      return SendMessageA(GetAncestor(hwnd, GA_ROOT), message, wParam, lParam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      // The panels on the client area are raised; the one inside a panel
      // has no frame.
      if (GetParent(hwnd) == GetAncestor(hwnd, GA_ROOT)) {
        RECT all;
        GetClientRect(hwnd, &all);
        DrawEdge(dc, &all, BDR_RAISEDINNER, BF_RECT);
      }
      EndPaint(hwnd, &paint);
      return 0;
    }
    default:
      return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

// A button that handles its press and release: any mouse button, no key.
// The left button still goes to the button, which draws itself pushed; its
// click is not used.
LRESULT CALLBACK Win32MainWindow::PressAndReleaseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32MainWindow* self = WindowOf(hwnd);
  if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
  const Control id = self->ControlOf(hwnd);
  if ((message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR) && wParam == VK_SPACE) return 0;
  if (IsMouseButtonDown(message)) {
    self->form_.OperatorMouseDown(id);
    if (IsLeftButton(message)) return CallWindowProcA(self->buttonProc_, hwnd, message, wParam, lParam);
    SetCapture(hwnd);  // the release comes here even off the button
    return Handled(message);
  }
  if (IsMouseButtonUp(message)) {
    LRESULT result = Handled(message);
    if (IsLeftButton(message)) result = CallWindowProcA(self->buttonProc_, hwnd, message, wParam, lParam);
    // The mouse is let go with the last button released, also when the
    // button's own tracking of the left one ended early (it lost the focus
    // while held, and then keeps a capture another button took).
    if (NoButtonHeld(wParam) && GetCapture() == hwnd) ReleaseCapture();
    self->form_.OperatorMouseUp(id);
    return result;
  }
  return CallWindowProcA(self->buttonProc_, hwnd, message, wParam, lParam);
}

// The loudspeaker pictures show; they are no tab stops and a click on one
// leaves the focus where it was (the button takes it on a press).
LRESULT CALLBACK Win32MainWindow::PictureButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32MainWindow* self = WindowOf(hwnd);
  if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_SETFOCUS) {
    const HWND previous = reinterpret_cast<HWND>(wParam);
    if (previous && IsWindow(previous) && previous != hwnd) SetFocus(previous);
    return 0;
  }
  return CallWindowProcA(self->buttonProc_, hwnd, message, wParam, lParam);
}

namespace {

// A dotted rectangle round the whole control while it holds the focus,
// drawn over what the control painted (a dotted line, not the inverting
// focus rectangle, so that drawing it twice leaves it drawn).
void DrawFocusMark(HWND hwnd) {
  if (GetFocus() != hwnd) return;
  RECT all;
  GetClientRect(hwnd, &all);
  HDC dc = GetDC(hwnd);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const int oldBackground = SetBkMode(dc, TRANSPARENT);
  Rectangle(dc, all.left, all.top, all.right, all.bottom);
  SetBkMode(dc, oldBackground);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  ReleaseDC(hwnd, dc);
}

// Runs the control's own procedure, then keeps its focus mark: painted
// anew without it when the focus leaves, and drawn again after every message
// it handles while it holds the focus (the controls paint parts of
// themselves outside WM_PAINT, on keys, clicks, state changes and timers).
LRESULT WithFocusMark(WNDPROC system, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcA(system, hwnd, message, wParam, lParam);
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    case WM_DESTROY:
    case WM_NCDESTROY:
      break;
    default:
      DrawFocusMark(hwnd);
      break;
  }
  return result;
}

}  // namespace

// A check box without a caption has no text to draw its focus rectangle
// round, and a scroll bar shows the focus only by a blinking thumb: both
// get a steady mark round the whole control, so that they show when they
// hold the focus as every other stop does.
LRESULT CALLBACK Win32MainWindow::UncaptionedBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32MainWindow* self = WindowOf(hwnd);
  if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
  return WithFocusMark(self->buttonProc_, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK Win32MainWindow::ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32MainWindow* self = WindowOf(hwnd);
  if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
  return WithFocusMark(self->scrollBarProc_, hwnd, message, wParam, lParam);
}

// Ctrl+A selects the whole text, as in the edits of current Windows programs
// (the system's edit control of older versions only beeps).
LRESULT CALLBACK Win32MainWindow::EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32MainWindow* self = WindowOf(hwnd);
  if (!self) return DefWindowProcA(hwnd, message, wParam, lParam);
  constexpr WPARAM kControlA = 1;  // the character TranslateMessage makes of Ctrl+A
  if (message == WM_CHAR && wParam == kControlA) {
    SendMessageA(hwnd, EM_SETSEL, 0, -1);
    return 0;
  }
  return CallWindowProcA(self->editProc_, hwnd, message, wParam, lParam);
}

void Win32MainWindow::Deliver(MSG& message) {
  if (message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
      (message.hwnd == window_ || IsChild(window_, message.hwnd)) &&
      (GetKeyState(VK_CONTROL) & 0x8000) == 0 && (GetKeyState(VK_MENU) & 0x8000) == 0) {
    const bool forward = (GetKeyState(VK_SHIFT) & 0x8000) == 0;
    const Control next = form_.NextTabStop(FocusedControl(), forward);
    if (next != Control::Form) ShowFocus(next);
    return;
  }
  if (IsDialogMessageA(window_, &message)) return;
  TranslateMessage(&message);
  DispatchMessageA(&message);
}

Control Win32MainWindow::ControlOf(HWND hwnd) const {
  const int index = GetDlgCtrlID(hwnd) - kFirstId;
  if (index >= 0 && index < kComponentCount && controls_[static_cast<size_t>(index)] == hwnd) {
    return static_cast<Control>(index);
  }
  return Control::Form;
}

void Win32MainWindow::Command(WPARAM wParam, LPARAM lParam) {
  const int index = LOWORD(wParam) - kFirstId;
  if (index < 0 || index >= kComponentCount) return;
  const Control id = static_cast<Control>(index);
  const ComponentLayout& c = LayoutOf(id);
  if (lParam == 0) {
    if (HIWORD(wParam) == 0 && c.kind == ComponentKind::MenuItem) form_.OperatorClicked(id);
    return;
  }
  const HWND control = reinterpret_cast<HWND>(lParam);
  if (control != Hwnd(id)) return;
  const int code = HIWORD(wParam);
  switch (c.kind) {
    case ComponentKind::Edit:
      // Also sent for a text set to what it was; the window compares.
      if (code == EN_CHANGE) form_.OperatorChangedText(id, WindowText(control));
      break;
    case ComponentKind::CheckBox:
    case ComponentKind::RadioButton:
      if (code == BN_CLICKED) form_.OperatorChecked(id, SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
      break;
    case ComponentKind::PushButton:
      // A button that handles its press and release never acts on a click.
      if (code == BN_CLICKED && !TAudioANC::HandlesPressAndRelease(id)) form_.OperatorClicked(id);
      break;
    default:
      break;
  }
}

void Win32MainWindow::Scrolled(HWND bar, int request, int thumb) {
  const Control id = ControlOf(bar);
  if (id == Control::Form) return;
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(bar, SB_CTL, &info);
  int position = info.nPos;
  switch (request) {
    case SB_LINEUP:
    case SB_PAGEUP: position -= 1; break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: position += 1; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: position = thumb; break;  // exact: the ranges stay below 65536
    case SB_TOP: position = info.nMin; break;
    case SB_BOTTOM: position = info.nMax; break;
    default: return;  // SB_ENDSCROLL
  }
  position = std::clamp(position, 0, LayoutOf(id).maximum);
  if (position != info.nPos) SetScrollPos(bar, SB_CTL, position, TRUE);
  form_.OperatorScrolled(id, position);
}

HBRUSH Win32MainWindow::ControlColour(HDC dc, HWND control) {
  if (const Control id = ControlOf(control); id != Control::Form) {
    // A label whose colours the window set (the verdict banner).
    if (HBRUSH background = backgrounds_[Index(id)]) {
      SetTextColor(dc, textColours_[Index(id)]);
      SetBkColor(dc, backgroundColours_[Index(id)]);
      return background;
    }
    const ComponentLayout& c = LayoutOf(id);
    if (c.kind == ComponentKind::Label && c.style == TextStyle::Bold) SetTextColor(dc, TextColour(c.textColour));
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return faceBrush_;
}

void Win32MainWindow::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  // A paint the window did not ask for itself (first show, uncovering, a
  // control hidden): the picture is drawn anew from the stored state.
  if (!flushing_) form_.Exposed();
  const Canvas& canvas = form_.canvas();
  const BITMAPINFO info = TopDownFormat(canvas.Width(), canvas.Height());
  StretchDIBits(dc, 0, 0, canvas.Width(), canvas.Height(), 0, 0, canvas.Width(), canvas.Height(),
                canvas.Pixels(), &info, DIB_RGB_COLORS, SRCCOPY);
  EndPaint(window_, &paint);
}

// ------------------------------------------------------------ FrontEnd

void Win32MainWindow::ShowText(Control control, std::string_view text) {
  const std::string value(text);
  switch (LayoutOf(control).kind) {
    case ComponentKind::Menu:
    case ComponentKind::MenuItem: {
      // A submenu's caption and a command's alike: the item in its menu.
      MENUITEMINFOA item{};
      item.cbSize = sizeof(item);
      item.fMask = MIIM_STRING;
      item.dwTypeData = const_cast<char*>(value.c_str());
      SetMenuItemInfoA(menuOwner_[Index(control)], menuPosition_[Index(control)], TRUE, &item);
      DrawMenuBar(window_);
      break;
    }
    case ComponentKind::Edit:
      if (HWND hwnd = Hwnd(control)) SetWindowTextA(hwnd, value.c_str());
      break;
    case ComponentKind::Label:
      if (HWND hwnd = Hwnd(control)) SetWindowTextW(hwnd, Utf16(value).c_str());
      break;
    default:
      break;
  }
}

void Win32MainWindow::ShowChecked(Control control, bool checked) {
  HWND hwnd = Hwnd(control);
  if (!hwnd) return;
  // The window tells about every radio button of a group that changed.
  SendMessageA(hwnd, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void Win32MainWindow::ShowPosition(Control control, int position) {
  // Sends nothing back: the window has run the handler already.
  if (HWND hwnd = Hwnd(control)) SetScrollPos(hwnd, SB_CTL, position, TRUE);
}

void Win32MainWindow::ShowVisible(Control control, bool visible) {
  if (HWND hwnd = Hwnd(control)) ShowWindow(hwnd, visible ? SW_SHOWNA : SW_HIDE);
}

std::string Win32MainWindow::MenuCaption(Control control) const {
  HMENU owner = menuOwner_[Index(control)];
  if (!owner) return std::string();
  char caption[256] = "";
  GetMenuStringA(owner, menuPosition_[Index(control)], caption, sizeof caption, MF_BYPOSITION);
  return caption;
}

Control Win32MainWindow::FocusedControl() const { return ControlOf(GetFocus()); }

// As in a dialog: an edit reached with Tab, Shift+Tab or by the program has
// its whole text selected.
void Win32MainWindow::ShowFocus(Control control) {
  HWND hwnd = Hwnd(control);
  if (!hwnd) return;
  SetFocus(hwnd);
  if (LayoutOf(control).kind == ComponentKind::Edit) SendMessageA(hwnd, EM_SETSEL, 0, -1);
}

void Win32MainWindow::ShowPlace(Control control, int left, int top) {
  if (HWND hwnd = Hwnd(control)) {
    SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Win32MainWindow::ShowSize(Control control, int width, int height) {
  if (HWND hwnd = Hwnd(control)) {
    SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Win32MainWindow::ShowColours(Control control, uint32_t text, uint32_t background) {
  HBRUSH& brush = backgrounds_[Index(control)];
  if (brush) DeleteObject(brush);
  brush = CreateSolidBrush(TextColour(background));
  textColours_[Index(control)] = TextColour(text);
  backgroundColours_[Index(control)] = TextColour(background);
  if (HWND hwnd = Hwnd(control)) InvalidateRect(hwnd, nullptr, TRUE);
}

void Win32MainWindow::ShowList(Control control, const std::vector<std::string>& lines) {
  HWND list = Hwnd(control);
  if (!list) return;
  SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& line : lines) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf16(line).c_str()));
  }
  SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

void Win32MainWindow::ShowCanvas() {
  flushing_ = true;
  InvalidateRect(window_, nullptr, FALSE);
  UpdateWindow(window_);
  flushing_ = false;
}

void Win32MainWindow::CloseWindow() { SendMessageA(window_, WM_CLOSE, 0, 0); }

void Win32MainWindow::StopTimer() {
  KillTimer(window_, kTimerId);
  timerRunning_ = false;
}

namespace {

// A file dialog of the layout's dialog of that kind: the chosen path, empty
// when cancelled. The dialog leaves the current directory as it was (the
// calibration path is made from it).
std::string ChooseFile(HWND owner, ComponentKind dialogKind, const wchar_t* filter,
                       const wchar_t* defaultExtension, DWORD flags, bool save) {
  // The path as UTF-8, like every path inside the program: a folder named
  // outside the ANSI code page is opened and shown as it is.
  wchar_t file[MAX_PATH] = L"";
  const std::wstring title = Utf16(LayoutOfKind(dialogKind).caption);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter;
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = defaultExtension;
  dialog.Flags = flags | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  return chosen ? Utf8(file) : std::string();
}

}  // namespace

std::string Win32MainWindow::AskSavePath() {
  return ChooseFile(window_, ComponentKind::SaveDialog, L"CSV files (*.csv)\0*.csv\0All files (*.*)\0*.*\0", L"csv",
                    OFN_OVERWRITEPROMPT, true);
}

std::string Win32MainWindow::AskPlanPath() {
  return ChooseFile(window_, ComponentKind::OpenDialog, L"Test plans (*.plan)\0*.plan\0All files (*.*)\0*.*\0",
                    nullptr, OFN_FILEMUSTEXIST, false);
}

std::string Win32MainWindow::AskLogPath() {
  return ChooseFile(window_, ComponentKind::OpenLogDialog, L"Results logs (*.csv)\0*.csv\0All files (*.*)\0*.*\0",
                    nullptr, OFN_FILEMUSTEXIST, false);
}

namespace {

constexpr int kPromptId = 100, kSerialId = 101;

// A dialog template built in memory: the header, then each item on a
// DWORD boundary, texts as UTF-16 strings, classes as atoms.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, short width, short height, const wchar_t* font, WORD points) {
    Align(4);
    Put(DWORD{style}), Put(DWORD{0}), Put(WORD{0});  // style, extended style, items (counted later)
    Put(short{0}), Put(short{0}), Put(width), Put(height);
    Put(WORD{0}), Put(WORD{0}), Text(L"");  // no menu, the standard class, the caption set later
    Put(points), Text(font);
  }
  void Item(WORD atom, DWORD style, short x, short y, short width, short height, WORD id, const wchar_t* text) {
    Align(4);
    Put(DWORD{style | WS_CHILD | WS_VISIBLE}), Put(DWORD{0});
    Put(x), Put(y), Put(width), Put(height), Put(id);
    Put(WORD{0xFFFF}), Put(atom), Text(text), Put(WORD{0});
    ++items_;
  }
  const DLGTEMPLATE* Get() {
    std::memcpy(bytes_.data() + 8, &items_, sizeof items_);
    return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data());
  }

 private:
  template <typename T>
  void Put(T value) {
    const size_t at = bytes_.size();
    bytes_.resize(at + sizeof value);
    std::memcpy(bytes_.data() + at, &value, sizeof value);
  }
  void Text(const wchar_t* text) {
    do Put(static_cast<WORD>(*text)); while (*text++);
  }
  void Align(size_t to) {
    while (bytes_.size() % to) bytes_.push_back(0);
  }

  std::vector<unsigned char> bytes_;
  WORD items_ = 0;
};

struct SerialQuestion {
  std::wstring caption, prompt, answer;
};

INT_PTR CALLBACK SerialDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* question = reinterpret_cast<SerialQuestion*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetWindowTextW(dialog, question->caption.c_str());
      SetDlgItemTextW(dialog, kPromptId, question->prompt.c_str());
      return TRUE;  // the focus goes to the edit, the first stop
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        auto* question = reinterpret_cast<SerialQuestion*>(GetWindowLongPtrW(dialog, DWLP_USER));
        HWND edit = GetDlgItem(dialog, kSerialId);
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
        text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(edit, text.data(), static_cast<int>(text.size())))));
        question->answer = std::move(text);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

// The serial dialog: the window's prompt over one edit, OK and Cancel; Enter
// presses OK, the default button.
bool Win32MainWindow::AskUnitSerial(std::string_view prompt, std::string& serial) {
  constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082;
  DialogTemplate dialog(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 230, 64,
                        L"MS Shell Dlg", 8);
  dialog.Item(kStatic, SS_LEFT | SS_NOPREFIX, 7, 7, 216, 18, kPromptId, L"");
  dialog.Item(kEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 26, 216, 13, kSerialId, L"");
  dialog.Item(kButton, WS_TABSTOP | BS_DEFPUSHBUTTON, 119, 44, 50, 14, IDOK, L"OK");
  dialog.Item(kButton, WS_TABSTOP | BS_PUSHBUTTON, 173, 44, 50, 14, IDCANCEL, L"Cancel");
  SerialQuestion question{Utf16(LayoutOfKind(ComponentKind::TextDialog).caption), Utf16(prompt), {}};
  const INT_PTR answer = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialog.Get(), window_, SerialDialogProc,
                                                 reinterpret_cast<LPARAM>(&question));
  if (answer != IDOK) return false;
  serial = Utf8(question.answer);
  return true;
}

// A plan's prompt over OK and Cancel (MessageBoxW shows its text as it is);
// Esc or the close box cancels.
bool Win32MainWindow::AskConfirm(std::string_view text) {
  return MessageBoxW(window_, Utf16(text).c_str(), Utf16(kPromptCaption).c_str(),
                     MB_OKCANCEL | MB_DEFBUTTON1 | MB_APPLMODAL) == IDOK;
}

// The operator's input is taken off the queue and dropped (a press on the
// close box asks the window to close, which stops the run); Esc is noted.
// Everything else (paints, timer ticks) is delivered.
bool Win32MainWindow::HandlePendingInput() {
  bool escape = false;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    const UINT m = message.message;
    if (m >= WM_KEYFIRST && m <= WM_KEYLAST) {
      if (m == WM_KEYDOWN && message.wParam == VK_ESCAPE) escape = true;
      continue;
    }
    if (m == WM_NCLBUTTONDOWN && message.hwnd == window_ && message.wParam == HTCLOSE) {
      SendMessageA(window_, WM_CLOSE, 0, 0);
      continue;
    }
    if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCXBUTTONDBLCLK)) continue;
    DispatchMessageA(&message);
  }
  return escape;
}

int Win32MainWindow::ListColumns(Control control) const {
  HWND list = Hwnd(control);
  if (!list) return 0;
  RECT inside;
  GetClientRect(list, &inside);
  int room = inside.right - inside.left;
  // Room for the vertical scroll bar whether it shows now or not (the
  // style bit follows it), and the item's margins.
  if ((GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL) == 0) room -= GetSystemMetrics(SM_CXVSCROLL);
  room -= 4;
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, listFont_);
  SIZE size{};
  GetTextExtentPoint32W(dc, L"M", 1, &size);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return size.cx > 0 && room > 0 ? room / size.cx : 0;
}
