/*
 * Runs one session at a time and stops at the first difference. Each step has the same course:
 * Prepare empties the logs and gives device and model the same answers, the step is done on both
 * the window and the model, and the logs and states are compared. The measurement state is global,
 * so a Session resets it at both ends and two sessions must not overlap. The times per kind of
 * action are kept across sessions.
 */
#include "tests/SessionRunner.h"

#include <chrono>
#include <climits>
#include <memory>

#include "core/MeasurementState.h"
#include "tests/FakeDevice.h"
#include "testing/RecordingPlatform.h"
#include "testing/ScratchDirectory.h"
#include "tests/SessionChecks.h"
#include "tests/TrafficModel.h"

namespace session {

namespace {

using traffic_model::Model;

// One session on a fresh window: start-up, the actions, the close. Every
// step returns the first difference found, empty when there is none.
class Session {
 public:
  // Device and reference levels get the same words, so the model's sweep levels rest on the
  // samples the program receives. The callbacks hold `this`, so a Session must stay where it was
  // built.
  explicit Session(const SessionSetup& setup)
      : setup_(setup), references_(Words(setup.wordsKind)) {
    ResetMeasurementState();
    device_.words = Words(setup.wordsKind);
    model_.levelAt = [this](int32_t count, double frequency) {
      return references_.At(count, frequency);
    };
    device_.version = VersionText(setup.versionKind);
    platform_.currentDirectory = setup.directory;
    // The nested loop of an open message box delivers timer ticks.
    platform_.duringMessage = [this] {
      // A tick may itself open a message box. Without this guard its loop would deliver ticks
      // again, possibly without end. With two ticks set, the outer box delivers two and a nested
      // one none.
      if (messageDepth_ > 0) return;
      ++messageDepth_;
      for (int i = 0; i < ticksDuringMessage_; ++i) window_->Form().Timer1Timer();
      --messageDepth_;
    };
  }

  // The window goes before the reset, so nothing it writes to State while closing down reaches the
  // next session.
  ~Session() {
    window_.reset();
    ResetMeasurementState();
  }

  std::string Start() {
    // A default action supplies the plain answers: 32000 bytes recorded, 8 read back and no ticks
    // during a message.
    Prepare(Action{});
    window_ = OpenWindow(false);
    // Ticks come only from the actions.
    window_->Front().StopTimer();
    window_->Show();
    window_->Idle();  // the first paint
    model_.Show(setup_.directory);
    return Check();
  }

  std::string Do(const Action& a) {
    const auto started = std::chrono::steady_clock::now();
    Prepare(a);
    // Performance keeps references, so the path needs a named string that lives until Perform has
    // returned.
    const std::string saveDirectory = saveDirectory_.path.string();
    Performance performance{*window_, model_, saveDirectory, fileFailure_};
    Perform(a, performance);
    // The comparison falls inside the measured time, so the profile shows the cost of an action
    // together with its checks.
    std::string failure = Check();
    ActionTimes& times = Times()[static_cast<int>(a.kind)];
    times.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ++times.count;
    return failure;
  }

  static std::array<ActionTimes, kKindCount>& Times() {
    // One table for the whole process, starting at zero and not locked against use from several
    // threads.
    static std::array<ActionTimes, kKindCount> times;
    return times;
  }

  // Only the effects are compared after the close, not the controls or the state. With AudioANC
  // set, the window must also be gone.
  std::string Finish() {
    Prepare(Action{});
    window_->CloseBox();
    model_.Close();
    std::string failure = CheckEffects();
    if (failure.empty() && State.AudioANC && window_->WindowShown()) failure = "the window stays open";
    return failure;
  }

 private:
  // Must run before each step, as effects left from the previous one would show up as differences.
  void Prepare(const Action& a) {
    device_.Clear();
    platform_.sleeps.clear();
    platform_.messages.clear();
    model_.effects.Clear();
    model_.answers.recordBytes = a.recordBytes;
    model_.answers.readbackBytes = a.readbackBytes;
    model_.answers.version = device_.version;
    const int32_t record = a.recordBytes, readback = a.readbackBytes;
    // A sweep's later recordings may get no data.
    const int withData = a.kind == Kind::Sweep ? a.count : INT_MAX;
    // Each call of Prepare stores a new function whose counter starts at 0. In a sweep with a
    // count of 2, the first two calls of 201 or 202 return the record bytes and later ones 0.
    // Other kinds have no such limit.
    device_.rxResult = [record, readback, withData, recordings = 0](int function) mutable {
      if (function == 101) return readback;
      if (function != 201 && function != 202) return 0;
      return recordings++ < withData ? record : 0;
    };
    fileFailure_.clear();
    ticksDuringMessage_ = a.ticksDuringMessage;
  }

  std::string CheckEffects() { return CompareEffects(device_, platform_, model_); }

  // The traffic of the action, then the state against the model and the
  // invariants of the measurement state, then the table saved.
  std::string Check() {
    std::string failure = CheckEffects();
    if (failure.empty()) failure = CompareWithModel(*window_, model_);
    // The table's difference was noted while the action ran, but is reported only if traffic and
    // state agree.
    if (failure.empty()) failure = fileFailure_;
    return failure;
  }

  SessionSetup setup_;
  ReferenceLevels references_;
  ScratchDirectory saveDirectory_{"session"};
  std::string fileFailure_;
  FakeDevice device_;
  RecordingPlatform platform_;
  Model model_;
  std::unique_ptr<OperatorDriver> window_;
  int ticksDuringMessage_ = 0;
  int messageDepth_ = 0;
};

}  // namespace

// The count in a Failure includes the failing action: a difference after the third action, index
// 2, gives 3, so the first 3 actions are enough to repeat it.
std::optional<Failure> RunSession(const SessionSetup& setup, const std::vector<Action>& actions) {
  Session session(setup);
  std::string failure = session.Start();
  if (!failure.empty()) return Failure{0, "at start-up: " + failure};
  for (size_t i = 0; i < actions.size(); ++i) {
    failure = session.Do(actions[i]);
    if (!failure.empty()) return Failure{i + 1, failure};
  }
  failure = session.Finish();
  if (!failure.empty()) return Failure{actions.size(), "at close: " + failure};
  return std::nullopt;
}

// Only Do adds to these times, so start-up and close are not in them.
const std::array<ActionTimes, kKindCount>& SessionTimes() { return Session::Times(); }

}  // namespace session
