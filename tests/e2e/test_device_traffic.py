"""Device traffic of the program under a real X server, read from the
simulated module's call log: start-up, a typed frequency, an "Output" button
held with the right mouse button, and closing with a channel latched."""
import os
import unittest

import numpy as np

import driver
from driver import FREQUENCY_EDIT, LATCH_BOX, OUTPUT_BUTTON, frequency_command, output_push

# The loudspeaker indicator of channel 1 (the lit and the silent picture
# share this place).
SPEAKER_1 = (slice(376, 401), slice(356, 381))


def calibration_path_call(directory):
    path = (os.path.realpath(directory) + "/" + driver.CALIBRATION_FILE).encode()
    return f"KV_Initialize length={len(path)} path=" + " ".join(f"{b:02X}" for b in path)


class DeviceTraffic(driver.ProgramTestCase):

    def test_StartUpHandsTheCalibrationPathToTheModuleThenSwitchesBothOutputsOff(self):
        program = self.start()
        program.save(program.settled(), "started")
        self.assertEqual(program.calls(), [calibration_path_call(program.dir)] + output_push())

    def test_ATypedFrequencySendsOneFrequencyCommandAndThenTheOutputState(self):
        program = self.start()
        mark = program.mark()
        # "2", "20" and "200" lie below the lowest frequency: only "2000" is sent.
        program.type_into(*FREQUENCY_EDIT[1], "2000")
        calls = program.wait_calls(6, since=mark)
        program.save(program.settled(), "typed")
        self.assertEqual(program.calls(mark), frequency_command(1, 2000) + output_push())
        self.assertEqual(sum("function=111" in call for call in calls), 1)

    def test_AMeasurementWithTheKeyboardAloneSendsWhatTheKeysAskFor(self):
        program = self.start()
        calls = driver.keyboard_measurement(program, "fft.csv")
        self.assertEqual(calls, driver.KEYBOARD_MEASUREMENT_TRAFFIC)
        with open(os.path.join(program.dir, "fft.csv")) as table:
            self.assertGreater(len(table.readlines()), 4000, "the saved FFT table")

    def test_OutputHeldWithTheRightButtonSoundsOnlyWhileHeld(self):
        program = self.start()
        silent = program.settled()
        mark = program.mark()
        program.press(*OUTPUT_BUTTON[1], button=3)
        # The press ticks the latch box (whose handler sends the state), then
        # sends the state itself.
        self.assertEqual(program.wait_calls(8, since=mark), output_push(level1=0) * 2)
        held = program.wait_picture(lambda p: not np.array_equal(p[SPEAKER_1], silent[SPEAKER_1]),
                                    "the lit loudspeaker while the button is held")
        program.save(held, "held")
        mark = program.mark()
        program.release(*OUTPUT_BUTTON[1], button=3)
        self.assertEqual(program.wait_calls(8, since=mark), output_push() * 2)
        released = program.wait_picture(lambda p: np.array_equal(p[SPEAKER_1], silent[SPEAKER_1]),
                                        "the silent loudspeaker again after the release")
        program.save(released, "released")

    def test_ClosingWithALatchedChannelSwitchesItsOutputOffBeforeClosingTheModule(self):
        program = self.start()
        mark = program.mark()
        program.click(*LATCH_BOX[1])
        self.assertEqual(program.wait_calls(4, since=mark), output_push(level1=0))
        program.save(program.settled(), "latched")
        mark = program.mark()
        self.assertEqual(program.close_by_menu(), 0)
        self.assertEqual(program.calls(mark), output_push() + ["KV_Close"])


if __name__ == "__main__":
    unittest.main()
