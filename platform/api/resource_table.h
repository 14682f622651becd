// A program's resource table, handed to the device by the host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace device {

// One resource. `type` is a numeric RT_* value, or 0 with `typeName` set for
// a named type (L"WAVE"). Bitmaps are BMP file images (24-bit or 8-bit with
// palette); WAVE data are RIFF images; the icon group is a sequence of BMP
// images (32-bit, with alpha); the menu, accelerators, strings and dialogs
// are the C++ records of platform/api (MenuTemplate, ACCEL[], DLGTEMPLATE).
struct ResourceEntry {
    std::uint16_t type;
    const wchar_t* typeName;
    std::uint16_t id;
    const void* data;
    std::size_t size;
};

struct ResourceTable {
    const ResourceEntry* entries;
    std::size_t count;
};

}  // namespace device
