// The steps of replacing a file that can fail, one call each, so that a test
// can make any of them fail and see the old content survive.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace device::posix {

class FileSteps {
public:
    virtual ~FileSteps() = default;
    // Returns the number of bytes written.
    virtual std::size_t write(std::FILE* file, const char* data, std::size_t size);
    virtual bool flush(std::FILE* file);
    virtual bool sync(std::FILE* file);
    // Names in the folders that `fromFolder` and `toFolder` (descriptors) are open on.
    virtual bool rename(int fromFolder, const std::string& from, int toFolder,
                        const std::string& to);
    virtual bool syncFolder(int folder);
};

// The steps used from now on (null: the real ones).
void setFileSteps(FileSteps* steps);

}  // namespace device::posix
