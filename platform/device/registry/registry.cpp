// The registry functions over the store this process opened (open_store.h).
#include "platform/api/registry.h"

#include <cstring>
#include <utility>

#include "platform/api/warning.h"
#include "platform/device/registry/open_store.h"
#include "platform/device/registry/store_file.h"

namespace device {

namespace {

using registry::Backing;
using registry::KeyId;
using registry::Store;

// Handles run 0x100, 0x104, 0x108 and so on. LastHandle is itself a multiple of 4, so stepping
// lands exactly on it and the equality test in openHandle catches the wrap.
constexpr std::uintptr_t HandleStep = 4;
constexpr std::uintptr_t LastHandle = 0x7FFFFFFC;
constexpr std::uintptr_t FirstHandle = registry::FirstHandle;

registry::OpenStore& current = registry::opened;

// The root a predefined handle names, or 0.
KeyId predefinedRoot(HKEY key)
{
    auto value = reinterpret_cast<std::uintptr_t>(key);
    auto first = reinterpret_cast<std::uintptr_t>(HKEY_CLASSES_ROOT);
    // The lower bound is tested first because the subtraction is unsigned: a smaller value would
    // wrap to a huge offset.
    bool predefined = value >= first && value - first < registry::RootCount;
    return predefined ? registry::RootClasses + (value - first) : 0;
}

// The key a handle names, or 0 (unknown handle, or its key was deleted).
KeyId resolve(HKEY key)
{
    // Roots are answered without a lookup in the handle table, so they work before anything has
    // been opened.
    if (KeyId root = predefinedRoot(key)) {
        return root;
    }
    auto handle = current.handles.find(reinterpret_cast<std::uintptr_t>(key));
    // Deleting a key leaves its handles in the table, so the key's presence is checked at each
    // use.
    if (handle == current.handles.end() || current.store.keys.count(handle->second) == 0) {
        return 0;
    }
    return handle->second;
}

// Gives a fresh handle at each call, even for a key that is already open, so each one is closed on
// its own. With nextHandle at 0x100 and that value free, it returns 0x100 and leaves 0x104 for the
// next call.
HKEY openHandle(KeyId key)
{
    std::uintptr_t value = current.nextHandle;
    // After a wrap, low values may still be open; reusing one would redirect its holder to another
    // key.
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
    // On return `at` is the deepest key that exists. For names A, B, C where only A exists, the
    // result is 1 and `at` is A, which is where RegCreateKeyExW goes on adding. With no names,
    // `at` stays put and the result is 0.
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

// Makes `changed` the store, writing it first when this process owns a
// file; the first failing write of a run is told in the window too.
LONG commit(Store changed)
{
    // The staged files belong to the refused change; left in the list, they would go out with a
    // later write.
    if (current.backing == Backing::ReadOnly) {
        current.staged.clear();
        return ERROR_ACCESS_DENIED;
    }
    if (current.backing == Backing::File) {
        // The file is written before memory changes, so after a failed write the program still
        // reads the store as it was.
        registry::WriteResult written = registry::writeOpenedStore(changed);
        if (written != registry::WriteResult::Written) {
            warning::line("cannot write " + current.file + ": the change " +
                          (written == registry::WriteResult::Failed
                               ? "is not saved"
                               : "may not survive a power loss"));
        }
        if (written == registry::WriteResult::Failed) {
            registry::tellFailure(registry::Failure::Store);
            return ERROR_WRITE_FAULT;
        }
        // Reached for any result but Failed: the new store is in the file, so memory follows it,
        // even when the caller is told ERROR_WRITE_FAULT because the change may not survive a
        // power loss.
        current.store = std::move(changed);
        return written == registry::WriteResult::Written ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
    }
    current.staged.clear();
    current.store = std::move(changed);
    return ERROR_SUCCESS;
}

// The key's path below its root and the value's name, for messages.
std::string valuePath(KeyId key, const std::wstring& valueName)
{
    std::wstring path = valueName;
    // Ids up to RootCount are the roots, where the climb ends. A value V in key B under A comes
    // out as A\B\V, without the root's name.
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
    // The erase both tests the mark and clears it, so one short read leads to at most one copy,
    // however often the value is then replaced. It comes first in the condition, so the mark goes
    // even when there is no file to keep a copy beside.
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
    // Failing to keep the copy is only warned of; the caller replaces the value all the same.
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

}  // namespace

}  // namespace device

using device::current;
using device::registry::KeyId;

// Opens the key at the path, adding whichever of its levels are missing. The additions are made on
// a copy of the store and committed together, so a failed write leaves none of them behind and
// gives no handle.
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
    // The whole path counts towards the depth, whether or not its keys exist already: a parent at
    // depth 2 and three names make 5.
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

// Unlike RegCreateKeyExW, adds nothing: a path that exists only in part is not found. A path
// without names gives another handle to the parent itself.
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
    // Values are filed under their folded names, so case does not matter here; a null name means
    // the value with the empty name.
    auto found = values.find(device::registry::foldCase(name != nullptr ? name : L""));
    if (found == values.end()) {
        return ERROR_FILE_NOT_FOUND;
    }
    const device::registry::Value& value = found->second;
    if (type != nullptr) {
        *type = value.type;
    }
    // The check above has ruled out data without a size, so this caller wants only the type, or to
    // know that the value exists.
    if (size == nullptr) {
        return ERROR_SUCCESS;
    }
    auto length = static_cast<DWORD>(value.data.size());
    // Compared before the next line overwrites the caller's buffer size with the value's length.
    bool fits = *size >= length;
    *size = length;
    if (data == nullptr) {
        return ERROR_SUCCESS;
    }
    if (!fits) {
        // A 12-byte value read into 8 bytes copies nothing, reports 12 and is marked here, under
        // the folded name that keepCutShortValue looks up. Asking for the size alone, with null
        // data, returns earlier and leaves no mark.
        current.cutShort.insert({at, found->first});
        return ERROR_MORE_DATA;
    }
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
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
    // Null data is accepted with a size of 0 and stores an empty value.
    if (!device::registry::validValueName(valueName) || (data == nullptr && size != 0) ||
        size > device::registry::MaxValueSize) {
        return ERROR_INVALID_PARAMETER;
    }
    std::wstring folded = device::registry::foldCase(valueName);
    // Must come before the commit, while the current store still holds the old value that the copy
    // is meant to keep.
    device::keepCutShortValue(at, folded);
    device::registry::Store changed = current.store;
    // Adds the value when it is missing. Setting "SPEED" after "Speed" reaches the same entry,
    // which goes on being called "Speed".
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
    // Roots are not in the handle table; closing one succeeds and it stays usable.
    if (device::predefinedRoot(key) != 0) {
        return ERROR_SUCCESS;
    }
    // Goes to the table directly instead of through resolve, so a handle whose key was deleted can
    // still be closed. Closing the same handle twice gives ERROR_INVALID_HANDLE.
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
    // Without names, the walk would stay on the parent and the parent itself would be removed, so
    // an empty path is refused.
    if (!device::parsePath(subKey, names) || names.empty()) {
        return ERROR_INVALID_PARAMETER;
    }
    if (device::walk(current.store, at, names) < names.size()) {
        return ERROR_FILE_NOT_FOUND;
    }
    device::registry::Store changed = current.store;
    // Works on the copy: if the commit fails, the key is still there and its open handles go on
    // working.
    device::registry::removeKey(changed, at);
    return device::commit(std::move(changed));
}
