/*
 * Builds the contest's HTML pages as strings, and turns table places and times into text. Each
 * page function makes a body and hands it to layout(), which adds the head and the header. Values
 * are escaped where they are put into the markup, not later, because layout() takes the body as
 * finished HTML. The functions keep no state, so their order of calls does not matter.
 */
#include "server/pages.h"

#include <ctime>

#include "server/text.h"

namespace server {
namespace {

// The title is plain text and escaped here; the body goes in as it is, so a caller must have
// escaped what it put there.
std::string layout(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>" +
           escapeHtml(title) +
           " - Orbshift contest</title><link rel=\"stylesheet\" href=\"/style.css\"></head>"
           "<body><header><a href=\"/\">Orbshift contest</a> <a href=\"/contest\">Submit a "
           "result</a></header><main>\n" +
           body + "</main></body></html>\n";
}

// The link's text goes in unescaped: pass fixed words only. The address writes & as &amp; because
// it stands inside an attribute.
std::string pageLink(int level, int page, const char* text)
{
    return "<a href=\"/?level=" + std::to_string(level) + "&amp;page=" + std::to_string(page) +
           "\">" + text + "</a>";
}

// The next page starts after the last line shown, wherever it stands by then.
std::string nextLink(int level, const Place& after)
{
    return "<a href=\"/?level=" + std::to_string(level) + "&amp;after=" + placeText(after) +
           "\">Next</a>";
}

// One level's section, its heading also the anchor's id. The level indexes LevelNames unchecked,
// so it must be a valid one.
std::string table(const TableView& view)
{
    const std::string levelName = LevelNames[view.level];
    std::string html = "<section id=\"" + levelName + "\"><h2>" + levelName + "</h2>";
    if (view.lines.empty()) {
        html += "<p class=\"empty\">No result yet.</p>";
    } else {
        html += "<table><thead><tr><th>Rank</th><th>Name</th><th>Score</th><th>Date</th>"
                "<th>Verified</th></tr></thead><tbody>";
        for (const Standing& line : view.lines) {
            html += std::string("<tr") + (line.verified ? "" : " class=\"unverified\"") + "><td>" +
                    std::to_string(line.rank) + "</td><td>" + escapeHtml(line.name) + "</td><td>" +
                    std::to_string(line.score) + "</td><td>" + isoDate(line.submittedAt) +
                    "</td><td>" + (line.verified ? "verified" : "not verified") + "</td></tr>";
        }
        html += "</tbody></table>";
    }
    // A table of one page gets no links. Previous goes by page number, but Next by the last line's
    // place, so that lines entering above in the meantime do not make the next page repeat some
    // already seen.
    if (view.pages > 1) {
        html += "<nav>";
        if (view.page > 1) {
            html += pageLink(view.level, view.page - 1, "Previous") + " ";
        }
        html += "page " + std::to_string(view.page) + " of " + std::to_string(view.pages);
        if (view.next) {
            html += " " + nextLink(view.level, *view.next);
        }
        html += "</nav>";
    }
    return html + "</section>\n";
}

// An accepted entry's level, score and rank are shown; for the other kinds the reason alone says
// what happened. The full stop is added here, so reasons come without one.
std::string verdictText(const Verdict& verdict)
{
    const Entry& entry = verdict.entry;
    switch (verdict.kind) {
    case Verdict::Kind::Accepted:
        return "<p class=\"accepted\">Accepted: " + std::string(LevelNames[entry.level]) +
               ", score " + std::to_string(entry.score) + ", rank " + std::to_string(verdict.rank) +
               (entry.verified ? ", verified by its replay." : ", not verified (no replay).") +
               "</p>";
    // Listed instead of a default, so that a compiler that checks switches over enums points here
    // when a kind is added.
    case Verdict::Kind::Duplicate:
    case Verdict::Kind::Refused:
    case Verdict::Kind::RateLimited: break;
    }
    return "<p class=\"refused\">Not accepted: " + escapeHtml(verdict.reason) + ".</p>";
}

}  // namespace

// Standing 7 and id 12 give "7.12", which parsePlace reads back.
std::string placeText(const Place& place)
{
    return std::to_string(place.standing) + "." + std::to_string(place.id);
}

// The text comes from a page's address, so whatever is not two plain numbers around a dot gives
// nullopt, not an exception.
std::optional<Place> parsePlace(const std::string& text)
{
    const std::size_t dot = text.find('.');
    const auto number = [](const std::string& digits) -> std::optional<std::int64_t> {
        // Eighteen digits always fit in 64 bits (the largest value has nineteen), so stoll cannot
        // overflow. Signs, spaces and empty parts are refused too.
        if (digits.empty() || digits.size() > 18 ||
            digits.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        return std::stoll(digits);
    };
    if (dot == std::string::npos) {
        return std::nullopt;
    }
    // Split at the first dot: "7.12" gives 7 and 12, while "7.12.3" leaves "12.3" for the id,
    // which fails on its second dot.
    const auto standing = number(text.substr(0, dot));
    const auto id = number(text.substr(dot + 1));
    if (!standing || !id) {
        return std::nullopt;
    }
    return Place{*standing, *id};
}

// The second and third columns are styled by position, as the name and the score: keep this in
// step with the column order in table().
std::string styleSheet()
{
    return "body{font-family:sans-serif;margin:0;color:#111;background:#fafafa}"
           "header{background:#234;padding:.6em 1em}header a{color:#fff;margin-right:1em}"
           "main{max-width:40em;margin:auto;padding:0 1em}"
           "table{border-collapse:collapse;width:100%;font-size:.9em}"
           "th,td{text-align:left;padding:.3em .2em;border-bottom:1px solid #ccc}"
           "td:nth-child(2){overflow-wrap:anywhere}"
           "td:nth-child(3){text-align:right;font-variant-numeric:tabular-nums}"
           "tr.unverified{color:#555;font-style:italic}"
           "label{display:block;margin:.8em 0 .2em}"
           "input{font-size:1em;padding:.4em;width:100%;box-sizing:border-box}"
           "button{font-size:1em;padding:.5em 1.5em;margin-top:1em}"
           ".accepted{border-left:.4em solid #1a7f37;padding-left:.6em}"
           ".refused{border-left:.4em solid #b35900;padding-left:.6em}"
           "nav{margin:.5em 0}\n";
}

std::string tablesPage(const std::vector<TableView>& tables)
{
    std::string body = "<h1>Best results</h1><p>Results proved by a replay of the game come "
                       "first; the others are marked not verified.</p>\n";
    for (const TableView& view : tables) {
        body += table(view);
    }
    return layout("Best results", body);
}

std::string formPage()
{
    // The replay's bytes are sent only with multipart/form-data; the default encoding would send
    // just the file's name. The lengths and the pattern are checked by the browser, so a request
    // made without this form need not keep to them.
    return layout(
        "Submit a result",
        "<h1>Submit your best result</h1>"
        "<p>Give the name you play under and the code the game's Top 10 dialog shows. Add the "
        "game's replay to have the result verified.</p>"
        "<form method=\"post\" action=\"/contest\" enctype=\"multipart/form-data\">"
        "<label for=\"name\">Name</label>"
        "<input id=\"name\" name=\"name\" maxlength=\"12\" required autocomplete=\"nickname\">"
        "<label for=\"code\">Contest code</label>"
        "<input id=\"code\" name=\"code\" maxlength=\"12\" minlength=\"12\" required "
        "pattern=\"[0-9A-Fa-f]{12}\" autocapitalize=\"characters\" spellcheck=\"false\">"
        "<label for=\"replay\">Replay (optional)</label>"
        "<input id=\"replay\" name=\"replay\" type=\"file\">"
        "<button type=\"submit\">Submit</button></form>\n");
}

std::string verdictPage(const Verdict& verdict)
{
    return layout(verdict.kind == Verdict::Kind::Accepted ? "Accepted" : "Not accepted",
                  "<h1>Your submission</h1>" + verdictText(verdict) +
                      "<p><a href=\"/\">The tables</a> <a href=\"/contest\">Submit another "
                      "result</a></p>\n");
}

// Both texts are plain and escaped here; the title appears twice, and layout() escapes its own use
// of it.
std::string errorPage(const std::string& title, const std::string& message)
{
    return layout(title, "<h1>" + escapeHtml(title) + "</h1><p>" + escapeHtml(message) + "</p>\n");
}

namespace {

// Gives an empty string when the year does not fit in a tm. gmtime_r fills the caller's own tm,
// where gmtime would share one between threads.
std::string formatUtc(std::int64_t secondsSince1970, const char* format)
{
    const auto seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm date{};
    if (gmtime_r(&seconds, &date) == nullptr) {
        return "";
    }
    // Room for the longer of the two formats: a time such as 1970-01-01T00:00:00Z takes 20
    // characters and the ending zero.
    char text[32];
    std::strftime(text, sizeof text, format, &date);
    return text;
}

}  // namespace

std::string isoDate(std::int64_t secondsSince1970)
{
    return formatUtc(secondsSince1970, "%Y-%m-%d");
}

std::string isoTime(std::int64_t secondsSince1970)
{
    return formatUtc(secondsSince1970, "%Y-%m-%dT%H:%M:%SZ");
}

}  // namespace server
