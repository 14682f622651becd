// Dynamic libraries and the hardware buttons. Only "coredll.dll" and its
// "UnregisterFunc1" exist; every call is recorded for tests.
#include "platform/device/core/hot_keys.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/api/gapi.h"
#include "platform/device/core/names.h"
#include "platform/device/test_hooks.h"

namespace device {

namespace {

// Keeps the hot keys in one list and a text log beside it. Registering adds to the list unless the
// key or id is taken, and unregistering removes by window and id. The library calls lead to a
// single function: LoadLibraryW gives a fixed handle, GetProcAddressW accepts only that handle,
// and the function it returns writes to the same log.
struct HotKeys {
    std::vector<HotKeyRegistration> registered;
    std::vector<std::string> log;
};

HotKeys& hotKeys()
{
    static HotKeys keys;
    return keys;
}

// The system library's module handle names this object; it is never read.
const char coreLibrary = 0;

// Only the address matters, as a unique non-null value to compare handles with.
HMODULE coreLibraryModule() { return reinterpret_cast<HMODULE>(const_cast<char*>(&coreLibrary)); }

// Reports success but leaves the registrations as they are.
BOOL unregisterFunc1(UINT modifiers, UINT virtualKey)
{
    hotKeys().log.push_back("UnregisterFunc1 " + std::to_string(modifiers) + " " +
                            std::to_string(virtualKey));
    return TRUE;
}

}  // namespace

const std::vector<HotKeyRegistration>& registeredHotKeys() { return hotKeys().registered; }
const std::vector<std::string>& hotKeyLog() { return hotKeys().log; }

void clearHotKeys() { hotKeys() = HotKeys{}; }

}  // namespace device

using namespace device;

HMODULE LoadLibraryW(LPCWSTR name)
{
    // An integer resource id is a small number in a pointer's place, so it is ruled out before the
    // name is read as text.
    const bool known = name != nullptr && !IS_INTRESOURCE(name) && sameName(name, L"coredll.dll");
    return known ? coreLibraryModule() : nullptr;
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR name)
{
    if (module != coreLibraryModule() || name == nullptr || IS_INTRESOURCE(name) ||
        std::wstring(name) != L"UnregisterFunc1") {
        return nullptr;
    }
    // The caller must cast this back to a function of two UINTs before calling it.
    return reinterpret_cast<FARPROC>(&unregisterFunc1);
}

// Nothing is counted or unloaded, so the handle still works after being freed.
BOOL FreeLibrary(HMODULE module) { return module == coreLibraryModule() ? TRUE : FALSE; }

BOOL RegisterHotKey(HWND window, int id, UINT modifiers, UINT virtualKey)
{
    auto& registered = hotKeys().registered;
    // Either match refuses the call: the same id in the same window, or the same key with the same
    // modifiers in whichever window.
    const bool taken =
        std::any_of(registered.begin(), registered.end(), [&](const HotKeyRegistration& r) {
            return (r.window == window && r.id == id) ||
                   (r.modifiers == modifiers && r.virtualKey == virtualKey);
        });
    // Logged before the refusal below, so failed attempts show in the log too.
    hotKeys().log.push_back("RegisterHotKey " + std::to_string(id) + " " +
                            std::to_string(modifiers) + " " + std::to_string(virtualKey));
    if (taken) {
        return FALSE;
    }
    registered.push_back({window, id, modifiers, virtualKey});
    return TRUE;
}

BOOL UnregisterHotKey(HWND window, int id)
{
    hotKeys().log.push_back("UnregisterHotKey " + std::to_string(id));
    auto& registered = hotKeys().registered;
    auto found =
        std::find_if(registered.begin(), registered.end(),
                     [&](const HotKeyRegistration& r) { return r.window == window && r.id == id; });
    if (found == registered.end()) {
        return FALSE;
    }
    registered.erase(found);
    return TRUE;
}
