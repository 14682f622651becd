/*
 * Words a failed request for the player, looking the host's name up when connecting failed, to
 * tell an unknown name from a refusal.
 */
#include "platform/host/daily/network_words.h"

#include <netdb.h>

namespace daily {
namespace {

// The host of a server's address (scheme://host[:port][/...]).
std::string hostOf(const std::string& server)
{
    const std::size_t scheme = server.find("://");
    std::string rest = server.substr(scheme == std::string::npos ? 0 : scheme + 3);
    rest = rest.substr(0, rest.find('/'));
    if (!rest.empty() && rest.front() == '[') {
        // An IPv6 address has colons of its own, so its brackets mark the end: "[::1]:8080" gives
        // "::1".
        return rest.substr(1, rest.find(']') - 1);
    }
    return rest.substr(0, rest.find(':'));
}

}  // namespace

std::string networkProblem(const std::string& server, httplib::Error error)
{
    switch (error) {
    case httplib::Error::ConnectionTimeout: return "timed out connecting to " + server;
    case httplib::Error::Read: return "no answer from " + server + " (timed out or cut)";
    case httplib::Error::Write: return "the connection to " + server + " was cut";
    case httplib::Error::Connection: {
        addrinfo* found = nullptr;
        const std::string host = hostOf(server);
        // The error alone does not say whether the name or the connection failed; this second
        // lookup decides, and may block.
        if (getaddrinfo(host.c_str(), nullptr, nullptr, &found) != 0) {
            return "no such host " + host + " (" + server + ")";
        }
        // The list exists only after a lookup that succeeded.
        freeaddrinfo(found);
        return "connection refused by " + server;
    }
    default: return "cannot reach " + server + ": " + httplib::to_string(error);
    }
}

}  // namespace daily
