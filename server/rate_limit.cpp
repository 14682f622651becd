/*
 * Keeps one token bucket per key under a mutex, each call to allow refilling the bucket for the
 * time passed and then spending a token. Full buckets are dropped in occasional sweeps. The
 * helpers above the limiter parse address text and turn it into a key.
 */
#include "server/rate_limit.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace server {

std::string addressKey(const std::string& address)
{
    in6_addr v6{};
    if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &v6) != 1) {
        return address;
    }
    char text[INET6_ADDRSTRLEN] = {};
    // The last four of the sixteen bytes hold the IPv4 address, so a mapped address gets the same
    // key as its plain form.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
        return text;
    }
    std::memset(&v6.s6_addr[8], 0, 8);
    inet_ntop(AF_INET6, &v6, text, sizeof text);
    return std::string(text) + "/64";
}

bool isAddress(const std::string& text)
{
    in6_addr v6{};
    in_addr v4{};
    return inet_pton(AF_INET, text.c_str(), &v4) == 1 ||
           inet_pton(AF_INET6, text.c_str(), &v6) == 1;
}

bool RateLimiter::allow(const std::string& address, double nowSeconds)
{
    if (perMinute_ == 0) {
        return true;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    // Sweep before the lookup: a new bucket starts full, so a later sweep would erase it under
    // `state`.
    if (buckets_.size() >= sweepAt_) {
        forgetFullBuckets(nowSeconds);
    }
    Bucket& state =
        buckets_.try_emplace(address, Bucket{static_cast<double>(perMinute_), nowSeconds})
            .first->second;
    // With `perMinute` 6, an emptied bucket holds one token again after 10 seconds.
    state.tokens = tokensAt(state, nowSeconds);
    state.updated = nowSeconds;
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

double RateLimiter::tokensAt(const Bucket& bucket, double nowSeconds) const
{
    const double capacity = perMinute_;
    return std::min(capacity, bucket.tokens + (nowSeconds - bucket.updated) * (capacity / 60.0));
}

void RateLimiter::forgetFullBuckets(double nowSeconds)
{
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        if (tokensAt(it->second, nowSeconds) >= perMinute_) {
            it = buckets_.erase(it);
        } else {
            ++it;
        }
    }
    // Addresses still limited stay; the next sweep waits until as many again arrived.
    sweepAt_ = std::max<std::size_t>(1024, 2 * buckets_.size());
}

}  // namespace server
