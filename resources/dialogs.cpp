// The dialog templates, in dialog units, each control in template order.
#include "resources/templates.h"

#include "platform/api/shell.h"
#include "resources/resource_ids.h"

namespace {

// The id of controls that the program never addresses.
constexpr WORD IDC_STATIC = 0xFFFF;

// Every dialog here starts from this style; only the Top 10 takes the border off again. DS_SETFONT
// tells the reader of a template that it carries a font, which dialog() fills in from FontSize and
// FontName. DS_CENTER is why dialog() can leave the position at 0, 0.
constexpr DWORD DialogStyle = WS_POPUP | WS_VISIBLE | WS_BORDER | DS_SETFONT | DS_CENTER;
constexpr WORD FontSize = 8;
constexpr const WCHAR* FontName = L"MS Sans Serif";

// A control's place in its dialog, in dialog units: the top-left corner, then width and height,
// not the right and bottom edges.
struct Box {
    short x;
    short y;
    short cx;
    short cy;
};

// The other control helpers all end here, so a style given to them only adds to WS_CHILD |
// WS_VISIBLE. The initializer is positional and must follow DLGITEMTEMPLATE's member order.
constexpr DLGITEMTEMPLATE control(const WCHAR* windowClass, DWORD style, WORD id, Box box,
                                  const WCHAR* text)
{
    return {
        WS_CHILD | WS_VISIBLE | style, 0, box.x, box.y, box.cx, box.cy, id, windowClass, text, 0};
}

// `alignment` may carry further SS_ bits, as the Top 10's sunken code field does.
constexpr DLGITEMTEMPLATE staticText(DWORD alignment, WORD id, Box box, const WCHAR* text)
{
    return control(WC_STATIC, alignment, id, box, text);
}

// A frame has IDC_STATIC for its id, so code cannot address it. Its style is 0 or WS_GROUP, which
// closes the group of the controls listed before it.
constexpr DLGITEMTEMPLATE groupBox(DWORD style, Box box, const WCHAR* text)
{
    return control(WC_BUTTON, BS_GROUPBOX | style, IDC_STATIC, box, text);
}

// Choosing an automatic radio button clears the others of its group, which runs in template order
// from a control with WS_GROUP to the next one with it. In the options, Unicolor and Novice carry
// it; without Novice's, choosing a level would clear the game type.
constexpr DLGITEMTEMPLATE radioButton(DWORD style, WORD id, Box box, const WCHAR* text)
{
    return control(WC_BUTTON, BS_AUTORADIOBUTTON | style, id, box, text);
}

constexpr DLGITEMTEMPLATE checkBox(WORD id, Box box, const WCHAR* text)
{
    return control(WC_BUTTON, BS_AUTOCHECKBOX | WS_TABSTOP, id, box, text);
}

// A bitmap control names its picture by resource id instead of text. The About box passes
// IDB_FIRST_GEM + 6 = 1006: colour 0 at k = 6, a gem 3 + 2 * 6 = 15 pixels square.
constexpr DLGITEMTEMPLATE picture(Box box, WORD bitmap)
{
    DLGITEMTEMPLATE item = control(WC_STATIC, SS_BITMAP, IDC_STATIC, box, nullptr);
    item.resource = bitmap;
    return item;
}

// The control count is deduced from the array, so a control added to a list needs no other change
// here.
template <std::size_t Count>
constexpr DLGTEMPLATE dialog(DWORD style, short cx, short cy, const DLGITEMTEMPLATE (&items)[Count])
{
    return {style, 0, 0, 0, cx, cy, L"", FontSize, FontName, items, static_cast<WORD>(Count)};
}

// ---- Top 10 (102) ----

constexpr short TopTenRowY(int row) { return static_cast<short>(16 + 8 * row); }

// Rows 0 to 9 take the ids 1059 to 1068. Rows are 8 units high and 8 apart, so they touch without
// overlapping: row 9 starts at 16 + 72 = 88 and ends at 96, inside the "Best results" frame that
// ends at 100.
constexpr DLGITEMTEMPLATE topTenName(int row)
{
    return staticText(SS_LEFT, static_cast<WORD>(IDC_TOPTEN_FIRST_NAME + row),
                      {22, TopTenRowY(row), 68, 8}, L"------------");
}

// Wide enough for the ten digits of the largest score a record holds; the
// extra width lies in the gap after the name, so shorter scores stay put.
constexpr DLGITEMTEMPLATE topTenScore(int row)
{
    // Rows 0 to 9 take the ids 1078 to 1087. The next, 1088, is the contest address, so an
    // eleventh row would need new numbers.
    return staticText(SS_RIGHT, static_cast<WORD>(IDC_TOPTEN_FIRST_SCORE + row),
                      {93, TopTenRowY(row), 41, 8}, L"99999999");
}

// The level button starts at 152, below the outer frame's end at 150, and reaches 166, the
// dialog's full height. A taller frame or button needs a taller dialog.
constexpr DLGITEMTEMPLATE topTenItems[] = {
    staticText(SS_CENTER | SS_SUNKEN, IDC_TOPTEN_CODE, {46, 138, 62, 10}, L"000000000000"),
    control(WC_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, IDC_TOPTEN_LEVEL, {52, 152, 50, 14},
            L"Novice"),
    topTenName(0),
    topTenName(1),
    topTenName(2),
    topTenName(3),
    topTenName(4),
    topTenName(5),
    topTenName(6),
    topTenName(7),
    topTenName(8),
    topTenName(9),
    topTenScore(0),
    topTenScore(1),
    topTenScore(2),
    topTenScore(3),
    topTenScore(4),
    topTenScore(5),
    topTenScore(6),
    topTenScore(7),
    topTenScore(8),
    topTenScore(9),
    groupBox(0, {14, 8, 128, 92}, L"Best results"),
    staticText(SS_LEFT, IDC_STATIC, {15, 102, 128, 8}, L"To submit your best resut to the online"),
    staticText(SS_LEFT, IDC_STATIC, {15, 110, 98, 8}, L"contest, please fill the form at:"),
    staticText(SS_LEFT, IDC_TOPTEN_CONTEST_ADDRESS, {34, 119, 90, 8}, ORBSHIFT_CONTEST_URL),
    staticText(SS_LEFT, IDC_STATIC, {15, 128, 121, 8}, L"Use the following string as the code:"),
    groupBox(0, {6, 0, 146, 150}, L"Top 10"),
};

// ---- Options (2000) ----

constexpr DLGITEMTEMPLATE optionsItems[] = {
    radioButton(WS_GROUP, IDC_UNICOLOR, {35, 29, 61, 10}, L"Unicolor game"),
    radioButton(0, IDC_QUADCOLOR, {35, 40, 68, 10}, L"Quadcolor game"),
    radioButton(0, IDC_SMARTMIX, {35, 51, 64, 10}, L"SmartMix game"),
    radioButton(0, IDC_ADVANCED_MIX, {35, 62, 81, 10}, L"Advanced Mix game"),
    radioButton(WS_GROUP, IDC_NOVICE, {35, 88, 39, 10}, L"Novice"),
    radioButton(0, IDC_EXPERT, {35, 98, 36, 10}, L"Expert"),
    radioButton(0, IDC_MASTER, {35, 108, 37, 10}, L"Master"),
    groupBox(0, {26, 78, 102, 43}, L"Difficulty level"),
    checkBox(IDC_SOUND, {27, 124, 37, 10}, L"Sound"),
    checkBox(IDC_AUTORUN, {27, 134, 41, 10}, L"Autorun"),
    groupBox(WS_GROUP, {26, 17, 102, 60}, L"Type of the game"),
    groupBox(0, {15, 7, 124, 151}, L"Options"),
};

// ---- Game rules (6000) ----

constexpr DLGITEMTEMPLATE rulesItems[] = {
    control(WC_EDIT, ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL, IDC_RULES_TEXT,
            {10, 16, 138, 139}, L""),
    groupBox(0, {4, 7, 150, 153}, L"Game rules"),
};

// ---- Support (7000) ----

constexpr DLGITEMTEMPLATE supportItems[] = {
    staticText(SS_LEFT, IDC_STATIC, {25, 24, 78, 8}, L"Send your comments to:"),
    staticText(SS_CENTER, IDC_STATIC, {35, 36, 84, 8}, L"support@example.org"),
    staticText(SS_LEFT, IDC_STATIC, {25, 47, 99, 8}, L"You will find more PC games at"),
    staticText(SS_LEFT, IDC_STATIC, {25, 55, 48, 8}, L"our web-site:"),
    staticText(SS_CENTER, IDC_STATIC, {40, 67, 75, 8}, L"www.example.org"),
    staticText(SS_LEFT, IDC_STATIC, {25, 79, 74, 8}, L"Our Pocket PC games:"),
    staticText(SS_CENTER, IDC_STATIC, {29, 91, 96, 8}, L"www.example.org/pocketpc"),
    staticText(SS_LEFT, IDC_STATIC, {25, 103, 95, 8}, L"Online games are free to play:"),
    staticText(SS_CENTER, IDC_STATIC, {31, 115, 93, 8}, L"www.example.org/online"),
    groupBox(0, {17, 7, 122, 152}, L"Support"),
};

// ---- About (8000), game over (9000), name (10000) ----

constexpr DLGITEMTEMPLATE aboutItems[] = {
    picture({14, 22, 10, 9}, IDB_FIRST_GEM + 6),
    staticText(SS_LEFT, IDC_STATIC, {30, 23, 60, 8}, L"Orbshift 2"),
    groupBox(0, {7, 7, 122, 67}, L"About..."),
};

// Only the score has an id of its own; its digits are a placeholder for the text set at run time.
constexpr DLGITEMTEMPLATE gameOverItems[] = {
    staticText(SS_LEFT, IDC_STATIC, {23, 29, 47, 8}, L"Your score is:"),
    // Ten digits wide, reaching left into the gap after the label.
    staticText(SS_RIGHT, IDC_GAME_OVER_SCORE, {71, 29, 40, 8}, L"99999999"),
    groupBox(0, {7, 7, 122, 67}, L"Game over"),
};

// ES_AUTOHSCROLL lets a name run past the visible width of the field. The template has no button,
// so accepting the name is left to the code that runs the dialog.
constexpr DLGITEMTEMPLATE enterNameItems[] = {
    control(WC_EDIT, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, IDC_PLAYER_NAME,
            {13, 24, 108, 14}, L""),
    groupBox(0, {7, 7, 122, 67}, L"Enter name"),
};

}  // namespace

// A const object at namespace scope is private to its file unless declared extern first. The
// declarations in templates.h do that, so these definitions need that include to be seen by the
// resource table.
const DLGTEMPLATE topTenDialog = dialog(DialogStyle & ~WS_BORDER, 158, 166, topTenItems);
const DLGTEMPLATE optionsDialog = dialog(DialogStyle, 158, 165, optionsItems);
const DLGTEMPLATE rulesDialog = dialog(DialogStyle, 158, 165, rulesItems);
const DLGTEMPLATE supportDialog = dialog(DialogStyle, 158, 165, supportItems);
// The three small dialogs share one size and one frame: 7 + 122 leaves 7 of the 136 units at the
// right, and 7 + 67 leaves 7 of the 81 below. Change the size and the frames together.
const DLGTEMPLATE aboutDialog = dialog(DialogStyle, 136, 81, aboutItems);
const DLGTEMPLATE gameOverDialog = dialog(DialogStyle, 136, 81, gameOverItems);
const DLGTEMPLATE enterNameDialog = dialog(DialogStyle, 136, 81, enterNameItems);
