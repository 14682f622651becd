/*
 * Writes a line and sets the next allowed time one second later, all under one mutex. Lines
 * arriving earlier are dropped and only counted: after one at 10.0, those at 10.4 and 10.9 appear
 * as "2 more" in the next written.
 */
#include "server/throttled_log.h"

namespace server {

void ThrottledLog::write(const std::string& line, double nowSeconds)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    if (nowSeconds < nextAt_) {
        ++heldBack_;
        return;
    }
    if (heldBack_ > 0) {
        std::fprintf(out_, "orbshift-contest-server: %s (and %ld more errors held back)\n",
                     line.c_str(), heldBack_);
    } else {
        std::fprintf(out_, "orbshift-contest-server: %s\n", line.c_str());
    }
    std::fflush(out_);
    heldBack_ = 0;
    nextAt_ = nowSeconds + 1.0;
}

}  // namespace server
