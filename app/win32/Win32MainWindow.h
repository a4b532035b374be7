// The Windows front end of the main window: native controls made from the
// layout table, each reporting what the operator did to the toolkit-free
// window (TAudioANC), which runs the handlers. The window's client area shows
// the window's canvas, and every paint the system asks for runs FormPaint
// first.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "app/FrontEnd.h"
#include "app/KesvoTest1.h"

class Win32MainWindow : public FrontEnd {
 public:
  // The id of the window's timer (WM_TIMER's wParam).
  static constexpr UINT_PTR kTimerId = 1;

  // Creates the window (hidden) with its menu, controls and running timer;
  // runs FormCreate.
  Win32MainWindow();
  ~Win32MainWindow() override;
  Win32MainWindow(const Win32MainWindow&) = delete;
  Win32MainWindow& operator=(const Win32MainWindow&) = delete;

  // Shows the window, centred on the screen the first time (which runs
  // FormShow), and paints it.
  void Show();
  // Ask for the end of the message loop when the window closes.
  void QuitOnClose(bool quit) { quitOnClose_ = quit; }
  // Delivers one message of the thread's queue as the program's message
  // loop does: Tab and Shift+Tab move the focus through the layout's tab
  // order, the dialog manager handles the other dialog keys (mnemonics,
  // arrows in a radio group), everything else is translated and dispatched.
  void Deliver(MSG& message);

  TAudioANC& form() { return form_; }
  Canvas& canvas() { return form_.canvas(); }
  HWND Handle() const { return window_; }
  // The native control of a component, null for those without one (menus,
  // the timer, the dialogs).
  HWND Hwnd(Control control) const { return controls_[Index(control)]; }
  HMENU Menu() const { return menuBar_; }
  // The caption a menu or menu item shows, empty for other components.
  std::string MenuCaption(Control control) const;
  // The command identifier of a menu item (WM_COMMAND) or a control.
  static int CommandId(Control control) { return kFirstId + static_cast<int>(control); }
  bool TimerRunning() const { return timerRunning_; }

  // FrontEnd
  void ShowText(Control control, std::string_view text) override;
  void ShowChecked(Control control, bool checked) override;
  void ShowPosition(Control control, int position) override;
  void ShowVisible(Control control, bool visible) override;
  Control FocusedControl() const override;
  void ShowFocus(Control control) override;
  void ShowPlace(Control control, int left, int top) override;
  void ShowSize(Control control, int width, int height) override;
  void ShowColours(Control control, uint32_t text, uint32_t background) override;
  void ShowList(Control control, const std::vector<std::string>& lines) override;
  void ShowCanvas() override;
  void CloseWindow() override;
  void StopTimer() override;
  std::string AskSavePath() override;
  std::string AskPlanPath() override;
  bool AskUnitSerial(std::string_view prompt, std::string& serial) override;
  bool AskConfirm(std::string_view text) override;
  std::string AskLogPath() override;
  bool HandlePendingInput() override;
  int ListColumns(Control list) const override;

 private:
  static constexpr int kFirstId = 1000;
  static size_t Index(Control control) { return static_cast<size_t>(control); }
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PanelProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PressAndReleaseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PictureButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK UncaptionedBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static void RegisterClasses();

  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void BuildMenu();
  void BuildControls();
  HWND MakeControl(const ComponentLayout& c, HWND parent);
  void Paint();
  void Command(WPARAM wParam, LPARAM lParam);
  // A scroll bar's request; `thumb` is the thumb's position while it is
  // dragged.
  void Scrolled(HWND bar, int request, int thumb);
  HBRUSH ControlColour(HDC dc, HWND control);
  Control ControlOf(HWND hwnd) const;
  void Centre();

  TAudioANC form_;
  HWND window_ = nullptr;
  HMENU menuBar_ = nullptr;
  std::array<HWND, kComponentCount> controls_{};
  // Menus and menu items: the menu that holds each, and its position there.
  std::array<HMENU, kComponentCount> menuOwner_{};
  std::array<UINT, kComponentCount> menuPosition_{};
  HFONT font_ = nullptr, boldFont_ = nullptr, listFont_ = nullptr, bannerFont_ = nullptr;
  // The colours the window set for a label (ShowColours): its text, and the
  // brush and colour of its background; no brush for the others.
  std::array<HBRUSH, kComponentCount> backgrounds_{};
  std::array<COLORREF, kComponentCount> textColours_{};
  std::array<COLORREF, kComponentCount> backgroundColours_{};
  HBITMAP silentPicture_ = nullptr, soundingPicture_ = nullptr;
  HBRUSH faceBrush_ = nullptr;
  // The system's procedures of the subclassed controls: the buttons (those
  // that handle their press and release, the pictures, the check boxes
  // without a caption), the edits and the scroll bars.
  WNDPROC buttonProc_ = nullptr;
  WNDPROC editProc_ = nullptr;
  WNDPROC scrollBarProc_ = nullptr;
  // The control that held the keyboard focus when the window was last
  // deactivated.
  HWND focusToRestore_ = nullptr;
  bool flushing_ = false;
  bool shownOnce_ = false;
  bool quitOnClose_ = false;
  bool timerRunning_ = false;
};
