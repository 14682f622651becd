// The menu, its menu-bar description, the accelerators and the string table.
#include "resources/templates.h"

#include <iterator>

#include "resources/resource_ids.h"

namespace {

// Id 0 with no text stands for a dividing line between groups of commands.
constexpr MENUITEMTEMPLATE Separator = {0, nullptr};

// In display order. Continue is deleted by its command id while a game is on screen, which shifts
// the later positions, so code should find items by command and not by index.
constexpr MENUITEMTEMPLATE gameItems[] = {
    {IDM_CONTINUE, L"Continue"},
    {IDM_NEW_GAME, L"New game"},
    {IDM_DEMO, L"Demo"},
    Separator,
    {IDM_OPTIONS, L"Options"},
    {IDM_TOP_TEN, L"Top 10"},
    Separator,
    {IDM_EXIT, L"Exit"},
};

constexpr MENUITEMTEMPLATE helpItems[] = {
    {IDM_RULES, L"Game rules"},
    {IDM_SUPPORT, L"Support"},
    {IDM_ABOUT, L"About"},
};

// The order counts: the last word of each button in menuBarDescription is an index into this
// array, 0 for Game and 1 for Help.
constexpr MENUPOPUPTEMPLATE popups[] = {
    {L"Game", gameItems, static_cast<WORD>(std::size(gameItems))},
    {L"Help", helpItems, static_cast<WORD>(std::size(helpItems))},
};

// I_IMAGENONE is a negative number; the cast keeps its low 16 bits to fit a word of the
// description.
constexpr WORD ImageNone = static_cast<WORD>(I_IMAGENONE);
constexpr WORD DropDownStyle = TBSTYLE_DROPDOWN | TBSTYLE_AUTOSIZE;

}  // namespace

const MENUTEMPLATE gameMenu = {popups, static_cast<WORD>(std::size(popups))};

// Per button: image, command, state, style, string id, 0, submenu index.
// clang-format off
const WORD menuBarDescription[] = {
    IDR_MENU_BAR, 2,
    ImageNone, IDM_GAME_BUTTON, TBSTATE_ENABLED, DropDownStyle, IDS_GAME, 0, 0,
    ImageNone, IDM_HELP_BUTTON, TBSTATE_ENABLED, DropDownStyle, IDS_HELP, 0, 1,
};
// clang-format on
const std::size_t menuBarDescriptionWords = std::size(menuBarDescription);

// With FVIRTKEY the letters are virtual key codes, which equal the capital letters' character
// codes, so Caps Lock makes no difference.
const ACCEL accelerators[] = {
    {FVIRTKEY | FNOINVERT | FCONTROL, 'N', IDM_HELP_BUTTON},
    {FVIRTKEY | FNOINVERT | FCONTROL, 'D', IDM_CTRL_D},
};
const std::size_t acceleratorCount = std::size(accelerators);

// Entries need no id order. The resource table walks them by stringCount, so a new string has to
// be added just here.
const StringResource strings[] = {
    {IDS_TITLE, L"Orbshift"},
    {IDS_CLASS_NAME, L"DOVAVOVADU"},
    {IDS_HELP, L"Help"},
    {IDS_GAME, L"Game"},
};
const std::size_t stringCount = std::size(strings);
