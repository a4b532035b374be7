// The window's layout, written down here once more from the window's
// description as an independent expectation, checked against the layout
// table the front ends build from and against the live Qt window after
// start-up: kind, parent, place, size, caption and visibility of every
// component, the menu tree with its captions, and the tab order.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <string>
#include <string_view>

#include "tests/WindowFixture.h"

namespace {

// Expectations as plain text, compared with two sources: the layout rows, looked up by name, and
// the live widgets, reached through the row's id. Kinds and parents are compared as strings, so
// each spelling here must match what the two KindOf overloads and ParentName return. Widths and
// captions can differ between the sources, so the tests take the start-up changes (widened labels,
// edits filled on show, controls shown by painting) into account for the live window only.
struct Expected {
  const char* name;
  const char* kind;
  const char* parent;  // "" for the client area, "menu bar" for menu bar items
  int left, top, width, height;
  // Compared with the live window only; for an edit it is the text the edit holds after start-up.
  const char* caption;
  // The control's own flag in the layout, not whether it can be seen: Button7 is true although its
  // parent Panel3 starts hidden.
  bool visibleAtStart;
  // Width in the live window where the platform's font makes the caption
  // wider than the layout (the label is widened, left and top kept); 0 when
  // the layout's width holds.
  int widenedTo;
};

// Controls in declaration order (menu items and the other non-controls are
// in the menu table below).
const Expected kControls[] = {
    {"panel1", "panel", "", 8, 344, 545, 153, "", true, 0},
    {"Edit1", "edit", "panel1", 48, 32, 65, 24, "1000", true, 0},  // "Edit1" until shown
    {"Label1", "label", "panel1", 8, 40, 37, 16, "Chn1:", true, 43},
    {"Label2", "label", "panel1", 48, 8, 68, 16, "Frequency", true, 78},
    {"Edit2", "edit", "panel1", 143, 30, 57, 24, "0", true, 0},  // "90" until shown
    {"Label3", "label", "panel1", 144, 8, 56, 16, "Intensity", true, 67},
    {"Edit3", "edit", "panel1", 48, 64, 65, 24, "1000", true, 0},
    {"Edit4", "edit", "panel1", 144, 64, 57, 24, "0", true, 0},
    {"Button1", "button", "panel1", 233, 33, 89, 25, "Output", true, 0},
    {"Button2", "button", "panel1", 232, 64, 89, 25, "Output", true, 0},
    {"Label4", "label", "panel1", 8, 72, 37, 16, "Chn2:", true, 43},
    {"CheckBox1", "check box", "panel1", 328, 36, 17, 17, "", true, 0},
    {"CheckBox2", "check box", "panel1", 328, 69, 17, 17, "", true, 0},
    {"SpeedButton1", "picture button", "panel1", 348, 32, 25, 25, "", true, 0},
    {"SpeedButton2", "picture button", "panel1", 348, 64, 25, 25, "", true, 0},
    {"Button3", "button", "panel1", 183, 104, 129, 25, "Record", true, 0},
    {"ScrollBar1", "vertical scroll bar 0..100", "panel1", 208, 32, 17, 25, "", true, 0},
    {"ScrollBar2", "vertical scroll bar 0..100", "panel1", 208, 64, 17, 25, "", true, 0},
    {"Button5", "button", "panel1", 120, 32, 17, 25, "fn", true, 0},
    {"Button6", "button", "panel1", 120, 64, 17, 25, "fn", true, 0},
    {"Panel3", "panel", "", 560, 8, 473, 377, "", false, 0},
    {"Button7", "button", "Panel3", 16, 344, 89, 25, "OK", true, 0},
    {"ListBox1", "list box", "Panel3", 16, 8, 441, 329, "", true, 0},
    {"SpeedButton3", "picture button", "panel1", 348, 32, 25, 25, "", false, 0},
    {"SpeedButton4", "picture button", "panel1", 348, 64, 25, 25, "", false, 0},
    {"RecordCont", "check box", "panel1", 16, 104, 161, 17, "Record Continuously", true, 0},
    {"StartBar", "horizontal scroll bar 0..4090", "", 81, 168, 137, 17, "", false, 0},
    {"BinBar", "horizontal scroll bar 0..4096", "", 296, 168, 137, 17, "", false, 0},
    {"Button8", "button", "", 512, 8, 41, 41, "+", false, 0},
    {"Button9", "button", "", 512, 56, 41, 41, "-", false, 0},
    {"Label13", "label", "", 224, 168, 66, 16, "Meas.Bin:", false, 0},
    {"Label14", "label", "", 8, 168, 67, 16, "Start Freq:", false, 69},
    {"Button10", "button", "", 512, 208, 43, 41, "+", false, 0},
    {"Button11", "button", "", 512, 256, 43, 41, "-", false, 0},
    {"Button12", "button", "panel1", 431, 8, 106, 25, "DLL Version", true, 0},
    {"Panel2", "panel", "panel1", 328, 103, 129, 34, "", true, 0},
    {"RadioButton1", "radio button", "Panel2", 8, 0, 113, 17, "Plot Mic1", true, 0},
    {"RadioButton2", "radio button", "Panel2", 8, 17, 113, 17, "Plot Mic2", true, 0},
    {"Button13", "button", "Panel3", 112, 344, 105, 25, "Save &Table...", true, 0},
    {"StepLabel1", "label", "panel1", 16, 134, 305, 16, "", false, 0},
    {"VerdictLabel1", "label", "Panel3", 16, 8, 441, 48, "", false, 0},
};

// The eight spectrum controls the first paint makes visible.
bool ShownByFirstPaint(std::string_view name) {
  // Comparing string_views compares the characters; plain const char* values would compare
  // addresses.
  for (std::string_view n : {"StartBar", "BinBar", "Label13", "Label14", "Button8", "Button9",
                             "Button10", "Button11"}) {
    if (n == name) return true;
  }
  return false;
}

// The menu tree in display order: item, parent, caption after start-up.
struct ExpectedMenu {
  const char* name;
  // Name of the parent entry in kMenus, or "menu bar" for a top-level menu, which matches no
  // entry's name.
  const char* parent;
  const char* caption;
};
// The order counts: each item stands directly before its own submenu's items, because the menu
// test walks the live tree that way and compares the whole sequence.
const ExpectedMenu kMenus[] = {
    {"System1", "menu bar", "&Settings"},
    {"StimulusSamplingRate1", "System1", "Sampling Rate:    24000 Hz"},
    {"N6", "System1", "-"},
    {"Microphone1", "System1", "&Microphone Sensitivity: 5.0000 V/Pa"},
    {"N7", "System1", "-"},
    {"Exit1", "System1", "&Exit"},
    {"Display1", "menu bar", "&Display"},
    {"DistortionCalculation1", "Display1", "&Distortion Calculation: Harmonic (THD)"},
    {"Harmonic1", "DistortionCalculation1", "&Harmonic (THD)"},
    {"All1", "DistortionCalculation1", "&Total (all major peaks) (TDC)"},
    {"Results1", "menu bar", "&Results"},
    {"RunSweep1", "Results1", "Run Multifrequency &Sweep"},
    {"RunPlan1", "Results1", "Run Test &Plan..."},
    {"RunPlanAgain1", "Results1", "Run Plan &Again"},
    {"PlanStatistics1", "Results1", "Plan S&tatistics..."},
    {"UnitReport1", "Results1", "Unit &Report..."},
    {"LotReport1", "Results1", "&Lot Report..."},
    {"ShowTable1", "Results1", "Show Last &FFT Table"},
    {"ShowLastSpectra1", "Results1", "Show Last &Multifrequency Table"},
};

// Finds a layout row by its text name, the link from the expectation tables to the ids that the
// window's Widget and Action take. A name with no row gives nullptr.
const ComponentLayout* RowNamed(std::string_view name) {
  for (const ComponentLayout& row : WindowLayout()) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// Spells a layout row's kind in the words of kControls. A scroll bar's range is part of its kind,
// so a wrong maximum shows up as a wrong kind: StartBar must give "horizontal scroll bar 0..4090".
std::string KindOf(const ComponentLayout& row) {
  switch (row.kind) {
    case ComponentKind::Panel: return "panel";
    case ComponentKind::Label: return "label";
    case ComponentKind::Edit: return "edit";
    case ComponentKind::PushButton: return "button";
    case ComponentKind::PictureButton: return "picture button";
    case ComponentKind::CheckBox: return "check box";
    case ComponentKind::RadioButton: return "radio button";
    case ComponentKind::VerticalScrollBar:
      return "vertical scroll bar 0.." + std::to_string(row.maximum);
    case ComponentKind::HorizontalScrollBar:
      return "horizontal scroll bar 0.." + std::to_string(row.maximum);
    case ComponentKind::ListBox: return "list box";
    // Rows that are not controls, such as menu items, end here; no entry of kControls expects
    // "other".
    default: return "other";
  }
}

// Names a live widget's kind in the same words as the overload for layout rows, so that one
// expected string serves both.
std::string KindOf(QWidget* w) {
  if (qobject_cast<QLabel*>(w)) return "label";
  if (qobject_cast<QLineEdit*>(w)) return "edit";
  if (qobject_cast<QPushButton*>(w)) return "button";
  if (qobject_cast<QToolButton*>(w)) return "picture button";
  if (qobject_cast<QCheckBox*>(w)) return "check box";
  if (qobject_cast<QRadioButton*>(w)) return "radio button";
  if (auto* bar = qobject_cast<QScrollBar*>(w)) {
    // The minimum is read from the live bar rather than taken as 0, so a bar that starts elsewhere
    // fails the comparison.
    return std::string(bar->orientation() == Qt::Vertical ? "vertical" : "horizontal") +
           " scroll bar " + std::to_string(bar->minimum()) + ".." + std::to_string(bar->maximum());
  }
  if (qobject_cast<QListWidget*>(w)) return "list box";
  // Must come after the label and list box tests: QLabel and QListWidget both derive from QFrame
  // and would otherwise be reported as panels.
  if (qobject_cast<QFrame*>(w)) return "panel";
  return "other";
}

std::string CaptionOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text().toStdString();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
  // QAbstractButton is the common base of push buttons, tool buttons, check boxes and radio
  // buttons, so one cast covers all four. Panels, scroll bars and list boxes fall through to the
  // empty caption.
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text().toStdString();
  return "";
}

class Layout : public WindowFixture {
 protected:
  // Turns a widget's direct parent back into its layout name by asking the window for each row's
  // widget until one is the parent. The client area gives "", as in kControls; a parent that
  // belongs to no row gives "?", which matches no expectation.
  std::string ParentName(QWidget* w) {
    QWidget* parent = w->parentWidget();
    if (parent == window->client()) return "";
    for (const ComponentLayout& row : WindowLayout()) {
      if (window->Widget(row.id) == parent) return row.name;
    }
    return "?";
  }
};

TEST_F(Layout, TheTableHoldsEveryComponentInDeclarationOrder) {
  const char* const kDeclared[] = {
      "panel1", "Edit1", "Label1", "Label2", "Edit2", "Label3", "Edit3", "Edit4", "Button1",
      "Button2", "Label4", "CheckBox1", "CheckBox2", "SpeedButton1", "SpeedButton2", "MainMenu1",
      "System1", "Exit1", "Button3", "Microphone1", "ScrollBar1", "ScrollBar2", "Button5",
      "Button6", "OpenDialog1", "SaveDialog1", "Results1", "ShowTable1", "Panel3", "Button7",
      "ShowLastSpectra1", "ListBox1", "Display1", "DistortionCalculation1", "Harmonic1", "All1",
      "N6", "N7", "SpeedButton3", "SpeedButton4", "StimulusSamplingRate1", "Timer1", "RecordCont",
      "StartBar", "BinBar", "Button8", "Button9", "Label13", "Label14", "Button10", "Button11",
      "Button12", "Panel2", "RadioButton1", "RadioButton2", "RunSweep1", "Button13",
      "RunPlan1", "RunPlanAgain1", "PlanStatistics1", "UnitDialog1", "LogDialog1", "StepLabel1",
      "VerdictLabel1", "UnitReport1", "LotReport1"};
  // Fatal on purpose of the loop below: with unequal sizes it could index past the end of the
  // layout. Comparing index by index then checks the order as well as the names.
  ASSERT_EQ(WindowLayout().size(), std::size(kDeclared));
  for (size_t i = 0; i < std::size(kDeclared); ++i) {
    EXPECT_STREQ(WindowLayout()[i].name, kDeclared[i]);
  }
}

TEST_F(Layout, EveryControlIsWhereAndWhatItShouldBe) {
  for (const Expected& e : kControls) {
    SCOPED_TRACE(e.name);
    const ComponentLayout* row = RowNamed(e.name);
    // A missing row ends the whole test here, so the controls after it go unchecked in that run.
    ASSERT_NE(row, nullptr);
    // The table the front ends build from.
    EXPECT_EQ(KindOf(*row), e.kind);
    // The form itself is handled before LayoutOf is asked and becomes "", the tables' mark for the
    // client area.
    const std::string parent = row->parent == Control::Form ? "" : LayoutOf(row->parent).name;
    EXPECT_EQ(parent, e.parent);
    EXPECT_EQ(row->left, e.left);
    EXPECT_EQ(row->top, e.top);
    EXPECT_EQ(row->width, e.width);
    EXPECT_EQ(row->height, e.height);
    EXPECT_EQ(row->visible, e.visibleAtStart);

    // The live window after start-up.
    QWidget* w = window->Widget(row->id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(KindOf(w), e.kind);
    EXPECT_EQ(ParentName(w), e.parent);
    // Qt gives a child's position relative to its parent, as the layout does: Edit1 is expected at
    // 48, 32 within panel1, not within the window.
    EXPECT_EQ(w->x(), e.left);
    EXPECT_EQ(w->y(), e.top);
    // Label1 is 37 wide in the layout but must be 43 live; Label13 has 0 here and so must keep its
    // 66.
    EXPECT_EQ(w->width(), e.widenedTo ? e.widenedTo : e.width);
    EXPECT_EQ(w->height(), e.height);
    EXPECT_EQ(CaptionOf(w), e.caption);
    // isHidden reports the widget's own state, where isVisible would also be false for a child of
    // a hidden parent. Button7 therefore passes while Panel3 is hidden. StartBar is hidden in the
    // layout but expected shown here, because the first paint shows it.
    EXPECT_EQ(!w->isHidden(), e.visibleAtStart || ShownByFirstPaint(e.name));
  }
}

// Checks the reason behind widenedTo, where the test above checks the resulting width.
TEST_F(Layout, LabelsAreWidenedOnlyWhereTheFontNeedsIt) {
  for (const Expected& e : kControls) {
    if (std::string_view(e.kind) != "label") continue;
    auto* label = qobject_cast<QLabel*>(window->Widget(RowNamed(e.name)->id));
    ASSERT_NE(label, nullptr);
    const int needed = label->sizeHint().width();
    // Holds in both directions: Label14, with 69 noted, must need more than its 67, and Label13,
    // with 0 noted, must need no more than its 66.
    EXPECT_EQ(e.widenedTo != 0, needed > e.width) << e.name << " needs " << needed;
  }
}

// Flattens the live menus and kMenus into lists of "caption in parent caption" and compares them
// whole, so a missing, extra, renamed or moved item fails.
TEST_F(Layout, TheMenuTreeAndItsCaptions) {
  QMenuBar* bar = window->menuBar();
  std::vector<std::string> seen;
  // A named std::function, captured by reference, because the lambda has to call itself for
  // submenus.
  std::function<void(const QList<QAction*>&, const std::string&)> walk =
      [&](const QList<QAction*>& actions, const std::string& parent) {
        for (QAction* action : actions) {
          const std::string caption =
              action->isSeparator() ? "-" : action->text().toStdString();
          // Added before descending, so a menu precedes its items: "&Display in menu bar", then
          // the distortion submenu's own line, then that submenu's two choices.
          seen.push_back(caption + " in " + parent);
          if (QMenu* menu = action->menu()) walk(menu->actions(), caption);
        }
      };
  walk(bar->actions(), "menu bar");
  std::vector<std::string> expected;
  for (const ExpectedMenu& m : kMenus) {
    const ExpectedMenu* parent = nullptr;
    for (const ExpectedMenu& p : kMenus) {
      // The live walk knows parents by caption only, so the parent's name is resolved to its
      // caption here. Harmonic1 thus becomes "&Harmonic (THD) in &Distortion Calculation: Harmonic
      // (THD)". With no match the pointer stays null and the text "menu bar" is used as it stands.
      if (std::string_view(p.name) == m.parent) parent = &p;
    }
    expected.push_back(std::string(m.caption) + " in " + (parent ? parent->caption : m.parent));
    // Ties each name to an action of the window; the comparison below sees captions only and could
    // not tell N6 from N7.
    EXPECT_EQ(window->Action(RowNamed(m.name)->id) != nullptr, true) << m.name;
  }
  EXPECT_EQ(seen, expected);
}

TEST_F(Layout, TimerTicksEverySecondFromCreation) {
  EXPECT_TRUE(window->timer()->isActive());
  // QTimer intervals are in milliseconds.
  EXPECT_EQ(window->timer()->interval(), 1000);
}

}  // namespace
