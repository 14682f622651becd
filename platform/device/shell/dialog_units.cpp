#include "platform/device/shell/dialog_units.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace device::shell {

int mulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0) {
        return 0;
    }
    std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    std::int64_t half = std::abs(static_cast<std::int64_t>(denominator)) / 2;
    bool negative = (product < 0) != (denominator < 0);
    std::int64_t magnitude = (std::abs(product) + half) / std::abs(static_cast<std::int64_t>(denominator));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

RECT dialogUnitsToPixels(int x, int y, int width, int height, int baseX, int baseY)
{
    int left = mulDiv(x, baseX, 4);
    int top = mulDiv(y, baseY, 8);
    return RECT{left, top, left + mulDiv(width, baseX, 4), top + mulDiv(height, baseY, 8)};
}

RECT centreInWorkArea(int width, int height)
{
    int left = std::max(WorkArea.left, WorkArea.left + (WorkArea.right - WorkArea.left - width) / 2);
    int top = std::max(WorkArea.top, WorkArea.top + (WorkArea.bottom - WorkArea.top - height) / 2);
    return RECT{left, top, left + width, top + height};
}

RECT placeDialog(const DLGTEMPLATE& dialog, int baseX, int baseY)
{
    RECT size = dialogUnitsToPixels(dialog.x, dialog.y, dialog.cx, dialog.cy, baseX, baseY);
    int width = std::max(0, static_cast<int>(size.right - size.left));
    int height = std::max(0, static_cast<int>(size.bottom - size.top));
    if (dialog.style & DS_CENTER) {
        return centreInWorkArea(width, height);
    }
    int left = std::max(WorkArea.left, WorkArea.left + size.left);
    int top = std::max(WorkArea.top, WorkArea.top + size.top);
    return RECT{left, top, left + width, top + height};
}

}  // namespace device::shell
