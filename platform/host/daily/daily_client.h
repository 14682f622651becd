// The game's one talk with the network: today's daily challenge and an
// attempt at it from the contest server, and the player's key that the
// attempt is made with, kept in the host's settings folder beside the
// window's file ($XDG_CONFIG_HOME/orbshift).
#pragma once

#include <string>

#include "platform/api/launch.h"

namespace daily {

// $XDG_CONFIG_HOME/orbshift, or ~/.config/orbshift; empty when there is no home.
std::string settingsFolder();

// The player's key (32 lower-case hexadecimal digits: 128 random bits) kept
// in `folder`/player, made and kept there at its first use; empty, with
// `problem` set, when it can be neither read nor kept.
std::string playerKey(const std::string& folder, std::string& problem);

struct Attempt {
    std::string id;  // the attempt's number, as the server gave it
    bool ranked = false;
    std::string note;  // the server's word on it: ranked, or practice
    launch::Challenge challenge;
    std::string name;  // the name its game is to rank under; empty: none given
};

// Asks `server` (http://HOST[:PORT]) for today's challenge of `gameType`
// and `level`, then for an attempt at it with `key` under `name` (none when
// empty): the server refuses a name the game could not rank under before
// the try is spent. False with `problem` set (one line for the player)
// when it cannot.
bool startAttempt(const std::string& server, const std::string& key, const std::string& name,
                  int gameType, int level, Attempt& attempt, std::string& problem);

// The attempt kept for the tool that sends its game.
struct KeptAttempt {
    std::string id;
    unsigned challenge = 0;
    std::string name;  // empty when the attempt was asked without one
};

// `folder`/daily: the attempt's number, the challenge's and the name, kept
// and read back.
bool keepAttempt(const std::string& folder, const Attempt& attempt, std::string& problem);
bool readAttempt(const std::string& folder, KeptAttempt& kept, std::string& problem);

}  // namespace daily
