// A platform for tests: records waits and message texts instead of sleeping
// or blocking, and reports a chosen current directory.
#pragma once

#include <string>
#include <vector>

#include "core/Platform.h"

class RecordingPlatform final : public Platform {
 public:
  RecordingPlatform() { SetPlatform(this); }
  ~RecordingPlatform() override { SetPlatform(nullptr); }
  RecordingPlatform(const RecordingPlatform&) = delete;
  RecordingPlatform& operator=(const RecordingPlatform&) = delete;

  void Sleep(int milliseconds) override { sleeps.push_back(milliseconds); }
  std::string CurrentDirectory() override { return currentDirectory; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }

  std::vector<int> sleeps;
  std::vector<std::string> messages;
  std::string currentDirectory = "/work/bench";
};
