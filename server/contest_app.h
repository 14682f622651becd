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
#include "server/pages.h"
#include "server/rate_limit.h"
#include "server/verifier.h"

namespace server {

// The largest request body taken; a larger one is answered 413.
constexpr std::size_t MaxBodyBytes = 64 * 1024;

struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::string contentType;
    std::string body;
    // The parts of a multipart/form-data body, already split by the HTTP layer.
    std::map<std::string, std::string> parts;
    std::string remoteAddress;
};

struct Reply {
    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

struct AppOptions {
    unsigned submissionsPerMinute = 10;  // per address; 0: no limit
};

class ContestApp {
public:
    // `verify` plays a submission's replay; it may be called from several threads at once.
    ContestApp(Database& database, ReplayVerifier verify, const AppOptions& options);

    // Answers any request; never throws.
    Reply handle(const Request& request);

private:
    Reply route(const Request& request);
    Reply tables(const Request& request);
    Reply apiTables(const Request& request);
    Reply formSubmission(const Request& request);
    Reply apiSubmission(const Request& request);
    Answer submit(const Request& request, const SubmissionInput& input);
    TableView view(int level, int page);

    Database& database_;
    ReplayVerifier verify_;
    RateLimiter limiter_;
};

}  // namespace server
