// Sound: WAVE resources played without waiting.
#pragma once

#include "platform/api/types.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_RESOURCE = 0x00040004;

// With SND_RESOURCE the name is a "WAVE" resource of the module; a new sound
// replaces the one playing. Silent where the host has no audio device.
BOOL PlaySoundW(LPCWSTR name, HMODULE module, DWORD flags);
