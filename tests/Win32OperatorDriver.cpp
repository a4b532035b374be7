// The operator at the Windows front end: real keyboard and mouse input
// (SendInput) to the window in the foreground, delivered through the
// program's own message routine (Win32MainWindow::Deliver), so that the
// system decides which control a key or a press goes to. Scroll bar arrows
// are what the bar sends its parent: a real click on one enters the bar's
// own tracking loop.
//
// Nothing here depends on how fast the program or the machine runs:
// - SendInput queues its input before it returns, and every act of input
//   ends by delivering messages until the queue is empty, so the program has
//   handled the input before the next act or check;
// - every mouse button carries the point it acts at, so a pointer move that
//   the system reports late (under Wine the display server's motion and
//   crossing events, read whenever the queue is) cannot send a press or a
//   release elsewhere;
// - a click is one act, its press and release queued together, so such a
//   move cannot come between them and cancel it (a button dragged off while
//   held does not click);
// - the window's timer ticks when the test says so (TimerTick), never because
//   an act took longer than its interval: the system's own ticks are not
//   delivered;
// - no press lands off the window: there it would reach another program's
//   window (under Wine the desktop, which takes the activation whenever its
//   own process gets round to it, perhaps in the middle of a later act), and
//   no queue of this program tells when that has happened.
#include "tests/Win32OperatorDriver.h"

#include <algorithm>
#include <cstring>

#include "app/win32/Win32Bitmap.h"
#include "app/win32/Win32Platform.h"

namespace {

struct MouseFlags {
  DWORD down, up, data;
};

MouseFlags FlagsOf(Mouse button) {
  switch (button) {
    case Mouse::Left: return {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0};
    case Mouse::Right: return {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 0};
    case Mouse::Middle: return {MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, 0};
    case Mouse::X1: return {MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON1};
    case Mouse::X2: return {MOUSEEVENTF_XDOWN, MOUSEEVENTF_XUP, XBUTTON2};
  }
  return {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 0};
}

// A mouse event at a point of the screen: the pointer moves there and the
// event happens there, in one input.
INPUT MouseInput(DWORD flags, DWORD data, POINT at) {
  // Normalised coordinates over the virtual screen, rounded up so that the
  // system's mapping back (x * width / 65536, rounded down) gives the pixel.
  const LONG left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const LONG width = std::max(1, GetSystemMetrics(SM_CXVIRTUALSCREEN));
  const LONG height = std::max(1, GetSystemMetrics(SM_CYVIRTUALSCREEN));
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = static_cast<LONG>((static_cast<long long>(at.x - left) * 65536 + width - 1) / width);
  input.mi.dy = static_cast<LONG>((static_cast<long long>(at.y - top) * 65536 + height - 1) / height);
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  input.mi.mouseData = data;
  return input;
}

INPUT KeyInput(WORD key, bool up, bool extended = false) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, 0 /* MAPVK_VK_TO_VSC */));
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (extended ? KEYEVENTF_EXTENDEDKEY : 0);
  return input;
}

// A key pressed and released, with modifiers held around it.
std::vector<INPUT> Stroke(WORD key, std::initializer_list<WORD> modifiers = {}, bool extended = false) {
  std::vector<INPUT> inputs;
  for (WORD m : modifiers) inputs.push_back(KeyInput(m, false));
  inputs.push_back(KeyInput(key, false, extended));
  inputs.push_back(KeyInput(key, true, extended));
  for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) inputs.push_back(KeyInput(*m, true));
  return inputs;
}

// Presses Escape for whatever holds the focus (a message box in its own
// message loop), noting which window was active then.
HWND activeBehindTheBox = nullptr;
void CALLBACK PressEscape(HWND, UINT, UINT_PTR, DWORD) {
  activeBehindTheBox = GetActiveWindow();
  std::vector<INPUT> keys = Stroke(VK_ESCAPE);
  SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
}

// Notes that a menu loop started (WM_ENTERMENULOOP) for any window of the
// thread.
bool menuEntered = false;
LRESULT CALLBACK WatchMenuLoop(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_ENTERMENULOOP) menuEntered = true;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

class Win32OperatorDriver final : public OperatorDriver {
 public:
  explicit Win32OperatorDriver(bool show) {
    ResetMeasurementState();
    window_ = std::make_unique<AnsweredDialogs<Win32MainWindow>>(dialogs);
    if (show) Show();
  }

  Win32MainWindow& Window() { return *window_; }
  const char* Name() const override { return "Win32"; }
  TAudioANC& Form() override { return window_->form(); }
  FrontEnd& Front() override { return *window_; }

  void Show() override {
    window_->Show();
    SetForegroundWindow(window_->Handle());
    Pump();
  }
  void Focus(Control control) override {
    SetFocus(Hwnd(control));
    Pump();
  }
  void Type(std::string_view text) override {
    std::vector<INPUT> inputs;
    for (char c : text) {
      for (bool up : {false, true}) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wScan = static_cast<unsigned char>(c);
        input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
        inputs.push_back(input);
      }
    }
    SendKeys(inputs);
  }
  void Press(Key key) override {
    switch (key) {
      case Key::Tab: SendKeys(Stroke(VK_TAB)); break;
      case Key::BackTab: SendKeys(Stroke(VK_TAB, {VK_SHIFT})); break;
      case Key::Space: SendKeys(Stroke(VK_SPACE)); break;
      case Key::Return: SendKeys(Stroke(VK_RETURN)); break;
      case Key::Backspace: SendKeys(Stroke(VK_BACK)); break;
      case Key::Delete: SendKeys(Stroke(VK_DELETE, {}, true)); break;
      case Key::Up: SendKeys(Stroke(VK_UP, {}, true)); break;
      case Key::Down: SendKeys(Stroke(VK_DOWN, {}, true)); break;
      case Key::Left: SendKeys(Stroke(VK_LEFT, {}, true)); break;
      case Key::Right: SendKeys(Stroke(VK_RIGHT, {}, true)); break;
      case Key::PageUp: SendKeys(Stroke(VK_PRIOR, {}, true)); break;
      case Key::PageDown: SendKeys(Stroke(VK_NEXT, {}, true)); break;
      case Key::Home: SendKeys(Stroke(VK_HOME, {}, true)); break;
      case Key::End: SendKeys(Stroke(VK_END, {}, true)); break;
      case Key::SelectAll: SendKeys(Stroke('A', {VK_CONTROL})); break;
      case Key::Paste: SendKeys(Stroke('V', {VK_CONTROL})); break;
      case Key::Escape: SendKeys(Stroke(VK_ESCAPE)); break;
    }
  }
  void Click(Control control) override {
    const POINT at = PointOn(control);
    if (!OnTheWindow(at)) return;
    const MouseFlags f = FlagsOf(Mouse::Left);
    SendMouse({MouseInput(f.down, f.data, at), MouseInput(f.up, f.data, at)});
  }
  void PressButton(Control control, Mouse button) override {
    const POINT at = PointOn(control);
    if (!OnTheWindow(at)) return;
    SendMouse({MouseInput(FlagsOf(button).down, FlagsOf(button).data, at)});
  }
  void ReleaseButton(Control control, Mouse button) override {
    SendMouse({MouseInput(FlagsOf(button).up, FlagsOf(button).data, PointOn(control))});
  }
  void DoubleClickButton(Control control, Mouse button) override {
    const POINT at = PointOn(control);
    if (!OnTheWindow(at)) return;
    const MouseFlags f = FlagsOf(button);
    SendMouse({MouseInput(f.down, f.data, at), MouseInput(f.up, f.data, at), MouseInput(f.down, f.data, at),
               MouseInput(f.up, f.data, at)});
  }
  void PressAt(int x, int y, Mouse button) override {
    const POINT at = ClientPoint(x, y);
    if (!OnTheWindow(at)) return;
    SendMouse({MouseInput(FlagsOf(button).down, FlagsOf(button).data, at)});
  }
  void ReleaseAt(int x, int y, Mouse button) override {
    SendMouse({MouseInput(FlagsOf(button).up, FlagsOf(button).data, ClientPoint(x, y))});
  }
  void ClickAt(int x, int y, Mouse button) override {
    const POINT at = ClientPoint(x, y);
    if (!OnTheWindow(at)) return;
    const MouseFlags f = FlagsOf(button);
    SendMouse({MouseInput(f.down, f.data, at), MouseInput(f.up, f.data, at)});
  }
  void ClientPress(int x, int y, Mouse button) override {
    static const UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN, WM_XBUTTONDOWN};
    SendMessageA(window_->Handle(), kDown[static_cast<int>(button)], ButtonWParam(button, true), MAKELPARAM(x, y));
  }
  void ClientRelease(int x, int y, Mouse button) override {
    static const UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, WM_XBUTTONUP, WM_XBUTTONUP};
    SendMessageA(window_->Handle(), kUp[static_cast<int>(button)], ButtonWParam(button, false), MAKELPARAM(x, y));
  }
  void Scroll(Control bar, ScrollStep step) override {
    HWND hwnd = Hwnd(bar);
    int request = SB_LINEDOWN;
    switch (step) {
      case ScrollStep::LineUp: request = SB_LINEUP; break;
      case ScrollStep::LineDown: request = SB_LINEDOWN; break;
      case ScrollStep::PageDown: request = SB_PAGEDOWN; break;
      case ScrollStep::Bottom: request = SB_BOTTOM; break;
    }
    const UINT message = (GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    SendMessageA(GetParent(hwnd), message, MAKEWPARAM(request, 0), reinterpret_cast<LPARAM>(hwnd));
    SendMessageA(GetParent(hwnd), message, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(hwnd));
  }
  void DragThumb(Control bar, const std::vector<int>& positions) override {
    // What the bar sends its parent while its thumb is dragged; the track
    // keeps the thumb within the range.
    HWND hwnd = Hwnd(bar);
    const UINT message = (GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    auto send = [&](int request, int position) {
      const int held = std::clamp(position, 0, LayoutOf(bar).maximum);
      SendMessageA(GetParent(hwnd), message, MAKEWPARAM(request, held), reinterpret_cast<LPARAM>(hwnd));
    };
    for (int p : positions) send(SB_THUMBTRACK, p);
    if (!positions.empty()) send(SB_THUMBPOSITION, positions.back());
    send(SB_ENDSCROLL, 0);
  }
  void ChooseMenu(Control item) override {
    // What the menu sends when the operator chooses the item.
    SendMessageA(window_->Handle(), WM_COMMAND, MAKEWPARAM(Win32MainWindow::CommandId(item), 0), 0);
    Pump();
  }
  void SetClipboard(std::string_view text) override {
    if (!OpenClipboard(window_->Handle())) return;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    char* bytes = static_cast<char*>(GlobalLock(memory));
    std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = '\0';
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
  }
  void GoAwayAndBack(Away away) override {
    if (away == Away::MessageBox) {
      // The system's message box, owned by the window; Escape is pressed
      // once the box runs its own message loop, which closes it and hands
      // the activation back to the window.
      const UINT_PTR timer = SetTimer(nullptr, 0, 50, PressEscape);
      MessageBoxA(window_->Handle(), "A message", "Kestrova Test Module 2.00", MB_OK);
      KillTimer(nullptr, timer);
      EXPECT_NE(activeBehindTheBox, window_->Handle()) << "the message box took the activation";
    } else if (away == Away::Menu) {
      // Alt+R opens the menu, whose own loop takes the two Escapes that
      // close it and leave the menu bar.
      std::vector<INPUT> keys = Stroke('R', {VK_MENU});
      for (int i = 0; i < 2; ++i) {
        const std::vector<INPUT> escape = Stroke(VK_ESCAPE);
        keys.insert(keys.end(), escape.begin(), escape.end());
      }
      menuEntered = false;
      HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, WatchMenuLoop, nullptr, GetCurrentThreadId());
      SendKeys(keys);
      UnhookWindowsHookEx(hook);
      EXPECT_TRUE(menuEntered) << "Alt+R opened the Results menu";
    } else {
      HWND other = CreateWindowExA(0, "STATIC", "Another program", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200,
                                   100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
      SetForegroundWindow(other);
      Pump();
      EXPECT_NE(GetActiveWindow(), window_->Handle()) << "the other window took the activation";
      DestroyWindow(other);
      // The operator comes back to the window.
      SetForegroundWindow(window_->Handle());
    }
    Pump();
  }
  void CloseBox() override {
    SendMessageA(window_->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Pump();
  }
  // As the system does at logoff: WM_QUERYENDSESSION, then WM_ENDSESSION
  // saying whether the session ends (it does not when a window refused).
  bool EndSession(bool forced) override {
    const HWND hwnd = window_->Handle();
    const LPARAM why = ENDSESSION_LOGOFF | (forced ? ENDSESSION_CRITICAL : 0);
    const bool ends = forced || SendMessageA(hwnd, WM_QUERYENDSESSION, 0, why) != 0;
    SendMessageA(hwnd, WM_ENDSESSION, ends, why);
    Pump();
    return true;
  }
  void Uncover(int kind) override {
    if (kind == 0) {
      InvalidateRect(window_->Handle(), nullptr, FALSE);
      UpdateWindow(window_->Handle());
    } else {
      ShowWindow(window_->Handle(), SW_HIDE);
      ShowWindow(window_->Handle(), SW_SHOW);
      UpdateWindow(window_->Handle());
    }
    Pump();
  }
  void TimerTick() override { SendMessageA(window_->Handle(), WM_TIMER, Win32MainWindow::kTimerId, 0); }
  void Idle() override { Pump(); }

  std::string Text(Control control) override {
    if (const std::string caption = window_->MenuCaption(control); !caption.empty()) return caption;
    HWND hwnd = Hwnd(control);
    if (!hwnd) return std::string();
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<size_t>(std::max(0, GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size())))));
    return Utf8(text);
  }
  std::vector<std::string> ListItems(Control control) override {
    HWND list = Hwnd(control);
    std::vector<std::string> items;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      std::wstring item(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, L'\0');
      item.resize(static_cast<size_t>(std::max<LRESULT>(
          0, SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data())))));
      items.push_back(Utf8(item));
    }
    return items;
  }
  int ListLinesCut(Control control) override {
    // The list box draws an item's text from a margin and clips it at its
    // edge.
    HWND list = Hwnd(control);
    RECT inside;
    GetClientRect(list, &inside);
    HDC dc = GetDC(list);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0)));
    int cut = 0;
    for (const std::string& line : ListItems(control)) {
      const std::wstring text = Utf16(line);
      SIZE size{};
      GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
      cut += size.cx + 2 > inside.right;
    }
    SelectObject(dc, old);
    ReleaseDC(list, dc);
    return cut;
  }
  int ListRowsShown(Control control) override {
    HWND list = Hwnd(control);
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    if (count == 0 || SendMessageW(list, LB_GETTOPINDEX, 0, 0) != 0) return 0;
    RECT inside;
    GetClientRect(list, &inside);
    const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    return height > 0 ? std::min(count, static_cast<int>(inside.bottom / height)) : 0;
  }
  bool Checked(Control control) override { return SendMessageA(Hwnd(control), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  int Position(Control control) override { return GetScrollPos(Hwnd(control), SB_CTL); }
  bool Shown(Control control) override { return (GetWindowLongA(Hwnd(control), GWL_STYLE) & WS_VISIBLE) != 0; }
  Place PlaceOf(Control control) override {
    HWND hwnd = Hwnd(control);
    RECT r{};
    GetWindowRect(hwnd, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  Control Focused() override { return window_->FocusedControl(); }
  std::string Caption() override {
    char text[256] = "";
    GetWindowTextA(window_->Handle(), text, sizeof text);
    return text;
  }
  int ClientWidth() override { return ClientRect().right; }
  int ClientHeight() override { return ClientRect().bottom; }
  bool Resizable() override {
    return (GetWindowLongA(window_->Handle(), GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX)) != 0;
  }
  bool WindowShown() override { return IsWindowVisible(window_->Handle()) != 0; }
  bool TimerRunning() override { return window_->TimerRunning(); }
  std::vector<std::string> MenuBarCaptions() override {
    std::vector<std::string> captions;
    for (int i = 0; i < GetMenuItemCount(window_->Menu()); ++i) {
      char caption[128] = "";
      GetMenuStringA(window_->Menu(), static_cast<UINT>(i), caption, sizeof caption, MF_BYPOSITION);
      captions.push_back(caption);
    }
    return captions;
  }
  int PixelsDifferingFromTheCanvas() override {
    const std::vector<Rgb> screen = ScreenPixels();
    std::vector<bool> covered(screen.size(), false);
    for (HWND child = GetWindow(window_->Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsWindowVisible(child)) continue;
      RECT r;
      GetWindowRect(child, &r);
      MapWindowPoints(nullptr, window_->Handle(), reinterpret_cast<POINT*>(&r), 2);
      for (LONG y = std::max(0L, r.top); y < std::min<LONG>(kClientHeight, r.bottom); ++y)
        for (LONG x = std::max(0L, r.left); x < std::min<LONG>(kClientWidth, r.right); ++x)
          covered[static_cast<size_t>(y) * kClientWidth + static_cast<size_t>(x)] = true;
    }
    const Canvas& canvas = window_->canvas();
    int differing = 0;
    for (int y = 0; y < kClientHeight; ++y) {
      for (int x = 0; x < kClientWidth; ++x) {
        const size_t i = static_cast<size_t>(y) * kClientWidth + static_cast<size_t>(x);
        differing += !covered[i] && screen[i] != canvas.Pixel(x, y);
      }
    }
    return differing;
  }
  std::vector<uint32_t> ControlPixels(Control control) override {
    HWND hwnd = Hwnd(control);
    Pump();
    UpdateWindow(hwnd);
    const Place place = PlaceOf(control);
    HDC dc = GetWindowDC(hwnd);
    std::vector<uint32_t> pixels;
    {
      DibSection copy(place.width, place.height, dc);
      BitBlt(copy.dc(), 0, 0, place.width, place.height, dc, 0, 0, SRCCOPY);
      GdiFlush();
      pixels.assign(copy.Pixels(), copy.Pixels() + place.width * place.height);
    }
    ReleaseDC(hwnd, dc);
    for (uint32_t& p : pixels) p &= 0xffffffu;
    return pixels;
  }
  std::vector<uint32_t> IconPixels() override {
    HICON icon = reinterpret_cast<HICON>(GetClassLongPtrA(window_->Handle(), GCLP_HICON));
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return {};
    std::vector<uint32_t> pixels(32 * 32);
    BITMAPINFO format = TopDownFormat(32, 32);
    HDC dc = GetDC(nullptr);
    const int rows = info.hbmColor ? GetDIBits(dc, info.hbmColor, 0, 32, pixels.data(), &format, DIB_RGB_COLORS) : 0;
    ReleaseDC(nullptr, dc);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (rows != 32) return {};
    return pixels;
  }

 private:
  HWND Hwnd(Control control) const { return window_->Hwnd(control); }

  RECT ClientRect() const {
    RECT r;
    GetClientRect(window_->Handle(), &r);
    return r;
  }

  POINT ClientPoint(int x, int y) const {
    POINT p = {x, y};
    ClientToScreen(window_->Handle(), &p);
    return p;
  }

  // Where the operator clicks a control: its middle (left of it on a check
  // box or radio button, on the indicator), or where the control shows when
  // something lies over its middle (the result panel over "DLL Version").
  POINT PointOn(Control control) const {
    HWND hwnd = Hwnd(control);
    RECT r;
    GetWindowRect(hwnd, &r);
    const ComponentKind kind = LayoutOf(control).kind;
    const int y = (r.top + r.bottom) / 2;
    if (kind == ComponentKind::CheckBox || kind == ComponentKind::RadioButton) return {r.left + 8, y};
    const POINT middle = {(r.left + r.right) / 2, y};
    if (WindowFromPoint(middle) == hwnd) return middle;
    for (LONG py = r.top + 2; py < r.bottom - 1; py += 3) {
      for (LONG px = r.left + 2; px < r.right - 1; px += 3) {
        if (WindowFromPoint({px, py}) == hwnd) return {px, py};
      }
    }
    return middle;
  }

  // Whether a press at the point reaches this window. A release may land
  // anywhere: it goes to the window that holds the mouse.
  bool OnTheWindow(POINT at) const {
    const HWND under = WindowFromPoint(at);
    if (under == window_->Handle() || IsChild(window_->Handle(), under)) return true;
    ADD_FAILURE() << "a press at (" << at.x << ", " << at.y << ") lies off the window: the operator cannot reach it";
    return false;
  }

  // The wParam of a button message: the buttons held, and which side button.
  static WPARAM ButtonWParam(Mouse button, bool held) {
    static const WPARAM kHeld[] = {MK_LBUTTON, MK_RBUTTON, MK_MBUTTON, MK_XBUTTON1, MK_XBUTTON2};
    const WORD side = button == Mouse::X1 ? XBUTTON1 : button == Mouse::X2 ? XBUTTON2 : 0;
    return MAKEWPARAM(held ? kHeld[static_cast<int>(button)] : 0, side);
  }

  // Keys go to the focus of the window in the foreground. A focus left on a
  // hidden control would make the dialog manager search for ever (under
  // Wine at once, on Windows with nested control parents): that is a
  // failure here, not a hang.
  void SendKeys(const std::vector<INPUT>& inputs) {
    HWND focus = GetFocus();
    if (focus && !IsWindowVisible(focus)) {
      ADD_FAILURE() << "the keyboard focus is on a hidden control (" << LayoutOf(window_->FocusedControl()).name
                    << "): the dialog manager would search for the next control for ever";
      return;
    }
    SendInputs(inputs);
  }

  void SendMouse(const std::vector<INPUT>& inputs) { SendInputs(inputs); }

  // One act of input: queued as one block, then delivered. While a plan
  // runs, the front end takes what is queued itself.
  void SendInputs(std::vector<INPUT> inputs) {
    SetForegroundWindow(window_->Handle());
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (sent != inputs.size()) ADD_FAILURE() << "the system took " << sent << " of " << inputs.size() << " inputs";
    Pump();
  }

  // Delivers what is queued, input included, the way the program's loop does.
  void Pump() {
    // While a plan runs the front end takes what is queued itself.
    if (window_->form().PlanRunning()) return;
    for (int i = 0; i < 200; ++i) {
      MSG message;
      bool any = false;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        any = true;
        const bool systemTick = message.message == WM_TIMER && message.hwnd == window_->Handle() &&
                                message.wParam == Win32MainWindow::kTimerId;
        if (systemTick) continue;
        window_->Deliver(message);
      }
      if (!any && GetQueueStatus(QS_INPUT | QS_POSTMESSAGE) == 0) break;
    }
  }

  std::vector<Rgb> ScreenPixels() const {
    HDC screen = GetDC(window_->Handle());
    std::vector<Rgb> pixels;
    {
      DibSection copy(kClientWidth, kClientHeight, screen);
      BitBlt(copy.dc(), 0, 0, kClientWidth, kClientHeight, screen, 0, 0, SRCCOPY);
      GdiFlush();
      pixels.assign(copy.Pixels(), copy.Pixels() + kClientWidth * kClientHeight);
    }
    for (Rgb& p : pixels) p |= 0xff000000u;
    ReleaseDC(window_->Handle(), screen);
    return pixels;
  }

  std::unique_ptr<AnsweredDialogs<Win32MainWindow>> window_;
};

}  // namespace

std::unique_ptr<OperatorDriver> OpenWindow(bool show) { return std::make_unique<Win32OperatorDriver>(show); }

Win32MainWindow& Win32WindowOf(OperatorDriver& driver) {
  return static_cast<Win32OperatorDriver&>(driver).Window();
}
