// Audio: the session (category, activation, route, interruptions), and a
// recorder and a player over the audio device, for one voice note in a CAF
// file.
//
// The recorder captures 16-bit signed little-endian linear PCM into a CAF
// file; the player plays a CAF (or any file libsndfile reads) at its own
// format. Both meter what passes through them (average and peak level per
// channel, linear, 0 to 1), and report each start and stop of their queue to
// their delegate. Reports, and everything the objects do with the file, run
// on the main run loop; the audio device's own thread only hands samples
// over. While a queue runs the objects keep the main run loop serving them
// (a virtual clock then follows real time).
//
//   auto& session = AudioSession::shared();
//   session.setCategory(AudioSessionCategory::RecordAudio);
//   auto recorder = AudioRecorder::create(path, session.hardwareSampleRate(), &error);
//   recorder->setDelegate(this);
//   session.setActive(true);
//   recorder->start();            // later: audioQueueDidStart(*recorder)
//   ...
//   recorder->stop();             // later: audioQueueDidStop(*recorder); the file is complete
//
// The device is SDL's audio: whatever SDL_AUDIODRIVER names, so tests use the
// "dummy" driver or the "disk" one (SDL_DISKAUDIOFILEIN is read as the input,
// SDL_DISKAUDIOFILE written as the output, SDL_DISKAUDIODELAY the
// milliseconds per buffer).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/trackable.h"

struct sf_private_tag;

namespace phone {

// ----- the session -----

enum class AudioSessionCategory { Ambient, SoloAmbient, MediaPlayback, RecordAudio, PlayAndRecord };

enum class AudioRouteChangeReason {
  Unknown,
  NewDeviceAvailable,
  OldDeviceUnavailable,  // e.g. headphones unplugged
  CategoryChange,
  Override,
  WakeFromSleep,
  NoSuitableRouteForCategory,
  RouteConfigurationChange,
};

// Route names.
inline constexpr const char* kAudioRouteSpeaker = "Speaker";
inline constexpr const char* kAudioRouteHeadphone = "Headphone";
inline constexpr const char* kAudioRouteHeadsetInOut = "HeadsetInOut";
inline constexpr const char* kAudioRouteReceiver = "Receiver";

class AudioSessionObserver : public virtual Trackable {
 public:
  virtual void audioSessionInterruptionBegan() {}
  virtual void audioSessionInterruptionEnded() {}
  virtual void audioSessionRouteChanged(AudioRouteChangeReason reason, const std::string& previousRoute) {}
};

// The one audio session of the application. Used on the main thread; its
// notices are posted to the main run loop, never called from inside the
// call that caused them.
class AudioSession {
 public:
  static AudioSession& shared();

  AudioSessionCategory category() const { return category_; }
  // A change of category also posts a route change with the reason
  // CategoryChange.
  bool setCategory(AudioSessionCategory category, std::string* error = nullptr);
  bool isActive() const { return active_; }
  // Refused (false) while an interruption lasts.
  bool setActive(bool active, std::string* error = nullptr);
  bool isInterrupted() const { return interrupted_; }
  // The default input device's sample rate; 44100 where the device says none.
  double hardwareSampleRate() const;
  // The current output route ("Speaker" unless changed).
  const std::string& currentRoute() const { return route_; }

  void addObserver(WeakRef<AudioSessionObserver> observer);
  void removeObserver(const AudioSessionObserver* observer);

  // What the device reports (a call, an alarm; headphones in or out). Tests
  // call these; the notices reach the observers on the run loop. An
  // interruption deactivates the session.
  void beginInterruption();
  void endInterruption();
  void changeRoute(const std::string& newRoute, AudioRouteChangeReason reason);

  // Back to the initial state: no observers, not active, "Speaker" (tests).
  void reset();

 private:
  AudioSession() = default;
  template <class F>
  void notify(F f);
  AudioSessionCategory category_ = AudioSessionCategory::SoloAmbient;
  bool active_ = false;
  bool interrupted_ = false;
  std::string route_ = kAudioRouteSpeaker;
  std::vector<WeakRef<AudioSessionObserver>> observers_;
};

// ----- the recorder and the player -----

struct AudioLevel {
  float average = 0;  // the RMS of the last buffer, linear 0..1
  float peak = 0;     // its largest sample, linear 0..1
};

class AudioQueueObject;

class AudioQueueDelegate : public virtual Trackable {
 public:
  virtual void audioQueueDidStart(AudioQueueObject& object) {}
  virtual void audioQueueDidStop(AudioQueueObject& object) {}
};

class AudioQueueObject : public std::enable_shared_from_this<AudioQueueObject> {
 public:
  AudioQueueObject(const AudioQueueObject&) = delete;
  AudioQueueObject& operator=(const AudioQueueObject&) = delete;
  virtual ~AudioQueueObject();

  virtual bool isRecorder() const = 0;
  // Told of each start and stop; not owned.
  void setDelegate(WeakRef<AudioQueueDelegate> d) { delegate_ = std::move(d); }
  AudioQueueDelegate* delegate() const { return delegate_.get(); }
  // From a successful start until the queue stopped (a paused player is
  // still running).
  bool isRunning() const { return running_; }
  const std::filesystem::path& file() const { return file_; }
  double sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  // The levels of each channel over the last buffer that passed (zero while
  // nothing passes).
  std::vector<AudioLevel> levels() const;
  // Channel 0 is the first; a channel it does not have reads as silence.
  AudioLevel level(int channel = 0) const;

  // Runs on the main thread while the queue runs (the object's share of the
  // run loop): takes what the device thread handed over.
  virtual void service() = 0;

 protected:
  AudioQueueObject(std::filesystem::path file, double rate, int channels);
  // Opens the device (paused); false with the reason.
  bool openDevice(bool capture, std::string* error);
  void closeDevice();
  // The device callback's part: meters a buffer of interleaved samples.
  void meter(const int16_t* samples, size_t frames);
  void clearLevels();
  void report(bool started);
  void setRunning(bool running);
  virtual void deviceCallback(uint8_t* stream, int bytes) = 0;
  // True when the device was lost while running.
  bool deviceLost() const;

  std::filesystem::path file_;
  double sampleRate_;
  int channels_;
  uint32_t device_ = 0;
  bool subsystem_ = false;
  mutable std::mutex mutex_;  // levels_ and the objects' hand-over state
  std::vector<AudioLevel> levels_;

 private:
  static void callback(void* self, uint8_t* stream, int bytes);
  WeakRef<AudioQueueDelegate> delegate_;
  bool running_ = false;
};

class AudioRecorder : public AudioQueueObject {
 public:
  // A recorder for `file`, 16-bit mono at `sampleRate`; null, with the reason,
  // when no input device opens.
  static std::shared_ptr<AudioRecorder> create(const std::filesystem::path& file, double sampleRate,
                                               std::string* error = nullptr);
  ~AudioRecorder() override;
  bool isRecorder() const override { return true; }

  // Makes the recorder ready to start (its input device open); start() does
  // it when needed.
  bool prepare(std::string* error = nullptr);
  // Creates the file anew (an old one is erased) and starts capturing; the
  // start is reported. False, with nothing reported, when the file cannot be
  // created, the session is interrupted or the recorder already ran.
  bool start(std::string* error = nullptr);
  // The screen says it is about to stop the recorder.
  void setStopping(bool stopping) { stopping_ = stopping; }
  bool isStopping() const { return stopping_; }
  // Stops capturing at once, writes what was captured and completes the
  // file; the stop is reported. Destroying a running recorder completes the
  // file the same way, without a report.
  void stop();
  // Frames written to the file so far.
  int64_t framesRecorded() const { return framesWritten_; }
  // Why the recorder stopped by itself (the file could not take more, the
  // device went away); empty otherwise.
  const std::string& failure() const { return failure_; }

  void service() override;

 private:
  AudioRecorder(std::filesystem::path file, double rate);
  void deviceCallback(uint8_t* stream, int bytes) override;
  void finish();
  sf_private_tag* sndfile_ = nullptr;
  std::vector<int16_t> pending_;  // under mutex_
  int64_t framesWritten_ = 0;
  std::string failure_;
  bool stopping_ = false;
  bool started_ = false;
};

class AudioPlayer : public AudioQueueObject {
 public:
  // A player for `file` at the file's own format; null, with the reason,
  // when the file cannot be read or no output device opens.
  static std::shared_ptr<AudioPlayer> create(const std::filesystem::path& file, std::string* error = nullptr);
  ~AudioPlayer() override;
  bool isRecorder() const override { return false; }

  // Makes the player ready to start (its output device open, at the
  // beginning of the file); start() does it when needed.
  bool prepare(std::string* error = nullptr);
  // Starts playing from the beginning; the start is reported. False, with
  // nothing reported, while the session is interrupted or when it runs.
  bool start(std::string* error = nullptr);
  // Holds and goes on; a paused player still runs (no reports).
  void pause();
  bool resume();
  bool isPaused() const { return paused_; }
  // Immediately: stops now. Otherwise: stops once what is queued has played.
  // Either way the stop is reported once. At the end of the file the player
  // stops by itself in the second way.
  void stop(bool immediately);
  // 1.0 plays the samples as stored.
  double gain() const { return gain_.load(); }
  void setGain(double gain) { gain_.store(gain < 0 ? 0 : gain); }
  int64_t frameCount() const { return frames_; }
  int64_t framesPlayed() const { return played_.load(); }

  void service() override;

 private:
  AudioPlayer(std::filesystem::path file, double rate, int channels, int64_t frames, sf_private_tag* sndfile);
  void deviceCallback(uint8_t* stream, int bytes) override;
  void finish();
  sf_private_tag* sndfile_;  // read by the device thread while it runs, under mutex_
  int64_t frames_;
  std::atomic<int64_t> played_{0};
  std::atomic<double> gain_{1.0};
  std::atomic<bool> ending_{false};  // no more samples to hand over
  std::atomic<bool> drained_{false};  // the last samples were handed to the device
  bool paused_ = false;
};

}  // namespace phone
