// Identifiers of the program's resources, of the controls in its dialog
// templates and of its menu commands. Numbers are shared by resources of
// different types (102 is a dialog, the menu and the menu-bar description).
#pragma once

// ---- Bitmaps -------------------------------------------------------------------

// Gem of colour c (0..5) at 3 + 2k pixels square (k = 0..6): IDB_FIRST_GEM + 7c + k.
constexpr int IDB_FIRST_GEM = 1000;
// Digits 0..9, then the slash, then the letters A C E I M N O P R S T V X.
constexpr int IDB_FIRST_DIGIT = 1042;
constexpr int IDB_SLASH = 1052;
constexpr int IDB_FIRST_LETTER = 1053;
constexpr int IDB_LAST_GLYPH = 1065;
// The title picture, 240 x 270, 8 bits per pixel with a palette.
constexpr int IDB_TITLE = 1066;

// ---- Icon, strings, menu, accelerators -----------------------------------------------

constexpr int IDI_ORBSHIFT = 101;

constexpr int IDS_TITLE = 1;
constexpr int IDS_CLASS_NAME = 3;
constexpr int IDS_HELP = 104;
constexpr int IDS_GAME = 40006;

// Menu 102 and its menu-bar description (RCDATA 102).
constexpr int IDR_MENU_BAR = 102;
constexpr int IDA_ACCELERATORS = 208;

// ---- Commands --------------------------------------------------------------------

// The menu bar's two buttons. Ctrl+N gives the Help button's command, Ctrl+D
// IDM_CTRL_D; the main window handles neither.
constexpr int IDM_HELP_BUTTON = 40001;
constexpr int IDM_CTRL_D = 40002;
constexpr int IDM_GAME_BUTTON = 40004;

constexpr int IDM_CONTINUE = 40016;
constexpr int IDM_NEW_GAME = 40009;
constexpr int IDM_DEMO = 40010;
constexpr int IDM_OPTIONS = 40011;
constexpr int IDM_TOP_TEN = 40012;
constexpr int IDM_EXIT = 40013;
constexpr int IDM_RULES = 40007;
constexpr int IDM_SUPPORT = 40008;
constexpr int IDM_ABOUT = 40003;

// ---- Dialogs and their controls -----------------------------------------------------

constexpr int IDD_TOP_TEN = 102;
constexpr int IDD_OPTIONS = 2000;
constexpr int IDD_RULES = 6000;
constexpr int IDD_SUPPORT = 7000;
constexpr int IDD_ABOUT = 8000;
constexpr int IDD_GAME_OVER = 9000;
constexpr int IDD_ENTER_NAME = 10000;

// Options: the game types 1..4 are IDC_UNICOLOR - 1 + type, the levels
// 0..2 are IDC_NOVICE + level. No control carries IDC_OPTIONS_RESTORE.
constexpr int IDC_OPTIONS_RESTORE = 2002;
constexpr int IDC_UNICOLOR = 2003;
constexpr int IDC_QUADCOLOR = 2004;
constexpr int IDC_SMARTMIX = 2005;
constexpr int IDC_ADVANCED_MIX = 2006;
constexpr int IDC_NOVICE = 2007;
constexpr int IDC_EXPERT = 2008;
constexpr int IDC_MASTER = 2009;
constexpr int IDC_SOUND = 2010;
constexpr int IDC_AUTORUN = 2011;

constexpr int IDC_RULES_TEXT = 6001;
constexpr int IDC_GAME_OVER_SCORE = 9001;
constexpr int IDC_PLAYER_NAME = 10001;

// Top 10: row i (0..9) shows its name in IDC_TOPTEN_FIRST_NAME + i and its
// score in IDC_TOPTEN_FIRST_SCORE + i.
constexpr int IDC_TOPTEN_CODE = 1057;
constexpr int IDC_TOPTEN_LEVEL = 1058;
constexpr int IDC_TOPTEN_FIRST_NAME = 1059;
constexpr int IDC_TOPTEN_FIRST_SCORE = 1078;
// The contest form's address, set when the program is built.
constexpr int IDC_TOPTEN_CONTEST_ADDRESS = 1088;

// ---- Sound cues (type L"WAVE") -------------------------------------------------------

// A colour retired, or the game-over dialog opened.
constexpr int IDW_COLOUR_RETIRED = 7000;
// A gem launched, or a title-screen button tapped.
constexpr int IDW_CLICK = 7001;
// A round ended and new gems drop.
constexpr int IDW_NEW_GEMS = 7002;
// Gems removed.
constexpr int IDW_GEMS_REMOVED = 7003;
