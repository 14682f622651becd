// The program: the game's entry point and resources on the device's hosts.
#include "platform/host/main.h"
#include "platform/api/winmain.h"
#include "resources/resource_table.h"
#include "shell/key_targets.h"
#include "store/stats_keeping.h"
#include "store/transfer.h"

namespace {

// The desktop's --stats, --export and --import; the page imports through
// the same merge (web_main.cpp) and asks for the rest in page_answers.cpp.
constexpr device::SavedStateCommands savedStateCommands{statsTableRows, transfer::exportProgress,
                                                        transfer::importProgress};

}  // namespace

int main(int argc, char** argv)
{
    return device::hostMain(argc, argv,
                            {WinMain, &programResources(), keyTargets, savedStateCommands});
}
