// Error lines for standard error at most one a second, so that an outage
// does not flood the log: the lines held back are counted in the next one.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace server {

class ThrottledLog {
public:
    explicit ThrottledLog(std::FILE* out) : out_(out) {}

    // Writes `line` unless one was written less than a second before
    // `nowSeconds` (a steady clock); any thread may call it.
    void write(const std::string& line, double nowSeconds);

private:
    std::FILE* const out_;
    std::mutex mutex_;
    double nextAt_ = -1e300;
    long heldBack_ = 0;
};

}  // namespace server
