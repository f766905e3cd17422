// The GeoClue2 location source, over the system D-Bus with GDBus.
//
// GDBus runs its I/O on a worker thread of its own and hands every reply and
// signal to the GLib main context that was the thread's default when the call
// was made. We make every call with a private context of our own pushed as the
// default, and that context is iterated by the main run loop (a run-loop
// source), so every callback, and so every fix and failure, arrives on the
// main thread.
//
// The exchange: GetClient on the manager, then the client's DesktopId and
// RequestedAccuracyLevel properties, then Start; each LocationUpdated signal
// names a location object whose properties are read (GetAll). Stop ends it.
#include <gio/gio.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/media/location.h"

namespace phone {

namespace {

constexpr const char* kService = "org.freedesktop.GeoClue2";
constexpr const char* kManagerPath = "/org/freedesktop/GeoClue2/Manager";
constexpr const char* kManagerInterface = "org.freedesktop.GeoClue2.Manager";
constexpr const char* kClientInterface = "org.freedesktop.GeoClue2.Client";
constexpr const char* kLocationInterface = "org.freedesktop.GeoClue2.Location";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kDesktopId = "kivclient";
// Limit for each D-Bus call in milliseconds. After 10 seconds without an answer GDBus completes
// the call with an error, so its callback still runs.
constexpr int kCallTimeoutMs = 10000;

// A private GLib main context, iterated by the main run loop.
class GlibPump : public RunLoop::Source {
 public:
  // The first call acquires the context for the calling thread and adds the pump to the main run
  // loop, so it has to come from the main thread.
  static GlibPump& shared() {
    static GlibPump* pump = new GlibPump;  // lives as long as the process
    return *pump;
  }
  GMainContext* context() const { return context_; }
  // Calls in flight: while there are any, the loop's virtual clock waits for
  // their real-time answers.
  void begin() { ++pending_; }
  // Each asynchronous call with a callback pairs one begin() with one end() at the top of that
  // callback. A cancelled call still gets its callback, so the count also returns to zero after a
  // stop.
  void end() {
    if (pending_ > 0) --pending_;
  }

  // First half of a GLib iteration: finds the ready priority, collects the descriptors GLib wants
  // polled and shortens the loop's wait where GLib needs it. dispatch() completes the iteration
  // after the poll.
  void prepare(std::vector<pollfd>& fds, Seconds& timeout) override {
    if (!attached_) return;
    g_main_context_prepare(context_, &priority_);
    int wait = -1;
    int n = 0;
    // The query returns how many descriptors it needs even when the array is too small. With 8
    // slots and 11 needed, the array grows to 11 and the query runs again, so the last pass has
    // filled every entry.
    while ((n = g_main_context_query(context_, priority_, &wait, gfds_.data(), int(gfds_.size()))) >
           int(gfds_.size()))
      gfds_.resize(size_t(n));
    count_ = n;
    for (int i = 0; i < n; ++i) fds.push_back({gfds_[size_t(i)].fd, short(gfds_[size_t(i)].events), 0});
    // GLib counts in milliseconds, with -1 for no timeout: 250 becomes 0.25 seconds, while -1
    // leaves the loop's timeout as it was.
    if (wait >= 0) timeout = std::min(timeout, wait / 1000.0);
    prepared_ = true;
  }
  void dispatch(const std::vector<pollfd>& fds) override {
    // g_main_context_check belongs after a prepare and query, so a dispatch with no prepare before
    // it does nothing. Clearing the flag makes one prepare serve one dispatch.
    if (!prepared_) return;
    prepared_ = false;
    // Results are matched by position: entry i is the one prepare() took from gfds_[i]. The GDBus
    // callbacks then run inside g_main_context_dispatch.
    for (int i = 0; i < count_ && size_t(i) < fds.size(); ++i) gfds_[size_t(i)].revents = ushort(fds[size_t(i)].revents);
    if (g_main_context_check(context_, priority_, gfds_.data(), count_)) g_main_context_dispatch(context_);
  }
  bool active() const override { return pending_ > 0; }
  // From here on prepare() returns at once and leaves prepared_ unset, so the context is no longer
  // iterated.
  void loopWillBeDestroyed() override { attached_ = false; }

 private:
  GlibPump() : context_(g_main_context_new()), gfds_(8) {
    // GLib lets only the owning thread iterate a context. Ownership is taken once and kept for the
    // life of the pump.
    g_main_context_acquire(context_);
    RunLoop::main().addSource(this);
  }
  GMainContext* context_;
  std::vector<GPollFD> gfds_;
  int count_ = 0, priority_ = 0, pending_ = 0;
  bool prepared_ = false, attached_ = true;
};

// Our context is the thread's default for the calls made in this scope.
struct InPump {
  // GDBus picks up the default context at the moment a call is made, so the scope has to cover the
  // call but not its answer. Pushes and pops must nest, which scoped objects ensure.
  InPump() { g_main_context_push_thread_default(GlibPump::shared().context()); }
  ~InPump() { g_main_context_pop_thread_default(GlibPump::shared().context()); }
};

// Picks the coarsest level whose limit still covers the request: 10 gives 8, 50 gives 6, 1000
// gives 5, 3000 gives 4 and 5000 gives 1. The negative constants for the best accuracies fall
// under the first test and give 8.
unsigned accuracyLevel(double metres) {
  // GeoClue's levels: 1 country, 4 city, 5 neighbourhood, 6 street, 8 exact.
  if (metres <= kLocationAccuracyNearestTenMeters) return 8;
  if (metres <= kLocationAccuracyHundredMeters) return 6;
  if (metres <= kLocationAccuracyKilometer) return 5;
  if (metres <= kLocationAccuracyThreeKilometers) return 4;
  return 1;
}

LocationError errorOf(int code, const std::string& description) {
  return LocationError{kLocationErrorDomain, code, description};
}

// A D-Bus error as the platform's: refusals are "denied", everything else
// means no service answers.
LocationError errorFromDBus(GError* error, const char* what) {
  std::string message = std::string(what) + ": " + (error ? error->message : "unknown error");
  // An error sent by the peer carries its D-Bus name, which is compared directly. The check
  // further down covers an access error in GLib's own G_DBUS_ERROR domain.
  if (error && g_dbus_error_is_remote_error(error)) {
    gchar* name = g_dbus_error_get_remote_error(error);
    std::string n = name ? name : "";
    g_free(name);
    if (n == "org.freedesktop.DBus.Error.AccessDenied" || n == "org.freedesktop.DBus.Error.AuthFailed")
      return errorOf(kLocationErrorDenied, message);
  }
  if (error && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED))
    return errorOf(kLocationErrorDenied, message);
  // A call that timed out lands here too. LocationManager ends its updates on either code this
  // function can return, so a setup step that fails is not retried.
  return errorOf(kLocationErrorUnavailable, message);
}

// Runs the exchange as a chain in which each callback makes the next call: connected, gotClient,
// desktopIdSet, accuracySet, started. Positions then come through locationUpdated and gotLocation.
// The callbacks reach the shared State through a Call, so an answer arriving after stop(), or
// after the source has gone, finds no state and its chain ends there.
class GeoClueSource : public LocationSource {
 public:
  GeoClueSource() : state_(std::make_shared<State>()) {}
  ~GeoClueSource() override {
    // Has to come before the connection is closed, because it unsubscribes and sends the client's
    // Stop over it.
    stop();
    if (state_->connection) {
      g_dbus_connection_close(state_->connection, nullptr, nullptr, nullptr);
      g_object_unref(state_->connection);
      state_->connection = nullptr;
    }
  }

  void start(double desiredAccuracy, Sink sink) override {
    // Ends a running exchange first, so its cancellable, subscription and client path are cleared
    // before the new one fills the same State.
    stop();
    State& s = *state_;
    s.sink = std::move(sink);
    s.accuracy = desiredAccuracy;
    s.running = true;
    ++s.generation;
    s.cancellable = g_cancellable_new();
    // The connection outlives stop(), so a later start skips connecting and begins with GetClient.
    if (s.connection) return getClient(state_);
    GError* error = nullptr;
    // This lookup is synchronous, and its failure reaches the sink before start() returns.
    // LocationManager's sink posts to the run loop, so the delegate still hears it on a later
    // turn.
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
    if (!address) {
      fail(state_, errorOf(kLocationErrorUnavailable,
                           std::string("No system bus: ") + (error ? error->message : "no address")));
      g_clear_error(&error);
      return;
    }
    InPump in;
    GlibPump::shared().begin();
    // The Call passes to connected(), which deletes it whatever the outcome. The flags ask for a
    // client-side handshake and for the greeting a message bus expects.
    g_dbus_connection_new_for_address(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, s.cancellable, &GeoClueSource::connected, new Call{state_, s.generation});
    g_free(address);
  }

  void stop() override {
    State& s = *state_;
    if (!s.running) return;
    // Cleared, and the generation raised, before the cancel: callbacks that then arrive with a
    // cancellation error find no current state and report nothing.
    s.running = false;
    ++s.generation;
    if (s.cancellable) {
      g_cancellable_cancel(s.cancellable);
      g_object_unref(s.cancellable);
      s.cancellable = nullptr;
    }
    // Unsubscribing also releases the Call held by the subscription, through the destroy function
    // given in gotClient().
    if (s.connection && s.signal) {
      g_dbus_connection_signal_unsubscribe(s.connection, s.signal);
      s.signal = 0;
    }
    // An empty path means GetClient has not answered, so there is no client to stop. The call has
    // no callback and therefore no begin(), and it leaves out the cancellable, which has just been
    // cancelled.
    if (s.connection && !s.clientPath.empty()) {
      InPump in;
      g_dbus_connection_call(s.connection, kService, s.clientPath.c_str(), kClientInterface, "Stop", nullptr, nullptr,
                             G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr, nullptr);
    }
    s.clientPath.clear();
  }

  void setDesiredAccuracy(double accuracy) override { state_->accuracy = accuracy; }

 private:
  // The source holds this by shared_ptr and a Call only by weak_ptr, so calls in flight do not
  // keep it alive. connection and cancellable are owned references; signal is 0 while nothing is
  // subscribed.
  struct State {
    GDBusConnection* connection = nullptr;
    GCancellable* cancellable = nullptr;
    std::string clientPath;
    guint signal = 0;
    Sink sink;
    double accuracy = kLocationAccuracyBest;
    bool running = false;
    uint64_t generation = 0;
  };
  // What an asynchronous call carries to its answer.
  struct Call {
    std::weak_ptr<State> state;
    uint64_t generation;
    // The state, while the updates this call belongs to still run.
    std::shared_ptr<State> current() const {
      // The running flag alone is not enough after a restart. A call made in generation 3 is stale
      // once stop() and start() have moved on to 5, although running is true again.
      auto s = state.lock();
      return s && s->running && s->generation == generation ? s : nullptr;
    }
  };

  // Reports the failure but leaves running set. The exchange is closed by stop(), which
  // LocationManager calls for a denied or unavailable service.
  static void fail(const std::shared_ptr<State>& s, const LocationError& error) {
    if (s->sink.error) s->sink.error(error);
  }

  static void connected(GObject*, GAsyncResult* result, gpointer data) {
    // Taking the Call back into a unique_ptr frees it on every return path. end() likewise comes
    // before the early returns, so no path skips it.
    std::unique_ptr<Call> call(static_cast<Call*>(data));
    GlibPump::shared().end();
    GError* error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
    auto s = call->current();
    if (!s) {
      // The connection may have been completed just before a stop. The finish call gave us a
      // reference, so it is released here.
      if (connection) g_object_unref(connection);
      g_clear_error(&error);
      return;
    }
    if (!connection) {
      fail(s, errorOf(kLocationErrorUnavailable,
                      std::string("The system bus cannot be reached: ") + (error ? error->message : "")));
      g_clear_error(&error);
      return;
    }
    // With exit-on-close set, GLib would end the process when the bus closes the connection.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    s->connection = connection;
    getClient(s);
  }

  static void getClient(const std::shared_ptr<State>& s) {
    InPump in;
    GlibPump::shared().begin();
    g_dbus_connection_call(s->connection, kService, kManagerPath, kManagerInterface, "GetClient", nullptr,
                           G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, s->cancellable,
                           &GeoClueSource::gotClient, new Call{s, s->generation});
  }

  static void gotClient(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Call> call(static_cast<Call*>(data));
    GlibPump::shared().end();
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    auto s = call->current();
    if (!s || !reply) {
      // An error is reported only while the updates are current; a stale answer just has its reply
      // and error freed.
      if (s) fail(s, errorFromDBus(error, "GeoClue2 does not answer"));
      if (reply) g_variant_unref(reply);
      g_clear_error(&error);
      return;
    }
    const gchar* path = nullptr;
    // "&o" borrows the string from the reply, so the path is copied before the reply is released.
    g_variant_get(reply, "(&o)", &path);
    s->clientPath = path ? path : "";
    g_variant_unref(reply);
    {
      InPump in;
      // Subscribed before the client is started, so the first LocationUpdated signal cannot be
      // missed.
      s->signal = g_dbus_connection_signal_subscribe(
          s->connection, kService, kClientInterface, "LocationUpdated", s->clientPath.c_str(), nullptr,
          G_DBUS_SIGNAL_FLAGS_NONE, &GeoClueSource::locationUpdated, new Call{s, s->generation},
          [](gpointer p) { delete static_cast<Call*>(p); });
    }
    setProperty(s, "DesktopId", g_variant_new_string(kDesktopId), &GeoClueSource::desktopIdSet);
  }

  static void setProperty(const std::shared_ptr<State>& s, const char* name, GVariant* value,
                          GAsyncReadyCallback done) {
    InPump in;
    GlibPump::shared().begin();
    // g_variant_new takes over the floating value and the call takes over the tuple, so neither is
    // released here.
    g_dbus_connection_call(s->connection, kService, s->clientPath.c_str(), kPropertiesInterface, "Set",
                           g_variant_new("(ssv)", kClientInterface, name, value), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           kCallTimeoutMs, s->cancellable, done, new Call{s, s->generation});
  }

  // The answer of a call whose reply carries nothing we need; the state when
  // it succeeded and the updates still run.
  static std::shared_ptr<State> answered(GObject* source, GAsyncResult* result, gpointer data, const char* what) {
    std::unique_ptr<Call> call(static_cast<Call*>(data));
    GlibPump::shared().end();
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    auto s = call->current();
    if (reply) g_variant_unref(reply);
    // Null goes back to the caller for stale updates and for a failure already reported here, so
    // callers only have to return.
    if (s && !reply) {
      fail(s, errorFromDBus(error, what));
      s = nullptr;
    }
    g_clear_error(&error);
    return s;
  }

  static void desktopIdSet(GObject* source, GAsyncResult* result, gpointer data) {
    auto s = answered(source, result, data, "GeoClue2 refused the client's name");
    if (!s) return;
    // The accuracy is read at this point, so a value set while the earlier calls were under way is
    // the one requested.
    setProperty(s, "RequestedAccuracyLevel", g_variant_new_uint32(accuracyLevel(s->accuracy)),
                &GeoClueSource::accuracySet);
  }

  static void accuracySet(GObject* source, GAsyncResult* result, gpointer data) {
    auto s = answered(source, result, data, "GeoClue2 refused the accuracy");
    if (!s) return;
    InPump in;
    GlibPump::shared().begin();
    g_dbus_connection_call(s->connection, kService, s->clientPath.c_str(), kClientInterface, "Start", nullptr,
                           nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, s->cancellable, &GeoClueSource::started,
                           new Call{s, s->generation});
  }

  static void started(GObject* source, GAsyncResult* result, gpointer data) {
    // Success needs no further step, as positions arrive by signal; a failure is reported by
    // answered().
    answered(source, result, data, "GeoClue2 did not start the updates");
  }

  static void locationUpdated(GDBusConnection* connection, const gchar*, const gchar*, const gchar*, const gchar*,
                              GVariant* parameters, gpointer data) {
    // Owned by the subscription and used again for each signal, so unlike in the other callbacks
    // it is not deleted here.
    auto* call = static_cast<Call*>(data);
    auto s = call->current();
    if (!s || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oo)"))) return;
    const gchar* oldPath = nullptr;
    const gchar* newPath = nullptr;
    g_variant_get(parameters, "(&o&o)", &oldPath, &newPath);
    // The path "/" stands for no location object, so there is nothing to read.
    if (!newPath || std::string(newPath) == "/") return;
    InPump in;
    GlibPump::shared().begin();
    g_dbus_connection_call(connection, kService, newPath, kPropertiesInterface, "GetAll",
                           g_variant_new("(s)", kLocationInterface), G_VARIANT_TYPE("(a{sv})"),
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, s->cancellable, &GeoClueSource::gotLocation,
                           new Call{s, s->generation});
  }

  static void gotLocation(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Call> call(static_cast<Call*>(data));
    GlibPump::shared().end();
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    auto s = call->current();
    if (!s || !reply) {
      // One unreadable position is reported as unknown, which endsUpdates() does not count as
      // final, so later signals are still served.
      if (s) fail(s, errorOf(kLocationErrorLocationUnknown,
                             std::string("The position cannot be read: ") + (error ? error->message : "")));
      if (reply) g_variant_unref(reply);
      g_clear_error(&error);
      return;
    }
    GVariant* properties = g_variant_get_child_value(reply, 0);
    LocationFix fix;
    auto number = [&](const char* name, double fallback) {
      double v = fallback;
      // A property that is missing, of another type, infinite or NaN takes the fallback. For
      // accuracy and speed that is -1, which LocationFix defines as not valid and unknown.
      if (!g_variant_lookup(properties, name, "d", &v) || !std::isfinite(v)) v = fallback;
      return v;
    };
    fix.latitude = number("Latitude", 0);
    fix.longitude = number("Longitude", 0);
    fix.horizontalAccuracy = number("Accuracy", -1);
    // GeoClue's "unknown" altitude is the lowest double.
    double altitude = number("Altitude", 0);
    // Compared with half the lowest double rather than for equality, so any value near that
    // extreme also becomes 0.
    fix.altitude = altitude <= -DBL_MAX / 2 ? 0 : altitude;
    fix.speed = number("Speed", -1);
    guint64 seconds = 0, micros = 0;
    // The pair is seconds and microseconds: (100, 250000) becomes 100.25. Without it the current
    // wall-clock time is used.
    if (g_variant_lookup(properties, "Timestamp", "(tt)", &seconds, &micros))
      fix.timestamp = double(seconds) + double(micros) / 1e6;
    else fix.timestamp = double(g_get_real_time()) / 1e6;
    g_variant_unref(properties);
    g_variant_unref(reply);
    if (s->sink.fix) s->sink.fix(fix);
  }

  std::shared_ptr<State> state_;
};

}  // namespace

std::unique_ptr<LocationSource> makeGeoClueLocationSource() { return std::make_unique<GeoClueSource>(); }

}  // namespace phone
