// Accelerator tables: key combinations that stand for menu commands.
#include "platform/api/resources.h"
#include "platform/api/shell.h"

namespace {

// The table is the resource itself: an array of ACCEL records.
struct AcceleratorTable {
    const ACCEL* entries;
    std::size_t count;
};

// The handle is the HRSRC that LoadAcceleratorsW returned, cast back, so no table is allocated and
// none has to be freed. The count is the resource size divided by the record size, which drops a
// partial record at the end; a resource that does not load gives an empty table.
AcceleratorTable tableOf(HACCEL table)
{
    auto* const resource = reinterpret_cast<HRSRC>(table);
    const auto* entries = static_cast<const ACCEL*>(LoadResource(nullptr, resource));
    return {entries, entries == nullptr ? 0 : SizeofResource(nullptr, resource) / sizeof(ACCEL)};
}

bool held(int virtualKey) { return GetKeyState(virtualKey) < 0; }

// All three modifiers must agree both ways: an entry with only FCONTROL does not match while Shift
// is held as well. Entries without FVIRTKEY never match.
bool matches(const ACCEL& entry, WPARAM key)
{
    return (entry.fVirt & FVIRTKEY) != 0 && entry.key == key &&
           ((entry.fVirt & FCONTROL) != 0) == held(VK_CONTROL) &&
           ((entry.fVirt & FSHIFT) != 0) == held(VK_SHIFT) &&
           ((entry.fVirt & FALT) != 0) == held(VK_MENU);
}

}  // namespace

HACCEL LoadAcceleratorsW(HINSTANCE instance, LPCWSTR name)
{
    return reinterpret_cast<HACCEL>(FindResourceW(instance, name, RT_ACCELERATOR));
}

int TranslateAcceleratorW(HWND window, HACCEL table, MSG* message)
{
    if (window == nullptr || message == nullptr || message->message != WM_KEYDOWN) {
        return 0;
    }
    const AcceleratorTable accelerators = tableOf(table);
    for (std::size_t i = 0; i < accelerators.count; ++i) {
        if (matches(accelerators.entries[i], message->wParam)) {
            // Sent rather than posted, so the command has been handled before the caller sees 1.
            // The 1 in the high word marks it as coming from an accelerator.
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(accelerators.entries[i].cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}
