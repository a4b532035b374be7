// The few operating-system services the program needs, behind one interface
// so tests can record waits and messages instead of sleeping or blocking.
#pragma once

#include <string>

class Platform {
 public:
  virtual ~Platform() = default;
  // Blocks the calling (user-interface) thread.
  virtual void Sleep(int milliseconds) = 0;
  // The current directory of the process, as text.
  virtual std::string CurrentDirectory() = 0;
  // A modal message box with the text and an OK button; returns when closed.
  virtual void ShowMessage(const std::string& text) = 0;
  // Opens a document in the program the system chooses for it (a report in
  // the browser) and returns at once; false with the reason when the system
  // could not start one. The default asks the system (SystemOpenDocument).
  virtual bool OpenDocument(const std::string& path, std::string& reason);
};

// The platform in force: the one installed by SetPlatform, or the default,
// which sleeps, asks the system for the directory and writes messages to
// standard error.
Platform& CurrentPlatform();

// Installs a platform (the window's, or a test's); null restores the default.
void SetPlatform(Platform* platform);

// The default platform's services, for platforms that replace only some.
void SystemSleep(int milliseconds);
std::string SystemCurrentDirectory();
// xdg-open on Linux (started as a process of its own, the path handed over
// as its one argument, never through a shell), ShellExecuteW on Windows.
bool SystemOpenDocument(const std::string& path, std::string& reason);
