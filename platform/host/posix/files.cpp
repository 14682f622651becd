// The store folder's files on a POSIX system: a replacement is written to a
// temporary file in the same folder, flushed and synced, renamed over the
// old file, and the folder is synced. Files are named relative to their
// folder, opened first, so that a path as long as the system allows for the
// folder leaves room for every name in it.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/device/system/system.h"
#include "platform/host/posix/file_steps.h"

namespace device {

namespace {

// Shared by replaceFile, which builds temporary names with it, and removeUnfinishedReplacements,
// which finds leftovers by it; the two must agree.
constexpr char TemporaryInfix[] = ".tmp-";

posix::FileSteps realSteps;
// Not owned: steps set through setFileSteps must outlive their use here. Null never gets in, as
// the setter puts realSteps in its place.
posix::FileSteps* currentSteps = &realSteps;

std::string describeErrno() { return std::strerror(errno); }

// The part before the last slash: "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".", so
// the result can be opened as a folder in each case.
std::string folderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The folder of a path, open for calls relative to it (it need not be
// readable), with the path's last name. When the folder cannot be opened,
// `openError` is why (ENOENT: the folder, and so the file, is missing).
class InFolder {
public:
    explicit InFolder(const std::string& path)
        : fd(::open(folderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
          openError(fd < 0 ? errno : 0), name(nameOf(path))
    {
    }
    ~InFolder()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

    const int fd;
    const int openError;
    const std::string name;
};

// Appends until the end of the file or until the text has grown past the limit. Both return true,
// so a caller tells an oversized file by text.size() > limit; the text can then exceed the limit
// by up to one buffer. False means read failed, with errno still set.
bool readAll(int fd, std::size_t limit, std::string& text)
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
        if (text.size() > limit) {
            return true;
        }
    }
}

// A new file in the folder whose name is `prefix` and six letters or digits,
// open for writing; -1 when none can be made.
int createTemporary(int folder, const std::string& prefix, std::string& name)
{
    constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::uint64_t LetterCount = sizeof Letters - 1;
    constexpr int Attempts = 100;
    static std::uint64_t drawn = 0;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        // Distinct across processes and attempts; O_EXCL settles a clash.
        std::uint64_t bits = (++drawn * 0x9E3779B97F4A7C15u) ^
                             static_cast<std::uint64_t>(now.tv_nsec) ^
                             (static_cast<std::uint64_t>(::getpid()) << 32);
        name = prefix;
        for (int i = 0; i < 6; ++i, bits /= LetterCount) {
            name += Letters[bits % LetterCount];
        }
        int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Writes, flushes and syncs the text into a new temporary file beside the
// target; removes it again on failure.
bool writeTemporary(const InFolder& target, const std::string& text, std::string& temporary)
{
    int fd = createTemporary(target.fd, target.name + TemporaryInfix, temporary);
    if (fd < 0) {
        return false;
    }
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        ::unlinkat(target.fd, temporary.c_str(), 0);
        return false;
    }
    bool written = currentSteps->write(file, text.data(), text.size()) == text.size() &&
                   currentSteps->flush(file) && currentSteps->sync(file);
    bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        ::unlinkat(target.fd, temporary.c_str(), 0);
        return false;
    }
    return true;
}

}  // namespace

std::size_t posix::FileSteps::write(std::FILE* file, const char* data, std::size_t size)
{
    return std::fwrite(data, 1, size, file);
}

bool posix::FileSteps::flush(std::FILE* file) { return std::fflush(file) == 0; }

bool posix::FileSteps::sync(std::FILE* file) { return ::fsync(::fileno(file)) == 0; }

bool posix::FileSteps::rename(int fromFolder, const std::string& from, int toFolder,
                              const std::string& to)
{
    return ::renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0;
}

bool posix::FileSteps::syncFolder(int folder)
{
    int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A folder this process may not read cannot be synced by anyone
        // but its owner: the synced file renamed into it is all that can be done.
        return errno == EACCES;
    }
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void posix::setFileSteps(FileSteps* steps) { currentSteps = steps != nullptr ? steps : &realSteps; }

// An unset variable and an empty one both come back as an empty string.
std::string system::environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string system::userHome()
{
    // HOME wins over the user database, which is asked only when HOME is unset or empty. The
    // result is empty when neither names a folder.
    std::string home = environment("HOME");
    if (home.empty()) {
        if (const passwd* user = ::getpwuid(::getuid())) {
            home = user->pw_dir != nullptr ? user->pw_dir : "";
        }
    }
    return home;
}

bool system::makeFolders(const std::string& folder, std::string& problem)
{
    // Creates each prefix in turn: "/a/b" tries "/a", then "/a/b". The search starts at 1 so that
    // a leading slash does not yield an empty prefix, and the round where find gives npos handles
    // the whole path and ends the loop.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        std::string prefix = folder.substr(0, end);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            problem = prefix + ": " + describeErrno();
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the final path is
    // checked to be a folder. stat follows links, so a link to a folder passes.
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        problem = folder + ": " + describeErrno();
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        problem = folder + ": not a folder";
        return false;
    }
    return true;
}

system::ReadResult system::readFile(const std::string& path, std::size_t limit, std::string& text,
                                    std::string& problem)
{
    // Without waiting: a FIFO in the file's place is refused, not waited on.
    InFolder place(path);
    int fd = place.fd < 0
                 ? -1
                 : ::openat(place.fd, place.name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = place.fd < 0 ? place.openError : errno;
        if (error == ENOENT) {
            return ReadResult::Missing;
        }
        problem = std::strerror(error);
        return ReadResult::Unreadable;
    }
    struct stat status {};
    bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    bool read = regular && readAll(fd, limit, text);
    if (!read) {
        problem = regular ? describeErrno() : "not a regular file";
    }
    ::close(fd);
    return read ? ReadResult::Read : ReadResult::Unreadable;
}

system::WriteResult system::replaceFile(const std::string& path, const std::string& text)
{
    return replaceFiles({{path, text}});
}

system::WriteResult system::replaceFiles(const std::vector<Replacement>& files)
{
    std::vector<std::unique_ptr<InFolder>> targets;
    std::vector<std::string> temporaries;
    const auto removeTemporaries = [&](std::size_t from) {
        for (std::size_t i = from; i < temporaries.size(); ++i) {
            ::unlinkat(targets[i]->fd, temporaries[i].c_str(), 0);
        }
    };
    for (const Replacement& file : files) {
        targets.push_back(std::make_unique<InFolder>(file.path));
        std::string temporary;
        if (targets.back()->fd < 0 || !writeTemporary(*targets.back(), file.text, temporary)) {
            removeTemporaries(0);
            return WriteResult::Failed;
        }
        temporaries.push_back(std::move(temporary));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const InFolder& target = *targets[i];
        if (!currentSteps->rename(target.fd, temporaries[i], target.fd, target.name)) {
            removeTemporaries(i);
            return WriteResult::Failed;
        }
    }
    bool synced = true;
    std::vector<std::string> folders;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string folder = folderOf(files[i].path);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            synced = currentSteps->syncFolder(targets[i]->fd) && synced;
            folders.push_back(std::move(folder));
        }
    }
    return synced ? WriteResult::Written : WriteResult::NotDurable;
}

namespace {

// Removes the folder's files whose names `leftover` picks.
void removeNamed(int folder, const std::function<bool(const char*)>& leftover)
{
    int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (dir == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (leftover(entry->d_name)) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// A name createTemporary makes: <name>.tmp-XXXXXX.
bool temporaryName(const char* name)
{
    constexpr std::size_t Drawn = 6;
    const char* infix = std::strstr(name, TemporaryInfix);
    return infix != nullptr && infix != name &&
           std::strlen(infix) == sizeof TemporaryInfix - 1 + Drawn;
}

}  // namespace

void system::removeUnfinishedReplacementsIn(const std::string& folder)
{
    InFolder target(folder + "/.");
    removeNamed(target.fd, temporaryName);
}

// Follows links in the last part of the path only and returns the first name that is not a link,
// even one that does not exist yet. A replacement renamed over that name leaves the links
// themselves standing.
std::string system::resolveLinks(const std::string& path)
{
    constexpr int MaxLinks = 40;  // as the system's own lookup
    std::string at = path;
    for (int hop = 0; hop < MaxLinks; ++hop) {
        struct stat status {};
        if (::lstat(at.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return at;
        }
        char target[4096];
        ssize_t length = ::readlink(at.c_str(), target, sizeof target);
        // readlink adds no zero byte and cuts a long target silently, so a completely filled
        // buffer is treated as cut off.
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
            return at;  // gone or too long: the caller's own calls fail on it
        }
        std::string next(target, static_cast<std::size_t>(length));
        // A relative target counts from the link's own folder: "/a/link" pointing to "b" becomes
        // "/a/b".
        at = next[0] == '/' ? next : folderOf(at) + '/' + next;
    }
    return at;  // a loop: opening it fails with its own error
}

bool system::exists(const std::string& path)
{
    InFolder place(path);
    struct stat status {};
    return ::fstatat(place.fd, place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

bool system::renameFile(const std::string& from, const std::string& to, std::string& problem)
{
    InFolder place(from);
    InFolder target(to);
    if (place.fd < 0 || target.fd < 0) {
        problem = std::strerror(place.fd < 0 ? place.openError : target.openError);
        return false;
    }
    if (!currentSteps->rename(place.fd, place.name, target.fd, target.name)) {
        problem = describeErrno();
        return false;
    }
    return true;
}

bool system::removeFile(const std::string& path)
{
    InFolder place(path);
    if (place.fd < 0) {
        return place.openError == ENOENT;
    }
    return ::unlinkat(place.fd, place.name.c_str(), 0) == 0 || errno == ENOENT;
}

}  // namespace device
