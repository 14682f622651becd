// The contest's requests carried over HTTP by cpp-httplib.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "server/connection_edge.h"
#include "server/contest_app.h"

namespace server {

struct ListenOptions {
    std::string host = "127.0.0.1";
    int port = 8080;   // 0: any free port
    EdgeLimits limits;  // connections.. held whatever the clients do
    // Behind a proxy or load balancer, a client is the address that it
    // appended to X-Forwarded-For, not the proxy's own (whose connections
    // are then not capped by address: the proxy holds its clients to limits).
    bool behindProxy = false;
    // Where a line for each request goes (JSON, one a line); none when null.
    std::FILE* accessLog = nullptr;
};

// Serves `app` until SIGTERM or SIGINT arrives; the requests being answered
// then are finished first, those still arriving are cut. `ready` is told the address once it listens.
// False (and `problem` set) when it cannot listen.
bool serveUntilSignalled(ContestApp& app, const ListenOptions& options,
                         const std::function<void(const std::string& address)>& ready,
                         std::string& problem);

}  // namespace server
