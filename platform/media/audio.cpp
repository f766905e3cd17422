/*
 * Records and plays sound files through SDL devices and libsndfile, next to a session object that
 * holds the shared category, route and interruption state. A device thread enters through a static
 * callback and exchanges samples and levels with the object under its mutex. Closing files, ending
 * a run and delegate reports are left to the main run loop, where a pump services the running
 * objects. Both kinds of object go through create, start and finish, and finish closes the device
 * before anything else so that the callback is out of the way. An interrupted session refuses a
 * start or a resume.
 */
#include "platform/media/audio.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/foundation/run_loop.h"

namespace phone {

namespace {

// Serves the running queue objects from the main run loop: what their
// device threads captured is written, the end of a playback is seen, a lost
// device ends its object.
class AudioPump : public RunLoop::Source {
 public:
  // Made on first use and shared by the recorders and players, so one run loop source serves them
  // together.
  static AudioPump& shared() {
    static AudioPump pump;
    return pump;
  }
  void add(const std::shared_ptr<AudioQueueObject>& object) {
    // Drops an earlier entry for the same object, so that adding twice does not get it serviced
    // twice per round.
    remove(object.get());
    objects_.push_back({object.get(), object});
    if (loop_ && !attached_) {
      loop_->addSource(this);
      attached_ = true;
    }
  }
  // Matches by address because a destructor calls this too, when the weak reference can no longer
  // be locked. The source leaves the loop with the last entry, so an idle program is not woken by
  // it.
  void remove(const AudioQueueObject* object) {
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [&](auto& e) { return e.first == object; }),
                   objects_.end());
    if (objects_.empty() && loop_ && attached_) {
      loop_->removeSource(this);
      attached_ = false;
    }
  }

  // Caps the loop's wait at 10 ms, since device threads only set flags and fill buffers and do not
  // wake the loop. A shorter wait asked for by another source is kept.
  void prepare(std::vector<pollfd>&, Seconds& timeout) override { timeout = std::min(timeout, 0.01); }
  void dispatch(const std::vector<pollfd>&) override {
    // Iterates over a copy: service() can finish an object, which erases its entry from objects_
    // in the middle of the round. The locked reference keeps each object alive during its own
    // call.
    auto objects = objects_;
    for (auto& [raw, weak] : objects)
      if (auto object = weak.lock()) object->service();
  }
  bool active() const override { return !objects_.empty(); }
  // Forgetting the loop turns later adds, removals and the destructor into plain list work that no
  // longer touches it.
  void loopWillBeDestroyed() override { loop_ = nullptr; }

 private:
  // The main loop is made first, so it outlives the pump.
  AudioPump() : loop_(&RunLoop::main()) {}
  ~AudioPump() override {
    if (loop_ && attached_) loop_->removeSource(this);
  }
  RunLoop* loop_;
  bool attached_ = false;
  // The address is the key for removal; the weak reference keeps the pump from prolonging an
  // object's life.
  std::vector<std::pair<const AudioQueueObject*, std::weak_ptr<AudioQueueObject>>> objects_;
};

// Frames per device callback: at 44100 Hz, 1024 frames are about 23 ms of sound. It also sets how
// often the levels change.
constexpr int kBufferFrames = 1024;

}  // namespace

// ----- the session -----

AudioSession& AudioSession::shared() {
  static AudioSession session;
  return session;
}

template <class F>
void AudioSession::notify(F f) {
  // The posted block works on a copy of the weak list taken now. An observer that dies before the
  // block runs is skipped, while one removed but still alive still hears of this event.
  auto observers = observers_;
  RunLoop::main().post([observers, f] {
    for (auto& o : observers)
      if (auto* p = o.get()) f(*p);
  });
}

bool AudioSession::setCategory(AudioSessionCategory category, std::string*) {
  // Setting the same category again succeeds without telling the observers.
  if (category == category_) return true;
  category_ = category;
  std::string route = route_;
  notify([route](AudioSessionObserver& o) { o.audioSessionRouteChanged(AudioRouteChangeReason::CategoryChange, route); });
  return true;
}

// Activation fails during an interruption, but deactivation goes through at any time.
bool AudioSession::setActive(bool active, std::string* error) {
  if (active && interrupted_) {
    if (error) *error = "the audio session is interrupted";
    return false;
  }
  active_ = active;
  return true;
}

// Asks for the rate of the default capture device, with 44100 as the answer whenever SDL cannot
// tell. The subsystem is counted by SDL, so this init and quit pair leaves devices opened
// elsewhere running.
double AudioSession::hardwareSampleRate() const {
  double rate = 44100;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return rate;
  SDL_AudioSpec spec{};
  char* name = nullptr;
  if (SDL_GetDefaultAudioInfo(&name, &spec, 1) == 0 && spec.freq > 0) rate = spec.freq;
  SDL_free(name);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return rate;
}

void AudioSession::addObserver(WeakRef<AudioSessionObserver> observer) {
  // Clears out dead observers as well as an earlier entry for this one, so re-adding moves it to
  // the end instead of notifying it twice.
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [&](auto& o) { return !o || o.get() == observer.get(); }),
                   observers_.end());
  if (observer) observers_.push_back(std::move(observer));
}

void AudioSession::removeObserver(const AudioSessionObserver* observer) {
  observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                  [&](auto& o) { return !o || o.get() == observer; }),
                   observers_.end());
}

// Repeated calls report one interruption only. The session also becomes inactive here, and
// endInterruption() does not reactivate it: that takes another setActive(true).
void AudioSession::beginInterruption() {
  if (interrupted_) return;
  interrupted_ = true;
  active_ = false;
  notify([](AudioSessionObserver& o) { o.audioSessionInterruptionBegan(); });
}

void AudioSession::endInterruption() {
  if (!interrupted_) return;
  interrupted_ = false;
  notify([](AudioSessionObserver& o) { o.audioSessionInterruptionEnded(); });
}

void AudioSession::changeRoute(const std::string& newRoute, AudioRouteChangeReason reason) {
  // Saved before the overwrite, because observers are told the route that was left; the new one is
  // already in place when they hear.
  std::string previous = route_;
  route_ = newRoute;
  notify([reason, previous](AudioSessionObserver& o) { o.audioSessionRouteChanged(reason, previous); });
}

// Goes back to the starting state without notifying. Blocks already posted hold their own copy of
// the observers and still run.
void AudioSession::reset() {
  category_ = AudioSessionCategory::SoloAmbient;
  active_ = false;
  interrupted_ = false;
  route_ = kAudioRouteSpeaker;
  observers_.clear();
}

// ----- what the recorder and the player share -----

AudioQueueObject::AudioQueueObject(std::filesystem::path file, double rate, int channels)
    : file_(std::move(file)), sampleRate_(rate), channels_(channels), levels_(size_t(std::max(channels, 1))) {}

// The callback ends in a method of the derived class, whose members are gone by now. The derived
// destructors therefore close the device themselves first, and this call then finds nothing open.
AudioQueueObject::~AudioQueueObject() {
  closeDevice();
  AudioPump::shared().remove(this);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioQueueObject::callback(void* self, uint8_t* stream, int bytes) {
  static_cast<AudioQueueObject*>(self)->deviceCallback(stream, bytes);
}

bool AudioQueueObject::openDevice(bool capture, std::string* error) {
  // Initialises once per object, so that the destructor's single quit balances it however often
  // the device is reopened. A failed open keeps the subsystem for the next try.
  if (!subsystem_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (error) *error = std::string("no audio: ") + SDL_GetError();
      return false;
    }
    subsystem_ = true;
  }
  // SDL opens the device paused; no callback runs until start() unpauses it.
  SDL_AudioSpec want{}, have{};
  want.freq = int(std::lround(sampleRate_));
  want.format = AUDIO_S16SYS;
  want.channels = Uint8(channels_);
  want.samples = kBufferFrames;
  want.callback = &AudioQueueObject::callback;
  want.userdata = this;
  // No changes allowed: SDL converts between this format and the device's.
  device_ = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
  if (device_ == 0) {
    if (error) *error = std::string(capture ? "no audio input: " : "no audio output: ") + SDL_GetError();
    return false;
  }
  return true;
}

void AudioQueueObject::closeDevice() {
  if (device_ == 0) return;
  // Waits for the device thread: no callback runs after this.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

// A paused device has a status of its own and does not count as lost.
bool AudioQueueObject::deviceLost() const {
  return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

// Levels run from 0 to 1 of full scale: average is the root mean square, peak the largest
// magnitude. Samples 3000 and -4000 give about 0.108 and 0.122.
void AudioQueueObject::meter(const int16_t* samples, size_t frames) {
  // Called with mutex_ held.
  for (int c = 0; c < channels_; ++c) {
    double sum = 0;
    int peak = 0;
    for (size_t i = 0; i < frames; ++i) {
      // Samples are interleaved: in stereo, frame 5 of channel 1 is at index 11. Widening to int
      // lets std::abs(-32768) give 32768, which is a peak of exactly 1.0.
      int s = samples[i * size_t(channels_) + size_t(c)];
      sum += double(s) * s;
      peak = std::max(peak, std::abs(s));
    }
    AudioLevel& l = levels_[size_t(c)];
    // Zero frames give an average of 0 instead of a division by zero; the player uses this to
    // silence its meters.
    l.average = frames ? float(std::min(1.0, std::sqrt(sum / double(frames)) / 32768.0)) : 0.f;
    l.peak = float(std::min(1.0, peak / 32768.0));
  }
}

// Takes mutex_ itself, so it must not be called with the mutex held.
void AudioQueueObject::clearLevels() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto& l : levels_) l = {};
}

std::vector<AudioLevel> AudioQueueObject::levels() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return levels_;
}

AudioLevel AudioQueueObject::level(int channel) const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A channel out of range reads as a default level, not as an error.
  if (channel < 0 || size_t(channel) >= levels_.size()) return {};
  return levels_[size_t(channel)];
}

void AudioQueueObject::report(bool started) {
  // Posted, so that the delegate hears of it on the main run loop and never
  // inside the call that caused it; the report keeps the object alive.
  RunLoop::main().post([self = shared_from_this(), started] {
    if (auto* d = self->delegate_.get()) {
      if (started) d->audioQueueDidStart(*self);
      else d->audioQueueDidStop(*self);
    }
  });
}

// Needs an object owned by a shared_ptr when turning on, as create() provides.
void AudioQueueObject::setRunning(bool running) {
  running_ = running;
  if (running) AudioPump::shared().add(shared_from_this());
  else AudioPump::shared().remove(this);
}

// ----- the recorder -----

AudioRecorder::AudioRecorder(std::filesystem::path file, double rate) : AudioQueueObject(std::move(file), rate, 1) {}

std::shared_ptr<AudioRecorder> AudioRecorder::create(const std::filesystem::path& file, double sampleRate,
                                                     std::string* error) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(sampleRate >= 1000 && sampleRate <= 384000)) {
    if (error) *error = "unusable sample rate " + std::to_string(sampleRate);
    return nullptr;
  }
  std::shared_ptr<AudioRecorder> recorder(new AudioRecorder(file, sampleRate));
  // Opens the input already here, so a missing device shows up at creation and not at the first
  // start.
  if (!recorder->openDevice(true, error)) return nullptr;
  return recorder;
}

AudioRecorder::~AudioRecorder() {
  // Cut short: the file keeps what was captured and stays readable.
  closeDevice();
  if (sndfile_) {
    service();
    sf_close(sndfile_);
    sndfile_ = nullptr;
  }
}

// A recorder runs once, as another start would erase its recording. started_ is set only after the
// file has opened, so a start that failed before that can be tried again.
bool AudioRecorder::prepare(std::string* error) {
  if (started_) {
    if (error) *error = "the recorder has already run";
    return false;
  }
  return device_ != 0 || openDevice(true, error);
}

bool AudioRecorder::start(std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (AudioSession::shared().isInterrupted()) return fail("the audio session is interrupted");
  if (!prepare(error)) return false;
  SF_INFO info{};
  info.samplerate = int(std::lround(sampleRate_));
  info.channels = 1;
  info.format = SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE;
  // Opening for writing erases an old recording.
  sndfile_ = sf_open(file_.c_str(), SFM_WRITE, &info);
  if (!sndfile_) return fail("cannot create " + file_.string() + ": " + sf_strerror(nullptr));
  started_ = true;
  framesWritten_ = 0;
  // The file is open and the pump is serving before the device is unpaused, so the first captured
  // samples already have somewhere to go.
  setRunning(true);
  SDL_PauseAudioDevice(device_, 0);
  report(true);
  return true;
}

// Runs on the device thread and only appends to memory; the slower disk writes happen in
// service(). With one channel, a sample is a frame.
void AudioRecorder::deviceCallback(uint8_t* stream, int bytes) {
  const auto* samples = reinterpret_cast<const int16_t*>(stream);
  size_t frames = size_t(bytes) / sizeof(int16_t);
  std::lock_guard<std::mutex> lock(mutex_);
  pending_.insert(pending_.end(), samples, samples + frames);
  meter(samples, frames);
}

void AudioRecorder::service() {
  std::vector<int16_t> batch;
  {
    // Swapping under the lock keeps the device thread waiting for a moment only, not for the file
    // write below.
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(pending_);
  }
  if (sndfile_ && !batch.empty()) {
    sf_count_t written = sf_writef_short(sndfile_, batch.data(), sf_count_t(batch.size()));
    if (written > 0) framesWritten_ += written;
    // The header always tells the length so far: a file cut short reads whole.
    sf_command(sndfile_, SFC_UPDATE_HEADER_NOW, nullptr, 0);
    if (written < sf_count_t(batch.size()) && isRunning()) {
      // The file takes no more (the disk is full): the recording ends here,
      // with what was written, rather than going on without being kept.
      failure_ = std::string("the recording could not be written: ") + sf_strerror(sndfile_);
      finish();
      return;
    }
  }
  if (isRunning() && deviceLost()) {
    failure_ = "the audio input went away";
    finish();
  }
}

void AudioRecorder::stop() {
  if (isRunning()) finish();
}

// With the device closed no more samples arrive, so this swap takes the last of them.
void AudioRecorder::finish() {
  closeDevice();
  std::vector<int16_t> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(pending_);
  }
  if (sndfile_) {
    // After a failure the remaining samples are dropped: the file is not written again once it has
    // refused data.
    if (!batch.empty() && failure_.empty()) {
      sf_count_t written = sf_writef_short(sndfile_, batch.data(), sf_count_t(batch.size()));
      if (written > 0) framesWritten_ += written;
    }
    sf_close(sndfile_);
    sndfile_ = nullptr;
  }
  clearLevels();
  auto keep = shared_from_this();
  setRunning(false);
  report(false);
}

// ----- the player -----

AudioPlayer::AudioPlayer(std::filesystem::path file, double rate, int channels, int64_t frames, sf_private_tag* sndfile)
    : AudioQueueObject(std::move(file), rate, channels), sndfile_(sndfile), frames_(frames) {}

std::shared_ptr<AudioPlayer> AudioPlayer::create(const std::filesystem::path& file, std::string* error) {
  SF_INFO info{};
  SNDFILE* sndfile = sf_open(file.c_str(), SFM_READ, &info);
  if (!sndfile) {
    if (error) *error = "cannot read " + file.string() + ": " + sf_strerror(nullptr);
    return nullptr;
  }
  if (info.channels < 1 || info.channels > 8 || info.samplerate < 1000) {
    // No player owns the file yet, so it is closed by hand. From the constructor on, the player's
    // destructor does it, also when opening the device fails.
    sf_close(sndfile);
    if (error) *error = "unplayable format in " + file.string();
    return nullptr;
  }
  std::shared_ptr<AudioPlayer> player(new AudioPlayer(file, info.samplerate, info.channels, info.frames, sndfile));
  if (!player->openDevice(false, error)) return nullptr;
  return player;
}

AudioPlayer::~AudioPlayer() {
  // The callback reads from sndfile_, so the device has to go before the file.
  closeDevice();
  if (sndfile_) sf_close(sndfile_);
}

// Rewinds to the first frame, so a finished player can start again; finish() closed its device,
// which is then reopened here. A paused player still counts as running and is refused.
bool AudioPlayer::prepare(std::string* error) {
  if (isRunning()) {
    if (error) *error = "the player is playing";
    return false;
  }
  if (device_ == 0 && !openDevice(false, error)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  sf_seek(sndfile_, 0, SEEK_SET);
  return true;
}

bool AudioPlayer::start(std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (isRunning()) return fail("the player is playing");
  if (AudioSession::shared().isInterrupted()) return fail("the audio session is interrupted");
  if (!prepare(error)) return false;
  // Reset while the device is still paused; a leftover ending_ would make the first callback
  // report the end at once.
  played_ = 0;
  ending_ = false;
  drained_ = false;
  paused_ = false;
  setRunning(true);
  SDL_PauseAudioDevice(device_, 0);
  report(true);
  return true;
}

// Fills one device buffer from the file. With 300 stereo frames left of 1024 asked for, it plays
// those, zeroes the other 724 and sets ending_; the next call sets drained_, and service() then
// finishes.
void AudioPlayer::deviceCallback(uint8_t* stream, int bytes) {
  auto* out = reinterpret_cast<int16_t*>(stream);
  size_t frames = size_t(bytes) / (sizeof(int16_t) * size_t(channels_));
  std::lock_guard<std::mutex> lock(mutex_);
  if (ending_) {
    // Asked again after the last samples: they have gone to the device.
    drained_ = true;
    std::memset(stream, 0, size_t(bytes));
    meter(out, 0);
    return;
  }
  sf_count_t got = sf_readf_short(sndfile_, out, sf_count_t(frames));
  if (got < 0) got = 0;
  double g = gain_.load();
  if (g != 1.0) {
    // Clamps so that loud samples flatten instead of wrapping: 30000 at gain 1.5 is 45000 and
    // becomes 32767.
    for (size_t i = 0; i < size_t(got) * size_t(channels_); ++i)
      out[i] = int16_t(std::clamp(std::lround(out[i] * g), -32768L, 32767L));
  }
  played_ += got;
  if (size_t(got) < frames) {
    std::memset(out + size_t(got) * size_t(channels_), 0, (frames - size_t(got)) * size_t(channels_) * sizeof(int16_t));
    ending_ = true;
  }
  // Metered after the gain, so the levels show what is heard; the silent padding is left out.
  meter(out, size_t(got));
}

void AudioPlayer::service() {
  if (!isRunning()) return;
  // The callback cannot finish by itself, because closing the device waits for the very thread it
  // runs on. It leaves drained_ for this method instead.
  if (drained_ || deviceLost()) finish();
}

void AudioPlayer::pause() {
  if (!isRunning() || paused_) return;
  SDL_PauseAudioDevice(device_, 1);
  paused_ = true;
  // Cleared after the device is paused, so that a late callback does not fill the levels again.
  clearLevels();
}

bool AudioPlayer::resume() {
  if (!isRunning() || !paused_) return false;
  if (AudioSession::shared().isInterrupted()) return false;
  paused_ = false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void AudioPlayer::stop(bool immediately) {
  if (!isRunning()) return;
  // A paused device plays nothing more: its stop is at once.
  if (immediately || paused_) {
    finish();
    return;
  }
  // Reads no more of the file: the next callback delivers silence and sets drained_, so the
  // buffers already handed over play out. The object keeps running until service() sees that.
  ending_ = true;
}

void AudioPlayer::finish() {
  closeDevice();
  clearLevels();
  paused_ = false;
  auto keep = shared_from_this();
  setRunning(false);
  report(false);
}

}  // namespace phone
