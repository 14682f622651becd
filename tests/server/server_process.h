// The real orbshift-contest-server run as a child process for a test, on
// SQLite in a folder of the test's or on the PostgreSQL the test command
// started, and an HTTP client for it.
#pragma once

#include <httplib.h>
#include <sys/types.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/database.h"

namespace contest_test {

// Where a test's server keeps its entries: a fresh SQLite folder, or a fresh
// schema of the test command's PostgreSQL when ORBSHIFT_TEST_POSTGRES_FILE
// names a file holding its connection string.
class TestDatabase {
public:
    TestDatabase();
    // On SQLite when `base` is empty, else a new schema of that PostgreSQL.
    explicit TestDatabase(const std::string& base);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The server's options that select this database.
    std::vector<std::string> serverOptions() const;
    bool isPostgres() const { return !conninfo_.empty(); }
    // Runs statements on the database a server made (a benchmark's bulk
    // rows); throws when they fail.
    void execute(const std::string& sql) const;
    // The database opened in this process as its server opens it (made or
    // migrated when needed).
    std::unique_ptr<server::Database> open() const;

private:
    std::string folder_;
    std::string conninfo_;
};

class ServerProcess {
public:
    // Starts the server on `database` with `extra` options; stays stopped,
    // with a line on standard error, when it does not say where it listens.
    ServerProcess(const TestDatabase& database, const std::vector<std::string>& extra = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string& host() const { return host_; }
    int port() const { return port_; }
    httplib::Client client() const;

    // SIGTERM, then its exit status (-1 when it did not end by itself).
    int terminate();
    // SIGKILL, then waits for it.
    void kill();

    // What it wrote on standard output after the line that says where it listens.
    std::string output() const;

private:
    void closeOutput();

    pid_t pid_ = -1;
    FILE* output_ = nullptr;  // its standard output, read until it ends
    std::thread reader_;
    mutable std::mutex mutex_;
    std::string written_;
    std::string host_;
    int port_ = 0;
};

// Debian's nginx in front of servers, balancing over them with
// --behind-proxy's header, started as an unprivileged user on a loopback port.
class NginxProxy {
public:
    explicit NginxProxy(const std::vector<const ServerProcess*>& servers);
    ~NginxProxy();
    NginxProxy(const NginxProxy&) = delete;
    NginxProxy& operator=(const NginxProxy&) = delete;

    bool running() const { return running_; }
    int port() const { return port_; }
    httplib::Client client() const;

private:
    std::string folder_;
    int port_ = 0;
    bool running_ = false;
};

// The program under test, from the build.
std::string serverProgram();

// A command run through the shell: its exit status and what it wrote on
// standard output and standard error, together.
struct CommandRun {
    int status = -1;
    std::string output;
};
CommandRun runCommand(const std::string& command);

}  // namespace contest_test
