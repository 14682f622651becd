// Drawing through a DC: the parts of a logical rectangle that the DC may
// draw on.
#pragma once

#include "platform/device/gdi/objects.h"
#include "platform/device/screen.h"

namespace device::gdi {

// Calls draw(part) for each drawable part of the rectangle, in the DC's
// surface coordinates. Drawing through a window or screen DC counts as a
// change of the screen.
template <typename Draw>
void drawClipped(const DeviceContext& dc, const RECT& logical, Draw&& draw)
{
    RECT area = logical;
    OffsetRect(&area, dc.origin.x, dc.origin.y);
    bool drew = false;
    for (const RECT& clip : dc.clip) {
        RECT part;
        if (!IntersectRect(&part, &area, &clip)) continue;
        draw(part);
        drew = true;
    }
    if (drew && dc.kind != DcKind::Memory) touchScreen();
}

}  // namespace device::gdi
