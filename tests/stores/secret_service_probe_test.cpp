/*
 * Checks whether the probe finds a secret service on the session bus, with the environment passed
 * in as a lookup instead of read from the process. One test offers no bus or dead addresses; the
 * other starts a private dbus-daemon, probes it, claims the service's name over a connection of
 * its own and probes again. That connection has to stay open until the last probe, because the bus
 * drops a name when its owner disconnects.
 */
#include "platform/stores/secret_service_store.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

extern char** environ;

namespace zenvor {
namespace {

// The lambda holds its own copy of the map, so the lookup still works after the caller's temporary
// is gone.
EnvLookup envOf(std::map<std::string, std::string> vars) {
    return [vars](std::string_view n) -> std::optional<std::string> {
        auto it = vars.find(std::string(n));
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(SecretServiceProbe, NoBusMeansNoSecretService) {
    EXPECT_FALSE(secretServiceReachable(envOf({})));
    EXPECT_FALSE(secretServiceReachable(envOf({{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zenvor-bus"}})));
    EXPECT_FALSE(secretServiceReachable(envOf({{"XDG_RUNTIME_DIR", "/nonexistent"}})));
}

// A private session bus on a socket in a temporary folder, ended with the test.
class PrivateBus {
public:
    // Returns once the daemon has printed its address line or the pipe has closed. If the pipe
    // cannot be made or the spawn fails, pid_ stays at or goes back to -1 and running() is false.
    explicit PrivateBus(const std::filesystem::path& socket) {
        address_ = "unix:path=" + socket.string();
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 3 in the child becomes the pipe's write end, to match --print-address=3
        // below.
        posix_spawn_file_actions_adddup2(&actions, out[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string addressArg = "--address=" + address_;
        const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=3",
                              addressArg.c_str(), nullptr};
        if (posix_spawnp(&pid_, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // With the parent's write end closed, read returns 0 if the daemon exits early, so the
        // loop below ends instead of waiting forever.
        char c;
        // The daemon prints its address once it listens.
        while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') {}
        ::close(out[0]);
    }
    // Reaps the daemon after the signal, so it has ended before the destructor returns.
    ~PrivateBus() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool running() const { return pid_ > 0; }
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

bool haveDbusDaemon() {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"})
        if (::access((std::string(dir) + "/dbus-daemon").c_str(), X_OK) == 0) return true;
    return false;
}

TEST(SecretServiceProbe, AnswersWhetherTheServiceNameIsOwnedOnTheBus) {
    if (!haveDbusDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
    // Declared before bus, so the daemon has ended by the time dir is destroyed.
    test::TempDir dir;
    // The socket must be called "bus", as the last probe looks for that name under
    // XDG_RUNTIME_DIR.
    PrivateBus bus(dir / "bus");
    ASSERT_TRUE(bus.running());

    // The bus is up but nobody owns the name yet, so a working connection alone is not enough.
    EXPECT_FALSE(secretServiceReachable(envOf({{"DBUS_SESSION_BUS_ADDRESS", bus.address()}})));

    // Claim the service's name, as a keyring daemon would.
    GError* error = nullptr;
    // The message bus flag makes GIO say Hello first, which the bus demands before it accepts
    // other calls.
    GDBusConnection* owner = g_dbus_connection_new_for_address_sync(
        bus.address().c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(owner, nullptr) << (error ? error->message : "");
    GVariant* reply = g_dbus_connection_call_sync(
        owner, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.secrets", 0u), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
        nullptr, &error);
    ASSERT_NE(reply, nullptr) << (error ? error->message : "");
    g_variant_unref(reply);

    EXPECT_TRUE(secretServiceReachable(envOf({{"DBUS_SESSION_BUS_ADDRESS", bus.address()}})));
    // The same bus found through XDG_RUNTIME_DIR/bus.
    EXPECT_TRUE(secretServiceReachable(envOf({{"XDG_RUNTIME_DIR", dir.path().string()}})));

    g_dbus_connection_close_sync(owner, nullptr, nullptr);
    g_object_unref(owner);
}

}  // namespace
}  // namespace zenvor
