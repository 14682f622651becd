// Replays played in worker processes: the game's device is one per process,
// so each worker plays one replay at a time and the pool plays as many at
// once as it has workers. A worker that fails or takes longer than the time
// limit is killed and another started in its place, and the replay tried
// once more on it; a second failure leaves the replay unfinished
// (ReplayFacts::unfinished), never refused.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/verifier.h"

namespace server {

// The option that makes the server's program a worker: it then answers
// replays on file descriptor 3 until that closes.
constexpr const char* WorkerOption = "--verify-worker";
int runVerifyWorker();

class VerifierPool {
public:
    // `program` is the server's own executable.
    VerifierPool(std::string program, unsigned workers, std::chrono::milliseconds limit);
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    // May be called from any number of threads.
    ReplayFacts verify(const std::string& replay);

private:
    struct Worker {
        int pid = -1;
        int socket = -1;
    };
    Worker start() const;
    static void stop(Worker& worker);
    // Sends the replay and reads its facts; false when the worker failed
    // or ran out of time.
    bool exchange(Worker& worker, const std::string& replay, ReplayFacts& facts) const;

    const std::string program_;
    const std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<Worker> idle_;
};

}  // namespace server
