"""A recording under a real X server: the spectrum's bars on the screen
against levels computed here, with numpy, from the block the module
delivers."""
import unittest

import numpy as np

import driver
from driver import FREQUENCY_EDIT, INTENSITY_EDIT, LATCH_BOX, RECORD_BUTTON

SAMPLE_RATE = 24000
BLOCK_WORDS = 8000
FFT_SIZE = 8192
# A tone of amplitude 1.0 falling on a bin reads 90 dB SPL: the word
# amplitude follows from the level conversion below and the Hann window's
# coherent gain (the weights of n samples add up to n/2).
LEVEL_FACTOR = 1.414 * 1.5 / 4295000 / 2000 / 0.00002
FULL_SCALE_WORDS = 10 ** ((90 - 6) / 20) / LEVEL_FACTOR * 2 * FFT_SIZE / (200 * BLOCK_WORDS / 2)

# Pure tones, no noise, a flat microphone: the block is predictable. The
# microphone's gain lifts the tones' skirts above the floor over more columns
# and the louder tone's bar above the frame.
MICROPHONE_GAIN_DB = 30
QUIET_MODULE = {"noise_db_spl": -200, "distortion": 0, "mic1_gain_db": MICROPHONE_GAIN_DB,
                "mic1_rolloff_hz": 0}
TONES = {1: (1000, 90), 2: (4321, 80)}  # channel: (Hz, dB)

BLUE = (0, 0, 255)
RED = (255, 0, 0)


def delivered_block(tones):
    """The first block after start-up: every channel's cosine from phase 0
    as microphone 1 hears it, rounded to whole words."""
    t = np.arange(BLOCK_WORDS)
    signal = np.zeros(BLOCK_WORDS)
    for hertz, level in tones:
        amplitude = float(np.float32(10 ** ((min(level, 90) - 90) / 20)))
        signal += amplitude * FULL_SCALE_WORDS * np.cos(2 * np.pi * ((hertz * t) % SAMPLE_RATE) / SAMPLE_RATE)
    return np.rint(signal * 10 ** (MICROPHONE_GAIN_DB / 20))


def levels_of(words):
    """dB SPL of bins 0 to 4096: the last word unused, a Hann window over the
    word count whose angle starts one sample late, an FFT scaled by 1/N."""
    n = len(words)
    samples = np.zeros(FFT_SIZE)
    samples[:n - 1] = 200.0 * words[:n - 1]
    i = np.arange(n)
    samples[:n] *= (1 - np.cos(2 * np.pi * (i - 1) / n)) / 2
    magnitude = np.abs(np.fft.fft(samples) / FFT_SIZE)[:4097]
    ratio = magnitude * LEVEL_FACTOR
    with np.errstate(divide="ignore"):
        return np.where(ratio < 0.001, -100.0, 20 * np.log10(ratio)) + 6


def expected_bar_tops(levels):
    """Per screen column at zoom 1 from bin 0: the top row of its tallest
    bar (1 pixel per dB truncated, at least 1 pixel), and how close the
    tallest level lies to a whole dB."""
    bins = np.arange(len(levels))
    columns = 15 + np.rint(bins / 10).astype(int)
    top = 41 + np.minimum(99, 100 - np.trunc(levels).astype(int))
    tops, margins = {}, {}
    for x in range(14, 425):
        here = columns == x
        if here.any():
            tallest = levels[here].max()
            tops[x] = top[here].min()
            margins[x] = abs(tallest - round(tallest)) if tallest > -94 else np.inf
    return tops, margins


def drawn_bar_tops(picture, cursor_column):
    """Per screen column: the top row of the bars as drawn (blue; the cursor
    column's own bar is red and stands on the green cursor line, below the
    frame's top)."""
    tops = {}
    for x in range(14, 425):
        column = picture[:141, x]
        bar = np.all(column == BLUE, axis=1)
        if x == cursor_column:
            bar[:41] = False
            bar |= np.all(column == RED, axis=1) & (np.arange(141) >= 41)
        rows = np.flatnonzero(bar)
        tops[x] = int(rows[0]) if len(rows) else None
    return tops


class SpectrumBars(driver.ProgramTestCase):

    def test_RecordDrawsTheLevelsOfTheDeliveredBlock(self):
        program = self.start(QUIET_MODULE)
        for channel, (hertz, level) in TONES.items():
            program.type_into(*FREQUENCY_EDIT[channel], str(hertz))
            program.type_into(*INTENSITY_EDIT[channel], str(level))
            program.click(*LATCH_BOX[channel])
        program.wait_tail(driver.output_push(level1=TONES[1][1], level2=TONES[2][1]))
        before = program.settled()
        mark = program.mark()
        program.click(*RECORD_BUTTON)
        program.wait_calls(3, since=mark)
        picture = program.wait_picture(lambda p: not np.array_equal(p[:141], before[:141]), "the recording drawn")
        program.save(picture, "recorded")

        log = program.log_lines()[mark:]
        self.assertEqual([driver.call_text(line) for line in log],
                         ["KV_DSPFuncTx function=201 length=0", "KV_DSPFuncRx function=201",
                          f"KV_GetIntArray count={BLOCK_WORDS}"])
        block = delivered_block(TONES.values())
        logged_first_words = [int(w) for w in log[2].split("first=")[1].split()]
        np.testing.assert_allclose(logged_first_words, block[:4], atol=1,
                                   err_msg="the module delivered another block than the one computed here")

        levels = levels_of(block)
        expected, margins = expected_bar_tops(levels)
        drawn = drawn_bar_tops(picture, cursor_column=15)
        wrong = {x: (drawn[x], expected[x]) for x in expected
                 if drawn[x] != expected[x] and not (margins[x] < 1e-6 and abs(drawn[x] - expected[x]) == 1)}
        self.assertEqual(wrong, {}, "columns whose bar top (drawn, computed) differ")
        # The scenario shows bars of many heights, one reaching above the frame.
        self.assertGreater(len({top for top in expected.values()}), 10)
        self.assertLess(min(expected.values()), 40)


if __name__ == "__main__":
    unittest.main()
