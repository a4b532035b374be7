// The shrinker of a failing random session, by delta debugging: chunks of
// actions are dropped while the session still fails, with ever smaller
// chunks, down to single actions.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "tests/SessionActions.h"

namespace session {

// Runs a session of the given actions from its start: its failure, if any.
using SessionRun = std::function<std::optional<Failure>(const std::vector<Action>&)>;

// The shortest sequence found that still fails, within `budget` runs.
std::vector<Action> Shrink(const SessionRun& run, std::vector<Action> actions, int budget);

}  // namespace session
