// Starting the shell: its window classes, the navigation bar, and the
// foreground listener that keeps the bar's title current.
#include "platform/device/shell/shell_start.h"
#include "platform/device/core/windows_state.h"
#include "platform/device/shell/controls.h"
#include "platform/device/shell/dialog.h"
#include "platform/device/shell/menu_bar.h"
#include "platform/device/shell/navigation_bar.h"
#include "platform/device/shell/popup_menu.h"

namespace device {

void startShell()
{
    shell::registerControlClasses();
    shell::registerMenuBarClass();
    shell::registerPopupMenuClass();
    shell::registerDialogClass();
    shell::createNavigationBar();
    setForegroundListener([](HWND) { shell::refreshNavigationBar(); });
}

}  // namespace device
