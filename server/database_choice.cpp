/*
 * Settles where the contest's data lives, a connection string or a folder, and opens the database
 * that fits. A choice goes through completeChoice first: openChosen and describe look only at
 * whether the connection string is empty, and would take a choice with both fields empty for
 * SQLite in a nameless folder.
 */
#include "server/database_choice.h"

#include <cstdlib>

namespace server {
namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string defaultDataFolder()
{
    const std::string data = environment("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over, so that the folder it gives does not move with the
    // directory the server starts in.
    if (!data.empty() && data[0] == '/') {
        return data + "/orbshift-contest";
    }
    const std::string home = environment("HOME");
    return (home.empty() ? "." : home) + "/.local/share/orbshift-contest";
}

}  // namespace

bool completeChoice(DatabaseChoice& choice, std::string& problem)
{
    if (choice.database.empty()) {
        choice.database = environment("ORBSHIFT_CONTEST_DATABASE");
    }
    if (!choice.database.empty() && !choice.dataFolder.empty()) {
        problem = "give --data or --database, not both";
        return false;
    }
    if (choice.database.empty() && choice.dataFolder.empty()) {
        choice.dataFolder = environment("ORBSHIFT_CONTEST_DATA");
    }
    if (choice.database.empty() && choice.dataFolder.empty()) {
        choice.dataFolder = defaultDataFolder();
    }
    return true;
}

std::unique_ptr<Database> openChosen(const DatabaseChoice& choice, int connections)
{
    return choice.database.empty() ? openSqlite(choice.dataFolder)
                                   : openPostgres(choice.database, connections);
}

std::string describe(const DatabaseChoice& choice)
{
    return choice.database.empty() ? "SQLite in " + choice.dataFolder : "PostgreSQL";
}

}  // namespace server
