// zenvor-server: the local reference server for every request the app sends.
#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <iostream>
#include <sys/stat.h>
#include <pthread.h>
#include <thread>

#include "cli_usage.h"
#include "seed.h"
#include "server.h"

namespace {

// Hands the store the wall clock through the Clock interface.
class SystemClock final : public zenvor::Clock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

// Each line leaves in one write, so that lines of parallel requests never interleave.
class StderrLog final : public zenvor::Log {
public:
    // The newline is joined on before the write, so text and line end go out under the same lock.
    void info(std::string_view line) override { write(std::string(line) + '\n'); }
    void error(std::string_view line) override { write("error: " + std::string(line) + '\n'); }

private:
    // Holds the lock until the whole line is out, since write() may take only part of it: if 60 of
    // 100 bytes are taken, the next pass starts at byte 60. A call interrupted by a signal is
    // retried; on another error the rest of the line is dropped, as a log has nowhere to report
    // its own failure.
    void write(const std::string& text) {
        std::lock_guard lock(mutex_);
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
            if (n <= 0 && errno != EINTR) return;
            if (n > 0) done += static_cast<std::size_t>(n);
        }
    }
    std::mutex mutex_;
};

void printDemo(const zenvor::server::DemoContent& demo) {
    std::cout << "Demo data stored: " << demo.accounts.size() << " users, " << demo.tests.size()
              << " tests, " << demo.results << " results.\n";
    for (const auto& a : demo.accounts) {
        std::cout << "  " << a.role << ": user name \"" << a.username << "\", password \"" << a.password
                  << "\", uid " << a.uid;
        if (!a.studentCode.empty()) std::cout << ", student code \"" << a.studentCode << "\"";
        std::cout << '\n';
    }
    // Tests without a QR code are left out of this list, though the total above counts them.
    for (const auto& t : demo.tests)
        if (!t.qrCode.empty())
            std::cout << "  test " << t.testNo << ": " << t.cevaplar.size() << " questions, QR \"" << t.qrCode
                      << "\"\n";
    std::cout << "The passwords are shown only now; the database keeps their hashes.\n";
}

// Signs the first demo account in and writes the session token to `path`, readable by
// the user alone, so the command-line scanner can look tests up and upload.
bool writeDemoToken(zenvor::server::Store& store, const zenvor::server::DemoContent& demo,
                    const std::string& path) {
    // Throws std::out_of_range when there are no accounts, which main reports before it exits with
    // 1.
    const auto& account = demo.accounts.at(0);
    // Goes through the ordinary sign-in with the password the demo data carries, because the
    // session is opened for the user id this returns.
    auto user = store.signIn(account.username, account.password);
    if (!user) return false;
    // The stream asks for mode 0666 on a file it creates, and the mask 077 takes the group and
    // other bits away, leaving 0600. The mask belongs to the whole process, so the old one is put
    // back as soon as the file is open.
    const mode_t old = ::umask(077);
    std::ofstream out(path, std::ios::trunc);
    ::umask(old);
    out << store.openSession(user->id) << '\n';
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Local reference server for the Zenvor application.\n"
                 "Exit code: 0 when stopped by a signal, 1 when it cannot serve, 2 on bad usage."};
    zenvor::cli::AddVersionFlag(cli, "zenvor-server");
    // Loopback by default: other machines can reach the server only when --host names another
    // address.
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string db = "zenvor-server.db";
    bool seed = false;
    cli.add_option("--host", host, "Address to listen on")->capture_default_str();
    cli.add_option("--port", port, "Port to listen on (0: any free port)")->capture_default_str()
        ->check(zenvor::cli::WholeNumberIn(0, 65535));
    cli.add_option("--db", db,
                   "SQLite database file, or a PostgreSQL address (postgresql://USER@HOST/DATABASE) that any "
                   "number of servers can share")
        ->capture_default_str();
    cli.add_flag("--seed-demo", seed, "Fill an empty database with demo users, tests and results");
    std::vector<std::string> trustedProxies;
    cli.add_option("--trusted-proxy", trustedProxies,
                   "Address of a reverse proxy whose X-Real-IP header names the client (repeatable)");
    std::string tokenFile;
    cli.add_option("--token-file", tokenFile,
                   "With --seed-demo: sign the teacher in and write the token to this file (mode 0600)");
    std::string appDir;
    cli.add_option("--app", appDir, "Serve the built web application in this folder at /app/")
        ->check(CLI::ExistingDirectory)
        ->check(
            [](const std::string& dir) -> std::string {
                // The source folder web/ is the likely slip: it serves, and every phone
                // then fails to start the application.
                const std::filesystem::path folder(dir);
                // With an error code the file tests return false instead of throwing, so a folder
                // that cannot be read ends in the usage message below. An empty string returned
                // from a check accepts the value.
                std::error_code ec;
                if (std::filesystem::is_regular_file(folder / "index.html", ec) &&
                    std::filesystem::is_regular_file(folder / "zenvor.wasm", ec))
                    return {};
                return "no built web application in " + dir +
                       " (index.html and zenvor.wasm); ./dev web builds it into build-web/app";
            },
            "BUILT_APP");
    std::vector<std::string> appOrigins;
    cli.add_option("--app-origin", appOrigins,
                   "Origin (https://host[:port]) of the web application served by another host: it may call "
                   "the interface and frame the sign-in pages (repeatable)")
        ->check([](const std::string& o) {
            // Here normaliseOrigin only decides whether the value is accepted; the origin goes on
            // to the server options as it was typed.
            return zenvor::server::normaliseOrigin(o) ? std::string()
                                                      : "not an origin (scheme://host[:port]): " + o;
        });
    std::string publicUrl;
    cli.add_option("--public-url", publicUrl,
                   "Address clients reach the server at (behind a proxy); https:// marks the session cookie Secure");
    // A returned code ends the program here, before the database is opened or a signal is blocked.
    if (auto code = zenvor::cli::ParseOrExit(cli, argc, argv)) return *code;

    // Signals go to one waiting thread, which stops the server cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // A new thread inherits the mask of the thread that starts it, so this must come before any
    // thread is started. A thread with SIGINT or SIGTERM unblocked could take the signal with its
    // default action and end the process without server.stop().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        // Locals are destroyed in reverse order, so the server goes before the log and store it
        // was given, and the store before its clock. Keep the declarations in this order.
        SystemClock clock;
        StderrLog log;
        zenvor::server::Store store({db, zenvor::server::PasswordCost::interactive()}, clock);
        if (seed) {
            // An empty result means that the database already holds data; in that case no token
            // file is written either.
            if (auto demo = zenvor::server::seedDemo(store)) {
                printDemo(*demo);
                if (!tokenFile.empty() && !writeDemoToken(store, *demo, tokenFile))
                    std::cerr << "zenvor-server: cannot write " << tokenFile << '\n';
            } else
                // An address may carry a password: it is never echoed.
                std::cout << "The database " << (zenvor::server::sql::isPostgresAddress(db) ? "" : db + " ")
                          << "already holds data; nothing was added.\n";
        }
        zenvor::server::ServerOptions options;
        options.trustedProxies = trustedProxies;
        options.appDir = appDir;
        options.appOrigins = appOrigins;
        options.publicUrl = publicUrl;
        zenvor::server::ZenvorServer server(store, log, options);
        // Binding comes before serving so that the real port can be printed: with --port 0 the
        // system picks one, and only the returned value names it.
        int bound = server.bind(host, port);
        std::string base = "http://" + host + ":" + std::to_string(bound);
        // The closing std::endl flushes the addresses before serve() blocks, so a script reading a
        // pipe sees them while the server runs.
        std::cout << "Serving on " << base << "\n"
                  << "Sign in at " << base << "/login_mobile.php?ver=2&corporation=&app_key=com.zenvor.vendramoli\n"
                  << "Set the main, report, score and student sign-in addresses of the app to " << base
                  << std::endl;
        if (!appDir.empty()) std::cout << "Web application at " << base << "/app/" << std::endl;
        // The waiter holds references to the signal set and the server, so it must be joined
        // before either leaves scope.
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&signals, &sig);
            server.stop();
        });
        // Blocks the main thread until the waiter calls stop() or listening ends by itself.
        server.serve();
        // serve() also ends when listening fails; wake the waiter either way. SIGTERM is
        // blocked in every thread, so it ends the waiter's sigwait, not the thread.
        pthread_kill(waiter.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
        // If a signal stopped the server, the waiter has already left sigwait and the extra
        // SIGTERM stays blocked. If listening ended first, that SIGTERM wakes it, and it calls
        // stop() on a server that is no longer serving. Both ways lead to this join.
        waiter.join();
    } catch (const std::exception& e) {
        // Failures to open the store, seed it or bind the port arrive here as exceptions; bad
        // usage was dealt with before the try block.
        std::cerr << "zenvor-server: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
