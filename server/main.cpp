// orbshift-contest-server: the online contest the game's Top 10 dialog
// points at. Verifies each submitted code, and each replay with the game's
// own rules, stores them in SQLite or PostgreSQL and shows the tables.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "server/contest_app.h"
#include "server/database_choice.h"
#include "server/http_server.h"
#include "server/verifier_pool.h"

namespace {

constexpr const char* Usage =
    "usage: orbshift-contest-server [--listen ADDR:PORT] [--data DIR | --database URL]\n"
    "                               [--rate-limit N] [--read-rate-limit N] [--behind-proxy]\n"
    "                               [--threads N] [--per-address N] [--connections N]\n"
    "                               [--access-log] [--verify-limit MS] [--clock-file FILE]\n"
    "  --listen ADDR:PORT  where to listen (default $ORBSHIFT_CONTEST_LISTEN, else\n"
    "                      127.0.0.1:8080; port 0: any free one)\n"
    "  --data DIR          the SQLite database's folder, made on first start (default\n"
    "                      $ORBSHIFT_CONTEST_DATA, else $XDG_DATA_HOME/orbshift-contest)\n"
    "  --database URL      a PostgreSQL connection (postgresql://...) in place of SQLite;\n"
    "                      ORBSHIFT_CONTEST_DATABASE gives it without showing it to ps,\n"
    "                      and wins over ORBSHIFT_CONTEST_DATA. Keep passwords out of it:\n"
    "                      libpq reads PGPASSFILE and ~/.pgpass\n"
    "  --rate-limit N      submissions an address may make a minute (default 10; 0: no limit;\n"
    "                      an IPv6 address counts with its /64)\n"
    "  --read-rate-limit N pages and table reads an address may make a minute\n"
    "                      (default 600; 0: no limit)\n"
    "  --behind-proxy      count the address a proxy in front appends to X-Forwarded-For\n"
    "                      (only when every request comes through that proxy)\n"
    "  --threads N         connections served at once (default 64); 503 beyond them\n"
    "  --per-address N     connections one address may hold open (default 8; 0: no cap;\n"
    "                      none behind a proxy)\n"
    "  --connections N     PostgreSQL connections at most (default 16)\n"
    "  --access-log        a line for each request on standard output (a line for each\n"
    "                      submission is always written there)\n"
    "  --verify-limit MS   the time a replay's verification may take (default 2000); one\n"
    "                      not finished in it is tried again once, then answered 503\n"
    "  --clock-file FILE   for tests: the time is read from FILE (seconds since 1970)\n"
    "                      at each request, in place of the system's clock\n"
    "  -h, --help          show this text\n"
    "  --version           show the program's version\n";

// What the command line and environment settle before anything is opened. The defaults here are
// repeated by hand in Usage (10, 600, 16 and 2000), so a change to one needs the other.
struct Options {
    server::ListenOptions listen;
    server::DatabaseChoice database;
    unsigned rateLimit = 10;
    unsigned readRateLimit = 600;
    int connections = 16;
    long verifyLimitMs = 2000;
    std::string clockFile;
};

// Reads a whole decimal number within lowest and highest, both included. value is written even
// when the answer is false, so a caller must look at the answer before relying on it.
bool parseCount(const char* text, long lowest, long highest, long& value)
{
    char* end = nullptr;
    // strtol reports a number too large for long only through errno and never clears it, so a
    // value left by an earlier call would refuse a good number.
    errno = 0;
    value = std::strtol(text, &end, 10);
    // end == text means that no digits were found, as in an empty text; a character left at end
    // refuses a number with a tail, such as "10x".
    return errno == 0 && end != text && *end == '\0' && value >= lowest && value <= highest;
}

// Splits ADDR:PORT and writes to listen only when both halves are good, so a refused text leaves
// the earlier host and port in place.
bool parseListen(const std::string& text, server::ListenOptions& listen)
{
    // The last colon parts host from port, since an IPv6 address has colons of its own:
    // "[::1]:8080" splits into "[::1]" and "8080", and the brackets then come off to leave "::1".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        return false;
    }
    std::string host = text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    long port = 0;
    if (!parseCount(text.c_str() + colon + 1, 0, 65535, port)) {
        return false;
    }
    listen.host = host;
    listen.port = static_cast<int>(port);
    return true;
}

// The problem, then the usage, on standard error; false.
bool wrongUse(const std::string& problem)
{
    std::fprintf(stderr, "orbshift-contest-server: %s\n%s", problem.c_str(), Usage);
    return false;
}

// This list and the chain of branches in parseOptions must agree: an option missing here is
// refused as unknown, and one listed here without a branch there would have its value swallowed
// without a word.
bool takesValue(const std::string& option)
{
    for (const char* known : {"--listen", "--data", "--database", "--rate-limit", "--read-rate-limit",
                              "--threads", "--per-address", "--connections", "--verify-limit",
                              "--clock-file"}) {
        if (option == known) {
            return true;
        }
    }
    return false;
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// What the environment sets that the options did not, each alone (see
// database_choice.h).
bool takeEnvironment(bool listenGiven, Options& options)
{
    const std::string listen = environment("ORBSHIFT_CONTEST_LISTEN");
    // The variable is not even parsed when --listen was given, so a bad value in it cannot stop a
    // server that was told its address.
    if (!listenGiven && !listen.empty() && !parseListen(listen, options.listen)) {
        return wrongUse("ORBSHIFT_CONTEST_LISTEN: bad value \"" + listen + "\"");
    }
    std::string problem;
    // wrongUse returns false, so a failed choice prints its problem and makes the whole result
    // false.
    return completeChoice(options.database, problem) || wrongUse(problem);
}

// False, with the problem and the usage on standard error, when the command line is wrong.
bool parseOptions(int argc, char** argv, Options& options)
{
    bool listenGiven = false;
    // Options are taken from left to right: a later one overrides an earlier one of the same name,
    // and --help or --version ends the program at once, unless a wrong option before it was
    // refused first.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(Usage, stdout);
            std::exit(0);
        }
        if (option == "--version") {
            std::printf("orbshift-contest-server %s\n", ORBSHIFT_VERSION);
            std::exit(0);
        }
        if (option == "--behind-proxy") {
            options.listen.behindProxy = true;
            continue;
        }
        if (option == "--access-log") {
            options.listen.accessLog = stdout;
            continue;
        }
        if (!takesValue(option)) {
            return wrongUse("unknown option " + option);
        }
        if (i + 1 >= argc) {
            return wrongUse(option + " needs a value");
        }
        // The next argument is the value whatever it looks like, even when it starts with dashes;
        // the increment keeps the loop from reading it as an option.
        const char* value = argv[++i];
        long number = 0;
        bool good = true;
        if (option == "--listen") {
            good = parseListen(value, options.listen);
            listenGiven = true;
        } else if (option == "--data") {
            options.database.dataFolder = value;
        } else if (option == "--database") {
            options.database.database = value;
        } else if (option == "--rate-limit") {
            good = parseCount(value, 0, 1000000, number);
            // The number is stored before good is looked at; that does no harm, because a bad
            // value makes parseOptions return false and main then ends without using the options.
            options.rateLimit = static_cast<unsigned>(number);
        } else if (option == "--read-rate-limit") {
            good = parseCount(value, 0, 1000000, number);
            options.readRateLimit = static_cast<unsigned>(number);
        } else if (option == "--threads") {
            good = parseCount(value, 1, 4096, number);
            options.listen.limits.connections = static_cast<int>(number);
        } else if (option == "--per-address") {
            good = parseCount(value, 0, 4096, number);
            options.listen.limits.perAddress = static_cast<int>(number);
        } else if (option == "--connections") {
            good = parseCount(value, 1, 1000, number);
            options.connections = static_cast<int>(number);
        } else if (option == "--verify-limit") {
            good = parseCount(value, 0, 60000, options.verifyLimitMs);
        } else if (option == "--clock-file") {
            options.clockFile = value;
        }
        if (!good) {
            return wrongUse(option + ": bad value \"" + value + "\"");
        }
    }
    // The environment comes last, when it is known which settings the command line left open.
    return takeEnvironment(listenGiven, options);
}

// A clock that reads the time from `path` (a test's), the system's when it cannot.
server::Clock fileClock(const std::string& path)
{
    // The file is opened anew at each call, so a test can move the time while the server runs. The
    // path is captured by value because the clock outlives this function's argument.
    return [path] {
        std::FILE* file = std::fopen(path.c_str(), "r");
        long long seconds = 0;
        const bool read = file != nullptr && std::fscanf(file, "%lld", &seconds) == 1;
        if (file != nullptr) {
            std::fclose(file);
        }
        return read ? static_cast<std::int64_t>(seconds) : server::systemClock();
    };
}

// The server's executable, which its replay workers run.
std::string ownProgram()
{
    std::string path(4096, '\0');
    // readlink writes no terminating zero and returns the length, or -1 on failure; the resize
    // cuts the buffer to that length, or to an empty path when there is none.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    path.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return path;
}

// The cores the server may run on (a CPU affinity, a container's share).
unsigned usableCores()
{
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
    }
    // hardware_concurrency may return 0 when the number is not known, and the pool is to have at
    // least one worker.
    return std::max(1U, std::thread::hardware_concurrency());
}

}  // namespace

// Ends with 2 for a wrong command line, 1 when the database, the app or the serving fails, and 0
// after a stop by signal. The database, the verifiers and the app are made in that order and
// destroyed in reverse, which the app needs, as it is given the first two by reference.
int main(int argc, char** argv)
{
    // A replay worker is this same program started with that single option. It branches off before
    // the options are parsed and the database is opened, so a worker does neither.
    if (argc == 2 && std::strcmp(argv[1], server::WorkerOption) == 0) {
        return server::runVerifyWorker();
    }
    // A closed standard output must not end the server (sockets ask for no signal).
    std::signal(SIGPIPE, SIG_IGN);
    Options options;
    if (!parseOptions(argc, argv, options)) {
        return 2;
    }
    std::unique_ptr<server::Database> database;
    try {
        database = server::openChosen(options.database, options.connections);
    } catch (const server::DatabaseError& error) {
        std::fprintf(stderr, "orbshift-contest-server: %s\n", error.what());
        return 1;
    }
    // One worker a core plays replays, each in the time limit.
    server::VerifierPool verifiers(ownProgram(), usableCores(),
                                   std::chrono::milliseconds(options.verifyLimitMs));
    server::AppOptions appOptions;
    appOptions.submissionsPerMinute = options.rateLimit;
    appOptions.readsPerMinute = options.readRateLimit;
    appOptions.submissionLog = stdout;
    if (!options.clockFile.empty()) {
        appOptions.clock = fileClock(options.clockFile);
    }
    std::unique_ptr<server::ContestApp> app;
    try {
        // The callback holds verifiers by reference, so the pool must stay declared above app and
        // outlive it.
        app = std::make_unique<server::ContestApp>(
            *database, [&](const std::string& replay) { return verifiers.verify(replay); },
            appOptions);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orbshift-contest-server: %s\n", error.what());
        return 1;
    }
    std::string problem;
    // Blocks here until a signal stops the server or serving fails; the callback runs once in
    // between, when the socket is listening.
    const bool served = server::serveUntilSignalled(
        *app, options.listen,
        [&](const std::string& address) {
            // The address carries the port really bound, which is how a caller that asked for port
            // 0 learns it. describe gives only "PostgreSQL" for a connection string, so that
            // string is not printed.
            std::printf("orbshift-contest-server: listening on %s (%s)\n", address.c_str(),
                        server::describe(options.database).c_str());
            // Standard output is buffered in blocks when it is a pipe or a file; without the
            // flush, a program waiting for this line might not see it while the server runs.
            std::fflush(stdout);
        },
        problem);
    if (!served) {
        std::fprintf(stderr, "orbshift-contest-server: %s\n", problem.c_str());
        return 1;
    }
    std::printf("orbshift-contest-server: stopped, every accepted submission stored\n");
    return 0;
}
