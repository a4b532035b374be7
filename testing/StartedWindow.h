// The toolkit-free window started as a front end starts it, for the tests
// and the benchmarks that drive the window without a toolkit: a fresh
// measurement state, the window created, shown and painted, on whatever
// device table and platform are in force.
#pragma once

#include <memory>

#include "app/FrontEnd.h"
#include "app/KesvoTest1.h"
#include "core/MeasurementState.h"
#include "views/Canvas.h"
#include "views/GlyphAtlas.h"

// The window colour a front end paints with where the system gives none.
constexpr Rgb kHeadlessWindowColour = MakeRgb(240, 240, 240);

// A new toolkit-free window on `frontEnd`, on a fresh measurement state (the
// window stores itself as the state's window), not yet created.
inline std::unique_ptr<TAudioANC> OpenedWindow(FrontEnd& frontEnd, const GlyphAtlas& glyphs,
                                               Rgb windowColour = kHeadlessWindowColour) {
  ResetMeasurementState();
  return std::make_unique<TAudioANC>(frontEnd, glyphs, windowColour);
}

// The same window created, shown and painted as a front end shows it: the
// start-up sequence has run.
inline std::unique_ptr<TAudioANC> StartedWindow(FrontEnd& frontEnd, const GlyphAtlas& glyphs,
                                                Rgb windowColour = kHeadlessWindowColour) {
  auto window = OpenedWindow(frontEnd, glyphs, windowColour);
  window->Created();
  window->Shown();
  window->Exposed();
  return window;
}
