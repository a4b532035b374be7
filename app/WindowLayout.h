// The main window as data: every component with its kind, parent, place,
// caption and start settings, the menu tree, and which event of which
// component runs which handler. Front ends build their controls from it.
#pragma once

#include <cstdint>
#include <span>

#include "app/Controls.h"

constexpr const char* kWindowCaption = "Kestrova Test Module 2.00";
constexpr int kClientWidth = 565;
constexpr int kClientHeight = 507;
constexpr int kTimerIntervalMs = 1000;

enum class ComponentKind {
  Panel,
  Label,
  Edit,
  PushButton,
  PictureButton,  // a flat button showing a picture, with no handler
  CheckBox,
  RadioButton,
  VerticalScrollBar,
  HorizontalScrollBar,
  ListBox,
  MainMenu,  // the window's menu bar
  Menu,      // an item that opens a submenu (on the menu bar or in a menu)
  MenuItem,  // a command; caption "-" is a separator line
  Timer,
  OpenDialog,
  SaveDialog,
  TextDialog,     // a dialog with one edit: caption, the window's prompt, OK and Cancel
  OpenLogDialog,  // the open dialog of a results log (*.csv)
};

// Fixed: "Courier New", 13 pixels. Banner: the window's font, bold, at
// kBannerFontPixels, centred on a background the window sets (SetColours).
enum class TextStyle { Normal, Bold, Fixed, Banner };
constexpr int kBannerFontPixels = 36;

// Where a control lies among the siblings it overlaps.
enum class Stacking {
  Created,  // in the order the front end makes them: a later one lies above
  Bottom,   // under all its siblings (a label whose caption is wider than its place)
  Top,      // above all its siblings (the result panel over the plots and the channel panel)
};

struct ComponentLayout {
  Control id;
  ComponentKind kind;
  Control parent;  // Control::Form for the client area and for the menu bar
  int left, top, width, height;
  const char* caption;  // caption, text or menu caption as stored ("&" marks the accelerator)
  TextStyle style;
  uint32_t textColour;  // 0xRRGGBB
  bool visible;         // at start
  bool checked;         // check boxes and radio buttons at start
  int maximum;          // scroll bars: range 0 to maximum; timer: interval in ms
  bool sounding;        // picture buttons: the loudspeaker with sound waves
  Stacking stacking;
  const char* name = nullptr;  // the component's name, as declared (KV_WINDOW_CONTROLS)
};

// All components, each at the index of its Control value.
std::span<const ComponentLayout> WindowLayout();
const ComponentLayout& LayoutOf(Control control);
// Whether a component lies on the client area itself, not inside a panel.
inline bool OnClientArea(const ComponentLayout& c) { return c.parent == Control::Form; }
// The window's one component of a kind that it has once: the menu bar, the
// timer, each file dialog.
const ComponentLayout& LayoutOfKind(ComponentKind kind);

// The menu tree in display order: each menu bar item followed by its items,
// each submenu followed by its own (every parent comes before its children).
std::span<const Control> MenuOrder();

// The order the keyboard focus moves through the controls (Tab); the first
// one has the focus when the window opens.
std::span<const Control> TabOrder();

// The controls (not the menus, the timer or the dialogs) in the order a front
// end makes them: the panels on the client area, the panels inside them, then
// every other control in declaration order, so that each parent comes before
// its children.
std::span<const Control> CreationOrder();

// The window's events that can run handlers (the event table is in the
// window's class).
enum class WindowEvent { Create, Show, Paint, Close, MouseDown, MouseUp, Click, Change, Timer };
