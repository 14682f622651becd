// The program's resource table: look-ups by numeric identifier, strings and icons.
#include <algorithm>
#include <cwchar>

#include "platform/api/resources.h"
#include "platform/device/core/names.h"
#include "platform/device/start.h"

namespace device {

namespace {

// Holds a pointer and a count, not the entries themselves, so the table given to installResources
// must outlive every look-up.
ResourceTable installed = {nullptr, 0};

// The program's module handle names this object; it is never read.
const char programModule = 0;

// The entry a handle from FindResourceW names, or null for any other value.
const ResourceEntry* entryOf(const void* handle)
{
    // A handle is the address of its table entry, so a range test against the table installed now
    // is enough to recognise one; null falls below the range.
    const auto* entry = static_cast<const ResourceEntry*>(handle);
    const ResourceEntry* end = installed.entries + installed.count;
    return (installed.entries != nullptr && entry >= installed.entries && entry < end) ? entry
                                                                                       : nullptr;
}

// An entry carries its type as a number, with typeName null, or as a name, with type 0. An entry
// with both set matches neither kind of request.
bool typeMatches(const ResourceEntry& entry, LPCWSTR type)
{
    if (IS_INTRESOURCE(type)) {
        return entry.typeName == nullptr && entry.type == reinterpret_cast<std::uintptr_t>(type);
    }
    return entry.type == 0 && entry.typeName != nullptr && sameName(entry.typeName, type);
}

}  // namespace

void installResources(const ResourceTable& table) { installed = table; }

HINSTANCE programInstance()
{
    return reinterpret_cast<HINSTANCE>(const_cast<char*>(&programModule));
}

}  // namespace device

using namespace device;

// A null module stands for the program itself. Entries are known by number alone, so a name given
// as a string finds nothing; of several matching entries the first in the table wins.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    if ((module != nullptr && module != programInstance()) || !IS_INTRESOURCE(name) ||
        type == nullptr) {
        return nullptr;
    }
    const auto id = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(name));
    const ResourceEntry* end = installed.entries + installed.count;
    const ResourceEntry* found =
        std::find_if(installed.entries, end, [&](const ResourceEntry& entry) {
            return entry.id == id && typeMatches(entry, type);
        });
    return found == end ? nullptr : reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(found));
}

// Hands out the table's own pointer, with no copy made, which is why LockResource can return its
// argument as it is.
HGLOBAL LoadResource(HMODULE /*module*/, HRSRC resource)
{
    const ResourceEntry* entry = entryOf(resource);
    return entry == nullptr ? nullptr : entry->data;
}

DWORD SizeofResource(HMODULE /*module*/, HRSRC resource)
{
    const ResourceEntry* entry = entryOf(resource);
    return entry == nullptr ? 0 : static_cast<DWORD>(entry->size);
}

const void* LockResource(HGLOBAL data) { return data; }

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity)
{
    if (buffer == nullptr || capacity <= 0) {
        return 0;
    }
    // Each string is an entry of its own under its identifier, not part of a block of 16 as in
    // desktop resource files.
    const HRSRC resource = FindResourceW(instance, MAKEINTRESOURCEW(id), RT_STRING);
    const auto* text = static_cast<const wchar_t*>(LoadResource(instance, resource));
    // The entry's size counts the bytes of its characters.
    const std::size_t stored =
        text == nullptr ? 0 : SizeofResource(instance, resource) / sizeof(wchar_t);
    // One place is kept for the terminator, which the result does not count: 5 characters stored
    // and a capacity of 4 give min(5, 3) = 3. A missing string leaves an empty buffer and returns
    // 0.
    const std::size_t length = std::min(stored, static_cast<std::size_t>(capacity - 1));
    std::wmemcpy(buffer, text == nullptr ? L"" : text, length);
    buffer[length] = L'\0';
    return static_cast<int>(length);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    // FindResourceW would take null for the program, so it is refused here first.
    if (instance == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<HICON>(FindResourceW(instance, name, RT_GROUP_ICON));
}
