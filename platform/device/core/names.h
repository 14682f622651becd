// Names the device compares as the handheld does: ASCII letters without
// regard to case (class names, resource types, library names).
#pragma once

namespace device {

inline wchar_t foldCase(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

inline bool sameName(const wchar_t* a, const wchar_t* b)
{
    for (; *a != L'\0' && *b != L'\0'; ++a, ++b) {
        if (foldCase(*a) != foldCase(*b)) {
            return false;
        }
    }
    return *a == *b;
}

}  // namespace device
