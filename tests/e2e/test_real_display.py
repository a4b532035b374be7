"""What only a real X server shows: presses on labels and panels that must
not reach the plot, an uncovered window that must be drawn anew, message
boxes that must not read their text as markup, Alt+S with the result panel
shown, and a file dialog that leaves nothing on the screen."""
import os
import unittest

import numpy as np

import driver
from driver import (LATCH_BOX, RECORD_BUTTON, RESULT_PANEL_OK, SPECTRUM_ZOOM_IN, SPECTRUM_ZOOM_OUT,
                    START_FREQ_LABEL, VERSION_BUTTON)

# The spectrum band: readouts, plot, scales and the cursor readout, left of
# the zoom buttons (whose look depends on focus and hover).
SPECTRUM_BAND = (slice(0, 168), slice(0, 505))
# The two readout lines above the plot.
READOUT_LINES = (slice(0, 40), slice(0, 505))
# The time plot, which no scenario here changes after its recording.
TIME_PLOT = (slice(190, 291), slice(10, 431))
# The result panel's left margin, left of its list.
PANEL_MARGIN_DRAG = ((22, 100), (35, 100))


def differs(a, b):
    return a.shape != b.shape or not np.array_equal(a, b)


def text_line_width(picture):
    """Width of the first line of dark text from the top of a message box
    (its text; the button lies below), 0 for none."""
    dark = np.all(picture < 100, axis=2)
    rows = np.flatnonzero(dark.any(axis=1))
    if len(rows) == 0:
        return 0
    last = rows[0]
    while last + 1 in rows:
        last += 1
    columns = np.flatnonzero(dark[rows[0]:last + 1].any(axis=0))
    return columns[-1] + 1 - columns[0]


class RealDisplay(driver.ProgramTestCase):

    def record(self, program):
        """Clicks "Record" and returns the picture with the new recording."""
        before = program.settled()
        mark = program.mark()
        program.click(*RECORD_BUTTON)
        program.wait_calls(3, since=mark)
        return program.wait_picture(lambda p: differs(p[SPECTRUM_BAND], before[SPECTRUM_BAND]),
                                    "the recording drawn")

    def test_AClickOnTheStartFreqLabelLeavesTheCursorWhereItWas(self):
        program = self.start()
        recorded = self.record(program)
        program.click(*SPECTRUM_ZOOM_IN)
        zoomed = program.wait_picture(lambda p: differs(p[SPECTRUM_BAND], recorded[SPECTRUM_BAND]),
                                      "the plot zoomed in")
        program.save(zoomed, "zoomed")
        program.click(*SPECTRUM_ZOOM_OUT)
        program.wait_picture(lambda p: not differs(p[SPECTRUM_BAND], recorded[SPECTRUM_BAND]),
                             "the plot back at zoom 1")
        mark = program.mark()
        program.click(*START_FREQ_LABEL)
        # "+" again: once its zoom shows, the label's click has been handled.
        program.click(*SPECTRUM_ZOOM_IN)
        after = program.wait_picture(lambda p: differs(p[SPECTRUM_BAND], recorded[SPECTRUM_BAND]),
                                     "the plot zoomed in")
        program.save(after, "label-clicked-then-zoomed")
        self.assertFalse(differs(after[SPECTRUM_BAND], zoomed[SPECTRUM_BAND]),
                         "the click on the label moved the cursor")
        self.assertEqual(program.calls(mark), [])

    def test_ADragInTheResultPanelMarginLeavesTheSpectrumAsItWas(self):
        program = self.start()
        recorded = self.record(program)
        program.save(recorded, "recorded")
        mark = program.mark()
        program.menu("r", "f")  # Results > Show Last FFT Table
        table = program.wait_picture(lambda p: differs(p[SPECTRUM_BAND], recorded[SPECTRUM_BAND]),
                                     "the result panel shown")
        program.save(table, "table")
        program.drag(*PANEL_MARGIN_DRAG)
        program.click(*RESULT_PANEL_OK)
        closed = program.wait_picture(lambda p: differs(p[SPECTRUM_BAND], table[SPECTRUM_BAND]),
                                      "the result panel hidden")
        program.save(closed, "after-ok")
        self.assertFalse(differs(closed[SPECTRUM_BAND], recorded[SPECTRUM_BAND]),
                         "the drag in the panel's margin zoomed or moved the spectrum")
        self.assertEqual(program.calls(mark), [])

    def test_UncoveringTheWindowShowsTheReadoutOfTheDistortionModeChosenMeanwhile(self):
        program = self.start()
        program.click(*LATCH_BOX[1])
        program.wait_tail(driver.output_push(level1=0))
        harmonic = self.record(program)
        program.save(harmonic, "thd")
        mark = program.mark()
        program.menu("d", "d", "t")  # Display > Distortion Calculation > Total (TDC)
        menu_closed = program.settled()
        program.save(menu_closed, "menu-closed")

        x, y, width, height = self.server.geometry(program.window)
        cover = self.server.cover(x - 20, y - 20, width + 40, height + 40)
        try:
            covered = program.wait_picture(lambda p: differs(p[TIME_PLOT], menu_closed[TIME_PLOT]),
                                           "the window covered")
            program.save(covered, "covered")
        finally:
            cover.terminate()
            cover.wait()
        uncovered = program.wait_picture(lambda p: not differs(p[TIME_PLOT], harmonic[TIME_PLOT]),
                                         "the window uncovered")
        program.save(uncovered, "uncovered")

        # The readout as the program draws it in TDC mode, from a repaint the
        # program does itself ("+" zooms the plot, not the readouts).
        program.click(*SPECTRUM_ZOOM_IN)
        total = program.wait_picture(lambda p: differs(p[SPECTRUM_BAND], uncovered[SPECTRUM_BAND]),
                                     "the plot zoomed in")
        program.save(total, "tdc")
        self.assertTrue(differs(total[READOUT_LINES], harmonic[READOUT_LINES]),
                        "the TDC and the THD readouts look alike: the scenario shows nothing")
        self.assertFalse(differs(uncovered[READOUT_LINES], total[READOUT_LINES]),
                         "the uncovered window does not show the TDC readout")
        self.assertEqual(program.calls(mark), [])

    def test_AVersionTextWithMarkupIsShownAsPlainText(self):
        # A failing recording gives a message box of one known line to
        # compare with.
        program = self.start({"version": "<b>KV</b> &amp; 2.00<br>build 7", "record_byte_count": 0})
        error_box = self.show_message_box(program, RECORD_BUTTON, "error-box")
        version_box = self.show_message_box(program, VERSION_BUTTON, "version-box")
        self.assertEqual(version_box.shape[0], error_box.shape[0],
                         "the version box is not as high as a box of one line")
        self.assertGreater(text_line_width(version_box), text_line_width(error_box),
                           "the version text's first line is shorter than its 31 characters as typed")

    def show_message_box(self, program, button, label):
        """Clicks the button, captures the message box it opens, closes it
        with Return and returns the picture."""
        program.focus()
        program.click(*button)
        box = driver.wait_until(lambda: program.dialogs(), "a message box")[0]
        picture = program.wait_picture(lambda p: text_line_width(p) > 0 and p.mean() > 128,
                                       "the message box drawn", window=box)
        program.save(picture, label)
        self.server.tool("xdotool", "windowfocus", "--sync", box)
        self.server.keys("Return")
        driver.wait_until(lambda: not program.dialogs(), "the message box closed")
        return picture

    def test_AltSOpensTheSettingsMenuAtOnceWhileTheTableIsShown(self):
        program = self.start()
        recorded = self.record(program)
        program.menu("r", "f")  # Results > Show Last FFT Table
        program.wait_picture(lambda p: differs(p[SPECTRUM_BAND], recorded[SPECTRUM_BAND]),
                             "the result panel shown")
        program.focus()
        self.server.keys("alt+s")
        try:
            popup = driver.wait_until(program.popups, "a menu opened by one Alt+S", timeout=10)[0]
        except driver.DriverError:
            program.save(program.settled(), "no-menu")
            raise
        program.save(self.server.capture(popup), "settings-menu")
        menu_x = self.server.geometry(popup)[0]
        window_x = self.server.geometry(program.window)[0]
        self.assertLess(menu_x - window_x, 30, "the menu that opened is not the first one, Settings")
        self.server.keys("Escape")
        driver.wait_until(lambda: not program.popups(), "the menu closed")

    def test_TheOpenPlanDialogLeavesNoCompletionListOnTheScreen(self):
        program = self.start()
        plan = os.path.join(program.dir, "quick.plan")
        with open(plan, "w") as f:
            f.write("plan: Quick\nstep: One\n  chn1: 1000 Hz, 80 dB, on\n  chn2: off\n  record: mic1\n"
                    "  expect peak frequency: 990 to 1010 Hz\n")
        before = set(self.server.top_level_windows())
        program.menu("r", "p")  # Results > Run Test Plan...
        dialog = driver.wait_until(program.dialogs, "the Open Test Plan dialog")[0]
        self.server.tool("xdotool", "windowfocus", "--sync", dialog)
        self.server.type_text(plan)
        # The file name's completion list, a window of its own.
        completion = driver.wait_until(lambda: set(self.server.top_level_windows()) - before - {dialog},
                                       "the completion list on the screen")
        program.settled(window=completion.pop())
        program.save(self.server.screen(), "completion-list")
        mark = program.mark()
        self.server.keys("Return")
        driver.wait_until(lambda: dialog not in program.dialogs(), "the dialog closed")
        # The unit's serial number, then the plan runs.
        serial = driver.wait_until(program.dialogs, "the serial number's dialog")[0]
        self.server.tool("xdotool", "windowfocus", "--sync", serial)
        self.server.type_text("SN-1")
        self.server.keys("Return")
        driver.wait_until(lambda: not program.dialogs(), "the serial number's dialog closed")
        # The plan ran its recording and shows its results.
        driver.wait_until(lambda: "KV_GetIntArray count=8000" in program.calls(mark), "the plan's recording")
        results = program.settled()
        program.save(self.server.screen(), "plan-results")
        self.assertEqual(set(self.server.top_level_windows()), before,
                         "a window of the dialog is still on the screen")
        # The next click reaches the window: "OK" closes the result panel.
        program.click(*RESULT_PANEL_OK)
        closed = program.wait_picture(lambda p: differs(p[SPECTRUM_BAND], results[SPECTRUM_BAND]),
                                      "the result panel closed by the first click on OK")
        program.save(closed, "after-ok")


if __name__ == "__main__":
    unittest.main()
