// The recorder and player run on SDL's "disk" audio driver: the input device
// reads a raw file, the output device writes one, so no sound card is needed
// and the samples can be checked exactly.
#include "platform/media/audio.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <csignal>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/foundation/run_loop.h"
#include "support/temp_dir.h"

using namespace phone;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Makes int(seconds * rate) samples of a sine, starting at phase zero, so the first sample is 0.
// The amplitude is a fraction of full scale and must not exceed 1, or the value would not fit 16
// bits; 0.5 peaks near 16383.
std::vector<int16_t> tone(double frequency, double seconds, int rate, double amplitude) {
  std::vector<int16_t> s(size_t(seconds * rate));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = int16_t(std::lround(amplitude * 32767 * std::sin(2 * kPi * frequency * double(i) / rate)));
  return s;
}

// The samples go out without a header and in the machine's byte order, and an existing file is
// replaced.
void writeRaw(const std::filesystem::path& p, const std::vector<int16_t>& s) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size() * sizeof(int16_t)));
}

// A missing file gives an empty vector, and an odd last byte is dropped by the division, so the
// copy stays within both buffers.
std::vector<int16_t> readRaw(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> s(bytes.size() / 2);
  std::memcpy(s.data(), bytes.data(), s.size() * 2);
  return s;
}

// Writes the player's input with libsndfile directly, so playback can be tested without the
// recorder. The function returns void because ASSERT_TRUE needs that; a failure there leaves this
// helper and not the calling test.
void writeCaf(const std::filesystem::path& p, const std::vector<int16_t>& s, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16;
  SNDFILE* sf = sf_open(p.c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(sf);
  sf_writef_short(sf, s.data(), sf_count_t(s.size()));
  sf_close(sf);
}

// What the output device wrote, from the first sound on: an opened output
// device plays silence until it is started.
std::vector<int16_t> fromFirstSound(std::vector<int16_t> s) {
  // If there is no sound at all, the search ends at end() and the result is empty. A tone's own
  // leading zero sample is stripped with the silence, so the result lines up with the source from
  // index 1 on.
  auto first = std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; });
  s.erase(s.begin(), first);
  return s;
}

// The info starts zeroed because libsndfile expects a format of 0 when it opens a file with a
// header for reading.
struct CafFile {
  SF_INFO info{};
  std::vector<int16_t> samples;
  bool ok = false;
};

CafFile readCaf(const std::filesystem::path& p) {
  CafFile f;
  SNDFILE* sf = sf_open(p.c_str(), SFM_READ, &f.info);
  if (!sf) return f;
  // Samples of several channels are interleaved, so the buffer needs frames times channels, while
  // the read call below counts in frames.
  f.samples.resize(size_t(f.info.frames * f.info.channels));
  sf_readf_short(sf, f.samples.data(), f.info.frames);
  sf_close(sf);
  f.ok = true;
  return f;
}

// The frequency of a tone from its rising zero crossings.
double frequencyOf(const std::vector<int16_t>& s, size_t count, int rate) {
  // A sine crosses upward once per period. The start of a tone has no negative sample before it,
  // so one second of 440 Hz at 22050 counts 439 crossings and gives 439 * 22050 / 22050 = 439 Hz.
  // One crossing is worth rate / count Hz, which the callers' tolerances allow for. The count must
  // be above zero and not exceed the samples present.
  int crossings = 0;
  for (size_t i = 1; i < count && i < s.size(); ++i)
    if (s[i - 1] < 0 && s[i] >= 0) ++crossings;
  return crossings * double(rate) / double(count);
}

// Records every report with the thread it came on.
struct Listener : AudioQueueDelegate {
  std::vector<std::string> events;
  // The thread reports are expected on; SetUp stores the test's own thread, which also turns the
  // run loop.
  std::thread::id thread;
  bool offMainThread = false;
  void audioQueueDidStart(AudioQueueObject& o) override { note(o.isRecorder() ? "record started" : "play started"); }
  void audioQueueDidStop(AudioQueueObject& o) override { note(o.isRecorder() ? "record stopped" : "play stopped"); }
  // The flag is sticky: one report from another thread is enough to set it for the rest of the
  // test.
  void note(const std::string& e) {
    events.push_back(e);
    if (std::this_thread::get_id() != thread) offMainThread = true;
  }
};

struct SessionListener : AudioSessionObserver {
  std::vector<std::string> events;
  void audioSessionInterruptionBegan() override { events.push_back("began"); }
  void audioSessionInterruptionEnded() override { events.push_back("ended"); }
  // Only a category change is told apart; every other reason is noted as "route". The text after
  // "from" is the route before the change.
  void audioSessionRouteChanged(AudioRouteChangeReason reason, const std::string& previous) override {
    events.push_back(std::string(reason == AudioRouteChangeReason::CategoryChange ? "category" : "route") + " from " +
                     previous);
  }
};

struct AudioTest : ::testing::Test {
  testsupport::TempDir dir;
  std::filesystem::path in, out, caf;
  Listener listener;
  // The environment has to be in place before a recorder or player is created, since SDL picks the
  // driver and its files from these variables when it opens audio.
  void SetUp() override {
    in = dir.path() / "in.raw";
    out = dir.path() / "out.raw";
    caf = dir.path() / "Recording.caf";
    listener.thread = std::this_thread::get_id();
    useDriver("disk");
    setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    // Five milliseconds per buffer of 1024 frames: several times real time,
    // still slow enough for the loop to watch the levels move.
    setenv("SDL_DISKAUDIODELAY", "5", 1);
  }
  void TearDown() override {
    // The session and the main loop are shared by the whole process, so observers, states and
    // queued notices left by one test would otherwise reach the next.
    AudioSession::shared().reset();
    RunLoop::main().reset();
  }
  // Replaces the value SetUp chose, and so must be called before the device is opened.
  static void useDriver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
  // Turns the main loop until the condition holds; false means the time ran out first. The reports
  // are delivered on that loop, so waiting without turning it would never see them.
  bool pumpUntil(const std::function<bool()>& done, double seconds = 10) {
    return RunLoop::main().runUntil(done, seconds);
  }

  // Records the input file's tone until `frames` are in the file; answers the
  // highest peak seen while recording.
  float record(int rate, int64_t frames) {
    // Runs one recording from start to stop report and checks the order on the way. The input file
    // must exist beforehand, and the listener must hold no events.
    std::string error;
    auto recorder = AudioRecorder::create(caf, rate, &error);
    EXPECT_TRUE(recorder) << error;
    if (!recorder) return 0;
    recorder->setDelegate(&listener);
    EXPECT_TRUE(recorder->start(&error)) << error;
    EXPECT_TRUE(listener.events.empty()) << "the start is reported on the loop, not inside start()";
    EXPECT_FALSE(recorder->start()) << "a recorder runs once";
    float peak = 0;
    // The peak is gathered inside the condition because the level is only meaningful while
    // recording; after the stop it reads 0.
    EXPECT_TRUE(pumpUntil([&] {
      peak = std::max(peak, recorder->level().peak);
      return recorder->framesRecorded() >= frames;
    }));
    recorder->setStopping(true);
    recorder->stop();
    EXPECT_FALSE(recorder->isRunning());
    // stop() ends the recording at once, but its report is still queued here and comes with the
    // next turn of the loop.
    EXPECT_EQ(listener.events, std::vector<std::string>{"record started"});
    EXPECT_TRUE(pumpUntil([&] { return listener.events.size() == 2; }));
    EXPECT_EQ(recorder->level().peak, 0.f);
    return peak;
  }
};

}  // namespace

TEST_F(AudioTest, RecordsAToneIntoACafFileAndPlaysItBack) {
  const int rate = 22050;
  auto input = tone(440, 1.0, rate, 0.5);
  writeRaw(in, input);
  // A previous, longer recording is replaced entirely.
  writeRaw(caf, std::vector<int16_t>(200000, 1234));

  float recordPeak = record(rate, int64_t(input.size()));
  EXPECT_EQ(listener.events, (std::vector<std::string>{"record started", "record stopped"}));
  EXPECT_FALSE(listener.offMainThread);
  // The tone peaks at half of full scale, so the meter should come close to 0.5; the upper bound
  // leaves a little for rounding.
  EXPECT_GT(recordPeak, 0.4f);
  EXPECT_LE(recordPeak, 0.51f);

  CafFile f = readCaf(caf);
  ASSERT_TRUE(f.ok) << sf_strerror(nullptr);
  EXPECT_EQ(f.info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_CAF);
  EXPECT_EQ(f.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
  EXPECT_EQ(f.info.format & SF_FORMAT_ENDMASK, SF_ENDIAN_LITTLE);
  EXPECT_EQ(f.info.samplerate, rate);
  EXPECT_EQ(f.info.channels, 1);
  // The whole tone, then the silence the input device gives after its file.
  ASSERT_GE(f.info.frames, sf_count_t(input.size()));
  // Recording goes on until the loop sees enough frames, so some extra silence is normal, but it
  // must stay under one second.
  EXPECT_LT(f.info.frames, sf_count_t(input.size()) + rate);
  // The samples must match exactly, which means that no resampling, gain or format conversion took
  // place.
  EXPECT_TRUE(std::equal(input.begin(), input.end(), f.samples.begin()));
  EXPECT_NEAR(frequencyOf(f.samples, input.size(), rate), 440, 2);
  for (size_t i = input.size(); i < f.samples.size(); ++i) ASSERT_EQ(f.samples[i], 0) << i;

  // Playing it: the file's format, to the end, and the player stops by itself.
  std::string error;
  auto player = AudioPlayer::create(caf, &error);
  ASSERT_TRUE(player) << error;
  EXPECT_EQ(player->sampleRate(), rate);
  EXPECT_EQ(player->channels(), 1);
  EXPECT_EQ(player->frameCount(), f.info.frames);
  player->setDelegate(&listener);
  listener.events.clear();
  ASSERT_TRUE(player->start(&error)) << error;
  float playPeak = 0, playAverage = 0;
  // Both maxima are collected while the player runs. Nothing calls stop(): the second event can
  // only come from the player reaching the end of the file.
  ASSERT_TRUE(pumpUntil([&] {
    playPeak = std::max(playPeak, player->level().peak);
    playAverage = std::max(playAverage, player->level().average);
    return listener.events.size() == 2;
  }));
  EXPECT_EQ(listener.events, (std::vector<std::string>{"play started", "play stopped"}));
  EXPECT_FALSE(listener.offMainThread);
  EXPECT_FALSE(player->isRunning());
  EXPECT_EQ(player->framesPlayed(), f.info.frames);
  EXPECT_GT(playPeak, 0.4f);
  // A sine's RMS is its amplitude over the square root of two.
  EXPECT_NEAR(playAverage, 0.5 / std::sqrt(2.0), 0.05);
  EXPECT_EQ(player->level().peak, 0.f);
  EXPECT_EQ(player->level(1).peak, 0.f) << "a channel the file does not have reads as silence";

  // The tone begins with a zero sample; the output from its second one on.
  std::vector<int16_t> played = fromFirstSound(readRaw(out));
  // One sample fewer than the file, because fromFirstSound() took the tone's leading zero too.
  // More may follow, since the device can write silence after the end.
  ASSERT_GE(played.size(), f.samples.size() - 1);
  EXPECT_TRUE(std::equal(f.samples.begin() + 1, f.samples.end(), played.begin()));
  EXPECT_NEAR(frequencyOf(played, input.size(), rate), 440, 2);
}

TEST_F(AudioTest, GainScalesWhatIsPlayed) {
  const int rate = 8000;
  auto samples = tone(200, 0.3, rate, 0.8);
  writeCaf(caf, samples, rate);

  auto player = AudioPlayer::create(caf);
  ASSERT_TRUE(player);
  player->setGain(0.5);
  player->setDelegate(&listener);
  ASSERT_TRUE(player->start());
  ASSERT_TRUE(pumpUntil([&] { return listener.events.size() == 2; }));
  auto played = fromFirstSound(readRaw(out));
  ASSERT_GE(played.size(), samples.size() - 1);
  // played[i - 1] belongs to samples[i] because of the stripped first zero. Every 97th sample is
  // compared, 25 of the 2400, and a difference of 1 is allowed for rounding after the halving.
  for (size_t i = 1; i < samples.size(); i += 97) EXPECT_NEAR(played[i - 1], samples[i] * 0.5, 1) << i;
}

TEST_F(AudioTest, RecordingCutShortStaysReadable) {
  const int rate = 16000;
  writeRaw(in, tone(1000, 2.0, rate, 0.3));
  {
    auto recorder = AudioRecorder::create(caf, rate);
    ASSERT_TRUE(recorder);
    recorder->setDelegate(&listener);
    ASSERT_TRUE(recorder->start());
    ASSERT_TRUE(pumpUntil([&] { return recorder->framesRecorded() > 4000; }));
    // While it runs, the file on disk already reads with what it holds.
    CafFile partial = readCaf(caf);
    ASSERT_TRUE(partial.ok);
    EXPECT_GT(partial.info.frames, 0);
  }  // destroyed while recording
  // The listener is still alive, so a stop report left in the queue would show up here.
  RunLoop::main().drain();
  EXPECT_EQ(listener.events, std::vector<std::string>{"record started"}) << "no report from a recorder that has gone";
  CafFile f = readCaf(caf);
  ASSERT_TRUE(f.ok);
  EXPECT_EQ(f.info.samplerate, rate);
  // More than the 4000 frames seen before must have survived the destruction, and the header must
  // count them.
  EXPECT_GT(f.info.frames, 4000);
  // 4000 samples at 16000 are a quarter of a second, so one crossing more or less moves the result
  // by 4 Hz.
  EXPECT_NEAR(frequencyOf(f.samples, 4000, rate), 1000, 10);
}

TEST_F(AudioTest, RecordingThatTheFileCannotTakeStopsByItself) {
  const int rate = 8000;
  writeRaw(in, tone(500, 2.0, rate, 0.5));
  // The file may not grow past 24 KB: as on a full disk, writes then fail.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process when a write passes the limit; ignored, the write returns
  // an error that the recorder can handle.
  auto oldSignal = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered, because an ordinary process could not raise a lowered hard
  // limit again. Two seconds of tone take 32,000 bytes, so the recording is bound to pass 24,576.
  small.rlim_cur = 24 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto recorder = AudioRecorder::create(caf, rate);
  ASSERT_TRUE(recorder);
  recorder->setDelegate(&listener);
  ASSERT_TRUE(recorder->start());
  // The result is kept and asserted only after the limit and the signal handler are restored, so a
  // wait that fails does not leave them on the process.
  bool stopped = pumpUntil([&] { return listener.events.size() == 2; });
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldSignal);
  ASSERT_TRUE(stopped);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"record started", "record stopped"}));
  EXPECT_FALSE(recorder->isRunning());
  // The reason stays with the recorder, as the delegate's stop report carries none.
  EXPECT_FALSE(recorder->failure().empty());
  CafFile f = readCaf(caf);
  ASSERT_TRUE(f.ok);
  EXPECT_GT(f.info.frames, 0);
  // The limit of 24,576 bytes holds 12,288 frames of two bytes, and the file header takes part of
  // it, so the count must stay below that.
  EXPECT_LT(f.info.frames, 12 * 1024);
  EXPECT_NEAR(frequencyOf(f.samples, size_t(f.info.frames), rate), 500, 10);
}

TEST_F(AudioTest, PlayerPausesResumesAndStops) {
  // Twenty milliseconds per buffer: the two seconds play for a third of a
  // second, long enough to pause in the middle.
  setenv("SDL_DISKAUDIODELAY", "20", 1);
  const int rate = 8000;
  writeCaf(caf, tone(300, 2.0, rate, 0.5), rate);

  auto player = AudioPlayer::create(caf);
  ASSERT_TRUE(player);
  player->setDelegate(&listener);
  // prepare() is optional and comes before start(); once the player runs, both are refused.
  ASSERT_TRUE(player->prepare());
  ASSERT_TRUE(player->start());
  EXPECT_FALSE(player->prepare());
  EXPECT_FALSE(player->start());
  ASSERT_TRUE(pumpUntil([&] { return player->framesPlayed() > 0; }));
  player->pause();
  EXPECT_TRUE(player->isRunning()) << "a paused player still runs";
  EXPECT_TRUE(player->isPaused());
  // The position must stand still while paused. The 0.05 seconds span more than two buffers at 20
  // milliseconds each, enough for a player that goes on to be noticed.
  int64_t at = player->framesPlayed();
  RunLoop::main().runFor(0.05);
  EXPECT_EQ(player->framesPlayed(), at);
  // Pausing is not a stop, so the delegate hears nothing of it.
  EXPECT_EQ(listener.events, std::vector<std::string>{"play started"});
  EXPECT_TRUE(player->resume());
  EXPECT_FALSE(player->resume()) << "not paused";
  // Playing goes on from the paused position, so the count has to pass the value noted then.
  ASSERT_TRUE(pumpUntil([&] { return player->framesPlayed() > at; }));

  // Told to stop at once: one stop report, and the player can start again.
  player->stop(true);
  player->stop(true);
  ASSERT_TRUE(pumpUntil([&] { return listener.events.size() >= 2; }));
  // The wait above ends at the second event; this extra time would bring out a duplicate report
  // from the second stop.
  RunLoop::main().runFor(0.05);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"play started", "play stopped"}));
  ASSERT_TRUE(player->start());
  // Told right after the start, so only the buffers already queued are heard and the position ends
  // short of the file's 16,000 frames.
  player->stop(false);  // once what is queued has played
  // Four events in all: the first run's start and stop, then the second run's.
  ASSERT_TRUE(pumpUntil([&] { return listener.events.size() == 4; }));
  EXPECT_EQ(listener.events.back(), "play stopped");
  EXPECT_LT(player->framesPlayed(), player->frameCount());
}

TEST_F(AudioTest, FailuresAreToldAndReportNothing) {
  std::string error;
  // The disk driver's input file is missing: no input device.
  EXPECT_FALSE(AudioRecorder::create(caf, 8000, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(AudioRecorder::create(caf, 0, &error));
  error.clear();
  EXPECT_FALSE(AudioPlayer::create(dir.path() / "missing.caf", &error));
  EXPECT_FALSE(error.empty());
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // player opens the file.
  std::ofstream(dir.path() / "text.caf") << "not audio at all";
  // A matching extension is not enough; the content has to be readable as audio.
  EXPECT_FALSE(AudioPlayer::create(dir.path() / "text.caf"));

  writeRaw(in, tone(300, 0.1, 8000, 0.5));
  // With the input file now there, create() succeeds even for a path that cannot be written. The
  // output file is opened in start(), which is where the failure appears and names the path.
  auto recorder = AudioRecorder::create(dir.path() / "no-such-folder" / "Recording.caf", 8000, &error);
  ASSERT_TRUE(recorder) << error;
  recorder->setDelegate(&listener);
  EXPECT_FALSE(recorder->start(&error));
  EXPECT_NE(error.find("no-such-folder"), std::string::npos);
  EXPECT_FALSE(recorder->isRunning());
  // Stopping a recorder that did not start is allowed and leads to no report.
  recorder->stop();
  RunLoop::main().runFor(0.02);
  EXPECT_TRUE(listener.events.empty());
}

TEST_F(AudioTest, DummyDriverRecordsSilence) {
  // This must come after SetUp, which chose the disk driver, and before the recorder is created.
  useDriver("dummy");
  auto recorder = AudioRecorder::create(caf, 8000);
  ASSERT_TRUE(recorder);
  ASSERT_TRUE(recorder->start());
  ASSERT_TRUE(pumpUntil([&] { return recorder->framesRecorded() >= 1024; }));
  EXPECT_EQ(recorder->level().peak, 0.f);
  recorder->stop();
  // The file is read straight after stop(), without a turn of the loop, so stop() itself has to
  // finish the file.
  CafFile f = readCaf(caf);
  ASSERT_TRUE(f.ok);
  EXPECT_GE(f.info.frames, 1024);
  EXPECT_TRUE(std::all_of(f.samples.begin(), f.samples.end(), [](int16_t s) { return s == 0; }));
}

// Covers which observers are told, what an interruption blocks, and that notices keep the order of
// the changes. Neither setActive() nor a repeated category adds an entry to the expected list.
TEST_F(AudioTest, SessionNoticesArriveOnTheLoopInOrder) {
  auto& session = AudioSession::shared();
  SessionListener a, removed;
  session.addObserver(&a);
  session.addObserver(&removed);
  session.removeObserver(&removed);
  {
    // This observer is destroyed while still registered, so the session must not reach for it when
    // the notices are delivered.
    SessionListener gone;
    session.addObserver(&gone);
  }
  EXPECT_TRUE(session.setCategory(AudioSessionCategory::RecordAudio));
  EXPECT_TRUE(session.setCategory(AudioSessionCategory::RecordAudio));  // no change, no notice
  EXPECT_TRUE(session.setActive(true));
  session.beginInterruption();
  EXPECT_FALSE(session.isActive());
  std::string error;
  // An interruption makes the session inactive and refuses to activate it until it ends, with a
  // reason in the error text.
  EXPECT_FALSE(session.setActive(true, &error));
  EXPECT_FALSE(error.empty());

  // Nothing starts while the interruption lasts.
  writeRaw(in, tone(300, 0.1, 8000, 0.5));
  auto recorder = AudioRecorder::create(caf, 8000);
  ASSERT_TRUE(recorder);
  // Creating the recorder still works during the interruption; only its start is refused.
  EXPECT_FALSE(recorder->start());

  session.endInterruption();
  session.endInterruption();  // not interrupted: nothing
  EXPECT_TRUE(session.setActive(true));
  session.changeRoute(kAudioRouteHeadphone, AudioRouteChangeReason::NewDeviceAvailable);
  session.changeRoute(kAudioRouteSpeaker, AudioRouteChangeReason::OldDeviceUnavailable);
  EXPECT_EQ(session.currentRoute(), kAudioRouteSpeaker);
  EXPECT_TRUE(a.events.empty()) << "notices are posted, not called inside the change";
  RunLoop::main().drain();
  // The previous route is fixed when a change is made, not when the notice is delivered: the last
  // entry says Headphone although Speaker is already current by then.
  EXPECT_EQ(a.events, (std::vector<std::string>{"category from Speaker", "began", "ended", "route from Speaker",
                                                "route from Headphone"}));
  EXPECT_TRUE(removed.events.empty());
  EXPECT_GT(session.hardwareSampleRate(), 0);
}
