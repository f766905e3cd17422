// The audio recorder screen on SDL's "disk" audio driver: a known tone goes
// in through the driver's input file, the recording is read back with
// libsndfile, the playback comes out in the driver's output file, and the
// level bars follow. Interruptions, route changes and memory warnings as the
// screen's state table says.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "KivSDK/audio/AudioMainVC.h"
#include "KivSDK/audio/AudioUtil.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/core/ScreenRegistry.h"
#include "client/ScreenCatalogue.h"
#include "platform/foundation/files.h"
#include "support/screen_fixture.h"

namespace fs = std::filesystem;
using phone::AudioSession;

namespace {

// Used by tone() to turn a frequency into an angle per sample.
constexpr double kPi = 3.14159265358979323846;

// Makes mono 16-bit samples, with `amplitude` as a fraction of full scale: 0.5 peaks near 16384.
// The phase starts at zero, so the first sample is 0, which matters when playback is compared with
// the input.
std::vector<int16_t> tone(double frequency, double seconds, int rate, double amplitude) {
  std::vector<int16_t> s(size_t(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = int16_t(std::lround(amplitude * 32767 * std::sin(2 * kPi * frequency * double(i) / rate)));
  return s;
}

// Writes bare samples in the machine's byte order, with no header, as the disk driver's input
// file.
void writeRaw(const fs::path& p, const std::vector<int16_t>& s) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size() * sizeof(int16_t)));
}

// A file that cannot be read gives an empty list, and an odd last byte is dropped by the division.
std::vector<int16_t> readRaw(const fs::path& p) {
  auto bytes = phone::readFile(p).value_or("");
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

struct CafFile {
  // Zeroed because libsndfile expects the format field to be 0 when a file with its own header is
  // opened for reading.
  SF_INFO info{};
  std::vector<int16_t> samples;
  bool ok = false;
};

CafFile readCaf(const fs::path& p) {
  CafFile f;
  SNDFILE* sf = sf_open(p.c_str(), SFM_READ, &f.info);
  if (!sf) return f;
  // A frame holds one sample per channel, so the buffer needs frames times channels.
  f.samples.resize(size_t(f.info.frames * f.info.channels));
  sf_readf_short(sf, f.samples.data(), f.info.frames);
  sf_close(sf);
  // The mask keeps the container type and leaves out sample format and byte order, which the tests
  // check separately.
  f.ok = (f.info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_CAF;
  return f;
}

// The frequency of a tone from its rising zero crossings.
double frequencyOf(const std::vector<int16_t>& s, size_t count, int rate) {
  // Each period crosses zero upwards once. The start of the first period has no sample before it
  // and is not counted: one second of 440 Hz at 44100 gives 439 crossings and so 439 Hz, which is
  // why callers allow a tolerance.
  int crossings = 0;
  count = std::min(count, s.size());
  for (size_t i = 1; i < count; ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
  return count ? crossings * double(rate) / double(count) : 0;
}

// A queue object whose levels a test sets, for the meter.
class FixedLevels : public phone::AudioQueueObject {
 public:
  FixedLevels(float average, float peak) : AudioQueueObject("none.caf", 8000, 1) {
    // A single level, set once. The empty service() and deviceCallback() never change it, so the
    // meter sees just what the test passed in.
    levels_ = {phone::AudioLevel{average, peak}};
  }
  bool isRecorder() const override { return true; }
  void service() override {}

 protected:
  void deviceCallback(uint8_t*, int) override {}
};

// Gives each test a fresh audio session and a pair of raw files standing for microphone and
// loudspeaker. The helpers tap a button and then run the main loop until the screen shows the
// result, because the recorder and player report their start and stop through the loop.
class AudioRecorderScreen : public testsupport::ScreenTest {
 protected:
  void SetUp() override {
    testsupport::ScreenTest::SetUp();
    // The session is shared by the whole process, so state from an earlier test is cleared before
    // this one sets up its device.
    AudioSession::shared().reset();
    in = phone::dataFolder() / "in.raw";
    out = phone::dataFolder() / "out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    // The input file is named here but not created. A test that wants a microphone writes it
    // first; leaving it out gives the case without an input device.
    setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    // Read after the driver variables are set. Tones and expected frame counts are built from this
    // rate, so the tests do not depend on the 44100 the member starts with.
    rate = int(AudioSession::shared().hardwareSampleRate());
  }
  void TearDown() override {
    screen.reset();
    // Showing an empty controller makes the window let go of the audio screen, after the test's
    // own reference has gone. The session is reset next, and the base class comes last because
    // `ui` is still needed here.
    ui->show(std::make_shared<phone::ViewController>());
    AudioSession::shared().reset();
    testsupport::ScreenTest::TearDown();
  }
  fs::path recording() { return phone::documentsFolder() / "Audio" / "Recording.caf"; }

  // Puts a new screen in a navigation controller. It returns void because gtest's ASSERT macros
  // leave the function they stand in with a plain return.
  void open() {
    screen = std::make_shared<kiv::AudioMainVC>();
    ui->show(std::make_shared<kiv::CommonNC>(screen));
    ASSERT_TRUE(screen->recordButton());
    ASSERT_TRUE(screen->playButton());
    ASSERT_TRUE(screen->statusSign());
  }
  // Runs the main loop until the condition holds or the time is up, and settles the interface in
  // both cases, so later checks see a finished layout. The result tells the two apart.
  bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
    bool ok = phone::RunLoop::main().runUntil(done, seconds);
    ui->settle();
    return ok;
  }
  std::string status() { return screen->statusSign()->text(); }
  bool recordingShown() { return status() == kiv::Global::lang("recording"); }
  bool playingShown() { return status() == kiv::Global::lang("playback"); }
  // The play button's enabled state is left to the callers, since it depends on whether a
  // recording exists.
  void expectIdle() {
    EXPECT_FALSE(screen->recorder());
    EXPECT_FALSE(screen->player());
    EXPECT_FALSE(screen->bargraphTimer());
    EXPECT_EQ(screen->recordButton()->title(), kiv::Global::lang("record"));
    EXPECT_TRUE(screen->recordButton()->isEnabled());
    EXPECT_EQ(screen->playButton()->title(), kiv::Global::lang("play"));
    EXPECT_EQ(status(), "");
    EXPECT_EQ(screen->levelMeter()->frame().width(), 0);
    // At rest the peak marker sits at the left end of the bar, x 41, with no width.
    EXPECT_EQ(screen->peakLevelMeter()->frame(), (phone::Rect{41, 47, 0, 45}));
  }
  // Taps record and waits for the recorder's start to show.
  void startRecording() {
    ASSERT_TRUE(ui->tapBarItem(*screen->recordButton()));
    ASSERT_TRUE(pumpUntil([&] { return recordingShown(); })) << "the recorder reported no start";
  }
  void startPlaying() {
    ASSERT_TRUE(screen->playButton()->isEnabled());
    // A message box still open would be a leftover from an earlier step. Its title goes into the
    // failure text, which is built only when there is a box.
    ASSERT_FALSE(ui->alert()) << ui->alert()->title();
    ASSERT_TRUE(ui->tapBarItem(*screen->playButton()));
    ASSERT_TRUE(pumpUntil([&] { return playingShown(); })) << "the player reported no start";
  }
  // Records that much of the input file's tone and waits for the stop.
  void recordSeconds(double seconds) {
    startRecording();
    // Waits for at least this many frames, 66150 for 1.5 seconds at 44100; the file may hold more,
    // as recording goes on until the stop takes effect. The null check covers a recorder that
    // ended by itself, which then shows as a timeout.
    ASSERT_TRUE(pumpUntil([&] { return screen->recorder() && screen->recorder()->framesRecorded() >= seconds * rate; }));
    ASSERT_TRUE(ui->tapBarItem(*screen->recordButton()));
    // Callers read the file next, so the helper returns after the screen has let go of its
    // recorder.
    ASSERT_TRUE(pumpUntil([&] { return !screen->recorder(); }));
  }

  fs::path in, out;
  int rate = 44100;
  std::shared_ptr<kiv::AudioMainVC> screen;
};

}  // namespace

TEST_F(AudioRecorderScreen, RecordsAToneReadsItBackAndPlaysItWithTheBarsMoving) {
  auto input = tone(440, 1.0, rate, 0.5);
  writeRaw(in, input);
  open();
  EXPECT_EQ(ui->navigationStack().size(), 1u);
  EXPECT_FALSE(screen->playButton()->isEnabled()) << "nothing recorded yet";
  expectIdle();
  snapshot("audio_idle");

  startRecording();
  EXPECT_FALSE(screen->playButton()->isEnabled());
  EXPECT_EQ(screen->recordButton()->title(), kiv::Global::lang("stop"));
  EXPECT_EQ(screen->statusSign()->textColor(), (phone::Color{0.67, 0, 0, 1}));
  EXPECT_TRUE(screen->bargraphTimer());
  double widest = 0, peakX = 0;
  bool pictured = false;
  ASSERT_TRUE(pumpUntil([&] {
    // The bars change while the loop runs and go back to zero at the stop, so the largest values
    // are collected on each look at the condition.
    widest = std::max(widest, screen->levelMeter()->frame().width());
    peakX = std::max(peakX, screen->peakLevelMeter()->frame().x());
    // Takes one picture, once the bar is well on its way to its expected 84.
    if (!pictured && screen->levelMeter()->frame().width() > 60) {
      pictured = true;
      snapshot("audio_recording");
    }
    return screen->recorder()->framesRecorded() >= int64_t(input.size());
  }));
  // A sine of amplitude 0.5: its RMS is 0.35 (a bar of 84), its peak 0.5
  // (the marker at 41 + 119).
  EXPECT_NEAR(widest, 238 * 0.5 / std::sqrt(2.0), 10);
  EXPECT_NEAR(peakX, 41 + 238 * 0.5, 4);
  EXPECT_EQ(screen->peakLevelMeter()->frame().width(), 3);
  // Called directly, not tapped, so no turn of the loop comes between the stop and the next check.
  screen->recordOrStop(screen->recordButton().get());
  EXPECT_TRUE(screen->recorder()) << "the recorder stays until its stop report is handled";
  ASSERT_TRUE(pumpUntil([&] { return !screen->recorder(); }));
  expectIdle();
  EXPECT_TRUE(screen->playButton()->isEnabled());
  EXPECT_FALSE(AudioSession::shared().isActive());
  snapshot("audio_recorded");

  CafFile f = readCaf(recording());
  ASSERT_TRUE(f.ok) << sf_strerror(nullptr);
  EXPECT_EQ(f.info.samplerate, rate);
  EXPECT_EQ(f.info.channels, 1);
  EXPECT_EQ(f.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
  EXPECT_EQ(f.info.format & SF_FORMAT_ENDMASK, SF_ENDIAN_LITTLE);
  ASSERT_GE(f.info.frames, sf_count_t(input.size()));
  // Recording runs on past the end of the input until the stop takes effect; half a second is
  // allowed for that.
  EXPECT_LT(f.info.frames, sf_count_t(input.size()) + rate / 2);
  // An exact match from the first sample: nothing is lost at the start, and no gain or rate
  // conversion touches the samples.
  EXPECT_TRUE(std::equal(input.begin(), input.end(), f.samples.begin()));
  // Counts over the input's length alone, because what was recorded after it is not part of the
  // tone.
  EXPECT_NEAR(frequencyOf(f.samples, input.size(), rate), 440, 2);

  // Played to the end: the controls come back by themselves.
  startPlaying();
  EXPECT_FALSE(screen->recordButton()->isEnabled());
  EXPECT_EQ(screen->playButton()->title(), kiv::Global::lang("stop"));
  EXPECT_EQ(screen->statusSign()->textColor(), phone::Color::black());
  widest = 0;
  pictured = false;
  ASSERT_TRUE(pumpUntil([&] {
    widest = std::max(widest, screen->levelMeter()->frame().width());
    if (!pictured && screen->levelMeter()->frame().width() > 60) {
      pictured = true;
      snapshot("audio_playing");
    }
    return !screen->player();
  }));
  EXPECT_NEAR(widest, 238 * 0.5 / std::sqrt(2.0), 10);
  expectIdle();
  snapshot("audio_played");
  auto played = readRaw(out);
  // The output may begin with silence from before the first buffer. Skipping the zeros also
  // removes the tone's own first sample, which is 0, so the comparisons below leave that sample
  // out of the input too.
  auto first = std::find_if(played.begin(), played.end(), [](int16_t v) { return v != 0; });
  played.erase(played.begin(), first);
  // Has to hold before std::equal below, which reads as many played samples as the input range has
  // and does not check for their end.
  ASSERT_GE(played.size(), input.size() - 1);
  EXPECT_NEAR(frequencyOf(played, input.size() - 1, rate), 440, 2);
  EXPECT_TRUE(std::equal(input.begin() + 1, input.end(), played.begin()));
}

TEST_F(AudioRecorderScreen, AnExistingRecordingCanBePlayedAndASecondOneReplacesIt) {
  // The tone lasts longer than the 1.5 seconds recorded from it.
  writeRaw(in, tone(300, 2.0, rate, 0.4));
  open();
  recordSeconds(1.5);
  auto longer = readCaf(recording());
  ASSERT_TRUE(longer.ok);

  // Opened again: the file is there, so play is offered at once.
  screen.reset();
  open();
  EXPECT_TRUE(screen->playButton()->isEnabled());
  // Another pitch and a shorter length, so that remains of the first recording would show in the
  // frame count or in the frequency.
  writeRaw(in, tone(1000, 0.3, rate, 0.4));
  recordSeconds(0.3);
  CafFile shorter = readCaf(recording());
  ASSERT_TRUE(shorter.ok);
  EXPECT_LT(shorter.info.frames, longer.info.frames);
  // Over 0.3 seconds one missed crossing is worth about 3.3 Hz, so the tolerance is wider than for
  // the one-second tone.
  EXPECT_NEAR(frequencyOf(shorter.samples, size_t(0.3 * rate), rate), 1000, 10);

  // Stopped by the user while playing.
  startPlaying();
  screen->playOrStop(screen->playButton().get());
  EXPECT_TRUE(screen->player()) << "the player stays until its stop report is handled";
  ASSERT_TRUE(pumpUntil([&] { return !screen->player(); }));
  expectIdle();
}

TEST_F(AudioRecorderScreen, ARecordingCutShortStaysReadable) {
  writeRaw(in, tone(500, 3.0, rate, 0.5));
  open();
  startRecording();
  // Half a second is in hand before the screen goes, which gives the file a known minimum to be
  // checked against.
  ASSERT_TRUE(pumpUntil([&] { return screen->recorder()->framesRecorded() > rate / 2; }));
  // The screen goes while recording.
  ui->show(std::make_shared<phone::ViewController>());
  screen.reset();
  // With both references to the screen gone, this lets the loop finish calls still queued before
  // the file is read.
  phone::RunLoop::main().drain();
  CafFile f = readCaf(recording());
  ASSERT_TRUE(f.ok);
  EXPECT_GT(f.info.frames, rate / 2);
  EXPECT_NEAR(frequencyOf(f.samples, size_t(rate / 2), rate), 500, 5);

  // The file cannot take more (as on a full disk): the recording stops by
  // itself, keeps what it has, and says so.
  open();
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default this signal ends the process when a write passes the size limit. Ignored, it lets
  // the write fail with an error the recorder can react to.
  auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Lowers the soft limit and keeps the hard one, so the old value can be set again without
  // special rights. 65536 bytes are 32768 mono 16-bit frames less the header, hence the upper
  // bound checked on the cut file; at 44100 that is about 0.74 seconds.
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  startRecording();
  // The outcome is kept in a variable and asserted after the limit and the signal handler are
  // restored. Both apply to the whole process, and a failed ASSERT here would return with them
  // still changed.
  bool stopped = pumpUntil([&] { return !screen->recorder(); });
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSignal);
  ASSERT_TRUE(stopped);
  expectIdle();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->title(), "Recording Stopped");
  EXPECT_EQ(ui->alert()->message(), kiv::Global::lang("recordingCutShort"));
  snapshot("audio_recording_cut_short");
  ui->pressAlertButton("OK");
  EXPECT_TRUE(screen->playButton()->isEnabled());
  CafFile cut = readCaf(recording());
  ASSERT_TRUE(cut.ok);
  EXPECT_GT(cut.info.frames, 0);
  EXPECT_LT(cut.info.frames, 32 * 1024);
  // The whole file can be measured, since the limit is reached long before the three seconds of
  // tone run out.
  EXPECT_NEAR(frequencyOf(cut.samples, size_t(cut.info.frames), rate), 500, 10);
}

TEST_F(AudioRecorderScreen, NoInputLeavesTheControlsAsTheyWere) {
  // The driver's input file is missing: no input device.
  open();
  ASSERT_TRUE(ui->tapBarItem(*screen->recordButton()));
  // Gives a late report from the recorder time to arrive before the controls are checked.
  ui->wait(0.2);
  expectIdle();
  EXPECT_FALSE(screen->playButton()->isEnabled());
  EXPECT_FALSE(fs::exists(recording()));
  // A resume with no player does nothing.
  screen->resumePlayback();
  AudioSession::shared().beginInterruption();
  AudioSession::shared().endInterruption();
  ui->wait(0.1);
  expectIdle();
  // The end of an interruption must not activate a session that had nothing running.
  EXPECT_FALSE(AudioSession::shared().isActive());
}

TEST_F(AudioRecorderScreen, InterruptionsRouteChangesAndMemoryWarnings) {
  writeRaw(in, tone(440, 4.0, rate, 0.5));
  open();
  auto& session = AudioSession::shared();
  const std::string speaker = phone::kAudioRouteSpeaker, headphone = phone::kAudioRouteHeadphone;
  using Reason = phone::AudioRouteChangeReason;

  // One event during a recording, whether it ends the recording, and the message expected. The
  // events capture by reference and run after startRecording(), so they act on the recording then
  // in progress.
  struct RecordingCase {
    const char* name;
    std::function<void()> event;
    bool stops;
    const char* alertMessage;  // nullptr: no alert
  };
  std::vector<RecordingCase> recordingCases = {
      {"interruption", [&] { session.beginInterruption(); }, true, nullptr},
      {"headphones in", [&] { session.changeRoute(headphone, Reason::NewDeviceAvailable); }, true,
       "Audio input was changed"},
      {"memory warning", [&] { screen->didReceiveMemoryWarning(); }, true,
       "Not enough disk space to continue recording"},
      {"category change", [&] { session.setCategory(phone::AudioSessionCategory::PlayAndRecord); }, false, nullptr},
  };
  for (auto& c : recordingCases) {
    SCOPED_TRACE(c.name);
    startRecording();
    c.event();
    // The wait matters for the case that must not stop: a wrong stop would have time to show.
    ui->wait(0.1);
    if (c.stops) {
      ASSERT_TRUE(pumpUntil([&] { return !screen->recorder(); }));
      expectIdle();
      EXPECT_TRUE(screen->playButton()->isEnabled());
      EXPECT_TRUE(readCaf(recording()).ok) << "what was recorded is a complete file";
    } else {
      EXPECT_TRUE(screen->recorder() && screen->recorder()->isRunning());
      EXPECT_TRUE(recordingShown());
    }
    if (c.alertMessage) {
      ASSERT_TRUE(ui->alert());
      EXPECT_EQ(ui->alert()->title(), "Recording Stopped");
      EXPECT_EQ(ui->alert()->message(), c.alertMessage);
      EXPECT_EQ(ui->alert()->buttonTitles(), std::vector<std::string>{"OK"});
      // Two cases bring a message; the first letter tells "headphones in" from "memory warning"
      // for the picture's name.
      snapshot(std::string("audio_recording_stopped_") + (c.name[0] == 'h' ? "route" : "memory"));
      ui->pressAlertButton("OK");
    } else {
      EXPECT_FALSE(ui->alert());
    }
    // Puts things back for the next case: the interruption case leaves the session interrupted,
    // the category case leaves the recorder running, and the headphones case leaves another route.
    if (session.isInterrupted()) session.endInterruption();
    if (screen->recorder()) {
      ASSERT_TRUE(ui->tapBarItem(*screen->recordButton()));
      ASSERT_TRUE(pumpUntil([&] { return !screen->recorder(); }));
    }
    session.changeRoute(speaker, Reason::OldDeviceUnavailable);
    ui->wait(0.05);
  }

  // Idle: a route change or a memory warning does nothing.
  session.changeRoute(headphone, Reason::NewDeviceAvailable);
  screen->didReceiveMemoryWarning();
  ui->wait(0.05);
  EXPECT_FALSE(ui->alert());
  expectIdle();

  // Playing, interrupted: paused until the interruption ends, then on.
  startPlaying();
  session.beginInterruption();
  // The notice is handled when the loop runs, so the flag is waited for before the player is
  // looked at.
  ASSERT_TRUE(pumpUntil([&] { return screen->interruptedOnPlayback(); }));
  ASSERT_TRUE(screen->player());
  EXPECT_TRUE(screen->player()->isPaused());
  // The position at the pause. It must stand still during the wait and pass this value after the
  // interruption, which shows that playback really stops and goes on.
  int64_t at = screen->player()->framesPlayed();
  ui->wait(0.1);
  EXPECT_EQ(screen->player()->framesPlayed(), at);
  EXPECT_TRUE(playingShown());
  snapshot("audio_interrupted");
  session.endInterruption();
  ASSERT_TRUE(pumpUntil([&] { return !screen->interruptedOnPlayback(); }));
  EXPECT_FALSE(screen->player()->isPaused());
  EXPECT_TRUE(session.isActive());
  ASSERT_TRUE(pumpUntil([&] { return screen->player()->framesPlayed() > at; }));

  // Headphones in while playing: nothing.
  session.changeRoute(headphone, Reason::NewDeviceAvailable);
  ui->wait(0.05);
  EXPECT_FALSE(ui->alert());
  EXPECT_FALSE(screen->player()->isPaused());

  // Headphones out (the route becomes the speaker): paused, and asked.
  session.changeRoute(speaker, Reason::OldDeviceUnavailable);
  ASSERT_TRUE(pumpUntil([&] { return ui->alert() != nullptr; }));
  EXPECT_TRUE(screen->player()->isPaused());
  EXPECT_EQ(ui->alert()->title(), "Playback Paused");
  EXPECT_EQ(ui->alert()->message(), "Audio output was changed");
  EXPECT_EQ(ui->alert()->buttonTitles(), (std::vector<std::string>{"Stop", "Play"}));
  snapshot("audio_playback_paused");
  ui->pressAlertButton("Play");
  EXPECT_FALSE(screen->player()->isPaused());

  // Out and in and out again before the first notice is heard: the route
  // read then is the speaker's, and one question is asked.
  session.changeRoute(headphone, Reason::NewDeviceAvailable);
  session.changeRoute(speaker, Reason::OldDeviceUnavailable);
  ASSERT_TRUE(pumpUntil([&] { return ui->alert() != nullptr; }));
  // Leaves time for a second notice to open another box; after one press of Stop there must be
  // none left.
  ui->wait(0.05);
  ui->pressAlertButton("Stop");
  EXPECT_FALSE(ui->alert());
  ASSERT_TRUE(pumpUntil([&] { return !screen->player(); }));
  expectIdle();

  // An interruption that ends after the user stopped the paused playback:
  // there is nothing to resume.
  startPlaying();
  session.beginInterruption();
  ASSERT_TRUE(pumpUntil([&] { return screen->interruptedOnPlayback(); }));
  // The player is paused, not gone, so the same button still stops it while the session is
  // interrupted.
  ASSERT_TRUE(ui->tapBarItem(*screen->playButton()));
  ASSERT_TRUE(pumpUntil([&] { return !screen->player(); }));
  session.endInterruption();
  ui->wait(0.1);
  expectIdle();
  EXPECT_FALSE(screen->interruptedOnPlayback());
}

TEST_F(AudioRecorderScreen, TheMeterFollowsLevelsWithinItsBounds) {
  open();
  // The bar is 238 wide and starts at x 41: an average of 0.25 gives a width of 59.5, a peak of
  // 0.8 puts the marker at 41 + 190.4. Values above 1 stop at 238 and 279; negative values and NAN
  // count as 0. The colour goes with the peak, from clear through light gray and orange to red.
  struct Case {
    float average, peak;
    double width, markerX;
    phone::Color colour;
  } cases[] = {
      {0.5f, 0.95f, 119, 41 + 238 * 0.95, phone::Color::red()},
      {0.25f, 0.8f, 59.5, 41 + 238 * 0.8, phone::Color::orange()},
      {0.1f, 0.5f, 23.8, 41 + 119, phone::Color::lightGray()},
      {0.001f, 0.005f, 0.238, 41 + 238 * 0.005, phone::Color::clear()},
      {1.7f, 3.0f, 238, 279, phone::Color::red()},
      {-0.3f, -1.0f, 0, 41, phone::Color::clear()},
      {NAN, NAN, 0, 41, phone::Color::clear()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.peak);
    auto levels = std::make_shared<FixedLevels>(c.average, c.peak);
    // Handed over directly, with no recorder, player or timer running, so nothing else moves the
    // bars.
    screen->updateBargraph(*levels);
    EXPECT_NEAR(screen->levelMeter()->frame().width(), c.width, 1e-3);
    EXPECT_EQ(screen->levelMeter()->frame().height(), 45);
    EXPECT_NEAR(screen->peakLevelMeter()->frame().x(), c.markerX, 1e-3);
    // The marker keeps its width of 3 even at level zero, where the clear colour hides it;
    // resetBargraph() below is what takes the width to 0.
    EXPECT_EQ(screen->peakLevelMeter()->frame().size, (phone::Size{3, 45}));
    EXPECT_EQ(screen->peakLevelMeter()->backgroundColor(), c.colour);
    if (c.average == 0.5f) snapshot("audio_meter_red");
  }
  screen->resetBargraph();
  EXPECT_EQ(screen->levelMeter()->frame(), (phone::Rect{41, 47, 0, 45}));
  EXPECT_EQ(screen->peakLevelMeter()->frame(), (phone::Rect{41, 47, 0, 45}));
}

TEST_F(AudioRecorderScreen, TheMenuNameMakesTheScreen) {
  // Fills the registry first, since createScreen() finds the screen by its name.
  kiv::registerAllScreens();
  auto made = kiv::createScreen("AudioMainVC");
  ASSERT_TRUE(made);
  EXPECT_STREQ(made->className(), "AudioMainVC");
  EXPECT_TRUE(dynamic_cast<kiv::AudioMainVC*>(made.get()));
  EXPECT_EQ(kiv::AudioUtil::getRecordPath("Recording.caf"), recording());
  // No recording is made in this test, yet the folder for it has to exist.
  EXPECT_TRUE(fs::is_directory(recording().parent_path()));
  EXPECT_FALSE(kiv::AudioUtil::isAudioExistsWithName("../Audio/Recording.caf"));
}

TEST_F(AudioRecorderScreen, PushedFromATabbedScreenItHidesTheTabBarUntilPopped) {
  auto root = std::make_shared<phone::ViewController>();
  auto nav = std::make_shared<kiv::CommonNC>(root);
  auto tabs = std::make_shared<phone::TabBarController>();
  tabs->setViewControllers({nav});
  ui->show(tabs);
  // A local screen in place of the fixture's member. This reference keeps it alive after the pop,
  // while the tab bar is checked.
  auto recorder = std::make_shared<kiv::AudioMainVC>();
  recorder->pushViewControllerFromSuperVC(*root, false);
  ui->settle();
  EXPECT_EQ(nav->topViewController(), recorder.get());
  EXPECT_TRUE(tabs->isTabBarHidden());
  snapshot("audio_pushed_from_tabs");
  nav->popViewController(false);
  ui->settle();
  EXPECT_FALSE(tabs->isTabBarHidden());
}
