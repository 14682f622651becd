#include "server/http_server.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>

#include <atomic>
#include <thread>

#include "server/json.h"
#include "server/pages.h"
#include "server/rate_limit.h"
#include "server/text.h"

namespace server {
namespace {

// The last address of X-Forwarded-For: the one the proxy in front saw
// (those before it are what the client claimed); empty when it is not an
// address, as from a client that sent the header past the proxy.
std::string forwardedFor(const httplib::Request& http)
{
    const std::string list = http.get_header_value("X-Forwarded-For");
    const std::size_t comma = list.rfind(',');
    std::string last = list.substr(comma == std::string::npos ? 0 : comma + 1);
    last.erase(0, last.find_first_not_of(" \t"));
    last.erase(last.find_last_not_of(" \t") + 1);
    return isAddress(last) ? last : std::string();
}

Request fromHttp(const httplib::Request& http, bool behindProxy)
{
    Request request;
    request.method = http.method;
    request.path = http.path;
    const std::size_t question = http.target.find('?');
    if (question != std::string::npos) {
        request.query = decodeForm(http.target.substr(question + 1)).value_or(request.query);
    }
    request.body = http.body;
    for (const auto& [name, part] : http.files) {
        request.parts.emplace(name, part.content);
    }
    const std::string forwarded = behindProxy ? forwardedFor(http) : std::string();
    request.remoteAddress = forwarded.empty() ? http.remote_addr : forwarded;
    request.idempotencyKey = http.get_header_value("Idempotency-Key");
    return request;
}

void toHttp(const Response& response, httplib::Response& http)
{
    http.status = response.status;
    for (const auto& [name, value] : response.headers) {
        http.set_header(name, value);
    }
    http.set_content(response.body, response.contentType);
}

// Whether a Content-Length is a number over the body's limit (any other
// text is the HTTP library's to refuse).
bool declaresTooLarge(const std::string& length)
{
    if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    return length.size() > 9 || std::stoul(length) > MaxBodyBytes;
}

// Waits for SIGTERM or SIGINT, blocked in every thread, until serving has
// ended; one that arrives stops the server (again until it has stopped: a
// stop before the server runs is not heard).
void stopOnSignal(EdgeServer& http, const sigset_t& signals, const std::atomic<bool>& ended)
{
    bool stopping = false;
    while (!ended) {
        if (stopping) {
            http.shutdown();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const timespec wait = {0, 100 * 1000 * 1000};
        stopping = sigtimedwait(&signals, nullptr, &wait) > 0;
    }
}

}  // namespace

bool serveUntilSignalled(ContestApp& app, const ListenOptions& options,
                         const std::function<void(const std::string& address)>& ready,
                         std::string& problem)
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    EdgeLimits limits = options.limits;
    if (options.behindProxy) {
        limits.perAddress = 0;
    }
    EdgeServer http(limits);
    app.countConnectionsWith([&http] { return http.openConnections(); });
    if (options.accessLog != nullptr) {
        http.set_logger([log = options.accessLog, behindProxy = options.behindProxy](
                            const httplib::Request& request, const httplib::Response& response) {
            const Request seen = fromHttp(request, behindProxy);
            const nlohmann::ordered_json line = {
                {"time", isoTime(std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count())},
                {"address", seen.remoteAddress},
                {"method", request.method},
                {"target", request.target},
                {"status", response.status},
                {"bytes", response.body.size()}};
            const std::string text = logLine("request", line);
            std::fputs(text.c_str(), log);
            std::fflush(log);
        });
    }
    http.set_payload_max_length(MaxBodyBytes);
    // An answer goes out in two writes (head and body): without this, the
    // second waits for the client's delayed acknowledgement.
    http.set_tcp_nodelay(true);
    const bool behindProxy = options.behindProxy;
    // A body declared larger than the limit is refused before it is read.
    http.set_pre_routing_handler([&app, behindProxy](const httplib::Request& request,
                                                     httplib::Response& response) {
        if (!declaresTooLarge(request.get_header_value("Content-Length"))) {
            return httplib::Server::HandlerResponse::Unhandled;
        }
        toHttp(app.tooLarge(fromHttp(request, behindProxy)), response);
        response.set_header("Connection", "close");
        EdgeServer::closeAfterAnswer();
        return httplib::Server::HandlerResponse::Handled;
    });
    const auto handler = [&app, behindProxy](const httplib::Request& request,
                                             httplib::Response& response) {
        toHttp(app.handle(fromHttp(request, behindProxy)), response);
    };
    http.Get(".*", handler);
    http.Post(".*", handler);
    http.Options(".*", handler);
    http.Put(".*", handler);
    http.Delete(".*", handler);
    http.Patch(".*", handler);

    // The library listens with a backlog of 5, which drops connections when
    // many clients arrive at once: the socket's listen is widened once bound.
    int listening = -1;
    http.set_socket_options([&listening](int socket) {
        const int on = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        listening = socket;
    });

    int port = options.port;
    if (port == 0) {
        port = http.bind_to_any_port(options.host);
    } else if (!http.bind_to_port(options.host, port)) {
        port = -1;
    }
    if (port < 0) {
        problem = "cannot listen on " + options.host + ":" + std::to_string(options.port);
        return false;
    }
    listen(listening, SOMAXCONN);
    std::atomic<bool> ended{false};
    std::thread stopper([&] { stopOnSignal(http, signals, ended); });
    const bool host6 = options.host.find(':') != std::string::npos;
    ready("http://" + (host6 ? "[" + options.host + "]" : options.host) + ":" +
          std::to_string(port));
    const bool served = http.listen_after_bind();
    ended = true;
    stopper.join();
    if (!served) {
        problem = "serving ended with an error";
    }
    return served;
}

}  // namespace server
