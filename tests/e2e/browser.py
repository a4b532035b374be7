"""Renders the program's HTML reports in headless Chromium, as a person opens
them, and reads the picture back: a PNG screenshot of the page and the page's
document as the browser built it (after parsing, with whatever a script
might have changed).

Chromium runs with no network, no extensions and a profile of its own, so a
report that tried to load anything from outside would show it missing.
"""
import os
import shutil
import subprocess
import tempfile

import numpy as np

try:
    from PIL import Image
except ImportError as missing:
    raise ImportError("the report tests need Pillow (Debian package python3-pil): run bash scripts/setup "
                      "and use /usr/bin/python3") from missing

BROWSER_FLAGS = (
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-extensions", "--hide-scrollbars", "--force-device-scale-factor=1",
)


class BrowserError(AssertionError):
    pass


def browser_path():
    """Debian's chromium; fails (never skips) when it is missing."""
    for name in ("chromium", "chromium-browser"):
        found = shutil.which(name)
        if found:
            return found
    raise BrowserError("the report tests need Chromium (Debian package chromium): run bash scripts/setup")


def _run(arguments, html_path):
    with tempfile.TemporaryDirectory(prefix="kesvo_browser_") as profile:
        result = subprocess.run(
            [browser_path(), *BROWSER_FLAGS, f"--user-data-dir={profile}", *arguments,
             "file://" + os.path.abspath(html_path)],
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120, check=False)
    if result.returncode != 0:
        raise BrowserError(f"chromium failed ({result.returncode}): {result.stderr.decode(errors='replace')[-2000:]}")
    return result.stdout


def screenshot(html_path, png_path, width=800, height=2000):
    """The page rendered into a width x height picture, as an RGB uint8 array;
    the PNG is kept at png_path for people to look at."""
    _run([f"--window-size={width},{height}", f"--screenshot={png_path}"], html_path)
    return read_png(png_path)


def document(html_path):
    """The document as the browser holds it once the page has loaded."""
    return _run(["--dump-dom", "--virtual-time-budget=2000"], html_path).decode("utf-8", errors="replace")


def read_png(path):
    """A PNG file as an RGB uint8 array."""
    with Image.open(path) as picture:
        return np.asarray(picture.convert("RGB"))
