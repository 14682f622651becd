// What the server counts for GET /metrics, in Prometheus's text format:
// submissions by outcome, the time replays took to verify, database errors
// and the connections open. Any thread may count.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace server {

class Metrics {
public:
    static constexpr std::size_t Outcomes = 4;  // as Verdict::Kind
    static constexpr std::array<double, 8> VerifyBuckets = {0.005, 0.01, 0.025, 0.05,
                                                            0.1,   0.25, 0.5,   1.0};

    void countSubmission(std::size_t outcome) { ++submissions_[outcome]; }
    void countVerification(double seconds);
    void countDatabaseError() { ++databaseErrors_; }

    std::string text(int openConnections) const;

private:
    std::array<std::atomic<std::uint64_t>, Outcomes> submissions_{};
    // Verifications at most each bucket's seconds (the last: all of them).
    std::array<std::atomic<std::uint64_t>, VerifyBuckets.size() + 1> verifications_{};
    std::atomic<std::uint64_t> verifyMicroseconds_{0};
    std::atomic<std::uint64_t> databaseErrors_{0};
};

}  // namespace server
