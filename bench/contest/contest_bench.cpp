// The contest server under load: 50 clients submitting at once over HTTP to
// the real program, on SQLite and on a PostgreSQL server this benchmark
// starts, without and with replays; submissions a second and the latency's
// 50th and 99th percentiles, side by side. Goal on PostgreSQL: at least 500
// verified submissions a second with p99 under 50 ms.
#include <benchmark/benchmark.h>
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

#include "server/text.h"
#include "store/contest_code.h"
#include "tests/server/server_process.h"

namespace {

constexpr int Clients = 50;
constexpr int SubmissionsPerClient = 200;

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

std::string code(std::uint8_t level, std::uint32_t score)
{
    char text[contest::CodeLength + 1];
    contest::encode(level, score, text);
    return text;
}

// Submission `n` of a run: a code of its own under a name of its own.
std::string body(int n)
{
    return "{\"name\":\"b" + std::to_string(n) + "\",\"code\":\"" +
           code(static_cast<std::uint8_t>(n % 3), static_cast<std::uint32_t>(1000 + n)) + "\"}";
}

void submissions(benchmark::State& state, bool postgres)
{
    for (auto _ : state) {
        const contest_test::TestDatabase database(postgres ? cluster().conninfo() : "");
        contest_test::ServerProcess server(database, {"--connections", "32"});
        if (!server.running()) {
            state.SkipWithError("the server did not start");
            return;
        }
        std::vector<double> latencies(Clients * SubmissionsPerClient);
        std::atomic<int> refused{0};
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < Clients; ++c) {
            clients.emplace_back([&, c] {
                auto client = server.client();
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                for (int i = 0; i < SubmissionsPerClient; ++i) {
                    const int n = c * SubmissionsPerClient + i;
                    const std::string json = body(n);
                    const auto sent = std::chrono::steady_clock::now();
                    const auto result = client.Post("/api/submissions", json, "application/json");
                    latencies[n] = std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - sent)
                                       .count();
                    if (!result || result->status != 200) {
                        if (refused++ == 0) {
                            std::fprintf(stderr, "refused %d after %.3f s: %s\n", n,
                                         std::chrono::duration<double>(
                                             std::chrono::steady_clock::now() - start)
                                             .count(),
                                         result ? result->body.c_str()
                                                : httplib::to_string(result.error()).c_str());
                        }
                    }
                }
            });
        }
        for (auto& client : clients) client.join();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int status = server.terminate();
        if (refused > 0) {
            std::fprintf(stderr, "server status %d\n", status);
            state.SkipWithError("a submission was not accepted");
            return;
        }
        std::sort(latencies.begin(), latencies.end());
        state.SetIterationTime(seconds);
        state.counters["submissions/s"] = static_cast<double>(latencies.size()) / seconds;
        state.counters["p50_ms"] = latencies[latencies.size() / 2];
        state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
    }
}

}  // namespace

BENCHMARK_CAPTURE(submissions, SQLite, false)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(submissions, PostgreSQL, true)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
