// The admin tool of the build, run on a test's database.
#pragma once

#include <string>
#include <vector>

#include "tests/server/server_process.h"

namespace contest_test {

// orbshift-contest-admin on `database`, its words quoted for the shell.
inline CommandRun admin(const TestDatabase& database, const std::vector<std::string>& words)
{
    std::string command = ORBSHIFT_CONTEST_ADMIN;
    for (const std::string& word : database.serverOptions()) command += " '" + word + "'";
    for (const std::string& word : words) command += " '" + word + "'";
    return runCommand(command);
}

}  // namespace contest_test
