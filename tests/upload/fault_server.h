/*
 * Gives the upload tests a real HTTP peer that goes wrong in one way, fixed when it is
 * constructed. The constructor binds a port, runs the accept loop on its own thread and probes the
 * server before it returns; a POST to any path then reaches answer(), which switches on the chosen
 * fault. A held-back reply waits on a condition variable, which the destructor signals before it
 * stops the server and joins the thread. DeadPort offers the same url() and port without any
 * thread or HTTP.
 */
#pragma once
// Main servers that misbehave, on loopback: one answers 500, one cuts its reply short,
// one answers with a page that is not JSON, one never answers; and an address where
// nothing listens.
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace zenvor::testing {

enum class Fault { Http500, CutShort, NotJson, TruncatedJson, NeverAnswers };

class FaultServer {
public:
    explicit FaultServer(Fault fault) : fault_(fault) {
        auto handler = [this](const httplib::Request&, httplib::Response& res) { answer(res); };
        server_.Post(R"(/.*)", handler);
        // Kept apart from the POST handler so that the constructor's probe gets a plain reply
        // whichever fault is set.
        server_.Get("/healthz", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("ok", "text/plain");
        });
        // Binding happens on the constructing thread, so the port is known before the accept loop
        // starts and url() needs no locking.
        port = server_.bind_to_any_port("127.0.0.1");
        if (port <= 0) throw std::runtime_error("fault server: no port");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        httplib::Client c("127.0.0.1", port);
        for (int i = 0; i < 200 && !c.Get("/healthz"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~FaultServer() {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex, so a handler between testing the flag and going to sleep cannot
            // miss the wake-up.
            released_ = true;
        }
        released_cv_.notify_all();
        // The release above comes first: a handler still waiting in answer() would otherwise hold
        // up the join for as long as its 20 seconds last.
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    int port = 0;

private:
    void answer(httplib::Response& res) {
        switch (fault_) {
            case Fault::Http500:
                res.status = 500;
                // The body is a well-formed success on purpose: a client that looked at the JSON
                // and not at the status would report a stored result.
                res.set_content(R"({"status":true,"message":"","id":"1","info":"x"})", "application/json");
                break;
            case Fault::NotJson:
                res.set_content("<html><body>Bakım çalışması</body></html>", "text/html");
                break;
            case Fault::TruncatedJson:
                res.set_content(R"({"status":true,"message":"","resu)", "application/json");
                break;
            case Fault::CutShort:
                // Promises 200 bytes, sends 15, then drops the connection.
                res.set_content_provider(200, "application/json",
                                         [](size_t offset, size_t, httplib::DataSink& sink) {
                                             // The first call has offset 0 and writes 15 bytes;
                                             // the next has offset 15 and returns false, which
                                             // aborts the reply with 185 bytes still owed.
                                             if (offset != 0) return false;
                                             sink.write(R"({"status":true,)", 15);
                                             return true;
                                         });
                break;
            case Fault::NeverAnswers: {
                std::unique_lock lock(mutex_);
                released_cv_.wait_for(lock, std::chrono::seconds(20), [this] { return released_; });
                res.status = 503;
                break;
            }
        }
    }

    Fault fault_;
    httplib::Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_cv_;
    bool released_ = false;
};

// A loopback port that is bound but not listening: connections are refused.
class DeadPort {
public:
    DeadPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname then reads the choice back into
        // addr.
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            throw std::runtime_error("dead port: cannot bind");
        port = ntohs(addr.sin_port);
    }
    ~DeadPort() { ::close(fd_); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
    int port = 0;

private:
    int fd_ = -1;
};

}  // namespace zenvor::testing
