/*
 * Decides whether a submission is accepted, and turns level text and replay bytes into the forms
 * used elsewhere. The function judge checks the name, decodes the code into a level and score, and
 * only then has a replay verified and compared with them. The first check that fails writes the
 * reason and ends the judging.
 */
#include "server/rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "codings/utf8.h"
#include "server/text.h"
#include "store/contest_code.h"
#include "verify/verify.h"

namespace server {

const std::size_t MaxReplayBytes = verify::LargestReplay;

namespace {

// What the name dialog's edit types: a character from U+0020 to U+00FF
// but U+007F (the stored name keeps one byte a character).
bool isNameCharacter(char32_t c) { return c >= 0x20 && c <= 0xFF && c != 0x7F; }

// Valid falls out of the switch to an empty reason.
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

std::string upperCase(std::string text)
{
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF.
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
        // The remainder keeps the index within LevelNames whatever level the replay reports.
        reason = std::string("the replay is of level ") + LevelNames[facts.level % LevelCount] +
                 ", the code of level " + LevelNames[entry.level];
        return false;
    }
    if (!facts.ended) {
        reason = "the replay's game has not ended";
        return false;
    }
    // The scores must be equal: a replay that scores more than the code is refused too.
    if (facts.score != entry.score) {
        reason = "the replay scores " + std::to_string(facts.score) + ", the code " +
                 std::to_string(entry.score);
        return false;
    }
    return true;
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
    // Counts code points, not bytes: twelve two-byte characters make 24 bytes and still pass.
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

Verdict judge(const SubmissionInput& input, const ReplayVerifier& verify)
{
    // Starts as Refused, so each early return below needs to set only the reason.
    Verdict verdict;
    if (!isValidName(input.name, verdict.reason)) {
        return verdict;
    }
    const contest::Decoded decoded = contest::decode(input.code.c_str());
    if (decoded.verdict != contest::Verdict::Valid) {
        verdict.reason = codeReason(decoded.verdict);
        return verdict;
    }
    Entry entry;
    entry.name = input.name;
    entry.code = upperCase(input.code);
    entry.level = decoded.level;
    entry.score = decoded.score;
    if (!input.replay.empty()) {
        // Checked before `verify` is called, so an overlong replay is never played.
        if (input.replay.size() > MaxReplayBytes) {
            verdict.reason = "the replay is longer than any game can be";
            return verdict;
        }
        if (!replayProves(verify(input.replay), entry, verdict.reason)) {
            return verdict;
        }
        // Reached only with a replay that proved the entry; without one the entry is accepted
        // unverified. The address is left empty here.
        entry.verified = true;
        entry.replay = input.replay;
    }
    verdict.kind = Verdict::Kind::Accepted;
    verdict.entry = std::move(entry);
    return verdict;
}

std::optional<int> parseLevel(const std::string& text)
{
    for (int level = 0; level < LevelCount; ++level) {
        // Numbers must match exactly: "1" is level 1, but "01" is no level.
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
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed,
        // giving a different digest there.
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
    }
    // Sixteen digits, padded with zeros, and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace server
