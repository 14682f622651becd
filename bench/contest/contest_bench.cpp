// The contest server under load: 50 clients submitting at once over HTTP to
// the real program, on SQLite and on a PostgreSQL server this benchmark
// starts, without and with replays (real games, each verified and each
// another game, as one game makes one entry); then the daily challenges:
// attempts, and daily games sent on them, with a million rows in each of
// the tables first. Requests a second and the latency's 50th and 99th
// percentiles, side by side, and the CPU one verification takes. Goals on
// PostgreSQL: at least 500 verified submissions a second with p99 under
// 50 ms, and at least 1,000 verified daily submissions a second with p99
// under 50 ms.
#include <benchmark/benchmark.h>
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
#include <memory>
#include <set>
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

// A game to play to its end: its start, its replay's challenge, the first
// launcher its moves start after.
struct Wanted {
    DWORD seed;
    BYTE level;
    BYTE gameType;
    ReplayChallenge challenge;
    BYTE firstLauncher;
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
                                               w.firstLauncher);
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

// Master games of as many seeds as the clients send, each another game.
const std::vector<std::string>& replays()
{
    static const std::vector<std::string> games = [] {
        std::vector<Wanted> wanted;
        for (DWORD seed = 1; seed <= Clients * SubmissionsPerClient; ++seed) {
            wanted.push_back({seed, 2, 1, {}, 0});
        }
        return played(wanted);
    }();
    return games;
}

// Submission `n` of a run under a name of its own: a game's replay, or a
// code of its own.
std::string body(int n, bool withReplay)
{
    const std::string name = "\"name\":\"b" + std::to_string(n) + "\"";
    if (withReplay) {
        return "{" + name + ",\"replay\":\"" + codings::encodeBase64(replays()[n]) + "\"}";
    }
    return "{" + name + ",\"code\":\"" +
           code(static_cast<std::uint8_t>(n % 3), static_cast<std::uint32_t>(1000 + n)) + "\"}";
}

// What one run measured: each request's latency from when it was due.
struct Run {
    std::vector<double> latencies;
    double seconds = 0;
    int refused = 0;
};

void report(benchmark::State& state, Run& run, const char* unit)
{
    std::sort(run.latencies.begin(), run.latencies.end());
    state.SetIterationTime(run.seconds);
    state.counters[unit] = static_cast<double>(run.latencies.size()) / run.seconds;
    state.counters["requests"] = static_cast<double>(run.latencies.size());
    state.counters["p50_ms"] = run.latencies[run.latencies.size() / 2];
    state.counters["p99_ms"] = run.latencies[run.latencies.size() * 99 / 100];
}

// `requests` POSTs to `path` from 50 clients at once, request `n`'s body
// `bodyOf(n)`; `good(n, answer)` says whether its answer is the one expected.
Run posted(const contest_test::ServerProcess& server, const char* path, int requests,
           const std::function<std::string(int)>& bodyOf,
           const std::function<bool(int, const std::string&)>& good)
{
    Run run;
    run.latencies.resize(requests);
    std::atomic<int> refused{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> clients;
    clients.reserve(Clients);
    for (int c = 0; c < Clients; ++c) {
        clients.emplace_back([&, c] {
            auto client = server.client();
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            for (int n = c; n < requests; n += Clients) {
                const std::string json = bodyOf(n);
                const auto sent = std::chrono::steady_clock::now();
                const auto result = client.Post(path, json, "application/json");
                run.latencies[n] = std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now() - sent)
                                       .count();
                if (!(result && result->status == 200 && good(n, result->body)) &&
                    refused++ == 0) {
                    std::fprintf(stderr, "not accepted: %s\n",
                                 result ? result->body.c_str()
                                        : httplib::to_string(result.error()).c_str());
                }
            }
        });
    }
    for (auto& client : clients) client.join();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.refused = refused;
    return run;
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
        const int count = withReplay ? static_cast<int>(replays().size())
                                     : Clients * SubmissionsPerClient;
        std::vector<double> latencies(count);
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
                for (int i = 0; i < count / Clients; ++i) {
                    const int n = c * (count / Clients) + i;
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
        latencies.resize(static_cast<std::size_t>(count / Clients * Clients));
        Run run{latencies, seconds, 0};
        report(state, run, "submissions/s");
    }
}

constexpr int BulkRows = 1000000;
constexpr std::int64_t Day = 20822;

// A million rows in each of the contest's tables, by one statement each
// (generate_series, or SQLite's counting CTE), and a known secret, so that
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
    return with +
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
           ") AS d;UPDATE server_secret SET secret = 'bench';";
}

// A daily key of its own for request `n`: 32 hexadecimal digits.
std::string keyOf(int n)
{
    char key[33];
    std::snprintf(key, sizeof key, "%032x", n);
    return key;
}

// Attempts and then daily games sent on them, on a database that holds a
// million rows in each table first; `attempts` picks which is reported.
void daily(benchmark::State& state, bool postgres, bool attempts)
{
    for (auto _ : state) {
        const contest_test::TestDatabase database(postgres ? cluster().conninfo() : "");
        {
            contest_test::ServerProcess first(database);
            first.terminate();
        }
        database.execute(bulkRows(postgres));
        std::vector<Wanted> wanted;
        for (const server::Challenge& challenge : server::challengesOf(Day, "bench")) {
            for (BYTE first = 0; first < 44; ++first) {
                wanted.push_back({challenge.seed, static_cast<BYTE>(challenge.level),
                                  static_cast<BYTE>(challenge.gameType),
                                  {challenge.id, static_cast<DWORD>(Day)}, first});
            }
        }
        const std::vector<std::string> games = played(wanted);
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
            database, {"--connections", "32", "--clock-file", clockFile});
        if (!server.running()) {
            state.SkipWithError("the server did not start");
            return;
        }
        const int count = static_cast<int>(games.size()) / Clients * Clients;
        std::vector<std::string> attemptIds(count);
        Run begun = posted(
            server, "/api/attempts", count,
            [&](int n) {
                return "{\"key\":\"" + keyOf(n) + "\",\"challenge\":\"" +
                       std::to_string(challengeOfGame[n]) + "\"}";
            },
            [&](int n, const std::string& body) {
                const std::string marker = "\"attempt\":\"";
                const std::size_t at = body.find(marker);
                if (at == std::string::npos) {
                    return false;
                }
                const std::size_t from = at + marker.size();
                attemptIds[n] = body.substr(from, body.find('"', from) - from);
                return body.find("\"ranked\":true") != std::string::npos;
            });        std::ofstream(clockFile) << Day * server::SecondsADay + 3600 << "\n";
        Run sent = posted(
            server, "/api/submissions", count,
            [&](int n) {
                return "{\"name\":\"d" + std::to_string(n) + "\",\"key\":\"" + keyOf(n) +
                       "\",\"attempt\":\"" + attemptIds[n] + "\",\"replay\":\"" +
                       codings::encodeBase64(games[n]) + "\"}";
            },
            [](int, const std::string& body) {
                return body.find("\"mark\":\"daily game, first try, in time\"") !=
                       std::string::npos;
            });
        server.terminate();
        std::remove(clockFile.c_str());
        if (begun.refused > 0 || sent.refused > 0) {
            state.SkipWithError("a request was not answered as expected");
            return;
        }
        report(state, attempts ? begun : sent, attempts ? "attempts/s" : "submissions/s");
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
BENCHMARK_CAPTURE(daily, SQLite_attempts, false, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(daily, SQLite_daily_submissions, false, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(daily, PostgreSQL_attempts, true, true)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
// The goal: 1,000 verified daily submissions a second, p99 under 50 ms.
BENCHMARK_CAPTURE(daily, PostgreSQL_daily_submissions, true, false)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(verification)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
// clang-format on

BENCHMARK_MAIN();
