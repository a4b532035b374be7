// A platform for tests and benchmarks: records waits, message texts and the
// documents it was asked to open
// instead of sleeping or blocking, reports a chosen current directory, and
// runs a hook inside each wait and each message, where the real platform
// blocks or runs the nested event loop of a message box (in which timer
// ticks arrive). It installs itself for its lifetime.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Platform.h"

class RecordingPlatform final : public Platform {
 public:
  RecordingPlatform() { SetPlatform(this); }
  ~RecordingPlatform() override { SetPlatform(nullptr); }
  RecordingPlatform(const RecordingPlatform&) = delete;
  RecordingPlatform& operator=(const RecordingPlatform&) = delete;

  void Sleep(int milliseconds) override {
    ++waitCount;
    if (keepWaits) sleeps.push_back(milliseconds);
    lastWait = milliseconds;
    if (duringWait) duringWait();
  }
  std::string CurrentDirectory() override { return currentDirectory; }
  void ShowMessage(const std::string& text) override {
    messages.push_back(text);
    if (duringMessage) duringMessage();
  }

  bool OpenDocument(const std::string& path, std::string&) override {
    documents.push_back(path);
    return true;
  }

  std::vector<int> sleeps;
  std::vector<std::string> documents;  // opened, in order
  std::vector<std::string> messages;
  // Waits are always counted; keeping each one's length can be turned off
  // where a test counts allocations over many waits.
  bool keepWaits = true;
  long waitCount = 0;
  int lastWait = 0;
  std::string currentDirectory = "/work/bench";
  std::function<void()> duringWait, duringMessage;
};
