// Which database a contest program opens, as the server and the admin tool
// both choose it: --data or --database, else the environment's
// ORBSHIFT_CONTEST_DATABASE (which wins over ORBSHIFT_CONTEST_DATA), else
// the user's data folder.
#pragma once

#include <memory>
#include <string>

#include "server/database.h"

namespace server {

struct DatabaseChoice {
    std::string dataFolder;  // SQLite's, when database is empty
    std::string database;    // a PostgreSQL connection string
};

// Fills in what the options left out from the environment and the
// defaults; false, with `problem` set, when both were given.
bool completeChoice(DatabaseChoice& choice, std::string& problem);

// Opens the chosen database, with at most `connections` to PostgreSQL.
std::unique_ptr<Database> openChosen(const DatabaseChoice& choice, int connections);

// What it is, for a line that says so: "SQLite in FOLDER" or "PostgreSQL".
std::string describe(const DatabaseChoice& choice);

}  // namespace server
