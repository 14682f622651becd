// Little-endian fields of the saved record, the top-ten entries and the
// replay files, read and written byte by byte.
#pragma once

#include <vector>

#include "platform/api/types.h"

inline void putU16(BYTE* at, WORD value)
{
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

inline WORD getU16(const BYTE* at) { return static_cast<WORD>(at[0] | at[1] << 8); }

inline void putU32(BYTE* at, DWORD value)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<BYTE>(value >> (8 * i));
    }
}

inline DWORD getU32(const BYTE* at)
{
    return static_cast<DWORD>(at[0]) | static_cast<DWORD>(at[1]) << 8 |
           static_cast<DWORD>(at[2]) << 16 | static_cast<DWORD>(at[3]) << 24;
}

// The same fields at the end of a growing file.
inline void appendU16(std::vector<BYTE>& out, WORD value)
{
    out.resize(out.size() + 2);
    putU16(&out[out.size() - 2], value);
}

inline void appendU32(std::vector<BYTE>& out, DWORD value)
{
    out.resize(out.size() + 4);
    putU32(&out[out.size() - 4], value);
}
