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

using traffic_model::Bar;
using traffic_model::Edit;
using traffic_model::Model;

// One session on a fresh window: start-up, the actions, the close. Every
// step returns the first difference found, empty when there is none.
class Session {
 public:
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
      if (messageDepth_ > 0) return;
      ++messageDepth_;
      for (int i = 0; i < ticksDuringMessage_; ++i) window_->Form().Timer1Timer();
      --messageDepth_;
    };
  }

  ~Session() {
    window_.reset();
    ResetMeasurementState();
  }

  std::string Start() {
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
    Perform(a);
    std::string failure = Check();
    ActionTimes& times = Times()[static_cast<int>(a.kind)];
    times.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ++times.count;
    return failure;
  }

  static std::array<ActionTimes, kKindCount>& Times() {
    static std::array<ActionTimes, kKindCount> times;
    return times;
  }

  std::string Finish() {
    Prepare(Action{});
    window_->CloseBox();
    model_.Close();
    std::string failure = CheckEffects();
    if (failure.empty() && State.AudioANC && window_->WindowShown()) failure = "the window stays open";
    return failure;
  }

 private:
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
    device_.rxResult = [record, readback, withData, recordings = 0](int function) mutable {
      if (function == 101) return readback;
      if (function != 201 && function != 202) return 0;
      return recordings++ < withData ? record : 0;
    };
    fileFailure_.clear();
    ticksDuringMessage_ = a.ticksDuringMessage;
  }

  void Perform(const Action& a) {
    OperatorDriver& w = *window_;
    const Edit edit = static_cast<Edit>(a.target);
    switch (a.kind) {
      case Kind::TypeAtEnd:
      case Kind::TypeOverAll: {
        w.Focus(EditOf(a.target));
        w.Press(a.kind == Kind::TypeOverAll ? Key::SelectAll : Key::End);
        w.Type(a.text);
        for (size_t i = 0; i < a.text.size(); ++i) {
          model_.TypeChar(edit, a.text[i], a.kind == Kind::TypeOverAll && i == 0);
        }
        break;
      }
      case Kind::Backspace: {
        w.Focus(EditOf(a.target));
        w.Press(Key::End);
        for (int i = 0; i < a.count; ++i) {
          w.Press(Key::Backspace);
          model_.Backspace(edit);
        }
        break;
      }
      case Kind::DeleteAll:
        w.Focus(EditOf(a.target));
        w.Press(Key::SelectAll);
        w.Press(Key::Delete);
        model_.DeleteAll(edit);
        break;
      case Kind::PasteAtEnd:
      case Kind::PasteOverAll: {
        w.SetClipboard(a.text);
        w.Focus(EditOf(a.target));
        w.Press(a.kind == Kind::PasteOverAll ? Key::SelectAll : Key::End);
        w.Press(Key::Paste);
        model_.Paste(edit, a.text, a.kind == Kind::PasteOverAll);
        break;
      }
      case Kind::BarArrow:
        for (int i = 0; i < a.count; ++i) {
          w.Scroll(BarOf(a.target), a.key < 0 ? ScrollStep::LineUp : ScrollStep::LineDown);
          model_.BarStep(static_cast<Bar>(a.target), a.key);
        }
        break;
      case Kind::BarKey: {
        w.Focus(BarOf(a.target));
        const Key key = static_cast<Key>(a.key);
        w.Press(key);
        const Bar bar = static_cast<Bar>(a.target);
        if (key == Key::Up || key == Key::PageUp) model_.BarStep(bar, -1);
        if (key == Key::Down || key == Key::PageDown) model_.BarStep(bar, 1);
        if (key == Key::Home) model_.BarTo(bar, 0);
        if (key == Key::End) model_.BarTo(bar, INT_MAX);
        break;
      }
      case Kind::BarDrag:
        w.DragThumb(BarOf(a.target), a.values);
        for (int p : a.values) model_.BarTo(static_cast<Bar>(a.target), p);
        break;
      case Kind::OutputHold:
        for (size_t i = 0; i < a.values.size(); ++i) {
          const int v = a.values[i];
          if (v > 0) {
            w.PressButton(OutputButton(a.target), MouseButton(v));
            model_.OutputDown(a.target);
          } else {
            w.ReleaseButton(OutputButton(a.target), MouseButton(-v));
            model_.OutputUp(a.target);
          }
          if (i == 0) {
            for (const Action& in : a.inner) Perform(in);
          }
        }
        break;
      case Kind::OutputDoubleClick:
        w.DoubleClickButton(OutputButton(a.target), MouseButton(a.key));
        for (int i = 0; i < 2; ++i) {
          model_.OutputDown(a.target);
          model_.OutputUp(a.target);
        }
        break;
      case Kind::OutputKey:
        w.Focus(OutputButton(a.target));
        w.Press(static_cast<Key>(a.key));
        break;
      case Kind::LatchClick:
        w.Click(Latch(a.target));
        model_.ToggleLatch(a.target);
        break;
      case Kind::LatchSpace:
        w.Focus(Latch(a.target));
        w.Press(Key::Space);
        model_.ToggleLatch(a.target);
        break;
      case Kind::LatchRightClick: PressAndRelease(w, Latch(a.target), Mouse::Right); break;
      case Kind::Preset:
        w.Click(a.target == 1 ? Control::Button5 : Control::Button6);
        model_.Preset(a.target);
        break;
      case Kind::Record:
        w.Click(Control::Button3);
        model_.Record(a.ticksDuringMessage);
        break;
      case Kind::Tick:
        w.Form().Timer1Timer();
        model_.TimerTick(a.ticksDuringMessage);
        break;
      case Kind::RecordContClick:
        w.Click(Control::RecordCont);
        model_.SetRecordContinuously(!model_.RecordContinuously());
        break;
      case Kind::MicClick:
        w.Click(a.target == 1 ? Control::RadioButton1 : Control::RadioButton2);
        model_.ChooseMicrophone(a.target);
        break;
      case Kind::ZoomButton: {
        static const Control buttons[] = {Control::Button8, Control::Button9, Control::Button10, Control::Button11};
        w.Click(buttons[a.target - 8]);
        if (a.target == 8) model_.SpectrumZoomIn();
        if (a.target == 9) model_.SpectrumZoomOut();
        if (a.target == 10) model_.TimeZoomIn();
        if (a.target == 11) model_.TimeZoomOut();
        break;
      }
      case Kind::PlotDrag: {
        const Mouse b = MouseButton(a.values[4]);
        w.ClientPress(a.values[0], a.values[1], b);
        model_.PlotDown(a.values[0], a.values[1]);
        w.ClientRelease(a.values[2], a.values[3], b);
        model_.PlotUp(a.values[2], a.values[3]);
        break;
      }
      case Kind::FftTable:
        w.ChooseMenu(Control::ShowTable1);
        model_.ShowFftTable();
        break;
      case Kind::SweepTable:
        w.ChooseMenu(Control::ShowLastSpectra1);
        model_.ShowSweepTable();
        break;
      case Kind::Ok:
        // The button lies on the result panel: only reachable while it shows.
        if (!model_.PanelVisible()) break;
        w.Click(Control::Button7);
        model_.HidePanel();
        break;
      case Kind::Harmonic:
        w.ChooseMenu(Control::Harmonic1);
        model_.DistortionMode(0);
        break;
      case Kind::Total:
        w.ChooseMenu(Control::All1);
        model_.DistortionMode(1);
        break;
      case Kind::DllVersion:
        w.Click(Control::Button12);
        model_.DllVersion(a.ticksDuringMessage);
        break;
      case Kind::Sweep:
        w.ChooseMenu(Control::RunSweep1);
        model_.Sweep(a.count, a.ticksDuringMessage);
        break;
      case Kind::SaveTable: {
        // The button lies on the result panel: only reachable while it shows.
        if (!model_.PanelVisible()) break;
        const std::string path = kSavePaths[a.target]
                                     ? saveDirectory_.path.string() + "/" + kSavePaths[a.target]
                                     : std::string();
        w.dialogs.savePath = path;
        w.Click(Control::Button13);
        model_.SaveTable(path, SaveRefused(a.target), a.ticksDuringMessage);
        if (!path.empty() && !SaveRefused(a.target)) fileFailure_ = CheckSavedTable(path, model_);
        break;
      }
      case Kind::Idle: w.Idle(); break;
    }
  }

  std::string CheckEffects() { return CompareEffects(device_, platform_, model_); }

  // The traffic of the action, then the state against the model and the
  // invariants of the measurement state, then the table saved.
  std::string Check() {
    std::string failure = CheckEffects();
    if (failure.empty()) failure = CompareWithModel(*window_, model_);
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

const std::array<ActionTimes, kKindCount>& SessionTimes() { return Session::Times(); }

}  // namespace session
