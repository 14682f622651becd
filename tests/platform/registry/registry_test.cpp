// The registry functions over a store folder: keys, values, the file they
// are kept in, and the folder's owner.
#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/registry.h"
#include "platform/device/registry/store_access.h"
#include "tests/platform/registry/temp_folder.h"

namespace device {
namespace {

// Runs the registry calls against real folders and compares their status codes with the files on
// disk, the lines on standard error and the notice meant for the player. The open store is shared
// by the whole process, so closing and opening it again stands for a restart, and files are mostly
// prepared while it is closed. Tests on the fixture start with a store open in a fresh folder; the
// others choose their own folder or fork an owner process that holds it. takeStoreNotice() hands a
// notice out once, so a test reads it right after the start it belongs to.
constexpr DWORD RecordSize = 768;

// Byte i is i * 7 + 3 modulo 256, so the bytes begin 3, 10, 17, stored as 030a11. As 7 is odd, all
// 256 values occur before the pattern repeats, three times in 768 bytes, zero and newline among
// them.
std::vector<BYTE> record()
{
    std::vector<BYTE> bytes(RecordSize);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<BYTE>(i * 7 + 3);
    }
    return bytes;
}

// The class name is cast because the call takes a pointer to writable text. Without a disposition
// the caller does not learn whether the key was new.
LONG createKey(HKEY parent, LPCWSTR path, HKEY* key, DWORD* disposition = nullptr)
{
    return RegCreateKeyExW(parent, path, 0, const_cast<LPWSTR>(L"Binary"), REG_OPTION_NON_VOLATILE,
                           0, nullptr, key, disposition);
}

// Uses the value name "Screen" throughout, so a second call on the same key replaces the first
// record.
LONG setRecord(HKEY key, const std::vector<BYTE>& bytes)
{
    return RegSetValueExW(key, L"Screen", 0, REG_BINARY, bytes.data(),
                          static_cast<DWORD>(bytes.size()));
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { openStore(folder.path); }
    // Also runs after tests that have closed the store themselves, so closing twice has to be
    // harmless.
    void TearDown() override { closeStore(); }

    // Drops what is in memory and reads the file again; what a test finds afterwards has been
    // through the disk. Tests fetch new key handles after it.
    void reopen()
    {
        closeStore();
        openStore(folder.path);
    }

    // The game's key, created or opened.
    HKEY mediaSettings(DWORD* disposition = nullptr)
    {
        HKEY key = nullptr;
        EXPECT_EQ(createKey(HKEY_LOCAL_MACHINE, L"Media settings", &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }

    // Reads the file itself rather than the open store, so it shows what a call has already saved
    // by the time it returns.
    std::string storeText() const { return readFile(folder / "registry"); }

    TempFolder folder;
};

TEST_F(RegistryTest, CreatingAKeyWritesTheStoreAndLaterOpensIt)
{
    DWORD disposition = 0;
    HKEY key = mediaSettings(&disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // The key is still open here, so creating it is what writes the file, not closing it. The
    // space in the name is stored as %20.
    EXPECT_NE(storeText().find("key HKEY_LOCAL_MACHINE\\Media%20settings\n"), std::string::npos);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    RegCloseKey(mediaSettings(&disposition));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    reopen();
    RegCloseKey(mediaSettings(&disposition));
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
}

TEST_F(RegistryTest, BinaryValueSurvivesReopeningByteForByte)
{
    HKEY key = mediaSettings();
    ASSERT_EQ(setRecord(key, record()), ERROR_SUCCESS);
    RegCloseKey(key);
    reopen();

    // Opened rather than created, so a key lost on the way would fail here instead of being made
    // anew.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Media settings", 0, 0, &key), ERROR_SUCCESS);
    std::vector<BYTE> read(RecordSize);
    DWORD type = 0;
    // Goes in as the room in the buffer and comes back as the length of the value.
    DWORD size = RecordSize;
    EXPECT_EQ(RegQueryValueExW(key, L"Screen", nullptr, &type, read.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, RecordSize);
    EXPECT_EQ(read, record());
}

TEST_F(RegistryTest, QueryReportsTheLengthAndRefusesShortBuffers)
{
    HKEY key = mediaSettings();
    ASSERT_EQ(setRecord(key, record()), ERROR_SUCCESS);

    DWORD size = 0;
    // Without a buffer the call only reports the length, which is how a caller learns how much
    // room to make.
    EXPECT_EQ(RegQueryValueExW(key, L"Screen", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, RecordSize);

    // One byte too few. The filler 0xEE shows that nothing is copied in part, while size still
    // comes back as the full 768.
    std::vector<BYTE> shortBuffer(RecordSize - 1, 0xEE);
    size = RecordSize - 1;
    EXPECT_EQ(RegQueryValueExW(key, L"Screen", nullptr, nullptr, shortBuffer.data(), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, RecordSize);
    EXPECT_EQ(shortBuffer, std::vector<BYTE>(RecordSize - 1, 0xEE));

    std::vector<BYTE> longBuffer(RecordSize + 10);
    // With 778 bytes of room, size must come down to the 768 really stored.
    size = RecordSize + 10;
    EXPECT_EQ(RegQueryValueExW(key, L"Screen", nullptr, nullptr, longBuffer.data(), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(size, RecordSize);

    size = RecordSize;
    EXPECT_EQ(RegQueryValueExW(key, L"Missing", nullptr, nullptr, longBuffer.data(), &size),
              ERROR_FILE_NOT_FOUND);
    // A buffer without a size says nothing about its room, so the call is refused although the
    // value exists.
    EXPECT_EQ(RegQueryValueExW(key, L"Screen", nullptr, nullptr, longBuffer.data(), nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    HKEY key = nullptr;
    ASSERT_EQ(createKey(HKEY_CURRENT_USER, L"Grüße\\Ärger", &key), ERROR_SUCCESS);
    BYTE one = 1;
    ASSERT_EQ(RegSetValueExW(key, L"Größe", 0, REG_BINARY, &one, 1), ERROR_SUCCESS);
    BYTE two = 2;
    // Differs from the first spelling only in case, so it replaces the value 1 with 2 and adds no
    // second value.
    ASSERT_EQ(RegSetValueExW(key, L"GRößE", 0, REG_BINARY, &two, 1), ERROR_SUCCESS);
    reopen();

    DWORD disposition = 0;
    // Folding goes letter by letter: "GRÜSSE" has six letters and "Grüße" five, so they are
    // different keys and this one is new.
    ASSERT_EQ(createKey(HKEY_CURRENT_USER, L"GRÜSSE", &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY) << "no folding beyond single letters";
    ASSERT_EQ(createKey(HKEY_CURRENT_USER, L"GRÜßE\\äRGER", &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    BYTE read = 0;
    DWORD size = 1;
    EXPECT_EQ(RegQueryValueExW(key, L"gRÖßE", nullptr, nullptr, &read, &size), ERROR_SUCCESS);
    EXPECT_EQ(read, 2);
    // The first spelling is kept, with ö as %f6 and ß as %dfe's first three characters, followed
    // by the letter e. Then come type 3 for REG_BINARY, length 1 and the later data 02.
    EXPECT_NE(storeText().find("value Gr%f6%dfe 3 1 02\n"), std::string::npos);
}

TEST_F(RegistryTest, DeletedKeyIsCreatedAgainEmptyAndItsOldHandlesAreDead)
{
    HKEY old = mediaSettings();
    ASSERT_EQ(setRecord(old, record()), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"MEDIA SETTINGS"), ERROR_SUCCESS);

    // The handle belongs to the deleted key and must not find its way to a key of the same name,
    // neither now nor after that key is made again.
    EXPECT_EQ(setRecord(old, record()), ERROR_INVALID_HANDLE);
    DWORD disposition = 0;
    HKEY fresh = mediaSettings(&disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(setRecord(old, record()), ERROR_INVALID_HANDLE) << "the new key is another key";
    // A dead handle can still be closed once, so callers may clean up as usual; the second close
    // finds nothing.
    EXPECT_EQ(RegCloseKey(old), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(old), ERROR_INVALID_HANDLE);
    RegCloseKey(fresh);

    // The key made again was saved without a value, so the old record must not come back from the
    // file.
    reopen();
    HKEY key = mediaSettings(&disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"Screen", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, PathsMakeTheirParentsAndDeletingTakesTheSubkeys)
{
    HKEY key = nullptr;
    // One call makes A, A\B and A\B\C; the next two opens find the middle one by path and the last
    // one relative to its handle, in other case.
    ASSERT_EQ(createKey(HKEY_LOCAL_MACHINE, L"A\\B\\C", &key), ERROR_SUCCESS);
    HKEY middle = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"a\\b", 0, 0, &middle), ERROR_SUCCESS);
    HKEY below = nullptr;
    ASSERT_EQ(RegOpenKeyExW(middle, L"c", 0, 0, &below), ERROR_SUCCESS);

    // Deletes the whole branch, where Windows itself refuses to delete a key that has subkeys.
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"A"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"A\\B\\C", 0, 0, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"A"), ERROR_FILE_NOT_FOUND);
    BYTE byte = 0;
    // The handle was opened on a subkey, so deleting the parent has to invalidate the handles
    // below it as well.
    EXPECT_EQ(RegSetValueExW(below, L"x", 0, REG_BINARY, &byte, 1), ERROR_INVALID_HANDLE);
    reopen();
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"A", 0, 0, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, BadArgumentsChangeNothing)
{
    HKEY key = mediaSettings();
    // The text after one valid key; every call below must fail without changing a byte of it.
    std::string before = storeText();
    std::wstring deep;
    // Builds 65 names with 64 backslashes between them, 129 characters. Each name is valid, so
    // only the depth can be refused.
    for (int i = 0; i < 65; ++i) {
        deep += i == 0 ? L"k" : L"\\k";
    }
    // One byte more than 1 MiB: 1048576 + 1.
    std::vector<BYTE> huge((1u << 20) + 1);
    HKEY result = nullptr;
    // The calls run while the table is being filled, so all of them are over before the loop
    // compares the first status.
    struct Case {
        const char* what;
        LONG result;
        LONG expected;
    } cases[] = {
        {"unknown handle", createKey(reinterpret_cast<HKEY>(std::uintptr_t{0x102}), L"x", &result),
         ERROR_INVALID_HANDLE},
        {"empty name in a path", createKey(HKEY_LOCAL_MACHINE, L"a\\\\b", &result),
         ERROR_INVALID_PARAMETER},
        {"trailing backslash", createKey(HKEY_LOCAL_MACHINE, L"a\\", &result),
         ERROR_INVALID_PARAMETER},
        {"name too long", createKey(HKEY_LOCAL_MACHINE, std::wstring(256, L'n').c_str(), &result),
         ERROR_INVALID_PARAMETER},
        {"too deep", createKey(HKEY_LOCAL_MACHINE, deep.c_str(), &result), ERROR_INVALID_PARAMETER},
        {"no result", createKey(HKEY_LOCAL_MACHINE, L"x", nullptr), ERROR_INVALID_PARAMETER},
        {"value too large",
         RegSetValueExW(key, L"v", 0, REG_BINARY, huge.data(), static_cast<DWORD>(huge.size())),
         ERROR_INVALID_PARAMETER},
        {"no data", RegSetValueExW(key, L"v", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER},
        {"value name too long",
         RegSetValueExW(key, std::wstring(256, L'v').c_str(), 0, REG_BINARY, huge.data(), 1),
         ERROR_INVALID_PARAMETER},
        {"deleting a root's self", RegDeleteKeyW(HKEY_LOCAL_MACHINE, L""), ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.what;
    }
    EXPECT_EQ(storeText(), before);
}

TEST_F(RegistryTest, DamagedFileIsCopiedAsideBeforeAWholeStoreReplacesIt)
{
    closeStore();
    // The header gives format 1, length 3 and checksum 0. The length fits the body "key", so it is
    // the checksum that does not match.
    writeFile(folder / "registry", "ORBSHIFT-REGISTRY 1 3 00000000\nkey");
    testing::internal::CaptureStderr();
    openStore(folder.path);
    std::string message = testing::internal::GetCapturedStderr();

    EXPECT_NE(message.find(folder / "registry"), std::string::npos) << message;
    EXPECT_NE(message.find(folder / "registry.bad"), std::string::npos) << message;
    // One line in all, although it names both the damaged file and the copy set aside.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(readFile(folder / "registry.bad"), "ORBSHIFT-REGISTRY 1 3 00000000\nkey");
    // An empty body has length 0, and the CRC-32 of no bytes is 0, so this is a valid store with
    // nothing in it.
    EXPECT_EQ(storeText(), "ORBSHIFT-REGISTRY 1 0 00000000\n") << "an empty store in its place";
    DWORD disposition = 0;
    RegCloseKey(mediaSettings(&disposition));
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY) << "the store starts empty";

    closeStore();
    // The name registry.bad is taken now, so the next damaged file becomes registry.2.bad and the
    // earlier one stays as it was.
    writeFile(folder / "registry", "junk");
    testing::internal::CaptureStderr();
    openStore(folder.path);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(folder / "registry.2.bad"), "junk");
    EXPECT_EQ(readFile(folder / "registry.bad"), "ORBSHIFT-REGISTRY 1 3 00000000\nkey");
}

TEST_F(RegistryTest, TheLastGoodCopyHoldsTheStoreAsLoadedFromTheFirstValueOn)
{
    HKEY key = mediaSettings();
    // The store holds a key but no value yet, and a key alone does not bring about a copy.
    EXPECT_FALSE(std::filesystem::exists(folder / "registry.last")) << "nothing to keep yet";
    ASSERT_EQ(setRecord(key, record()), ERROR_SUCCESS);
    // Taken after the first value was set, so the copy already contains that value.
    const std::string first = storeText();
    EXPECT_EQ(readFile(folder / "registry.last"), first) << "with the first session's first value";
    ASSERT_EQ(setRecord(key, std::vector<BYTE>(RecordSize, 8)), ERROR_SUCCESS);
    EXPECT_EQ(readFile(folder / "registry.last"), first) << "not again in the run";
    RegCloseKey(key);

    const std::string loaded = storeText();
    // A start copies the store it has just loaded, here the one with the bytes of 8; what the new
    // run then writes leaves that copy alone.
    reopen();
    EXPECT_EQ(readFile(folder / "registry.last"), loaded) << "a start that loads another store";
    key = mediaSettings();
    ASSERT_EQ(setRecord(key, std::vector<BYTE>(RecordSize, 9)), ERROR_SUCCESS);
    EXPECT_EQ(readFile(folder / "registry.last"), loaded) << "the store as loaded stays";
    RegCloseKey(key);

    closeStore();
    // With the copy gone, a start makes it again from the loaded store without waiting for a
    // value.
    std::filesystem::remove(folder / "registry.last");
    openStore(folder.path);
    EXPECT_EQ(readFile(folder / "registry.last"), storeText()) << "made at a start";
}

// One start on the damaged file: the lines on standard error and the notice.
struct DamagedStart {
    std::string errors;
    std::wstring notice;
};

TEST_F(RegistryTest, ADamagedFileFallsBackToItsLastGoodCopyAndThePlayerIsToldOnlyOfALoss)
{
    HKEY key = mediaSettings();
    ASSERT_EQ(setRecord(key, record()), ERROR_SUCCESS);
    RegCloseKey(key);
    // This second start makes the last good copy equal to the store with the record, which the
    // cases below fall back on.
    reopen();
    closeStore();
    const std::string good = storeText();

    // The header here is 34 bytes long: 17 for the magic, a space, "1 ", "1596 ", 8 for the
    // checksum and a newline. Byte 40 therefore lies in the body, and flipping its lowest bit
    // leaves the header whole for the checksum to disagree with.
    struct Case {
        const char* what;
        std::string file;
        const char* lastGood;  // null: the copy as it was made; "": none
        bool recovered;
    } cases[] = {
        {"a flipped bit", good.substr(0, 40) + char(good[40] ^ 1) + good.substr(41), nullptr, true},
        {"a byte cut off", good.substr(0, good.size() - 1), nullptr, true},
        {"garbage", "\x01\xff garbage", nullptr, true},
        {"an empty file", "", nullptr, true},
        {"the copy damaged too", "junk", "more junk", false},
        {"no copy", "junk", "", false},
    };
    for (const Case& c : cases) {
        writeFile(folder / "registry", c.file);
        // Tells the three meanings apart: null leaves the copy in place, empty text removes it,
        // anything else overwrites it.
        if (c.lastGood != nullptr && *c.lastGood == '\0') {
            std::filesystem::remove(folder / "registry.last");
        } else if (c.lastGood != nullptr) {
            writeFile(folder / "registry.last", c.lastGood);
        }
        testing::internal::CaptureStderr();
        openStore(folder.path);
        // The braces are evaluated from left to right: first the captured lines are taken, then
        // the notice.
        DamagedStart start{testing::internal::GetCapturedStderr(), takeStoreNotice()};
        EXPECT_EQ(std::count(start.errors.begin(), start.errors.end(), '\n'), 1)
            << c.what << start.errors;
        // Asking a second time must give nothing, or the player would be told of the same loss
        // again.
        EXPECT_EQ(takeStoreNotice(), L"") << c.what << ": told once";
        DWORD disposition = 0;
        RegCloseKey(mediaSettings(&disposition));
        if (c.recovered) {
            EXPECT_EQ(start.notice, L"") << c.what << ": nothing was lost";
            EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY) << c.what;
            // Only an existing key was opened since the start, so it is the start itself that put
            // the good text back into the file.
            EXPECT_EQ(storeText(), good) << c.what << ": written back at once";
        } else {
            EXPECT_NE(start.notice.find(L"registry."), std::wstring::npos) << c.what;
            EXPECT_EQ(disposition, REG_CREATED_NEW_KEY) << c.what;
        }
        closeStore();
        // Cases may remove or spoil the copy, and a start may replace it, so it is put back for
        // the next case while the store is closed.
        writeFile(folder / "registry.last", good);
    }
}

TEST_F(RegistryTest, ADamagedFileThatCannotBeCopiedAsideIsToldAndNeverOverwritten)
{
    reopen();  // a last good copy
    closeStore();
    // A folder with something in it can be neither deleted like a file nor replaced by one, so
    // this place cannot be cleared.
    std::filesystem::create_directory(folder / "registry.bad");
    writeFile(folder / "registry.bad/inside", "");
    // Together with registry.bad this fills all five places for damaged files, so there is nowhere
    // to put another.
    for (int n = 2; n <= 5; ++n) {
        writeFile(folder / ("registry." + std::to_string(n) + ".bad"), "older");
    }
    writeFile(folder / "registry", "junk");
    testing::internal::CaptureStderr();
    openStore(folder.path);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(takeStoreNotice().find(L"Nothing of this run can be saved"), std::wstring::npos);
    HKEY key = mediaSettings();
    // The call succeeds because the run goes on in memory; the file itself must still be the
    // damaged one at the end.
    EXPECT_EQ(setRecord(key, record()), ERROR_SUCCESS) << "kept in memory";
    RegCloseKey(key);
    EXPECT_EQ(storeText(), "junk");
}

TEST_F(RegistryTest, ALaterProgramsStoreIsLeftAsItIsAndTheRunPlaysInMemory)
{
    HKEY key = mediaSettings();
    ASSERT_EQ(setRecord(key, record()), ERROR_SUCCESS);
    RegCloseKey(key);
    closeStore();
    const std::string good = storeText();
    std::string readable = good;  // a later version this one could parse
    // The first space is at position 17, so this changes the version digit at 18 from 1 to 3.
    // Length and checksum still fit the body, so nothing but the version keeps this program from
    // taking it.
    readable[good.find(' ') + 1] = '3';
    std::string spaceFlipped = good;  // "1 1596" read as the version 101596
    // Overwrites the second space, which leaves three header fields instead of four. That has to
    // count as damage, not as a later version, or the file would be left alone and not repaired.
    spaceFlipped[good.find(' ', good.find(' ') + 1)] = '0';
    struct Case {
        const char* what;
        std::string file;
        // Whether a good copy of this format lies beside the file; if so, the run starts from it.
        bool lastGood;
        // Whether the file counts as a later program's, which must not be touched, or as a damaged
        // one, which is repaired.
        bool later;
    } cases[] = {
        {"a later store", "ORBSHIFT-REGISTRY 2 7 0badf00d\nnew", true, true},
        {"a later store without a copy", "ORBSHIFT-REGISTRY 12 0 00000000\n", false, true},
        {"a later store of a body this version reads", readable, true, true},
        {"a header of three fields", spaceFlipped, true, false},
        {"a header of five fields", "ORBSHIFT-REGISTRY 2 7 0badf00d whatever\nnew", true, false},
    };
    for (const Case& c : cases) {
        // Every case gets its own folder, so files set aside in one cannot disturb the checks of
        // the next.
        TempFolder later;
        writeFile(later / "registry", c.file);
        if (c.lastGood) {
            writeFile(later / "registry.last", good);
        }
        testing::internal::CaptureStderr();
        openStore(later.path);
        std::string errors = testing::internal::GetCapturedStderr();
        std::wstring notice = takeStoreNotice();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << errors;
        DWORD disposition = 0;
        key = nullptr;
        EXPECT_EQ(createKey(HKEY_LOCAL_MACHINE, L"Media settings", &key, &disposition),
                  ERROR_SUCCESS);
        // The key is there only if the copy was read; without a copy the run starts empty and the
        // key is new.
        EXPECT_EQ(disposition, c.lastGood ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY)
            << c.what;
        // Setting a value works in all cases; whether it reaches the file is checked after the
        // store is closed.
        EXPECT_EQ(setRecord(key, std::vector<BYTE>(RecordSize, 1)), ERROR_SUCCESS) << c.what;
        RegCloseKey(key);
        closeStore();
        if (c.later) {
            // The version starts at 18, after the 17 characters of the magic and a space, and runs
            // to the next space: "12" in the second case.
            const std::string version = c.file.substr(18, c.file.find(' ', 18) - 18);
            EXPECT_NE(notice.find(L"newer version"), std::wstring::npos) << c.what;
            EXPECT_NE(notice.find(L"store format " + std::wstring(version.begin(), version.end())),
                      std::wstring::npos)
                << c.what;
            EXPECT_EQ(readFile(later / "registry"), c.file) << c.what << ": left as it is";
            // In the case without a copy none may have been made; the read is then expected to
            // give empty text.
            EXPECT_EQ(readFile(later / "registry.last"), c.lastGood ? good : "") << c.what;
            EXPECT_FALSE(std::filesystem::exists(later / "registry.bad")) << c.what;
        } else {
            EXPECT_EQ(notice, L"") << c.what << ": repaired from its copy";
            EXPECT_EQ(readFile(later / "registry.bad"), c.file) << c.what;
            // The record of ones shows up as 0101, so a repaired store goes on saving.
            EXPECT_NE(readFile(later / "registry").find("0101"), std::string::npos) << c.what;
        }
    }
}

TEST_F(RegistryTest, WithoutAFileADamagedCopyIsSetAsideAndALaterOneLeftAsItIs)
{
    struct Case {
        const char* what;
        std::string copy;
        bool later;
    } cases[] = {
        {"a damaged copy", "junk", false},
        {"a later copy", "ORBSHIFT-REGISTRY 2 4 00000000\nnew\n", true},
    };
    // Closes the fixture's store, since each case opens one in a folder of its own.
    closeStore();
    for (const Case& c : cases) {
        TempFolder start;
        // Only the copy exists and no registry file, so the start has nothing else to go by.
        writeFile(start / "registry.last", c.copy);
        testing::internal::CaptureStderr();
        openStore(start.path);
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << errors;
        std::wstring notice = takeStoreNotice();
        EXPECT_NE(notice.find(c.later ? L"newer version" : L"registry.last.bad"),
                  std::wstring::npos)
            << c.what;
        closeStore();
        // A damaged copy is moved away and a new store begun. With a later program's copy no store
        // file is made beside it.
        EXPECT_EQ(std::filesystem::exists(start / "registry"), !c.later) << c.what;
        // Either way the bytes survive, under the old name or under the one for damaged copies.
        EXPECT_EQ(readFile(c.later ? start / "registry.last" : start / "registry.last.bad"), c.copy)
            << c.what;
    }
}

TEST_F(RegistryTest, ALaterProgramsLastGoodCopyIsNeverOverwritten)
{
    HKEY key = mediaSettings();
    ASSERT_EQ(setRecord(key, record()), ERROR_SUCCESS);
    RegCloseKey(key);
    closeStore();
    const std::string later = "ORBSHIFT-REGISTRY 2 4 00000000\nnew\n";
    // The whole store goes first, as the damaged round overwrites it and would leave nothing good
    // for the other.
    for (bool damaged : {false, true}) {
        writeFile(folder / "registry.last", later);
        if (damaged) {
            writeFile(folder / "registry", "junk");
        }
        // What the file holds before the start: the saved store in one round, "junk" in the other.
        const std::string file = storeText();
        testing::internal::CaptureStderr();
        openStore(folder.path);
        testing::internal::GetCapturedStderr();
        key = mediaSettings();
        EXPECT_EQ(setRecord(key, std::vector<BYTE>(RecordSize, 4)), ERROR_SUCCESS);
        RegCloseKey(key);
        closeStore();
        EXPECT_EQ(readFile(folder / "registry.last"), later) << damaged;
        if (damaged) {
            // Both the file and its copy are unusable here, and the copy may not be replaced, so
            // the run must not write the file either.
            EXPECT_EQ(storeText(), file) << "the run plays in memory";
        } else {
            // The bytes of 4 reach the file: a later program's copy does not stop a whole store
            // from saving.
            EXPECT_NE(storeText().find("0404"), std::string::npos) << "the store saves";
        }
    }
}

TEST_F(RegistryTest, ALastGoodCopyThatCannotBeWrittenIsNamedOnce)
{
    closeStore();
    std::filesystem::remove(folder / "registry.last");
    // A folder with a file in it takes the place of the copy, so no file can be renamed over it.
    std::filesystem::create_directory(folder / "registry.last");
    writeFile(folder / "registry.last/inside", "x");
    testing::internal::CaptureStderr();
    openStore(folder.path);
    HKEY key = mediaSettings();
    EXPECT_EQ(setRecord(key, record()), ERROR_SUCCESS);
    // The capture covers the start and both writes, so one line in total shows that the trouble is
    // not reported again for each value.
    EXPECT_EQ(setRecord(key, std::vector<BYTE>(RecordSize, 2)), ERROR_SUCCESS);
    RegCloseKey(key);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(folder / "registry.last"), std::string::npos) << errors;
    const std::wstring notice = takeStoreNotice();
    EXPECT_NE(notice.find(L"no good copy of it can be written in the folder"), std::wstring::npos)
        << "told in the window once";
    // Searches from position 1, so the sentence may open the notice but must not come a second
    // time.
    EXPECT_EQ(notice.find(L"Your progress cannot be saved whole", 1), std::wstring::npos);
    // Failing to make a copy does not stop the store itself: the bytes of 2 are in the file.
    EXPECT_NE(storeText().find("0202"), std::string::npos);
    EXPECT_EQ(readFile(folder / "registry.last/inside"), "x");
}

TEST_F(RegistryTest, DamagedFilesPilingUpNeverStopTheSaving)
{
    closeStore();
    // Eight damaged starts in a row, more than there are places to keep them; each start must
    // still save the key.
    for (int start = 1; start <= 8; ++start) {
        writeFile(folder / "registry", "junk " + std::to_string(start));
        testing::internal::CaptureStderr();
        openStore(folder.path);
        testing::internal::GetCapturedStderr();
        HKEY key = mediaSettings();
        EXPECT_EQ(setRecord(key, record()), ERROR_SUCCESS) << start;
        RegCloseKey(key);
        closeStore();
        EXPECT_NE(storeText().find("Media%20settings"), std::string::npos) << start;
    }
    // Five files are kept, the oldest under registry.bad and the newest under the highest number.
    // After eight starts junk 1 to 3 are gone and junk 4 to 8 remain.
    EXPECT_EQ(readFile(folder / "registry.bad"), "junk 4") << "the oldest went";
    EXPECT_EQ(readFile(folder / "registry.5.bad"), "junk 8");
    EXPECT_FALSE(std::filesystem::exists(folder / "registry.6.bad"));

    // Removes a file from the middle. At the next start the remaining ones close up in order: junk
    // 4 stays first, junk 8 moves from the fifth place to the fourth, and junk 9 takes the fifth.
    std::filesystem::remove(folder / "registry.2.bad");
    writeFile(folder / "registry", "junk 9");
    testing::internal::CaptureStderr();
    openStore(folder.path);
    testing::internal::GetCapturedStderr();
    closeStore();
    EXPECT_EQ(readFile(folder / "registry.5.bad"), "junk 9") << "a gap changes no order";
    EXPECT_EQ(readFile(folder / "registry.4.bad"), "junk 8");
    EXPECT_EQ(readFile(folder / "registry.bad"), "junk 4");
}

TEST_F(RegistryTest, AValueReplacedAfterAReadTooShortForItIsKeptAsideOnce)
{
    // One byte longer than the buffer a reader of RecordSize offers, which is how a value saved by
    // some other program might look to it.
    const std::vector<BYTE> longer(RecordSize + 1, 0x41);
    struct Case {
        const char* what;
        bool queriedShort;
        bool thenWhole;
        bool kept;
    } cases[] = {
        {"never read", false, false, false},
        {"read too short", true, false, true},
        {"read too short, then whole", true, true, true},
    };
    for (const Case& c : cases) {
        // The cases share a folder, so the file from the one before has to go before its absence
        // can be checked.
        std::filesystem::remove(folder / "registry.kept");
        HKEY key = mediaSettings();
        ASSERT_EQ(setRecord(key, longer), ERROR_SUCCESS);
        std::vector<BYTE> buffer(longer.size());
        // One byte too few at first. The refused query sets it to 769, and the query for the whole
        // value below relies on that.
        DWORD size = RecordSize;
        if (c.queriedShort) {
            ASSERT_EQ(RegQueryValueExW(key, L"Screen", nullptr, nullptr, buffer.data(), &size),
                      ERROR_MORE_DATA);
        }
        if (c.thenWhole) {
            ASSERT_EQ(RegQueryValueExW(key, L"Screen", nullptr, nullptr, buffer.data(), &size),
                      ERROR_SUCCESS);
        }
        // The store with the long value still in it, which is what must turn up in registry.kept.
        const std::string before = storeText();
        testing::internal::CaptureStderr();
        ASSERT_EQ(setRecord(key, record()), ERROR_SUCCESS);
        // Replaces the value a second time; the long value is already gone, so no second file and
        // no second line may follow.
        ASSERT_EQ(setRecord(key, record()), ERROR_SUCCESS);
        std::string errors = testing::internal::GetCapturedStderr();
        RegCloseKey(key);
        if (!c.kept) {
            EXPECT_FALSE(std::filesystem::exists(folder / "registry.kept")) << c.what;
            EXPECT_EQ(errors, "") << c.what;
            continue;
        }
        // The whole store text is kept aside, not only the bytes of the one value.
        EXPECT_EQ(readFile(folder / "registry.kept"), before) << c.what;
        EXPECT_FALSE(std::filesystem::exists(folder / "registry.2.kept")) << c.what << ": once";
        // 769 is RecordSize + 1, the length of the value that was replaced.
        EXPECT_NE(errors.find("Media settings\\Screen (769 bytes)"), std::string::npos) << errors;
        EXPECT_NE(errors.find(folder / "registry.kept"), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

TEST_F(RegistryTest, AStoreThatIsALinkIsReplacedWhereTheLinkPoints)
{
    RegCloseKey(mediaSettings());
    closeStore();
    TempFolder elsewhere;
    // A store with the key but no value, put at the link's target as something to load.
    const std::string keyOnly = storeText();
    struct Case {
        const char* what;
        std::string target;
        // Kept apart from the target because a relative link counts from the folder it lies in, so
        // "kept/store" must come back unchanged.
        std::string linkText;  // what the link holds
        bool dangling;
    } cases[] = {
        {"a link", elsewhere / "store", elsewhere / "store", false},
        {"a relative link", folder / "kept/store", "kept/store", false},
        {"a dangling link", elsewhere / "new store", elsewhere / "new store", true},
    };
    std::filesystem::create_directory(folder / "kept");
    for (const Case& c : cases) {
        if (!c.dangling) {
            // The dangling link gets no file, so the first save has to create its target.
            writeFile(c.target, keyOnly);
        }
        std::filesystem::remove(folder / "registry");
        std::filesystem::remove(folder / "registry.last");
        std::filesystem::create_symlink(c.linkText, folder / "registry");
        openStore(folder.path);
        HKEY key = mediaSettings();
        ASSERT_EQ(setRecord(key, record()), ERROR_SUCCESS) << c.what;
        RegCloseKey(key);
        // This start loads the store with the first record and copies it; the bytes of 5 written
        // afterwards go to the store only.
        reopen();
        key = mediaSettings();
        ASSERT_EQ(setRecord(key, std::vector<BYTE>(RecordSize, 5)), ERROR_SUCCESS) << c.what;
        RegCloseKey(key);
        closeStore();
        // Renaming a new file over the link would have replaced the link with a plain file.
        EXPECT_EQ(std::filesystem::read_symlink(folder / "registry"), c.linkText) << c.what;
        // The target has the second record, while its copy, beginning 030a, still has the first.
        EXPECT_NE(readFile(c.target).find("value Screen 3 768 0505"), std::string::npos) << c.what;
        EXPECT_NE(readFile(c.target + ".last").find("value Screen 3 768 030a"), std::string::npos)
            << c.what << ": the store as the last start loaded it";
        // The copy belongs next to the file the link leads to, not next to the link.
        EXPECT_FALSE(std::filesystem::exists(folder / "registry.last")) << c.what;
    }
}

TEST_F(RegistryTest, ALinkThatCannotBeFollowedIsRefusedWithOneLine)
{
    closeStore();
    // The first link's target lies in a folder that does not exist, the second link points to
    // itself; neither leads to a place where a file could be written.
    struct Case {
        const char* what;
        std::string linkText;
    } cases[] = {
        {"into a missing folder", folder / "missing/store"},
        {"a loop", "registry"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(folder / "registry");
        std::filesystem::remove(folder / "registry.last");
        std::filesystem::create_symlink(c.linkText, folder / "registry");
        testing::internal::CaptureStderr();
        openStore(folder.path);
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << errors;
        EXPECT_NE(errors.find("will not be saved"), std::string::npos) << c.what << errors;
        HKEY key = mediaSettings();
        // The calls still work in memory, and the link must be unchanged after the store is
        // closed.
        EXPECT_EQ(setRecord(key, record()), ERROR_SUCCESS) << c.what << ": kept in memory";
        RegCloseKey(key);
        closeStore();
        EXPECT_EQ(std::filesystem::read_symlink(folder / "registry"), c.linkText) << c.what;
        // The missing folder must not be made just because a link names it.
        EXPECT_FALSE(std::filesystem::exists(folder / "missing")) << c.what;
    }
}

TEST_F(RegistryTest, LeftoverTemporaryFilesAreRemovedByTheOwner)
{
    closeStore();
    std::filesystem::create_directory(folder / "replays");
    // These names share one form: a file name, then ".tmp-" and six letters or digits. They lie
    // both in the store folder and in its replays folder.
    const char* leftovers[] = {"registry.tmp-a1b2c3", "registry.last.tmp-d4e5f6",
                               "registry.3.kept.tmp-a7b8c9", "game.orbr.pending.tmp-Zz0aB1",
                               "replays/game.orbr.tmp-x1y2z3", "replays/2-4.orbr.tmp-AbCdEf"};
    // Near misses that have to stay: a finished file, one with a single character after ".tmp-",
    // and one with no file name in front of it.
    const char* kept[] = {"replays/2-4.orbr", "replays/notes.tmp-1", "replays/.tmp-abcdef"};
    for (const char* name : leftovers) {
        writeFile(folder / name, "half a file");
    }
    for (const char* name : kept) {
        writeFile(folder / name, "a whole file");
    }
    // The sweep is part of opening the store, so nothing else has to be called.
    openStore(folder.path);
    for (const char* name : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    }
    for (const char* name : kept) {
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name << ": no replacement's";
    }
}

TEST(RegistryStore, UnusableFolderKeepsTheSettingsInMemoryAndSaysSo)
{
    TempFolder folder;
    writeFile(folder / "file", "not a folder");
    // The path leads through a regular file, so the folder can be neither opened nor made.
    std::string inside = folder / "file/orbshift";
    testing::internal::CaptureStderr();
    openStore(inside);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find(inside), std::string::npos) << message;
    EXPECT_NE(message.find("in memory"), std::string::npos) << message;
    std::wstring notice = takeStoreNotice();
    EXPECT_NE(notice.find(L"cannot be saved in the folder "), std::wstring::npos);
    EXPECT_NE(notice.find(L"/file/orbshift."), std::wstring::npos) << "named";

    HKEY key = nullptr;
    DWORD disposition = 0;
    // Without a usable folder, keys and values still work as long as the run lasts.
    ASSERT_EQ(createKey(HKEY_LOCAL_MACHINE, L"Media settings", &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    ASSERT_EQ(setRecord(key, record()), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"Screen", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, RecordSize);
    closeStore();
}

TEST(RegistryStore, UnreadableFileIsLeftAloneAndTheRunKeepsItsSettingsInMemory)
{
    TempFolder folder;
    // A folder stands where the file should be, with something in it that would show if it were
    // cleared away.
    std::filesystem::create_directory(folder / "registry");
    writeFile(folder / "registry/keep", "x");
    testing::internal::CaptureStderr();
    openStore(folder.path);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("in memory"), std::string::npos) << message;

    HKEY key = nullptr;
    EXPECT_EQ(createKey(HKEY_LOCAL_MACHINE, L"Media settings", &key), ERROR_SUCCESS);
    EXPECT_EQ(readFile(folder / "registry/keep"), "x");
    // What cannot be read is not treated as damaged, so it is not moved aside.
    EXPECT_FALSE(std::filesystem::exists(folder / "registry.bad"));
    closeStore();
}

TEST(RegistryStore, AFifoInPlaceOfTheFileIsLeftAloneWithoutWaitingForAWriter)
{
    TempFolder folder;
    // Opening a FIFO for reading normally waits until someone opens it for writing. Nobody does
    // here, so a plain open would hang the test.
    ASSERT_EQ(::mkfifo((folder / "registry").c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    openStore(folder.path);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("not a regular file"), std::string::npos) << message;
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "registry"));
    closeStore();
}

TEST(RegistryStore, MissingFolderIsMadeWithItsParents)
{
    TempFolder folder;
    // Three levels are missing; the store file checked below can only exist once all of them have
    // been made.
    openStore(folder / "a/b/c");
    HKEY key = nullptr;
    EXPECT_EQ(createKey(HKEY_LOCAL_MACHINE, L"Media settings", &key), ERROR_SUCCESS);
    EXPECT_TRUE(std::filesystem::exists(folder / "a/b/c/registry"));
    closeStore();
}

// Runs `owner` in a child process that keeps the folder until the test ends.
class OwnerProcess {
public:
    // The callable runs only in the child. What it changes, captured variables included, changes
    // in the child's copy and not in the test.
    template <typename Owner>
    explicit OwnerProcess(Owner owner)
    {
        // One pipe tells the parent that the owner is set up, the other tells the child that the
        // test is over.
        int ready[2];
        int done[2];
        if (::pipe(ready) != 0 || ::pipe(done) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        pid = ::fork();
        // The child closes the ends it does not use. If it kept the write end of done, its own
        // read would not see that pipe end.
        if (pid == 0) {
            ::close(ready[0]);
            ::close(done[1]);
            owner();
            char byte = 1;
            bool told = ::write(ready[1], &byte, 1) == 1;
            // Waits for the parent to close its end; read() then returns 0, which counts as
            // success. Nothing is ever written to this pipe.
            bool waited = ::read(done[0], &byte, 1) >= 0;
            ::_exit(told && waited ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(done[0]);
        release = done[1];
        char byte = 0;
        // The constructor returns only when the owner has finished its work, so the test may rely
        // on the folder being held. If the child dies first, the pipe ends and read() gives 0.
        EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the owner did not start";
        ::close(ready[0]);
    }
    // Closing the pipe lets the child go, and waiting for it means the folder is free when this
    // returns. The child does not close its store, so its hold has to end with the process.
    ~OwnerProcess()
    {
        ::close(release);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

private:
    pid_t pid = -1;
    int release = -1;
};

TEST(RegistryStore, SecondProcessOnTheFolderReadsButNeverWrites)
{
    TempFolder folder;
    // The child makes the key and the record and then keeps the folder, so this process comes
    // second.
    OwnerProcess owner([&] {
        openStore(folder.path);
        HKEY key = nullptr;
        createKey(HKEY_LOCAL_MACHINE, L"Media settings", &key);
        setRecord(key, record());
    });
    std::string written = readFile(folder / "registry");

    openStore(folder.path);
    HKEY key = nullptr;
    DWORD disposition = 0;
    // Creating a key that exists only opens it, so it is allowed to a reader; creating "Other"
    // below would need a write and is refused.
    ASSERT_EQ(createKey(HKEY_LOCAL_MACHINE, L"Media settings", &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    std::vector<BYTE> read(RecordSize);
    DWORD size = RecordSize;
    EXPECT_EQ(RegQueryValueExW(key, L"Screen", nullptr, nullptr, read.data(), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(read, record());

    EXPECT_EQ(setRecord(key, std::vector<BYTE>(RecordSize)), ERROR_ACCESS_DENIED);
    HKEY other = nullptr;
    EXPECT_EQ(createKey(HKEY_LOCAL_MACHINE, L"Other", &other), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Media settings"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(readFile(folder / "registry"), written);
    // Set again, as a query writes its result into it.
    size = RecordSize;
    EXPECT_EQ(RegQueryValueExW(key, L"Screen", nullptr, nullptr, read.data(), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(read, record()) << "a refused write leaves the value as it was";
    closeStore();
}

TEST(RegistryStore, ASecondProcessOnADamagedFileReadsItsLastGoodCopyAndLeavesBothAlone)
{
    TempFolder folder;
    HKEY key = nullptr;
    {
        // The inner block ends this process before the next owner starts. The key it sets is the
        // child's copy, so the one in the test stays null until the test opens it itself.
        OwnerProcess writer([&] {
            openStore(folder.path);
            createKey(HKEY_LOCAL_MACHINE, L"Media settings", &key);
            setRecord(key, record());
        });
    }
    OwnerProcess owner([&] { openStore(folder.path); });  // reads it whole: the copy is made
    const std::string lastGood = readFile(folder / "registry.last");
    // Damages the file behind the back of a living owner, which has already made its copy and does
    // not read the file again here.
    writeFile(folder / "registry", "junk");

    testing::internal::CaptureStderr();
    openStore(folder.path);
    // A process that does not own the folder keeps quiet: no line, no notice, no file set aside.
    // It just reads the copy.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the owner deals with the file";
    EXPECT_EQ(takeStoreNotice(), L"");
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Media settings", 0, 0, &key), ERROR_SUCCESS);
    std::vector<BYTE> read(RecordSize);
    DWORD size = RecordSize;
    EXPECT_EQ(RegQueryValueExW(key, L"Screen", nullptr, nullptr, read.data(), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(read, record());
    closeStore();
    EXPECT_EQ(readFile(folder / "registry"), "junk");
    EXPECT_EQ(readFile(folder / "registry.last"), lastGood);
}

TEST(RegistryStore, WorksWithoutAnOpenStore)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    // No store has been opened, so the keys live in memory only. The key has to be new, so one
    // left over from a test earlier in the same process would fail this.
    ASSERT_EQ(createKey(HKEY_LOCAL_MACHINE, L"Media settings", &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(setRecord(key, record()), ERROR_SUCCESS);
}

// In the fields for the option and the variables, null means not given and empty text means set
// but empty; the two must lead to the same choice.
struct FolderCase {
    const char* what;
    const char* option;
    const char* orbshiftHome;
    const char* dataHome;
    const char* home;
    const char* expected;  // below the test's folder
};

void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.what; }

class DefaultStoreFolder : public ::testing::TestWithParam<FolderCase> {};

// The option wins, then ORBSHIFT_HOME, both used as they are. XDG_DATA_HOME follows with /orbshift
// added, and HOME with /.local/share/orbshift. A variable set to empty text is passed over: an
// empty ORBSHIFT_HOME with data home "data" gives data/orbshift.
TEST_P(DefaultStoreFolder, FollowsTheOptionThenTheEnvironment)
{
    TempFolder folder;
    const FolderCase& c = GetParam();
    auto below = [&](const char* path) { return path == nullptr ? std::string() : folder / path; };
    // Each case sets or clears all three variables, so none depends on the machine or on the case
    // before it.
    auto set = [&](const char* name, const char* path) {
        if (path == nullptr) {
            ::unsetenv(name);
        } else {
            ::setenv(name, *path == '\0' ? "" : below(path).c_str(), 1);
        }
    };
    set("ORBSHIFT_HOME", c.orbshiftHome);
    set("XDG_DATA_HOME", c.dataHome);
    set("HOME", c.home);

    // An empty option stands for none given on the command line.
    std::string chosen = defaultStoreFolder(c.option == nullptr ? "" : below(c.option));
    EXPECT_EQ(chosen, below(c.expected));
    // Nothing in the test makes the folder, so the call that chooses it must also create it.
    EXPECT_TRUE(std::filesystem::is_directory(chosen));
}

INSTANTIATE_TEST_SUITE_P(
    Registry, DefaultStoreFolder,
    ::testing::Values(
        FolderCase{"option", "opt", "env", "data", "home", "opt"},
        FolderCase{"environment", nullptr, "env", "data", "home", "env"},
        FolderCase{"empty environment", nullptr, "", "data", "home", "data/orbshift"},
        FolderCase{"data home", nullptr, nullptr, "data", "home", "data/orbshift"},
        FolderCase{"home", nullptr, nullptr, nullptr, "home", "home/.local/share/orbshift"},
        FolderCase{"empty data home", nullptr, nullptr, "", "home", "home/.local/share/orbshift"}),
    [](const ::testing::TestParamInfo<FolderCase>& param) {
        std::string name = param.param.what;
        // gtest allows only letters, digits and underscores in such names, so "empty data home"
        // becomes "empty_data_home".
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
}  // namespace device
