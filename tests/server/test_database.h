#pragma once
// Where a test's store lives. Alone, a private in-memory SQLite database; with
// ZENVOR_TEST_POSTGRESQL naming a file that holds a cluster's address (ctest runs
// the suite a second time so, against a throwaway cluster), a fresh PostgreSQL
// database of its own, dropped when the test process ends.
#include <libpq-fe.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace zenvor::server::servertest {

class PostgresDatabases {
public:
    static PostgresDatabases& instance() {
        static PostgresDatabases all;
        return all;
    }
    // The cluster's address, or empty when the tests run on SQLite.
    const std::string& cluster() const { return cluster_; }

    std::string create() {
        const std::string name = "zt_" + std::to_string(::getpid()) + "_" + std::to_string(next_++);
        admin("CREATE DATABASE " + name);
        std::lock_guard lock(mutex_);
        names_.push_back(name);
        return addressOf(name);
    }

    ~PostgresDatabases() {
        for (const auto& name : names_) {
            try {
                admin("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
            } catch (...) {
            }
        }
    }

private:
    PostgresDatabases() {
        const char* file = std::getenv("ZENVOR_TEST_POSTGRESQL");
        if (!file || !*file) return;
        std::ifstream in(file);
        if (!std::getline(in, cluster_) || cluster_.empty())
            throw std::runtime_error(std::string("no cluster address in ") + file +
                                     " (tools/postgres-cluster.sh start FILE writes one)");
    }

    // "postgresql://user@/postgres?host=..." with another database name.
    std::string addressOf(const std::string& name) const {
        const auto slash = cluster_.find('/', cluster_.find("://") + 3);
        const auto query = cluster_.find('?', slash);
        return cluster_.substr(0, slash + 1) + name + (query == std::string::npos ? "" : cluster_.substr(query));
    }

    void admin(const std::string& statement) const {
        PGconn* c = PQconnectdb(cluster_.c_str());
        std::string failure;
        if (PQstatus(c) != CONNECTION_OK) {
            failure = PQerrorMessage(c);
        } else {
            PGresult* r = PQexec(c, statement.c_str());
            if (PQresultStatus(r) != PGRES_COMMAND_OK) failure = PQresultErrorMessage(r);
            PQclear(r);
        }
        PQfinish(c);
        if (!failure.empty()) throw std::runtime_error(statement + ": " + failure);
    }

    std::string cluster_;
    std::atomic<int> next_{0};
    std::mutex mutex_;
    std::vector<std::string> names_;
};

inline bool onPostgres() { return !PostgresDatabases::instance().cluster().empty(); }

// A fresh, empty database for one store.
inline std::string testDatabase() {
    return onPostgres() ? PostgresDatabases::instance().create() : std::string(":memory:");
}

// A SQLite file removed when the test ends.
class TempDatabaseFile {
public:
    TempDatabaseFile()
        : path_("/tmp/zenvor-shared-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++) + ".db") {
        clear();
    }
    ~TempDatabaseFile() { clear(); }
    const std::string& path() const { return path_; }

private:
    void clear() const {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) ::unlink((path_ + suffix).c_str());
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::string path_;
};

// A fresh database that several stores open at once: a file on SQLite.
class SharedDatabase {
public:
    SharedDatabase() : address_(onPostgres() ? PostgresDatabases::instance().create() : file_.path()) {}
    const std::string& address() const { return address_; }

private:
    TempDatabaseFile file_;
    std::string address_;
};

}  // namespace zenvor::server::servertest
