"""The Windows release as an operator gets it: the program started from the
folder of the release zip, on the simulated module beside it, under Wine on
an X server of its own, driven with real X input. The device traffic of
start-up, "Record" and closing comes from the module's call log; the picture
on the screen must be the canvas the window drew for that session, which
CanvasProbe (the same window in-process, on the same module and calibration
file) writes out.

Environment:
  KESVO_E2E_RELEASE_ZIP  the release zip (scripts/package-windows)
  KESVO_E2E_WINE         the command that runs a Windows program, e.g.
                         "sh cmake/wine32-run.sh build/windows-x86/wineprefix-window"
  KESVO_E2E_PROBE        CanvasProbe.exe of the same build
  KESVO_E2E_SCREENSHOTS  directory for the PNG pictures
"""
import os
import shlex
import shutil
import signal
import subprocess
import tempfile
import unittest
import zipfile

import numpy as np

import driver
from driver import RECORD_BUTTON, output_push

SPECTRUM_BAND = (slice(0, 168), slice(0, 505))
# Starting Wine under an emulator takes a while.
STARTUP = 120.0


def environment(name):
    value = os.environ.get(name)
    if not value:
        raise driver.DriverError(f"{name} is not set (CTest sets it in the Windows presets)")
    return value


def read_netpbm(path):
    """A binary PPM (P6) or PGM (P5) file as a uint8 array."""
    with open(path, "rb") as f:
        data = f.read()
    kind, width, height, _, pixels = data.split(maxsplit=4)
    planes = 3 if kind == b"P6" else 1
    return np.frombuffer(pixels, np.uint8).reshape(int(height), int(width), planes)


def unpack_release(into):
    """The release zip's one folder, unpacked into `into`, with the module
    asked to log every call to calls.log there; returns the folder."""
    with zipfile.ZipFile(environment("KESVO_E2E_RELEASE_ZIP")) as archive:
        archive.extractall(into)
        folder = os.path.join(into, archive.namelist()[0].split("/")[0])
    with open(os.path.join(folder, driver.CALIBRATION_FILE), "a") as f:
        f.write("\nlog = calls.log\n")
    return folder


def windows_path(path):
    """A host path as the program names it (Wine's drive Z: is the host's
    root). The scenarios type whole paths into the file dialogs: a dialog
    opens in the folder last used in the prefix, which under the 32-bit
    runner is left behind, empty, by an earlier scenario's run."""
    return "Z:" + path.replace("/", "\\")


def run_windows_program(server, folder, *args):
    wine = shlex.split(environment("KESVO_E2E_WINE"))
    return subprocess.run(wine + list(args), cwd=folder, env=dict(server.env, KESVO_WINE_END="kill"),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=300)


class ReleaseProgram(driver.Program):
    """KesvoTest.exe started in the unpacked release folder."""

    def __init__(self, server, folder):
        self.server = server
        self.name = "release"
        self.dir = folder
        self.log_path = os.path.join(folder, "calls.log")
        self._stdout = open(os.path.join(folder, "stdout.txt"), "wb")
        self._stderr = open(os.path.join(folder, "stderr.txt"), "wb")
        wine = shlex.split(environment("KESVO_E2E_WINE"))
        self.process = subprocess.Popen(wine + [os.path.join(folder, "KesvoTest.exe")], cwd=folder,
                                        env=dict(server.env, KESVO_WINE_END="kill"), stdin=subprocess.DEVNULL,
                                        stdout=self._stdout, stderr=self._stderr, start_new_session=True)
        try:
            self.window = driver.wait_until(self._main_window, "the main window on the screen", STARTUP)
            self.server.tool("xdotool", "windowfocus", "--sync", self.window)
        except BaseException:
            self.stop(keep_files=True)
            raise

    def close(self):
        """Alt+F4, as the operator closes the window; the runner then ends
        the prefix's Wine processes."""
        self.focus()
        self.server.keys("alt+F4")
        try:
            self.process.wait(STARTUP)
        except subprocess.TimeoutExpired:
            raise driver.DriverError("the program did not end after Alt+F4")
        return self.process.returncode

    def stop(self, keep_files=False):
        # A scenario that failed with its program open: the runner's shell,
        # Wine's loader and the program share a process group of their own,
        # and end with it, so that the window cannot cover the next
        # scenario's. Wine's own processes (the prefix's server and services,
        # which under the 32-bit runner keep the run's file system view)
        # are ended by the runner after a program that ends by itself.
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            run_windows_program(self.server, self.dir, "cmd", "/c", "exit")
        super().stop(keep_files)

    # Without a window manager Wine draws the window's frame itself, in the
    # same X window: the client area lies inside a border as wide at the
    # sides as at the bottom.
    def _border(self, width):
        return (width - driver.CLIENT_WIDTH) // 2

    def client_origin(self):
        x, y, width, height = self.server.geometry(self.window)
        border = self._border(width)
        return x + border, y + height - border - driver.CLIENT_HEIGHT

    def client_picture(self):
        picture = self.server.capture(self.window)
        height, width, _ = picture.shape
        border = self._border(width)
        return picture[height - border - driver.CLIENT_HEIGHT:height - border, border:border + driver.CLIENT_WIDTH]

    def _main_window(self):
        # Wine's window belongs to a process of the emulator, not to ours.
        if self.process.poll() is not None:
            raise driver.DriverError(f"the program ended with status {self.process.returncode}: {self.stderr()}")
        found = self.server.tool("xdotool", "search", "--onlyvisible", "--name",
                                 "^" + driver.TITLE.replace(".", "\\.") + "$", check=False).split()
        return int(found[0]) if found else None


class ReleaseFolder(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.server = driver.XServer()
        # Windows of the prefix are not handed to a window manager (there is
        # none, and Wine would wait for one).
        prefix = shlex.split(environment("KESVO_E2E_WINE"))[-1]
        if not os.path.exists(os.path.join(prefix, ".unmanaged-windows")):
            done = run_windows_program(cls.server, os.path.dirname(prefix), "reg", "add",
                                       "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "N", "/f")
            if done.returncode != 0:
                raise driver.DriverError("cannot set up the Wine prefix: " + done.stderr.decode(errors="replace"))
            open(os.path.join(prefix, ".unmanaged-windows"), "w").close()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kesvo-release-")
        self.addCleanup(shutil.rmtree, self.work, ignore_errors=True)

    def test_StartUpRecordAndCloseShowTheCanvasOfTheSameSession(self):
        program = ReleaseProgram(self.server, unpack_release(os.path.join(self.work, "program")))
        self.addCleanup(program.stop, keep_files=True)
        program.wait_calls(5, since=0)
        started = program.wait_picture(lambda p: tuple(p[40, 10]) == driver.PLOT_FRAME_RED, "the plot's frame drawn")
        program.save(started, "started")
        calls = program.calls()
        self.assertTrue(calls[0].startswith("KV_Initialize "), calls)
        path = bytes(int(b, 16) for b in calls[0].split(" path=")[1].split())
        self.assertTrue(path.endswith(b"\\" + driver.CALIBRATION_FILE.encode()), path)
        self.assertEqual(calls[1:], output_push(), "one output push of zeros at start-up")

        mark = program.mark()
        program.click(*RECORD_BUTTON)
        program.wait_calls(3, since=mark)
        recorded = program.wait_picture(lambda p: not np.array_equal(p[SPECTRUM_BAND], started[SPECTRUM_BAND]),
                                        "the recording drawn")
        program.save(recorded, "recorded")

        mark = program.mark()
        self.assertEqual(program.close(), 0, program.stderr())
        # Both outputs are off: closing only closes the module.
        self.assertEqual(program.calls(mark), ["KV_Close"])
        session = program.calls()

        # The same session in-process: the canvas, and where controls cover it.
        probe_folder = unpack_release(os.path.join(self.work, "probe"))
        shutil.copy(environment("KESVO_E2E_PROBE"), probe_folder)
        done = run_windows_program(self.server, probe_folder, os.path.join(probe_folder, "CanvasProbe.exe"),
                                   "canvas.ppm", "covered.pgm")
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        with open(os.path.join(probe_folder, "calls.log")) as log:
            probe_calls = [driver.call_text(line.rstrip("\n")) for line in log]
        self.assertEqual(probe_calls[1:], session[1:], "the probe's session is the operator's")
        canvas = read_netpbm(os.path.join(probe_folder, "canvas.ppm"))
        shown = read_netpbm(os.path.join(probe_folder, "covered.pgm"))[:, :, 0] == 0
        program.save(canvas, "canvas")
        self.assertGreater(shown.mean(), 0.5, "most of the canvas is not under a control")
        differing = np.any(recorded != canvas, axis=2) & shown
        self.assertEqual(int(differing.sum()), 0, "pixels of the screen that differ from the canvas")

    def answer_window(self, program, title, text, label):
        """Waits for the program's window of that title (a dialog), saves its
        picture, types the text into it and presses Return."""
        pattern = "^" + title.replace(".", "\\.") + "$"
        find = lambda: self.server.tool("xdotool", "search", "--onlyvisible", "--name", pattern,
                                        check=False).split()
        box = int(driver.wait_until(find, f"the window {title!r}", STARTUP)[0])
        self.server.tool("xdotool", "windowfocus", "--sync", box)
        # Under emulation a dialog maps its window well before its controls
        # are drawn, and keys typed before its edit exists are lost: the
        # text goes in once no control is left undrawn (black).
        drawn = program.wait_picture(lambda p: np.all(p == 0, axis=2).mean() < 0.05,
                                     f"the window {title!r} drawn", window=box, timeout=STARTUP)
        program.save(drawn, label)
        self.server.type_text(text)
        self.server.keys("Return")
        driver.wait_until(lambda: not find(), f"the window {title!r} closed", STARTUP)

    def test_APlanRunFromTheWindowIsLoggedUnderTheSerialAndShowsItsNames(self):
        folder = unpack_release(os.path.join(self.work, "program"))
        # The sample plan with a step named outside ASCII.
        with open(os.path.join(folder, "plans", "end-of-line.plan"), encoding="utf-8") as f:
            sample = f.read()
        plan = os.path.join(folder, "plans", "eol-unicode.plan")
        with open(plan, "w", encoding="utf-8") as f:
            f.write(sample.replace("step: Mic1 response", "step: Mikrofon 1 \u2013 Frequenzgang gepr\u00fcft"))
        program = ReleaseProgram(self.server, folder)
        self.addCleanup(program.stop, keep_files=True)
        program.wait_calls(5, since=0)
        started = program.wait_picture(lambda p: tuple(p[40, 10]) == driver.PLOT_FRAME_RED, "the plot's frame drawn")
        program.focus()
        self.server.keys("alt+r", "p")  # Results > Run Test Plan...
        self.answer_window(program, "Open Test Plan", windows_path(plan), "open-dialog")
        self.answer_window(program, "Unit Serial Number", "SN-WINE-1", "serial-dialog")
        shown = program.wait_picture(lambda p: p[20:300, 40:450].mean() > 200 and
                                     not np.array_equal(p[SPECTRUM_BAND], started[SPECTRUM_BAND]),
                                     "the result panel shown", timeout=STARTUP)
        program.save(shown, "plan-panel")
        log = driver.wait_until(lambda: [name for name in os.listdir(os.path.join(folder, "plans"))
                                         if name.endswith(".csv")], "the plan's results log")
        with open(os.path.join(folder, "plans", log[0]), encoding="utf-8") as f:
            text = f.read()
        self.assertIn(",SN-WINE-1,End-of-line check,,verdict,", text)
        self.assertIn("Mikrofon 1 \u2013 Frequenzgang gepr\u00fcft", text)
        # The outputs end silent.
        self.assertEqual(program.calls()[-4:], output_push())
        self.assertEqual(program.close(), 0, program.stderr())

    def test_AMeasurementWithTheKeyboardAloneSendsWhatTheKeysAskFor(self):
        # The same keys as on the Qt program (test_device_traffic), the same
        # device traffic.
        program = ReleaseProgram(self.server, unpack_release(os.path.join(self.work, "program")))
        self.addCleanup(program.stop, keep_files=True)
        program.wait_calls(5, since=0)
        program.wait_picture(lambda p: tuple(p[40, 10]) == driver.PLOT_FRAME_RED, "the plot's frame drawn",
                             timeout=STARTUP)
        calls = driver.keyboard_measurement(program, "fft.csv", patience=STARTUP,
                                            typed=windows_path(os.path.join(program.dir, "fft.csv")))
        self.assertEqual(calls, driver.KEYBOARD_MEASUREMENT_TRAFFIC)
        with open(os.path.join(program.dir, "fft.csv")) as table:
            self.assertGreater(len(table.readlines()), 4000, "the saved FFT table")
        self.assertEqual(program.close(), 0, program.stderr())


if __name__ == "__main__":
    unittest.main()
