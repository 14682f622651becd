#include "server/contest_app.h"

#include <chrono>
#include <cstdio>

#include "codings/base64.h"
#include "server/json.h"
#include "server/text.h"

namespace server {
namespace {

constexpr const char* JsonType = "application/json";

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

int answerStatus(Answer::Kind kind)
{
    switch (kind) {
    case Answer::Kind::Accepted: return 200;
    case Answer::Kind::Duplicate: return 409;
    case Answer::Kind::Refused: return 422;
    case Answer::Kind::RateLimited: return 429;
    case Answer::Kind::Unavailable: return 503;
    }
    return 500;
}

std::string answerJson(const Answer& answer)
{
    if (answer.kind != Answer::Kind::Accepted) {
        return "{\"accepted\":false,\"reason\":" + quoteJson(answer.reason) + "}\n";
    }
    return "{\"accepted\":true,\"level\":" + quoteJson(LevelNames[answer.level]) +
           ",\"score\":" + std::to_string(answer.score) +
           ",\"rank\":" + std::to_string(answer.rank) +
           ",\"verified\":" + (answer.verified ? "true" : "false") + "}\n";
}

Reply answerReply(const Answer& answer, std::string body, const char* contentType)
{
    Reply reply;
    reply.status = answerStatus(answer.kind);
    reply.contentType = contentType;
    reply.body = std::move(body);
    if (answer.kind == Answer::Kind::RateLimited) {
        reply.headers.emplace_back("Retry-After", "60");
    }
    return reply;
}

Reply jsonError(int status, const std::string& reason)
{
    Answer answer;
    answer.reason = reason;
    return {status, JsonType, answerJson(answer), {}};
}

Reply htmlError(int status, const std::string& title, const std::string& message)
{
    return {status, "text/html; charset=utf-8", errorPage(title, message), {}};
}

bool isApi(const Request& request) { return request.path.rfind("/api/", 0) == 0; }

}  // namespace

ContestApp::ContestApp(Database& database, ReplayVerifier verify, const AppOptions& options)
    : database_(database), verify_(std::move(verify)), limiter_(options.submissionsPerMinute)
{
}

Reply ContestApp::handle(const Request& request)
{
    Reply reply;
    try {
        if (request.body.size() > MaxBodyBytes) {
            reply = isApi(request)
                        ? jsonError(413, "the request is larger than 64 KB")
                        : htmlError(413, "Too large", "The request is larger than 64 KB.");
        } else {
            reply = route(request);
        }
    } catch (const DatabaseError& error) {
        std::fprintf(stderr, "orbshift-contest-server: %s\n", error.what());
        reply = isApi(request)
                    ? jsonError(503, "the contest's database is unavailable")
                    : htmlError(503, "Unavailable",
                                "The contest's database is unavailable; try again later.");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "orbshift-contest-server: %s\n", error.what());
        reply = isApi(request) ? jsonError(500, "the server failed")
                               : htmlError(500, "Server error", "The server failed.");
    }
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (isApi(request)) {
        // A public API without cookies: any page (the game's) may call it.
        reply.headers.emplace_back("Access-Control-Allow-Origin", "*");
    } else {
        reply.headers.emplace_back("Content-Security-Policy",
                                   "default-src 'none'; style-src 'self'; form-action 'self'; "
                                   "frame-ancestors 'none'");
    }
    return reply;
}

Reply ContestApp::route(const Request& request)
{
    const std::string& path = request.path;
    const std::string& method = request.method;
    if (path == "/" && method == "GET") return tables(request);
    if (path == "/style.css" && method == "GET") {
        return {200, "text/css; charset=utf-8", styleSheet(), {{"Cache-Control", "max-age=3600"}}};
    }
    if (path == "/contest" && method == "GET")
        return {200, "text/html; charset=utf-8", formPage(), {}};
    if (path == "/contest" && method == "POST") return formSubmission(request);
    if (path == "/api/tables" && method == "GET") return apiTables(request);
    if (path == "/api/submissions" && method == "POST") return apiSubmission(request);
    if (path == "/api/submissions" && method == "OPTIONS") {
        return {204,
                "text/plain",
                "",
                {{"Access-Control-Allow-Methods", "POST"},
                 {"Access-Control-Allow-Headers", "Content-Type"},
                 {"Access-Control-Max-Age", "86400"}}};
    }
    const bool known = path == "/" || path == "/style.css" || path == "/contest" ||
                       path == "/api/tables" || path == "/api/submissions";
    if (known) {
        return isApi(request) ? jsonError(405, "that method is not allowed here")
                              : htmlError(405, "Not allowed", "That method is not allowed here.");
    }
    return isApi(request) ? jsonError(404, "no such API")
                          : htmlError(404, "Not found", "There is no such page.");
}

TableView ContestApp::view(int level, int page)
{
    TableView table;
    table.level = level;
    const int count = database_.entryCount(level);
    table.pages = std::max(1, (count + LinesPerPage - 1) / LinesPerPage);
    table.page = std::min(page, table.pages);
    table.lines = database_.table(level, (table.page - 1) * LinesPerPage, LinesPerPage);
    return table;
}

Reply ContestApp::tables(const Request& request)
{
    const auto level = parseLevel(valueOf(request.query, "level"));
    std::vector<TableView> views;
    for (int shown = 0; shown < LevelCount; ++shown) {
        if (!level || *level == shown) {
            views.push_back(view(shown, level ? pageNumber(valueOf(request.query, "page")) : 1));
        }
    }
    return {200, "text/html; charset=utf-8", tablesPage(views), {}};
}

Reply ContestApp::apiTables(const Request& request)
{
    const auto level = parseLevel(valueOf(request.query, "level"));
    if (!level) {
        return jsonError(400, "level must be 0, 1, 2 or a level's name");
    }
    const TableView table = view(*level, pageNumber(valueOf(request.query, "page")));
    std::string json = "{\"level\":" + quoteJson(LevelNames[table.level]) +
                       ",\"page\":" + std::to_string(table.page) +
                       ",\"pages\":" + std::to_string(table.pages) + ",\"entries\":[";
    for (std::size_t i = 0; i < table.lines.size(); ++i) {
        const Standing& line = table.lines[i];
        json += (i > 0 ? ",{\"rank\":" : "{\"rank\":") + std::to_string(line.rank) +
                ",\"name\":" + quoteJson(line.name) + ",\"score\":" + std::to_string(line.score) +
                ",\"date\":" + quoteJson(isoDate(line.submittedAt)) +
                ",\"verified\":" + (line.verified ? "true" : "false") + "}";
    }
    return {200, JsonType, json + "]}\n", {}};
}

Reply ContestApp::formSubmission(const Request& request)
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
    const Answer answer = submit(request, input);
    return answerReply(answer, answerPage(answer), "text/html; charset=utf-8");
}

Reply ContestApp::apiSubmission(const Request& request)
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
    const Answer answer = submit(request, input);
    return answerReply(answer, answerJson(answer), JsonType);
}

Answer ContestApp::submit(const Request& request, const SubmissionInput& input)
{
    Answer answer;
    if (!limiter_.allow(request.remoteAddress, steadySeconds())) {
        answer.kind = Answer::Kind::RateLimited;
        answer.reason = "too many submissions from this address; try again in a minute";
        return answer;
    }
    const Judgement judgement = judge(input, verify_);
    if (!judgement.entry) {
        answer.reason = judgement.reason;
        return answer;
    }
    const Entry& entry = *judgement.entry;
    answer.level = entry.level;
    answer.score = entry.score;
    answer.verified = entry.verified;
    const StoreOutcome outcome = database_.store(entry, secondsSince1970());
    if (!outcome.stored) {
        answer.kind = Answer::Kind::Duplicate;
        answer.reason = "this code was already submitted under this name";
        return answer;
    }
    answer.kind = Answer::Kind::Accepted;
    answer.rank = outcome.rank;
    return answer;
}

}  // namespace server
