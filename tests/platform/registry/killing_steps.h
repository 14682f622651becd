// File steps that end the process right before the n-th one, as a kill
// there would (0: none, only counted).
#pragma once

#include <string>
#include <unistd.h>

#include "platform/host/posix/file_steps.h"

namespace device {

class KillingSteps : public posix::FileSteps {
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
    bool rename(int fromFolder, const std::string& from, int toFolder,
                const std::string& to) override
    {
        return take(), FileSteps::rename(fromFolder, from, toFolder, to);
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

}  // namespace device
