/*
 * Builds the sentences shown to the player when progress cannot be saved or read back, each from
 * the folder, file name or version passed in. Paths go through one helper that makes them
 * printable and short, so a message box can hold them. The functions keep no state and only return
 * text; the store code puts the result in its pending notice, where an empty string means there is
 * nothing to tell.
 */
#include "platform/device/registry/store_notices.h"

#include <string_view>

namespace device::notices {

namespace {

// A path as a message box shows it: ASCII, and its middle left out when it
// would not fit on a line.
std::wstring shownPath(const std::string& path)
{
    // At most 8 + 3 + 16 = 27 characters come out: a path of 27 is shown whole, one of 28 loses
    // its middle four to the gap.
    constexpr std::size_t Head = 8;
    constexpr std::size_t Tail = 16;
    constexpr std::wstring_view Gap = L"...";
    std::wstring shown;
    for (char c : path) {
        // Works byte by byte, so a two-byte UTF-8 letter shows as two question marks.
        shown += c >= 0x20 && c < 0x7F ? static_cast<wchar_t>(c) : L'?';
    }
    if (shown.size() > Head + Gap.size() + Tail) {
        shown = shown.substr(0, Head) + std::wstring(Gap) + shown.substr(shown.size() - Tail);
    }
    return shown;
}

std::wstring fileName(const std::string& path)
{
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the whole string is the name.
    return shownPath(path.substr(path.rfind('/') + 1));
}

}  // namespace

std::wstring keptInMemory(const std::string& folder)
{
    std::wstring notice =
        folder.empty() ? std::wstring(L"Your progress cannot be saved: no folder for it is known.")
                       : L"Your progress cannot be saved in the folder " + shownPath(folder) + L".";
    return notice + L" Nothing of this run will be kept.";
}

std::wstring damaged(bool recovered, bool saving, const std::string& setTo)
{
    std::wstring notice =
        recovered ? L"Your saved progress was damaged; its last good copy is used."
                  : L"Your saved progress could not be read and no good copy of it was kept: "
                    L"the game starts afresh.";
    if (!saving) {
        return notice + L" Nothing of this run can be saved, as the damaged file cannot be "
                        L"copied aside.";
    }
    // Recovered and still able to save, the player lost nothing, so the text built above is
    // dropped for an empty one.
    return recovered ? std::wstring()
                     : notice + L" The damaged file is kept as " + fileName(setTo) + L".";
}

std::wstring laterStore(const std::string& version)
{
    return L"Your saved progress was written by a newer version of Orbshift (store format " +
           std::wstring(version.begin(), version.end()) +
           L"). This version leaves it as it is and cannot save anything of this run.";
}

std::wstring storeNotSaved(const std::string& folder)
{
    return L"Your progress cannot be saved: writing in the folder " + shownPath(folder) +
           L" failed. What you play is not kept until a save works again.";
}

std::wstring lastGoodCopyNotSaved(const std::string& folder)
{
    return L"Your progress cannot be saved whole: no good copy of it can be written in the "
           L"folder " +
           shownPath(folder) + L", so damage to it could not be mended.";
}

std::wstring replaysNotSaved(const std::string& folder)
{
    // The subfolder is joined before shortening, so the kept tail still ends in it.
    return L"Your progress cannot be saved whole: the replays of your games cannot be written "
           L"in the folder " +
           shownPath(folder + "/replays") + L".";
}

}  // namespace device::notices
