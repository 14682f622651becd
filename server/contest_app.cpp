/*
 * Turns each contest request into a Response. handle() refuses oversized bodies and too frequent
 * reads, lets route() look up the handler in a table, and makes error answers of exceptions, so
 * handlers may let database errors escape. The submissions of the form and of the API meet in
 * submit(), where decide() goes from the rate limit and the bans through the replay's verification
 * and the daily challenge's checks to the store, whose outcome gives the final rank or refusal.
 * Two clocks are in use: clock_ dates entries, attempts and challenges, while a steady one paces
 * the limiters and times the verification.
 */
#include "server/contest_app.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

#include "codings/base64.h"
#include "server/json.h"
#include "server/text.h"

namespace server {
namespace {

constexpr const char* JsonType = "application/json";
constexpr const char* HtmlType = "text/html; charset=utf-8";

// Read from the monotonic clock, so that setting the machine's time neither frees nor blocks an
// address in the limiters. Its zero is arbitrary: only differences between two readings mean
// anything.
double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The value of `name` in a query, form or JSON object; empty when it is absent.
std::string valueOf(const std::map<std::string, std::string>& fields, const char* name)
{
    const auto it = fields.find(name);
    // An absent field and an empty one look the same to callers, which is why they test for empty
    // rather than for presence.
    return it == fields.end() ? std::string() : it->second;
}

// Leaves `key` and `attempt` empty, so decide() does not take a form's submission through
// judgeDaily(). The replay is taken as its raw bytes here, while the API's comes in base64.
SubmissionInput formInput(const std::map<std::string, std::string>& fields)
{
    SubmissionInput input;
    input.name = valueOf(fields, "name");
    input.code = valueOf(fields, "code");
    input.replay = valueOf(fields, "replay");
    return input;
}

// A page number from 1, or 1 for anything else.
int pageNumber(const std::string& text)
{
    // Six digits at most keep std::stoi within an int, and digits alone keep it from throwing:
    // "12" gives 12, while "-3", "2x" and "1000000" give 1.
    if (text.empty() || text.size() > 6 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return 1;
    }
    // "0" passes the test above and is raised to 1 here; view() and dailyView() subtract 1 from
    // the page to get an offset, which must not be negative.
    return std::max(1, std::stoi(text));
}

// The switch has no default, so that a compiler can warn when a new kind is added without its
// status.
int verdictStatus(Verdict::Kind kind)
{
    switch (kind) {
    case Verdict::Kind::Accepted: return 200;
    case Verdict::Kind::Duplicate: return 409;
    case Verdict::Kind::Refused: return 422;
    case Verdict::Kind::RateLimited: return 429;
    case Verdict::Kind::Unavailable: return 503;
    }
    // Reached by a value that matches none of the cases.
    return 500;
}

constexpr const char* LimitedReason =
    "too many submissions from this address; try again in a minute";

// Errors found before any verdict take the same shape as a refused verdict, so that a client can
// test `accepted` and read `reason` in both.
std::string refusalJson(const std::string& reason)
{
    return writeJson({{"accepted", false}, {"reason", reason}});
}

// Game types count from 1 and levels from 0: type 1 is named by GameTypeNames[0], level 0 by
// LevelNames[0].
nlohmann::ordered_json challengeJson(const Challenge& challenge)
{
    return {{"id", challenge.id},
            {"date", dateOf(challenge.day)},
            {"type", challenge.gameType},
            {"type_name", GameTypeNames[challenge.gameType - 1]},
            {"level", challenge.level},
            {"level_name", LevelNames[challenge.level]},
            {"seed", challenge.seed},
            {"closes_at", isoTime(challenge.closesAt())}};
}

nlohmann::ordered_json dailyJson(const DailyEntry& daily)
{
    nlohmann::ordered_json answer = {{"challenge", daily.challengeId},
                                     {"date", dateOf(daily.day)},
                                     {"ranked", daily.ranked}};
    // An unranked game carries its reason in place of a place and a streak, so a client must look
    // at `ranked` before reading either.
    if (daily.ranked) {
        answer["place"] = daily.place;
        answer["streak"] = daily.streak;
    } else {
        answer["why"] = daily.unranked;
    }
    return answer;
}

std::string verdictJson(const Verdict& verdict)
{
    // The entry of a verdict that was not accepted may be partly filled, so nothing of it is shown
    // but the reason.
    if (verdict.kind != Verdict::Kind::Accepted) {
        return refusalJson(verdict.reason);
    }
    const Entry& entry = verdict.entry;
    nlohmann::ordered_json answer = {{"accepted", true},
                                     {"level", LevelNames[entry.level]},
                                     {"score", entry.score},
                                     {"rank", verdict.rank},
                                     {"verified", entry.verified},
                                     {"mark", markOf(entry)}};
    // Set by judgeDaily() once the game has passed its checks; other submissions get no `daily`
    // member at all.
    if (entry.daily) {
        answer["daily"] = dailyJson(entry.challenge);
    }
    return writeJson(answer);
}


// The caller makes the body, so the page and the JSON answer of one verdict share their status and
// their Retry-After.
Response verdictResponse(const Verdict& verdict, std::string body, const char* contentType)
{
    Response response;
    response.status = verdictStatus(verdict.kind);
    response.contentType = contentType;
    response.body = std::move(body);
    // These two kinds may fare better when sent again unchanged; sixty seconds agrees with the
    // minute that LimitedReason speaks of.
    if (verdict.kind == Verdict::Kind::RateLimited || verdict.kind == Verdict::Kind::Unavailable) {
        response.headers.emplace_back("Retry-After", "60");
    }
    return response;
}

Response jsonError(int status, const std::string& reason)
{
    // The members in order: status, content type, body, extra headers. handle() adds the common
    // headers later.
    return {status, JsonType, refusalJson(reason), {}};
}

Response htmlError(int status, const std::string& title, const std::string& message)
{
    return {status, HtmlType, errorPage(title, message), {}};
}

// Searching backwards from position 0 can match only at the start, which makes this a prefix test.
// "/api" without its last slash does not match, and gets HTML errors.
bool isApi(const Request& request) { return request.path.rfind("/api/", 0) == 0; }

// Code-only results are left out of the tables unless asked for.
bool showsCodes(const Request& request) { return valueOf(request.query, "codes") == "1"; }

std::string refusalReason(StoreOutcome::Refusal refusal)
{
    switch (refusal) {
    case StoreOutcome::Refusal::NameClaimed: return "this name is another player's";
    case StoreOutcome::Refusal::GameSubmitted: return "this game was already submitted";
    // Both leave the switch for the reason below it, which also serves a value outside the enum.
    case StoreOutcome::Refusal::SameCode:
    case StoreOutcome::Refusal::None: break;
    }
    return "this code was already submitted under this name";
}

// The accepted verdict as its store's outcome leaves it: refused, or ranked.
void settle(Verdict& verdict, const StoreOutcome& outcome)
{
    // The store has the last word on duplicates: a verdict accepted by judge() becomes a Duplicate
    // here, and its rank and daily place are left untouched.
    if (!outcome.stored) {
        verdict.kind = Verdict::Kind::Duplicate;
        verdict.reason = refusalReason(outcome.refusal);
        return;
    }
    verdict.rank = outcome.rank;
    DailyEntry& daily = verdict.entry.challenge;
    // judgeDaily() found the try fit to rank, but the store gave it no place. The entry stays
    // accepted with its rank in the level's table; only its daily ranking is withdrawn.
    if (daily.ranked && outcome.place == 0) {
        daily.ranked = false;
        daily.unranked = "this challenge's ranked try was already submitted";
    }
    daily.place = outcome.place;
    daily.streak = outcome.streak;
}

// An idempotency key: 16 to 64 letters, digits, dashes or underscores.
bool isRequestKey(const std::string& key)
{
    return key.size() >= 16 && key.size() <= 64 &&
           std::all_of(key.begin(), key.end(), [](char c) {
               // std::isalnum is undefined for negative values, which a plain char may hold for
               // bytes above 127; hence the cast.
               return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_';
           });
}

}  // namespace

// Whole seconds since the epoch, the unit that judgeDaily() counts on when it turns a difference
// into milliseconds.
std::int64_t systemClock()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The database is offered a new secret, and the one it returns is used. The challenges are worked
// out with it, so a changed secret would no longer give the challenges that stored attempts refer
// to.
ContestApp::ContestApp(Database& database, ReplayVerifier verify, const AppOptions& options)
    : database_(database),
      verify_(std::move(verify)),
      limiter_(options.submissionsPerMinute),
      clock_(options.clock),
      secret_(database.secret(newSecret())),
      readLimiter_(options.readsPerMinute),
      submissionLog_(options.submissionLog)
{
}

// metrics() calls this function while it answers, on whatever thread serves that request.
void ContestApp::countConnectionsWith(std::function<int()> openConnections)
{
    openConnections_ = std::move(openConnections);
}

Response ContestApp::handle(const Request& request)
{
    Response response;
    try {
        // Checked before the limiter, so an oversized request does not count among its address's
        // reads.
        if (request.body.size() > MaxBodyBytes) {
            // The exempt paths are tested first, so that the limiter is not even asked about them:
            // a page's stylesheet and a monitor's health checks use up nothing. POST requests are
            // held back by limited() instead, in the handlers that need it.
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
        // Told apart from other failures to be counted and answered 503, which invites another
        // try, rather than 500. The error's own text goes to errors_, not to the client.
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
    // Added after the try block, so that error answers carry these headers as well as normal ones.
    response.headers.emplace_back("X-Content-Type-Options", "nosniff");
    if (isApi(request)) {
        // A public API without cookies: any page (the game's) may call it.
        response.headers.emplace_back("Access-Control-Allow-Origin", "*");
    } else {
        // Allows just what the pages use: the stylesheet from this server and a form that posts
        // back to it. A script, an image or an inline style added to a page would be blocked until
        // this policy names it.
        response.headers.emplace_back("Content-Security-Policy",
                                      "default-src 'none'; style-src 'self'; form-action 'self'; "
                                      "frame-ancestors 'none'");
    }
    return response;
}

Response ContestApp::tooLarge(const Request& request) const
{
    // The size is written out in both messages, so they must change together with MaxBodyBytes.
    return isApi(request) ? jsonError(413, "the request is larger than 64 KB")
                          : htmlError(413, "Too large", "The request is larger than 64 KB.");
}

// Paths are compared whole, without patterns or prefixes. Both POST paths of the API have an
// OPTIONS line, because a browser asks with that method before it lets another site's page send
// such a request.
const ContestApp::Route ContestApp::Routes[] = {
    {"GET", "/", &ContestApp::tables},
    {"GET", "/style.css", &ContestApp::style},
    {"GET", "/contest", &ContestApp::form},
    {"POST", "/contest", &ContestApp::formSubmission},
    {"GET", "/api/tables", &ContestApp::apiTables},
    {"POST", "/api/submissions", &ContestApp::apiSubmissionOnce},
    {"OPTIONS", "/api/submissions", &ContestApp::apiSubmissionOptions},
    {"GET", "/health", &ContestApp::health},
    {"GET", "/metrics", &ContestApp::metrics},
    {"GET", "/daily", &ContestApp::dailyPage},
    {"GET", "/api/challenges/today", &ContestApp::apiTodaysChallenges},
    {"GET", "/api/challenges", &ContestApp::apiChallenges},
    {"GET", "/api/challenges/table", &ContestApp::apiChallengeTable},
    {"POST", "/api/attempts", &ContestApp::apiAttempt},
    {"OPTIONS", "/api/attempts", &ContestApp::apiSubmissionOptions},
};

Response ContestApp::route(const Request& request)
{
    bool pathKnown = false;
    for (const Route& each : Routes) {
        if (request.path == each.path) {
            if (request.method == each.method) {
                return (this->*each.handler)(request);
            }
            // The search goes on after a wrong method, since a path may be listed again with
            // another one: a POST to "/contest" passes over the GET line first.
            pathKnown = true;
        }
    }
    // A path that is listed, but not with this method, is answered 405; 404 is left for paths not
    // in the table.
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
    // Replayed results stand before every code-only one: without them, the
    // table is its first lines.
    const bool withCodes = showsCodes(request);
    table.withCodes = withCodes;
    // The count must cover the same lines as the table shown, or the pages and the Next link would
    // run on into results that are left out.
    const int count = withCodes ? database_.entryCount(level) : database_.replayedCount(level);
    // Division rounded up, with at least one page for an empty table. Were LinesPerPage 50, 101
    // entries would give (101 + 49) / 50 = 3 pages.
    table.pages = std::max(1, (count + LinesPerPage - 1) / LinesPerPage);
    const auto after = parsePlace(valueOf(request.query, "after"));
    if (after) {
        // Continuing after a place rather than an offset keeps lines from being repeated or
        // skipped when new results arrive above it between two requests.
        table.lines = database_.tableAfter(level, *after, LinesPerPage);
        // The page number is worked out from the first line's rank: with 50 lines a page, rank 51
        // gives 50 / 50 + 1 = 2. Nothing after the place means the end was passed, shown as the
        // last page. The std::min holds the number within `pages`, as the count was read by an
        // earlier query.
        table.page = table.lines.empty()
                         ? table.pages
                         : std::min(table.pages, (table.lines[0].rank - 1) / LinesPerPage + 1);
    } else {
        // A page past the end shows the last one instead of an empty table.
        table.page = std::min(pageNumber(valueOf(request.query, "page")), table.pages);
        table.lines = database_.table(level, (table.page - 1) * LinesPerPage, LinesPerPage);
    }
    // The page that holds the last replayed result may run on into code-only ones; these are cut
    // off here.
    if (!withCodes) {
        table.lines.erase(std::remove_if(table.lines.begin(), table.lines.end(),
                                         [](const Standing& line) { return !line.verified; }),
                          table.lines.end());
    }
    // Must follow the removal above, which can leave a page short. A full page still has no next
    // when it ends the table: with 50 results and 50 lines a page, the last rank, 50, is not below
    // the count.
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
            // With no level chosen, each table starts from its first page: `page` and `after`
            // belong to a single level's table, so an empty request replaces the one received and
            // just the choice of codes is carried over.
            Request asked = level ? request : Request();
            asked.query["codes"] = showsCodes(request) ? "1" : "";
            views.push_back(view(shown, asked));
        }
    }
    return {200, HtmlType, tablesPage(views, showsCodes(request)), {}};
}

Response ContestApp::style(const Request& /*request*/)
{
    // Browsers may keep the stylesheet for an hour, so a change to it can take that long to show.
    return {200, "text/css; charset=utf-8", styleSheet(), {{"Cache-Control", "max-age=3600"}}};
}

Response ContestApp::form(const Request& /*request*/) { return {200, HtmlType, formPage(), {}}; }

Response ContestApp::apiTables(const Request& request)
{
    // Unlike the page, which shows all levels when none is given, this answers for one level and
    // refuses a missing or unknown one.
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
                           {"verified", line.verified},
                           {"mark", line.verified ? MarkReplayed : MarkCodeOnly}});
    }
    nlohmann::ordered_json answer = {{"level", LevelNames[table.level]},
                                     {"page", table.page},
                                     {"pages", table.pages},
                                     {"entries", std::move(entries)}};
    // The client sends this text back as `after` to get the following page; without the member,
    // there is none.
    if (table.next) {
        answer["next"] = placeText(*table.next);
    }
    return {200, JsonType, writeJson(answer), {}};
}

Response ContestApp::formSubmission(const Request& request)
{
    SubmissionInput input;
    // A form sent in parts arrives already split; otherwise the body is decoded as URL-encoded
    // fields.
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

// A submission sent with a key is answered once: a later one of that key
// gets the first's answer, and nothing is stored again. An answer that asks
// for the request again later (503, 429) is not kept.
Response ContestApp::apiSubmissionOnce(const Request& request)
{
    const std::string& key = request.idempotencyKey;
    if (key.empty()) {
        return apiSubmission(request, nullptr);
    }
    if (!isRequestKey(key)) {
        return jsonError(400, "the Idempotency-Key is not 16 to 64 letters, digits, - or _");
    }
    // Claimed before any work is done, so that of two requests racing with one key, one alone goes
    // on to be judged.
    const RequestClaim claim = database_.claimRequest(key, clock_());
    if (!claim.claimed) {
        // Status 0 marks a key that is claimed but has no answer yet: the first request is still
        // at work, so this one is asked to come back in 5 seconds.
        if (claim.status == 0) {
            Response busy = jsonError(503, "this submission is being answered; try again shortly");
            busy.headers.emplace_back("Retry-After", "5");
            return busy;
        }
        return {claim.status, JsonType, claim.answer, {}};
    }
    // A stored entry's answer is kept in its own transaction; a refusal's here.
    AnswerKeeping keeping{key};
    Response response;
    try {
        response = apiSubmission(request, &keeping);
    } catch (...) {
        // Without this, a failed request would leave its key claimed with no answer, and each
        // retry would be told that the submission is still being answered.
        database_.forgetRequest(key);
        throw;
    }
    if (response.status == 503 || response.status == 429) {
        database_.forgetRequest(key);
    } else if (!keeping.kept) {
        // `kept` is set by the callback that decide() hands to the store; when it is set, the
        // answer was already written with the entry.
        database_.keepAnswer(key, response.status, response.body);
    }
    return response;
}

// `keeping` is null for a submission without an idempotency key; decide() then gives the store an
// empty KeptAnswer.
Response ContestApp::apiSubmission(const Request& request, AnswerKeeping* keeping)
{
    std::string problem;
    const auto members = parseStringObject(request.body, problem);
    if (!members) {
        return jsonError(400, problem);
    }
    SubmissionInput input;
    input.name = valueOf(*members, "name");
    input.code = valueOf(*members, "code");
    input.key = valueOf(*members, "key");
    input.attempt = valueOf(*members, "attempt");
    const auto replay = codings::decodeBase64(valueOf(*members, "replay"));
    // Answered before submit(), so a replay that cannot be decoded is neither counted among the
    // submissions nor logged.
    if (!replay) {
        return jsonError(400, "the replay is not base64");
    }
    input.replay = *replay;
    const Verdict verdict = submit(request, input, keeping);
    return verdictResponse(verdict, verdictJson(verdict), JsonType);
}

Response ContestApp::apiSubmissionOptions(const Request& /*request*/)
{
    // The answer to a browser's preflight: JSON bodies and the Idempotency-Key header need this
    // permission when the page comes from another site. The browser may remember it for 86400
    // seconds, a day; handle() adds the allowed origin.
    return {204,
            "text/plain",
            "",
            {{"Access-Control-Allow-Methods", "POST"},
             {"Access-Control-Allow-Headers", "Content-Type, Idempotency-Key"},
             {"Access-Control-Max-Age", "86400"}}};
}

Response ContestApp::health(const Request& /*request*/)
{
    bool databaseUp = true;
    // A cheap query serves as the probe. The error is caught here rather than in handle(), so that
    // the answer can still report on the workers.
    try {
        database_.entryCount(0);
    } catch (const DatabaseError&) {
        databaseUp = false;
    }
    // What counts is whether the verifier finished, not what it made of the replay.
    const bool workersUp = !verify_(std::string()).unfinished;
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
    // The loopback addresses in their three forms: IPv6, IPv4, and IPv4 mapped into IPv6 as a
    // dual-stack socket reports it. Others get the same 404 as an unknown page.
    if (from != "::1" && from.rfind("127.", 0) != 0 && from.rfind("::ffff:127.", 0) != 0) {
        return htmlError(404, "Not found", "There is no such page.");
    }
    return {200, "text/plain; version=0.0.4; charset=utf-8", metrics_.text(openConnections_()),
            {{"Cache-Control", "no-store"}}};
}

// Wraps decide() so that its verdicts, early refusals included, are counted and logged in one
// place. An exception passes through with neither.
Verdict ContestApp::submit(const Request& request, const SubmissionInput& input,
                           AnswerKeeping* keeping)
{
    // Stays 0 when decide() returns before a replay is verified, and is then logged as 0 ms.
    double verifySeconds = 0;
    Verdict verdict = decide(request, input, verifySeconds, keeping);
    metrics_.countSubmission(static_cast<std::size_t>(verdict.kind));
    logSubmission(request, input, verdict, verifySeconds);
    return verdict;
}

Verdict ContestApp::decide(const Request& request, const SubmissionInput& input,
                           double& verifySeconds, AnswerKeeping* keeping)
{
    const std::string address = addressKey(request.remoteAddress);
    // Comes first, so that an address over its limit costs neither a query nor a verification.
    if (limited(request)) {
        Verdict limitedVerdict;
        limitedVerdict.kind = Verdict::Kind::RateLimited;
        limitedVerdict.reason = LimitedReason;
        return limitedVerdict;
    }
    // Works on a copy in upper case, so that a ban on an entry holds however the code's letters
    // are typed. judge() still receives the code as it was sent.
    std::string code = input.code;
    for (char& digit : code) {
        digit = static_cast<char>(std::toupper(static_cast<unsigned char>(digit)));
    }
    // Asks about the name, address, replay, entry and player at once, before the costly
    // verification. A missing or malformed key counts here as no player.
    if (database_.banned({input.name, address,
                          input.replay.empty() ? std::string() : replayDigest(input.replay),
                          entryKey(input.name, code), playerOfKey(input.key).value_or("")})) {
        // The kind is not set here, so the status sent for a ban is that of Verdict's default
        // kind.
        Verdict banned;
        banned.reason = "the contest's moderators do not take this submission";
        return banned;
    }
    // judge() decides whether to call this; when it does not, no verification is counted in the
    // metrics.
    const auto timedVerify = [&](const std::string& replay) {
        const double start = steadySeconds();
        ReplayFacts facts = verify_(replay);
        verifySeconds = steadySeconds() - start;
        metrics_.countVerification(verifySeconds);
        return facts;
    };
    Verdict verdict = judge(input, timedVerify);
    // One reading serves both the daily checks and the stored time, so that the two cannot
    // disagree around a challenge's close.
    const std::int64_t now = clock_();
    if (verdict.kind == Verdict::Kind::Accepted && !input.attempt.empty()) {
        judgeDaily(input, now, verdict);
    }
    if (verdict.kind != Verdict::Kind::Accepted) {
        return verdict;
    }
    verdict.entry.address = address;
    KeptAnswer answer;
    if (keeping != nullptr) {
        answer.key = keeping->key;
        // Lets the store write the answer in the entry's own transaction, once the outcome is
        // known. It settles a copy, because the verdict itself is settled below from the same
        // outcome. It refers to locals of decide(), so it must not be called after the function
        // returns.
        answer.answerOf = [&verdict, keeping](const StoreOutcome& outcome) {
            Verdict answered = verdict;
            settle(answered, outcome);
            keeping->kept = true;
            return std::make_pair(verdictStatus(answered.kind), verdictJson(answered));
        };
    }
    settle(verdict, database_.store(verdict.entry, now, answer));
    return verdict;
}

bool ContestApp::limited(const Request& request)
{
    // decide() and apiAttempt() share this limiter, so starting attempts and sending submissions
    // draw on one allowance per address. Each call may use some of it: ask once per request.
    return !limiter_.allow(addressKey(request.remoteAddress), steadySeconds());
}

void ContestApp::logSubmission(const Request& request, const SubmissionInput& input,
                               const Verdict& verdict, double verifySeconds)
{
    if (submissionLog_ == nullptr) {
        return;
    }
    // Indexed by the verdict's kind, so the names must stay in the order of Verdict::Kind, and a
    // new kind needs its name here.
    static constexpr const char* Outcomes[] = {"accepted", "duplicate", "refused", "rate-limited",
                                               "unavailable"};
    // A refused or limited verdict may hold no real level, and its default would be logged as if
    // it were one; its level is left blank instead.
    const bool judged = verdict.kind == Verdict::Kind::Accepted ||
                        verdict.kind == Verdict::Kind::Duplicate;
    nlohmann::ordered_json line = {{"time", isoTime(clock_())},
                                   {"address", request.remoteAddress},
                                   {"name", input.name},
                                   {"level", judged ? LevelNames[verdict.entry.level] : ""},
                                   {"score", verdict.entry.score},
                                   {"outcome", Outcomes[static_cast<int>(verdict.kind)]},
                                   {"reason", verdict.reason},
                                   {"verify_ms", std::lround(verifySeconds * 1000)}};
    // The JSON escapes line breaks within the name, so a submission stays on one line. Writing the
    // line with a single call keeps those of several threads from mixing, and the flush puts it in
    // the log at once.
    const std::string text = "submission " + line.dump() + "\n";
    std::fputs(text.c_str(), submissionLog_);
    std::fflush(submissionLog_);
}

}  // namespace server

namespace server {
namespace {

// A number of at most nine digits, or nothing.
std::optional<std::uint32_t> smallNumber(const std::string& text)
{
    // Nine digits reach 999999999, well within 32 bits, so neither std::stoul nor the cast can
    // overflow. Signs and spaces are turned away as well.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(std::stoul(text));
}

// For the refusal's text, to a tenth of a second: 12340 gives "12.3 s".
std::string seconds(std::int64_t milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(milliseconds) / 1000);
    return text;
}

}  // namespace

// Uses the app's clock_, so the day turns for every challenge check when that clock says so.
std::int64_t ContestApp::today() const { return dayOf(clock_()); }

std::string ContestApp::challengesJson(std::int64_t day) const
{
    auto challenges = nlohmann::ordered_json::array();
    // Worked out from the day and the secret, without asking the database, so past days can be
    // listed as easily as today.
    for (const Challenge& challenge : challengesOf(day, secret_)) {
        challenges.push_back(challengeJson(challenge));
    }
    return writeJson({{"date", dateOf(day)}, {"challenges", std::move(challenges)}});
}

Response ContestApp::apiTodaysChallenges(const Request& /*request*/)
{
    // Not to be cached: the same address gives other challenges once the day turns.
    return {200, JsonType, challengesJson(today()), {{"Cache-Control", "no-store"}}};
}

Response ContestApp::apiChallenges(const Request& request)
{
    const auto day = parseDate(valueOf(request.query, "date"));
    if (!day) {
        return jsonError(400, "date must be a day, YYYY-MM-DD");
    }
    // Challenges can be computed for days to come, so this test is what keeps their seeds from
    // being read, and played, in advance.
    if (*day > today()) {
        return jsonError(404, "that day's challenges are not out yet");
    }
    return {200, JsonType, challengesJson(*day), {}};
}

DailyView ContestApp::dailyView(const Challenge& challenge, int page)
{
    DailyView view;
    view.challenge = challenge;
    const int count = database_.dailyCount(challenge.id);
    // Rounded up, with at least one page, as in view(). The page asked for is then held to the
    // last: with 50 lines a page and 120 results, page 9 becomes 3 and starts at offset 100.
    view.pages = std::max(1, (count + LinesPerPage - 1) / LinesPerPage);
    view.page = std::min(page, view.pages);
    view.lines = database_.dailyTable(challenge.id, (view.page - 1) * LinesPerPage, LinesPerPage);
    return view;
}

Response ContestApp::apiChallengeTable(const Request& request)
{
    const auto id = smallNumber(valueOf(request.query, "id"));
    const auto challenge = id ? challengeOf(*id, secret_) : std::nullopt;
    // A malformed number, an unknown challenge and one still to come get the same answer, so that
    // it gives away nothing about future days.
    if (!challenge || challenge->day > today()) {
        return jsonError(404, "no such challenge");
    }
    const DailyView view = dailyView(*challenge, pageNumber(valueOf(request.query, "page")));
    auto entries = nlohmann::ordered_json::array();
    for (const DailyStanding& line : view.lines) {
        entries.push_back({{"rank", line.rank},
                           {"name", line.name},
                           {"score", line.score},
                           {"streak", line.streak},
                           {"mark", MarkDaily}});
    }
    return {200,
            JsonType,
            writeJson({{"challenge", challengeJson(*challenge)},
                       {"page", view.page},
                       {"pages", view.pages},
                       {"entries", std::move(entries)}}),
            {}};
}

Response ContestApp::apiAttempt(const Request& request)
{
    std::string problem;
    const auto members = parseStringObject(request.body, problem);
    if (!members) {
        return jsonError(400, problem);
    }
    const auto player = playerOfKey(valueOf(*members, "key"));
    if (!player) {
        return jsonError(400, "the player's key is not 32 hexadecimal digits");
    }
    const auto id = smallNumber(valueOf(*members, "challenge"));
    const auto challenge = id ? challengeOf(*id, secret_) : std::nullopt;
    // Read once, so that the day, the closing time and the attempt's start all rest on the same
    // moment.
    const std::int64_t now = clock_();
    if (!challenge || challenge->day > dayOf(now)) {
        return jsonError(404, "no such challenge");
    }
    // The closing second itself is already too late to start; the grace that judgeDaily() grants
    // is for sending in a game, not for beginning one.
    if (now >= challenge->closesAt()) {
        return jsonError(422, "the challenge closed at " + isoTime(challenge->closesAt()));
    }
    // Asked after the checks above, so a malformed request or a closed challenge does not use up
    // the address's allowance.
    if (limited(request)) {
        Response response = jsonError(429, LimitedReason);
        response.headers.emplace_back("Retry-After", "60");
        return response;
    }
    // There is no name, replay or code yet, so those fields are empty and the address and the
    // player alone are looked up.
    if (database_.banned({"", addressKey(request.remoteAddress), "", "", *player})) {
        return jsonError(403, "the contest's moderators do not take this player's attempts");
    }
    const Attempt attempt = database_.startAttempt(*player, challenge->id, now);
    // The attempt's number goes out as text because a submission brings it back as the string
    // member `attempt`, which judgeDaily() parses.
    return {200,
            JsonType,
            writeJson({{"attempt", std::to_string(attempt.id)},
                       {"ranked", attempt.ranked},
                       {"started_at", isoTime(attempt.startedAt)},
                       {"note", attempt.ranked ? "your first try at this challenge: it ranks"
                                               : "a later try at this challenge: practice, "
                                                 "never ranked"},
                       {"challenge", challengeJson(*challenge)}}),
            {}};
}

// Called for accepted verdicts that name an attempt. It either turns the verdict into a refusal or
// marks the entry as daily, ranked or with the reason why not; the database is read here but not
// changed.
void ContestApp::judgeDaily(const SubmissionInput& input, std::int64_t now, Verdict& verdict)
{
    Entry& entry = verdict.entry;
    const auto refuse = [&verdict](std::string reason) {
        verdict.kind = Verdict::Kind::Refused;
        verdict.reason = std::move(reason);
    };
    // The seed, type, level and playing time compared below are facts of a replay, which a
    // code-only result cannot vouch for.
    if (!entry.verified) {
        return refuse("a daily game needs its replay");
    }
    if (entry.player.empty()) {
        return refuse("a daily game needs the player's key");
    }
    const auto id = smallNumber(input.attempt);
    const Attempt attempt = id ? database_.attempt(*id) : Attempt();
    // An attempt that does not exist and one of another player get the same reason, so the answer
    // does not tell which numbers are in use.
    if (attempt.id == 0 || attempt.player != entry.player) {
        return refuse("the attempt is not one of this player's");
    }
    // Taken without a test because apiAttempt() starts attempts only for challenges that
    // challengeOf() found; this holds as long as the secret stays the same.
    const Challenge challenge = *challengeOf(attempt.challenge, secret_);
    if (entry.replayChallenge != challenge.id) {
        return refuse("the replay is not of the attempt's challenge " +
                      std::to_string(challenge.id));
    }
    // The challenge's number in the replay is not enough: the game played must have the same seed,
    // type and level.
    if (entry.seed != challenge.seed || entry.gameType != challenge.gameType ||
        entry.level != challenge.level) {
        return refuse("the replay is not the challenge's game (its seed, type and level)");
    }
    // A game cannot be sent sooner than it takes to play. Begun at second 1000 and sent at 1030,
    // 30000 ms have passed; a game of 45200 ms is refused with "30.0 s" and "45.2 s" in its
    // reason.
    const std::int64_t elapsedMs = (now - attempt.startedAt) * 1000;
    if (elapsedMs < entry.playTimeMs) {
        return refuse("the replay came " + seconds(elapsedMs) +
                      " after its attempt began, but its game alone takes " +
                      seconds(entry.playTimeMs) + " to play");
    }
    DailyEntry& daily = entry.challenge;
    // Set once the refusals are behind, so a refused entry is not marked as daily.
    entry.daily = true;
    daily.challengeId = challenge.id;
    daily.day = challenge.day;
    // A later try is named as practice even when it is also late. A first try still ranks at the
    // very last second of the grace, though settle() may withdraw that if the store gives it no
    // place.
    if (!attempt.ranked) {
        daily.unranked = "a later try at this challenge: practice, never ranked";
    } else if (now > challenge.closesAt() + SubmissionGraceSeconds) {
        daily.unranked = "sent after the challenge closed at " + isoTime(challenge.closesAt());
    } else {
        daily.ranked = true;
    }
}

Response ContestApp::dailyPage(const Request& request)
{
    const std::string date = valueOf(request.query, "date");
    // No date means today. A malformed date gives nothing and is answered 404 below, like a day to
    // come.
    const auto asked = date.empty() ? std::optional<std::int64_t>(today()) : parseDate(date);
    if (!asked || *asked > today()) {
        return htmlError(404, "Not found", "There are no challenges for that day yet.");
    }
    std::vector<DailyView> views;
    for (const Challenge& challenge : challengesOf(*asked, secret_)) {
        // The page shows the first lines of each challenge's table; further pages are served by
        // apiChallengeTable().
        views.push_back(dailyView(challenge, 1));
    }
    // The qualified name is needed: within the class, plain `dailyPage` would find this handler
    // and not the function that writes the page.
    return {200, HtmlType, server::dailyPage(views, *asked, today()), {}};
}

}  // namespace server
