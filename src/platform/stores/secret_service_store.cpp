/*
 * Keeps credentials as keyring items through libsecret and can test whether a keyring is reachable
 * at all. secretServiceReachable() finds the bus address, connects and asks the bus about the
 * service's name, with one Waiter turning each asynchronous GIO step into a wait under a shared
 * deadline. SecretServiceStore does not take that path: its methods call libsecret's blocking
 * functions directly, with one common schema, and turn a GError into a log line that names the key
 * but not the value.
 */
#include "platform/stores/secret_service_store.h"

#include <libsecret/secret.h>

#include <memory>

namespace zenvor {

namespace {

const SecretSchema* credentialSchema() {
    // Built once and kept for the whole run. The zeroed struct leaves the attribute after "key"
    // with a null name, which is how libsecret finds the end of the list.
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "com.zenvor.credentials";
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"key", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

struct GErrorDeleter {
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

std::string errorText(const GError* e) { return e && e->message ? e->message : "unknown error"; }

// The session bus address as GIO would find it, minus autolaunch.
std::string sessionBusAddress(const EnvLookup& env) {
    if (auto a = env("DBUS_SESSION_BUS_ADDRESS"); a && !a->empty()) return *a;
    if (auto dir = env("XDG_RUNTIME_DIR"); dir && !dir->empty()) {
        // With the error_code overload, a folder that cannot be examined counts as no bus instead
        // of throwing.
        std::error_code ec;
        std::filesystem::path bus = std::filesystem::path(*dir) / "bus";
        if (std::filesystem::exists(bus, ec)) return "unix:path=" + bus.string();
    }
    return {};
}

// Runs one asynchronous GIO step on a private main context until it completes or
// the deadline source fires; returns the result object or nullptr on time-out.
class Waiter {
public:
    explicit Waiter(std::chrono::milliseconds timeout) : context_(g_main_context_new()) {
        // GIO delivers a callback to the context that was the thread's default when the operation
        // started, so the Waiter must exist before the operation and be destroyed on the same
        // thread.
        g_main_context_push_thread_default(context_);
        // The timer runs from construction and is not restarted: with 1500 ms, a connection that
        // takes 900 leaves 600 for all later steps together.
        timer_ = g_timeout_source_new(static_cast<guint>(timeout.count()));
        g_source_set_callback(timer_, &Waiter::onTimeout, this, nullptr);
        g_source_attach(timer_, context_);
        cancellable_ = g_cancellable_new();
    }
    ~Waiter() {
        g_cancellable_cancel(cancellable_);
        // Let cancelled operations finish their callbacks before the context goes.
        while (pending_ > 0) g_main_context_iteration(context_, TRUE);
        g_source_destroy(timer_);
        g_source_unref(timer_);
        g_object_unref(cancellable_);
        g_main_context_pop_thread_default(context_);
        g_main_context_unref(context_);
    }
    GCancellable* cancellable() const { return cancellable_; }
    static void onReady(GObject*, GAsyncResult* result, gpointer self) {
        auto* w = static_cast<Waiter*>(self);
        // GIO drops its own reference after the callback, so this one keeps the result alive for
        // the finish call.
        w->result_ = G_ASYNC_RESULT(g_object_ref(result));
        --w->pending_;
    }
    // Waits for the operation started with onReady as its callback.
    GAsyncResult* wait() {
        // Counting after the start is early enough: onReady can run only while this context is
        // iterated, which happens below or in the destructor.
        ++pending_;
        if (result_) g_object_unref(result_);
        result_ = nullptr;
        while (!result_ && !timedOut_) g_main_context_iteration(context_, TRUE);
        // Cancelling makes the operation complete early, so the destructor's loop over pending_
        // can end.
        if (timedOut_) g_cancellable_cancel(cancellable_);
        return result_;
    }
    void release() {
        if (result_) g_object_unref(result_);
        result_ = nullptr;
    }

private:
    static gboolean onTimeout(gpointer self) {
        static_cast<Waiter*>(self)->timedOut_ = true;
        return G_SOURCE_REMOVE;
    }
    GMainContext* context_;
    GSource* timer_;
    GCancellable* cancellable_;
    GAsyncResult* result_ = nullptr;
    int pending_ = 0;
    bool timedOut_ = false;
};

bool nameIsServed(GDBusConnection* bus, Waiter& waiter, const char* method, const char* name) {
    g_dbus_connection_call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", method, g_variant_new("(s)", name), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, -1, waiter.cancellable(), &Waiter::onReady, &waiter);
    GAsyncResult* result = waiter.wait();
    if (!result) return false;
    GVariant* reply = g_dbus_connection_call_finish(bus, result, nullptr);
    waiter.release();
    if (!reply) return false;
    bool served = true;
    // NameHasOwner answers with a boolean that must be read; StartServiceByName answers with a
    // number, and getting that reply instead of an error already means the service runs.
    if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(b)"))) {
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        served = owned;
    }
    g_variant_unref(reply);
    return served;
}

}  // namespace

bool secretServiceReachable(const EnvLookup& env, std::chrono::milliseconds timeout) {
    const std::string address = sessionBusAddress(env);
    if (address.empty()) return false;
    Waiter waiter(timeout);
    // Opens a connection of its own rather than the process-wide shared one, so closing it below
    // affects no other user of the bus.
    g_dbus_connection_new_for_address(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, waiter.cancellable(), &Waiter::onReady, &waiter);
    GAsyncResult* result = waiter.wait();
    if (!result) return false;
    GDBusConnection* bus = g_dbus_connection_new_for_address_finish(result, nullptr);
    waiter.release();
    if (!bus) return false;
    // A running service, or one the bus starts on demand.
    const char* service = "org.freedesktop.secrets";
    // The start request is sent only when the first call found no owner; if that call timed out,
    // the second wait ends at once.
    bool reachable = nameIsServed(bus, waiter, "NameHasOwner", service) ||
                     nameIsServed(bus, waiter, "StartServiceByName", service);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return reachable;
}

std::optional<std::string> SecretServiceStore::get(std::string_view key) const {
    GError* raw = nullptr;
    const std::string k(key);
    gchar* secret = secret_password_lookup_sync(credentialSchema(), nullptr, &raw, "key", k.c_str(), nullptr);
    ErrorPtr error(raw);
    if (error) {
        log_.error("Credentials: cannot read \"" + k + "\" from the Secret Service: " + errorText(error.get()));
        return std::nullopt;
    }
    // No error and no secret means that the key has no item, which is not logged.
    if (!secret) return std::nullopt;
    std::string value(secret);
    secret_password_free(secret);
    return value;
}

bool SecretServiceStore::set(std::string_view key, std::string_view value) {
    GError* raw = nullptr;
    const std::string k(key), v(value), label = "Zenvor " + k;
    gboolean ok = secret_password_store_sync(credentialSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                             v.c_str(), nullptr, &raw, "key", k.c_str(), nullptr);
    ErrorPtr error(raw);
    if (!ok || error) {
        log_.error("Credentials: cannot store \"" + k + "\" in the Secret Service: " + errorText(error.get()));
        return false;
    }
    return true;
}

bool SecretServiceStore::remove(std::string_view key) {
    GError* raw = nullptr;
    const std::string k(key);
    // The returned flag is not used: it is also false when no item matched, and removing an absent
    // key counts as success here.
    secret_password_clear_sync(credentialSchema(), nullptr, &raw, "key", k.c_str(), nullptr);
    ErrorPtr error(raw);
    if (error) {
        log_.error("Credentials: cannot remove \"" + k + "\" from the Secret Service: " + errorText(error.get()));
        return false;
    }
    return true;
}

}  // namespace zenvor
