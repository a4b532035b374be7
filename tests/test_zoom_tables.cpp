// Zoom arithmetic, the bin under the mouse, drags, and the table lines,
// without a window.
#include <gtest/gtest.h>

#include "core/MeasurementState.h"
#include "views/ResultTables.h"
#include "views/ZoomCursor.h"

namespace {

// Zoom doubles up to a cap of 40, so 32 goes to 40 and not 64. The loops end only on reaching
// exactly 40 or 1; a step that skipped that value would hang the test instead of failing it.
TEST(Zoom, DoublingAndHalvingSequences) {
  std::vector<int32_t> up{1};
  while (up.back() != 40) up.push_back(ZoomIn(up.back()));
  EXPECT_EQ(up, (std::vector<int32_t>{1, 2, 4, 8, 16, 32, 40}));
  EXPECT_EQ(ZoomIn(40), 40);
  // The way down is not the way up reversed: 5 halves to 2.5, which goes to the even 2.
  std::vector<int32_t> down{40};
  while (down.back() != 1) down.push_back(ZoomOut(down.back()));
  EXPECT_EQ(down, (std::vector<int32_t>{40, 20, 10, 5, 2, 1}));
  EXPECT_EQ(ZoomOut(1), 1);
  EXPECT_EQ(ZoomOut(3), 2);  // 1.5 goes to the even neighbour
}

// The area is 10 < x < 450 and 50 < y < 170. Each edge is tried with the coordinate on it and the
// first one inside, while the other coordinate stays at 100.
TEST(Zoom, MouseAreaBoundsAreExclusive) {
  const struct {
    int x, y;
    bool inside;
  } cases[] = {{10, 100, false}, {11, 100, true}, {449, 100, true}, {450, 100, false},
               {100, 50, false}, {100, 51, true}, {100, 169, true}, {100, 170, false}};
  for (auto c : cases) EXPECT_EQ(InSpectrumMouseArea(c.x, c.y), c.inside) << c.x << "," << c.y;
}

// The expected bins follow start + (x - 15) * 10 / zoom, ties going to even: x 19 at zoom 40 from
// 1000 gives 1001. The result is not clamped, hence -40 and 8430.
TEST(Zoom, BinUnderMouse) {
  const struct {
    int x, zoom, start, bin;
  } cases[] = {
      {115, 1, 0, 1000}, {16, 4, 0, 2},    // 2.5 goes to 2
      {11, 1, 0, -40},   {14, 1, 0, -10},  {15, 40, 1000, 1000},
      {19, 40, 1000, 1001}, {17, 8, 0, 2}, // 2.5 again
      {18, 8, 0, 4},     // 3.75
      {449, 1, 4090, 8430},
  };
  for (auto c : cases) EXPECT_EQ(BinUnderMouse(c.x, c.zoom, c.start), c.bin) << c.x << " zoom " << c.zoom;
}

// A drag counts only beyond 10 bins. To the right, half the distance is rounded, ties to even, and
// then added to the anchor: 4095 to 4200 gives 52.5, then 52, so 4147, where rounding the midpoint
// 4147.5 would give 4148.
TEST(Zoom, DragOutcomes) {
  using Kind = DragOutcome::Kind;
  const struct {
    int anchor, bin, zoom;
    Kind kind;
    int binBar, startBar, newZoom;
  } cases[] = {
      {1000, 1100, 1, Kind::Right, 1050, 1000, 10},
      {1000, 1011, 10, Kind::Right, 1006, 1000, 20},  // 5.5 goes to 6
      {1000, 1013, 32, Kind::Right, 1006, 1000, 40},  // 6.5 goes to 6
      {1000, 1010, 1, Kind::None, 0, 0, 0},           // exactly 10 right
      {1000, 990, 1, Kind::None, 0, 0, 0},            // exactly 10 left
      {1000, 989, 10, Kind::Left, 989, 0, 5},
      {1000, 900, 1, Kind::Left, 900, 0, 1},
      {4095, 4200, 1, Kind::Right, 4147, 4095, 10},   // the scroll bars clamp later
      {-40, 50, 1, Kind::Right, 5, -40, 10},
  };
  for (auto c : cases) {
    DragOutcome d = DragAfterRelease(c.anchor, c.bin, c.zoom);
    EXPECT_EQ(d.kind, c.kind) << c.anchor << "->" << c.bin;
    if (d.kind == Kind::None) continue;
    EXPECT_EQ(d.binBar, c.binBar) << c.anchor << "->" << c.bin;
    // The start position is compared for right drags only, so the 0 in the left rows asserts
    // nothing.
    if (d.kind == Kind::Right) {
      EXPECT_EQ(d.startBar, c.startBar);
    }
    EXPECT_EQ(d.zoom, c.newZoom) << c.anchor << "->" << c.bin;
  }
}

// Exact halves round away from zero: bin 48 is 140.625 Hz and prints 140.63. Numbers are padded to
// seven characters and grow beyond that from 10001.95 on; -0.001 prints without a minus sign.
TEST(Tables, FftLines) {
  const double bw = 2.9296875;
  const struct {
    int bin;
    double level;
    const char* line;
  } cases[] = {
      {0, 0.0, "   0.00 Hz     0.00dB SPL"},
      {1, 45.5, "   2.93 Hz    45.50dB SPL"},
      {16, -94.0, "  46.88 Hz   -94.00dB SPL"},
      {48, 100.125, " 140.63 Hz   100.13dB SPL"},
      {3413, 12.0, "9999.02 Hz    12.00dB SPL"},
      {3414, 12.0, "10001.95 Hz    12.00dB SPL"},
      {4095, -0.001, "11997.07 Hz     0.00dB SPL"},
  };
  for (auto c : cases) EXPECT_EQ(FftTableLine(c.bin, bw, c.level), c.line) << c.bin;
}

// Frequencies go to a multiple of 5 Hz and differences to whole dB, ties to even in both: 90 -
// 84.5 = 5.5 gives 6, 90 - 85.5 = 4.5 gives 4.
TEST(Tables, SweepLines) {
  const struct {
    double frequency, level;
    int16_t reference;
    const char* line;
  } cases[] = {
      {1002.5, 85.125, 90, " 1000 Hz    85.13 dB SPL   Dif:     5 dB"},
      {1007.5, 85.125, 90, " 1010 Hz    85.13 dB SPL   Dif:     5 dB"},
      {1000, 84.5, 90, " 1000 Hz    84.50 dB SPL   Dif:     6 dB"},
      {1000, 85.5, 90, " 1000 Hz    85.50 dB SPL   Dif:     4 dB"},
      {250, -3.25, 0, "  250 Hz    -3.25 dB SPL   Dif:     3 dB"},
      {0, 0, 0, "Click        0.00 dB SPL   Dif:     0 dB"},
      {10000, 100.0, -32768, "10000 Hz   100.00 dB SPL   Dif: 32668 dB"},  // -32868 held in 16 bits
  };
  for (auto c : cases) {
    EXPECT_EQ(SweepTableLine({c.frequency, c.level}, c.reference), c.line) << c.frequency;
  }
  // "Click" is padded to the nine characters of a five-digit frequency with its unit, which keeps
  // the columns aligned.
  EXPECT_EQ(SweepTableLine({0, 0}, 0).size(), 40u);
}

TEST(Tables, SweepListStopsAtCountOrTerminator) {
  auto state = std::make_unique<MeasurementState>();
  // The zero store: header and exactly entry 0.
  EXPECT_EQ(SweepTableLines(*state),
            (std::vector<std::string>{kSweepTableHeader, "Click        0.00 dB SPL   Dif:     0 dB"}));
  state->SweepResults[0] = {-1, 0};
  EXPECT_EQ(SweepTableLines(*state).size(), 1u) << "frequency -1 ends the list";
  state->SweepResults[0] = {1000, 90};
  state->SweepResultCount = -1;
  EXPECT_EQ(SweepTableLines(*state).size(), 1u) << "a negative count lists nothing";
  state->SweepResultCount = 2;
  state->SweepResults[1] = {2000, 80};
  state->SweepResults[2] = {-1, 0};
  // The terminator in entry 2 wins over the count of 2, leaving the header and two entries.
  EXPECT_EQ(SweepTableLines(*state).size(), 3u);
  state->SweepResults[2] = {3000, 70};
  state->SweepResults[3] = {4000, 60};
  EXPECT_EQ(SweepTableLines(*state).size(), 4u) << "entries 0 to the count";
  state->SweepResultCount = 30000;
  // With no terminator in any entry, only the store's size can stop the list: the header and 301
  // entries.
  for (auto& e : state->SweepResults) e = {500, 1};
  EXPECT_EQ(SweepTableLines(*state).size(), 302u) << "never beyond the store's last entry";
}

TEST(Tables, FftListHas4096Lines) {
  auto state = std::make_unique<MeasurementState>();
  // Sets the bin width the frequencies are built from; the last line expects 4095 x 2.9296875 =
  // 11997.07.
  SetConverterConstants(*state);
  auto lines = FftTableLines(*state);
  ASSERT_EQ(lines.size(), 4096u);
  EXPECT_EQ(lines.front(), "   0.00 Hz     0.00dB SPL");
  EXPECT_EQ(lines.back(), "11997.07 Hz     0.00dB SPL");
}

}  // namespace
