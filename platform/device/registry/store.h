// The registry's keys and values in memory: a tree under the three
// predefined roots. Names keep the case they were given and compare without
// regard to case, as on the device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/api/types.h"

namespace device::registry {

struct Value {
    std::wstring name;  // empty for the key's default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

using KeyId = std::uint64_t;

struct Key {
    std::wstring name;
    KeyId parent = 0;                      // 0 for a root
    std::map<std::wstring, Value> values;  // by folded name
};

// Keys by id. Ids are never reused, so a handle on a deleted key stays dead
// even when a key of the same name is made again.
struct Store {
    std::map<KeyId, Key> keys;
    std::map<std::pair<KeyId, std::wstring>, KeyId> children;  // (parent, folded name) -> child
    KeyId nextId = 1;
};

// The roots, present in every store and never deleted.
constexpr KeyId RootClasses = 1;
constexpr KeyId RootUser = 2;
constexpr KeyId RootMachine = 3;
constexpr KeyId RootCount = 3;

// Bounds that hold for every store, in memory and in the file.
constexpr std::size_t MaxNameLength = 255;
constexpr std::size_t MaxKeyDepth = 64;  // components below a root
constexpr std::size_t MaxValueSize = std::size_t{1} << 20;
constexpr char32_t MaxCharacter = 0x10FFFF;

Store emptyStore();

// Folds ASCII and Latin-1 letters to lower case, without the C locale's
// help, so that the comparison is the same on every machine.
std::wstring foldCase(std::wstring_view name);

// A key name: 1..MaxNameLength characters in 1..MaxCharacter, no backslash.
bool validKeyName(std::wstring_view name);
// A value name: 0..MaxNameLength characters in 1..MaxCharacter.
bool validValueName(std::wstring_view name);
// Splits "a\b\c" into its key names; false when one of them is not valid
// or there are more than MaxKeyDepth of them. An empty path has none.
bool splitPath(std::wstring_view path, std::vector<std::wstring>& names);

std::size_t depthOf(const Store& store, KeyId key);
// The child key of that name, or 0.
KeyId findChild(const Store& store, KeyId parent, std::wstring_view name);
KeyId addKey(Store& store, KeyId parent, std::wstring name);
// Removes the key with everything below it.
void removeKey(Store& store, KeyId key);

}  // namespace device::registry
