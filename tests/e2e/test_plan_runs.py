"""A test plan run from the window under a real X server: the plan chosen in
the open dialog, the unit's serial number typed into its dialog and Return,
then a real Esc during the sweep. The run stops after the recording in
progress, the outputs are switched off (the module's call log ends with a
silent output push), the results log beside the plan holds the run under the
serial with the verdict ABORTED, and the result panel shows it."""
import os
import time
import unittest

import numpy as np

import driver
from driver import output_push

PLAN = """plan: Window run
step: Mic1 at 1 kHz
  chn1: 1000 Hz, 90 dB, on
  chn2: off
  record: mic1
  expect peak frequency: 990 to 1010 Hz
  expect peak level: 80 to 100 dB SPL
step: Mic1 response
  sweep: chn1, mic1
  expect response: within 3 dB of 1000 Hz
"""

PASSING_PLAN = """plan: Passing run
step: Mic1 at 1 kHz
  chn1: 1000 Hz, 90 dB, on
  chn2: off
  record: mic1
  expect peak frequency: 990 to 1010 Hz
"""

RECORDING = "KV_DSPFuncTx function=201 length=0"
# The result panel's list (client coordinates, inside its frame).
RESULT_LIST = (slice(20, 330), slice(40, 450))
# The verdict banner above it (client coordinates: the panel at 20,8, the
# banner at 16,8 in it, 441 x 48).
BANNER = (slice(16, 64), slice(36, 477))
# Channel 1's intensity scroll bar and latch box, 17 pixels wide.
SCROLL_BAR_1 = (slice(376, 401), slice(216, 233))
LATCH_BOX_1 = (slice(380, 397), slice(336, 353))
INTENSITY_EDIT_2 = (180, 420)


def most_common(picture):
    """The colour most pixels of the picture have, as (r, g, b)."""
    colours, counts = np.unique(picture.reshape(-1, 3), axis=0, return_counts=True)
    return tuple(int(c) for c in colours[counts.argmax()])


class PlanRuns(driver.ProgramTestCase):

    def answer_dialog(self, program, text, label):
        """Waits for a dialog, saves its picture, types the text into it and
        presses Return."""
        box = driver.wait_until(lambda: program.dialogs(), "a dialog")[0]
        self.server.tool("xdotool", "windowfocus", "--sync", box)
        program.save(program.settled(window=box), label)
        self.server.type_text(text)
        self.server.keys("Return")
        driver.wait_until(lambda: box not in program.dialogs(), "the dialog closed")

    def test_EscDuringTheSweepStopsTheRunSilencesTheOutputsAndLogsItAborted(self):
        program = self.start()
        plan = os.path.join(program.dir, "window.plan")
        with open(plan, "w") as f:
            f.write(PLAN)
        before = program.settled()
        program.menu("r", "p")  # Results > Run Test Plan...
        self.answer_dialog(program, plan, "open-dialog")
        self.answer_dialog(program, "SN-E2E-1", "serial-dialog")
        # The sweep's third recording: Esc.
        driver.wait_until(lambda: program.calls().count(RECORDING) >= 1 + 3, "the sweep under way")
        program.focus()
        self.server.keys("Escape")
        shown = program.wait_picture(
            lambda p: not np.array_equal(p[RESULT_LIST], before[RESULT_LIST]) and p[RESULT_LIST].mean() > 200,
            "the result panel shown")
        program.save(shown, "aborted-panel")
        self.assertEqual(most_common(shown[BANNER]), (0xFF, 0xBF, 0x00), "the banner amber")
        program.wait_tail(output_push())
        recordings = program.calls().count(RECORDING)
        self.assertLess(recordings, 1 + 11, "the sweep ran to its end")
        # The plan's results log, beside it.
        logs = driver.wait_until(lambda: [n for n in os.listdir(program.dir) if n.endswith(".csv")],
                                 "the results log beside the plan")
        with open(os.path.join(program.dir, logs[0])) as f:
            log = f.read()
        self.assertIn(",SN-E2E-1,Window run,,verdict,,,,ABORTED,", log)
        # Nothing more reaches the module after the stop.
        mark = program.mark()
        time.sleep(1.0)
        self.assertEqual(program.calls(mark), [])

    def test_APassingRunShowsAGreenBannerAndTabMarksTheScrollBarAndTheLatch(self):
        program = self.start()
        plan = os.path.join(program.dir, "passing.plan")
        with open(plan, "w") as f:
            f.write(PASSING_PLAN)
        before = program.settled()
        program.menu("r", "p")  # Results > Run Test Plan...
        self.answer_dialog(program, plan, "open-dialog")
        self.answer_dialog(program, "SN-E2E-2", "serial-dialog")
        shown = program.wait_picture(lambda p: not np.array_equal(p[BANNER], before[BANNER])
                                     and most_common(p[BANNER]) == (0x00, 0x80, 0x00), "the green banner")
        program.save(shown, "pass-panel")
        # White letters at least 23 rows high (the capitals of a 32-pixel font).
        letters = (shown[BANNER] > 200).all(axis=2).any(axis=1).sum()
        self.assertGreaterEqual(letters, 23)
        # The panel closed (it covers the top of the channel panel), then Tab
        # from channel 2's intensity edit to the scroll bar, then on to
        # the latch box (past channel 2's bar and both "Output" buttons): each
        # shows that it holds the focus.
        program.click(*driver.RESULT_PANEL_OK)
        program.click(*INTENSITY_EDIT_2)
        unfocused = program.settled()
        self.server.keys("Tab")
        bar = program.settled()
        self.assertFalse(np.array_equal(bar[SCROLL_BAR_1], unfocused[SCROLL_BAR_1]), "no mark on the scroll bar")
        program.save(bar, "scroll-bar-focused")
        self.server.keys("Tab", "Tab", "Tab", "Tab")
        box = program.settled()
        self.assertFalse(np.array_equal(box[LATCH_BOX_1], unfocused[LATCH_BOX_1]), "no mark on the latch box")
        program.save(box, "latch-box-focused")


if __name__ == "__main__":
    unittest.main()
