"""Drives the built program on a real X server, as an operator would.

The program runs on its own Xvfb server (no window manager), from a fresh
directory that holds the simulated module's calibration file, so that the
module writes every device call to a log this driver reads. Input is real X
input generated through XTEST (xdotool); pictures are read back with xwd.

Environment:
  KESVO_E2E_PROGRAM      the program to start (default: build/default/bin/KesvoTest)
  KESVO_E2E_SCREENSHOTS  directory for the PNG pictures the scenarios save
"""
import os
import re
import select
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

try:
    import numpy as np
except ImportError as missing:
    raise ImportError("the end-to-end tests need numpy (Debian package python3-numpy): run bash scripts/setup "
                      "and use /usr/bin/python3") from missing

TITLE = "Kestrova Test Module 2.00"
CLIENT_WIDTH = 565
CLIENT_HEIGHT = 507
CALIBRATION_FILE = "Sample020_CalibrationModule.OUT"
PLOT_FRAME_RED = (255, 0, 0)
TOOLS = ("Xvfb", "xdotool", "xwd", "xwininfo", "xprop", "xlogo")
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# How long a wait for something the program must do may last before the
# scenario fails. Generous: the machine may be busy building.
PATIENCE = 20.0


class DriverError(AssertionError):
    pass


def require_tools():
    """Fails (never skips) when a tool the suite needs is missing."""
    missing = [tool for tool in TOOLS if shutil.which(tool) is None]
    if missing:
        raise DriverError(
            "the end-to-end tests need " + ", ".join(missing) +
            " (Debian packages xvfb, xdotool, x11-apps, x11-utils): run bash scripts/setup")


def program_path():
    path = os.environ.get("KESVO_E2E_PROGRAM") or os.path.join(ROOT, "build", "default", "bin", "KesvoTest")
    if not os.access(path, os.X_OK):
        raise DriverError(f"no program to test at {path} (set KESVO_E2E_PROGRAM or build the default preset)")
    return path


def wait_until(condition, what, timeout=PATIENCE, interval=0.03):
    """Polls condition() until it returns something true (a picture counts
    as true) and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value is not None if isinstance(value, np.ndarray) else value:
            return value
        if time.monotonic() > deadline:
            raise DriverError("gave up waiting: " + (what() if callable(what) else what))
        time.sleep(interval)


# ------------------------------------------------------------------ pictures

def decode_xwd(data):
    """An xwd dump (Z format, 32 or 24 bits a pixel) as an RGB uint8 array (h, w, 3)."""
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    colours = fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise DriverError(f"xwd dump in format {pixmap_format} with {bits_per_pixel} bits a pixel")
    start = header_size + 12 * colours
    if bits_per_pixel == 32:
        words = np.frombuffer(data, dtype=">u4" if byte_order else "<u4",
                              count=height * bytes_per_line // 4, offset=start)
        pixels = words.reshape(height, bytes_per_line // 4)[:, :width]
    else:
        rows = np.frombuffer(data, np.uint8, count=height * bytes_per_line, offset=start)
        triples = rows.reshape(height, bytes_per_line)[:, :width * 3].reshape(height, width, 3).astype(np.uint32)
        first, last = (triples[..., 0], triples[..., 2]) if byte_order else (triples[..., 2], triples[..., 0])
        pixels = first << 16 | triples[..., 1] << 8 | last
    planes = []
    for mask in masks:
        shift = (mask & -mask).bit_length() - 1
        planes.append(((pixels & mask) >> shift) * 255 // (mask >> shift))
    return np.stack(planes, axis=-1).astype(np.uint8)


def save_png(path, rgb):
    """Writes an RGB uint8 array as a PNG file (no imaging library needed)."""
    height, width, _ = rgb.shape
    rows = np.hstack([np.zeros((height, 1), np.uint8), rgb.reshape(height, width * 3)])

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(rows.tobytes(), 6)))
        out.write(chunk(b"IEND", b""))


def screenshot_dir():
    path = os.environ.get("KESVO_E2E_SCREENSHOTS") or os.path.join(tempfile.gettempdir(), "kesvo-e2e-screenshots")
    os.makedirs(path, exist_ok=True)
    return path


# ------------------------------------------------------------------ X server

class XServer:
    """An Xvfb server on a display it chooses itself (-displayfd), so that
    several suites can run side by side."""

    def __init__(self):
        require_tools()
        reader, writer = os.pipe()
        self._log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writer), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(writer,), stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log)
        os.close(writer)
        number = b""
        deadline = time.monotonic() + PATIENCE
        try:
            while not number.endswith(b"\n"):
                if self.process.poll() is not None or time.monotonic() > deadline:
                    raise DriverError("Xvfb did not start: " + self._server_log())
                if select.select([reader], [], [], 0.1)[0]:
                    piece = os.read(reader, 32)
                    if not piece:
                        raise DriverError("Xvfb did not report its display: " + self._server_log())
                    number += piece
        finally:
            os.close(reader)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)

    def _server_log(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace")[-2000:]

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self._log.close()

    def tool(self, *args, check=True):
        """Runs an X client against this server and returns its output."""
        done = subprocess.run([str(a) for a in args], env=self.env, capture_output=True, text=True,
                              timeout=PATIENCE)
        if check and done.returncode != 0:
            raise DriverError(f"{' '.join(map(str, args))} failed: {done.stderr.strip()}")
        return done.stdout

    # input through XTEST ---------------------------------------------------

    def pointer(self):
        found = dict(line.split("=", 1) for line in self.tool("xdotool", "getmouselocation", "--shell").split())
        return int(found["X"]), int(found["Y"])

    def move_pointer(self, x, y):
        # Moves and then waits until the server has the pointer there
        # ("mousemove --sync" would wait forever when it is there already).
        if self.pointer() != (x, y):
            self.tool("xdotool", "mousemove", x, y)
            wait_until(lambda: self.pointer() == (x, y), f"pointer at {x},{y}")

    def button_down(self, button):
        self.tool("xdotool", "mousedown", button)

    def button_up(self, button):
        self.tool("xdotool", "mouseup", button)

    def keys(self, *names):
        self.tool("xdotool", "key", "--delay", 40, *names)

    def type_text(self, text):
        self.tool("xdotool", "type", "--delay", 40, "--", text)

    # windows ----------------------------------------------------------------

    def top_level_windows(self):
        """Ids of the mapped windows directly under the root."""
        listing = self.tool("xwininfo", "-root", "-children")
        ids = [int(m.group(1), 16) for m in re.finditer(r"^\s+(0x[0-9a-f]+) ", listing, re.M)]
        return [w for w in ids if "IsViewable" in self.tool("xwininfo", "-id", w, check=False)]

    def geometry(self, window):
        info = self.tool("xwininfo", "-id", window)
        value = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
        return (value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"))

    def window_types(self, window):
        return self.tool("xprop", "-id", window, "_NET_WM_WINDOW_TYPE", check=False)

    def window_name(self, window):
        return self.tool("xdotool", "getwindowname", window, check=False).strip()

    def capture(self, window):
        """The window's pixels as the screen shows them, RGB (h, w, 3)."""
        dump = subprocess.run(["xwd", "-id", str(window), "-silent"], env=self.env, capture_output=True,
                              timeout=PATIENCE)
        if dump.returncode != 0:
            raise DriverError("xwd failed: " + dump.stderr.decode(errors="replace"))
        return decode_xwd(dump.stdout)

    def screen(self):
        """The whole screen's pixels, RGB (h, w, 3): the program's windows
        and whatever else lies on the screen."""
        root = re.search(r"Window id: (0x[0-9a-f]+)", self.tool("xwininfo", "-root")).group(1)
        return self.capture(int(root, 16))

    def cover(self, x, y, width, height):
        """Maps another program's window over the given screen rectangle;
        returns the process (stop it to uncover)."""
        cover = subprocess.Popen(["xlogo", "-geometry", f"{width}x{height}+{x}+{y}"], env=self.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: any(self.window_name(w) == "xlogo" for w in self.top_level_windows()),
                   "the covering window on the screen")
        return cover


# ------------------------------------------------------------------ program

def call_text(line):
    """A logged device call as the program made it: name, arguments and
    payload, without what the module answered."""
    return line.split(" -> ")[0]


def amplitude_bytes(level_db):
    """The payload bytes of one channel's amplitude: a single-precision
    float, little-endian, 10^((level - 90) / 20) with the level capped at 90;
    0 for a channel that is off (None)."""
    value = 0.0 if level_db is None else 10.0 ** ((min(level_db, 90) - 90) / 20.0)
    return " ".join(f"{b:02X}" for b in struct.pack("<f", value))


def output_push(level1=None, level2=None):
    """The calls that send the output state: channel amplitudes (None for a
    channel that is off), the start of function 101, its result query and
    the fetch of its two words."""
    return [f"KV_PutByteArray count=8 bytes={amplitude_bytes(level1)} {amplitude_bytes(level2)}",
            "KV_DSPFuncTx function=101 length=8",
            "KV_DSPFuncRx function=101",
            "KV_GetIntArray count=2"]


def frequency_command(channel, hertz):
    payload = " ".join(f"{b:02X}" for b in struct.pack("<I", hertz))
    return [f"KV_PutByteArray count=4 bytes={payload}", f"KV_DSPFuncTx function={110 + channel} length=4"]


def recording(microphone=1):
    """The calls of one recording: the block requested from the microphone,
    its byte count, the fetch of its 8000 words."""
    function = 200 + microphone
    return [f"KV_DSPFuncTx function={function} length=0", f"KV_DSPFuncRx function={function}",
            "KV_GetIntArray count=8000"]


# The device traffic of keyboard_measurement: "1000" typed over the selected
# "1000" ("1", "10" and "100" lie below the lowest frequency), "80" over the
# intensity's "0" (two output pushes, the channel not yet latched), the latch,
# the recording. Showing, saving and closing the table send nothing.
KEYBOARD_MEASUREMENT_TRAFFIC = (frequency_command(1, 1000) + output_push() * 3 + output_push(level1=80) +
                                recording(1))


def keyboard_measurement(program, table, patience=PATIENCE, typed=None):
    """An operator's measurement with the keyboard alone, from the window as
    it opens (the focus on channel 1's frequency): channel 1 at 1000 Hz and
    80 dB, latched, a recording, the FFT table shown, saved as `table` (a
    name in the program's directory; the save dialog gets `typed`, by
    default the name itself) and closed. Returns the device calls it
    caused."""
    server = program.server
    mark = program.mark()
    program.focus()

    def new_window(before, what):
        return wait_until(lambda: set(server.top_level_windows()) - before, what, patience).pop()

    def keys(*names):
        for name in names:
            server.keys(name)

    server.type_text("1000")
    keys(*["Tab"] * 4)  # channel 2's frequency, the two "fn" buttons, channel 1's intensity
    server.type_text("80")
    keys(*["Tab"] * 6)  # channel 2's intensity, the two level bars, the two "Output" buttons, the latch
    keys("space")
    wait_until(lambda: len(program.calls(mark)) >= 2 + 4 * 4, "the latch's output push", patience)
    keys(*["Tab"] * 3)  # channel 2's latch, "Record Continuously", "Record"
    keys("space")
    wait_until(lambda: program.calls(mark)[-3:] == recording(1), "the recording", patience)
    shown = program.settled()
    program.save(shown, "keyboard-recorded")
    # Results > Show Last FFT Table.
    before = set(server.top_level_windows())
    keys("alt+r")
    new_window(before, "the Results menu")
    keys("f")
    wait_until(lambda: set(server.top_level_windows()) == before, "the menu closed", patience)
    table_shown = program.wait_picture(lambda p: not np.array_equal(p, shown), "the FFT table shown",
                                       timeout=patience)
    program.save(table_shown, "keyboard-table")
    # "Save Table..." by its mnemonic; the name typed into the save dialog.
    keys("alt+t")
    dialog = new_window(before, "the Save Table dialog")
    server.tool("xdotool", "windowfocus", "--sync", dialog)
    server.type_text(typed or table)
    keys("Return")
    wait_until(lambda: set(server.top_level_windows()) == before, "the save dialog closed", patience)
    wait_until(lambda: os.path.exists(os.path.join(program.dir, table)), f"{table} saved", patience)
    # The focus is back on "Save Table...": Shift+Tab to "OK", and Space.
    program.focus()
    keys("shift+Tab", "space")
    plots = (slice(0, 330), slice(0, 505))  # the spectrum and the time plot, under the table while it is shown
    closed = program.wait_picture(lambda p: np.array_equal(p[plots], shown[plots]), "the FFT table closed",
                                  timeout=patience)
    program.save(closed, "keyboard-closed")
    # Nothing goes on by itself: the plots stay for a few timer ticks (with
    # "Record Continuously" ticked they would record, which no key asked).
    until = time.monotonic() + 2.5
    while time.monotonic() < until:
        if not np.array_equal(program.client_picture()[plots], shown[plots]):
            raise DriverError("the plots changed after the table was closed")
        time.sleep(0.1)
    return program.calls(mark)


class Program:
    """The program started as an operator starts it, from a directory of its
    own whose calibration file sets the module up (settings: key -> value)
    and asks it to log every call."""

    def __init__(self, server, settings=None, name="program"):
        self.server = server
        self.name = name
        self.dir = tempfile.mkdtemp(prefix="kesvo-e2e-")
        self.log_path = os.path.join(self.dir, "calls.log")
        lines = [f"{key} = {value}" for key, value in (settings or {}).items()]
        lines.append(f"log = {self.log_path}")
        with open(os.path.join(self.dir, CALIBRATION_FILE), "w") as f:
            f.write("\n".join(lines) + "\n")
        env = dict(server.env, QT_QPA_PLATFORM="xcb")
        env.pop("KESVO_UNATTENDED", None)
        self._stdout = open(os.path.join(self.dir, "stdout.txt"), "wb")
        self._stderr = open(os.path.join(self.dir, "stderr.txt"), "wb")
        self.process = subprocess.Popen([program_path()], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                                        stdout=self._stdout, stderr=self._stderr)
        try:
            self.window = wait_until(self._main_window, "the main window on the screen")
            self.server.tool("xdotool", "windowfocus", "--sync", self.window)
        except BaseException:
            self.stop(keep_files=True)
            raise

    def _main_window(self):
        if self.process.poll() is not None:
            raise DriverError(f"the program ended with status {self.process.returncode}: {self.stderr()}")
        found = self.server.tool("xdotool", "search", "--onlyvisible", "--pid", self.process.pid,
                                 "--name", "^" + re.escape(TITLE) + "$", check=False).split()
        return int(found[0]) if found else None

    def stderr(self):
        with open(os.path.join(self.dir, "stderr.txt"), errors="replace") as f:
            return f.read()[-2000:]

    def stop(self, keep_files=False):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self._stdout.close()
        self._stderr.close()
        if not keep_files:
            shutil.rmtree(self.dir, ignore_errors=True)

    # device traffic ---------------------------------------------------------

    def log_lines(self):
        try:
            with open(self.log_path) as f:
                return [line.rstrip("\n") for line in f if line.endswith("\n")]
        except FileNotFoundError:
            return []

    def calls(self, since=0):
        return [call_text(line) for line in self.log_lines()[since:]]

    def mark(self):
        return len(self.log_lines())

    def wait_calls(self, count, since=0):
        """Waits until at least `count` calls have been logged after `since`
        and returns them all."""
        wait_until(lambda: len(self.log_lines()) - since >= count,
                   lambda: f"{count} device calls (have {self.calls(since)})")
        return self.calls(since)

    def wait_tail(self, calls):
        """Waits until the last calls logged are `calls`."""
        wait_until(lambda: self.calls()[-len(calls):] == calls,
                   lambda: f"the calls {calls} (the log ends {self.calls()[-len(calls):]})")

    def wait_started(self):
        """Waits for the start-up traffic (initialisation and the first
        output push) and the first complete picture."""
        self.wait_calls(5)
        self.wait_picture(lambda p: tuple(p[40, 10]) == PLOT_FRAME_RED, "the plot's frame drawn")

    # the window -------------------------------------------------------------

    def client_origin(self):
        """Screen position of the client area: the window less the menu bar
        above it."""
        x, y, width, height = self.server.geometry(self.window)
        return x, y + height - CLIENT_HEIGHT

    def to_screen(self, cx, cy):
        ox, oy = self.client_origin()
        return ox + cx, oy + cy

    def focus(self):
        self.server.tool("xdotool", "windowfocus", "--sync", self.window)

    def click(self, cx, cy, button=1):
        self.server.move_pointer(*self.to_screen(cx, cy))
        self.server.button_down(button)
        self.server.button_up(button)

    def press(self, cx, cy, button=1):
        self.server.move_pointer(*self.to_screen(cx, cy))
        self.server.button_down(button)

    def release(self, cx, cy, button=1):
        self.server.move_pointer(*self.to_screen(cx, cy))
        self.server.button_up(button)

    def drag(self, start, end, button=1):
        self.press(*start, button=button)
        self.release(*end, button=button)

    def type_into(self, cx, cy, text):
        """Clicks an edit, selects its text and types over it."""
        self.focus()
        self.click(cx, cy)
        self.server.keys("ctrl+a")
        self.server.type_text(text)

    def menu(self, *letters):
        """Opens a menu bar item with Alt and its letter, then picks items by
        their letters, each once its popup is on the screen."""
        self.focus()
        before = set(self.popups())
        self.server.keys("alt+" + letters[0])
        for letter in letters[1:]:
            wait_until(lambda: set(self.popups()) - before, "a menu popup on the screen")
            before = set(self.popups())
            self.server.keys(letter)
        wait_until(lambda: not self.popups(), "the menus closed")

    def popups(self):
        return [w for w in self.server.top_level_windows()
                if "_NET_WM_WINDOW_TYPE_POPUP_MENU" in self.server.window_types(w)]

    def dialogs(self):
        """Message boxes and other dialogs the program shows."""
        return [w for w in self.server.top_level_windows()
                if "_NET_WM_WINDOW_TYPE_DIALOG" in self.server.window_types(w)]

    def wait_picture(self, condition, what, window=None, timeout=PATIENCE):
        """The settled client area (or another window's picture) once
        condition(picture) holds."""
        def check():
            picture = self.settled(window)
            return picture if condition(picture) else None
        return wait_until(check, what, timeout)

    def client_picture(self):
        """The client area as the screen shows it, RGB (507, 565, 3)."""
        picture = self.server.capture(self.window)
        return picture[picture.shape[0] - CLIENT_HEIGHT:, :CLIENT_WIDTH]

    def settled(self, window=None, quiet=0.25):
        """A picture of the client area (or of another window) once it has
        stopped changing for `quiet` seconds."""
        grab = (lambda: self.client_picture()) if window is None else (lambda: self.server.capture(window))
        last = grab()
        since = time.monotonic()
        deadline = since + PATIENCE
        while time.monotonic() - since < quiet:
            if time.monotonic() > deadline:
                raise DriverError("the picture kept changing")
            time.sleep(0.05)
            now = grab()
            if now.shape != last.shape or not np.array_equal(now, last):
                last, since = now, time.monotonic()
        return last

    def save(self, picture, label):
        path = os.path.join(screenshot_dir(), f"{self.name}-{label}.png")
        save_png(path, picture)
        return path

    def close_by_menu(self):
        """Settings > Exit, then waits for the program to end."""
        self.focus()
        self.server.keys("alt+s")
        wait_until(self.popups, "the Settings menu on the screen")
        self.server.keys("e")
        try:
            return self.process.wait(PATIENCE)
        except subprocess.TimeoutExpired:
            raise DriverError("the program did not end after Settings > Exit")


# Positions in the client area of the controls the scenarios use (centres).
FREQUENCY_EDIT = {1: (88, 388), 2: (88, 420)}
INTENSITY_EDIT = {1: (179, 386), 2: (180, 420)}
OUTPUT_BUTTON = {1: (285, 389), 2: (284, 420)}
LATCH_BOX = {1: (344, 388), 2: (344, 421)}
RECORD_BUTTON = (255, 460)
VERSION_BUTTON = (492, 364)
SPECTRUM_ZOOM_IN = (532, 28)
SPECTRUM_ZOOM_OUT = (532, 76)
RESULT_PANEL_OK = (80, 364)
START_FREQ_LABEL = (20, 168)


class ProgramTestCase(unittest.TestCase):
    """One X server for the test class; each test starts the program anew,
    so that every scenario reads a device log of its own."""

    @classmethod
    def setUpClass(cls):
        cls.server = XServer()

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def start(self, settings=None):
        program = Program(self.server, settings, name=self.id().split(".")[-1])
        self.addCleanup(program.stop)
        program.wait_started()
        return program
