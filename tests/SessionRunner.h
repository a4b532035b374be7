// The runner of random operator sessions: each session on a fresh window of
// the front end built into the test program (through its operator driver)
// with a FakeDevice that answers as the actions say and a RecordingPlatform;
// after every action the checks compare the program with the traffic model.
// Saved tables go to a fresh scratch directory per session.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "tests/SessionActions.h"

namespace session {

// Start-up, the actions, the close: the first failure, if any.
std::optional<Failure> RunSession(const SessionSetup& setup, const std::vector<Action>& actions);

// Time spent per kind of action in this process, for KESVO_RANDOM_PROFILE.
struct ActionTimes {
  double seconds = 0;
  long count = 0;
};
const std::array<ActionTimes, kKindCount>& SessionTimes();

}  // namespace session
