// At most a given number of a database's connections, opened when work
// needs one and none is idle. Whatever the work throws, its connection goes
// back to the pool, or is dropped when it broke on the way (the next work
// then opens another), so that the pool never loses one.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace server {

template <typename Connection>
class ConnectionPool {
public:
    using Open = std::function<Connection()>;
    using Healthy = std::function<bool(const Connection&)>;

    // `open` makes a connection or throws; `healthy` says whether one that
    // failed its work may still serve.
    ConnectionPool(int limit, Open open, Healthy healthy)
        : limit_(limit), open_(std::move(open)), healthy_(std::move(healthy))
    {
    }

    // Takes in a connection opened before the pool served any work.
    void adopt(Connection connection)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++opened_;
        }
        give(std::move(connection));
    }

    // Runs `work` on a connection, waiting for one while `limit` are busy.
    template <typename Work>
    auto with(Work work) -> decltype(work(std::declval<Connection&>()))
    {
        Connection connection = take();
        try {
            auto result = work(connection);
            give(std::move(connection));
            return result;
        } catch (...) {
            if (healthy_(connection)) {
                give(std::move(connection));
            } else {
                drop();
            }
            throw;
        }
    }

    // Closes every idle connection: after one was found broken, the others
    // (as old) are likely to be too.
    void dropIdle()
    {
        std::vector<Connection> dropped;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            dropped.swap(idle_);
            opened_ -= static_cast<int>(dropped.size());
        }
        freed_.notify_all();
    }

    int idle()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(idle_.size());
    }

private:
    Connection take()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        freed_.wait(lock, [this] { return !idle_.empty() || opened_ < limit_; });
        if (!idle_.empty()) {
            Connection connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
        ++opened_;
        lock.unlock();
        try {
            return open_();
        } catch (...) {
            drop();
            throw;
        }
    }

    void give(Connection connection)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            idle_.push_back(std::move(connection));
        }
        freed_.notify_one();
    }

    void drop()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            --opened_;
        }
        freed_.notify_one();
    }

    const int limit_;
    const Open open_;
    const Healthy healthy_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<Connection> idle_;
    int opened_ = 0;
};

}  // namespace server
