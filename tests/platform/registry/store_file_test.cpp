// Each step of replacing the store file failing in turn: the call reports
// it, and the previous file stays whole and readable. A start's repair of a
// damaged or missing file killed at each of its steps loses nothing.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/api/registry.h"
#include "platform/device/registry/store_access.h"
#include "platform/device/registry/store_file.h"
#include "platform/device/system/system.h"
#include "platform/host/posix/file_steps.h"
#include "tests/platform/registry/killing_steps.h"
#include "tests/platform/registry/temp_folder.h"

namespace device {
namespace {

// The steps at which a save can be made to fail, in the order a replacement takes them. SyncFolder
// comes after the rename, when the new file is already in place, so it has a test of its own and
// stays out of the FailedWrite cases.
enum class Step { ShortWrite, Flush, Sync, Rename, SyncFolder };

// Passes each step on to the real FileSteps except the chosen one, so genuine files are written up
// to the point of failure. A failing step is not carried out at all, apart from the short write,
// which does half its work.
class FailingSteps : public posix::FileSteps {
public:
    explicit FailingSteps(Step step) : failing(step) {}

    std::size_t write(std::FILE* file, const char* data, std::size_t size) override
    {
        // A short write of 10 bytes passes 5 on and returns what the base class reports for those
        // 5, so the caller has to compare the result with the size it asked for.
        std::size_t half = failing == Step::ShortWrite ? size / 2 : size;
        return FileSteps::write(file, data, half);
    }
    bool flush(std::FILE* file) override
    {
        // The && stops before the base call when this step is the failing one, so false comes back
        // with nothing flushed. The overrides below work the same way.
        return failing != Step::Flush && FileSteps::flush(file);
    }
    bool sync(std::FILE* file) override { return failing != Step::Sync && FileSteps::sync(file); }
    bool rename(int fromFolder, const std::string& from, int toFolder,
                const std::string& to) override
    {
        return failing != Step::Rename && FileSteps::rename(fromFolder, from, toFolder, to);
    }
    bool syncFolder(int folder) override
    {
        return failing != Step::SyncFolder && FileSteps::syncFolder(folder);
    }

    Step failing;
};

struct StepCase {
    const char* name;
    Step step;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StepCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

// Starts each test with a store saved by working steps, then puts the failing steps in force. The
// test body therefore sees only failing saves until it resets the steps itself.
class FailedWrite : public ::testing::TestWithParam<StepCase> {
protected:
    void SetUp() override
    {
        openStore(folder.path);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Media settings", 0, nullptr, 0, 0, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        // This has to succeed before the failing steps are installed: the test expects both
        // registry and registry.last to hold this state afterwards.
        ASSERT_EQ(setByte(key, 1), ERROR_SUCCESS);
        RegCloseKey(key);
        before = readFile(folder / "registry");
        // Only the address of the member is handed over, so it must be withdrawn in TearDown,
        // before the fixture and its ops are destroyed.
        posix::setFileSteps(&ops);
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        // Ends the capture begun in SetUp and drops the text. GoogleTest allows one stderr capture
        // at a time, so leaving it open would break the next test that starts one.
        testing::internal::GetCapturedStderr();
        posix::setFileSteps(nullptr);
        closeStore();
    }

    static LONG setByte(HKEY key, BYTE byte)
    {
        return RegSetValueExW(key, L"Screen", 0, REG_BINARY, &byte, 1);
    }
    // Returns 0 when the value cannot be read. The tests store only 1 and 2, so 0 cannot be
    // mistaken for a saved byte.
    static BYTE byteOf(HKEY key)
    {
        BYTE byte = 0;
        DWORD size = 1;
        return RegQueryValueExW(key, L"Screen", nullptr, nullptr, &byte, &size) == ERROR_SUCCESS
                   ? byte
                   : 0;
    }
    std::vector<std::string> folderContent() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives entries in no fixed order, and the caller compares against an
        // exact list.
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam can be used in
    // this initialiser.
    FailingSteps ops{GetParam().step};
    std::string before;
};

// Tries two changes, a new value for an existing key and a new key, under each failing step. It
// then checks the files, the values in memory and the notice, and last reopens the store to see
// what a new start would find.
TEST_P(FailedWrite, LeavesThePreviousStoreWholeAndReportsAFault)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Media settings", 0, 0, &key), ERROR_SUCCESS);
    HKEY created = nullptr;
    EXPECT_EQ(setByte(key, 2), ERROR_WRITE_FAULT);
    EXPECT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"New", 0, nullptr, 0, 0, nullptr, &created, nullptr),
        ERROR_WRITE_FAULT);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(readFile(folder / "registry"), before);
    EXPECT_EQ(readFile(folder / "registry.last"), before);
    EXPECT_EQ(folderContent(), (std::vector<std::string>{"lock", "registry", "registry.last"}))
        << "no temporary file is left behind";
    EXPECT_EQ(byteOf(key), 1) << "the refused change is not kept in memory either";
    const std::wstring notice = takeStoreNotice();
    // A result of 0 means the notice begins with this text. The next search starts at index 1 to
    // pass over that occurrence, so it would find a second notice added by the second failed save.
    EXPECT_EQ(notice.find(L"Your progress cannot be saved: writing in the folder"), 0U)
        << "the first failing save is told in the window";
    EXPECT_EQ(notice.find(L"Your progress", 1), std::wstring::npos) << "once";

    // Working steps are restored before reopening, so the values below come from the files on disk
    // and not from memory or a start that fails.
    posix::setFileSteps(nullptr);
    closeStore();
    openStore(folder.path);
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Media settings", 0, 0, &key), ERROR_SUCCESS);
    EXPECT_EQ(byteOf(key), 1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"New", 0, 0, &created), ERROR_FILE_NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(
    Registry, FailedWrite,
    ::testing::Values(StepCase{"ShortWrite", Step::ShortWrite}, StepCase{"Flush", Step::Flush},
                      StepCase{"Sync", Step::Sync}, StepCase{"Rename", Step::Rename}),
    [](const ::testing::TestParamInfo<StepCase>& param) { return std::string(param.param.name); });

// When only the folder sync fails, the rename has already happened. The call reports a fault, yet
// the file and the memory both hold the new key, which the second create shows by opening it
// instead of making it.
TEST(RegistryFile, UnsyncedFolderKeepsTheNewFileButReportsAFault)
{
    TempFolder folder;
    openStore(folder.path);
    FailingSteps ops(Step::SyncFolder);
    posix::setFileSteps(&ops);
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    DWORD disposition = 0;
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Media settings", 0, nullptr, 0, 0, nullptr,
                              &key, &disposition),
              ERROR_WRITE_FAULT);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(folder / "registry"), std::string::npos) << message;
    posix::setFileSteps(nullptr);

    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Media settings", 0, nullptr, 0, 0, nullptr,
                              &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY) << "memory follows the file that is in place";
    // The space in the key name is written to the file as %20.
    EXPECT_NE(readFile(folder / "registry").find("Media%20settings"), std::string::npos);
    closeStore();
}

// A folder the program may write but not read (mode 0300) takes the file
// whole; that it cannot be synced is no fault the player can mend. The
// check runs in a child, as another user when the test runs as root.
TEST(RegistryFile, FolderWithoutReadPermissionTakesTheFileWithoutAFault)
{
    TempFolder folder;
    constexpr uid_t Nobody = 65534;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A user other than root counts as dropped at once. Root must hand the folder over while
        // it still has the right to, and change group before user, since after setuid it could no
        // longer change the group.
        bool dropped = ::geteuid() != 0 || (::chown(folder.path.c_str(), Nobody, Nobody) == 0 &&
                                            ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0);
        // The child owns the folder in either case, so it may set the mode itself. Mode 0300
        // allows creating and renaming entries but not opening the folder for reading.
        bool written =
            dropped && ::chmod(folder.path.c_str(), 0300) == 0 &&
            system::replaceFile(folder / "registry", "whole") == system::WriteResult::Written;
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An EXPECT and not an ASSERT, so the mode is restored below even when the child failed. The
    // exit status has meaning only after a normal exit, hence the order of the two checks.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ::chmod(folder.path.c_str(), 0700);
    EXPECT_EQ(readFile(folder / "registry"), "whole");
}

// A file in a folder that does not exist is missing, as the file alone
// would be, not unreadable; removing it has nothing to do.
TEST(RegistryFile, AFileInAMissingFolderIsMissing)
{
    TempFolder folder;
    // The folder "absent" is never created, so the lookup fails at the parent and not at the file.
    const std::string path = folder / "absent/settings";
    std::string text;
    std::string problem;
    EXPECT_EQ(system::readFile(path, 100, text, problem), system::ReadResult::Missing) << problem;
    EXPECT_FALSE(system::exists(path));
    // Removing what is not there counts as success, while renaming it fails and gives the system's
    // text for the error.
    EXPECT_TRUE(system::removeFile(path));
    EXPECT_FALSE(system::renameFile(path, folder / "absent/other", problem));
    EXPECT_EQ(problem, std::strerror(ENOENT));
}

// Renames onto the last good copy fail, or every rename.
class FailingCopy : public posix::FileSteps {
public:
    bool rename(int fromFolder, const std::string& from, int toFolder,
                const std::string& to) override
    {
        // Counted before the decision, so refused renames are included in the total.
        ++renames;
        // The size check keeps size() - 5 from wrapping round on short names. For "registry.last",
        // 13 characters, the comparison starts at 8 and matches ".last".
        bool copy = to.size() > 5 && to.compare(to.size() - 5, 5, ".last") == 0;
        return !(everything || copy) && FileSteps::rename(fromFolder, from, toFolder, to);
    }
    bool everything = false;
    int renames = 0;
};

TEST(RegistryFile, ALastGoodCopyRefusedLeavesTheSavesGoingAndIsNotTriedAgain)
{
    TempFolder folder;
    openStore(folder.path);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Media settings", 0, nullptr, 0, 0, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const auto setByte = [&](BYTE byte) {
        return RegSetValueExW(key, L"Screen", 0, REG_BINARY, &byte, 1);
    };
    FailingCopy ops;
    // Installed after the key was created, so that save's renames are not counted and the totals
    // below start from 0.
    posix::setFileSteps(&ops);
    testing::internal::CaptureStderr();

    EXPECT_EQ(setByte(1), ERROR_SUCCESS) << "the first value, with its copy refused";
    EXPECT_FALSE(std::filesystem::exists(folder / "registry.last"));
    // One refused rename onto registry.last and one successful rename of the store. The next save
    // adds a single rename, giving 3.
    EXPECT_EQ(ops.renames, 2) << "the step with the copy, then the store alone";
    EXPECT_EQ(setByte(2), ERROR_SUCCESS);
    EXPECT_EQ(ops.renames, 3) << "the copy is not tried again in the run";
    const std::string two = readFile(folder / "registry");

    // From here the store's own rename is refused too, so the save must fail and the file keep the
    // value 2.
    ops.everything = true;
    EXPECT_EQ(setByte(3), ERROR_WRITE_FAULT);
    EXPECT_EQ(readFile(folder / "registry"), two);
    EXPECT_EQ(readFile(folder / "registry.last"), "");
    testing::internal::GetCapturedStderr();
    posix::setFileSteps(nullptr);
    closeStore();
}

// A folder of this path length under the temporary folder, made.
std::string deepFolder(const TempFolder& base, std::size_t length)
{
    std::string path = base.path;
    // Adds folders of at most 200 characters, below the usual limit of 255 for one name. From a
    // base of 20 to a length of 4080, twenty rounds of 201 reach 4040, and the last adds a slash
    // and 39 letters.
    while (path.size() < length) {
        path += '/' + std::string(std::min<std::size_t>(200, length - path.size() - 1), 'd');
    }
    std::filesystem::create_directories(path);
    return path;
}

TEST(RegistryFile, AFolderPathAsLongAsTheSystemTakesLeavesRoomForEveryFileInIt)
{
    TempFolder base;
    // Linux limits a path to 4096 bytes with its closing null. "/registry.last" brings 4080 to
    // 4094, which just fits, but a longer temporary name might not if it were given as a full
    // path.
    const std::string folder = deepFolder(base, 4080);
    testing::internal::CaptureStderr();
    openStore(folder);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Media settings", 0, nullptr, 0, 0, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const std::vector<BYTE> bytes(768, 3);
    EXPECT_EQ(RegSetValueExW(key, L"Screen", 0, REG_BINARY, bytes.data(), 768), ERROR_SUCCESS);
    RegCloseKey(key);
    closeStore();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(takeStoreNotice(), L"");
    const std::string store = readFile(folder + "/registry");
    // The bytes are stored as hexadecimal digits, so two neighbouring bytes of 3 read as 0303.
    EXPECT_NE(store.find("0303"), std::string::npos);
    EXPECT_EQ(readFile(folder + "/registry.last"), store);
}

std::vector<BYTE> savedRecord()
{
    std::vector<BYTE> bytes(768);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The values run 1, 6, 11 and so on, wrapping at 256, and repeat only after 256 bytes. A
        // shifted or cut record therefore differs from this one.
        bytes[i] = static_cast<BYTE>(i * 5 + 1);
    }
    return bytes;
}

std::vector<BYTE> recordInStore()
{
    std::vector<BYTE> bytes(768);
    DWORD size = 768;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Media settings", 0, 0, &key) != ERROR_SUCCESS ||
        RegQueryValueExW(key, L"Screen", nullptr, nullptr, bytes.data(), &size) != ERROR_SUCCESS) {
        // An empty result can never equal savedRecord, so a missing key or value fails the
        // comparison in the test.
        bytes.clear();
    }
    RegCloseKey(key);
    return bytes;
}

// The folder's files whose name starts with the prefix, by content.
std::vector<std::string> filesNamed(const TempFolder& folder, const std::string& prefix)
{
    std::vector<std::string> content;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        // With a start position of 0, rfind tries only the beginning of the name, which makes this
        // a prefix test.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            content.push_back(readFile(entry.path().string()));
        }
    }
    return content;
}

// FlippedBit leaves a store file with wrong content. MovedAway leaves none, only registry.bad, as
// if a start had set the file aside and gone no further.
enum class Damage { FlippedBit, MovedAway };

struct RepairCase {
    const char* name;
    Damage damage;
};

void PrintTo(const RepairCase& c, std::ostream* out) { *out << c.name; }

// The helpers are static and take or make their own folder, because the test needs a freshly
// damaged store for every step it kills.
class KilledRepair : public ::testing::TestWithParam<RepairCase> {
protected:
    // A store with its last good copy, then the damage; what it held whole.
    static std::string prepare(const TempFolder& folder, std::string& damaged)
    {
        openStore(folder.path);
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Media settings", 0, nullptr, 0, 0, nullptr, &key,
                        nullptr);
        const std::vector<BYTE> bytes = savedRecord();
        RegSetValueExW(key, L"Screen", 0, REG_BINARY, bytes.data(), 768);
        RegCloseKey(key);
        closeStore();
        const std::string store = folder / "registry";
        std::string good = readFile(store);
        damaged = good;
        if (GetParam().damage == Damage::FlippedBit) {
            // Flips one bit in the middle and keeps the length, so the damage shows only in the
            // content. A digit '0' there would become '4', for instance.
            damaged[damaged.size() / 2] ^= 4;
            writeFile(store, damaged);
        } else {
            std::filesystem::rename(store, folder / "registry.bad");
        }
        return good;
    }

    // The steps of a start that repairs.
    static int repairSteps()
    {
        TempFolder folder;
        std::string damaged;
        prepare(folder, damaged);
        // With 0 no step is killed, as the test counts its steps from 1, so this start runs to its
        // end in the test process and only counts.
        KillingSteps counting(0);
        posix::setFileSteps(&counting);
        testing::internal::CaptureStderr();
        openStore(folder.path);
        testing::internal::GetCapturedStderr();
        // Taken out before closeStore, so the count covers the start alone.
        posix::setFileSteps(nullptr);
        closeStore();
        return counting.taken;
    }
};

TEST_P(KilledRepair, AtEveryStepLeavesTheStoreForTheNextStarts)
{
    const int steps = repairSteps();
    // A smaller count would mean the repair did not go through a full replacement, and the loop
    // below would prove little.
    ASSERT_GE(steps, 5) << "the store is written";
    for (int step = 1; step <= steps; ++step) {
        TempFolder folder;
        std::string damaged;
        const std::string good = prepare(folder, damaged);
        // The killed start ends its whole process, so it runs in a child. The parent has no store
        // open at this point, since prepare closed it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KillingSteps killing(step);
            posix::setFileSteps(&killing);
            ::close(STDERR_FILENO);
            // The start should be ended inside this call. If it returns, the exit with 0 differs
            // from KilledStatus and the parent's assertion fails; _exit also skips destructors, so
            // the child does not clean up the folder the parent still needs.
            openStore(folder.path);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == KillingSteps::KilledStatus)
            << "step " << step;
        // The first start finishes or redoes the repair. The second shows that its result was
        // saved and can be read again.
        for (int start = 1; start <= 2; ++start) {
            testing::internal::CaptureStderr();
            openStore(folder.path);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(recordInStore(), savedRecord()) << "step " << step << ", start " << start;
            closeStore();
        }
        EXPECT_EQ(readFile(folder / "registry"), good) << "step " << step;
        EXPECT_EQ(readFile(folder / "registry.last"), good) << "step " << step;
        // The damaged content must survive in some file set aside, whatever its exact name or
        // number. In the MovedAway case it equals the good content, as prepare only renamed the
        // file.
        const std::vector<std::string> setAside = filesNamed(folder, "registry.bad");
        EXPECT_NE(std::find(setAside.begin(), setAside.end(), damaged), setAside.end())
            << "step " << step;
        // The search covers the whole path, so the name of the temporary folder must not contain
        // ".tmp-" either.
        for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
            EXPECT_EQ(entry.path().string().find(".tmp-"), std::string::npos)
                << entry.path() << " left after step " << step;
        }
    }
}

// Each kind of damage counts its own steps first, so the two repairs may differ in length.
INSTANTIATE_TEST_SUITE_P(Registry, KilledRepair,
                         ::testing::Values(RepairCase{"FlippedBit", Damage::FlippedBit},
                                           RepairCase{"MovedAway", Damage::MovedAway}),
                         [](const ::testing::TestParamInfo<RepairCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace device
