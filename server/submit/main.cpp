// orbshift-contest-submit [--server URL] [--level L] [--name N] [--home DIR]:
// sends the best result of a level from the saved state to the contest,
// with the replay the store keeps for it, and prints the server's answer;
// --daily sends the last daily challenge's game, --show-key the player's key.
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codings/base64.h"
#include "platform/api/replay_folder.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/registry/store_file.h"
#include "platform/device/system/system.h"
#include "platform/host/daily/daily_client.h"
#include "platform/host/daily/network_words.h"
#include "server/json.h"
#include "server/rules.h"
#include "server/text.h"
#include "store/best_entry.h"
#include "store/contest_code.h"
#include "store/names.h"
#include "store/replay_keeping.h"
#include "store/saved_state.h"

namespace {

// One literal joined at compile time, which is why the server macro must itself be a string
// literal.
constexpr const char* Usage =
    "usage: orbshift-contest-submit [--server URL] [--level L] [--name N] [--home DIR]\n"
    "       orbshift-contest-submit --daily [--name N] [--server URL] [--home DIR]\n"
    "       orbshift-contest-submit --show-key\n"
    "Sends the best result of level L (Novice, Expert, Master or 0..2; the level the game\n"
    "is set to by default) from the saved state, with its replay when the store kept one,\n"
    "under the name it was entered with (or N), and prints the contest's answer. Every\n"
    "submission carries the player's key, made at the first one and kept in\n"
    "$XDG_CONFIG_HOME/orbshift/player: the first key to send a name claims it.\n"
    "  --daily       send the last game of the daily challenge (orbshift --daily) under\n"
    "                the name it was played under (orbshift --daily --name N), or N when\n"
    "                it was played without one, and print its mark, place and streak\n"
    "  --show-key    print the player's key, to keep it or to move it to another\n"
    "                computer's $XDG_CONFIG_HOME/orbshift/player\n"
    "  --server URL  the contest server (default " ORBSHIFT_CONTEST_SERVER ")\n"
    "  --home DIR    the saved state's folder (default as the game's)\n"
    "  -h, --help    show this text\n"
    "  --version     show the program's version\n"
    "Exits 0 when the result is accepted, 1 when it is not, 2 for bad use.\n";

// An empty string means the option was not given. Later code relies on this to fall back to the
// saved level, the saved name or the game's own folder.
struct Options {
    std::string server = ORBSHIFT_CONTEST_SERVER;
    std::string home;
    std::string level;
    std::string name;
    bool daily = false;
    bool showKey = false;
};

// Returns the status it is given, so a caller can report and leave in one statement: 1 for a
// result that did not get through, 2 for bad use.
int fail(const std::string& message, int status = 1)
{
    std::fprintf(stderr, "orbshift-contest-submit: %s\n", message.c_str());
    return status;
}

// Fills `options` and returns false, with the reason already printed, when the arguments cannot be
// used. Help and version end the program here, before any key or saved state is touched.
bool parseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(Usage, stdout);
            std::exit(0);
        }
        if (option == "--daily" || option == "--show-key") {
            (option == "--daily" ? options.daily : options.showKey) = true;
            continue;
        }
        if (option == "--version") {
            std::printf("orbshift-contest-submit %s\n", ORBSHIFT_VERSION);
            std::exit(0);
        }
        // Points at the field the next argument goes into; null marks an option nobody knows. An
        // option given twice keeps its last value.
        std::string* value = option == "--server"  ? &options.server
                             : option == "--home"  ? &options.home
                             : option == "--level" ? &options.level
                             : option == "--name"  ? &options.name
                                                   : nullptr;
        // The second test catches a value option at the very end, as in a lone --name, where there
        // is no next argument to read.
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
        // The reader may fail without a text of its own. One is supplied here, because the caller
        // prints `problem` whenever the record comes back empty.
        if (problem.empty()) {
            problem = "no saved state in " + folder;
        }
        return {};
    }
    // Keys are filed under their parent and a case-folded name, so the name has to be folded the
    // same way to be found.
    const auto key =
        store.children.find({registry::RootMachine, registry::foldCase(record::StoreKey)});
    if (key == store.children.end()) {
        problem = "the saved state has no record";
        return {};
    }
    const auto& values = store.keys.at(key->second).values;
    const auto value = values.find(registry::foldCase(record::StoreValue));
    // Only a record of exactly the expected size is accepted, so the fixed offsets that main() and
    // bestEntry() read lie within it.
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
    // A missing, unreadable or oversized file and a replay of some other game all end the same
    // way, with an empty string. That is no failure: the result is still sent, only without proof,
    // and `problem` is dropped for that reason.
    if (device::system::readFile(file, replay_folder::MaxFileSize, bytes, problem) !=
            device::system::ReadResult::Read ||
        !isReplayOf(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), best)) {
        return "";
    }
    return bytes;
}

httplib::Result post(const std::string& server, const std::string& body)
{
    // The timeouts are in seconds, 10 to connect and 30 to read the answer. The returned result
    // tests false when no answer arrived at all; a refusal by the server is still an answer and
    // carries its status.
    httplib::Client client(server);
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    return client.Post("/api/submissions", body, "application/json");
}

// The daily challenge's last game, sent on its attempt: its mark, place and streak.
int sendDaily(const Options& options, const std::string& key)
{
    const std::string folder = device::defaultStoreFolder(options.home);
    std::string problem;
    daily::KeptAttempt kept;
    // The attempt kept on this computer names the challenge and the id that the game is sent on.
    // Without it there is nothing to send the replay for.
    if (!daily::readAttempt(daily::settingsFolder(), kept, problem)) {
        return fail(problem);
    }
    // The server took the attempt's name before the game: its game goes
    // under that one, which no other key held then.
    if (!kept.name.empty() && !options.name.empty() && options.name != kept.name) {
        return fail("daily challenge " + std::to_string(kept.challenge) +
                        " was played under the name " + kept.name + ": send it under that name",
                    2);
    }
    // The name kept with the attempt wins, and --name serves only an attempt that was started
    // without one.
    const std::string name = kept.name.empty() ? options.name : kept.name;
    if (name.empty()) {
        return fail("--daily needs --name N: the daily game was asked for without a name", 2);
    }
    std::string replay;
    const std::string file = folder + "/replays/" + ChallengeReplayName;
    // Unlike an ordinary result, a daily game cannot go without its replay, so a failed read ends
    // the program here.
    if (device::system::readFile(file, replay_folder::MaxFileSize, replay, problem) !=
        device::system::ReadResult::Read) {
        return fail("no finished daily game in " + file);
    }
    const auto answer =
        post(options.server, server::writeJson({{"name", name},
                                                {"key", key},
                                                {"attempt", kept.id},
                                                {"replay", codings::encodeBase64(replay)}}));
    // No answer at all is a network problem and is worded as one. Answers with an error status
    // pass this point and are judged below.
    if (!answer) {
        return fail(daily::networkProblem(options.server, answer.error()));
    }
    // The value() calls throw when a field holds another type than expected, such as a text for
    // the place. The handler turns that into an ordinary failure that shows the whole answer.
    try {
        // With exceptions switched off, a body that is not JSON gives a discarded value, which
        // is_object() rejects, so a plain text error page is reported as it came.
        const auto json = nlohmann::json::parse(answer->body, nullptr, false);
        if (answer->status != 200 || !json.is_object() || !json["daily"].is_object()) {
            return fail("daily challenge " + std::to_string(kept.challenge) + ": " +
                        (json.is_object() ? json.value("reason", answer->body) : answer->body));
        }
        const auto& result = json["daily"];
        std::printf("daily challenge %u %s score %s: %s", kept.challenge, name.c_str(),
                    json["score"].dump().c_str(), json.value("mark", "").c_str());
        // Place and streak are printed for a ranked game only. For any other the line ends with
        // the server's reason, and the exit status is still 0 because the game was accepted.
        if (result.value("ranked", false)) {
            std::printf(", place %d, streak %d\n", result.value("place", 0),
                        result.value("streak", 0));
        } else {
            std::printf(" (%s)\n", result.value("why", "").c_str());
        }
    } catch (const nlohmann::json::exception&) {
        return fail("the contest server's answer is not understood: " + answer->body);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parseOptions(argc, argv, options)) {
        return 2;
    }
    // Checked before anything is read or sent, so a mistyped address is reported as bad use and
    // not later as a network failure.
    if (!httplib::Client(options.server).is_valid()) {
        return fail("not a server address: " + options.server, 2);
    }
    std::string keyProblem;
    // Fetched for every use, but a failure is fatal only to --show-key. The other paths go on with
    // an empty key, after a warning.
    const std::string key = daily::playerKey(daily::settingsFolder(), keyProblem);
    if (options.showKey) {
        if (key.empty()) {
            return fail(keyProblem);
        }
        std::printf("%s\n", key.c_str());
        return 0;
    }
    if (key.empty()) {
        std::fprintf(stderr, "orbshift-contest-submit: %s: sent without a key\n",
                     keyProblem.c_str());
    }
    // Leaves before the saved state is read, since a daily game needs only its attempt and replay;
    // --level plays no part in it.
    if (options.daily) {
        return sendDaily(options, key);
    }
    const auto chosen = server::parseLevel(options.level);
    // Leaving out --level is not an error, as the saved state then supplies the level. Only a
    // level that was given and not recognized stops here.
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
    // The level from the record is a raw byte and may be anything up to 255. It has to be in range
    // before bestEntry() and LevelNames use it.
    if (level < 0 || level >= LevelCount) {
        return fail("the saved state's level is damaged; give --level");
    }
    const BestEntry best = bestEntry(saved.data(), level);
    // A score of 0 marks a level without a result, so nothing is sent for it.
    if (best.score == 0) {
        return fail(std::string("no result at ") + LevelNames[level] + " yet");
    }
    // One character more than the code, for the terminating zero. The code is made from the level
    // and the score alone, so --name does not change it.
    char code[contest::CodeLength + 1];
    contest::encode(static_cast<std::uint8_t>(level), best.score, code);
    const std::string name = options.name.empty() ? best.name : options.name;
    const std::string replay = keptReplay(folder, best);
    // Only a warning: the submission still goes out, with an empty replay field.
    if (replay.empty()) {
        std::fprintf(stderr, "orbshift-contest-submit: no replay kept for this result: it goes "
                             "unverified\n");
    }

    // No key (an empty one) sends as before there were keys.
    const auto answer =
        post(options.server, server::writeJson({{"name", name},
                                                {"code", code},
                                                {"replay", codings::encodeBase64(replay)},
                                                {"key", key}}));
    if (!answer) {
        return fail(daily::networkProblem(options.server, answer.error()));
    }
    // The body is printed whatever the status, so the reason for a refusal reaches the player too.
    // The exit status then tells scripts which it was: 0 for an answer of 200, 1 for any other.
    std::printf("%s %s score %lu code %s: %s", LevelNames[level], name.c_str(),
                static_cast<unsigned long>(best.score), code, answer->body.c_str());
    return answer->status == 200 ? 0 : 1;
}
