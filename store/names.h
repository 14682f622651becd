// The names of the levels and the game types, as the tools, the verifier and
// the contest write them.
#pragma once

// 0 Novice, 1 Expert, 2 Master: the saved record's level and the top-ten
// tables' order.
constexpr int LevelCount = 3;
constexpr const char* LevelNames[LevelCount] = {"Novice", "Expert", "Master"};

// By game type 1..4 (0 is none).
constexpr int GameTypeCount = 4;
constexpr const char* GameTypeNames[GameTypeCount + 1] = {"", "Unicolor", "Quadcolor", "SmartMix",
                                                          "AdvancedMix"};
