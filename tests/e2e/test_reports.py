"""The HTML reports as people see them: KesvoPlan writes the unit report of a
failing unit (its response leaves its limits: the simulated microphone rolls
off from 3 kHz) under a hostile serial and step name; headless Chromium
renders it, and the picture and the document are checked as a person would
check them: the banner's colour and word, the shaded limits of the response,
a red point where the response is worst, and the hostile texts shown as text
with nothing run. The lot report of a log is checked by its histogram's bars.

Environment:
  KESVO_E2E_PROGRAM      the window program; KesvoPlan and the simulated
                         module are taken from its folder
  KESVO_E2E_SCREENSHOTS  directory for the rendered pages (PNG)
"""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import numpy as np

import browser

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SERIAL = "<script>alert(1)</script>"
STEP = '"><svg onload=alert(1)>'
PLAN = """plan: End-of-line check
step: Mic1 at 1 kHz
  chn1: 1000 Hz, 90 dB, on
  chn2: off
  record: mic1
  expect peak frequency: 990 to 1010 Hz
  expect tone level at 1000 Hz: 80 to 100 dB SPL
  expect tone level at 3000 Hz: at most 60 dB SPL
step: {step}
  chn1: 90 dB
  sweep: chn1, mic1
  expect response: within 3 dB of 1000 Hz
"""
# Colours of the page's style sheet, as the browser paints them.
BANNER_FAIL = (198, 40, 40)
POINT_OUT = (255, 0, 0)
# The limits' band, #2e9d4a at 22 % over white.
BAND = (209, 233, 215)
FRAME = (68, 68, 68)
BAR = (91, 132, 196)


def program_folder():
    program = os.environ.get("KESVO_E2E_PROGRAM") or os.path.join(ROOT, "build", "default", "bin", "KesvoTest")
    return os.path.dirname(program)


def near(picture, colour, tolerance=6):
    return np.all(np.abs(picture.astype(int) - np.array(colour)) <= tolerance, axis=2)


def screenshot_path(name):
    folder = os.environ.get("KESVO_E2E_SCREENSHOTS") or tempfile.gettempdir()
    os.makedirs(folder, exist_ok=True)
    return os.path.join(folder, name)


class Reports(unittest.TestCase):

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kesvo_reports_")
        self.addCleanup(shutil.rmtree, self.dir, True)
        bin_dir = program_folder()
        self.kesvoplan = os.path.join(bin_dir, "KesvoPlan")
        calibration = os.path.join(bin_dir, "Sample020_CalibrationModule.OUT")
        with open(calibration) as f:
            settings = f.read()
        with open(os.path.join(self.dir, "Sample020_CalibrationModule.OUT"), "w") as f:
            f.write(settings + "\nmic1_rolloff_hz = 3000\n")

    def run_plan(self, *arguments):
        return subprocess.run([self.kesvoplan, *arguments], cwd=self.dir, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=120, check=False)

    def test_AFailingUnitsReportShowsItsVerdictLimitsAndWorstPointAndNoHostileText(self):
        with open(os.path.join(self.dir, "eol.plan"), "w") as f:
            f.write(PLAN.format(step=STEP))
        report = os.path.join(self.dir, "unit.html")
        result = self.run_plan("eol.plan", "--unit", SERIAL, "--unit-report", report)
        self.assertEqual(result.returncode, 1, result.stderr.decode())

        picture = browser.screenshot(report, screenshot_path("unit-report-fail.png"), 800, 1500)
        dom = browser.document(report)

        # The banner: red across its width, with the word.
        banner = near(picture[:140], BANNER_FAIL)
        self.assertGreater(banner.sum(), 40000, "no red banner")
        self.assertTrue('class="banner banner-FAIL"><div class="word">FAIL</div>' in dom, "no FAIL banner")

        # The hostile serial and step name are text; nothing of them runs.
        self.assertTrue("&lt;script&gt;alert(1)&lt;/script&gt;" in dom, "the serial is not shown as text")
        self.assertTrue('"&gt;&lt;svg onload=alert(1)&gt;</h2>' in dom, "the step name is not shown as text")
        self.assertFalse("<script" in dom, "a script element in the page")
        self.assertIsNone(re.search(r"<[^>]*\sonload=", dom))

        # The response's picture is the last plot: its frame, its shaded band,
        # and the red points where it leaves the band.
        frame_rows = np.nonzero(near(picture, FRAME, 10).sum(axis=1) > 400)[0]
        self.assertGreaterEqual(len(frame_rows), 2, "no plot frame found")
        top, bottom = frame_rows[-2], frame_rows[-1]
        plot = picture[top:bottom + 1]
        self.assertGreater(near(plot, BAND).sum(), 20000, "no shaded limits")
        red = near(plot, POINT_OUT, 30)
        self.assertGreater(red.sum(), 30, "no point outside the limits")

        # The worst point is where the label says, on the axis as drawn: the
        # rightmost red point lies at the labelled frequency's place between
        # the axis's ticks (read from the page).
        worst = re.search(r"worst margin (-?[0-9.]+) dB at ([0-9.]+) Hz", dom)
        self.assertIsNotNone(worst)
        frequency = float(worst.group(2))
        frame_columns = np.nonzero(near(plot, FRAME, 10).sum(axis=0) > 100)[0]
        left, right = frame_columns[0], frame_columns[-1]
        svg = dom[dom.rfind("<svg"):]
        ticks = [(float(x), label) for x, label in re.findall(r'<text x="([0-9.]+)" y="[0-9.]+" text-anchor="middle">([0-9.]+k?)</text>', svg)]
        frame = re.search(r'<rect class="frame" x="([0-9.]+)" y="[0-9.]+" width="([0-9.]+)"', svg)
        svg_left, svg_width = float(frame.group(1)), float(frame.group(2))
        hz = lambda label: float(label[:-1]) * 1000 if label.endswith("k") else float(label)
        (x0, f0), (x1, f1) = (ticks[0][0], hz(ticks[0][1])), (ticks[-1][0], hz(ticks[-1][1]))
        svg_x = x0 + (np.log10(frequency) - np.log10(f0)) / (np.log10(f1) - np.log10(f0)) * (x1 - x0)
        expected = left + (svg_x - svg_left) / svg_width * (right - left)
        self.assertLess(abs(np.nonzero(red)[1].max() - 5 - expected), 6,
                        f"the worst point at {frequency} Hz is not where the axis puts it")

    def test_ALotReportsHistogramBarsStandInTheProportionOfTheFigures(self):
        # 100 units: thd 1 % forty times, 2 % thirty, 3 % twenty, 4 % ten.
        counts = {1.0: 40, 2.0: 30, 3.0: 20, 4.0: 10}
        rows = ["time,unit,plan,step,check,measured,low,high,verdict"]
        unit = 0
        for value, count in counts.items():
            for _ in range(count):
                unit += 1
                time = f"2026-12-18T08:{unit // 60:02d}:{unit % 60:02d}Z"
                rows.append(f"{time},SN-{unit},Lot,Mic1,thd,{value:.2f},,5,PASS")
                rows.append(f"{time},SN-{unit},Lot,,verdict,,,,PASS")
        log = os.path.join(self.dir, "lot.csv")
        with open(log, "w") as f:
            f.write("\n".join(rows) + "\n")
        report = os.path.join(self.dir, "lot.html")
        result = self.run_plan("--summary", log, "--html", report)
        self.assertEqual(result.returncode, 0, result.stderr.decode())

        picture = browser.screenshot(report, screenshot_path("lot-report.png"), 800, 900)
        bars = near(picture, BAR, 4)
        columns = np.nonzero(bars.sum(axis=0) > 0)[0]
        self.assertGreater(len(columns), 0, "no histogram bars")
        # Contiguous columns make one bar; its height is its tallest column.
        groups = np.split(columns, np.nonzero(np.diff(columns) > 1)[0] + 1)
        heights = [int(bars[:, g].sum(axis=0).max()) for g in groups]
        self.assertEqual(len(heights), 4, heights)
        tallest = max(heights)
        for height, count in zip(heights, counts.values()):
            self.assertAlmostEqual(height / tallest, count / 40, delta=0.03, msg=str(heights))
        dom = browser.document(report)
        self.assertTrue("Cpk" in dom and "Final yield" in dom)
        self.assertFalse("<script" in dom)


if __name__ == "__main__":
    unittest.main()
