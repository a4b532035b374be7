/*
 * Drops one chunk of actions at a time and reruns the rest; the first shorter sequence that still
 * fails becomes the new base.
 */
#include "tests/SessionShrinker.h"

#include <algorithm>

namespace session {

std::vector<Action> Shrink(const SessionRun& run, std::vector<Action> actions, int budget) {
  size_t parts = 2;
  while (actions.size() >= 2 && budget > 0) {
    // Rounded up, so a chunk is never empty: 10 actions in 4 parts give chunks of 3, 3, 3 and 1.
    const size_t chunk = (actions.size() + parts - 1) / parts;
    bool reduced = false;
    for (size_t start = 0; start < actions.size() && budget > 0; start += chunk) {
      std::vector<Action> candidate(actions.begin(), actions.begin() + static_cast<long>(start));
      candidate.insert(candidate.end(),
                       actions.begin() + static_cast<long>(std::min(actions.size(), start + chunk)),
                       actions.end());
      --budget;
      if (auto failure = run(candidate)) {
        // Nothing after the failing action matters.
        candidate.resize(std::min(candidate.size(), failure->actions));
        actions = std::move(candidate);
        parts = std::max<size_t>(parts - 1, 2);
        reduced = true;
        break;
      }
    }
    if (!reduced) {
      // Chunks are already single actions here, so no finer split exists.
      if (parts >= actions.size()) break;
      parts = std::min(parts * 2, actions.size());
    }
  }
  return actions;
}

}  // namespace session
