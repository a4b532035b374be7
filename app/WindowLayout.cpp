/*
 * Holds the main window's design as constant tables and hands them out as read-only views. One
 * table has a row for each component, while the menu and tab tables hold only ids, whose rows
 * LayoutOf finds. The row table is completed and checked while compiling: names are filled in from
 * the control list, and each row must sit at the index of its id, which the lookup by id depends
 * on. Only the creation order is worked out at run time, once, from the row table.
 */
#include "app/WindowLayout.h"

#include <array>
#include <vector>

#include "core/MeasurementState.h"

namespace {

using K = ComponentKind;
using C = Control;
using S = Stacking;
// Written with red in the high byte and blue in the low one: 0x000080 is blue only, 0x800000 red
// only. Code that passes these to an interface expecting blue first must swap the two bytes, or
// the navy headings and maroon channel labels trade colours.
constexpr uint32_t kNavy = 0x000080, kMaroon = 0x800000, kBlackText = 0x000000;
constexpr TextStyle N = TextStyle::Normal, B = TextStyle::Bold;

// The components' names, from the list that declares them.
constexpr const char* kControlNames[kComponentCount] = {
#define KV_CONTROL_NAME(name) #name,
    KV_WINDOW_CONTROLS(KV_CONTROL_NAME)
#undef KV_CONTROL_NAME
};

// The layout's rows with each component's name filled in from its id.
constexpr std::array<ComponentLayout, kComponentCount> Named(std::array<ComponentLayout, kComponentCount> rows) {
  // The name is looked up by the row's id and not by its position, so it is right even for a
  // misplaced row. The rows came in by value, so this fills a copy, which becomes kLayout. As
  // kLayout is constexpr, an id outside the name table stops the build instead of reading past its
  // end.
  for (ComponentLayout& row : rows) row.name = kControlNames[static_cast<int>(row.id)];
  return rows;
}

// Rows: id, kind, parent, left, top, width, height, caption, style, text
// colour, visible at start, checked at start, maximum, sounding, stacking
// (the name follows from the id).
constexpr std::array<ComponentLayout, kComponentCount> kLayout = Named({{
    {C::panel1, K::Panel, C::Form, 8, 344, 545, 153, "", N, kBlackText, true, false, 0, false, S::Created},
    {C::Edit1, K::Edit, C::panel1, 48, 32, 65, 24, "Edit1", N, kBlackText, true, false, 0, false, S::Created},
    {C::Label1, K::Label, C::panel1, 8, 40, 37, 16, "Chn1:", B, kMaroon, true, false, 0, false, S::Bottom},
    {C::Label2, K::Label, C::panel1, 48, 8, 68, 16, "Frequency", B, kNavy, true, false, 0, false, S::Bottom},
    {C::Edit2, K::Edit, C::panel1, 143, 30, 57, 24, "90", N, kBlackText, true, false, 0, false, S::Created},
    {C::Label3, K::Label, C::panel1, 144, 8, 56, 16, "Intensity", B, kNavy, true, false, 0, false, S::Bottom},
    {C::Edit3, K::Edit, C::panel1, 48, 64, 65, 24, "Edit3", N, kBlackText, true, false, 0, false, S::Created},
    {C::Edit4, K::Edit, C::panel1, 144, 64, 57, 24, "90", N, kBlackText, true, false, 0, false, S::Created},
    {C::Button1, K::PushButton, C::panel1, 233, 33, 89, 25, "Output", N, kBlackText, true, false, 0, false, S::Created},
    {C::Button2, K::PushButton, C::panel1, 232, 64, 89, 25, "Output", N, kBlackText, true, false, 0, false, S::Created},
    {C::Label4, K::Label, C::panel1, 8, 72, 37, 16, "Chn2:", B, kMaroon, true, false, 0, false, S::Bottom},
    {C::CheckBox1, K::CheckBox, C::panel1, 328, 36, 17, 17, "", N, kBlackText, true, false, 0, false, S::Created},
    {C::CheckBox2, K::CheckBox, C::panel1, 328, 69, 17, 17, "", N, kBlackText, true, false, 0, false, S::Created},
    {C::SpeedButton1, K::PictureButton, C::panel1, 348, 32, 25, 25, "", N, kBlackText, true, false, 0, false, S::Created},
    {C::SpeedButton2, K::PictureButton, C::panel1, 348, 64, 25, 25, "", N, kBlackText, true, false, 0, false, S::Created},
    {C::MainMenu1, K::MainMenu, C::Form, 0, 0, 0, 0, "", N, kBlackText, true, false, 0, false, S::Created},
    {C::System1, K::Menu, C::MainMenu1, 0, 0, 0, 0, "&Settings", N, kBlackText, true, false, 0, false, S::Created},
    {C::Exit1, K::MenuItem, C::System1, 0, 0, 0, 0, "&Exit", N, kBlackText, true, false, 0, false, S::Created},
    {C::Button3, K::PushButton, C::panel1, 183, 104, 129, 25, "Record", N, kBlackText, true, false, 0, false, S::Created},
    {C::Microphone1, K::MenuItem, C::System1, 0, 0, 0, 0, "&Sensitivity:  1 V/Pa", N, kBlackText, true, false, 0, false, S::Created},
    {C::ScrollBar1, K::VerticalScrollBar, C::panel1, 208, 32, 17, 25, "", N, kBlackText, true, false, 100, false, S::Created},
    {C::ScrollBar2, K::VerticalScrollBar, C::panel1, 208, 64, 17, 25, "", N, kBlackText, true, false, 100, false, S::Created},
    {C::Button5, K::PushButton, C::panel1, 120, 32, 17, 25, "fn", N, kBlackText, true, false, 0, false, S::Created},
    {C::Button6, K::PushButton, C::panel1, 120, 64, 17, 25, "fn", N, kBlackText, true, false, 0, false, S::Created},
    {C::OpenDialog1, K::OpenDialog, C::Form, 0, 0, 0, 0, "Open Test Plan", N, kBlackText, false, false, 0, false, S::Created},
    {C::SaveDialog1, K::SaveDialog, C::Form, 0, 0, 0, 0, "Save Table", N, kBlackText, false, false, 0, false, S::Created},
    {C::Results1, K::Menu, C::MainMenu1, 0, 0, 0, 0, "&Results", N, kBlackText, true, false, 0, false, S::Created},
    {C::ShowTable1, K::MenuItem, C::Results1, 0, 0, 0, 0, "Show Last &FFT Table", N, kBlackText, true, false, 0, false, S::Created},
    {C::Panel3, K::Panel, C::Form, 560, 8, 473, 377, "Panel3", N, kBlackText, false, false, 0, false, S::Top},
    {C::Button7, K::PushButton, C::Panel3, 16, 344, 89, 25, "OK", N, kBlackText, true, false, 0, false, S::Created},
    {C::ShowLastSpectra1, K::MenuItem, C::Results1, 0, 0, 0, 0, "Show Last &Multifrequency Table", N, kBlackText, true, false, 0, false, S::Created},
    {C::ListBox1, K::ListBox, C::Panel3, 16, 8, 441, 329, "", TextStyle::Fixed, kBlackText, true, false, 0, false, S::Created},
    {C::Display1, K::Menu, C::MainMenu1, 0, 0, 0, 0, "&Display", N, kBlackText, true, false, 0, false, S::Created},
    {C::DistortionCalculation1, K::Menu, C::Display1, 0, 0, 0, 0, "&Distortion Calculation:", N, kBlackText, true, false, 0, false, S::Created},
    {C::Harmonic1, K::MenuItem, C::DistortionCalculation1, 0, 0, 0, 0, "&Harmonic (THD)", N, kBlackText, true, false, 0, false, S::Created},
    {C::All1, K::MenuItem, C::DistortionCalculation1, 0, 0, 0, 0, "&Total (all major peaks) (TDC)", N, kBlackText, true, false, 0, false, S::Created},
    {C::N6, K::MenuItem, C::System1, 0, 0, 0, 0, "-", N, kBlackText, true, false, 0, false, S::Created},
    {C::N7, K::MenuItem, C::System1, 0, 0, 0, 0, "-", N, kBlackText, true, false, 0, false, S::Created},
    {C::SpeedButton3, K::PictureButton, C::panel1, 348, 32, 25, 25, "", N, kBlackText, false, false, 0, true, S::Created},
    {C::SpeedButton4, K::PictureButton, C::panel1, 348, 64, 25, 25, "", N, kBlackText, false, false, 0, true, S::Created},
    {C::StimulusSamplingRate1, K::MenuItem, C::System1, 0, 0, 0, 0, "Stimulus Sampling Rate:", N, kBlackText, true, false, 0, false, S::Created},
    {C::Timer1, K::Timer, C::Form, 0, 0, 0, 0, "", N, kBlackText, true, false, kTimerIntervalMs, false, S::Created},
    {C::RecordCont, K::CheckBox, C::panel1, 16, 104, 161, 17, "Record Continuously", N, kBlackText, true, false, 0, false, S::Created},
    {C::StartBar, K::HorizontalScrollBar, C::Form, 81, 168, 137, 17, "", N, kBlackText, false, false, 4090, false, S::Created},
    {C::BinBar, K::HorizontalScrollBar, C::Form, 296, 168, 137, 17, "", N, kBlackText, false, false, kLastLevelBin, false, S::Created},
    {C::Button8, K::PushButton, C::Form, 512, 8, 41, 41, "+", N, kBlackText, false, false, 0, false, S::Created},
    {C::Button9, K::PushButton, C::Form, 512, 56, 41, 41, "-", N, kBlackText, false, false, 0, false, S::Created},
    {C::Label13, K::Label, C::Form, 224, 168, 66, 16, "Meas.Bin:", N, kBlackText, false, false, 0, false, S::Bottom},
    {C::Label14, K::Label, C::Form, 8, 168, 67, 16, "Start Freq:", N, kBlackText, false, false, 0, false, S::Bottom},
    {C::Button10, K::PushButton, C::Form, 512, 208, 43, 41, "+", N, kBlackText, false, false, 0, false, S::Created},
    {C::Button11, K::PushButton, C::Form, 512, 256, 43, 41, "-", N, kBlackText, false, false, 0, false, S::Created},
    {C::Button12, K::PushButton, C::panel1, 431, 8, 106, 25, "DLL Version", N, kBlackText, true, false, 0, false, S::Created},
    {C::Panel2, K::Panel, C::panel1, 328, 103, 129, 34, "", N, kBlackText, true, false, 0, false, S::Created},
    {C::RadioButton1, K::RadioButton, C::Panel2, 8, 0, 113, 17, "Plot Mic1", N, kBlackText, true, true, 0, false, S::Created},
    {C::RadioButton2, K::RadioButton, C::Panel2, 8, 17, 113, 17, "Plot Mic2", N, kBlackText, true, false, 0, false, S::Created},
    {C::RunSweep1, K::MenuItem, C::Results1, 0, 0, 0, 0, "Run Multifrequency &Sweep", N, kBlackText, true, false, 0, false, S::Created},
    {C::Button13, K::PushButton, C::Panel3, 112, 344, 105, 25, "Save &Table...", N, kBlackText, true, false, 0, false, S::Created},
    {C::RunPlan1, K::MenuItem, C::Results1, 0, 0, 0, 0, "Run Test &Plan...", N, kBlackText, true, false, 0, false, S::Created},
    {C::RunPlanAgain1, K::MenuItem, C::Results1, 0, 0, 0, 0, "Run Plan &Again", N, kBlackText, true, false, 0, false, S::Created},
    {C::PlanStatistics1, K::MenuItem, C::Results1, 0, 0, 0, 0, "Plan S&tatistics...", N, kBlackText, true, false, 0, false, S::Created},
    {C::UnitDialog1, K::TextDialog, C::Form, 0, 0, 0, 0, "Unit Serial Number", N, kBlackText, false, false, 0, false, S::Created},
    {C::LogDialog1, K::OpenLogDialog, C::Form, 0, 0, 0, 0, "Open Results Log", N, kBlackText, false, false, 0, false, S::Created},
    {C::StepLabel1, K::Label, C::panel1, 16, 134, 305, 16, "", N, kBlackText, false, false, 0, false, S::Created},
    {C::VerdictLabel1, K::Label, C::Panel3, 16, 8, 441, 48, "", TextStyle::Banner, kBlackText, false, false, 0, false, S::Created},
    {C::UnitReport1, K::MenuItem, C::Results1, 0, 0, 0, 0, "Unit &Report...", N, kBlackText, true, false, 0, false, S::Created},
    {C::LotReport1, K::MenuItem, C::Results1, 0, 0, 0, 0, "&Lot Report...", N, kBlackText, true, false, 0, false, S::Created},
}});

// Compares each row's position with the number behind its id: panel1 must be 0, Edit1 1, Label1 2,
// and so on. Two rows with the same id cannot both match, so duplicates are caught as well as
// swaps.
constexpr bool InDeclarationOrder() {
  for (int i = 0; i < kComponentCount; ++i) {
    if (static_cast<int>(kLayout[i].id) != i) return false;
  }
  return true;
}
// A control added to the declaring list needs its row at the same position here, or the build
// stops at this line. Without the check, LayoutOf would quietly return another control's row.
static_assert(InDeclarationOrder(), "each row sits at the index of its Control value");

// Menu items from top to bottom, with each menu ahead of its own items, so a builder going through
// the list once has the parent ready: DistortionCalculation1 comes before Harmonic1 and All1. The
// order differs from the row table, where Exit1 is declared before Microphone1 but is shown last
// in its menu. A new item needs an entry here as well as a row.
constexpr Control kMenuOrder[] = {
    C::System1,  C::StimulusSamplingRate1,  C::N6,        C::Microphone1, C::N7, C::Exit1,
    C::Display1, C::DistortionCalculation1, C::Harmonic1, C::All1,
    C::Results1, C::RunSweep1,              C::RunPlan1,   C::RunPlanAgain1, C::PlanStatistics1, C::UnitReport1,
    C::LotReport1, C::ShowTable1, C::ShowLastSpectra1,
};

// The two channels alternate column by column: both frequency edits, both "fn" buttons, both
// intensity edits, then the scroll bars, outputs and latches. Controls hidden at the start, such
// as StartBar and Button8, keep their place for when they are shown. Labels, panels and picture
// buttons have no entry.
constexpr Control kTabOrder[] = {
    C::Edit1,      C::Edit3,      C::Button5,      C::Button6,      C::Edit2,     C::Edit4,
    C::ScrollBar1, C::ScrollBar2, C::Button1,      C::Button2,      C::CheckBox1, C::CheckBox2,
    C::RecordCont, C::Button3,    C::RadioButton1, C::RadioButton2, C::Button12,  C::StartBar,
    C::BinBar,     C::Button8,    C::Button9,      C::Button10,     C::Button11,  C::ListBox1,
    C::Button7,    C::Button13,
};

}  // namespace

// Rows describe the window at its start, so overlaps are expected: SpeedButton3 has the same
// rectangle as SpeedButton1 but starts hidden, as VerdictLabel1 does over ListBox1. The maximum
// column holds the interval in milliseconds for Timer1.
std::span<const ComponentLayout> WindowLayout() { return kLayout; }

std::span<const Control> TabOrder() { return kTabOrder; }

// Lists panels before the controls that may sit on them, because a child can only be made once its
// parent exists. Menus, dialogs and the timer are left out.
std::span<const Control> CreationOrder() {
  // Built on the first call and never changed afterwards, so the returned views stay valid and
  // later calls cost nothing.
  static const std::vector<Control> order = [] {
    auto isControl = [](ComponentKind kind) {
      switch (kind) {
        case K::MainMenu: case K::Menu: case K::MenuItem: case K::Timer:
        case K::OpenDialog: case K::SaveDialog: case K::TextDialog: case K::OpenLogDialog:
          return false;
        // A component kind not named above counts as a control, so a new kind without a window of
        // its own must be added to that list.
        default:
          return true;
      }
    };
    std::vector<Control> made;
    for (const ComponentLayout& c : kLayout) {
      if (c.kind == K::Panel && OnClientArea(c)) made.push_back(c.id);
    }
    // The remaining panels follow in declaration order. One that sits inside another panel of this
    // group must therefore be declared after it.
    for (const ComponentLayout& c : kLayout) {
      if (c.kind == K::Panel && !OnClientArea(c)) made.push_back(c.id);
    }
    for (const ComponentLayout& c : kLayout) {
      // The lambda also answers true for a panel, so the kind is tested here to keep panels from
      // being listed twice.
      if (c.kind != K::Panel && isControl(c.kind)) made.push_back(c.id);
    }
    return made;
  }();
  return order;
}

std::span<const Control> MenuOrder() { return kMenuOrder; }

// Direct indexing, with no search and no range check. Control::Form appears only as a parent and
// has no row, so it must not be passed here.
const ComponentLayout& LayoutOf(Control control) { return kLayout[static_cast<size_t>(control)]; }

// Gives the first row of the kind in declaration order, which suits kinds that occur once: Timer
// finds Timer1, but PushButton finds only Button1.
const ComponentLayout& LayoutOfKind(ComponentKind kind) {
  for (const ComponentLayout& c : kLayout) {
    if (c.kind == kind) return c;
  }
  // A kind without a row yields the first row, panel1, so the reference is valid but its kind
  // differs from the one asked for.
  return kLayout.front();
}

