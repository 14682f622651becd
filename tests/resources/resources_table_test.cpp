// The resource table: every resource present once, and the strings, menu,
// accelerators and dialog templates as the game and the shell rely on them.
#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/api/resources.h"
#include "platform/api/shell.h"
#include "resources/resource_ids.h"
#include "resources/resource_table.h"
#include "resources/texts.h"

namespace {

// Checks the program's built-in resource table entry by entry against literal expected values:
// ids, texts, styles, positions and counts. Most tests look an entry up by type and id, cast its
// untyped data to the matching template struct and compare the fields; the rules text is read
// directly from its constant instead. Dialog tests go one step further, picking a control out of
// the template by id, or by index where controls share the unnamed id. The tests share only
// constants and lookups that change nothing, so they can run in any order. A deliberate change to
// a resource needs the matching literals changed here too.
constexpr WORD Unnamed = 0xFFFF;

// The RT_ constants are small integers carried in a pointer type, not addresses of strings. The
// pointer is therefore never read, only narrowed to the 16 bits that hold the number.
std::uint16_t typeNumber(LPCWSTR type)
{
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(type));
}

// Scans the table from the start and returns the first match, a pointer into the table itself, or
// null when there is none. Entries whose type is a name are skipped, so the WAVE entries cannot be
// found this way.
const device::ResourceEntry* find(LPCWSTR type, int id)
{
    const device::ResourceTable& table = programResources();
    for (std::size_t i = 0; i < table.count; ++i) {
        const device::ResourceEntry& entry = table.entries[i];
        if (entry.typeName == nullptr && entry.type == typeNumber(type) && entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

// The entry's data carries no type, so its size is compared with the struct the cast assumes. The
// reference returned points into the table's own data, not at a copy.
const DLGTEMPLATE& dialog(int id)
{
    const device::ResourceEntry* entry = find(RT_DIALOG, id);
    EXPECT_NE(entry, nullptr) << "dialog " << id;
    EXPECT_EQ(entry->size, sizeof(DLGTEMPLATE));
    return *static_cast<const DLGTEMPLATE*>(entry->data);
}

// Returns the first control with the id, or null. All unnamed controls share 0xFFFF, so an id
// lookup could reach only the first of them; the tests take those by index, which ties them to the
// template order.
const DLGITEMTEMPLATE* control(const DLGTEMPLATE& dialogTemplate, int id)
{
    for (WORD i = 0; i < dialogTemplate.cdit; ++i) {
        if (dialogTemplate.items[i].id == id) {
            return &dialogTemplate.items[i];
        }
    }
    return nullptr;
}

std::wstring text(const DLGITEMTEMPLATE& item) { return item.text ? item.text : L"(none)"; }

constexpr int AllDialogs[] = {IDD_TOP_TEN, IDD_OPTIONS,   IDD_RULES,     IDD_SUPPORT,
                              IDD_ABOUT,   IDD_GAME_OVER, IDD_ENTER_NAME};

TEST(ResourcesTable, HoldsEveryResourceOnce)
{
    const device::ResourceTable& table = programResources();
    // The name is part of the key because every named type has type number 0, so two named types
    // could otherwise clash on the same id.
    std::set<std::tuple<int, std::wstring, int>> seen;
    std::map<std::wstring, int> waves;
    std::map<int, int> perType;
    for (std::size_t i = 0; i < table.count; ++i) {
        const device::ResourceEntry& entry = table.entries[i];
        const std::wstring name = entry.typeName ? entry.typeName : L"";
        // The second member of insert's result is false when the key was already in the set, which
        // is how a repeated resource is caught.
        EXPECT_TRUE(seen.insert({entry.type, name, entry.id}).second)
            << "duplicate id " << entry.id;
        EXPECT_NE(entry.data, nullptr);
        EXPECT_GT(entry.size, 0u);
        if (entry.typeName) {
            EXPECT_EQ(entry.type, 0);
            ++waves[name];
        } else {
            ++perType[entry.type];
        }
    }
    // The range includes both ends: 1066 - 1000 + 1 = 67 ids. With the count of 67 below and no
    // duplicates, this proves that there is no bitmap outside the range.
    for (int id = 1000; id <= 1066; ++id) {
        EXPECT_NE(find(RT_BITMAP, id), nullptr) << "bitmap " << id;
    }
    // Indexing the map with an absent type yields 0, so a type that is missing altogether fails
    // the comparison like any wrong count.
    EXPECT_EQ(perType[typeNumber(RT_BITMAP)], 67);
    EXPECT_EQ(waves[L"WAVE"], 4);
    // WAVE is the only named type allowed; a second name would add a key to the map.
    EXPECT_EQ(waves.size(), 1u);
    EXPECT_NE(find(RT_GROUP_ICON, IDI_ORBSHIFT), nullptr);
    EXPECT_EQ(perType[typeNumber(RT_STRING)], 4);
    EXPECT_EQ(perType[typeNumber(RT_DIALOG)], 7);
    for (int id : AllDialogs) {
        EXPECT_NE(find(RT_DIALOG, id), nullptr) << "dialog " << id;
    }
}

TEST(ResourcesTable, StringsHaveTheirTexts)
{
    // The first test counts four strings in the table, so this list covers them all. A new string
    // has to be added here and counted there.
    const std::pair<int, std::wstring> expected[] = {
        {1, L"Orbshift"}, {3, L"DOVAVOVADU"}, {104, L"Help"}, {40006, L"Game"}};
    for (const auto& [id, value] : expected) {
        const device::ResourceEntry* entry = find(RT_STRING, id);
        ASSERT_NE(entry, nullptr) << "string " << id;
        const auto* characters = static_cast<const wchar_t*>(entry->data);
        // The size leaves out the terminating zero: DOVAVOVADU counts as 10 characters. The next
        // check reads up to a zero, so the data must still have one after the counted characters.
        EXPECT_EQ(entry->size, value.size() * sizeof(wchar_t));
        EXPECT_EQ(std::wstring(characters), value);
    }
}

TEST(ResourcesTable, RulesTextHasFortyTwoLinesInFifteenHundredSixtyEightCharacters)
{
    const std::wstring rules = rulesText;
    EXPECT_EQ(rules.size(), 1568u);
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    // Lines are parted by the three characters CR CR LF, hence the step of 3. 42 lines have 41
    // separators, or 123 characters, which leaves 1445 of the 1568 for the text itself.
    for (std::size_t end; (end = rules.find(L"\r\r\n", start)) != std::wstring::npos;
         start = end + 3) {
        lines.push_back(rules.substr(start, end - start));
    }
    // The last line has no separator after it, so the loop ends before storing it. Without this
    // step there would be 41 lines.
    lines.push_back(rules.substr(start));
    ASSERT_EQ(lines.size(), 42u);
    for (const std::wstring& line : lines) {
        // A line break of another form, such as a plain CR LF, would not be split on and would
        // stay inside a piece, where this finds it.
        EXPECT_EQ(line.find_first_of(L"\r\n"), std::wstring::npos);
    }
    EXPECT_EQ(lines[0], L"   The goal is to  remove all the gems");
    EXPECT_EQ(lines[8], L"to   it,  and   it   will   begin   to   slide");
    EXPECT_EQ(lines[32], L"tricky, and if you fell that you don't");
    EXPECT_EQ(lines[39], L"games that suite your taste.");
    EXPECT_EQ(lines[40], L"");
    EXPECT_EQ(lines[41], L"                    HAVE FUN !!!");
}

TEST(ResourcesTable, MenuHasTheGameAndHelpPopups)
{
    const device::ResourceEntry* entry = find(RT_MENU, IDR_MENU_BAR);
    ASSERT_NE(entry, nullptr);
    const auto& menu = *static_cast<const MENUTEMPLATE*>(entry->data);
    ASSERT_EQ(menu.count, 2);
    // A pair of 0 and an empty text stands for an entry with neither command nor label, the gaps
    // between the groups of commands.
    const std::vector<std::pair<UINT, std::wstring>> expected[] = {
        {{40016, L"Continue"},
         {40009, L"New game"},
         {40010, L"Demo"},
         {0, L""},
         {40011, L"Options"},
         {40012, L"Top 10"},
         {0, L""},
         {40013, L"Exit"}},
        {{40007, L"Game rules"}, {40008, L"Support"}, {40003, L"About"}},
    };
    const std::wstring popupTexts[] = {L"Game", L"Help"};
    for (int p = 0; p < 2; ++p) {
        const MENUPOPUPTEMPLATE& popup = menu.popups[p];
        EXPECT_EQ(std::wstring(popup.text), popupTexts[p]);
        // The count has to match before the loop, since it also bounds the indexing of the
        // expected list.
        ASSERT_EQ(popup.count, expected[p].size());
        for (WORD i = 0; i < popup.count; ++i) {
            EXPECT_EQ(popup.items[i].id, expected[p][i].first);
            // A null text is compared as an empty one, so the table may hold either for an entry
            // without a label.
            EXPECT_EQ(popup.items[i].text ? popup.items[i].text : L"", expected[p][i].second);
        }
    }
}

TEST(ResourcesTable, MenuBarDescriptionGivesTwoDropDownButtons)
{
    const device::ResourceEntry* entry = find(RT_RCDATA, IDR_MENU_BAR);
    ASSERT_NE(entry, nullptr);
    const auto* words = static_cast<const WORD*>(entry->data);
    // 16 words: two at the head, then two runs of seven. 40006 and 104 are also the ids of the
    // strings Game and Help checked above.
    const std::vector<WORD> expected = {102,    2,                            //
                                        0xFFFE, 40004, 4, 0x18, 40006, 0, 0,  //
                                        0xFFFE, 40001, 4, 0x18, 104,   0, 1};
    // The vector below reads 16 words from the raw pointer, so a shorter entry must stop the test
    // here.
    ASSERT_EQ(entry->size, expected.size() * sizeof(WORD));
    EXPECT_EQ(std::vector<WORD>(words, words + expected.size()), expected);
}

TEST(ResourcesTable, AcceleratorsAreControlNAndControlD)
{
    const device::ResourceEntry* entry = find(RT_ACCELERATOR, IDA_ACCELERATORS);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->size, 2 * sizeof(ACCEL));
    const auto* accelerators = static_cast<const ACCEL*>(entry->data);
    // With FVIRTKEY set, key is a virtual-key code, and for letters that equals the capital's
    // character code.
    EXPECT_EQ(accelerators[0].key, 'N');
    EXPECT_EQ(accelerators[0].cmd, 40001);
    EXPECT_EQ(accelerators[1].key, 'D');
    EXPECT_EQ(accelerators[1].cmd, 40002);
    for (int i = 0; i < 2; ++i) {
        // The mask includes shift and alt so that both must be absent; bits outside it are not
        // compared.
        EXPECT_EQ(accelerators[i].fVirt & (FVIRTKEY | FCONTROL | FSHIFT | FALT),
                  FVIRTKEY | FCONTROL);
    }
}

TEST(ResourcesTable, DialogsHaveTheirStyleSizeAndFont)
{
    // Styles are compared whole, not by mask, so a missing bit and an extra one both fail. Only
    // the top ten dialog goes without the border.
    constexpr DWORD Style = WS_POPUP | WS_VISIBLE | WS_BORDER | DS_SETFONT | DS_CENTER;
    const std::tuple<int, short, short, DWORD> expected[] = {
        {IDD_TOP_TEN, 158, 166, Style & ~WS_BORDER},
        {IDD_OPTIONS, 158, 165, Style},
        {IDD_RULES, 158, 165, Style},
        {IDD_SUPPORT, 158, 165, Style},
        {IDD_ABOUT, 136, 81, Style},
        {IDD_GAME_OVER, 136, 81, Style},
        {IDD_ENTER_NAME, 136, 81, Style},
    };
    for (const auto& [id, cx, cy, style] : expected) {
        const DLGTEMPLATE& d = dialog(id);
        EXPECT_EQ(d.cx, cx) << id;
        EXPECT_EQ(d.cy, cy) << id;
        EXPECT_EQ(d.style, style) << id;
        EXPECT_EQ(d.pointSize, 8) << id;
        EXPECT_EQ(std::wstring(d.typeface), L"MS Sans Serif") << id;
        ASSERT_NE(d.caption, nullptr);
        EXPECT_EQ(std::wstring(d.caption), L"") << id;
    }
}

// Builds 28 ids: 2, then 1059 to 1068, then 1078 to 1087, then six more. Those six have indexes 22
// to 27, so the first line before the address is item 23, which the row test reads by index.
std::vector<WORD> topTenIds()
{
    std::vector<WORD> ids = {1057, 1058};
    for (WORD i = 0; i < 10; ++i) {
        ids.push_back(static_cast<WORD>(1059 + i));
    }
    for (WORD i = 0; i < 10; ++i) {
        ids.push_back(static_cast<WORD>(1078 + i));
    }
    // The group box, the two lines before the contest's address, the
    // address (set when the program is built), the line after it, the frame.
    ids.insert(ids.end(), {Unnamed, Unnamed, Unnamed, IDC_TOPTEN_CONTEST_ADDRESS, Unnamed, Unnamed});
    return ids;
}

TEST(ResourcesTable, DialogControlsComeInTemplateOrder)
{
    // Order matters beyond appearance: Windows creates a dialog's controls in template order, and
    // both tab order and the extent of radio groups follow from it.
    const std::pair<int, std::vector<WORD>> expected[] = {
        {IDD_TOP_TEN, topTenIds()},
        {IDD_OPTIONS,
         {2003, 2004, 2005, 2006, 2007, 2008, 2009, Unnamed, 2010, 2011, Unnamed, Unnamed}},
        {IDD_RULES, {6001, Unnamed}},
        {IDD_SUPPORT, std::vector<WORD>(10, Unnamed)},
        {IDD_ABOUT, {Unnamed, Unnamed, Unnamed}},
        {IDD_GAME_OVER, {Unnamed, 9001, Unnamed}},
        {IDD_ENTER_NAME, {10001, Unnamed}},
    };
    for (const auto& [id, ids] : expected) {
        const DLGTEMPLATE& d = dialog(id);
        ASSERT_EQ(d.cdit, ids.size()) << id;
        for (WORD i = 0; i < d.cdit; ++i) {
            EXPECT_EQ(d.items[i].id, ids[i]) << "dialog " << id << " control " << i;
        }
    }
}

TEST(ResourcesTable, ControlsAreVisibleChildrenInsideTheirDialog)
{
    for (int id : AllDialogs) {
        const DLGTEMPLATE& d = dialog(id);
        for (WORD i = 0; i < d.cdit; ++i) {
            const DLGITEMTEMPLATE& item = d.items[i];
            // Comparing with both bits requires both; a plain test for non-zero would pass with
            // one of them.
            EXPECT_EQ(item.style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
            EXPECT_EQ(item.style & WS_DISABLED, 0u);
            EXPECT_GE(item.x, 0);
            EXPECT_GE(item.y, 0);
            // A control may touch the dialog's edge but not cross it. The rules text, for example,
            // ends at 10 + 138 = 148 of 158 across and 16 + 139 = 155 of 165 down.
            EXPECT_LE(item.x + item.cx, d.cx) << "dialog " << id << " control " << i;
            EXPECT_LE(item.y + item.cy, d.cy) << "dialog " << id << " control " << i;
        }
    }
}

TEST(ResourcesTable, OptionsButtonsFormTwoRadioGroupsAndTwoCheckBoxes)
{
    const DLGTEMPLATE& options = dialog(IDD_OPTIONS);
    // A group runs from a control with WS_GROUP up to the next one that has it, and choosing an
    // automatic radio button clears the others in its group. The flags on 2003 and 2007 thus keep
    // game type and level as separate choices.
    const std::tuple<int, DWORD, bool, std::wstring> expected[] = {
        {2003, BS_AUTORADIOBUTTON, true, L"Unicolor game"},
        {2004, BS_AUTORADIOBUTTON, false, L"Quadcolor game"},
        {2005, BS_AUTORADIOBUTTON, false, L"SmartMix game"},
        {2006, BS_AUTORADIOBUTTON, false, L"Advanced Mix game"},
        {2007, BS_AUTORADIOBUTTON, true, L"Novice"},
        {2008, BS_AUTORADIOBUTTON, false, L"Expert"},
        {2009, BS_AUTORADIOBUTTON, false, L"Master"},
        {2010, BS_AUTOCHECKBOX, false, L"Sound"},
        {2011, BS_AUTOCHECKBOX, false, L"Autorun"},
    };
    for (const auto& [id, kind, startsGroup, label] : expected) {
        const DLGITEMTEMPLATE* item = control(options, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(std::wstring(item->windowClass), L"BUTTON");
        // Button kinds are numbers in the low bits, not independent flags, so they are masked out
        // and compared for equality.
        EXPECT_EQ(item->style & BS_TYPEMASK, kind) << id;
        EXPECT_EQ((item->style & WS_GROUP) != 0, startsGroup) << id;
        EXPECT_EQ(text(*item), label);
    }
    EXPECT_NE(control(options, IDC_SOUND)->style & WS_TABSTOP, 0u);
    EXPECT_NE(control(options, IDC_AUTORUN)->style & WS_TABSTOP, 0u);
    // The "Type of the game" box starts a group, which ends the levels' group.
    const DLGITEMTEMPLATE& typeBox = options.items[10];
    EXPECT_EQ(text(typeBox), L"Type of the game");
    EXPECT_EQ(typeBox.style & BS_TYPEMASK, BS_GROUPBOX);
    EXPECT_NE(typeBox.style & WS_GROUP, 0u);
    // The id is defined, but the template must hold no control with it.
    EXPECT_EQ(control(options, IDC_OPTIONS_RESTORE), nullptr);
}

TEST(ResourcesTable, TopTenRowsStepEightUnitsDown)
{
    const DLGTEMPLATE& topTen = dialog(IDD_TOP_TEN);
    for (int row = 0; row < 10; ++row) {
        // Relies on the ten name ids being consecutive, as the score ids below must be.
        const DLGITEMTEMPLATE* name = control(topTen, IDC_TOPTEN_FIRST_NAME + row);
        const DLGITEMTEMPLATE* score = control(topTen, IDC_TOPTEN_FIRST_SCORE + row);
        ASSERT_NE(name, nullptr);
        ASSERT_NE(score, nullptr);
        // Row 9 lies at y = 16 + 72 = 88. Rows are 8 high and 8 apart, so they meet without
        // overlapping, and names end at 22 + 68 = 90, short of the scores at 93.
        EXPECT_EQ(
            std::make_tuple(name->x, name->y, name->cx, name->cy),
            std::make_tuple(short{22}, static_cast<short>(16 + 8 * row), short{68}, short{8}));
        EXPECT_EQ(
            std::make_tuple(score->x, score->y, score->cx, score->cy),
            std::make_tuple(short{93}, static_cast<short>(16 + 8 * row), short{41}, short{8}));
        EXPECT_EQ(name->style & SS_TYPEMASK, SS_LEFT);
        EXPECT_EQ(score->style & SS_TYPEMASK, SS_RIGHT);
    }
    const DLGITEMTEMPLATE* code = control(topTen, IDC_TOPTEN_CODE);
    // SS_SUNKEN lies outside the type mask, so it is added to the mask to be compared along with
    // the alignment.
    EXPECT_EQ(code->style & (SS_TYPEMASK | SS_SUNKEN), SS_CENTER | SS_SUNKEN);
    const DLGITEMTEMPLATE* level = control(topTen, IDC_TOPTEN_LEVEL);
    EXPECT_EQ(level->style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(text(*level), L"Novice");
    EXPECT_EQ(text(topTen.items[23]), L"To submit your best resut to the online");
}

TEST(ResourcesTable, EditControlsHaveTheirStyles)
{
    const DLGITEMTEMPLATE* rules = control(dialog(IDD_RULES), IDC_RULES_TEXT);
    ASSERT_NE(rules, nullptr);
    EXPECT_EQ(std::wstring(rules->windowClass), L"EDIT");
    constexpr DWORD RulesStyle = ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL;
    // Only the listed bits are required here; others may be set as well.
    EXPECT_EQ(rules->style & RulesStyle, RulesStyle);
    EXPECT_EQ(std::make_tuple(rules->x, rules->y, rules->cx, rules->cy),
              std::make_tuple(short{10}, short{16}, short{138}, short{139}));

    const DLGITEMTEMPLATE* name = control(dialog(IDD_ENTER_NAME), IDC_PLAYER_NAME);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::wstring(name->windowClass), L"EDIT");
    constexpr DWORD NameStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
    EXPECT_EQ(name->style & NameStyle, NameStyle);
    // The name field must accept typing on a single line, so the two styles required of the rules
    // text are ruled out.
    EXPECT_EQ(name->style & (ES_MULTILINE | ES_READONLY), 0u);
}

TEST(ResourcesTable, StaticTextsAndPictureHaveTheirContent)
{
    const DLGTEMPLATE& support = dialog(IDD_SUPPORT);
    const std::pair<DWORD, std::wstring> supportTexts[] = {
        {SS_LEFT, L"Send your comments to:"},
        {SS_CENTER, L"support@example.org"},
        {SS_LEFT, L"You will find more PC games at"},
        {SS_LEFT, L"our web-site:"},
        {SS_CENTER, L"www.example.org"},
        {SS_LEFT, L"Our Pocket PC games:"},
        {SS_CENTER, L"www.example.org/pocketpc"},
        {SS_LEFT, L"Online games are free to play:"},
        {SS_CENTER, L"www.example.org/online"},
    };
    // Every control of this dialog is unnamed, so the texts are matched by position; the tenth,
    // checked after the loop, is the dialog's heading text.
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(std::wstring(support.items[i].windowClass), L"STATIC");
        EXPECT_EQ(support.items[i].style & SS_TYPEMASK, supportTexts[i].first) << i;
        EXPECT_EQ(text(support.items[i]), supportTexts[i].second);
    }
    EXPECT_EQ(text(support.items[9]), L"Support");

    const DLGTEMPLATE& about = dialog(IDD_ABOUT);
    EXPECT_EQ(about.items[0].style & SS_TYPEMASK, SS_BITMAP);
    // The picture is named by its bitmap id, one of the 1000 to 1066 that the first test finds in
    // the table; the control itself carries no text.
    EXPECT_EQ(about.items[0].resource, 1006);
    EXPECT_EQ(about.items[0].text, nullptr);
    EXPECT_EQ(text(about.items[1]), L"Orbshift 2");
    EXPECT_EQ(text(about.items[2]), L"About...");

    const DLGITEMTEMPLATE* score = control(dialog(IDD_GAME_OVER), IDC_GAME_OVER_SCORE);
    EXPECT_EQ(score->style & SS_TYPEMASK, SS_RIGHT);
    EXPECT_EQ(text(*score), L"99999999");
}

}  // namespace
