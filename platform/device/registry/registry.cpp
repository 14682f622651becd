// The registry functions over one store, kept in a file of the store folder.
#include "platform/api/registry.h"

#include <cstring>
#include <set>
#include <utility>

#include "platform/api/warning.h"
#include "platform/device/registry/store.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/registry/store_file.h"
#include "platform/device/system/system.h"

namespace device {

namespace {

using registry::KeyId;
using registry::Store;

enum class Backing {
    Memory,    // no usable file: changes last for the run
    File,      // this process owns the folder: every change is written
    ReadOnly,  // another process owns the folder: no change is allowed
};

// Key handles are small even numbers, apart from the predefined roots.
constexpr std::uintptr_t FirstHandle = 0x100;
constexpr std::uintptr_t HandleStep = 4;
constexpr std::uintptr_t LastHandle = 0x7FFFFFFC;

struct Registry {
    Store store = registry::emptyStore();
    std::string file;    // the store file, links followed
    std::string folder;  // the folder it was opened in
    Backing backing = Backing::Memory;
    std::map<std::uintptr_t, KeyId> handles;
    std::uintptr_t nextHandle = FirstHandle;
    bool lastGoodNamed = false;  // its last good copy could not be written
    // Values a query could not return whole (its buffer was too short):
    // replacing one keeps the store as it was aside.
    std::set<std::pair<KeyId, std::wstring>> cutShort;
    std::wstring playerNotice;  // what the player must be told of the store
};
Registry current;

const std::string InMemory = "settings are kept in memory for this run and will not be saved";

// The root a predefined handle names, or 0.
KeyId predefinedRoot(HKEY key)
{
    auto value = reinterpret_cast<std::uintptr_t>(key);
    auto first = reinterpret_cast<std::uintptr_t>(HKEY_CLASSES_ROOT);
    bool predefined = value >= first && value - first < registry::RootCount;
    return predefined ? registry::RootClasses + (value - first) : 0;
}

// The key a handle names, or 0 (unknown handle, or its key was deleted).
KeyId resolve(HKEY key)
{
    if (KeyId root = predefinedRoot(key)) {
        return root;
    }
    auto handle = current.handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (handle == current.handles.end() || current.store.keys.count(handle->second) == 0) {
        return 0;
    }
    return handle->second;
}

HKEY openHandle(KeyId key)
{
    std::uintptr_t value = current.nextHandle;
    while (current.handles.count(value) != 0) {
        value = value == LastHandle ? FirstHandle : value + HandleStep;
    }
    current.nextHandle = value == LastHandle ? FirstHandle : value + HandleStep;
    current.handles[value] = key;
    return reinterpret_cast<HKEY>(value);
}

// Follows the names from `at` as far as keys exist; returns how many did.
std::size_t walk(const Store& store, KeyId& at, const std::vector<std::wstring>& names)
{
    std::size_t found = 0;
    for (; found < names.size(); ++found) {
        KeyId child = registry::findChild(store, at, names[found]);
        if (child == 0) {
            break;
        }
        at = child;
    }
    return found;
}

// Writes the store and its last good copy; a copy that cannot be written is
// named once a run.
registry::WriteResult writeStore(const Store& store)
{
    bool copied = false;
    registry::WriteResult written = registry::replaceStore(current.file, store, copied);
    if (!copied && written != registry::WriteResult::Failed && !current.lastGoodNamed) {
        current.lastGoodNamed = true;
        warning::line("cannot write " + registry::lastGoodPath(current.file) +
                      ": a damaged store cannot be mended from it");
    }
    return written;
}

// Makes `changed` the store, writing it first when this process owns a
// file: its last good copy first, then the file itself.
LONG commit(Store changed)
{
    if (current.backing == Backing::ReadOnly) {
        return ERROR_ACCESS_DENIED;
    }
    if (current.backing == Backing::File) {
        registry::WriteResult written = writeStore(changed);
        if (written != registry::WriteResult::Written) {
            warning::line("cannot write " + current.file + ": the change " +
                          (written == registry::WriteResult::Failed
                               ? "is not saved"
                               : "may not survive a power loss"));
        }
        if (written == registry::WriteResult::Failed) {
            return ERROR_WRITE_FAULT;
        }
        current.store = std::move(changed);
        return written == registry::WriteResult::Written ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
    }
    current.store = std::move(changed);
    return ERROR_SUCCESS;
}

// The key's path below its root and the value's name, for messages.
std::string valuePath(KeyId key, const std::wstring& valueName)
{
    std::wstring path = valueName;
    for (KeyId at = key; at > registry::RootCount; at = current.store.keys.at(at).parent) {
        path = current.store.keys.at(at).name + L"\\" + path;
    }
    std::string printable;
    for (wchar_t c : path) {
        printable += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    return printable;
}

// Before a value that a query could not return whole is replaced: the store
// as it is, written beside the file, with one line saying where.
void keepCutShortValue(KeyId key, const std::wstring& foldedName)
{
    if (current.cutShort.erase({key, foldedName}) == 0 || current.backing != Backing::File) {
        return;
    }
    const auto& values = current.store.keys.at(key).values;
    auto value = values.find(foldedName);
    if (value == values.end()) {
        return;
    }
    std::string what = valuePath(key, value->second.name) + " (" +
                       std::to_string(value->second.data.size()) + " bytes)";
    std::string keptIn;
    if (registry::keepAside(current.file, current.store, keptIn)) {
        warning::line(
            what + " was replaced after a read too short for it; the store as it was is kept in " +
            keptIn);
    } else {
        warning::line(what +
                      " was replaced after a read too short for it and cannot be kept beside " +
                      current.file);
    }
}

bool parsePath(LPCWSTR path, std::vector<std::wstring>& names)
{
    return registry::splitPath(path != nullptr ? path : L"", names);
}

// The last good copy of the file in its place in memory; an empty store
// when the copy is not whole either.
bool takeLastGood(const std::string& file)
{
    std::string ignored;
    Store kept;
    bool whole = registry::readStoreFile(registry::lastGoodPath(file), kept, ignored) ==
                 registry::ReadResult::Read;
    current.store = whole ? std::move(kept) : registry::emptyStore();
    return whole;
}

// A path as a message box shows it: ASCII, and its middle left out when it
// would not fit on a line.
std::wstring shownPath(const std::string& path)
{
    constexpr std::size_t Head = 8;
    constexpr std::size_t Tail = 16;
    constexpr std::wstring_view Gap = L"...";
    std::wstring shown;
    for (char c : path) {
        shown += c >= 0x20 && c < 0x7F ? static_cast<wchar_t>(c) : L'?';
    }
    if (shown.size() > Head + Gap.size() + Tail) {
        shown = shown.substr(0, Head) + std::wstring(Gap) + shown.substr(shown.size() - Tail);
    }
    return shown;
}

std::wstring fileName(const std::string& path)
{
    return shownPath(path.substr(path.rfind('/') + 1));
}

// The run keeps its settings in memory: one line on standard error, and the
// player told in the window, with the folder that takes nothing.
void keepInMemory(const std::string& line, const std::string& folder)
{
    warning::line(line + "; " + InMemory);
    if (!current.playerNotice.empty()) {
        current.playerNotice += L' ';
    }
    current.playerNotice +=
        folder.empty() ? std::wstring(L"Your progress cannot be saved: no folder for it is known.")
                       : L"Your progress cannot be saved in the folder " + shownPath(folder) + L".";
    current.playerNotice += L" Nothing of this run will be kept.";
}

// What the player is told when the damaged file cost something: the
// settings it held, or the saving of this run.
std::wstring damageNotice(bool recovered, bool saving, const std::string& setTo)
{
    std::wstring notice =
        recovered ? L"Your saved progress was damaged; its last good copy is used."
                  : L"Your saved progress could not be read and no good copy of it was kept: "
                    L"the game starts afresh.";
    if (!saving) {
        return notice + L" Nothing of this run can be saved, as the damaged file cannot be "
                        L"copied aside.";
    }
    return recovered ? std::wstring()
                     : notice + L" The damaged file is kept as " + fileName(setTo) + L".";
}

// The owner's answer to a damaged store file: a copy of it set aside, so
// that the file the start then writes in its place (the last good copy, or
// an empty store) loses nothing; false when it cannot be set aside and the
// run must keep its settings in memory.
bool setDamagedAside(const std::string& file, const std::string& problem, bool recovered)
{
    std::string setTo;
    std::string setProblem;
    if (!registry::setAside(file, setTo, setProblem)) {
        warning::line(file + " is damaged (" + problem + ") and cannot be copied aside (" +
                      setProblem + "); " + InMemory);
        current.playerNotice = damageNotice(recovered, false, setTo);
        return false;
    }
    warning::line(file + " is damaged (" + problem + "); copied it to " + setTo +
                  (recovered ? " and used its last good copy " + registry::lastGoodPath(file)
                             : " and started with empty settings"));
    current.playerNotice = damageNotice(recovered, true, setTo);
    return true;
}

// A later program's store is left as it is: this run plays in memory, from
// the last good copy when that is one of this program's.
void leaveLaterStore(const std::string& file, const std::string& version)
{
    warning::line(file + " was written by a later version of the program (format version " +
                  version + "); it is left as it is and " + InMemory);
    current.playerNotice =
        L"Your saved progress was written by a newer version of Orbshift (store format " +
        std::wstring(version.begin(), version.end()) +
        L"). This version leaves it as it is and cannot save anything of this run.";
}

// No store file, and its last good copy is not whole: a damaged copy is set
// aside before the start replaces it, a later program's is left as it is.
bool loadWithoutFile(const std::string& copy)
{
    Store ignored;
    std::string problem;
    switch (registry::readStoreFile(copy, ignored, problem)) {
    case registry::ReadResult::Damaged: return setDamagedAside(copy, problem, false);
    case registry::ReadResult::Later: leaveLaterStore(copy, problem); return false;
    default: return true;
    }
}

// Reads the store file into the store, or its last good copy when the file
// is not whole; false when the run must keep its settings in memory.
bool loadFile(const std::string& folder, const std::string& file, bool owner)
{
    std::string problem;
    registry::ReadResult read = registry::readStoreFile(file, current.store, problem);
    if (read == registry::ReadResult::Unreadable) {
        keepInMemory("cannot read " + file + " (" + problem + ")", folder);
        return false;
    }
    bool recovered = read != registry::ReadResult::Read && takeLastGood(file);
    if (!owner) {
        return true;  // the owner of the folder deals with the file
    }
    switch (read) {
    case registry::ReadResult::Damaged: return setDamagedAside(file, problem, recovered);
    case registry::ReadResult::Later: leaveLaterStore(file, problem); return false;
    case registry::ReadResult::Missing:
        if (recovered) {
            warning::line(file + " is missing; used its last good copy " +
                          registry::lastGoodPath(file));
            return true;
        }
        return loadWithoutFile(registry::lastGoodPath(file));
    default: return true;
    }
}

// A link to a folder that does not exist cannot be followed by a write.
bool reachable(const std::string& folder, const std::string& file)
{
    std::string link = registry::storePath(folder);
    std::string target = file.substr(0, file.rfind('/'));
    if (file == link || target.empty() || system::exists(target)) {
        return true;
    }
    keepInMemory(link + " is a link to " + file + ", in a folder that does not exist", folder);
    return false;
}

}  // namespace

void openStore(const std::string& folder)
{
    closeStore();
    std::string problem;
    if (folder.empty()) {
        keepInMemory("no folder for the settings (set ORBSHIFT_HOME or HOME, or use --home)",
                     folder);
        return;
    }
    if (!system::makeFolders(folder, problem)) {
        keepInMemory("cannot make the settings folder " + problem, folder);
        return;
    }
    std::string file = system::resolveLinks(registry::storePath(folder));
    system::LockState lock = system::claimStoreLock(folder, problem);
    if (lock == system::LockState::Unavailable) {
        keepInMemory("cannot use the settings folder " + folder + " (" + problem + ")", folder);
        // What can be read, quietly.
        if (registry::readStoreFile(file, current.store, problem) != registry::ReadResult::Read) {
            takeLastGood(file);
        }
        return;
    }
    bool owner = lock == system::LockState::Owner;
    if (!reachable(folder, file) || !loadFile(folder, file, owner)) {
        return;
    }
    current.file = file;
    current.folder = folder;
    current.backing = owner ? Backing::File : Backing::ReadOnly;
    if (!owner) {
        return;
    }
    registry::removeLeftovers(file);
    // The store and its last good copy from the first start on; a folder
    // that takes no write is found before the first game.
    if (writeStore(current.store) == registry::WriteResult::Failed) {
        keepInMemory("cannot write " + file, folder);
        current.file.clear();
        current.backing = Backing::Memory;
    }
}

void closeStore() { current = Registry{}; }

std::string storeFolder(bool toWrite)
{
    const bool usable =
        current.backing == Backing::File || (current.backing == Backing::ReadOnly && !toWrite);
    return usable ? current.folder : std::string();
}

std::wstring takeStoreNotice() { return std::exchange(current.playerNotice, std::wstring()); }

}  // namespace device

using device::current;
using device::registry::KeyId;

LONG RegCreateKeyExW(HKEY parent, LPCWSTR subKey, DWORD reserved, LPWSTR /*keyClass*/,
                     DWORD /*options*/, REGSAM /*access*/, SECURITY_ATTRIBUTES* /*security*/,
                     HKEY* result, DWORD* disposition)
{
    if (result == nullptr || reserved != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    KeyId at = device::resolve(parent);
    if (at == 0) {
        return ERROR_INVALID_HANDLE;
    }
    std::vector<std::wstring> names;
    if (!device::parsePath(subKey, names) ||
        device::registry::depthOf(current.store, at) + names.size() >
            device::registry::MaxKeyDepth) {
        return ERROR_INVALID_PARAMETER;
    }
    std::size_t found = device::walk(current.store, at, names);
    bool created = found < names.size();
    if (created) {
        device::registry::Store changed = current.store;
        for (std::size_t i = found; i < names.size(); ++i) {
            at = device::registry::addKey(changed, at, names[i]);
        }
        LONG written = device::commit(std::move(changed));
        if (written != ERROR_SUCCESS) {
            return written;
        }
    }
    *result = device::openHandle(at);
    if (disposition != nullptr) {
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return ERROR_SUCCESS;
}

LONG RegOpenKeyExW(HKEY parent, LPCWSTR subKey, DWORD /*options*/, REGSAM /*access*/, HKEY* result)
{
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    KeyId at = device::resolve(parent);
    if (at == 0) {
        return ERROR_INVALID_HANDLE;
    }
    std::vector<std::wstring> names;
    if (!device::parsePath(subKey, names)) {
        return ERROR_INVALID_PARAMETER;
    }
    if (device::walk(current.store, at, names) < names.size()) {
        return ERROR_FILE_NOT_FOUND;
    }
    *result = device::openHandle(at);
    return ERROR_SUCCESS;
}

// NOLINTNEXTLINE(readability-non-const-parameter): the api's signature
LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size)
{
    KeyId at = device::resolve(key);
    if (at == 0) {
        return ERROR_INVALID_HANDLE;
    }
    if (reserved != nullptr || (data != nullptr && size == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    const auto& values = current.store.keys.at(at).values;
    auto found = values.find(device::registry::foldCase(name != nullptr ? name : L""));
    if (found == values.end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    const device::registry::Value& value = found->second;
    if (type != nullptr) {
        *type = value.type;
    }
    if (size == nullptr) {
        return ERROR_SUCCESS;
    }
    auto length = static_cast<DWORD>(value.data.size());
    bool fits = *size >= length;
    *size = length;
    if (data == nullptr) {
        return ERROR_SUCCESS;
    }
    if (!fits) {
        current.cutShort.insert({at, found->first});
        return ERROR_MORE_DATA;
    }
    if (length != 0) {
        std::memcpy(data, value.data.data(), length);
    }
    return ERROR_SUCCESS;
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD /*reserved*/, DWORD type, const BYTE* data,
                    DWORD size)
{
    KeyId at = device::resolve(key);
    if (at == 0) {
        return ERROR_INVALID_HANDLE;
    }
    std::wstring valueName = name != nullptr ? name : L"";
    if (!device::registry::validValueName(valueName) || (data == nullptr && size != 0) ||
        size > device::registry::MaxValueSize) {
        return ERROR_INVALID_PARAMETER;
    }
    std::wstring folded = device::registry::foldCase(valueName);
    device::keepCutShortValue(at, folded);
    device::registry::Store changed = current.store;
    device::registry::Value& value = changed.keys.at(at).values[folded];
    if (value.name.empty()) {
        value.name = valueName;  // a value keeps the case of its first name
    }
    value.type = type;
    value.data.assign(data, data + size);
    return device::commit(std::move(changed));
}

LONG RegCloseKey(HKEY key)
{
    if (device::predefinedRoot(key) != 0) {
        return ERROR_SUCCESS;
    }
    bool open = current.handles.erase(reinterpret_cast<std::uintptr_t>(key)) != 0;
    return open ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegDeleteKeyW(HKEY parent, LPCWSTR subKey)
{
    KeyId at = device::resolve(parent);
    if (at == 0) {
        return ERROR_INVALID_HANDLE;
    }
    std::vector<std::wstring> names;
    if (!device::parsePath(subKey, names) || names.empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    if (device::walk(current.store, at, names) < names.size()) {
        return ERROR_FILE_NOT_FOUND;
    }
    device::registry::Store changed = current.store;
    device::registry::removeKey(changed, at);
    return device::commit(std::move(changed));
}
