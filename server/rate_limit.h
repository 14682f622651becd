// Submissions an address may make: a bucket per address that holds at most
// `perMinute` and refills at that rate, so a burst of that size passes and
// a steady flood gets one a minute's share.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

// The key an address is counted under: an IPv6 address's /64 (a host is
// given a whole one), an IPv4 address (also one mapped into IPv6) itself.
std::string addressKey(const std::string& address);
// Whether `text` is an IPv4 or IPv6 address.
bool isAddress(const std::string& text);

class RateLimiter {
public:
    // `perMinute` 0 lets every submission pass.
    explicit RateLimiter(unsigned perMinute) : perMinute_(perMinute) {}

    // Whether `address` may submit at `nowSeconds` (a steady clock); counts it when it may.
    bool allow(const std::string& address, double nowSeconds);

    // Addresses remembered; full buckets are forgotten as new addresses come.
    std::size_t addresses() const;

private:
    struct Bucket {
        double tokens;
        double updated;
    };
    // The bucket's tokens at `nowSeconds`, refilled since its update up to `perMinute`.
    double tokensAt(const Bucket& bucket, double nowSeconds) const;
    void forgetFullBuckets(double nowSeconds);

    const unsigned perMinute_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t sweepAt_ = 1024;
};

}  // namespace server
