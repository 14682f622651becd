// The contest server under load: 50 clients submitting at once over HTTP to
// the real program, on SQLite and on a PostgreSQL server this benchmark
// starts, without and with replays (a real game's, each verified);
// submissions a second and the latency's 50th and 99th percentiles, side
// by side, and the CPU one verification takes. Goal on PostgreSQL: at least 500
// verified submissions a second with p99 under 50 ms.
//
// Then the same tables seeded with a million entries (a third a level,
// scores spread, ORBSHIFT_BENCH_ROWS to change it): submissions, and the
// 95th percentile of GET /, a level's first, middle and last page and the
// page after a player's place, beside the empty tables' (goal: under 20 ms
// on PostgreSQL, 50 ms on SQLite, at most twice the empty figures); three
// servers behind nginx against one (goal: twice the throughput with
// replays), with the cores the servers, the database and the whole machine
// were busy meanwhile, then each server on 1 and 2 cores of its own; and
// another address's reads while 64 slow connections are open (goal: p99
// under 50 ms).
//
// Each replayed submission is another game, as one game makes one entry.
// Then the daily challenges on a million rows in each of their tables:
// attempts, and daily games sent on them, 4,000 of each, with the mean
// time a verification took (goal on PostgreSQL: at least 1,000 verified
// daily submissions a second with p99 under 50 ms).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "codings/base64.h"
#include "server/daily.h"
#include "server/replay_check.h"
#include "server/text.h"
#include "tests/server/game_replays.h"
#include "tests/server/server_process.h"

namespace {

using contest_test::code;

constexpr int Clients = 50;
constexpr int SubmissionsPerClient = 60;
constexpr int Submissions = Clients * SubmissionsPerClient;
// Submissions sent before a load is measured, so that the servers' and the
// proxy's connections are open.
constexpr int WarmUp = Clients * 10;
// The load's clients all come from one address.
const std::vector<std::string> LoadOptions = {"--connections", "32", "--per-address", "0"};

// The benchmark's own PostgreSQL cluster, stopped when the program ends.
class Cluster {
public:
    Cluster()
        : folder_(std::filesystem::temp_directory_path() /
                  ("orbshift-contest-bench-" + std::to_string(getpid())))
    {
        const std::string command =
            std::string(ORBSHIFT_POSTGRES_CLUSTER) + " start " + folder_.string();
        FILE* output = popen(command.c_str(), "r");
        char line[512] = {};
        if (output == nullptr || std::fgets(line, sizeof line, output) == nullptr ||
            pclose(output) != 0) {
            throw std::runtime_error("cannot start PostgreSQL");
        }
        conninfo_ = line;
        conninfo_.erase(conninfo_.find_last_not_of('\n') + 1);
    }
    ~Cluster()
    {
        const std::string command =
            std::string(ORBSHIFT_POSTGRES_CLUSTER) + " stop " + folder_.string();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "could not stop PostgreSQL in %s\n", folder_.c_str());
        }
    }
    Cluster(const Cluster&) = delete;
    Cluster& operator=(const Cluster&) = delete;
    const std::string& conninfo() const { return conninfo_; }
    // The server's first process, whose children serve the connections.
    pid_t postmaster() const
    {
        std::string cluster;
        std::ifstream(folder_ / "cluster") >> cluster;
        pid_t pid = -1;
        std::ifstream(cluster + "/data/postmaster.pid") >> pid;
        return pid;
    }

private:
    std::filesystem::path folder_;
    std::string conninfo_;
};

Cluster& cluster()
{
    static Cluster postgres;
    return postgres;
}

// A game played to its end at Novice, its replay submitted by every client.
const contest_test::PlayedGame& game()
{
    static const contest_test::PlayedGame played = contest_test::playToTheEnd(5, 0);
    return played;
}

// A game to play to its end: its start, its replay's challenge, the first
// launcher its moves start after and the count to each next one.
struct Wanted {
    DWORD seed;
    BYTE level;
    BYTE gameType;
    ReplayChallenge challenge;
    BYTE firstLauncher;
    BYTE stride = 1;
};

constexpr int Players = 8;

// The replay files of the games wanted that score, each game once, played
// by processes of their own (the device is one a process).
std::vector<std::string> played(const std::vector<Wanted>& wanted)
{
    std::vector<int> pipes;
    std::vector<pid_t> children;
    for (int player = 0; player < Players; ++player) {
        int ends[2];
        if (pipe(ends) != 0) {
            throw std::runtime_error("no pipe");
        }
        const pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            for (std::size_t i = player; i < wanted.size(); i += Players) {
                const Wanted& w = wanted[i];
                const auto game =
                    contest_test::playToTheEnd(w.seed, w.level, w.gameType, w.challenge,
                                               w.firstLauncher, w.stride);
                const auto size = static_cast<std::uint32_t>(game.bytes.size());
                if (game.score > 0 && (write(ends[1], &size, sizeof size) != sizeof size ||
                                       write(ends[1], game.bytes.data(), size) != size)) {
                    _exit(1);
                }
            }
            _exit(0);
        }
        close(ends[1]);
        pipes.push_back(ends[0]);
        children.push_back(child);
    }
    std::vector<std::vector<std::string>> each(Players);
    std::vector<std::thread> readers;
    readers.reserve(Players);
    for (int player = 0; player < Players; ++player) {
        readers.emplace_back([&, player] {
            FILE* in = fdopen(pipes[player], "r");
            std::uint32_t size = 0;
            while (std::fread(&size, sizeof size, 1, in) == 1) {
                std::string bytes(size, '\0');
                if (std::fread(bytes.data(), 1, size, in) != size) {
                    break;
                }
                each[player].push_back(std::move(bytes));
            }
            std::fclose(in);
        });
    }
    for (auto& reader : readers) reader.join();
    for (const pid_t child : children) waitpid(child, nullptr, 0);
    std::set<std::string> seen;
    std::vector<std::string> games;
    for (const auto& files : each) {
        for (const std::string& file : files) {
            if (seen.insert(file).second) {
                games.push_back(file);
            }
        }
    }
    return games;
}

// Master games of as many seeds as the clients send, warming up included,
// each another game.
const std::vector<std::string>& replays()
{
    static const std::vector<std::string> games = [] {
        std::vector<Wanted> wanted;
        for (DWORD seed = 1; seed <= (WarmUp + Submissions) * 6 / 5; ++seed) {
            wanted.push_back({seed, 2, 1, {}, 0});
        }
        return played(wanted);
    }();
    return games;
}

// Submission `n` of a run under a name of its own: a game's replay (each
// another game, as one game makes one entry; its code is the replay's), or
// a code of its own.
std::string body(int n, bool withReplay)
{
    const std::string name = "\"name\":\"b" + std::to_string(n) + "\"";
    if (withReplay) {
        const std::vector<std::string>& games = replays();
        return "{" + name + ",\"replay\":\"" +
               codings::encodeBase64(games[static_cast<std::size_t>(n) % games.size()]) + "\"}";
    }
    return "{" + name + ",\"code\":\"" +
           code(static_cast<std::uint8_t>(n % 3), static_cast<std::uint32_t>(1000 + n)) + "\"}";
}

// What one load measured: each request's latency (from when it was due,
// when paced), sorted, and how many were not answered as expected.
struct Load {
    double seconds = 0;
    std::vector<double> latencies;  // milliseconds
    int refused = 0;
};

double percentile(const std::vector<double>& sorted, int percent)
{
    return sorted.empty() ? 0.0 : sorted[sorted.size() * static_cast<std::size_t>(percent) / 100];
}

// Whether request `n`'s answer is the one expected.
using Expected = std::function<bool(int n, const std::string& body)>;

// `bodies` POSTed to `path` on `host`:`port` by 50 clients at once, each
// with one keep-alive connection, as fast as they can (`rate` 0) or request
// `n` due at `n / rate` seconds. The bodies are made before the clock starts.
Load post(const std::string& host, int port, const std::string& path,
          const std::vector<std::string>& bodies, const Expected& good, double rate = 0)
{
    Load load;
    const int requests = static_cast<int>(bodies.size());
    load.latencies.resize(bodies.size());
    std::atomic<int> refused{0};
    const auto due = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(rate > 0 ? 1 / rate : 0));
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    clients.reserve(Clients);
    for (int c = 0; c < Clients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client(host, port);
            client.set_read_timeout(30);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            for (int n = c; n < requests; n += Clients) {
                auto sent = std::chrono::steady_clock::now();
                if (rate > 0) {
                    sent = start + due * n;
                    std::this_thread::sleep_until(sent);
                }
                const auto result = client.Post(path, bodies[n], "application/json");
                load.latencies[n] = std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - sent)
                                        .count();
                if (!(result && result->status == 200 && good(n, result->body)) && refused++ == 0) {
                    std::fprintf(stderr, "not accepted: %s\n",
                                 result ? result->body.c_str()
                                        : httplib::to_string(result.error()).c_str());
                }
            }
        });
    }
    for (auto& client : clients) client.join();
    load.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    load.refused = refused;
    std::sort(load.latencies.begin(), load.latencies.end());
    return load;
}

// 50 clients' submissions `first` to `first + count` to `host`:`port`
// (see body and post).
Load submitTo(const std::string& host, int port, bool withReplay, double rate = 0, int first = 0,
              int count = Submissions)
{
    std::vector<std::string> bodies;
    bodies.reserve(count);
    for (int n = first; n < first + count; ++n) {
        bodies.push_back(body(n, withReplay));
    }
    return post(
        host, port, "/api/submissions", bodies,
        [withReplay](int, const std::string& answer) {
            return (answer.find("\"verified\":true") != std::string::npos) == withReplay;
        },
        rate);
}

// The load's figures as the benchmark's counters, `prefix` before their
// names, its throughput as `unit`.
bool report(benchmark::State& state, const Load& load, const std::string& prefix = "",
            const std::string& unit = "submissions/s")
{
    if (load.refused > 0) {
        state.SkipWithError("a request was not answered as expected");
        return false;
    }
    state.counters[prefix + unit] = static_cast<double>(load.latencies.size()) / load.seconds;
    state.counters[prefix + "p50_ms"] = percentile(load.latencies, 50);
    state.counters[prefix + "p99_ms"] = percentile(load.latencies, 99);
    return true;
}

void submissions(benchmark::State& state, bool postgres, bool withReplay, double rate = 0)
{
    for (auto _ : state) {
        const contest_test::TestDatabase database(postgres ? cluster().conninfo() : "");
        contest_test::ServerProcess server(database, LoadOptions);
        if (!server.running()) {
            state.SkipWithError("the server did not start");
            return;
        }
        const Load load = submitTo(server.host(), server.port(), withReplay, rate);
        server.terminate();
        state.SetIterationTime(load.seconds);
        report(state, load);
    }
}

int seededRows()
{
    const char* rows = std::getenv("ORBSHIFT_BENCH_ROWS");
    return rows != nullptr ? std::max(1, std::atoi(rows)) : 1000000;
}

// PostgreSQL's rows in bulk: without the counting triggers, the counts
// then made at once, as a million updates of a few thousand rows in one
// transaction would leave each row's versions spread over the table (a
// server's own transactions let the old ones go as they come).
constexpr const char* WithoutCounting = "SET session_replication_role = replica;";
constexpr const char* CountedAtOnce =
    "SET session_replication_role = origin;"
    "DELETE FROM standing_counts;"
    "INSERT INTO standing_counts (level, bucket, entries) SELECT level, standing / 1024,"
    " count(*) FROM submissions WHERE standing IS NOT NULL GROUP BY 1, 2;"
    "DELETE FROM daily_counts;"
    "INSERT INTO daily_counts (challenge, bucket, entries) SELECT challenge, score / 1024,"
    " count(*) FROM daily_entries GROUP BY 1, 2;"
    "ANALYZE;";

// Fills the tables a running server made with `rows` entries in bulk: a
// third a level, one in five verified, scores spread over two million.
void seed(const contest_test::TestDatabase& database, int rows)
{
    const std::vector<std::string> options = database.serverOptions();
    const std::string last = std::to_string(rows - 1);
    if (!database.isPostgres()) {
        sqlite3* db = nullptr;
        sqlite3_open((options[1] + "/contest.sqlite3").c_str(), &db);
        sqlite3_busy_timeout(db, 10000);
        const std::string sql =
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + last +
            ") INSERT INTO submissions (level, name, code, score, verified, submitted_at, address)"
            " SELECT i % 3, 's' || i, printf('S%011d', i), (i * 7919) % 2000003, i % 5 = 0,"
            " 1700000000 + i, '10.0.0.1' FROM n";
        char* problem = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &problem) != SQLITE_OK) {
            std::fprintf(stderr, "seeding SQLite: %s\n", problem);
            sqlite3_free(problem);
        }
        sqlite3_close(db);
        return;
    }
    const std::string sql =
        std::string(WithoutCounting) +
        "INSERT INTO submissions (level, name, code, score, verified, submitted_at, address)"
        " SELECT i % 3, 's' || i, 'S' || lpad(i::text, 11, '0'), (i::bigint * 7919) % 2000003,"
        " (i % 5 = 0)::int, 1700000000 + i, '10.0.0.1' FROM generate_series(0, " +
        last + ") AS i;" + CountedAtOnce;
    PGconn* connection = PQconnectdb(options[1].c_str());
    PGresult* result = PQexec(connection, sql.c_str());
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "seeding PostgreSQL: %s\n", PQerrorMessage(connection));
    }
    PQclear(result);
    PQfinish(connection);
}

// `path`'s answers asked one after another, their latencies sorted (a
// failed one counted as a thousand seconds); from `from` when given.
std::vector<double> readLatencies(const contest_test::ServerProcess& server,
                                  const std::string& path, int requests,
                                  const char* from = nullptr)
{
    httplib::Client client(server.host(), server.port());
    client.set_keep_alive(true);
    if (from != nullptr) {
        client.set_interface(from);
    }
    std::vector<double> latencies;
    for (int i = 0; i < requests; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto result = client.Get(path);
        latencies.push_back(result && result->status == 200
                                ? std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - start)
                                      .count()
                                : 1e6);
    }
    std::sort(latencies.begin(), latencies.end());
    return latencies;
}

// GET /, a level's first, middle and last page and the page after a
// player's place in the middle: each one's p95; then submissions.
void tables(benchmark::State& state, bool postgres, bool seeded)
{
    for (auto _ : state) {
        const contest_test::TestDatabase database(postgres ? cluster().conninfo() : "");
        contest_test::ServerProcess server(database, LoadOptions);
        if (!server.running()) {
            state.SkipWithError("the server did not start");
            return;
        }
        const int rows = seeded ? seededRows() : 0;
        if (seeded) {
            seed(database, rows);
        }
        const int pages = std::max(1, (rows / 3 + 19) / 20);
        const std::string middle = "/?level=1&page=" + std::to_string(std::max(1, pages / 2));
        auto client = server.client();
        const std::string json =
            client.Get("/api/tables?level=1&page=" + std::to_string(std::max(1, pages / 2)))->body;
        const std::size_t next = json.find("\"next\":\"");
        const std::string place =
            next == std::string::npos ? "0.0" : json.substr(next + 8, json.find('"', next + 8) - next - 8);
        const std::pair<const char*, std::string> paths[] = {
            {"root", "/"},
            {"first", "/?level=1"},
            {"middle", middle},
            {"last", "/?level=1&page=" + std::to_string(pages)},
            {"place", "/?level=1&after=" + place}};
        const auto start = std::chrono::steady_clock::now();
        for (const auto& [name, path] : paths) {
            state.counters[std::string(name) + "_p95_ms"] =
                percentile(readLatencies(server, path, 200), 95);
        }
        const Load load = submitTo(server.host(), server.port(), false);
        server.terminate();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        report(state, load);
        state.counters["rows"] = rows;
    }
}

// A server started with its threads and replay workers on `cores` cores
// from `first` (anywhere when `cores` is 0), as on a machine of its own.
std::unique_ptr<contest_test::ServerProcess> serverOn(const contest_test::TestDatabase& database,
                                                      const std::vector<std::string>& options,
                                                      int first, int cores)
{
    cpu_set_t all;
    pthread_getaffinity_np(pthread_self(), sizeof all, &all);
    if (cores > 0) {
        cpu_set_t own;
        CPU_ZERO(&own);
        for (int core = first; core < first + cores; ++core) {
            CPU_SET(core, &own);
        }
        pthread_setaffinity_np(pthread_self(), sizeof own, &own);
    }
    // The child, and through it its workers, takes this thread's cores.
    auto server = std::make_unique<contest_test::ServerProcess>(database, options);
    pthread_setaffinity_np(pthread_self(), sizeof all, &all);
    return server;
}

// The CPU time a process and the processes under it have taken, in seconds.
double cpuSeconds(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid);
    std::ifstream file(folder + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const std::size_t name = stat.rfind(')');
    if (name == std::string::npos) {
        return 0;
    }
    // After the name: the state, then 10 fields, then user and system time.
    std::istringstream fields(stat.substr(name + 2));
    std::string skipped;
    for (int field = 0; field < 11; ++field) fields >> skipped;
    double ticks = 0, system = 0;
    fields >> ticks >> system;
    double seconds = (ticks + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(folder + "/task", error)) {
        std::ifstream children(task.path() / "children");
        for (pid_t child = 0; children >> child;) seconds += cpuSeconds(child);
    }
    return seconds;
}

// The machine's cores busy (not idle nor waiting), in seconds of CPU time.
double machineBusySeconds()
{
    std::ifstream stat("/proc/stat");
    std::string cpu;
    double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    stat >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
    return (user + nice + system + irq + softirq + steal) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Verified submissions to `host`:`port`, measured after a warming up, and
// the cores taken meanwhile by `servers`, the database and the machine as
// counters named after `prefix`.
bool warmedUp(benchmark::State& state, const std::string& prefix, const std::string& host, int port,
              const std::vector<pid_t>& servers)
{
    if (submitTo(host, port, true, 0, 0, WarmUp).refused > 0) {
        state.SkipWithError("a request was not answered as expected");
        return false;
    }
    const auto serversCpu = [&] {
        double seconds = 0;
        for (const pid_t server : servers) seconds += cpuSeconds(server);
        return seconds;
    };
    const double serversBefore = serversCpu();
    const double databaseBefore = cpuSeconds(cluster().postmaster());
    const double machineBefore = machineBusySeconds();
    const Load load = submitTo(host, port, true, 0, WarmUp);
    state.counters[prefix + "servers_cores"] = (serversCpu() - serversBefore) / load.seconds;
    state.counters[prefix + "database_cores"] =
        (cpuSeconds(cluster().postmaster()) - databaseBefore) / load.seconds;
    state.counters[prefix + "machine_cores"] =
        (machineBusySeconds() - machineBefore) / load.seconds;
    state.counters[prefix + "seconds"] = load.seconds;
    return report(state, load, prefix);
}

// Verified submissions through nginx to three servers on one PostgreSQL,
// against one server alone (no proxy), each on a fresh database. With a
// number of cores each (the argument), each server runs on cores of its
// own, as on a machine of that size: the servers, not the database,
// are then the limit.
void threeBehindAProxy(benchmark::State& state)
{
    const int cores = static_cast<int>(state.range(0));
    if (cores * 3 > static_cast<int>(std::thread::hardware_concurrency())) {
        state.SkipWithError("not enough cores");
        return;
    }
    for (auto _ : state) {
        const contest_test::TestDatabase alone(cluster().conninfo());
        bool measured = false;
        {
            const auto server = serverOn(alone, LoadOptions, 0, cores);
            measured = warmedUp(state, "one_", server->host(), server->port(), {server->pid()});
        }
        const contest_test::TestDatabase shared(cluster().conninfo());
        std::vector<std::string> options = LoadOptions;
        options.push_back("--behind-proxy");
        std::vector<std::unique_ptr<contest_test::ServerProcess>> servers;
        servers.reserve(3);
        for (int i = 0; i < 3; ++i) {
            servers.push_back(serverOn(shared, options, i * cores, cores));
        }
        const contest_test::NginxProxy proxy(
            {servers[0].get(), servers[1].get(), servers[2].get()});
        if (!proxy.running()) {
            state.SkipWithError("the proxy did not start");
            return;
        }
        if (measured && warmedUp(state, "three_", "127.0.0.1", proxy.port(),
                                 {servers[0]->pid(), servers[1]->pid(), servers[2]->pid()})) {
            state.counters["three/one"] =
                state.counters["three_submissions/s"] / state.counters["one_submissions/s"];
            state.SetIterationTime(state.counters["one_seconds"] + state.counters["three_seconds"]);
        }
    }
}

// Another address's table reads while one address holds 64 connections
// that send a header line now and then.
void slowClients(benchmark::State& state)
{
    for (auto _ : state) {
        const contest_test::TestDatabase database("");
        contest_test::ServerProcess server(database);
        std::vector<int> slow;
        for (int i = 0; i < 64; ++i) {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(server.port()));
            inet_pton(AF_INET, server.host().c_str(), &address.sin_addr);
            if (connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                const char partial[] = "GET / HTTP/1.1\r\nX-Slow: 1\r\n";
                send(socket, partial, sizeof partial - 1, MSG_NOSIGNAL);
            }
            slow.push_back(socket);
        }
        const auto start = std::chrono::steady_clock::now();
        const auto latencies = readLatencies(server, "/api/tables?level=0", 500, "127.0.0.2");
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.counters["others_p99_ms"] = percentile(latencies, 99);
        for (const int socket : slow) close(socket);
    }
}

// The CPU one verification takes, in this process as in a worker.
void verification(benchmark::State& state)
{
    const std::string& replay = game().bytes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(server::verifyHere(replay));
    }
    state.counters["moves"] = static_cast<double>(game().replay.moveCount());
    state.counters["replay_bytes"] = static_cast<double>(replay.size());
}

constexpr int BulkRows = 1000000;
constexpr std::int64_t Day = 20822;

// A million rows in each of the contest's tables, by one statement each
// (generate_series, or SQLite's counting CTE; PostgreSQL's counted at
// once), and a known secret, so that
// the day's boards can be played before the server runs.
std::string bulkRows(bool postgres)
{
    const std::string n = std::to_string(BulkRows);
    const std::string series = postgres ? " FROM generate_series(1, " + n + ") AS s(i)"
                                        : " FROM s";
    const std::string with =
        postgres ? "" : "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
                            n + ") ";
    const std::string text = postgres ? "::text" : "";
    const std::string join = " || ";
    return (postgres ? WithoutCounting : "") + with +
           "INSERT INTO submissions (level, name, code, score, verified, replay, submitted_at)"
           " SELECT i % 3, 'bulk'" + join + "i" + text + ", 'C'" + join + "i" + text +
           ", i, i % 2, NULL, 0" + series + ";" + with +
           "INSERT INTO player_names (name, player) SELECT 'bulk'" + join + "i" + text +
           ", 'p'" + join + "i" + text + series + ";" + with +
           "INSERT INTO games (hash, name, player) SELECT 'g'" + join + "i" + text + ", 'bulk'" +
           join + "i" + text + ", 'p'" + join + "i" + text + series + ";" + with +
           "INSERT INTO attempts (player, challenge, started_at, ranked) SELECT 'p'" + join +
           "i" + text + ", 1 + i % " + std::to_string(Day * server::ChallengesADay) +
           ", 0, 1" + series + ";" + with +
           "INSERT INTO daily_entries (challenge, player, day, name, score, submitted_at, streak)"
           " SELECT c, 'p'" + join + "i" + text + ", (c - 1) / 12, 'bulk'" + join + "i" + text +
           ", i, 0, 1 FROM (SELECT i, 1 + (i % 360) + " +
           std::to_string((Day - 30) * server::ChallengesADay) + " AS c" + series +
           ") AS d;UPDATE server_secret SET secret = 'bench';" + (postgres ? CountedAtOnce : "");
}

// A daily key of its own for request `n`: 32 hexadecimal digits.
std::string keyOf(int n)
{
    char key[33];
    std::snprintf(key, sizeof key, "%032x", n);
    return key;
}

// The mean time the server's verifications took, in milliseconds, from
// its metrics.
double meanVerifyMs(const contest_test::ServerProcess& server)
{
    auto client = server.client();
    const auto result = client.Get("/metrics");
    const auto value = [&](const std::string& name) {
        const std::size_t at = result ? result->body.find("\n" + name + " ") : std::string::npos;
        return at == std::string::npos ? 0.0 : std::atof(result->body.c_str() + at + name.size() + 2);
    };
    const double count = value("orbshift_verify_seconds_count");
    return count > 0 ? value("orbshift_verify_seconds_sum") / count * 1000 : 0.0;
}

// The games of the day's challenges the daily runs send, played once for
// both databases: each challenge's from each first launcher and several
// strides, each game once, at least DailyRequests of them.
constexpr int DailyRequests = 3000;

const std::vector<std::string>& dailyGames()
{
    static const std::vector<std::string> games = [] {
        std::vector<Wanted> wanted;
        for (const int stride : {1, 3, 5, 7, 9, 13, 15, 17, 19, 21}) {
            for (const server::Challenge& challenge : server::challengesOf(Day, "bench")) {
                for (BYTE first = 0; first < 44; ++first) {
                    wanted.push_back({challenge.seed, static_cast<BYTE>(challenge.level),
                                      static_cast<BYTE>(challenge.gameType),
                                      {challenge.id, static_cast<DWORD>(Day)},
                                      first,
                                      static_cast<BYTE>(stride)});
                }
            }
        }
        return played(wanted);
    }();
    return games;
}

// Attempts and then daily games sent on them, side by side, on a database
// that holds a million rows in each table first.
void daily(benchmark::State& state, bool postgres)
{
    const std::vector<std::string>& games = dailyGames();
    const int count =
        std::min(static_cast<int>(games.size()), DailyRequests * 4 / 3) / Clients * Clients;
    if (count < DailyRequests) {
        state.SkipWithError("too few daily games were played");
        return;
    }
    for (auto _ : state) {
        const contest_test::TestDatabase database(postgres ? cluster().conninfo() : "");
        {
            contest_test::ServerProcess first(database);
            first.terminate();
        }
        database.execute(bulkRows(postgres));
        std::vector<std::uint32_t> challengeOfGame;
        for (const std::string& file : games) {
            std::uint32_t id = 0;
            std::memcpy(&id, file.data() + 5, sizeof id);  // the replay's challenge
            challengeOfGame.push_back(id);
        }
        const std::string clockFile = std::filesystem::temp_directory_path() /
                                      ("orbshift-bench-clock-" + std::to_string(getpid()));
        std::ofstream(clockFile) << Day * server::SecondsADay << "\n";
        contest_test::ServerProcess server(
            database, {"--connections", "32", "--per-address", "0", "--clock-file", clockFile});
        if (!server.running()) {
            state.SkipWithError("the server did not start");
            return;
        }
        std::vector<std::string> bodies;
        bodies.reserve(count);
        for (int n = 0; n < count; ++n) {
            bodies.push_back("{\"key\":\"" + keyOf(n) + "\",\"challenge\":\"" +
                             std::to_string(challengeOfGame[n]) + "\"}");
        }
        std::vector<std::string> attemptIds(count);
        const Load begun = post(server.host(), server.port(), "/api/attempts", bodies,
                                [&](int n, const std::string& body) {
                                    const std::string marker = "\"attempt\":\"";
                                    const std::size_t at = body.find(marker);
                                    if (at == std::string::npos) {
                                        return false;
                                    }
                                    const std::size_t from = at + marker.size();
                                    attemptIds[n] = body.substr(from, body.find('"', from) - from);
                                    return body.find("\"ranked\":true") != std::string::npos;
                                });
        std::ofstream(clockFile) << Day * server::SecondsADay + 3600 << "\n";
        for (int n = 0; n < count; ++n) {
            bodies[n] = "{\"name\":\"d" + std::to_string(n) + "\",\"key\":\"" + keyOf(n) +
                        "\",\"attempt\":\"" + attemptIds[n] + "\",\"replay\":\"" +
                        codings::encodeBase64(games[n]) + "\"}";
        }
        const Load sent =
            post(server.host(), server.port(), "/api/submissions", bodies,
                 [](int, const std::string& body) {
                     return body.find("\"mark\":\"daily game, first try, in time\"") !=
                            std::string::npos;
                 });
        state.counters["verify_ms"] = meanVerifyMs(server);
        server.terminate();
        std::remove(clockFile.c_str());
        state.SetIterationTime(begun.seconds + sent.seconds);
        if (report(state, begun, "attempts_", "requests/s") &&
            report(state, sent, "daily_", "submissions/s")) {
            state.counters["requests"] = count;
        }
    }
}

}  // namespace

// clang-format off
BENCHMARK_CAPTURE(submissions, SQLite, false, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(submissions, SQLite_replays, false, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(submissions, PostgreSQL, true, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(submissions, PostgreSQL_replays, true, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
// The goal: 500 verified submissions a second, p99 under 50 ms.
BENCHMARK_CAPTURE(submissions, PostgreSQL_replays_at_500, true, true, 500.0)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(verification)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(tables, SQLite_empty, false, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(tables, SQLite_seeded, false, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(tables, PostgreSQL_empty, true, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(tables, PostgreSQL_seeded, true, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(threeBehindAProxy)->ArgName("cores_each")->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(slowClients)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(daily, SQLite, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
// The goal: 1,000 verified daily submissions a second, p99 under 50 ms.
BENCHMARK_CAPTURE(daily, PostgreSQL, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
// clang-format on

BENCHMARK_MAIN();
