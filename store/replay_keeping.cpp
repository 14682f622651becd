#include "store/replay_keeping.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "platform/api/replay_folder.h"
#include "store/replay.h"
#include "store/saved_state.h"

static_assert(record::GameSize == ResumedGameSize, "a resumed game is the record's game");
static_assert(replay_format::EntrySize == TopTenEntrySize, "a kept entry is a table's entry");

namespace {

constexpr const char* SavedGameFile = "game.orbr";

std::string placeFile(int tableLevel, int place, const char* suffix)
{
    return std::to_string(tableLevel) + "-" + std::to_string(place) + suffix;
}

const BYTE* entryBytes(const TopTenTable& table, int place)
{
    return table.bytes + static_cast<std::size_t>(place) * TopTenEntrySize;
}

bool gameIsEmpty(const BYTE* game)
{
    return std::all_of(game, game + record::GameSize, [](BYTE b) { return b == 0; });
}

// A top-ten file as read: its bytes, the entry it was kept for, and the
// place it was read from (none for a file not yet written).
struct EntryReplay {
    std::vector<BYTE> bytes;
    replay_format::Kept kept;
    int place = -1;
};

// The place's file, when it is whole; a damaged one is set aside.
bool readPlaceReplay(int tableLevel, int place, EntryReplay& file)
{
    const std::string name = placeFile(tableLevel, place, ".orbr");
    if (!replay_folder::readFile(name.c_str(), file.bytes)) {
        return false;
    }
    Replay ignored;
    std::string problem;
    if (replay_format::decode(file.bytes.data(), file.bytes.size(), ignored, file.kept, problem) &&
        file.kept.kind == replay_format::Kept::TopTenEntry) {
        return true;
    }
    replay_folder::renameFile(name.c_str(), placeFile(tableLevel, place, ".damaged").c_str());
    return false;
}

bool keptFor(const EntryReplay& file, int tableLevel, const BYTE* entry)
{
    return file.kept.level == tableLevel &&
           std::memcmp(file.kept.entry, entry, TopTenEntrySize) == 0;
}

// The level's files that are whole.
std::vector<EntryReplay> readLevelReplays(int tableLevel)
{
    std::vector<EntryReplay> files;
    for (int place = 0; place < TopTenPlaces; ++place) {
        EntryReplay file;
        if (readPlaceReplay(tableLevel, place, file)) {
            file.place = place;
            files.push_back(std::move(file));
        }
    }
    return files;
}

// The entry of `after` that `before` did not hold.
std::optional<int> newPlace(const TopTenTable& before, const TopTenTable& after)
{
    std::array<bool, TopTenPlaces> matched = {};
    for (int place = 0; place < TopTenPlaces; ++place) {
        bool found = false;
        for (int old = 0; old < TopTenPlaces && !found; ++old) {
            found = !matched[old] && std::memcmp(entryBytes(before, old), entryBytes(after, place),
                                                 TopTenEntrySize) == 0;
            if (found) {
                matched[old] = true;
            }
        }
        if (!found) {
            return place;
        }
    }
    return std::nullopt;
}

}  // namespace

Replay savedGameReplay()
{
    std::vector<BYTE> bytes;
    Replay kept;
    replay_format::Kept what;
    std::string problem;
    if (!replay_folder::readFile(SavedGameFile, bytes) ||
        !replay_format::decode(bytes.data(), bytes.size(), kept, what, problem) ||
        what.kind != replay_format::Kept::GameInProgress ||
        std::memcmp(what.game, loadedRecord, record::GameSize) != 0) {
        return {};
    }
    return kept;
}

void keepSavedGameReplay(const BYTE* record)
{
    if (gameIsEmpty(record) || (gameInProgress && currentReplay.segments.empty())) {
        replay_folder::removeFile(SavedGameFile);
    } else if (gameInProgress) {
        replay_format::Kept kept;
        kept.kind = replay_format::Kept::GameInProgress;
        std::memcpy(kept.game, record, record::GameSize);
        replay_folder::writeFile(SavedGameFile, replay_format::encode(currentReplay, kept));
    }
}

void insertTopTenEntryWithReplay(HWND dialog)
{
    const int tableLevel = level < TopTenLevels ? level : TopTenLevels - 1;
    const TopTenTable before = topTenTables[tableLevel];
    insertTopTenEntry(dialog);
    const TopTenTable& after = topTenTables[tableLevel];
    std::vector<EntryReplay> files = readLevelReplays(tableLevel);
    const std::optional<int> added = newPlace(before, after);
    if (added && !currentReplay.segments.empty()) {
        EntryReplay made;
        made.kept.kind = replay_format::Kept::TopTenEntry;
        made.kept.level = static_cast<BYTE>(tableLevel);
        std::memcpy(made.kept.entry, entryBytes(after, *added), TopTenEntrySize);
        made.bytes = replay_format::encode(currentReplay, made.kept);
        files.push_back(std::move(made));
    }
    std::vector<bool> used(files.size(), false);
    for (int place = 0; place < TopTenPlaces; ++place) {
        const std::string name = placeFile(tableLevel, place, ".orbr");
        const BYTE* entry = entryBytes(after, place);
        std::size_t chosen = files.size();
        for (std::size_t i = files.size(); i-- > 0 && topTenScore(after, place) != 0;) {
            if (!used[i] && keptFor(files[i], tableLevel, entry)) {
                chosen = i;  // the newest file wins: the new entry's before an equal old one
                break;
            }
        }
        if (chosen == files.size()) {
            replay_folder::removeFile(name.c_str());
            continue;
        }
        used[chosen] = true;
        if (files[chosen].place != place) {
            replay_folder::writeFile(name.c_str(), files[chosen].bytes);
        }
    }
}

void tidyTopTenReplays()
{
    for (int tableLevel = 0; tableLevel < TopTenLevels; ++tableLevel) {
        const TopTenTable& table = topTenTables[tableLevel];
        for (int place = 0; place < TopTenPlaces; ++place) {
            EntryReplay file;
            if (readPlaceReplay(tableLevel, place, file) &&
                (topTenScore(table, place) == 0 ||
                 !keptFor(file, tableLevel, entryBytes(table, place)))) {
                replay_folder::removeFile(placeFile(tableLevel, place, ".orbr").c_str());
            }
        }
    }
}
