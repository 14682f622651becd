/*
 * Keeps the tree in two maps that have to change together: `keys` holds each key by id, and
 * `children` finds a child's id by parent and folded name. Since `children` sorts by parent first,
 * the direct children of a key form one range, which removeKey uses to walk a subtree. addKey
 * checks neither name nor depth, so validKeyName or splitPath has to come before it.
 */
#include "platform/device/registry/store.h"

namespace device::registry {

Store emptyStore()
{
    Store store;
    for (auto [id, name] :
         {std::pair{RootClasses, L"HKEY_CLASSES_ROOT"}, std::pair{RootUser, L"HKEY_CURRENT_USER"},
          std::pair{RootMachine, L"HKEY_LOCAL_MACHINE"}}) {
        store.keys[id].name = name;
    }
    store.nextId = RootCount + 1;
    return store;
}

std::wstring foldCase(std::wstring_view name)
{
    std::wstring folded(name);
    for (wchar_t& c : folded) {
        bool ascii = c >= L'A' && c <= L'Z';
        // 0xD7 is the multiplication sign, which sits among the capitals and has no lower case.
        bool latin1 = c >= 0xC0 && c <= 0xDE && c != 0xD7;
        if (ascii || latin1) {
            c = static_cast<wchar_t>(c + 0x20);
        }
    }
    return folded;
}

static bool validCharacters(std::wstring_view name)
{
    for (wchar_t c : name) {
        auto code = static_cast<std::uint32_t>(c);
        if (code == 0 || code > MaxCharacter) {
            return false;
        }
    }
    return true;
}

bool validKeyName(std::wstring_view name)
{
    return !name.empty() && name.size() <= MaxNameLength &&
           name.find(L'\\') == std::wstring_view::npos && validCharacters(name);
}

bool validValueName(std::wstring_view name)
{
    return name.size() <= MaxNameLength && validCharacters(name);
}

bool splitPath(std::wstring_view path, std::vector<std::wstring>& names)
{
    names.clear();
    if (path.empty()) {
        return true;
    }
    for (;;) {
        std::size_t end = path.find(L'\\');
        std::wstring_view name = path.substr(0, end);
        // The count is tested before the append, so a 65th name fails. A trailing backslash leaves
        // an empty last name, which fails too.
        if (!validKeyName(name) || names.size() == MaxKeyDepth) {
            return false;
        }
        names.emplace_back(name);
        if (end == std::wstring_view::npos) {
            return true;
        }
        path.remove_prefix(end + 1);
    }
}

std::size_t depthOf(const Store& store, KeyId key)
{
    std::size_t depth = 0;
    for (KeyId at = store.keys.at(key).parent; at != 0; at = store.keys.at(at).parent) {
        ++depth;
    }
    return depth;
}

KeyId findChild(const Store& store, KeyId parent, std::wstring_view name)
{
    auto found = store.children.find({parent, foldCase(name)});
    return found == store.children.end() ? 0 : found->second;
}

KeyId addKey(Store& store, KeyId parent, std::wstring name)
{
    KeyId id = store.nextId++;
    // The folded name must be free under this parent: a second key would take over the entry and
    // leave the first in `keys`, unreachable.
    store.children[{parent, foldCase(name)}] = id;
    Key& key = store.keys[id];
    key.name = std::move(name);
    key.parent = parent;
    return id;
}

void removeKey(Store& store, KeyId key)
{
    std::vector<KeyId> doomed{key};
    // Walks by index because `doomed` grows inside the loop, which would invalidate iterators.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        // No name sorts before the empty string, so the range from (id, "") to (id + 1, "") holds
        // exactly the children of id.
        auto first = store.children.lower_bound({doomed[i], std::wstring()});
        auto last = store.children.lower_bound({doomed[i] + 1, std::wstring()});
        for (auto child = first; child != last; ++child) {
            doomed.push_back(child->second);
        }
        store.children.erase(first, last);
    }
    // `removed` refers into `keys`, so its parent and name are used before the loop below erases
    // it.
    const Key& removed = store.keys.at(key);
    store.children.erase({removed.parent, foldCase(removed.name)});
    for (KeyId id : doomed) {
        store.keys.erase(id);
    }
}

}  // namespace device::registry
