// The registry functions over one store, kept in a file of the store folder.
#include "platform/api/registry.h"

#include <cstdio>
#include <cstring>

#include "platform/device/registry/store.h"
#include "platform/device/registry/store_file.h"
#include "platform/device/services.h"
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
    std::string folder;
    Backing backing = Backing::Memory;
    std::map<std::uintptr_t, KeyId> handles;
    std::uintptr_t nextHandle = FirstHandle;
};
Registry current;

void warn(const std::string& line) { std::fprintf(stderr, "orbshift: %s\n", line.c_str()); }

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

// Makes `changed` the store, writing it first when this process owns a file.
LONG commit(Store changed)
{
    if (current.backing == Backing::ReadOnly) {
        return ERROR_ACCESS_DENIED;
    }
    if (current.backing == Backing::File) {
        registry::WriteResult written = registry::writeStoreFile(current.folder, changed);
        if (written != registry::WriteResult::Written) {
            warn("cannot write " + registry::storePath(current.folder) + ": the change " +
                 (written == registry::WriteResult::Failed ? "is not saved"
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

bool parsePath(LPCWSTR path, std::vector<std::wstring>& names)
{
    return registry::splitPath(path != nullptr ? path : L"", names);
}

// Reads the folder's file into the store; false when the run must keep its
// settings in memory.
bool loadFolder(const std::string& folder, bool owner)
{
    std::string path = registry::storePath(folder);
    std::string problem;
    switch (registry::readStoreFile(folder, current.store, problem)) {
    case registry::ReadResult::Read:
    case registry::ReadResult::Missing:
        return true;
    case registry::ReadResult::Unreadable:
        warn("cannot read " + path + " (" + problem + "); " + InMemory);
        return false;
    case registry::ReadResult::Damaged:
        break;
    }
    if (!owner) {
        return true;  // the owner of the folder deals with it
    }
    std::string movedTo;
    std::string moveProblem;
    if (!registry::moveAside(folder, movedTo, moveProblem)) {
        warn(path + " is damaged (" + problem + ") and cannot be moved aside (" + moveProblem +
             "); " + InMemory);
        return false;
    }
    warn(path + " is damaged (" + problem + "); moved it to " + movedTo +
         " and started with empty settings");
    return true;
}

}  // namespace

void openStore(const std::string& folder)
{
    closeStore();
    std::string problem;
    if (folder.empty()) {
        warn("no folder for the settings (set ORBSHIFT_HOME or HOME, or use --home); " + InMemory);
        return;
    }
    if (!system::makeFolders(folder, problem)) {
        warn("cannot make the settings folder " + problem + "; " + InMemory);
        return;
    }
    system::LockState lock = system::claimStoreLock(folder, problem);
    if (lock == system::LockState::Unavailable) {
        warn("cannot use the settings folder " + folder + " (" + problem + "); " + InMemory);
        registry::readStoreFile(folder, current.store, problem);  // what can be read, quietly
        return;
    }
    bool owner = lock == system::LockState::Owner;
    if (!loadFolder(folder, owner)) {
        return;
    }
    current.folder = folder;
    current.backing = owner ? Backing::File : Backing::ReadOnly;
    if (owner) {
        registry::removeLeftovers(folder);
    }
}

void closeStore() { current = Registry{}; }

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

LONG RegOpenKeyExW(HKEY parent, LPCWSTR subKey, DWORD /*options*/, REGSAM /*access*/,
                   HKEY* result)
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
LONG RegQueryValueExW(HKEY key, LPCWSTR name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* size)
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
    if (!device::registry::validValueName(valueName) ||
        (data == nullptr && size != 0) || size > device::registry::MaxValueSize) {
        return ERROR_INVALID_PARAMETER;
    }
    device::registry::Store changed = current.store;
    device::registry::Value& value =
        changed.keys.at(at).values[device::registry::foldCase(valueName)];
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
