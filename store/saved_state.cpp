#include "store/saved_state.h"

#include <cstring>
#include <cwchar>

#include "game/game_state.h"
#include "platform/api/registry.h"
#include "store/top_ten.h"

BYTE loadedRecord[record::Size];

void resetStoreGlobals()
{
    std::memset(loadedRecord, 0, sizeof loadedRecord);
    std::memset(topTenTables, 0, sizeof topTenTables);
    std::memset(contestCodeText, 0, sizeof contestCodeText);
}

namespace {

constexpr const WCHAR* StoreKeyClass = L"Binary";

}  // namespace

HKEY openStoreKey(DWORD& disposition)
{
    HKEY key = nullptr;
    disposition = 0;
    WCHAR keyClass[8];
    std::wcscpy(keyClass, StoreKeyClass);
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, record::StoreKey, 0, keyClass,
                        REG_OPTION_NON_VOLATILE, 0, nullptr, &key, &disposition) != ERROR_SUCCESS) {
        return nullptr;
    }
    return key;
}

namespace {

void setDefaultOptions()
{
    gameType = 1;
    level = 0;
    soundOn = 1;
    autorun = 0;
    clearTopTenTables();
}

void takeOptions(const BYTE* from)
{
    gameType = settledGameType(from[record::GameType]);
    level = settledLevel(from[record::Level]);
    soundOn = from[record::Sound] != 0 ? 1 : 0;
    autorun = from[record::Autorun] != 0 ? 1 : 0;
    readTopTenTables(from + record::Tables);
}

}  // namespace

BYTE settledGameType(BYTE type)
{
    if (type < 1) {
        return 1;
    }
    return type > 4 ? 4 : type;
}

BYTE settledLevel(BYTE value) { return value > 2 ? 2 : value; }

void loadState()
{
    DWORD disposition = 0;
    HKEY key = openStoreKey(disposition);
    if (key == nullptr || disposition != REG_OPENED_EXISTING_KEY) {
        // A new key, or none at all: the game starts with the defaults.
        setDefaultOptions();
    } else {
        DWORD size = record::Size;
        DWORD type = 0;
        BYTE read[record::Size] = {};
        if (RegQueryValueExW(key, record::StoreValue, nullptr, &type, read, &size) ==
            ERROR_SUCCESS) {
            std::memcpy(loadedRecord, read, record::Size);
            takeOptions(loadedRecord);
        } else {
            // The key holds no readable value: keep that value untouched
            // until the next save, and play with the defaults meanwhile.
            setDefaultOptions();
        }
    }
    if (key != nullptr) {
        RegCloseKey(key);
    }
}
