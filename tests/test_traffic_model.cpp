// The traffic model is the random sessions' oracle: here it is checked
// against hand-worked cases, so that a disagreement in a session
// points at the program, not at the model.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/TrafficModel.h"
#include "tests/TrafficText.h"

namespace {

using namespace traffic_model;
using traffic::Calls;
using traffic::Join;
using traffic::kFull;
using traffic::kLevel0;
using traffic::kOff;
using traffic::Transfer;

TEST(TrafficModel, IntegerTextRule) {
  struct Case {
    const char* text;
    int level;
  };
  const Case cases[] = {
      {"150", 150}, {"-20", -20},     {"", 0},     {" ", 0},        {"-", 0},       {"12a", 12},
      {"-7a", 7},   {"abc", 0},       {"70000", 4464}, {"32768", -32768}, {"$FF", 255},
      {"-0x10", -16}, {"X1f", 31},    {" +5", 5},  {"40000a", -25536},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadInteger(c.text), c.level) << '"' << c.text << '"';
}

TEST(TrafficModel, RealTextRule) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"250", true, 250},     {"1e3", true, 1000},      {" 1000", true, 1000}, {".5", true, 0.5},
      {"5.", true, 5},        {"-2.5E-1", true, -0.25}, {"1e309", true, HUGE_VAL},
      {"1000 ", false, 1000}, {"1,5", false, 1},        {"12.5x", false, 125}, {"", false, 0},
      {"+", false, 0},        {".", false, 0},          {"1e", false, 1},      {"1.5e+", false, 15},
  };
  for (const Case& c : cases) {
    RealReading r = ReadReal(c.text);
    EXPECT_EQ(r.ok, c.ok) << '"' << c.text << '"';
    EXPECT_EQ(r.value, c.value) << '"' << c.text << '"';
  }
}

TEST(TrafficModel, AmplitudeBytesAndRounding) {
  EXPECT_EQ(Model::AmplitudeBytes(90, true), kFull);
  EXPECT_EQ(Model::AmplitudeBytes(150, true), kFull);
  EXPECT_EQ(Model::AmplitudeBytes(70, true), "CD CC CC 3D");
  EXPECT_EQ(Model::AmplitudeBytes(0, true), kLevel0);
  EXPECT_EQ(Model::AmplitudeBytes(-813, true), "01 00 00 00");
  EXPECT_EQ(Model::AmplitudeBytes(-814, true), kOff);
  EXPECT_EQ(Model::AmplitudeBytes(90, false), kOff);
  EXPECT_EQ(Model::RoundHalfEven(2.5), 2);
  EXPECT_EQ(Model::RoundHalfEven(3.5), 4);
  EXPECT_EQ(Model::RoundHalfEven(-0.5), 0);
  EXPECT_EQ(Model::ZoomIn(32), 40);
  EXPECT_EQ(Model::ZoomOut(5), 2);
  EXPECT_EQ(Model::ZoomOut(1), 1);
}

TEST(TrafficModel, TrafficOfHandWorkedCases) {
  Model m;
  m.Show("/lab");
  EXPECT_EQ(m.effects.calls, Join({{"Initialize 36 /lab/Sample020_CalibrationModule.OUT"},
                                   Transfer(kOff, kOff), {"Get 2"}}));
  EXPECT_EQ(m.effects.sleeps, std::vector<int>{100});

  // Press and release with the box clear: four transfers, the last two off.
  m.effects.Clear();
  m.answers.readbackBytes = 0;
  m.OutputDown(1);
  m.OutputUp(1);
  const Calls on = Transfer(kLevel0, kOff);
  const Calls off = Transfer(kOff, kOff);
  EXPECT_EQ(m.effects.calls, Join({on, on, off, off}));

  // Frequencies: halves to even, 250 accepted, below refused.
  m.effects.Clear();
  m.DeleteAll(kEdit1);
  m.Paste(kEdit1, "1000.5", false);
  EXPECT_EQ(m.effects.calls, Join({traffic::Frequency(111, "E8 03 00 00"), Transfer(kOff, kOff)}));
  EXPECT_EQ(m.Frequency(1), 1000.5);

  // The first arrow click down from the top after start-up: level 99.
  m.effects.Clear();
  m.BarStep(kScrollBar1, 1);
  EXPECT_EQ(m.Text(kEdit2), "99");
  EXPECT_EQ(m.Level(1), 99);
  EXPECT_EQ(m.effects.calls, off);

  // A recording of 4 bytes fetches one word; 2 bytes show the message.
  m.effects.Clear();
  m.answers.recordBytes = 4;
  m.Record(0);
  EXPECT_EQ(m.effects.calls, (Calls{"Tx 201 0", "Rx 201", "Get 1"}));
  m.effects.Clear();
  m.answers.recordBytes = 2;
  m.Record(0);
  EXPECT_EQ(m.effects.messages, std::vector<std::string>{"Error Reading Data..."});

  // A drag to the right over bins 1000 to 1100 at zoom 1.
  m.PlotDown(115, 100);
  m.PlotUp(125, 100);
  EXPECT_EQ(m.Position(kBinBar), 1050);
  EXPECT_EQ(m.Position(kStartBar), 1000);
  EXPECT_EQ(m.SpectrumZoom(), 10);
}

}  // namespace
