#include "platform/api/gapi.h"

#include "platform/device/screen.h"
#include "platform/device/services.h"

namespace {

struct FrameBuffer {
    bool open = false;
    bool suspended = false;
    void* overridePixelZero = nullptr;
    GXDisplayProperties overrideProperties{};
};

FrameBuffer& frameBuffer()
{
    static FrameBuffer state;
    return state;
}

constexpr GXDisplayProperties ScreenProperties = {
    device::ScreenWidth, device::ScreenHeight, 2, device::ScreenStride, 16, kfDirect565};

}  // namespace

namespace device {

void setFrameBufferOverride(void* pixelZero, const GXDisplayProperties* properties)
{
    FrameBuffer& state = frameBuffer();
    state.overridePixelZero = properties ? pixelZero : nullptr;
    if (state.overridePixelZero) state.overrideProperties = *properties;
}

}  // namespace device

int GXOpenDisplay(HWND /*window*/, DWORD /*flags*/)
{
    frameBuffer().open = true;
    return 1;
}

int GXCloseDisplay()
{
    frameBuffer().open = false;
    frameBuffer().suspended = false;
    return 1;
}

// Suspending is not counted: one GXResume ends any number of GXSuspend.
void* GXBeginDraw()
{
    const FrameBuffer& state = frameBuffer();
    if (!state.open || state.suspended) return nullptr;
    if (state.overridePixelZero) return state.overridePixelZero;
    return &device::screen().pixels[0][0];
}

int GXEndDraw()
{
    device::touchScreen();
    return 1;
}

GXDisplayProperties GXGetDisplayProperties()
{
    const FrameBuffer& state = frameBuffer();
    return state.overridePixelZero ? state.overrideProperties : ScreenProperties;
}

int GXSuspend()
{
    frameBuffer().suspended = true;
    return 1;
}

int GXResume()
{
    frameBuffer().suspended = false;
    return 1;
}
