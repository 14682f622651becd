/*
 * Counts how long replays take to verify and writes the counters out as one page of Prometheus
 * text. The buckets are already cumulative when they are counted, so text() prints each as it
 * stands. Each counter is atomic but read on its own: a page made while other threads count can
 * mix moments.
 */
#include "server/metrics.h"

#include <cstdio>

namespace server {
namespace {

constexpr const char* OutcomeNames[Metrics::Outcomes] = {"accepted", "duplicate", "refused",
                                                         "rate_limited"};

// %g drops trailing zeros, so the bucket labels read 0.005 and 1, not 0.005000 and 1.000000.
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

void Metrics::countVerification(double seconds)
{
    // A time raises each bucket it fits in: 0.03 s raises those from 0.05 to 1.0; 1.5 s raises
    // none, only the last counter below.
    for (std::size_t i = 0; i < VerifyBuckets.size(); ++i) {
        if (seconds <= VerifyBuckets[i]) {
            ++verifications_[i];
        }
    }
    ++verifications_.back();
    // Whole microseconds, so that the sum can be an atomic integer.
    verifyMicroseconds_ += static_cast<std::uint64_t>(seconds * 1e6);
}

std::string Metrics::text(int openConnections) const
{
    std::string out =
        "# HELP orbshift_submissions_total Submissions answered, by outcome.\n"
        "# TYPE orbshift_submissions_total counter\n";
    for (std::size_t i = 0; i < Outcomes; ++i) {
        out += "orbshift_submissions_total{outcome=\"" + std::string(OutcomeNames[i]) + "\"} " +
               std::to_string(submissions_[i].load()) + "\n";
    }
    out += "# HELP orbshift_verify_seconds The time a replay took to verify.\n"
           "# TYPE orbshift_verify_seconds histogram\n";
    for (std::size_t i = 0; i < VerifyBuckets.size(); ++i) {
        out += "orbshift_verify_seconds_bucket{le=\"" + number(VerifyBuckets[i]) + "\"} " +
               std::to_string(verifications_[i].load()) + "\n";
    }
    // Read once, so that the +Inf bucket and the count agree, as the format requires.
    const std::string all = std::to_string(verifications_.back().load());
    out += "orbshift_verify_seconds_bucket{le=\"+Inf\"} " + all + "\n" +
           "orbshift_verify_seconds_sum " + number(static_cast<double>(verifyMicroseconds_.load()) / 1e6) + "\n" +
           "orbshift_verify_seconds_count " + all + "\n";
    out += "# HELP orbshift_database_errors_total Requests the database failed.\n"
           "# TYPE orbshift_database_errors_total counter\n"
           "orbshift_database_errors_total " +
           std::to_string(databaseErrors_.load()) + "\n";
    out += "# HELP orbshift_open_connections Client connections open now.\n"
           "# TYPE orbshift_open_connections gauge\n"
           "orbshift_open_connections " +
           std::to_string(openConnections) + "\n";
    return out;
}

}  // namespace server
