/*
 * Keeps the replay files in step with the record and the top-ten tables. A file belongs to a game
 * or an entry by the bytes kept inside it, the record's game bytes or the level and the entry, and
 * its name says only where it stands. Top-ten files are handled in two steps: readLevelReplays
 * gathers a level's whole files in memory, then a LevelPlacing gives them to the table's entries
 * and renames them. settleSavedGameReplay and tidyTopTenReplays compare with loadedRecord and
 * topTenTables, so both need the record to have been read first.
 */
#include "store/replay_keeping.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/game_state.h"
#include "platform/api/replay_folder.h"
#include "store/replay.h"
#include "store/saved_state.h"

// Game bytes are copied and compared over record::GameSize in arrays of ResumedGameSize, so
// unequal sizes would run past an array or leave bytes unchecked.
static_assert(record::GameSize == ResumedGameSize, "a resumed game is the record's game");
static_assert(replay_format::EntrySize == TopTenEntrySize, "a kept entry is a table's entry");

namespace {

constexpr const char* SavedGameFile = "game.orbr";

// Places count from 0: level 0, place 3 and ".orbr" give "0-3.orbr".
std::string placeFile(int tableLevel, int place, const char* suffix)
{
    return std::to_string(tableLevel) + "-" + std::to_string(place) + suffix;
}

const BYTE* entryBytes(const TopTenTable& table, int place)
{
    return table.bytes + static_cast<std::size_t>(place) * TopTenEntrySize;
}

// All zero bytes stand for no game; saveProgress leaves them so when the player's game is over.
bool gameIsEmpty(const BYTE* game)
{
    return std::all_of(game, game + record::GameSize, [](BYTE b) { return b == 0; });
}

// Where a level's replays that no entry matches wait: L-N.unpaired, N below
// TopTenPlaces.
std::string unpairedFile(int tableLevel, int n) { return placeFile(tableLevel, n, ".unpaired"); }

// False both when nothing could be read and when the bytes are not a whole top-ten replay.
// readLevelReplays tells the two apart by file.bytes, which is filled in the second case.
bool readEntryReplay(const std::string& name, EntryReplay& file)
{
    if (!replay_folder::readFile(name.c_str(), file.bytes)) {
        return false;
    }
    Replay ignored;
    std::string problem;
    file.name = name;
    return replay_format::decode(file.bytes.data(), file.bytes.size(), ignored, file.kept,
                                 problem) &&
           file.kept.kind == replay_format::Kept::TopTenEntry;
}

// The level is compared too, because the same name and score can stand in the tables of two
// levels.
bool keptFor(const EntryReplay& file, int tableLevel, const BYTE* entry)
{
    return file.kept.level == tableLevel &&
           std::memcmp(file.kept.entry, entry, TopTenEntrySize) == 0;
}

// The entry of `after` that `before` did not hold.
std::optional<int> newPlace(const TopTenTable& before, const TopTenTable& after)
{
    // An old entry can match only one new one, so equal entries are counted and not just found.
    // With A, B, B before and A, B, B, B after, the last B finds no unmatched partner and place 3
    // is returned.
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

// Moves the level's files so that each entry of the table has its own at
// its place, by renames, so that a kill at any step leaves every file whole
// under some name: a file moves only to a name no other file needs, and a
// cycle is broken through an unpaired name. Files no entry matches are set
// aside as unpaired, and removed only with `dropUnpaired` once every entry
// has its file.
class LevelPlacing {
public:
    // Members are set up in the order they are declared, so `target` is sized from `files`, which
    // has already taken over the contents of `found`.
    LevelPlacing(int tableLevel, const TopTenTable& entries, std::vector<EntryReplay> found)
        : level(tableLevel), table(entries), files(std::move(found)), target(files.size())
    {
    }

    void place(bool dropUnpaired)
    {
        const bool allPaired = choose();
        // Files that no entry chose leave their places first, which frees those names for
        // moveToTargets. One already waiting as unpaired stays where it is.
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (target[i].empty() && atAPlace(files[i])) {
                setAside(i, true);
            }
        }
        moveToTargets();
        // Only files without a target go, so one whose move failed is kept under its old name. An
        // empty name means there is nothing in the folder to remove.
        if (dropUnpaired && allPaired) {
            for (std::size_t i = 0; i < files.size(); ++i) {
                if (target[i].empty() && !files[i].name.empty()) {
                    replay_folder::removeFile(files[i].name.c_str());
                }
            }
        }
    }

private:
    // Each entry's file, the one at its place first, else the newest; true
    // when every entry has one.
    bool choose()
    {
        bool allPaired = true;
        for (int place = 0; place < TopTenPlaces; ++place) {
            // A place without a score needs no file and does not count against allPaired: with
            // three scored entries, three matching files are enough.
            if (topTenScore(table, place) == 0) {
                continue;
            }
            const std::string name = placeFile(level, place, ".orbr");
            std::size_t chosen = files.size();
            // Runs from the back, so the last match in the list is taken first and an earlier one
            // replaces it only when it already has the place's name. If files 1 and 3 match, 3 is
            // chosen unless 1 is at the place. The test for an empty target keeps one file from
            // serving two equal entries.
            for (std::size_t i = files.size(); i-- > 0;) {
                if (target[i].empty() && keptFor(files[i], level, entryBytes(table, place)) &&
                    (chosen == files.size() || files[i].name == name)) {
                    chosen = i;
                }
            }
            if (chosen == files.size()) {
                allPaired = false;
            } else {
                target[chosen] = name;
            }
        }
        return allPaired;
    }

    // A file not in the folder yet has an empty name and fails the length test, which also keeps
    // the subtraction of sizes from wrapping around.
    static bool atAPlace(const EntryReplay& file)
    {
        constexpr std::string_view Suffix = ".orbr";
        return file.name.size() > Suffix.size() &&
               file.name.compare(file.name.size() - Suffix.size(), Suffix.size(), Suffix) == 0;
    }

    // Looks only at the names in memory, which moveTo updates after each move that worked. Damaged
    // files are not in the list, so setAside reads the folder as well.
    bool nameTaken(const std::string& name) const
    {
        return std::any_of(files.begin(), files.end(),
                           [&](const EntryReplay& file) { return file.name == name; });
    }

    // To a free unpaired name (one a damaged file holds is not free); without
    // one, ten wait already and the file goes when `mayRemove`.
    void setAside(std::size_t i, bool mayRemove)
    {
        std::vector<BYTE> held;
        for (int n = 0; n < TopTenPlaces; ++n) {
            const std::string name = unpairedFile(level, n);
            if (!nameTaken(name) && !replay_folder::readFile(name.c_str(), held)) {
                moveTo(i, name);
                return;
            }
        }
        // When removal is not allowed the name stays unchanged, which tells moveToTargets that the
        // cycle could not be broken.
        if (mayRemove) {
            replay_folder::removeFile(files[i].name.c_str());
            files[i].name.clear();
        }
    }

    // A file without a name is written from its bytes, any other is renamed. On failure the name
    // stays as it was, and callers compare names to learn whether the move worked.
    void moveTo(std::size_t i, const std::string& name)
    {
        const bool moved = files[i].name.empty()
                               ? replay_folder::writeFile(name.c_str(), files[i].bytes)
                               : replay_folder::renameFile(files[i].name.c_str(), name.c_str());
        if (moved) {
            files[i].name = name;
        }
    }

    void moveToTargets()
    {
        // Repeats passes because one move can free the name another file waits for. When a new
        // entry takes place 0 from files at 0 and 1, the first pass moves 1 to 2, and the second
        // moves 0 to 1 and then writes the new file at 0.
        for (bool moving = true; moving;) {
            moving = false;
            std::size_t blocked = files.size();
            for (std::size_t i = 0; i < files.size(); ++i) {
                if (target[i].empty() || files[i].name == target[i]) {
                    continue;
                }
                if (nameTaken(target[i])) {
                    blocked = i;
                    continue;
                }
                const std::string before = files[i].name;
                moveTo(i, target[i]);
                // A failed move does not count, otherwise a file that cannot be renamed would keep
                // the loop going for ever.
                moving = moving || files[i].name != before;
            }
            if (!moving && blocked < files.size()) {
                // A cycle: the file in the way waits under an unpaired name.
                const auto inTheWay =
                    std::find_if(files.begin(), files.end(), [&](const EntryReplay& file) {
                        return file.name == target[blocked];
                    });
                // The search above must succeed: nothing moved in this pass, so the name found
                // taken is still taken. The name is copied because setAside changes it.
                const std::string before = inTheWay->name;
                setAside(static_cast<std::size_t>(inTheWay - files.begin()), false);
                moving = inTheWay->name != before;
            }
        }
    }

    int level;
    const TopTenTable& table;
    std::vector<EntryReplay> files;
    std::vector<std::string> target;  // each file's place, empty: none
};

}  // namespace

Replay savedGameReplay()
{
    std::vector<BYTE> bytes;
    Replay kept;
    replay_format::Kept what;
    std::string problem;
    // The comparison of game bytes is needed even for a whole file, since a replay of another game
    // decodes just as well.
    if (!replay_folder::readFile(SavedGameFile, bytes) ||
        !replay_format::decode(bytes.data(), bytes.size(), kept, what, problem) ||
        what.kind != replay_format::Kept::GameInProgress ||
        std::memcmp(what.game, loadedRecord, record::GameSize) != 0) {
        return {};
    }
    return kept;
}

void keepSavedGameReplay(const BYTE* record, const std::function<bool()>& write)
{
    // Without a replay the old file is removed after the save. A record that holds a game while
    // none is in progress takes neither branch, so its file stays.
    const bool noReplay = gameIsEmpty(record) || (gameInProgress && currentReplay.segments.empty());
    if (!noReplay && gameInProgress) {
        replay_format::Kept kept;
        kept.kind = replay_format::Kept::GameInProgress;
        std::memcpy(kept.game, record, record::GameSize);
        // Handed over before write() runs, so that a save cut short leaves a pending file for
        // settleSavedGameReplay to judge.
        replay_folder::writeWithStore(SavedGameFile, replay_format::encode(currentReplay, kept));
    }
    // write() must stay the first operand: the other way round, the record would not be saved
    // whenever there is a replay. The old file goes only after a successful write.
    if (write() && noReplay) {
        replay_folder::removeFile(SavedGameFile);
    }
}

void settleSavedGameReplay()
{
    std::vector<BYTE> bytes;
    if (!replay_folder::readPending(SavedGameFile, bytes)) {
        return;
    }
    Replay ignored;
    replay_format::Kept what;
    std::string problem;
    // Equal game bytes show that the record was written with this replay; otherwise the stored
    // record is still of another state and the pending file must not replace its replay.
    replay_folder::settlePending(
        SavedGameFile, replay_format::decode(bytes.data(), bytes.size(), ignored, what, problem) &&
                           what.kind == replay_format::Kept::GameInProgress &&
                           std::memcmp(what.game, loadedRecord, record::GameSize) == 0);
}

void insertTopTenEntryWithReplay(HWND dialog)
{
    const int tableLevel = level < TopTenLevels ? level : TopTenLevels - 1;
    // A copy, because insertTopTenEntry changes the table in place; a reference would compare the
    // table with itself and find no new entry.
    const TopTenTable before = topTenTables[tableLevel];
    insertTopTenEntry(dialog);
    const TopTenTable& after = topTenTables[tableLevel];
    std::vector<EntryReplay> files = readLevelReplays(tableLevel);
    const std::optional<int> added = newPlace(before, after);
    // Without a recorded game the new entry stays without a file, but the other files still move
    // to their new places.
    if (added && !currentReplay.segments.empty()) {
        // Its name stays empty, so moveTo writes it instead of renaming. Added last, it is
        // preferred to an unpaired file with the same entry.
        EntryReplay made;
        made.kept.kind = replay_format::Kept::TopTenEntry;
        made.kept.level = static_cast<BYTE>(tableLevel);
        std::memcpy(made.kept.entry, entryBytes(after, *added), TopTenEntrySize);
        made.bytes = replay_format::encode(currentReplay, made.kept);
        files.push_back(std::move(made));
    }
    // The table on disk is still the one before: nothing goes until a start
    // has read the new one.
    LevelPlacing(tableLevel, after, std::move(files)).place(false);
}

std::vector<EntryReplay> readLevelReplays(int tableLevel)
{
    std::vector<EntryReplay> files;
    for (int n = 0; n < TopTenPlaces; ++n) {
        EntryReplay file;
        const std::string name = placeFile(tableLevel, n, ".orbr");
        if (readEntryReplay(name, file)) {
            // Bytes were read but are no top-ten replay: the name is freed for a whole file. A
            // damaged unpaired file is left alone.
            files.push_back(std::move(file));
        } else if (!file.bytes.empty()) {
            replay_folder::renameFile(name.c_str(), placeFile(tableLevel, n, ".damaged").c_str());
        }
        EntryReplay unpaired;
        if (readEntryReplay(unpairedFile(tableLevel, n), unpaired)) {
            files.push_back(std::move(unpaired));
        }
    }
    return files;
}

void placeTopTenReplays(int tableLevel, const TopTenTable& table, std::vector<EntryReplay> more)
{
    std::vector<EntryReplay> files = std::move(more);
    std::vector<EntryReplay> held = readLevelReplays(tableLevel);
    // The folder's own files last: the newest wins where no file is at the
    // entry's place yet.
    files.insert(files.end(), std::make_move_iterator(held.begin()),
                 std::make_move_iterator(held.end()));
    LevelPlacing(tableLevel, table, std::move(files)).place(false);
}

bool replayAtPlace(int tableLevel, const TopTenTable& table, int place)
{
    EntryReplay file;
    return readEntryReplay(placeFile(tableLevel, place, ".orbr"), file) &&
           keptFor(file, tableLevel, entryBytes(table, place));
}

void tidyTopTenReplays()
{
    for (int tableLevel = 0; tableLevel < TopTenLevels; ++tableLevel) {
        // Needs the tables already filled from the record: with no scores in them, allPaired would
        // stay true and the level's files would be removed.
        LevelPlacing(tableLevel, topTenTables[tableLevel], readLevelReplays(tableLevel))
            .place(true);
    }
}

void keepChallengeReplay()
{
    // A challenge id of 0 means the game belongs to no challenge.
    if (currentReplay.challenge.id != 0 && !currentReplay.segments.empty()) {
        replay_folder::writeFile(ChallengeReplayName,
                                 replay_format::encode(currentReplay, replay_format::Kept()));
    }
}
