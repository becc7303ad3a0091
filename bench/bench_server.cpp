// The reference server under load: 50 clients on kept-alive connections send a
// mixed load (result upload, QR lookup, result list, catalogue, ranking) for a
// few seconds, once alone and once while a handful of slow clients hold
// connections open by trickling header lines. Reported: requests a second and the
// 50th and 99th percentile latency. ZENVOR_BENCH_SECONDS sets the length of each
// run (default 10).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <httplib.h>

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

// A server on a file database, as it runs, with a catalogue of 200 tests.
struct LoadedServer {
    LoadedServer() : path(std::filesystem::temp_directory_path() / ("zenvor-bench-" + std::to_string(::getpid()) + ".db")) {
        std::filesystem::remove(path);
        store = std::make_unique<Store>(StoreOptions{path.string(), PasswordCost::minimum()}, clock);
        User u = store->addUser({"bench", "bench-sifre", "Bench", "", "34", "1", ""});
        token = store->openSession(u.id);
        uid = u.uid;
        std::vector<zenvor::server::Test> tests;
        for (int i = 0; i < 200; ++i)
            tests.push_back({1000 + i, "ZNV-B-" + std::to_string(i), "8", "Deneme " + std::to_string(i), "Ünite",
                             "Zenvor Kitap", "Matematik", Key(20 + i % 3 * 10), 4});
        store->addTests(tests);
        server = std::make_unique<ZenvorServer>(*store, log);
        port = server->bind("127.0.0.1", 0);
        thread = std::thread([this] { server->serve(); });
        httplib::Client probe("127.0.0.1", port);
        for (int i = 0; i < 100 && !probe.Get("/healthz"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~LoadedServer() {
        server->stop();
        thread.join();
        server.reset();
        store.reset();
        std::filesystem::remove(path);
        std::filesystem::remove(path.string() + "-journal");
    }
    WallClock clock;
    QuietLog log;
    std::filesystem::path path;
    std::unique_ptr<Store> store;
    std::unique_ptr<ZenvorServer> server;
    std::thread thread;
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

void MixedLoad(benchmark::State& state) {
    const int slowClients = static_cast<int>(state.range(0));
    LoadedServer server;
    std::atomic<bool> stop{false};
    std::vector<std::thread> slow;
    for (int i = 0; i < slowClients; ++i) slow.emplace_back(SlowClient, server.port, std::cref(stop));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    std::vector<std::vector<double>> latencies(kClients);
    std::atomic<long> failures{0};
    double elapsed = 0;
    for (auto _ : state) {
        const auto end = SteadyClock::now() + std::chrono::seconds(Seconds());
        const auto start = SteadyClock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&, c] {
                httplib::Client client("127.0.0.1", server.port);
                client.set_keep_alive(true);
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
    stop = true;
    for (auto& t : slow) t.join();

    std::vector<double> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    auto percentile = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, std::size_t(p * all.size()))]; };
    state.counters["requests_per_s"] = static_cast<double>(all.size()) / elapsed;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["failed"] = static_cast<double>(failures.load());
    state.counters["slow_clients"] = slowClients;
}

BENCHMARK(MixedLoad)->Arg(0)->Arg(12)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
