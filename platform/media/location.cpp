/*
 * Passes positions from a replaceable source to a delegate on the main run loop, and offers a
 * scripted source behind the same interface. LocationManager hands its source two callbacks; what
 * they receive is posted to the loop and checked on arrival against the generation counter.
 * Starting and stopping raise that counter, so a report queued under earlier updates is dropped.
 * ScriptedLocationSource guards its timed steps in the same way.
 */
#include "platform/media/location.h"

#include "platform/foundation/run_loop.h"

namespace phone {

namespace {
LocationSourceFactory& sourceFactory() {
  static LocationSourceFactory f;
  return f;
}

// Shared by the manager and the script, so both end on the same failures.
// kLocationErrorLocationUnknown or a foreign domain gives false.
bool endsUpdates(const LocationError& e) {
  return e.domain == kLocationErrorDomain && (e.code == kLocationErrorDenied || e.code == kLocationErrorUnavailable);
}
}  // namespace

// The factory is read in LocationManager's constructor, so managers that already exist keep the
// source they have.
void setLocationSourceFactory(LocationSourceFactory factory) { sourceFactory() = std::move(factory); }

// ----- LocationManager -----

LocationManager::LocationManager() {
  source_ = sourceFactory() ? sourceFactory()() : makeGeoClueLocationSource();
}

LocationManager::~LocationManager() {
  ++generation_;
  if (updating_ && source_) source_->stop();
  RunLoop::main().cancelPerforms(this);
}

void LocationManager::setDesiredAccuracy(double metres) {
  accuracy_ = metres;
  if (updating_ && source_) source_->setDesiredAccuracy(metres);
}

void LocationManager::startUpdatingLocation() {
  if (updating_) return;
  updating_ = true;
  uint64_t generation = ++generation_;
  WeakRef<LocationManager> self(this);
  if (!source_) {
    // Deferred under this owner, so stopUpdatingLocation() can still cancel the failure through
    // cancelPerforms.
    RunLoop::main().performAfter(0, [self, generation] {
      LocationManager* m = self.get();
      if (!m || m->generation_ != generation) return;
      m->updating_ = false;
      LocationError e{kLocationErrorDomain, kLocationErrorUnavailable, "No location service is available."};
      if (auto* d = m->delegate_.get()) d->locationManagerDidFail(*m, e);
    }, this);
    return;
  }
  // What the source reports reaches the delegate on a later turn of the main
  // run loop, and only while these updates run.
  LocationSource::Sink sink;
  sink.fix = [self, generation](const LocationFix& fix) {
    RunLoop::main().post([self, generation, fix] {
      LocationManager* m = self.get();
      if (!m || m->generation_ != generation || !m->updating_) return;
      m->last_ = fix;
      if (auto* d = m->delegate_.get()) d->locationManagerDidUpdateLocations(*m, {fix});
    });
  };
  sink.error = [self, generation](const LocationError& error) {
    RunLoop::main().post([self, generation, error] {
      LocationManager* m = self.get();
      if (!m || m->generation_ != generation || !m->updating_) return;
      // The updates are closed before the delegate is told, so it may call startUpdatingLocation()
      // from its callback without being turned away by the updating_ check.
      if (endsUpdates(error)) {
        m->updating_ = false;
        ++m->generation_;
        m->source_->stop();
      }
      if (auto* d = m->delegate_.get()) d->locationManagerDidFail(*m, error);
    });
  };
  source_->start(accuracy_, std::move(sink));
}

void LocationManager::stopUpdatingLocation() {
  if (!updating_) return;
  updating_ = false;
  ++generation_;
  RunLoop::main().cancelPerforms(this);
  if (source_) source_->stop();
}

// ----- ScriptedLocationSource -----

ScriptedLocationSource::ScriptedLocationSource(std::vector<Step> steps) : steps_(std::move(steps)) {}

ScriptedLocationSource::~ScriptedLocationSource() {
  ++generation_;
  RunLoop::main().cancelPerforms(this);
}

void ScriptedLocationSource::start(double desiredAccuracy, Sink sink) {
  // Raises the generation too, so a step still waiting from an earlier run cannot play into the
  // new sink.
  stop();
  accuracy_ = desiredAccuracy;
  sink_ = std::move(sink);
  running_ = true;
  ++starts_;
  playFrom(0);
}

void ScriptedLocationSource::stop() {
  running_ = false;
  ++generation_;
  RunLoop::main().cancelPerforms(this);
}

// Schedules one step, which schedules the next once it has played, so delays add up: steps of 1
// and 2 seconds play at 1 and 3 seconds.
void ScriptedLocationSource::playFrom(size_t index) {
  if (!running_ || index >= steps_.size()) return;
  uint64_t generation = generation_;
  RunLoop::main().performAfter(steps_[index].delay, [this, generation, index] {
    if (generation != generation_ || !running_) return;
    const Step& step = steps_[index];
    if (step.fix && sink_.fix) sink_.fix(*step.fix);
    if (step.error) {
      if (sink_.error) sink_.error(*step.error);
      if (endsUpdates(*step.error)) {
        running_ = false;
        return;
      }
    }
    playFrom(index + 1);
  }, this);
}

}  // namespace phone
