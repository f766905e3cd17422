/*
 * Runs a screen that records sound into one file, plays it back and shows the level on a meter. A
 * button creates a recorder or a player and starts it; the started object then reports to
 * audioQueueDidStart and audioQueueDidStop, which switch the controls, run the meter's timer and,
 * at the end, release the object. A set recorder_ or player_ therefore means that its work has not
 * been wound up yet. Interruptions, route changes and memory warnings go through the same stop,
 * pause and resume methods as the buttons.
 */
#include "KivSDK/audio/AudioMainVC.h"

#include <algorithm>
#include <cmath>

#include "KivSDK/audio/AudioUtil.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/log/LogUtil.h"
#include "platform/ui/navigation_controller.h"

namespace kiv {

namespace {
constexpr const char* kRecordingName = "Recording.caf";
constexpr double kBargraphInterval = 0.05;

phone::AudioSession& session() { return phone::AudioSession::shared(); }

// A level as the meter takes it: 0 to 1 (nothing that is not a number).
float clampLevel(float v) {
  // Written as a negation because a comparison with NaN is false: NaN gives 0 here, whereas a test
  // for v <= 0 would let it through. A level of 1.4 becomes 1 below.
  if (!(v > 0)) return 0;
  return std::min(v, 1.0f);
}
}  // namespace

AudioMainVC::AudioMainVC() : BaseVC("AudioMainVC") {
  // Recorder and player are both created on this path, so a new recording is what the next
  // playback reads.
  soundFileURL_ = AudioUtil::getRecordPath(kRecordingName);
  registerAction("recordOrStop:", this, &AudioMainVC::recordOrStop);
  registerAction("playOrStop:", this, &AudioMainVC::playOrStop);
  session().addObserver(this);
}

AudioMainVC::~AudioMainVC() {
  session().removeObserver(this);
  // The meter's timer first, then what it reads.
  stopBargraphTimer();
  // Noted before the objects are stopped, so that the shared session is deactivated only if this
  // screen was using it.
  bool running = false;
  if (recorder_) {
    running = running || recorder_->isRunning();
    // Cleared before stop(), so that no stop report reaches a screen that is being destroyed.
    recorder_->setDelegate(nullptr);
    recorder_->setStopping(true);
    recorder_->stop();  // completes the file
    recorder_.reset();
  }
  if (player_) {
    running = running || player_->isRunning();
    player_->setDelegate(nullptr);
    player_->stop(true);
    player_.reset();
  }
  if (running) session().setActive(false);
}

void AudioMainVC::viewDidLoad() {
  recordButton_ = outlet<phone::BarButtonItem>("recordButton");
  playButton_ = outlet<phone::BarButtonItem>("playButton");
  statusSign_ = outlet<phone::Label>("statusSign");
  addBargraphToView(view());
  if (recordButton_) recordButton_->setTitle(Global::lang("record"));
  if (playButton_) {
    playButton_->setTitle(Global::lang("play"));
    // A recording left from an earlier visit can be played at once.
    playButton_->setEnabled(AudioUtil::isAudioExistsWithName(kRecordingName));
  }
  if (statusSign_) statusSign_->setFont(phone::Font::named("Helvetica", 24));
  BaseVC::viewDidLoad();
}

void AudioMainVC::addBargraphToView(phone::View* view) {
  // Both meter views start with width 0 and stay invisible until updateBargraph sets their frames.
  levelMeter_ = std::make_shared<phone::ImageView>(phone::Rect{kMeterX, kMeterY, 0, kMeterHeight});
  levelMeter_->setImage(phone::Image::named("soundbar_mono"));
  // The bar image at its own size from the left, cut at the meter's width:
  // the meter shows the left part of the bar in proportion to the level.
  levelMeter_->setContentMode(phone::ContentMode::Left);
  levelMeter_->setClipsToBounds(true);
  peakLevelMeter_ = std::make_shared<phone::View>(phone::Rect{kMeterX, kMeterY, 0, kMeterHeight});
  peakLevelMeter_->setBackgroundColor(phone::Color::lightGray());
  view->addSubview(levelMeter_);
  view->addSubview(peakLevelMeter_);
}

void AudioMainVC::pushViewControllerFromSuperVC(phone::ViewController& superVC, bool animated) {
  auto* nav = superVC.navigationController();
  if (!nav) return;
  // The tab bar is hidden while the recorder is on the stack.
  setHidesBottomBarWhenPushed(true);
  nav->pushViewController(self(), animated);
}

// ----- the buttons -----

void AudioMainVC::recordOrStop(phone::BarButtonItem*) {
  // As long as recorder_ is set, a tap means stop, even if the stop report is still to come. This
  // keeps a second recorder from being opened on the same file.
  if (recorder_) {
    stopRecording();
    return;
  }
  session().setCategory(phone::AudioSessionCategory::RecordAudio);
  std::string error;
  auto recorder = phone::AudioRecorder::create(soundFileURL_, session().hardwareSampleRate(), &error);
  if (!recorder) {
    LogUtil::error("no recorder: " + error, "audio");
    return;
  }
  // Recorder and delegate are in place before start(), since audioQueueDidStart recognizes the
  // reporting object by comparing it with recorder_.
  recorder_ = recorder;
  recorder_->setDelegate(this);
  session().setActive(true);
  if (!recorder_->start(&error)) {
    // No start is reported, so the controls stay; nothing is left to stop.
    LogUtil::error("the recording did not start: " + error, "audio");
    recorder_.reset();
    session().setActive(false);
  }
}

// Leaves recorder_ set: audioQueueDidStop still needs it to match the report, read the failure
// text and restore the buttons.
void AudioMainVC::stopRecording() {
  if (!recorder_) return;
  recorder_->setStopping(true);
  recorder_->stop();
  session().setActive(false);
}

void AudioMainVC::playOrStop(phone::BarButtonItem*) {
  if (player_) {
    stopPlayback();
    return;
  }
  session().setCategory(phone::AudioSessionCategory::MediaPlayback);
  std::string error;
  auto player = phone::AudioPlayer::create(soundFileURL_, &error);
  if (!player) {
    LogUtil::error("no player: " + error, "audio");
    return;
  }
  // Set before start() for the same reason as the recorder: a start report from an object that is
  // not player_ would be ignored.
  player_ = player;
  player_->setDelegate(this);
  player_->setGain(1.0);
  session().setActive(true);
  if (!player_->start(&error)) {
    LogUtil::error("the playback did not start: " + error, "audio");
    player_.reset();
    session().setActive(false);
  }
}

void AudioMainVC::stopPlayback() {
  if (!player_) return;
  // The player stays until its stop report has been handled.
  player_->stop(true);
  session().setActive(false);
}

// Keeps player_ so that playback can go on from there. It does not set interruptedOnPlayback_; the
// caller decides whether the pause ends by itself or by the user's answer.
void AudioMainVC::pausePlayback() {
  if (player_ && player_->isRunning()) player_->pause();
}

void AudioMainVC::resumePlayback() {
  // A paused player has to count as running here, otherwise it would not be resumed. One that has
  // finished and been released is left alone.
  if (!player_ || !player_->isRunning()) return;
  session().setCategory(phone::AudioSessionCategory::MediaPlayback);
  // stopped or interrupted sessions may be inactive, so the session is activated before the player
  // resumes.
  session().setActive(true);
  player_->resume();
}

// ----- the reports -----

void AudioMainVC::audioQueueDidStart(phone::AudioQueueObject& object) {
  bool isRecorder = recorder_ && recorder_.get() == &object;
  bool isPlayer = player_ && player_.get() == &object;
  if (!isRecorder && !isPlayer) return;
  // Ends an earlier timer first, so that two timers never move the meter at once.
  stopBargraphTimer();
  // The repeating timer holds both screen and sound object weakly: it keeps neither alive, and a
  // tick after either is gone does nothing.
  std::weak_ptr<phone::AudioQueueObject> running = object.shared_from_this();
  phone::WeakRef<AudioMainVC> screen(this);
  bargraphTimer_ = phone::RunLoop::main().scheduleTimer(kBargraphInterval, true, [screen, running](phone::Timer&) {
    auto* s = screen.get();
    auto o = running.lock();
    if (s && o) s->updateBargraph(*o);
  });
  if (isPlayer) {
    // The other button is disabled while one object works, which keeps recording and playback from
    // overlapping on the one file.
    if (recordButton_) recordButton_->setEnabled(false);
    if (playButton_) playButton_->setTitle(Global::lang("stop"));
    if (statusSign_) {
      statusSign_->setText(Global::lang("playback"));
      statusSign_->setTextColor(phone::Color::black());
    }
  } else {
    if (playButton_) playButton_->setEnabled(false);
    if (recordButton_) recordButton_->setTitle(Global::lang("stop"));
    if (statusSign_) {
      statusSign_->setText(Global::lang("recording"));
      statusSign_->setTextColor(phone::Color{0.67, 0, 0, 1});
    }
  }
}

void AudioMainVC::audioQueueDidStop(phone::AudioQueueObject& object) {
  // The reporting object is kept alive by the report itself while this runs.
  if (player_ && player_.get() == &object) {
    if (recordButton_) recordButton_->setEnabled(true);
    if (playButton_) playButton_->setTitle(Global::lang("play"));
    stopBargraphTimer();
    player_.reset();
    // Without this, the end of an interruption could try to resume a playback that is already
    // over.
    interruptedOnPlayback_ = false;
  } else if (recorder_ && recorder_.get() == &object) {
    // Read before recorder_ is reset below. An empty text means an ordinary stop, for which
    // stopRecording deactivates the session itself.
    std::string failure = recorder_->failure();
    // Checked again because this recording may have just created the file.
    if (playButton_) playButton_->setEnabled(AudioUtil::isAudioExistsWithName(kRecordingName));
    if (recordButton_) recordButton_->setTitle(Global::lang("record"));
    stopBargraphTimer();
    recorder_.reset();
    if (!failure.empty()) {
      // Stopped by itself: what was captured is in the file, and the user
      // learns why the recording ended.
      LogUtil::error("the recording stopped: " + failure, "audio");
      session().setActive(false);
      showAlert("Recording Stopped", Global::lang("recordingCutShort"));
    }
  } else {
    // A report from an object that is neither current one must not clear the status or the meter
    // of the one at work.
    return;
  }
  if (statusSign_) statusSign_->setText("");
  resetBargraph();
}

// ----- the meter -----

phone::Color AudioMainVC::peakColor(double peak) {
  // Tested from the highest limit down, the first match deciding: 0.95 is red, 0.8 orange, 0.5
  // light gray, and 0.005 clear, which hides the mark.
  if (peak > 0.9) return phone::Color::red();
  if (peak > 0.7) return phone::Color::orange();
  if (peak > 0.01) return phone::Color::lightGray();
  return phone::Color::clear();
}

void AudioMainVC::updateBargraph(phone::AudioQueueObject& object) {
  if (!levelMeter_ || !peakLevelMeter_) return;
  // Levels of both channels are stored, but the views below draw channel 0 alone.
  for (int channel = 0; channel < 2; ++channel) {
    phone::AudioLevel l = object.level(channel);
    audioLevels_[size_t(channel)] = clampLevel(l.average);
    peakLevels_[size_t(channel)] = clampLevel(l.peak);
  }
  double level = audioLevels_[0], peak = peakLevels_[0];
  // With a level of 0.5 and a peak of 0.8, the bar covers half of kMeterWidth and the 3-wide peak
  // mark begins at four fifths of it.
  levelMeter_->setFrame({kMeterX, kMeterY, kMeterWidth * level, kMeterHeight});
  peakLevelMeter_->setFrame({kMeterX + kMeterWidth * peak, kMeterY, 3, kMeterHeight});
  peakLevelMeter_->setBackgroundColor(peakColor(peak));
}

void AudioMainVC::resetBargraph() {
  audioLevels_ = {};
  peakLevels_ = {};
  if (levelMeter_) levelMeter_->setFrame({kMeterX, kMeterY, 0, kMeterHeight});
  if (peakLevelMeter_) peakLevelMeter_->setFrame({kMeterX, kMeterY, 0, kMeterHeight});
}

// Does nothing when no timer is set, so the destructor and both reports can call it without
// asking.
void AudioMainVC::stopBargraphTimer() {
  if (bargraphTimer_) bargraphTimer_->invalidate();
  bargraphTimer_.reset();
}

// ----- the session -----

void AudioMainVC::audioSessionInterruptionBegan() {
  // A recording is ended for good, while a playback is paused and flagged so that
  // audioSessionInterruptionEnded takes it up again.
  if (recorder_ && recorder_->isRunning()) {
    stopRecording();
  } else if (player_ && player_->isRunning()) {
    pausePlayback();
    interruptedOnPlayback_ = true;
  }
}

void AudioMainVC::audioSessionInterruptionEnded() {
  if (!interruptedOnPlayback_) return;
  // Cleared before resuming, so that one interruption leads to one resume.
  interruptedOnPlayback_ = false;
  resumePlayback();
}

void AudioMainVC::audioSessionRouteChanged(phone::AudioRouteChangeReason reason, const std::string&) {
  // This screen changes the category itself, and resumePlayback does so while the player counts as
  // running. Reacting to that would pause the playback again.
  if (reason == phone::AudioRouteChangeReason::CategoryChange) return;
  if (recorder_ && recorder_->isRunning()) {
    stopRecording();
    showAlert("Recording Stopped", "Audio input was changed");
  } else if (player_ && player_->isRunning()) {
    // Playback pauses when the sound now comes from the speaker, as after headphones are pulled
    // out; a change to another route lets it go on.
    if (session().currentRoute() != phone::kAudioRouteSpeaker) return;
    pausePlayback();
    // One question at a time: a second change while it is asked adds none.
    if (routeAlert_) return;
    auto alert = std::make_shared<phone::AlertView>("Playback Paused", "Audio output was changed", this, "Stop",
                                                    std::vector<std::string>{"Play"});
    // Remembered before it is shown, so that alertViewClickedButtonAtIndex can tell which alert
    // was answered.
    routeAlert_ = alert;
    alert->show();
  }
}

void AudioMainVC::alertViewClickedButtonAtIndex(phone::AlertView& alert, int index) {
  if (!routeAlert_.is(&alert)) return;
  routeAlert_.reset();
  // Index 1 is "Play"; another index stops. If the playback ended while the question was open,
  // player_ is null and neither branch does anything.
  if (index == 1) resumePlayback();
  else if (player_) stopPlayback();
}

void AudioMainVC::didReceiveMemoryWarning() {
  BaseVC::didReceiveMemoryWarning();
  // A running playback is not touched by the warning.
  if (recorder_ && recorder_->isRunning()) {
    stopRecording();
    showAlert("Recording Stopped", "Not enough disk space to continue recording");
  }
}

void AudioMainVC::showAlert(const std::string& title, const std::string& message) {
  // Passes no delegate, so these notices never reach alertViewClickedButtonAtIndex.
  auto alert = std::make_shared<phone::AlertView>(title, message, nullptr, "OK");
  alert->show();
}

}  // namespace kiv
