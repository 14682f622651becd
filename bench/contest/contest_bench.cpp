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
// replays); and another address's reads while 64 slow connections are open
// (goal: p99 under 50 ms).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "codings/base64.h"
#include "server/replay_check.h"
#include "server/text.h"
#include "tests/server/game_replays.h"
#include "tests/server/server_process.h"

namespace {

using contest_test::code;

constexpr int Clients = 50;
constexpr int SubmissionsPerClient = 60;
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

// Submission `n` of a run under a name of its own: the game's code and its
// replay, or a code of its own.
std::string body(int n, bool withReplay)
{
    const std::string name = "\"name\":\"b" + std::to_string(n) + "\"";
    if (withReplay) {
        return "{" + name + ",\"code\":\"" + game().code + "\",\"replay\":\"" +
               codings::encodeBase64(game().bytes) + "\"}";
    }
    return "{" + name + ",\"code\":\"" +
           code(static_cast<std::uint8_t>(n % 3), static_cast<std::uint32_t>(1000 + n)) + "\"}";
}

struct Load {
    double seconds = 0;
    std::vector<double> latencies;  // milliseconds, sorted
    int refused = 0;
};

double percentile(const std::vector<double>& sorted, int percent)
{
    return sorted.empty() ? 0.0 : sorted[sorted.size() * static_cast<std::size_t>(percent) / 100];
}

// 50 clients submitting to `host`:`port` as fast as they can (`rate` 0),
// or each at its share of `rate` submissions a second, the latency then
// counted from when each was due.
Load submitTo(const std::string& host, int port, bool withReplay, double rate = 0)
{
    Load load;
    load.latencies.resize(Clients * SubmissionsPerClient);
    std::atomic<int> refused{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    clients.reserve(Clients);
    for (int c = 0; c < Clients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client(host, port);
            client.set_read_timeout(30);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(rate > 0 ? Clients / rate : 0));
            for (int i = 0; i < SubmissionsPerClient; ++i) {
                const int n = c * SubmissionsPerClient + i;
                const std::string json = body(n, withReplay);
                auto sent = std::chrono::steady_clock::now();
                if (rate > 0) {
                    sent = start + interval * i + interval * c / Clients;
                    std::this_thread::sleep_until(sent);
                }
                const auto result = client.Post("/api/submissions", json, "application/json");
                load.latencies[n] = std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - sent)
                                        .count();
                const bool accepted =
                    result && result->status == 200 &&
                    (result->body.find("\"verified\":true") != std::string::npos) == withReplay;
                if (!accepted && refused++ == 0) {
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

// The load's figures as the benchmark's counters, `prefix` before their names.
bool report(benchmark::State& state, const Load& load, const std::string& prefix = "")
{
    if (load.refused > 0) {
        state.SkipWithError("a submission was not accepted");
        return false;
    }
    state.counters[prefix + "submissions/s"] =
        static_cast<double>(load.latencies.size()) / load.seconds;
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
    // In bulk without the counting trigger, the counts then made at once.
    const std::string sql =
        "SET session_replication_role = replica;"
        "INSERT INTO submissions (level, name, code, score, verified, submitted_at, address)"
        " SELECT i % 3, 's' || i, 'S' || lpad(i::text, 11, '0'), (i::bigint * 7919) % 2000003,"
        " (i % 5 = 0)::int, 1700000000 + i, '10.0.0.1' FROM generate_series(0, " +
        last +
        ") AS i;"
        "SET session_replication_role = origin;"
        "DELETE FROM standing_counts;"
        "INSERT INTO standing_counts (level, bucket, entries) SELECT level, standing / 1024,"
        " count(*) FROM submissions WHERE standing IS NOT NULL GROUP BY 1, 2;"
        "ANALYZE submissions; ANALYZE standing_counts;";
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

// Verified submissions through nginx to three servers on one PostgreSQL,
// against one server alone.
void threeBehindAProxy(benchmark::State& state)
{
    for (auto _ : state) {
        const contest_test::TestDatabase alone(cluster().conninfo());
        Load one;
        {
            contest_test::ServerProcess server(alone, LoadOptions);
            one = submitTo(server.host(), server.port(), true);
        }
        const contest_test::TestDatabase shared(cluster().conninfo());
        std::vector<std::string> options = LoadOptions;
        options.push_back("--behind-proxy");
        contest_test::ServerProcess first(shared, options), second(shared, options),
            third(shared, options);
        const contest_test::NginxProxy proxy({&first, &second, &third});
        if (!proxy.running()) {
            state.SkipWithError("the proxy did not start");
            return;
        }
        const Load three = submitTo("127.0.0.1", proxy.port(), true);
        state.SetIterationTime(one.seconds + three.seconds);
        if (report(state, one, "one_") && report(state, three, "three_")) {
            state.counters["three/one"] = one.seconds / three.seconds;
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
BENCHMARK(threeBehindAProxy)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(slowClients)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
// clang-format on

BENCHMARK_MAIN();
