// orbshift-contest-submit [--server URL] [--level L] [--name N] [--home DIR]:
// sends the best result of a level from the saved state to the contest,
// with the replay the store keeps for it, and prints the server's answer.
#include <httplib.h>
#include <netdb.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codings/base64.h"
#include "platform/api/replay_folder.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/registry/store_file.h"
#include "platform/device/system/system.h"
#include "server/json.h"
#include "server/rules.h"
#include "server/text.h"
#include "store/best_entry.h"
#include "store/contest_code.h"
#include "store/names.h"
#include "store/saved_state.h"

namespace {

constexpr const char* Usage =
    "usage: orbshift-contest-submit [--server URL] [--level L] [--name N] [--home DIR]\n"
    "Sends the best result of level L (Novice, Expert, Master or 0..2; the level the game\n"
    "is set to by default) from the saved state, with its replay when the store kept one,\n"
    "under the name it was entered with (or N), and prints the contest's answer.\n"
    "  --server URL  the contest server (default " ORBSHIFT_CONTEST_SERVER ")\n"
    "  --home DIR    the saved state's folder (default as the game's)\n"
    "  -h, --help    show this text\n"
    "  --version     show the program's version\n"
    "Exits 0 when the result is accepted, 1 when it is not, 2 for bad use.\n";

struct Options {
    std::string server = ORBSHIFT_CONTEST_SERVER;
    std::string home;
    std::string level;
    std::string name;
};

int fail(const std::string& message, int status = 1)
{
    std::fprintf(stderr, "orbshift-contest-submit: %s\n", message.c_str());
    return status;
}

bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(Usage, stdout);
            std::exit(0);
        }
        if (option == "--version") {
            std::printf("orbshift-contest-submit %s\n", ORBSHIFT_VERSION);
            std::exit(0);
        }
        std::string* value = option == "--server"  ? &options.server
                             : option == "--home"  ? &options.home
                             : option == "--level" ? &options.level
                             : option == "--name"  ? &options.name
                                                   : nullptr;
        if (value == nullptr || i + 1 >= argc) {
            fail(value == nullptr ? "unknown option " + option : option + " needs a value");
            std::fputs(Usage, stderr);
            return false;
        }
        *value = argv[++i];
    }
    return true;
}

// The saved record from the store's file; empty when there is none.
std::vector<BYTE> savedRecord(const std::string& folder, std::string& problem)
{
    namespace registry = device::registry;
    registry::Store store;
    const std::string file = registry::storePath(folder);
    if (registry::readStoreFile(file, store, problem) != registry::ReadResult::Read) {
        if (problem.empty()) {
            problem = "no saved state in " + folder;
        }
        return {};
    }
    const auto key =
        store.children.find({registry::RootMachine, registry::foldCase(record::StoreKey)});
    if (key == store.children.end()) {
        problem = "the saved state has no record";
        return {};
    }
    const auto& values = store.keys.at(key->second).values;
    const auto value = values.find(registry::foldCase(record::StoreValue));
    if (value == values.end() || value->second.data.size() != record::Size) {
        problem = "the saved state has no record";
        return {};
    }
    return value->second.data;
}

// The replay the store kept for the level's best entry, when it is that entry's.
std::string keptReplay(const std::string& folder, const BestEntry& best)
{
    std::string bytes;
    std::string problem;
    const std::string file = folder + "/replays/" + bestEntryReplayFile(best.level);
    if (device::system::readFile(file, replay_folder::MaxFileSize, bytes, problem) !=
            device::system::ReadResult::Read ||
        !isReplayOf(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), best)) {
        return "";
    }
    return bytes;
}

// The host of a server's address (scheme://host[:port][/...]).
std::string hostOf(const std::string& server)
{
    const std::size_t scheme = server.find("://");
    std::string rest = server.substr(scheme == std::string::npos ? 0 : scheme + 3);
    rest = rest.substr(0, rest.find('/'));
    if (!rest.empty() && rest.front() == '[') {
        return rest.substr(1, rest.find(']') - 1);
    }
    return rest.substr(0, rest.find(':'));
}

// Why a request to `server` got no answer, in words.
std::string networkProblem(const std::string& server, httplib::Error error)
{
    switch (error) {
    case httplib::Error::ConnectionTimeout: return "timed out connecting to " + server;
    case httplib::Error::Read: return "no answer from " + server + " (timed out or cut)";
    case httplib::Error::Write: return "the connection to " + server + " was cut";
    case httplib::Error::Connection: {
        addrinfo* found = nullptr;
        const std::string host = hostOf(server);
        if (getaddrinfo(host.c_str(), nullptr, nullptr, &found) != 0) {
            return "no such host " + host + " (" + server + ")";
        }
        freeaddrinfo(found);
        return "connection refused by " + server;
    }
    default: return "cannot reach " + server + ": " + httplib::to_string(error);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        return 2;
    }
    const auto chosen = server::parseLevel(options.level);
    if (!options.level.empty() && !chosen) {
        return fail("no level " + options.level + " (Novice, Expert, Master or 0..2)", 2);
    }
    const std::string folder = device::defaultStoreFolder(options.home);
    std::string problem;
    const std::vector<BYTE> saved = savedRecord(folder, problem);
    if (saved.empty()) {
        return fail(problem);
    }
    const int level = chosen ? *chosen : saved[record::Level];
    if (level < 0 || level >= LevelCount) {
        return fail("the saved state's level is damaged; give --level");
    }
    const BestEntry best = bestEntry(saved.data(), level);
    if (best.score == 0) {
        return fail(std::string("no result at ") + LevelNames[level] + " yet");
    }
    char code[contest::CodeLength + 1];
    contest::encode(static_cast<std::uint8_t>(level), best.score, code);
    const std::string name = options.name.empty() ? best.name : options.name;
    const std::string replay = keptReplay(folder, best);
    if (replay.empty()) {
        std::fprintf(stderr, "orbshift-contest-submit: no replay kept for this result: it goes "
                             "unverified\n");
    }

    httplib::Client client(options.server);
    if (!client.is_valid()) {
        return fail("not a server address: " + options.server, 2);
    }
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    const std::string body = server::writeJson(
        {{"name", name}, {"code", code}, {"replay", codings::encodeBase64(replay)}});
    const auto answer = client.Post("/api/submissions", body, "application/json");
    if (!answer) {
        return fail(networkProblem(options.server, answer.error()));
    }
    std::printf("%s %s score %lu code %s: %s", LevelNames[level], name.c_str(),
                static_cast<unsigned long>(best.score), code, answer->body.c_str());
    return answer->status == 200 ? 0 : 1;
}
