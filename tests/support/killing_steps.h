// The store's file steps, ending the process right before the n-th of them,
// as a kill there would; 0 counts them and never ends it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/host/posix/file_steps.h"

class KillingSteps : public device::posix::FileSteps {
public:
    static constexpr int KilledStatus = 77;
    explicit KillingSteps(int step) : killAt(step) {}

    std::size_t write(std::FILE* file, const char* data, std::size_t size) override
    {
        take();
        return FileSteps::write(file, data, size);
    }
    bool flush(std::FILE* file) override { return take(), FileSteps::flush(file); }
    bool sync(std::FILE* file) override { return take(), FileSteps::sync(file); }
    bool rename(int folder, const std::string& from, const std::string& to) override
    {
        return take(), FileSteps::rename(folder, from, to);
    }
    bool syncFolder(int folder) override { return take(), FileSteps::syncFolder(folder); }

    int taken = 0;

private:
    void take()
    {
        if (++taken == killAt) {
            ::_exit(KilledStatus);
        }
    }
    int killAt;
};
