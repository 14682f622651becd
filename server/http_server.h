// The contest's requests carried over HTTP by cpp-httplib.
#pragma once

#include <functional>
#include <string>

#include "server/contest_app.h"

namespace server {

struct ListenOptions {
    std::string host = "127.0.0.1";
    int port = 8080;   // 0: any free port
    int threads = 64;  // connections served at once (a kept-alive one holds a thread)
    // Behind a proxy or load balancer, a client is the address that it
    // appended to X-Forwarded-For, not the proxy's own.
    bool behindProxy = false;
};

// Serves `app` until SIGTERM or SIGINT arrives; the requests being answered
// then are finished first. `ready` is told the address once it listens.
// False (and `problem` set) when it cannot listen.
bool serveUntilSignalled(ContestApp& app, const ListenOptions& options,
                         const std::function<void(const std::string& address)>& ready,
                         std::string& problem);

}  // namespace server
