// The fixture of the window tests without a toolkit: the started window of
// testing/StartedWindow.h on a recording front end, a FakeDevice and a
// RecordingPlatform, and a font that draws text without a toolkit (the
// headless operator driver uses the font and the window too).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/KesvoTest1.h"
#include "core/MeasurementState.h"
#include "tests/FakeDevice.h"
#include "tests/RecordingFrontEnd.h"
#include "testing/RecordingPlatform.h"
#include "testing/StartedWindow.h"
#include "views/GlyphAtlas.h"

// A font without a text engine: every printable character a distinct
// pattern of dots in a 5 x 9 box, advancing 7 pixels on a line 15 high
// (ascent 12, as the window font has them), so that text on a canvas can be
// told apart without a toolkit.
inline const GlyphAtlas& PatternGlyphs() {
  static const GlyphAtlas atlas = [] {
    GlyphAtlas a;
    a.ascent = 12;
    a.height = 15;
    for (int i = 0; i < GlyphAtlas::kCount; ++i) {
      a.advance64[i] = 7 * 64;
      if (i == ' ' - GlyphAtlas::kFirst) continue;  // a blank draws nothing
      GlyphAtlas::Glyph glyph;
      glyph.left = 1;
      glyph.top = 3;
      glyph.width = 5;
      glyph.height = 9;
      glyph.offset = a.coverage.size();
      // Two dots per row from the character's code: no two characters alike.
      for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
          const unsigned bits = static_cast<unsigned>(i + 1) * 2654435761u >> (y * 3 % 29);
          a.coverage.push_back(x == y % 5 || x == static_cast<int>(bits % 5) ? 255 : 0);
        }
      }
      for (auto& subPixel : a.glyphs[i]) subPixel = glyph;
    }
    return a;
  }();
  return atlas;
}

// A started window on a FakeDevice and a RecordingPlatform, with nothing
// recorded yet: no calls, no lines on the front end. A suite that draws text
// sets `font` (and `windowColour`) before the window opens; one that binds
// the simulated module does so over the FakeDevice.
class HeadlessWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override {
    window.reset();
    ResetMeasurementState();
  }

  // A new window, started, with nothing recorded yet (the platform's waits
  // and messages are kept: tests clear them where they count them).
  void Fresh() {
    window.reset();
    window = StartedWindow(frontEnd, *font, windowColour);
    device.Clear();
    frontEnd = RecordingFrontEnd();
  }
  // A new window on a fresh state, not created nor shown: a suite that sets
  // the state after start-up itself.
  void Open() {
    window.reset();
    window = OpenedWindow(frontEnd, *font, windowColour);
    device.Clear();
    frontEnd = RecordingFrontEnd();
  }

  // Device calls since the last Clear, and clears them.
  std::vector<std::string> TakeCalls() {
    std::vector<std::string> calls = device.calls;
    device.Clear();
    return calls;
  }

  FakeDevice device;
  RecordingPlatform platform;
  RecordingFrontEnd frontEnd;
  GlyphAtlas glyphs;
  const GlyphAtlas* font = &glyphs;
  Rgb windowColour = kHeadlessWindowColour;
  std::unique_ptr<TAudioANC> window;
};
