// Fuzzes the contest server's request handling: the submissions' and
// attempts' JSON, the form's URL-encoded body and the tables' and
// challenges' queries, answered by the real
// application on a SQLite database with the real replay verifier. The first
// byte chooses the request; every answer must be well-formed.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "codings/utf8.h"
#include "server/contest_app.h"
#include "server/replay_check.h"
#include "server/text.h"

namespace {

struct Fixture {
    Fixture()
    {
        const std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        folder = base / ("orbshift-contest-fuzz-" + std::to_string(getpid()));
        database = server::openSqlite(folder.string());
        server::AppOptions options;
        options.submissionsPerMinute = 0;
        app = std::make_unique<server::ContestApp>(*database, server::verifyHere, options);
    }
    ~Fixture() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::unique_ptr<server::Database> database;
    std::unique_ptr<server::ContestApp> app;
};

server::Request requestFor(std::uint8_t kind, std::string body)
{
    server::Request request;
    request.remoteAddress = "127.0.0.1";
    switch (kind % 4) {
    case 0:
        request.method = "POST";
        request.path = kind & 4 ? "/api/attempts" : "/api/submissions";
        request.body = std::move(body);
        break;
    case 1:
        request.method = "POST";
        request.path = "/contest";
        request.body = std::move(body);
        break;
    case 2: {
        // A multipart form as the HTTP layer splits it: the fields of an encoded body.
        request.method = "POST";
        request.path = "/contest";
        const auto fields = server::decodeForm(body);
        if (fields) {
            request.parts.insert(fields->begin(), fields->end());
        }
        break;
    }
    default: {
        static const char* const paths[] = {"/", "/api/tables", "/daily", "/api/challenges",
                                            "/api/challenges/table"};
        request.method = "GET";
        request.path = paths[(kind >> 2) % 5];
        request.query = server::decodeForm(body).value_or(request.query);
        break;
    }
    }
    return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    if (size == 0) {
        return 0;
    }
    const server::Response response = fixture.app->handle(
        requestFor(data[0], std::string(reinterpret_cast<const char*>(data + 1), size - 1)));
    if (response.status < 200 || response.status > 599 || response.status == 500 ||
        response.status == 503) {
        std::abort();
    }
    if (!codings::decodeUtf8(response.body)) {
        std::abort();
    }
    return 0;
}
