/*
 * Gives tests a database, a server as a child process and optionally a proxy in front of several
 * servers. TestDatabase picks its backend from a connection string, and its serverOptions go onto
 * the server's command line. ServerProcess forks, waits for the line that names the address, then
 * leaves a thread collecting the rest of the output under a mutex until the pipe ends. NginxProxy
 * takes the addresses of servers, so these have to be listening before it is built. Destructors
 * stop the processes and remove the SQLite folder.
 */
#include "tests/server/server_process.h"

#include <libpq-fe.h>
#include <netinet/in.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace contest_test {
namespace {

// An unset or empty variable gives "", which selects SQLite; a named file that is unreadable or
// has an empty first line throws, so a broken setup doesn't quietly run on SQLite.
std::string postgresConninfo()
{
    const char* file = std::getenv("ORBSHIFT_TEST_POSTGRES_FILE");
    if (file == nullptr || file[0] == '\0') {
        return "";
    }
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line) || line.empty()) {
        throw std::runtime_error(std::string("no connection string in ") + file);
    }
    return line;
}

void runSql(const std::string& conninfo, const std::string& sql)
{
    PGconn* connection = PQconnectdb(conninfo.c_str());
    PGresult* result = PQexec(connection, sql.c_str());
    // A failed connection ends here too: PQexec then returns null, whose status counts as a fatal
    // error. A statement that returns rows has another status and would throw.
    const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
    // Copied now, because the text belongs to the connection that PQfinish frees.
    const std::string problem = PQerrorMessage(connection);
    PQclear(result);
    PQfinish(connection);
    if (!done) {
        throw std::runtime_error("PostgreSQL: " + problem);
    }
}

std::string uniqueName()
{
    // The process id separates test programs running at once, the counter the calls within one, as
    // in t4711_0 and t4711_1. The leading letter lets the name serve as an unquoted SQL
    // identifier.
    static std::atomic<int> counter{0};
    return "t" + std::to_string(getpid()) + "_" + std::to_string(counter++);
}

// A loopback port no one listens on now (a proxy takes it a moment later).
int freePort()
{
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0 here, so bind lets the kernel choose one and getsockname reads it back.
    // On failure the function returns 0.
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        address.sin_port = 0;
    }
    close(probe);
    return ntohs(address.sin_port);
}

}  // namespace

NginxProxy::NginxProxy(const std::vector<const ServerProcess*>& servers)
    : folder_(std::filesystem::temp_directory_path() / ("orbshift-proxy-" + uniqueName())),
      port_(freePort())
{
    std::string command = std::string(ORBSHIFT_NGINX_PROXY) + " start '" + folder_ + "' " +
                          std::to_string(port_);
    for (const ServerProcess* server : servers) {
        command += " " + server->host() + ":" + std::to_string(server->port());
    }
    running_ = std::system(command.c_str()) == 0;
    // Listening once it answers.
    for (int tries = 0; running_ && tries < 100; ++tries) {
        // Any HTTP response counts, whatever its status; only a failed request leads to another
        // try. The pauses add up to at most 5 seconds (100 times 50 ms).
        if (client().Get("/style.css")) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    running_ = false;
}

NginxProxy::~NginxProxy()
{
    const std::string command = std::string(ORBSHIFT_NGINX_PROXY) + " stop '" + folder_ + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "the proxy in %s did not stop\n", folder_.c_str());
    }
}

httplib::Client NginxProxy::client() const
{
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(30);
    return client;
}

std::string serverProgram() { return ORBSHIFT_CONTEST_SERVER; }

CommandRun runCommand(const std::string& command)
{
    CommandRun run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    char buffer[512];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        run.output += buffer;
    }
    const int status = pipe != nullptr ? pclose(pipe) : -1;
    // -1 stands for a shell that could not be started or was ended by a signal.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TestDatabase::TestDatabase() : TestDatabase(postgresConninfo()) {}

TestDatabase::TestDatabase(const std::string& base)
{
    if (base.empty()) {
        folder_ = std::filesystem::temp_directory_path() / ("orbshift-contest-" + uniqueName());
        // Process ids get reused, so an earlier run may have left a folder of this name.
        std::filesystem::remove_all(folder_);
        return;
    }
    // A schema of its own: the server's tables start empty for each test.
    const std::string schema = uniqueName();
    runSql(base, "CREATE SCHEMA " + schema);
    // Every connection made with this string resolves unqualified table names in the new schema.
    // The base has to be in keyword=value form for the appended option to parse.
    conninfo_ = base + " options=-csearch_path=" + schema;
}

TestDatabase::~TestDatabase()
{
    if (!folder_.empty()) {
        std::filesystem::remove_all(folder_);
    }
}

std::vector<std::string> TestDatabase::serverOptions() const
{
    if (isPostgres()) {
        return {"--database", conninfo_};
    }
    return {"--data", folder_ + "/data"};
}

void TestDatabase::execute(const std::string& sql) const
{
    if (isPostgres()) {
        runSql(conninfo_, sql);
        return;
    }
    sqlite3* db = nullptr;
    const std::string path = folder_ + "/data/contest.sqlite3";
    char* message = nullptr;
    // Without the create flag, opening fails when no server has made the file yet.
    const bool done = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                          SQLITE_OK &&
                      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK;
    // A failed open leaves no message, so the handle's own error is used. The text is copied
    // before both are released.
    const std::string problem = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    sqlite3_close(db);
    if (!done) {
        throw std::runtime_error("SQLite: " + problem);
    }
}

std::unique_ptr<server::Database> TestDatabase::open() const
{
    return isPostgres() ? server::openPostgres(conninfo_, 2)
                        : server::openSqlite(folder_ + "/data");
}

ServerProcess::ServerProcess(const TestDatabase& database, const std::vector<std::string>& extra)
{
    // A stopped server cuts the connections a test may still be writing to.
    signal(SIGPIPE, SIG_IGN);
    // No rate limit unless the test sets one.
    std::vector<std::string> arguments = {serverProgram(), "--listen", "127.0.0.1:0",
                                          "--rate-limit", "0", "--read-rate-limit", "0"};
    const auto options = database.serverOptions();
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    int out[2];
    if (pipe(out) != 0) {
        std::perror("pipe");
        return;
    }
    // The death signal set in the child follows the thread that forks, so that thread has to
    // outlive the server.
    pid_ = fork();
    if (pid_ == 0) {
        // A test that is killed takes its server along.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        // These pointers reach into the strings of arguments, which must stay unchanged until
        // execv.
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process.
        _exit(127);
    }
    // While this process held a write end, reading would never meet end of file, even after the
    // server exits.
    close(out[1]);
    output_ = fdopen(out[0], "r");
    char line[512] = {};
    const bool said = std::fgets(line, sizeof line, output_) != nullptr;
    const std::string text = said ? line : "";
    const std::string marker = "listening on http://";
    const std::size_t at = text.find(marker);
    if (at == std::string::npos) {
        std::fprintf(stderr, "the server did not start: %s\n", text.c_str());
        kill();
        return;
    }
    const std::string address = text.substr(at + marker.size());
    const std::size_t colon = address.find(':');
    host_ = address.substr(0, colon);
    port_ = std::atoi(address.c_str() + colon + 1);
    // Read as it comes, so that the server never waits on a full pipe.
    reader_ = std::thread([this] {
        char chunk[4096];
        while (std::fgets(chunk, sizeof chunk, output_) != nullptr) {
            // Locked only for the append, not during the blocking read, so output() doesn't wait
            // for the server to write.
            const std::lock_guard<std::mutex> lock(mutex_);
            written_ += chunk;
        }
    });
}

std::string ServerProcess::output() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return written_;
}

ServerProcess::~ServerProcess()
{
    if (running()) {
        kill();
    }
}

httplib::Client ServerProcess::client() const
{
    httplib::Client client(host_, port_);
    client.set_read_timeout(30);
    return client;
}

int ServerProcess::terminate()
{
    ::kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // Comes after waitpid, as joining the reader needs the end of file that the server's exit
    // brings.
    closeOutput();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ServerProcess::kill()
{
    // Calling this again, or with no child started, skips the signal and just closes what is still
    // open.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    closeOutput();
}

void ServerProcess::closeOutput()
{
    // The reader uses output_ until it ends, so it is joined before the stream is closed. The
    // collected text stays available through output().
    if (reader_.joinable()) {
        reader_.join();
    }
    if (output_ != nullptr) {
        std::fclose(output_);
        output_ = nullptr;
    }
}

}  // namespace contest_test
