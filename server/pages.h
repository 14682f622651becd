// The contest's pages: plain HTML with one style sheet, every text from a
// player or the database escaped.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/database.h"

namespace server {

constexpr int LinesPerPage = 20;

struct TableView {
    int level = 0;
    int page = 1;   // from 1
    int pages = 1;  // at least 1, for an empty table too
    std::vector<Standing> lines;
    std::optional<Place> next;  // where the next page starts, when there is one
};

// A place as a page link gives it ("standing.id"), and back.
std::string placeText(const Place& place);
std::optional<Place> parsePlace(const std::string& text);

std::string styleSheet();
// GET /: the tables given, each with links to its other pages.
std::string tablesPage(const std::vector<TableView>& tables);
// GET /contest: the form the game's Top 10 dialog points at.
std::string formPage();
// POST /contest: what became of the submission.
std::string verdictPage(const Verdict& verdict);
std::string errorPage(const std::string& title, const std::string& message);

// The date of `secondsSince1970` (UTC) as YYYY-MM-DD.
std::string isoDate(std::int64_t secondsSince1970);
// The time of `secondsSince1970` (UTC) as YYYY-MM-DDTHH:MM:SSZ.
std::string isoTime(std::int64_t secondsSince1970);

}  // namespace server
