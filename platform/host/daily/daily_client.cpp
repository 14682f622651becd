/*
 * Begins a player's attempt at one of today's challenges on a contest server over HTTP, and keeps
 * the player's key and the latest attempt in small files. The key from playerKey goes into
 * startAttempt, which fetches today's list, picks the challenge of the wanted type and level and
 * posts for an attempt at it. keepAttempt then writes the attempt's id, challenge and name, which
 * readAttempt can read back in a later run. Nothing is held in memory between calls: what they
 * share is the folder the caller passes. Failures come back as false or an empty string, with a
 * line for the player in `problem` where there is one.
 */
#include "platform/host/daily/daily_client.h"

#include <httplib.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/host/daily/network_words.h"

namespace daily {
namespace {

// A key is 16 bytes as 32 lowercase hex digits; capitals are refused.
bool isKey(const std::string& text)
{
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Makes a key from the kernel's random bytes, or returns an empty string when they cannot be had.
std::string newKey()
{
    unsigned char bytes[16];
    std::size_t got = 0;
    // getrandom may give fewer bytes than asked or be interrupted by a signal, so it is called
    // until all 16 are there.
    while (got < sizeof bytes) {
        const ssize_t read = getrandom(bytes + got, sizeof bytes - got, 0);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read <= 0) {
            return {};
        }
        got += static_cast<std::size_t>(read);
    }
    std::string key;
    char digits[3];
    for (const unsigned char byte : bytes) {
        // The leading zero matters: byte 10 must become "0a", or the key would fall short of the
        // 32 digits isKey asks for.
        std::snprintf(digits, sizeof digits, "%02x", byte);
        key += digits;
    }
    return key;
}

// `text` as `folder`/`name`, readable by its owner only, replaced whole.
bool writePrivate(const std::string& folder, const char* name, const std::string& text)
{
    std::error_code error;
    // The result is not looked at here, since a folder that could not be made shows in the failing
    // open below.
    std::filesystem::create_directories(folder, error);
    const std::string path = folder + "/" + name;
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) {
            return false;
        }
        // Set while the file is still empty, before the text goes in.
        std::filesystem::permissions(
            temporary, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
            error);
        out << text;
        if (!out.flush()) {
            return false;
        }
    }
    // The block above has closed the stream by now. Renaming within one folder swaps the file in
    // one step, so a reader finds the old text or the new, not a part.
    std::filesystem::rename(temporary, path, error);
    return !error;
}

// The reason a refusal gives, or its status.
std::string reasonOf(const nlohmann::json& body, int status)
{
    // The body may be no object at all, as when a proxy answers with HTML; the answer is then told
    // as, for example, "status 502".
    return body.is_object() && body.contains("reason") && body["reason"].is_string()
               ? body["reason"].get<std::string>()
               : "status " + std::to_string(status);
}

// The JSON of an answer, or a problem for the player.
bool answerOf(const httplib::Result& result, const std::string& server, nlohmann::json& body,
              std::string& problem)
{
    if (!result) {
        problem = "cannot reach the contest server: " + networkProblem(server, result.error());
        return false;
    }
    // With exceptions turned off, text that is not JSON gives a discarded value, which the object
    // test below refuses. The body is filled on a refusal too, and startAttempt reads the reason
    // from it.
    body = nlohmann::json::parse(result->body, nullptr, false);
    if (result->status != 200 || !body.is_object()) {
        problem = "the contest server " + server + " answered " + reasonOf(body, result->status);
        return false;
    }
    return true;
}

// Fills the challenge from one entry of the list. On false it may be partly filled and must not be
// used. The day follows from the number: 1 to 12 give day 0, 13 gives day 1.
bool challengeOf(const nlohmann::json& json, launch::Challenge& challenge)
{
    if (!json.is_object() || !json["id"].is_number_unsigned() ||
        !json["seed"].is_number_unsigned() || !json["type"].is_number_unsigned() ||
        !json["level"].is_number_unsigned() || !json["date"].is_string()) {
        return false;
    }
    challenge.id = json["id"].get<DWORD>();
    challenge.seed = json["seed"].get<DWORD>();
    const unsigned gameType = json["type"].get<unsigned>();
    const unsigned level = json["level"].get<unsigned>();
    // Checked before the casts to BYTE, which would turn a type of 257 into 1. Refusing id 0 also
    // keeps the id - 1 below from wrapping around.
    if (challenge.id == 0 || challenge.seed == 0 || gameType < 1 || gameType > 4 || level > 2) {
        return false;
    }
    challenge.gameType = static_cast<BYTE>(gameType);
    challenge.level = static_cast<BYTE>(level);
    // A challenge's number tells its day: twelve challenges a day from day 0.
    challenge.day = (challenge.id - 1) / 12;
    return true;
}

}  // namespace

// Only absolute paths count; a relative or empty XDG_CONFIG_HOME is passed over for HOME. With
// neither, the result is empty, which playerKey and keepAttempt report as a failure to keep their
// file.
std::string settingsFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        return std::string(config) + "/orbshift";
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? std::string(home) + "/.config/orbshift" : "";
}

std::string playerKey(const std::string& folder, std::string& problem)
{
    std::string key;
    // A missing file leaves the key empty, which isKey refuses, so a first run and a damaged file
    // both lead to a new key. Reading by word drops the line's end.
    std::ifstream(folder + "/player") >> key;
    if (isKey(key)) {
        return key;
    }
    key = newKey();
    // A new key is returned only once it is stored; otherwise the next run would make another and
    // count as a different player.
    if (key.empty() || folder.empty() || !writePrivate(folder, "player", key + "\n")) {
        problem = "cannot keep the player's key in " + folder + "/player";
        return {};
    }
    return key;
}

// Makes two requests, the list and then the attempt, and stops at the first problem. The attempt
// is filled along the way, so it is complete only when the result is true.
bool startAttempt(const std::string& server, const std::string& key, const std::string& name,
                  int gameType, int level, Attempt& attempt, std::string& problem)
{
    httplib::Client client(server);
    if (!client.is_valid()) {
        problem = "not a contest server's address: " + server;
        return false;
    }
    client.set_connection_timeout(10);
    client.set_read_timeout(20);
    nlohmann::json today;
    if (!answerOf(client.Get("/api/challenges/today"), server, today, problem)) {
        return false;
    }
    // Must stay a named copy for as long as `wanted` is used, since that points into it.
    const nlohmann::json challenges = today.value("challenges", nlohmann::json::array());
    const nlohmann::json* wanted = nullptr;
    for (const nlohmann::json& each : challenges) {
        // The defaults stand for absent fields; level needs -1 because 0 is a real level.
        if (each.is_object() && each.value("type", 0) == gameType &&
            each.value("level", -1) == level) {
            wanted = &each;
        }
    }
    if (wanted == nullptr || !challengeOf(*wanted, attempt.challenge)) {
        problem = "the contest server has no challenge of that game type and level today";
        return false;
    }
    nlohmann::json request = {{"key", key}, {"challenge", std::to_string(attempt.challenge.id)}};
    if (!name.empty()) {
        request["name"] = name;  // bytes not UTF-8 go as U+FFFD, which the server refuses
    }
    // The replace handler is needed because dump throws by default on a string that is not UTF-8.
    const httplib::Result answer = client.Post(
        "/api/attempts", request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
        "application/json");
    nlohmann::json begun;
    if (!answerOf(answer, server, begun, problem)) {
        // 409: the name is another key's (a bad name's 422 says "the name ...").
        if (answer && answer->status == 409) {
            problem = "the contest server " + server + " refuses the name " + name + ": " +
                      reasonOf(begun, answer->status);
        }
        return false;
    }
    // An absent field reads as null here and fails these tests, so the conversions below meet the
    // types they expect.
    if (!begun["attempt"].is_string() || !begun["ranked"].is_boolean()) {
        problem = "the contest server's answer is not an attempt";
        return false;
    }
    attempt.id = begun["attempt"].get<std::string>();
    attempt.ranked = begun["ranked"].get<bool>();
    attempt.note = begun.value("note", "");
    attempt.name = name;
    return true;
}

// Replaces any attempt kept before. readAttempt depends on this order of lines; the name's line is
// left out when there is no name.
bool keepAttempt(const std::string& folder, const Attempt& attempt, std::string& problem)
{
    // The name is its line's rest, spaces and all (the server takes no
    // control character in a name).
    if (folder.empty() ||
        !writePrivate(folder, "daily",
                      "attempt " + attempt.id + "\nchallenge " +
                          std::to_string(attempt.challenge.id) + "\n" +
                          (attempt.name.empty() ? "" : "name " + attempt.name + "\n"))) {
        problem = "cannot keep the attempt in " + folder + "/daily";
        return false;
    }
    return true;
}

bool readAttempt(const std::string& folder, KeptAttempt& kept, std::string& problem)
{
    std::ifstream in(folder + "/daily");
    std::string attemptWord;
    std::string challengeWord;
    // Cleared first, so that a file without a name does not leave the caller's earlier one in
    // place.
    kept = {};
    if (!(in >> attemptWord >> kept.id >> challengeWord >> kept.challenge) ||
        attemptWord != "attempt" || challengeWord != "challenge" ||
        kept.id.find_first_not_of("0123456789") != std::string::npos) {
        problem = "no daily attempt kept in " + folder + "/daily: play one with orbshift --daily";
        return false;
    }
    std::string line;
    // The reads by word stop before the newline; without this call the next getline would return
    // an empty rest and the name would be missed.
    std::getline(in, line);  // the challenge's line's end
    if (std::getline(in, line) && line.rfind("name ", 0) == 0) {
        kept.name = line.substr(5);
    }
    return true;
}

}  // namespace daily
