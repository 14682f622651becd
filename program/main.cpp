// The program: the game's entry point and resources on the device's hosts.
#include "platform/host/main.h"
#include "platform/api/winmain.h"
#include "resources/resource_table.h"
#include "shell/key_targets.h"
#include "store/stats_keeping.h"
#include "store/transfer.h"

namespace {

// The page has neither a command line nor a statistics panel: it runs none
// of them, and leaving them out keeps their code out of what it downloads.
#ifdef __EMSCRIPTEN__
constexpr device::SavedStateCommands savedStateCommands{};
#else
constexpr device::SavedStateCommands savedStateCommands{statsTableRows, transfer::exportProgress,
                                                        transfer::importProgress};
#endif

}  // namespace

int main(int argc, char** argv)
{
    return device::hostMain(argc, argv,
                            {WinMain, &programResources(), keyTargets, savedStateCommands});
}
