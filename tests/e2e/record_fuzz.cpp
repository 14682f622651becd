// libFuzzer entry for the saved-state record: any 768 bytes in the store go
// through start-up, PLAY (which resumes the game they hold), a few moves, the
// "Top 10" dialog and the close without harm; the program always ends, and
// the store holds a record again after it.
// Each input is one run of the real program on the headless host; the
// device starts afresh for each.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/api/device.h"
#include "resources/resource_ids.h"
#include "store/saved_state.h"
#include "tests/e2e/e2e_support.h"

namespace {

using driver::Step;
using namespace e2e;

constexpr int Moves = 5;
constexpr int MoveLaunchers[Moves] = {3, 14, 25, 36, 7};

bool waiting() { return driver::runningHost().waitingForInput(); }

void perform(const driver::Action& tap) { driver::runningHost().tap(tap.x, tap.y); }

// What a player does next with whatever is in front: "ok" in a dialog (after
// a name in the name dialog), PLAY on the title, the launcher in a game.
driver::Action playOn(int launcher)
{
    return driver::call([launcher] {
        if (dialogUp()) {
            if (showsControl(IDC_PLAYER_NAME)) {
                driver::runningHost().type(U"Fuzz");
            }
            perform(tapOk());
        } else if (titleUp()) {
            perform(driver::tap(screenX(200), screenY(250)));
        } else if (gameOnScreen()) {
            perform(tapLauncher(launcher));
        }
    });
}

// Opens the "Top 10" dialog and closes it again (a dialog in front is
// closed first).
std::vector<Step> lookAtTopTen()
{
    return {
        {"menu", waiting, driver::call([] { perform(dialogUp() ? tapOk() : tapGameMenu()); })},
        {"item", waiting, driver::call([] {
             if (openPopup() != nullptr) {
                 tapMenuItem(IDM_TOP_TEN).function();
             }
         })},
        {"top ten", waiting, playOn(0)},
    };
}

// Lets the interval between saves of progress pass, so that the next move
// saves the game.
std::vector<Step> letProgressIntervalPass()
{
    auto since = std::make_shared<std::uint64_t>();
    return {
        {"interval starts", nullptr,
         driver::call([since] { *since = driver::runningHost().virtualTime(); })},
        {"interval passed",
         [since] { return driver::runningHost().virtualTime() >= *since + ProgressIntervalMs; },
         driver::call([] {}), ProgressIntervalMs + driver::DefaultStepBoundMs},
    };
}

std::vector<Step> fuzzRun()
{
    std::vector<Step> steps = {{"start", waiting, playOn(MoveLaunchers[0])}};
    for (const int launcher : MoveLaunchers) {
        if (launcher == MoveLaunchers[Moves - 1]) {
            steps = join({steps, letProgressIntervalPass()});
        }
        steps.push_back({"move", waiting, playOn(launcher)});
    }
    steps = join({steps, lookAtTopTen()});
    steps.push_back({"close", waiting, driver::close()});
    return steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const StoreFolder folder;
    static const std::vector<Step> steps = fuzzRun();
    Record bytes{};
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    writeRecord(folder.path, bytes);
    const driver::RunResult result = driver::runProgram(gameProgram(), steps, {folder.path});
    if (!result.failure.empty() || result.exitCode != 0) {
        std::fprintf(stderr, "exit status %d: %s\n", result.exitCode, result.failure.c_str());
        std::abort();
    }
    bool found = false;
    bool keyExists = false;
    readRecord(folder.path, found, keyExists);
    if (!found) {
        std::fprintf(stderr, "no record in the store after the close\n");
        std::abort();
    }
    return 0;
}
