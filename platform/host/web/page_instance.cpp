// One page a store: the device's instance service on the page. The store's
// lock is the page's (page_store.cpp); there are no other processes to ask,
// so a second page on the store finds no window to bring forward and runs
// without saving.
#include "platform/device/instance/folder_lock.h"
#include "platform/device/services.h"
#include "platform/host/web/page_store.h"

namespace device::instance {

LockState claimFolderLock(const std::string& /*folder*/, std::string& /*problem*/)
{
    return ownsPageStore() ? LockState::Owner : LockState::Taken;
}

void releaseFolderLock() {}

void start(const std::string& /*folder*/) {}
void stop() {}
HWND findRemote(LPCWSTR /*className*/, LPCWSTR /*title*/) { return nullptr; }
bool isRemote(HWND /*window*/) { return false; }
void setForegroundRemote(HWND /*window*/) {}
void postRemote(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {}
void poll() {}

}  // namespace device::instance
