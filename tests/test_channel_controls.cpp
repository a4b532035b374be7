// The preset buttons' frequency texts by index, and the index after it: a
// function of the stimulus library (the buttons themselves are rows of the
// window behaviour tables, tests/test_window_channels.cpp).
#include <gtest/gtest.h>

#include <cstdint>

#include "stimulus/ChannelControls.h"

namespace {

TEST(FrequencyPresets, TextForEveryIndex) {
  struct {
    int16_t index;
    const char* text;
    int16_t after;
  } const cases[] = {
      {1, "250", 1},    {2, "500", 2},    {3, "750", 3},      {4, "1000", 4},
      {5, "1500", 5},   {6, "2000", 6},   {7, "3000", 7},     {8, "4000", 8},
      {9, "6000", 9},   {10, "8000", 10}, {11, "10000", 11},  {12, "250", 1},
      {0, "250", 1},    {-1, "250", 1},   {32767, "250", 1},  {-32768, "250", 1},
  };
  for (const auto& c : cases) {
    int16_t index = c.index;
    EXPECT_EQ(PresetFrequencyText(index), c.text) << c.index;
    EXPECT_EQ(index, c.after) << c.index;
  }
}

}  // namespace
