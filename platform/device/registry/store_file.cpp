#include "platform/device/registry/store_file.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/device/registry/store_format.h"

namespace device::registry {

namespace {

constexpr char FileName[] = "registry";
constexpr char TemporaryInfix[] = ".tmp-";

FileOps realOps;
FileOps* currentOps = &realOps;

std::string describeErrno() { return std::strerror(errno); }

bool readAll(int fd, std::string& text)
{
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > MaxFileSize) {
            return true;
        }
    }
}

// Writes, flushes and syncs the text into a new file named from `pattern`
// (mkstemp's XXXXXX filled in); removes it again on failure.
bool writeTemporary(std::vector<char>& pattern, const std::string& text)
{
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        ::unlink(pattern.data());
        return false;
    }
    bool written = currentOps->write(file, text.data(), text.size()) == text.size() &&
                   currentOps->flush(file) && currentOps->sync(file);
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        ::unlink(pattern.data());
        return false;
    }
    return true;
}

}  // namespace

std::size_t FileOps::write(std::FILE* file, const char* data, std::size_t size)
{
    return std::fwrite(data, 1, size, file);
}

bool FileOps::flush(std::FILE* file) { return std::fflush(file) == 0; }

bool FileOps::sync(std::FILE* file) { return ::fsync(::fileno(file)) == 0; }

bool FileOps::rename(const std::string& from, const std::string& to)
{
    return std::rename(from.c_str(), to.c_str()) == 0;
}

bool FileOps::syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void setFileOps(FileOps* ops) { currentOps = ops != nullptr ? ops : &realOps; }

std::string storePath(const std::string& folder) { return folder + '/' + FileName; }

WriteResult writeStoreFile(const std::string& folder, const Store& store)
{
    std::string path = storePath(folder);
    std::string pattern = path + TemporaryInfix + "XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    if (!writeTemporary(temporary, formatStore(store))) {
        return WriteResult::Failed;
    }
    if (!currentOps->rename(temporary.data(), path)) {
        ::unlink(temporary.data());
        return WriteResult::Failed;
    }
    return currentOps->syncFolder(folder) ? WriteResult::Written : WriteResult::NotDurable;
}

ReadResult readStoreFile(const std::string& folder, Store& store, std::string& problem)
{
    // Without waiting: a FIFO in the file's place is refused, not waited on.
    int fd = ::open(storePath(folder).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return ReadResult::Missing;
        }
        problem = describeErrno();
        return ReadResult::Unreadable;
    }
    struct stat status {};
    std::string text;
    bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    bool read = regular && readAll(fd, text);
    if (!read) {
        problem = regular ? describeErrno() : "not a regular file";
    }
    ::close(fd);
    if (!read) {
        return ReadResult::Unreadable;
    }
    if (text.size() > MaxFileSize) {
        problem = "larger than " + std::to_string(MaxFileSize >> 20) + " MiB";
        return ReadResult::Damaged;
    }
    return parseStore(text, store, problem) ? ReadResult::Read : ReadResult::Damaged;
}

bool moveAside(const std::string& folder, std::string& movedTo, std::string& problem)
{
    std::string path = storePath(folder);
    for (int n = 1; n <= 9; ++n) {
        std::string candidate = n == 1 ? path + ".bad" : path + '.' + std::to_string(n) + ".bad";
        struct stat status {};
        if (::lstat(candidate.c_str(), &status) == 0) {
            continue;
        }
        if (std::rename(path.c_str(), candidate.c_str()) != 0) {
            problem = describeErrno();
            return false;
        }
        movedTo = candidate;
        return true;
    }
    problem = path + ".bad to " + path + ".9.bad are all taken";
    return false;
}

void removeLeftovers(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    std::string prefix = std::string(FileName) + TemporaryInfix;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

}  // namespace device::registry
