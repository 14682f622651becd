#include "server/rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "codings/utf8.h"
#include "server/sha256.h"
#include "server/text.h"
#include "store/contest_code.h"
#include "verify/verify.h"

namespace server {

const std::size_t MaxReplayBytes = verify::LargestReplay;

namespace {

// What the name dialog's edit types: a character from U+0020 to U+00FF
// but U+007F (the stored name keeps one byte a character).
bool isNameCharacter(char32_t c) { return c >= 0x20 && c <= 0xFF && c != 0x7F; }

std::string codeReason(contest::Verdict verdict)
{
    switch (verdict) {
    case contest::Verdict::Valid: break;
    case contest::Verdict::Empty: return "the code is that of an empty table";
    case contest::Verdict::Malformed: return "the code is not twelve hexadecimal digits";
    case contest::Verdict::BadCheck: return "the code's check byte does not match";
    }
    return {};
}

bool isHexDigits(const std::string& text, std::size_t count)
{
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string upperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Whether the replay proves the entry's level and score; `reason` says why not.
bool replayProves(const ReplayFacts& facts, const Entry& entry, std::string& reason)
{
    if (!facts.valid) {
        reason = "the replay cannot be played: " + facts.reason;
        return false;
    }
    if (facts.level != entry.level) {
        reason = std::string("the replay is of level ") + LevelNames[facts.level % LevelCount] +
                 ", the code of level " + LevelNames[entry.level];
        return false;
    }
    if (!facts.ended) {
        reason = "the replay's game has not ended";
        return false;
    }
    if (!facts.entryName.empty() && facts.entryName != entry.name) {
        reason = "the replay's top-ten entry is under the name " + facts.entryName + ", not " +
                 entry.name;
        return false;
    }
    if (facts.score != entry.score) {
        reason = "the replay scores " + std::to_string(facts.score) + ", the code " +
                 std::to_string(entry.score);
        return false;
    }
    return true;
}

// The code given, or the one of the replay's result when none was.
std::string codeOf(const SubmissionInput& input, const ReplayFacts& facts)
{
    if (!input.code.empty() || !facts.valid) {
        return input.code;
    }
    char code[contest::CodeLength + 1];
    contest::encode(facts.level, facts.score, code);
    return code;
}

void takeReplayFacts(const ReplayFacts& facts, Entry& entry)
{
    entry.gameHash = facts.gameHash;
    entry.playTimeMs = facts.playTimeMs;
    entry.replayChallenge = facts.challengeId;
    entry.seed = facts.seed;
    entry.gameType = facts.gameType;
}

}  // namespace

bool isValidName(const std::string& name, std::string& reason)
{
    const auto points = codings::decodeUtf8(name);
    if (!points) {
        reason = "the name is not UTF-8 text";
        return false;
    }
    if (points->empty()) {
        reason = "the name is empty";
        return false;
    }
    if (points->size() > MaxNameLength) {
        reason = "the name is longer than 12 characters";
        return false;
    }
    if (!std::all_of(points->begin(), points->end(), isNameCharacter)) {
        reason = "the name has a character the game's name dialog does not take";
        return false;
    }
    return true;
}

const char* markOf(const Entry& entry)
{
    if (!entry.verified) {
        return MarkCodeOnly;
    }
    return entry.daily && entry.challenge.ranked ? MarkDaily : MarkReplayed;
}

std::optional<std::string> playerOfKey(const std::string& key)
{
    if (!isHexDigits(key, 32)) {
        return std::nullopt;
    }
    return hexDigest(sha256(lowerCase(key)));
}

Verdict judge(const SubmissionInput& input, const ReplayVerifier& verify)
{
    Verdict verdict;
    if (!isValidName(input.name, verdict.reason)) {
        return verdict;
    }
    Entry entry;
    if (!input.key.empty()) {
        const auto player = playerOfKey(input.key);
        if (!player) {
            verdict.reason = "the player's key is not 32 hexadecimal digits";
            return verdict;
        }
        entry.player = *player;
    }
    if (input.replay.size() > MaxReplayBytes) {
        verdict.reason = "the replay is longer than any game can be";
        return verdict;
    }
    if (input.code.empty() && input.replay.empty()) {
        verdict.reason = codeReason(contest::Verdict::Malformed);
        return verdict;
    }
    // A malformed code is refused before its replay costs a verification.
    if (!input.code.empty() && !isHexDigits(input.code, contest::CodeLength)) {
        verdict.reason = codeReason(contest::Verdict::Malformed);
        return verdict;
    }
    ReplayFacts facts;
    if (!input.replay.empty()) {
        facts = verify(input.replay);
        if (facts.unfinished) {
            verdict.kind = Verdict::Kind::Unavailable;
            verdict.reason = "the server could not verify the replay now; try again in a minute";
            return verdict;
        }
    }
    const std::string code = codeOf(input, facts);
    const contest::Decoded decoded = contest::decode(code.c_str());
    // A game that scored nothing has the code of an empty table: its
    // replay, sent without a code, still proves it (a daily game counts).
    const bool replayedNothing = input.code.empty() && facts.valid &&
                                 decoded.verdict == contest::Verdict::Empty;
    if (decoded.verdict != contest::Verdict::Valid && !replayedNothing) {
        verdict.reason = input.code.empty() && !facts.valid
                             ? "the replay cannot be played: " + facts.reason
                             : codeReason(decoded.verdict);
        return verdict;
    }
    entry.name = input.name;
    entry.code = upperCase(code);
    entry.level = replayedNothing ? facts.level : decoded.level;
    entry.score = replayedNothing ? 0 : decoded.score;
    if (!input.replay.empty()) {
        if (!replayProves(facts, entry, verdict.reason)) {
            return verdict;
        }
        entry.verified = true;
        entry.replay = input.replay;
        takeReplayFacts(facts, entry);
    }
    verdict.kind = Verdict::Kind::Accepted;
    verdict.entry = std::move(entry);
    return verdict;
}

std::optional<int> parseLevel(const std::string& text)
{
    for (int level = 0; level < LevelCount; ++level) {
        if (text == std::to_string(level) || upperCase(text) == upperCase(LevelNames[level])) {
            return level;
        }
    }
    return std::nullopt;
}

std::string replayDigest(const std::string& replay)
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char byte : replay) {
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace server
