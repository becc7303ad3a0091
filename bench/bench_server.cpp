// The reference server under load: 50 clients on kept-alive connections send a
// mixed load (result upload, QR lookup, result list, catalogue, ranking) for a
// few seconds, once alone and once while a handful of slow clients hold
// connections open by trickling header lines. Reported: requests a second and the
// 50th and 99th percentile latency. ZENVOR_BENCH_SECONDS sets the length of each
// run (default 10).
// The same load then runs against each engine: one server on a SQLite file, and
// one, two and four servers sharing one PostgreSQL database (a throwaway cluster
// the benchmark starts), the clients spread over the servers as a proxy would;
// each once empty and once holding a million results of ten thousand users.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <libpq-fe.h>

#include "platform/log.h"
#include "server.h"
#include "store.h"

namespace {

using namespace zenvor;
using namespace zenvor::server;
using SteadyClock = std::chrono::steady_clock;

constexpr int kClients = 50;

class WallClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

class QuietLog final : public Log {
public:
    void info(std::string_view) override {}
    void error(std::string_view) override {}
};

int Seconds() {
    const char* s = std::getenv("ZENVOR_BENCH_SECONDS");
    return s ? std::max(1, std::atoi(s)) : 10;
}

std::string Key(int n) {
    std::string k;
    for (int i = 0; i < n; ++i) k += "ABCDE"[(i * 3 + i / 4) % 5];
    return k;
}

// A throwaway PostgreSQL cluster for the whole run, and fresh databases in it.
class Cluster {
public:
    static Cluster& instance() {
        static Cluster c;
        return c;
    }
    std::string newDatabase() {
        const std::string name = "zb_" + std::to_string(::getpid()) + "_" + std::to_string(next_++);
        admin("CREATE DATABASE " + name);
        const auto slash = address_.find('/', address_.find("://") + 3);
        return address_.substr(0, slash + 1) + name + address_.substr(address_.find('?'));
    }
    ~Cluster() { std::system((script() + " stop " + file_ + " >/dev/null 2>&1").c_str()); }

private:
    Cluster() : file_((std::filesystem::temp_directory_path() / ("zenvor-bench-pg-" + std::to_string(::getpid()))).string()) {
        if (std::system(("ZENVOR_PG_DURABLE=1 " + script() + " start " + file_).c_str()) != 0)
            throw std::runtime_error("cannot start a PostgreSQL cluster");
        std::ifstream in(file_);
        std::getline(in, address_);
    }
    static std::string script() { return std::string(ZENVOR_SOURCE_DIR) + "/tools/postgres-cluster.sh"; }
    void admin(const std::string& statement) {
        PGconn* c = PQconnectdb(address_.c_str());
        PGresult* r = PQexec(c, statement.c_str());
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        PQfinish(c);
        if (!ok) throw std::runtime_error(statement + " failed");
    }
    std::string file_, address_;
    int next_ = 0;
};

// Ten thousand users and a million results spread over the 200 tests, the
// provinces and districts, written by the database itself in one statement.
void SeedMillion(sql::Engine& db) {
    db.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)"
           " INSERT INTO users(username, password_hash, display_name, uid, il, ilce)"
           " SELECT 'seed-' || CAST(i AS TEXT), '-', 'Seed', 'seed-uid-' || CAST(i AS TEXT), '34', '1' FROM n");
    db.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)"
           " INSERT INTO results(owner_uid, user_id, sid, code, student_no, dogru, yanlis, bos, net, puan, oc, il,"
           " ilce, tarih) SELECT 'seed-uid-' || CAST(i % 10000 + 1 AS TEXT), NULL, CAST(1000 + i % 200 AS TEXT),"
           " 'ZNV-B-' || CAST(i % 200 AS TEXT), '7', i % 20, i % 5, 0, (i % 40) * 0.5, (i % 100) * 1.0,"
           " 'ABCDEABCDEABCDEABCDE', CAST(i % 81 + 1 AS TEXT), CAST(i % 12 + 1 AS TEXT), '01.09.2024 10:00' FROM n");
    // Index-only scans need pages marked all-visible: a plain first VACUUM after a bulk
    // load leaves them unmarked, a freezing one marks them.
    db.run(db.dialect() == sql::Dialect::postgresql ? "VACUUM (FREEZE, ANALYZE)" : "ANALYZE");
}

enum class EngineKind { sqlite, postgresql };

// Servers on one database, as they run, with a catalogue of 200 tests.
struct LoadedServer {
    explicit LoadedServer(EngineKind kind = EngineKind::sqlite, int instances = 1, bool million = false)
        : path(std::filesystem::temp_directory_path() / ("zenvor-bench-" + std::to_string(::getpid()) + ".db")) {
        RemoveFiles();
        const std::string address = kind == EngineKind::sqlite ? path.string() : Cluster::instance().newDatabase();
        for (int i = 0; i < instances; ++i)
            stores.push_back(std::make_unique<Store>(StoreOptions{address, PasswordCost::minimum()}, clock));
        Store& store = *stores.front();
        User u = store.addUser({"bench", "bench-sifre", "Bench", "", "34", "1", ""});
        token = store.openSession(u.id);
        uid = u.uid;
        std::vector<zenvor::server::Test> tests;
        for (int i = 0; i < 200; ++i)
            tests.push_back({1000 + i, "ZNV-B-" + std::to_string(i), "8", "Deneme " + std::to_string(i), "Ünite",
                             "Zenvor Kitap", "Matematik", Key(20 + i % 3 * 10), 4});
        store.addTests(tests);
        if (million) SeedMillion(store.engine());
        for (auto& s : stores) {
            servers.push_back(std::make_unique<ZenvorServer>(*s, log));
            ports.push_back(servers.back()->bind("127.0.0.1", 0));
            ZenvorServer* server = servers.back().get();
            threads.emplace_back([server] { server->serve(); });
        }
        for (int port : ports) {
            httplib::Client probe("127.0.0.1", port);
            for (int i = 0; i < 100 && !probe.Get("/healthz"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        port = ports.front();
    }
    ~LoadedServer() {
        for (auto& s : servers) s->stop();
        for (auto& t : threads) t.join();
        servers.clear();
        stores.clear();
        RemoveFiles();
    }
    void RemoveFiles() const {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    }
    // The server a client talks to, as a proxy spreading connections would pick.
    int PortFor(int client) const { return ports[static_cast<std::size_t>(client) % ports.size()]; }

    WallClock clock;
    QuietLog log;
    std::filesystem::path path;
    std::vector<std::unique_ptr<Store>> stores;
    std::vector<std::unique_ptr<ZenvorServer>> servers;
    std::vector<std::thread> threads;
    std::vector<int> ports;
    int port = 0;
    std::string token, uid;
};

// One request of the mix.
httplib::Result SendMixed(httplib::Client& c, const LoadedServer& s, int client, int n) {
    const std::string device = "BENCH-" + std::to_string(client);
    const std::string test = std::to_string(1000 + n % 200);
    switch (n % 5) {
        case 0: {
            httplib::MultipartFormDataItems parts = {
                {"action", "set_result", "", ""}, {"token", s.token, "", ""},     {"code", "ZNV-B-" + std::to_string(n % 200), "", ""},
                {"student_no", "7", "", ""},      {"question_false", "2", "", ""}, {"question_true", "15", "", ""},
                {"question_empty", "3", "", ""},  {"question_net", "14.50", "", ""}, {"puan", "72.50", "", ""},
                {"user_answer", Key(20), "", ""}};
            return c.Post("/controller/soru_havuzu/api.php", parts);
        }
        case 1: {
            httplib::MultipartFormDataItems parts = {{"code", "ZNV-B-" + std::to_string(n % 200), "", ""},
                                                     {"action", "get_test", "", ""}, {"token", s.token, "", ""}};
            return c.Post("/controller/soru_havuzu/api.php/login.php", parts);
        }
        case 2: return c.Get(("/ditrask/api.php?action=sonuclari_getir&uid=" + (n % 2 ? s.uid : device)).c_str());
        case 3: return c.Get("/vantrel/optik.php");
        default:
            return c.Get(("/vantrel/ranker.php?uid=" + device + "&sid=" + test + "&ilce=1&il=34&score=" +
                         std::to_string(n % 20) + "&d=" + std::to_string(n % 20) + "&y=0&b=0&oc=AB")
                            .c_str());
    }
}

// False when the request failed. The client library sometimes loses a POST sent
// right after the server closed a connection at its request bound (the reply said
// "Connection: close"); such losses show in the "failed" count.
bool MixedRequest(httplib::Client& c, const LoadedServer& s, int client, int n) {
    auto res = SendMixed(c, s, client, n);
    return res && res->status == 200;
}

// Holds a connection by sending one header line a second; reconnects when cut.
void SlowClient(int port, const std::atomic<bool>& stop) {
    while (!stop) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            ::send(fd, "GET /healthz HTTP/1.1\r\n", 23, MSG_NOSIGNAL);
            while (!stop && ::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL) == 11)
                for (int i = 0; i < 10 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ::close(fd);
    }
}

struct LoadFigures {
    double requestsPerSecond = 0, p50 = 0, p99 = 0;
    long failures = 0;
};

// 50 clients for the run's length, each on its own kept-alive connection.
LoadFigures RunClients(benchmark::State& state, const LoadedServer& server) {
    std::vector<std::vector<double>> latencies(kClients);
    std::atomic<long> failures{0};
    double elapsed = 0;
    for (auto _ : state) {
        const auto end = SteadyClock::now() + std::chrono::seconds(Seconds());
        const auto start = SteadyClock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", server.PortFor(c));
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);  // as the app's HTTP client does
                client.set_read_timeout(30, 0);
                for (int n = c; SteadyClock::now() < end; n += kClients) {
                    const auto t0 = SteadyClock::now();
                    if (!MixedRequest(client, server, c, n)) ++failures;
                    latencies[c].push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count());
                }
            });
        }
        for (auto& t : clients) t.join();
        elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
        state.SetIterationTime(elapsed);
    }
    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    auto percentile = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, std::size_t(p * all.size()))]; };
    return {static_cast<double>(all.size()) / elapsed, percentile(0.50), percentile(0.99), failures.load()};
}

void Report(benchmark::State& state, const LoadFigures& f) {
    state.counters["requests_per_s"] = f.requestsPerSecond;
    state.counters["p50_ms"] = f.p50;
    state.counters["p99_ms"] = f.p99;
    state.counters["failed"] = static_cast<double>(f.failures);
}

// Arguments: engine (0 SQLite, 1 PostgreSQL), servers, stored results (0 or 1,000,000).
void MixedLoadOnEngine(benchmark::State& state) {
    const auto kind = state.range(0) == 0 ? EngineKind::sqlite : EngineKind::postgresql;
    LoadedServer server(kind, static_cast<int>(state.range(1)), state.range(2) > 0);
    Report(state, RunClients(state, server));
    state.counters["servers"] = static_cast<double>(state.range(1));
    state.counters["stored"] = static_cast<double>(state.range(2));
}

BENCHMARK(MixedLoadOnEngine)
    ->ArgNames({"postgresql", "servers", "stored"})
    ->Args({0, 1, 0})->Args({1, 1, 0})->Args({1, 2, 0})->Args({1, 4, 0})
    ->Args({0, 1, 1000000})->Args({1, 1, 1000000})->Args({1, 2, 1000000})->Args({1, 4, 1000000})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void MixedLoad(benchmark::State& state) {
    const int slowClients = static_cast<int>(state.range(0));
    LoadedServer server;
    std::atomic<bool> stop{false};
    std::vector<std::thread> slow;
    for (int i = 0; i < slowClients; ++i) slow.emplace_back(SlowClient, server.port, std::cref(stop));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const LoadFigures figures = RunClients(state, server);
    stop = true;
    for (auto& t : slow) t.join();
    Report(state, figures);
    state.counters["slow_clients"] = slowClients;
}

BENCHMARK(MixedLoad)->Arg(0)->Arg(12)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
