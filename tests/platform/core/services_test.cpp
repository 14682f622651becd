// Resources, sound and the hardware buttons.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/api/gapi.h"
#include "platform/api/resources.h"
#include "platform/api/sound.h"
#include "platform/api/trace.h"
#include "platform/api/windows.h"
#include "platform/device/core/icon_image.h"
#include "platform/device/core/window_list.h"
#include "platform/device/start.h"
#include "platform/device/test_hooks.h"
#include "platform/host/headless/headless_host.h"

namespace device {
namespace {

// A 32-bit bottom-up BMP file image of `size` square whose top-left pixel is
// red and every other pixel transparent blue.
std::vector<std::uint8_t> iconBmp(int size)
{
    // Four bytes a pixel need no row padding: size 16 gives 1024 bytes of pixels and a file of
    // 1078.
    const auto pixels = static_cast<std::uint32_t>(size * size * 4);
    std::vector<std::uint8_t> file(54 + pixels, 0);
    // Writes the low byte first, as BMP headers need, whatever the byte order of the machine.
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    // The pixels begin after the 14-byte file header and the 40-byte information header, whose own
    // size comes next.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(size));
    // A positive height means that the rows are stored from the bottom up.
    put32(22, static_cast<std::uint32_t>(size));
    file[26] = 1;
    file[28] = 32;
    // Each pixel is stored as blue, green, red, alpha.
    for (std::size_t p = 54; p < file.size(); p += 4) {
        file[p] = 0xFF;  // blue, alpha 0
    }
    // The top row is stored last: for size 16 it starts at 54 + 15 * 16 * 4 = 1014.
    const std::size_t topLeft =
        54 + static_cast<std::size_t>((size - 1) * size * 4);  // last row stored
    file[topLeft] = 0;
    file[topLeft + 2] = 0xFF;
    file[topLeft + 3] = 0xFF;
    return file;
}

// The images follow each other with no directory before them. The largest is last, so a decoder
// that stops at the first one fails the test.
std::vector<std::uint8_t> iconGroup()
{
    std::vector<std::uint8_t> group;
    for (int size : {16, 32, 48}) {
        const std::vector<std::uint8_t> image = iconBmp(size);
        group.insert(group.end(), image.begin(), image.end());
    }
    return group;
}

TEST(IconGroup, TheLargestImageDecodesTopDownAsRgba)
{
    const std::vector<std::uint8_t> group = iconGroup();
    IconImage icon;
    ASSERT_TRUE(decodeIconGroup(group.data(), group.size(), icon));
    EXPECT_EQ(icon.width, 48);
    EXPECT_EQ(icon.height, 48);
    // The top-left pixel comes first although its row is stored last. Opaque red reads the same
    // from either end; the transparent blue after it fixes the layout, with red in the highest
    // byte and alpha in the lowest.
    EXPECT_EQ(icon.rgba[0], 0xFF0000FFu);
    EXPECT_EQ(icon.rgba[1], 0x0000FF00u);
}

TEST(IconGroup, DamagedGroupsNeverReadPastTheirEnd)
{
    const std::vector<std::uint8_t> group = iconGroup();
    const std::vector<std::uint8_t> single = iconBmp(16);
    IconImage icon;
    // Cut anywhere inside the first image: nothing whole remains.
    for (std::size_t length = 0; length < single.size(); length += 7) {
        // The copy is exactly as long as the cut, so a read past its end would leave the
        // allocation. Lengths run from 0, where data() may be null, to 1071, seven bytes short of
        // a whole image.
        std::vector<std::uint8_t> cut(group.begin(), group.begin() + static_cast<long>(length));
        EXPECT_FALSE(decodeIconGroup(cut.data(), cut.size(), icon)) << length;
    }
    // Headers that lie about sizes or formats.
    struct Damage {
        std::size_t at;
        std::uint8_t value;
    };
    // By offset: 0 breaks the signature; 5, 13 and 21 are the top bytes of the file size, the
    // pixel offset and the width, which become huge; 25 makes the height negative; 28 and 30
    // change the bit depth and the compression.
    const Damage damages[] = {{0, 'X'}, {5, 0x7F}, {21, 0x7F}, {25, 0x80},
                              {28, 24}, {30, 3},   {13, 0x7F}};
    for (const Damage& d : damages) {
        // A fresh copy for each case keeps the damages from adding up.
        std::vector<std::uint8_t> broken = single;
        broken[d.at] = d.value;
        EXPECT_FALSE(decodeIconGroup(broken.data(), broken.size(), icon)) << d.at;
    }
}

const wchar_t title[] = L"Orbshift";
const std::uint8_t click[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
// Must stay above entries, which takes its address and size while being initialised: within one
// file, such objects are set up in the order they are defined.
const std::vector<std::uint8_t> icons = iconGroup();
// The title is counted without its terminator. Entry 102 shares the bytes of click but claims only
// 4 of them, so a lookup can be checked for both address and size.
const ResourceEntry entries[] = {
    {6, nullptr, 1, title, std::wcslen(title) * sizeof(wchar_t)},
    {0, L"WAVE", 7001, click, sizeof click},
    {14, nullptr, 101, icons.data(), icons.size()},
    {10, nullptr, 102, click, 4},
};

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetDevice();
        setHost(&host);
        installResources({entries, std::size(entries)});
    }
    // The host is a member of the fixture, so the device must let go of it before the test object
    // is destroyed.
    void TearDown() override
    {
        installResources({nullptr, 0});
        setHost(nullptr);
    }
    HeadlessHost host;
};

// Number and type must both match, and a type name matches in any case. Another module finds none
// of the program's resources, and an icon is not made from an entry of another type.
TEST_F(ResourcesTest, LookUpsByNumberAndType)
{
    const HINSTANCE module = programInstance();
    const HRSRC data = FindResourceW(module, MAKEINTRESOURCEW(102), RT_RCDATA);
    ASSERT_NE(data, nullptr);
    // The very address of the installed bytes comes back, not that of a copy.
    EXPECT_EQ(LockResource(LoadResource(module, data)), click);
    EXPECT_EQ(SizeofResource(module, data), 4u);
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(7001), L"wave"), nullptr);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(7001), RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(102), L"WAVE"), nullptr);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(103), RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceW(LoadLibraryW(L"coredll.dll"), MAKEINTRESOURCEW(102), RT_RCDATA),
              nullptr);
    EXPECT_EQ(SizeofResource(module, reinterpret_cast<HRSRC>(&host)), 0u);  // not a resource
    EXPECT_NE(LoadIconW(module, MAKEINTRESOURCEW(101)), nullptr);
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(102)), nullptr);
}

TEST_F(ResourcesTest, StringsAreCopiedTerminatedAndCutToTheBuffer)
{
    WCHAR buffer[100];
    EXPECT_EQ(LoadStringW(programInstance(), 1, buffer, 100), 8);
    EXPECT_STREQ(buffer, L"Orbshift");
    // Room for 4 holds three characters and the terminator, and the result counts only the
    // characters.
    EXPECT_EQ(LoadStringW(programInstance(), 1, buffer, 4), 3);
    EXPECT_STREQ(buffer, L"Orb");
    // A missing string still empties the buffer, which held "Orb" until now.
    EXPECT_EQ(LoadStringW(programInstance(), 2, buffer, 100), 0);
    EXPECT_STREQ(buffer, L"");
}

TEST_F(ResourcesTest, PlaySoundHandsTheWaveToTheHost)
{
    EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCEW(7001), programInstance(), SND_RESOURCE | SND_ASYNC));
    EXPECT_FALSE(PlaySoundW(MAKEINTRESOURCEW(7002), programInstance(), SND_RESOURCE | SND_ASYNC));
    // Without SND_RESOURCE the number is not looked up as a resource. This call and the one before
    // it fail, so the host has recorded a single sound.
    EXPECT_FALSE(PlaySoundW(MAKEINTRESOURCEW(7001), programInstance(), SND_ASYNC));
    ASSERT_EQ(host.sounds().size(), 1u);
    EXPECT_EQ(host.sounds()[0].resourceId, 7001u);
    EXPECT_EQ(host.sounds()[0].size, sizeof click);
}

TEST_F(ResourcesTest, StartingTheDeviceShowsTheLargestIconAndKeepsItsWindowsApart)
{
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X's.
    char folder[] = "/tmp/orbshift-core-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    startDevice({folder, true});
    ASSERT_NE(host.icon(), nullptr);
    EXPECT_EQ(host.icon()->width, 48);
    EXPECT_EQ(host.icon()->rgba[0], 0xFF0000FFu);
    EXPECT_TRUE(trace::enabled());
    EXPECT_NE(FindWindowW(nullptr, nullptr), nullptr);  // the navigation bar
    // The device's own bar can be found as a window but does not count as the program's main
    // window.
    EXPECT_EQ(mainWindow(), nullptr);
    stopDevice();
    EXPECT_FALSE(trace::enabled());
    EXPECT_EQ(FindWindowW(nullptr, nullptr), nullptr);
    std::filesystem::remove_all(folder);
}

TEST(HotKeys, CaptureAndReleaseAreRecordedInOrder)
{
    // A made-up handle: no window is created in this test, and the hot keys only need a value to
    // be registered under.
    const HWND window = reinterpret_cast<HWND>(std::uintptr_t{0x10000});
    const HMODULE library = LoadLibraryW(L"CoreDll.dll");
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(LoadLibraryW(L"gx.dll"), nullptr);
    EXPECT_EQ(GetProcAddressW(library, L"RegisterHotKey"), nullptr);
    const auto unregisterFunc1 =
        reinterpret_cast<UnregisterFunc1Proc>(GetProcAddressW(library, L"UnregisterFunc1"));
    ASSERT_NE(unregisterFunc1, nullptr);
    // Each key is first released with UnregisterFunc1 and then registered, and the log below must
    // show the pairs in that order.
    for (UINT k = 193; k <= 194; ++k) {
        unregisterFunc1(MOD_WIN, k);
        EXPECT_TRUE(RegisterHotKey(window, static_cast<int>(k), MOD_WIN, k));
    }
    // A number already registered is refused, so the list keeps two entries.
    EXPECT_FALSE(RegisterHotKey(window, 193, MOD_WIN, 193));
    EXPECT_TRUE(FreeLibrary(library));
    ASSERT_EQ(registeredHotKeys().size(), 2u);
    EXPECT_EQ(registeredHotKeys()[1].virtualKey, 194u);
    EXPECT_TRUE(UnregisterHotKey(window, 193));
    EXPECT_FALSE(UnregisterHotKey(window, 193));
    EXPECT_EQ(registeredHotKeys().size(), 1u);
    // Calls that failed are logged too: the second registration of 193 and its second removal both
    // appear, making seven lines for seven calls. The 8 is MOD_WIN.
    EXPECT_EQ(hotKeyLog(),
              (std::vector<std::string>{"UnregisterFunc1 8 193", "RegisterHotKey 193 8 193",
                                        "UnregisterFunc1 8 194", "RegisterHotKey 194 8 194",
                                        "RegisterHotKey 193 8 193", "UnregisterHotKey 193",
                                        "UnregisterHotKey 193"}));
}

}  // namespace
}  // namespace device
