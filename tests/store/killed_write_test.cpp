// A program killed while it writes the saved record leaves the previous
// record whole: the store is replaced atomically.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "platform/api/registry.h"
#include "platform/device/registry/store_access.h"

namespace {

// A forked child rewrites one registry value without pause, filling the record with a single byte
// value each round, until the parent kills it. The parent then reopens the store and reads the
// value back: bytes that differ within the record would mean two writes were mixed. The attempts
// share one folder, so each starts from what the last killed writer left.
constexpr DWORD RecordSize = 768;
constexpr const WCHAR* StoreKey = L"Media settings";
constexpr const WCHAR* StoreValue = L"Screen";

HKEY openKey()
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, StoreKey, 0, nullptr, 0, 0, nullptr, &key, &disposition);
    return key;
}

[[noreturn]] void writeForever(const std::string& folder)
{
    device::openStore(folder);
    HKEY key = openKey();
    std::array<BYTE, RecordSize> record{};
    for (unsigned round = 1;; ++round) {
        // The cast wraps, so round 256 fills with 0 again; the reader compares bytes within one
        // record and does not care which round wrote them.
        record.fill(static_cast<BYTE>(round));
        RegSetValueExW(key, StoreValue, 0, REG_BINARY, record.data(), RecordSize);
    }
}

TEST(KilledWrite, LeavesTheLastWholeRecord)
{
    char pattern[] = "/tmp/orbshift-kill-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    // A first whole record, for a writer killed before its first write.
    device::openStore(folder);
    std::array<BYTE, RecordSize> first{};
    HKEY initial = openKey();
    ASSERT_EQ(RegSetValueExW(initial, StoreValue, 0, REG_BINARY, first.data(), RecordSize),
              ERROR_SUCCESS);
    RegCloseKey(initial);
    // Closed before the fork, so that the child opens the store itself instead of inheriting an
    // open one.
    device::closeStore();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            writeForever(folder);
        }
        // The delay grows from 20 ms to 62 ms, then 69 ms at the last attempt, so the kill lands
        // at different points of the writing.
        usleep(static_cast<useconds_t>(20000 + 7000 * attempt));
        kill(writer, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so that nothing still writes when the folder is opened
        // again.
        waitpid(writer, &status, 0);

        device::openStore(folder);
        HKEY key = openKey();
        std::array<BYTE, RecordSize> record{};
        DWORD size = RecordSize;
        DWORD type = 0;
        ASSERT_EQ(RegQueryValueExW(key, StoreValue, nullptr, &type, record.data(), &size),
                  ERROR_SUCCESS)
            << "attempt " << attempt;
        EXPECT_EQ(size, RecordSize);
        for (const BYTE byte : record) {
            ASSERT_EQ(byte, record[0]) << "a torn record at attempt " << attempt;
        }
        RegCloseKey(key);
        device::closeStore();
        EXPECT_FALSE(std::filesystem::exists(folder + "/registry.bad")) << attempt;
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
