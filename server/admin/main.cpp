// orbshift-contest-admin: the contest's moderation, on the server's own
// database (chosen as the server chooses it): lists the latest submissions,
// hides or deletes a result, bans a name, an address or a player's key,
// lists the bans, and exports a
// result's replay to watch with orbshift --replay.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "server/database_choice.h"
#include "server/pages.h"
#include "server/rate_limit.h"
#include "server/rules.h"
#include "store/names.h"

namespace {

// Shown on standard output for --help and on standard error after a wrong use. The default count
// of 20 and the exit codes are written out here and coded again below, so they must change
// together.
constexpr const char* Usage =
    "usage: orbshift-contest-admin [--data DIR | --database URL] COMMAND\n"
    "The contest's moderation, on the database the server uses (chosen the same way:\n"
    "--data, --database, ORBSHIFT_CONTEST_DATABASE, ORBSHIFT_CONTEST_DATA).\n"
    "  list [N]             the N latest submissions (20), the latest first\n"
    "  list bans            every ban, the latest first\n"
    "  hide ID              takes a result off the tables; its entry and its replay\n"
    "                       are refused if sent again\n"
    "  delete ID            deletes a result, and refuses them the same way\n"
    "  ban name NAME        refuses the name's submissions from now on\n"
    "  ban address ADDRESS  refuses the address's (an IPv6 one's /64) submissions\n"
    "  ban key KEY          refuses the player's (its 32 hexadecimal digits) submissions\n"
    "                       and attempts, and takes its results off the tables\n"
    "  export ID FILE       writes a result's replay to FILE (orbshift --replay FILE)\n"
    "  -h, --help           show this text\n"
    "  --version            show the program's version\n"
    "Exits 1 when the database fails or there is no such result, 2 for bad use.\n";

// Returns the exit status, so that a caller can report and leave in one statement.
int wrongUse(const std::string& problem)
{
    std::fprintf(stderr, "orbshift-contest-admin: %s\n%s", problem.c_str(), Usage);
    return 2;
}

// For a well-formed command that could not be carried out: the usage text would not help, so it is
// left out, and the status differs from a wrong use.
int failure(const std::string& problem)
{
    std::fprintf(stderr, "orbshift-contest-admin: %s\n", problem.c_str());
    return 1;
}

// Seconds since the Unix epoch, the time given to the database with a withdrawal or a ban.
std::int64_t now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Takes digits only, so a sign, a space or an empty word is refused. Eighteen digits stay below
// the 64-bit limit of about 9.2 * 10^18, so stoll cannot throw. `id` is left alone on failure,
// which lets the list command preset its default.
bool parseId(const std::string& text, std::int64_t& id)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    id = std::stoll(text);
    return true;
}

// A name as a terminal can show it: the control characters a name may hold
// (U+0080 to U+009F, which a terminal may act on) written as \u escapes.
std::string shown(const std::string& name)
{
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
            // Six characters and the terminator need seven bytes.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", next);
            text += escape;
            // The second byte is already in the escape and must not be copied too.
            ++i;
        } else {
            text += name[i];
        }
    }
    return text;
}

// Prints one line per submission, in the order the database gives them. The remainder keeps a
// level of LevelCount or more inside the name table. The states are joined by commas into one
// word, such as "verified,hidden", and a missing address prints as "-", so that no column
// vanishes.
void list(server::Database& database, int count)
{
    for (const server::Submission& each : database.recent(count)) {
        std::printf("%lld %s %s %u %s %s%s%s %s %s\n", static_cast<long long>(each.id),
                    server::isoTime(each.submittedAt).c_str(), LevelNames[each.level % LevelCount],
                    static_cast<unsigned>(each.score), shown(each.name).c_str(),
                    each.verified ? "verified" : "unverified", each.hidden ? ",hidden" : "",
                    each.superseded ? ",superseded" : "",
                    each.address.empty() ? "-" : each.address.c_str(),
                    each.hasReplay ? "replay" : "no-replay");
    }
}

// Values are printed as the database keeps them: for a player's key that is what playerOfKey made
// of it, not the key that was typed.
void listBans(server::Database& database)
{
    for (const server::Ban& each : database.bans()) {
        std::printf("%s %s %s\n", server::isoTime(each.bannedAt).c_str(), each.kind.c_str(),
                    each.value.c_str());
    }
}

// An address's key, from an address or an IPv6 one's /64; nothing for
// anything else (a ban that no submission could meet).
std::optional<std::string> addressBan(std::string word)
{
    // The suffix comes off before the check, which is made on a bare address. A word that is only
    // "/64" is not shortened and fails that check.
    const bool whole64 = word.size() > 3 && word.compare(word.size() - 3, 3, "/64") == 0;
    if (whole64) {
        word.resize(word.size() - 3);
    }
    // A /64 makes sense for IPv6 alone, and a colon tells it from IPv4, so an IPv4 address with
    // the suffix is refused.
    if (!server::isAddress(word) || (whole64 && word.find(':') == std::string::npos)) {
        return std::nullopt;
    }
    // The server's connection limit counts clients by this same function, so both group addresses
    // alike.
    return server::addressKey(word);
}

// The value a ban of `kind` keeps for `word`: a name the rules take, an
// address's key, a player's key's SHA-256; nothing when it cannot be one.
std::optional<std::string> banValue(const std::string& kind, const std::string& word)
{
    if (kind == "key") {
        return server::playerOfKey(word);
    }
    if (kind == "address") {
        return addressBan(word);
    }
    // Any other kind is treated as a name; run lets only the three kinds through. The rules'
    // reason is dropped, as the caller has its own message.
    std::string reason;
    return server::isValidName(word, reason) ? std::optional<std::string>(word) : std::nullopt;
}

// Needs at least one word, which main makes sure of. Each branch checks its word count and
// arguments as part of its condition, so a bad id falls through to the end: "hide abc" is reported
// as "not a command: hide ...". A DatabaseError passes through to main.
int run(server::Database& database, const std::vector<std::string>& words)
{
    const std::string& command = words[0];
    std::int64_t id = 0;
    // Tested before the counted form, which would refuse "bans" as a count.
    if (command == "list" && words.size() == 2 && words[1] == "bans") {
        listBans(database);
        return 0;
    }
    if (command == "list" && words.size() <= 2) {
        std::int64_t count = 20;
        // parseId fills `count` before the range is tested; with no second word the default stays.
        // The upper bound also keeps the cast to int below from losing anything.
        if (words.size() == 2 && (!parseId(words[1], count) || count < 1 || count > 100000)) {
            return wrongUse("list takes a count from 1 to 100000");
        }
        list(database, static_cast<int>(count));
        return 0;
    }
    if ((command == "hide" || command == "delete") && words.size() == 2 && parseId(words[1], id)) {
        // The second argument chooses deleting over hiding. A false result is reported as an id
        // that does not exist.
        if (!database.withdraw(id, command == "delete", now())) {
            return failure("no submission " + words[1]);
        }
        std::printf("%s %s: its entry and replay are refused from now on\n",
                    command == "hide" ? "hid" : "deleted", words[1].c_str());
        return 0;
    }
    if (command == "ban" && words.size() == 3 &&
        (words[1] == "name" || words[1] == "address" || words[1] == "key")) {
        // The word is turned into its kept form before anything is stored, so a mistyped value is
        // reported instead of becoming a ban.
        const auto value = banValue(words[1], words[2]);
        if (!value) {
            return wrongUse(
                (words[1] == "address" ? "not an address: " : "not a " + words[1] + ": ") +
                words[2]);
        }
        database.ban(words[1], *value, now());
        // Shows the kept value, so the moderator sees what an address was reduced to, and a
        // player's key is not echoed.
        std::printf("banned %s %s\n", words[1].c_str(), value->c_str());
        return 0;
    }
    if (command == "export" && words.size() == 3 && parseId(words[1], id)) {
        // No value means no such submission; an empty one means a submission without a replay. The
        // two get different messages.
        const auto replay = database.replayOf(id);
        if (!replay) {
            return failure("no submission " + words[1]);
        }
        if (replay->empty()) {
            return failure("submission " + words[1] + " has no replay");
        }
        // Opened only once there is a replay to write, because opening empties an existing file: a
        // wrong id leaves it untouched.
        std::ofstream out(words[2], std::ios::binary | std::ios::trunc);
        // A file that could not be opened makes the write fail too, so one message serves both.
        // The flush brings out errors still hidden in the buffer, such as a full disk, before
        // success is returned.
        if (!out.write(replay->data(), static_cast<std::streamsize>(replay->size())) ||
            !out.flush()) {
            return failure("cannot write " + words[2]);
        }
        return 0;
    }
    return wrongUse("not a command: " + command + (words.size() > 1 ? " ..." : ""));
}

}  // namespace

// Reads the options, settles which database to use, makes sure a local one exists, then runs the
// single command. The exit status is whatever the command or the failed step returned.
int main(int argc, char** argv)
{
    server::DatabaseChoice choice;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // Options come before the command; what follows it is its own.
        const bool option = words.empty() && word[0] == '-';
        // Once the command is stored, words with a dash are kept as arguments: "ban name -x" bans
        // the name "-x".
        if (!option) {
            words.push_back(word);
        } else if (word == "--help" || word == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (word == "--version") {
            std::printf("orbshift-contest-admin %s\n", ORBSHIFT_VERSION);
            return 0;
        } else if (word == "--data" || word == "--database") {
            // The value is the next argument whatever it looks like, and is stepped over here so
            // that it is not read as a word.
            if (i + 1 == argc) {
                return wrongUse(word + " needs a value");
            }
            (word == "--data" ? choice.dataFolder : choice.database) = argv[++i];
        } else {
            return wrongUse("unknown option " + word);
        }
    }
    std::string problem;
    if (words.empty()) {
        return wrongUse("no command");
    }
    // Completes what the options left open, and must run before the folder is looked at below.
    if (!server::completeChoice(choice, problem)) {
        return wrongUse(problem);
    }
    // A mistyped folder must not get a database of its own, where bans meet no one.
    if (choice.database.empty() &&
        !std::filesystem::exists(server::sqliteFile(choice.dataFolder))) {
        return failure("no contest database in " + choice.dataFolder +
                       " (give the server's with --data DIR or --database URL)");
    }
    // Covers the opening as well as the command, so a database error in either ends with a message
    // and status 1.
    try {
        const auto database = server::openChosen(choice, 1);
        return run(*database, words);
    } catch (const server::DatabaseError& error) {
        return failure(error.what());
    }
}
