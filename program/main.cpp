// The program: the game's entry point and resources on the device's hosts.
#include "platform/host/main.h"
#include "platform/api/winmain.h"
#include "resources/resource_table.h"
#include "shell/key_targets.h"
#include "store/stats_keeping.h"
#include "store/transfer.h"

int main(int argc, char** argv)
{
    return device::hostMain(
        argc, argv,
        {WinMain,
         &programResources(),
         keyTargets,
         {statsTableRows, transfer::exportProgress, transfer::importProgress}});
}
