// The contest's requests and their answers, apart from the HTTP library
// that carries them, so that tests and the fuzz target can drive them whole.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "server/daily.h"
#include "server/database.h"
#include "server/metrics.h"
#include "server/pages.h"
#include "server/rate_limit.h"
#include "server/throttled_log.h"
#include "server/verifier.h"

namespace server {

// The largest request body taken; a larger one is answered 413.
constexpr std::size_t MaxBodyBytes = 64 * 1024;

struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::string body;
    // The parts of a multipart/form-data body, already split by the HTTP layer.
    std::map<std::string, std::string> parts;
    std::string remoteAddress;
    // The Idempotency-Key header: a request sent again with the same key
    // is answered as its first was. Empty when none.
    std::string idempotencyKey;
};

struct Response {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The time now, in seconds since 1970 (UTC).
using Clock = std::function<std::int64_t()>;
std::int64_t systemClock();

struct AppOptions {
    unsigned submissionsPerMinute = 10;  // per address; 0: no limit
    Clock clock = systemClock;           // tests give a clock of their own
    unsigned readsPerMinute = 600;       // GET requests but the style sheet's, per address
    // Where a line for each submission goes (JSON, one a line); none when null.
    std::FILE* submissionLog = nullptr;
};

class ContestApp {
public:
    // `verify` plays a submission's replay; it may be called from several
    // threads at once. The database's secret is made on its first use.
    ContestApp(Database& database, ReplayVerifier verify, const AppOptions& options);

    // Answers any request; never throws.
    Response handle(const Request& request);
    // Where GET /metrics finds the client connections open now.
    void countConnectionsWith(std::function<int()> openConnections);
    // The answer to a request whose body is over MaxBodyBytes, before it is read.
    Response tooLarge(const Request& request) const;

private:
    // One endpoint: a path answered for a method. A path of the table asked
    // with another method is answered 405, any other path 404.
    struct Route {
        const char* method;
        const char* path;
        Response (ContestApp::*handler)(const Request& request);
    };
    static const Route Routes[];

    Response route(const Request& request);
    Response tables(const Request& request);
    Response style(const Request& request);
    Response form(const Request& request);
    Response formSubmission(const Request& request);
    Response apiTables(const Request& request);
    // A request's idempotency key, and whether its answer was kept with
    // the entry it stored.
    struct AnswerKeeping {
        std::string key;
        bool kept = false;
    };
    Response apiSubmission(const Request& request, AnswerKeeping* keeping);
    Response apiSubmissionOnce(const Request& request);
    Response apiSubmissionOptions(const Request& request);
    Response health(const Request& request);
    Response metrics(const Request& request);
    // `keeping`: null, or the key whose answer is kept with the entry stored.
    Verdict submit(const Request& request, const SubmissionInput& input,
                   AnswerKeeping* keeping = nullptr);
    Verdict decide(const Request& request, const SubmissionInput& input, double& verifySeconds,
                   AnswerKeeping* keeping);
    void logSubmission(const Request& request, const SubmissionInput& input,
                       const Verdict& verdict, double verifySeconds);
    TableView view(int level, const Request& request);
    Response apiTodaysChallenges(const Request& request);
    Response apiChallenges(const Request& request);
    Response apiChallengeTable(const Request& request);
    Response apiAttempt(const Request& request);
    Response dailyPage(const Request& request);
    // A daily game's submission: refused, or the entry's challenge set.
    void judgeDaily(const SubmissionInput& input, std::int64_t now, Verdict& verdict);
    DailyView dailyView(const Challenge& challenge, int page);
    bool limited(const Request& request);
    std::int64_t today() const;
    // The day's challenges as the API gives them.
    std::string challengesJson(std::int64_t day) const;

    Database& database_;
    ReplayVerifier verify_;
    RateLimiter limiter_;
    Clock clock_;
    std::string secret_;  // the daily seeds', kept in the database
    RateLimiter readLimiter_;
    ThrottledLog errors_{stderr};
    Metrics metrics_;
    std::function<int()> openConnections_ = [] { return 0; };
    std::FILE* const submissionLog_;
};

}  // namespace server
