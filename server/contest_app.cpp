#include "server/contest_app.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "codings/base64.h"
#include "server/json.h"
#include "server/text.h"

namespace server {
namespace {

constexpr const char* JsonType = "application/json";
constexpr const char* HtmlType = "text/html; charset=utf-8";

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t secondsSince1970()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The value of `name` in a query, form or JSON object; empty when it is absent.
std::string valueOf(const std::map<std::string, std::string>& fields, const char* name)
{
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

SubmissionInput formInput(const std::map<std::string, std::string>& fields)
{
    return {valueOf(fields, "name"), valueOf(fields, "code"), valueOf(fields, "replay")};
}

// A page number from 1, or 1 for anything else.
int pageNumber(const std::string& text)
{
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return 1;
    }
    return std::max(1, std::stoi(text));
}

int verdictStatus(Verdict::Kind kind)
{
    switch (kind) {
    case Verdict::Kind::Accepted: return 200;
    case Verdict::Kind::Duplicate: return 409;
    case Verdict::Kind::Refused: return 422;
    case Verdict::Kind::RateLimited: return 429;
    }
    return 500;
}

std::string refusalJson(const std::string& reason)
{
    return writeJson({{"accepted", false}, {"reason", reason}});
}

std::string verdictJson(const Verdict& verdict)
{
    if (verdict.kind != Verdict::Kind::Accepted) {
        return refusalJson(verdict.reason);
    }
    const Entry& entry = verdict.entry;
    return writeJson({{"accepted", true},
                      {"level", LevelNames[entry.level]},
                      {"score", entry.score},
                      {"rank", verdict.rank},
                      {"verified", entry.verified}});
}

Response verdictResponse(const Verdict& verdict, std::string body, const char* contentType)
{
    Response response;
    response.status = verdictStatus(verdict.kind);
    response.contentType = contentType;
    response.body = std::move(body);
    if (verdict.kind == Verdict::Kind::RateLimited) {
        response.headers.emplace_back("Retry-After", "60");
    }
    return response;
}

Response jsonError(int status, const std::string& reason)
{
    return {status, JsonType, refusalJson(reason), {}};
}

Response htmlError(int status, const std::string& title, const std::string& message)
{
    return {status, HtmlType, errorPage(title, message), {}};
}

bool isApi(const Request& request) { return request.path.rfind("/api/", 0) == 0; }

}  // namespace

ContestApp::ContestApp(Database& database, ReplayVerifier verify, const AppOptions& options)
    : database_(database),
      verify_(std::move(verify)),
      limiter_(options.submissionsPerMinute),
      readLimiter_(options.readsPerMinute),
      submissionLog_(options.submissionLog)
{
}

void ContestApp::countConnectionsWith(std::function<int()> openConnections)
{
    openConnections_ = std::move(openConnections);
}

Response ContestApp::handle(const Request& request)
{
    Response response;
    try {
        if (request.body.size() > MaxBodyBytes) {
            response = tooLarge(request);
        } else if (request.method == "GET" && request.path != "/style.css" &&
                   request.path != "/health" &&
                   !readLimiter_.allow(addressKey(request.remoteAddress), steadySeconds())) {
            response = isApi(request)
                           ? jsonError(429, "too many requests from this address; try again soon")
                           : htmlError(429, "Too many requests",
                                       "Too many requests from this address; try again soon.");
            response.headers.emplace_back("Retry-After", "10");
        } else {
            response = route(request);
        }
    } catch (const DatabaseError& error) {
        metrics_.countDatabaseError();
        errors_.write(error.what(), steadySeconds());
        response = isApi(request)
                       ? jsonError(503, "the contest's database is unavailable")
                       : htmlError(503, "Unavailable",
                                   "The contest's database is unavailable; try again later.");
    } catch (const std::exception& error) {
        errors_.write(error.what(), steadySeconds());
        response = isApi(request) ? jsonError(500, "the server failed")
                                  : htmlError(500, "Server error", "The server failed.");
    }
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (isApi(request)) {
        // A public API without cookies: any page (the game's) may call it.
        response.headers.emplace_back("Access-Control-Allow-Origin", "*");
    } else {
        response.headers.emplace_back("Content-Security-Policy",
                                      "default-src 'none'; style-src 'self'; form-action 'self'; "
                                      "frame-ancestors 'none'");
    }
    return response;
}

Response ContestApp::tooLarge(const Request& request) const
{
    return isApi(request) ? jsonError(413, "the request is larger than 64 KB")
                          : htmlError(413, "Too large", "The request is larger than 64 KB.");
}

const ContestApp::Route ContestApp::Routes[] = {
    {"GET", "/", &ContestApp::tables},
    {"GET", "/style.css", &ContestApp::style},
    {"GET", "/contest", &ContestApp::form},
    {"POST", "/contest", &ContestApp::formSubmission},
    {"GET", "/api/tables", &ContestApp::apiTables},
    {"POST", "/api/submissions", &ContestApp::apiSubmission},
    {"OPTIONS", "/api/submissions", &ContestApp::apiSubmissionOptions},
    {"GET", "/health", &ContestApp::health},
    {"GET", "/metrics", &ContestApp::metrics},
};

Response ContestApp::route(const Request& request)
{
    bool pathKnown = false;
    for (const Route& each : Routes) {
        if (request.path == each.path) {
            if (request.method == each.method) {
                return (this->*each.handler)(request);
            }
            pathKnown = true;
        }
    }
    if (pathKnown) {
        return isApi(request) ? jsonError(405, "that method is not allowed here")
                              : htmlError(405, "Not allowed", "That method is not allowed here.");
    }
    return isApi(request) ? jsonError(404, "no such API")
                          : htmlError(404, "Not found", "There is no such page.");
}

// The page of a level's table that `request` asks for: the one after a
// place (the Next links), or by number (from 1).
TableView ContestApp::view(int level, const Request& request)
{
    TableView table;
    table.level = level;
    const int count = database_.entryCount(level);
    table.pages = std::max(1, (count + LinesPerPage - 1) / LinesPerPage);
    const auto after = parsePlace(valueOf(request.query, "after"));
    if (after) {
        table.lines = database_.tableAfter(level, *after, LinesPerPage);
        table.page = table.lines.empty()
                         ? table.pages
                         : std::min(table.pages, (table.lines[0].rank - 1) / LinesPerPage + 1);
    } else {
        table.page = std::min(pageNumber(valueOf(request.query, "page")), table.pages);
        table.lines = database_.table(level, (table.page - 1) * LinesPerPage, LinesPerPage);
    }
    if (table.lines.size() == LinesPerPage && table.lines.back().rank < count) {
        table.next = table.lines.back().place;
    }
    return table;
}

Response ContestApp::tables(const Request& request)
{
    const auto level = parseLevel(valueOf(request.query, "level"));
    std::vector<TableView> views;
    for (int shown = 0; shown < LevelCount; ++shown) {
        if (!level || *level == shown) {
            views.push_back(view(shown, level ? request : Request()));
        }
    }
    return {200, HtmlType, tablesPage(views), {}};
}

Response ContestApp::style(const Request& /*request*/)
{
    return {200, "text/css; charset=utf-8", styleSheet(), {{"Cache-Control", "max-age=3600"}}};
}

Response ContestApp::form(const Request& /*request*/) { return {200, HtmlType, formPage(), {}}; }

Response ContestApp::apiTables(const Request& request)
{
    const auto level = parseLevel(valueOf(request.query, "level"));
    if (!level) {
        return jsonError(400, "level must be 0, 1, 2 or a level's name");
    }
    const TableView table = view(*level, request);
    auto entries = nlohmann::ordered_json::array();
    for (const Standing& line : table.lines) {
        entries.push_back({{"rank", line.rank},
                           {"name", line.name},
                           {"score", line.score},
                           {"date", isoDate(line.submittedAt)},
                           {"verified", line.verified}});
    }
    nlohmann::ordered_json answer = {{"level", LevelNames[table.level]},
                                     {"page", table.page},
                                     {"pages", table.pages},
                                     {"entries", std::move(entries)}};
    if (table.next) {
        answer["next"] = placeText(*table.next);
    }
    return {200, JsonType, writeJson(answer), {}};
}

Response ContestApp::formSubmission(const Request& request)
{
    SubmissionInput input;
    if (!request.parts.empty()) {
        input = formInput(request.parts);
    } else {
        const auto fields = decodeForm(request.body);
        if (!fields) {
            return htmlError(400, "Bad request", "The form's data is not well encoded.");
        }
        input = formInput(*fields);
    }
    const Verdict verdict = submit(request, input);
    return verdictResponse(verdict, verdictPage(verdict), HtmlType);
}

Response ContestApp::apiSubmission(const Request& request)
{
    std::string problem;
    const auto members = parseStringObject(request.body, problem);
    if (!members) {
        return jsonError(400, problem);
    }
    SubmissionInput input{valueOf(*members, "name"), valueOf(*members, "code"), ""};
    const auto replay = codings::decodeBase64(valueOf(*members, "replay"));
    if (!replay) {
        return jsonError(400, "the replay is not base64");
    }
    input.replay = *replay;
    const Verdict verdict = submit(request, input);
    return verdictResponse(verdict, verdictJson(verdict), JsonType);
}

Response ContestApp::apiSubmissionOptions(const Request& /*request*/)
{
    return {204,
            "text/plain",
            "",
            {{"Access-Control-Allow-Methods", "POST"},
             {"Access-Control-Allow-Headers", "Content-Type"},
             {"Access-Control-Max-Age", "86400"}}};
}

Response ContestApp::health(const Request& /*request*/)
{
    bool databaseUp = true;
    try {
        database_.entryCount(0);
    } catch (const DatabaseError&) {
        databaseUp = false;
    }
    const bool workersUp = verify_(std::string()).answered;
    return {databaseUp && workersUp ? 200 : 503,
            JsonType,
            writeJson({{"database", databaseUp ? "ok" : "unavailable"},
                       {"workers", workersUp ? "ok" : "failing"}}),
            {{"Cache-Control", "no-store"}}};
}

// For the machine's own monitoring only: asked from elsewhere, there is no such page.
Response ContestApp::metrics(const Request& request)
{
    const std::string& from = request.remoteAddress;
    if (from != "::1" && from.rfind("127.", 0) != 0 && from.rfind("::ffff:127.", 0) != 0) {
        return htmlError(404, "Not found", "There is no such page.");
    }
    return {200, "text/plain; version=0.0.4; charset=utf-8", metrics_.text(openConnections_()),
            {{"Cache-Control", "no-store"}}};
}

Verdict ContestApp::submit(const Request& request, const SubmissionInput& input)
{
    double verifySeconds = 0;
    Verdict verdict = decide(request, input, verifySeconds);
    metrics_.countSubmission(static_cast<std::size_t>(verdict.kind));
    logSubmission(request, input, verdict, verifySeconds);
    return verdict;
}

Verdict ContestApp::decide(const Request& request, const SubmissionInput& input,
                           double& verifySeconds)
{
    const std::string address = addressKey(request.remoteAddress);
    if (!limiter_.allow(address, steadySeconds())) {
        Verdict limited;
        limited.kind = Verdict::Kind::RateLimited;
        limited.reason = "too many submissions from this address; try again in a minute";
        return limited;
    }
    std::string code = input.code;
    for (char& digit : code) {
        digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
    }
    if (database_.banned({input.name, address,
                          input.replay.empty() ? std::string() : replayDigest(input.replay),
                          entryKey(input.name, code)})) {
        Verdict banned;
        banned.reason = "the contest's moderators do not take this submission";
        return banned;
    }
    const auto timedVerify = [&](const std::string& replay) {
        const double start = steadySeconds();
        ReplayFacts facts = verify_(replay);
        verifySeconds = steadySeconds() - start;
        metrics_.countVerification(verifySeconds);
        return facts;
    };
    Verdict verdict = judge(input, timedVerify);
    if (verdict.kind != Verdict::Kind::Accepted) {
        return verdict;
    }
    verdict.entry.address = address;
    const StoreOutcome outcome = database_.store(verdict.entry, secondsSince1970());
    if (!outcome.stored) {
        verdict.kind = Verdict::Kind::Duplicate;
        verdict.reason = "this code was already submitted under this name";
        return verdict;
    }
    verdict.rank = outcome.rank;
    return verdict;
}

void ContestApp::logSubmission(const Request& request, const SubmissionInput& input,
                               const Verdict& verdict, double verifySeconds)
{
    if (submissionLog_ == nullptr) {
        return;
    }
    static constexpr const char* Outcomes[] = {"accepted", "duplicate", "refused", "rate-limited"};
    const bool judged = verdict.kind == Verdict::Kind::Accepted ||
                        verdict.kind == Verdict::Kind::Duplicate;
    nlohmann::ordered_json line = {{"time", isoTime(secondsSince1970())},
                                   {"address", request.remoteAddress},
                                   {"name", input.name},
                                   {"level", judged ? LevelNames[verdict.entry.level] : ""},
                                   {"score", verdict.entry.score},
                                   {"outcome", Outcomes[static_cast<int>(verdict.kind)]},
                                   {"reason", verdict.reason},
                                   {"verify_ms", std::lround(verifySeconds * 1000)}};
    const std::string text = "submission " + line.dump() + "\n";
    std::fputs(text.c_str(), submissionLog_);
    std::fflush(submissionLog_);
}

}  // namespace server
