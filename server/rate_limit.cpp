#include "server/rate_limit.h"

#include <algorithm>

namespace server {

bool RateLimiter::allow(const std::string& address, double nowSeconds)
{
    if (perMinute_ == 0) {
        return true;
    }
    const double capacity = perMinute_;
    const double perSecond = capacity / 60.0;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (buckets_.size() >= sweepAt_) {
        forgetFullBuckets(nowSeconds);
    }
    auto [bucket, added] = buckets_.try_emplace(address, Bucket{capacity, nowSeconds});
    Bucket& state = bucket->second;
    if (!added) {
        state.tokens = std::min(capacity, state.tokens + (nowSeconds - state.updated) * perSecond);
        state.updated = nowSeconds;
    }
    if (state.tokens < 1.0) {
        return false;
    }
    state.tokens -= 1.0;
    return true;
}

std::size_t RateLimiter::addresses() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return buckets_.size();
}

void RateLimiter::forgetFullBuckets(double nowSeconds)
{
    const double capacity = perMinute_;
    const double perSecond = capacity / 60.0;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const Bucket& state = it->second;
        if (state.tokens + (nowSeconds - state.updated) * perSecond >= capacity) {
            it = buckets_.erase(it);
        } else {
            ++it;
        }
    }
    // Addresses still limited stay; the next sweep waits until as many again arrived.
    sweepAt_ = std::max<std::size_t>(1024, 2 * buckets_.size());
}

}  // namespace server
