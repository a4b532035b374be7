// Random operator sessions on the real window with a FakeDevice, through the
// operator driver of the front end the program is built with (Qt offscreen,
// or the Windows front end under Wine): long seeded sequences of operator
// actions on the real controls, and after every action the device calls,
// waits and message texts compared with the independent traffic model, and
// the measurement state's invariants checked.
// A failing session is shrunk (whole actions dropped while it still fails)
// and printed with its seed.
//
// Saved tables go to a fresh scratch directory per session, sometimes to a
// path the file system refuses.
// The pieces: the action vocabulary (SessionActions), the generator
// (SessionGenerator), the runner on the operator driver (SessionRunner), the
// checks against the traffic model (SessionChecks) and the shrinker
// (SessionShrinker); the front end is the one whose driver is linked.
//
// Size: KESVO_RANDOM_ACTIONS actions in all (default 200000), in sessions of
// KESVO_RANDOM_SESSION_LENGTH actions (default 500) with the seeds
// KESVO_RANDOM_SEED (default 1) upwards; KESVO_RANDOM_SESSIONS, when set,
// gives the number of sessions instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/SessionActions.h"
#include "tests/SessionGenerator.h"
#include "tests/SessionRunner.h"
#include "tests/SessionShrinker.h"

namespace {

using namespace session;

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

TEST(RandomSessions, ModelAndInvariantsHoldAfterEveryAction) {
  const long totalActions = EnvNumber("KESVO_RANDOM_ACTIONS", 200000);
  const long length = std::max(1L, EnvNumber("KESVO_RANDOM_SESSION_LENGTH", 500));
  const long firstSeed = EnvNumber("KESVO_RANDOM_SEED", 1);
  const long sessions = EnvNumber("KESVO_RANDOM_SESSIONS", (totalActions + length - 1) / length);
  const auto started = std::chrono::steady_clock::now();
  long actionsRun = 0, sessionsRun = 0;
  for (long n = 0; n < sessions; ++n) {
    ++sessionsRun;
    const uint64_t seed = static_cast<uint64_t>(firstSeed + n);
    Random random(seed);
    const SessionSetup setup = RandomSetup(random);
    std::vector<Action> actions;
    for (long i = 0; i < length; ++i) actions.push_back(RandomAction(random));
    std::optional<Failure> failure = RunSession(setup, actions);
    actionsRun += failure ? static_cast<long>(failure->actions) : length;
    if (!failure) continue;

    actions.resize(std::min(actions.size(), failure->actions));
    const SessionRun run = [&setup](const std::vector<Action>& a) { return RunSession(setup, a); };
    std::vector<Action> shortest = Shrink(run, actions, 3000);
    std::optional<Failure> shortestFailure = RunSession(setup, shortest);
    std::ostringstream report;
    report << "session seed " << seed << " fails after action " << failure->actions << " of "
           << length << ": "
           << failure->what << "\nrerun: KESVO_RANDOM_SEED=" << seed
           << " KESVO_RANDOM_SESSIONS=1 KESVO_RANDOM_SESSION_LENGTH=" << length
           << "\nsetup: " << DescribeSetup(setup) << "\nshortest sequence (" << shortest.size()
           << " actions), after start-up:\n";
    for (size_t i = 0; i < shortest.size(); ++i) report << "  " << i + 1 << ". " << Describe(shortest[i]) << "\n";
    report << "then close\nits failure: "
           << (shortestFailure ? shortestFailure->what : std::string("(none: the failure did not repeat)"));
    ADD_FAILURE() << report.str();
    break;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (EnvNumber("KESVO_RANDOM_PROFILE", 0)) {
    for (size_t k = 0; k < SessionTimes().size(); ++k) {
      const ActionTimes& t = SessionTimes()[k];
      if (!t.count) continue;
      std::printf("  %-18s %8ld actions %8.3f s %8.1f us each\n", KindName(static_cast<Kind>(k)),
                  t.count, t.seconds, 1e6 * t.seconds / t.count);
    }
  }
  std::printf("random sessions: %ld actions in %ld session(s) of %ld, seeds %ld to %ld, %.1f s (%.0f actions/s)\n",
              actionsRun, sessionsRun, length, firstSeed, firstSeed + sessionsRun - 1, seconds,
              actionsRun / seconds);
}

}  // namespace
