/*
 * Gathers the embedded art and the hand-written templates into one flat list that the device
 * searches by type and id. Each entry holds a pointer and a size, never a copy, so everything
 * listed must live as long as the program. The list is built on the first call of
 * programResources, and later calls return the same table.
 */
#include "resources/resource_table.h"

#include <cwchar>
#include <vector>

#include "platform/api/resources.h"
#include "resources/embedded_art.h"
#include "resources/resource_ids.h"
#include "resources/templates.h"

namespace {

// Predefined types such as RT_BITMAP are small numbers dressed as pointers, so casting back
// recovers the number. A pointer to a real name, such as L"WAVE", must not come here: its address
// would be cut to 16 bits.
std::uint16_t typeNumber(LPCWSTR type)
{
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(type));
}

// Stores the address of `data`, so it must be given an object of static lifetime, not a temporary.
// The size covers the template struct alone, not the items it points to.
template <typename Record>
device::ResourceEntry record(LPCWSTR type, int id, const Record& data)
{
    return {typeNumber(type), nullptr, static_cast<std::uint16_t>(id), &data, sizeof data};
}

// A type is given either by number or by name. When `typeName` is set, the number is 0 and `type`
// isn't read, so it may be null.
void addFiles(std::vector<device::ResourceEntry>& entries, LPCWSTR type, const wchar_t* typeName,
              const EmbeddedFile* files, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        entries.push_back({typeName ? std::uint16_t{0} : typeNumber(type), typeName, files[i].id,
                           files[i].data, files[i].size});
    }
}

std::vector<device::ResourceEntry> buildEntries()
{
    std::vector<device::ResourceEntry> entries;
    addFiles(entries, RT_BITMAP, nullptr, artBitmaps, artBitmapsCount);
    addFiles(entries, nullptr, L"WAVE", artWaves, artWavesCount);
    addFiles(entries, RT_GROUP_ICON, nullptr, artIcons, artIconsCount);
    for (std::size_t i = 0; i < stringCount; ++i) {
        const WCHAR* text = strings[i].text;
        entries.push_back({typeNumber(RT_STRING), nullptr, strings[i].id, text,
                           std::wcslen(text) * sizeof(WCHAR)});
    }
    entries.push_back(record(RT_MENU, IDR_MENU_BAR, gameMenu));
    entries.push_back({typeNumber(RT_RCDATA), nullptr, IDR_MENU_BAR, menuBarDescription,
                       menuBarDescriptionWords * sizeof(WORD)});
    entries.push_back({typeNumber(RT_ACCELERATOR), nullptr, IDA_ACCELERATORS, accelerators,
                       acceleratorCount * sizeof(ACCEL)});
    entries.push_back(record(RT_DIALOG, IDD_TOP_TEN, topTenDialog));
    entries.push_back(record(RT_DIALOG, IDD_OPTIONS, optionsDialog));
    entries.push_back(record(RT_DIALOG, IDD_RULES, rulesDialog));
    entries.push_back(record(RT_DIALOG, IDD_SUPPORT, supportDialog));
    entries.push_back(record(RT_DIALOG, IDD_ABOUT, aboutDialog));
    entries.push_back(record(RT_DIALOG, IDD_GAME_OVER, gameOverDialog));
    entries.push_back(record(RT_DIALOG, IDD_ENTER_NAME, enterNameDialog));
    return entries;
}

}  // namespace

const device::ResourceTable& programResources()
{
    // The order matters: the table keeps a pointer into the vector, which must be complete by
    // then. Being const, the vector can't grow later and move its entries.
    static const std::vector<device::ResourceEntry> entries = buildEntries();
    static const device::ResourceTable table = {entries.data(), entries.size()};
    return table;
}
