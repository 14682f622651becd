// The contest's requests and their answers, apart from the HTTP library
// that carries them, so that tests and the fuzz target can drive them whole.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
};

struct Response {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct AppOptions {
    unsigned submissionsPerMinute = 10;  // per address; 0: no limit
    unsigned readsPerMinute = 600;       // GET requests but the style sheet's, per address
    // Where a line for each submission goes (JSON, one a line); none when null.
    std::FILE* submissionLog = nullptr;
};

class ContestApp {
public:
    // `verify` plays a submission's replay; it may be called from several threads at once.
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
    Response apiSubmission(const Request& request);
    Response apiSubmissionOptions(const Request& request);
    Response health(const Request& request);
    Response metrics(const Request& request);
    Verdict submit(const Request& request, const SubmissionInput& input);
    Verdict decide(const Request& request, const SubmissionInput& input, double& verifySeconds);
    void logSubmission(const Request& request, const SubmissionInput& input,
                       const Verdict& verdict, double verifySeconds);
    TableView view(int level, const Request& request);

    Database& database_;
    ReplayVerifier verify_;
    RateLimiter limiter_;
    RateLimiter readLimiter_;
    ThrottledLog errors_{stderr};
    Metrics metrics_;
    std::function<int()> openConnections_ = [] { return 0; };
    std::FILE* const submissionLog_;
};

}  // namespace server
