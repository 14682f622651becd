// The contest server under load: 50 clients submitting at once over HTTP to
// the real program, on SQLite and on a PostgreSQL server this benchmark
// starts, without and with replays (a real game's, each verified);
// submissions a second and the latency's 50th and 99th percentiles, side
// by side, and the CPU one verification takes. Goal on PostgreSQL: at least 500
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

#include "codings/base64.h"
#include "server/replay_check.h"
#include "server/text.h"
#include "tests/server/game_replays.h"
#include "tests/server/server_process.h"

namespace {

using contest_test::code;

constexpr int Clients = 50;
constexpr int SubmissionsPerClient = 60;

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

// As fast as the clients can (`rate` 0), or each client at its share of
// `rate` submissions a second, the latency then counted from when each was due.
void submissions(benchmark::State& state, bool postgres, bool withReplay, double rate = 0)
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
        clients.reserve(Clients);
        for (int c = 0; c < Clients; ++c) {
            clients.emplace_back([&, c] {
                auto client = server.client();
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);
                const auto interval =
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(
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
                    latencies[n] = std::chrono::duration<double, std::milli>(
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
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        server.terminate();
        if (refused > 0) {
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
// clang-format on

BENCHMARK_MAIN();
