// The reference server under load: 50 clients on kept-alive connections, each
// sending every kind of request in turn (result upload, QR lookup, result list,
// catalogue, ranking with a new device each time), and each kind alone, on one
// server over SQLite and over PostgreSQL (a throwaway cluster the benchmark
// starts), with 0, 10,000 and 250,000 results stored for the ranked test.
// Reported: requests a second and the 50th and 99th percentile latency.
// ZENVOR_BENCH_SECONDS sets the length of each run (default 10); the mix also
// runs while a handful of slow clients hold connections open by trickling header
// lines, and on two servers sharing PostgreSQL.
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
#include "result_figures.h"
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

constexpr int kRankedTest = 1000;            // 20 questions, type 4
constexpr const char* kRankedCode = "ZNV-B-0";
constexpr const char* kListedUid = "liste-uid";  // a device with 50 results to list

// `results` results of the ranked test from 5,000 devices over the provinces and
// districts, and the listed device's 50, written by the database itself; then
// the running figures counted afresh.
void SeedResults(sql::Engine& db, long results) {
    constexpr const char* kInsert =
        " INSERT INTO results(owner_uid, user_id, sid, code, student_no, dogru, yanlis, bos, net, puan, oc, il,"
        " ilce, tarih) SELECT ";
    constexpr const char* kFigures =
        ", NULL, '1000', 'ZNV-B-0', '7', i % 21, 0, 20 - i % 21, i % 21, (i % 21) * 5.0,"
        " 'ABCDEABCDEABCDEABCDE', CAST(i % 81 + 1 AS TEXT), CAST(i % 12 + 1 AS TEXT), '01.09.2024 10:00' FROM n";
    if (results > 0)
        db.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(results) +
               ")" + kInsert + "'seed-' || CAST(i % 5000 AS TEXT)" + kFigures);
    db.run(std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)") + kInsert +
           "'" + kListedUid + "'" + kFigures);
    db.transaction([](sql::Connection& c) { rebuildFigures(c); });
    // Index-only scans need pages marked all-visible: a plain first VACUUM after a bulk
    // load leaves them unmarked, a freezing one marks them.
    db.run(db.dialect() == sql::Dialect::postgresql ? "VACUUM (FREEZE, ANALYZE)" : "ANALYZE");
}

enum class EngineKind { sqlite, postgresql };

// Servers on one database, as they run, with a catalogue of 200 tests.
struct LoadedServer {
    explicit LoadedServer(EngineKind kind = EngineKind::sqlite, int instances = 1, long stored = 0)
        : path(std::filesystem::temp_directory_path() / ("zenvor-bench-" + std::to_string(::getpid()) + ".db")) {
        RemoveFiles();
        const std::string address = kind == EngineKind::sqlite ? path.string() : Cluster::instance().newDatabase();
        for (int i = 0; i < instances; ++i)
            stores.push_back(std::make_unique<Store>(StoreOptions{address, PasswordCost::minimum()}, clock));
        Store& store = *stores.front();
        // One signed-in teacher per client: a user's uploads share their figures' rows.
        for (int c = 0; c < kClients; ++c) {
            User u = store.addUser({"bench-" + std::to_string(c), "bench-sifre", "Bench", "", "34",
                                    std::to_string(c % 12 + 1), ""});
            tokens.push_back(store.openSession(u.id));
        }
        std::vector<zenvor::server::Test> tests;
        for (int i = 0; i < 200; ++i)
            tests.push_back({1000 + i, "ZNV-B-" + std::to_string(i), "8", "Deneme " + std::to_string(i), "Ünite",
                             "Zenvor Kitap", "Matematik", Key(20 + i % 3 * 10), 4});
        store.addTests(tests);
        SeedResults(store.engine(), stored);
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
    std::vector<std::string> tokens;
};

enum Kind { kUpload, kLookup, kList, kCatalogue, kRanking, kKinds, kMix = kKinds };
const char* const kKindNames[] = {"upload", "lookup", "list", "catalogue", "ranking", "mix"};

// Request `n` of client `client`: in the mix each client goes through every
// kind in turn, starting at a kind of its own.
Kind KindOf(Kind load, int client, long n) {
    return load == kMix ? static_cast<Kind>((n + client) % kKinds) : load;
}

httplib::Result SendOne(httplib::Client& c, const LoadedServer& s, Kind kind, int client, long n) {
    switch (kind) {
        case kUpload: {
            httplib::MultipartFormDataItems parts = {
                {"action", "set_result", "", ""}, {"token", s.tokens[static_cast<std::size_t>(client)], "", ""},     {"code", kRankedCode, "", ""},
                {"student_no", "7", "", ""},      {"question_false", "2", "", ""}, {"question_true", "15", "", ""},
                {"question_empty", "3", "", ""},  {"question_net", "14.50", "", ""}, {"puan", "72.50", "", ""},
                {"user_answer", Key(20), "", ""}};
            return c.Post("/controller/soru_havuzu/api.php", parts);
        }
        case kLookup: {
            httplib::MultipartFormDataItems parts = {{"code", "ZNV-B-" + std::to_string(n % 200), "", ""},
                                                     {"action", "get_test", "", ""}, {"token", s.tokens[static_cast<std::size_t>(client)], "", ""}};
            return c.Post("/controller/soru_havuzu/api.php/login.php", parts);
        }
        case kList: return c.Get((std::string("/ditrask/api.php?action=sonuclari_getir&uid=") + kListedUid).c_str());
        case kCatalogue: return c.Get("/vantrel/optik.php");
        default: {
            // A new device each time, as every phone asking once.
            const std::string device = "BENCH-" + std::to_string(client) + "-" + std::to_string(n);
            const long d = n % 21;
            return c.Get(("/vantrel/ranker.php?uid=" + device + "&sid=" + std::to_string(kRankedTest) +
                          "&ilce=" + std::to_string(n % 12 + 1) + "&il=" + std::to_string(n % 81 + 1) +
                          "&score=" + std::to_string(d) + "&d=" + std::to_string(d) + "&y=0&b=" +
                          std::to_string(20 - d) + "&oc=AB")
                             .c_str());
        }
    }
}

// False when the request failed. The client library sometimes loses a POST sent
// right after the server closed a connection at its request bound (the reply said
// "Connection: close"); such losses show in the "failed" count.
bool Request(httplib::Client& c, const LoadedServer& s, Kind kind, int client, long n) {
    auto res = SendOne(c, s, kind, client, n);
    return res && res->status == 200 && res->body.find("\"status\":false") == std::string::npos;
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
LoadFigures RunClients(benchmark::State& state, const LoadedServer& server, Kind load = kMix) {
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
                for (long n = 0; SteadyClock::now() < end; ++n) {
                    const auto t0 = SteadyClock::now();
                    if (!Request(client, server, KindOf(load, c, n), c, n)) ++failures;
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

// Arguments: engine (0 SQLite, 1 PostgreSQL), results stored for the ranked
// test, request kind (0 upload .. 4 ranking, 5 the mix), servers.
void LoadOnEngine(benchmark::State& state) {
    const auto kind = state.range(0) == 0 ? EngineKind::sqlite : EngineKind::postgresql;
    const auto load = static_cast<Kind>(state.range(2));
    LoadedServer server(kind, static_cast<int>(state.range(3)), static_cast<long>(state.range(1)));
    Report(state, RunClients(state, server, load));
    state.SetLabel(std::string(kind == EngineKind::sqlite ? "sqlite " : "postgresql ") + kKindNames[load]);
}

void LoadMatrix(benchmark::internal::Benchmark* b) {
    for (int engine : {0, 1})
        for (long stored : {0L, 10000L, 250000L})
            for (int kind = kMix; kind >= 0; --kind) b->Args({engine, stored, kind, 1});
    b->Args({1, 250000, kMix, 2});
}

BENCHMARK(LoadOnEngine)
    ->ArgNames({"postgresql", "stored", "kind", "servers"})
    ->Apply(LoadMatrix)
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
