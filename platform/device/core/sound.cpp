// Sound: WAVE resources handed to the host, which plays them without waiting.
#include "platform/api/sound.h"
#include "platform/api/resources.h"
#include "platform/device/core/windows_state.h"
#include "platform/device/host.h"

BOOL PlaySoundW(LPCWSTR name, HMODULE module, DWORD flags)
{
    // SND_RESOURCE has more than one bit set, so the whole mask is compared.
    if ((flags & SND_RESOURCE) != SND_RESOURCE || !IS_INTRESOURCE(name)) {
        return FALSE;
    }
    const HRSRC resource = FindResourceW(module, name, L"WAVE");
    const auto* wave = static_cast<const std::uint8_t*>(LoadResource(module, resource));
    if (wave == nullptr) {
        return FALSE;
    }
    // Tested after the look-up, so a missing sound still gives FALSE while the host is out of
    // sight; a found one counts as played.
    if (device::hostOutOfSight()) {
        return TRUE;
    }
    const auto id = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(name));
    device::host().playSound(wave, SizeofResource(module, resource), id);
    return TRUE;
}
