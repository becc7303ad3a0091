#pragma once
// Connections to one database opened on demand up to a bound, each lent to one
// thread at a time. A connection that reports itself broken is closed on return
// instead of going back.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zenvor::server::sql {

template <class Conn>
class ConnectionPool {
public:
    // Opens the first connection at once, so that an unreachable database fails here.
    ConnectionPool(std::function<std::unique_ptr<Conn>()> open, std::size_t maxConnections)
        : open_(std::move(open)), max_(std::max<std::size_t>(1, maxConnections)) {
        idle_.push_back(open_());
        opened_ = 1;
    }

    std::size_t maxConnections() const { return max_; }

    class Lease {
    public:
        explicit Lease(ConnectionPool& pool) : pool_(pool), conn_(pool.take()) {}
        ~Lease() { pool_.give(std::move(conn_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Conn* operator->() { return conn_.get(); }
        Conn& operator*() { return *conn_; }

    private:
        ConnectionPool& pool_;
        std::unique_ptr<Conn> conn_;
    };

private:
    std::unique_ptr<Conn> take() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return !idle_.empty() || opened_ < max_; });
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
        ++opened_;
        lock.unlock();
        try {
            return open_();
        } catch (...) {
            lock.lock();
            --opened_;
            freed_.notify_one();
            throw;
        }
    }

    void give(std::unique_ptr<Conn> c) {
        {
            std::lock_guard lock(mutex_);
            if (c->broken())
                --opened_;
            else
                idle_.push_back(std::move(c));
        }
        freed_.notify_one();
    }

    std::function<std::unique_ptr<Conn>()> open_;
    std::size_t max_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<Conn>> idle_;
    std::size_t opened_ = 0;
};

}  // namespace zenvor::server::sql
