/*
 * Fills rectangles and copies pixels between surfaces for the drawing calls that take a DC. The
 * entry points resolve their handles and then use either copyArea, for pixels from a source, or
 * fillArea, for a single colour. Both pass a logical rectangle to drawClipped, which adds the DC's
 * origin and calls back for each part inside the clip. Source points, by contrast, must already be
 * in surface coordinates when they reach copyArea. Copies are one to one, without scaling.
 */
#include <cstring>
#include <vector>

#include "platform/api/gdi.h"
#include "platform/device/gdi/clip.h"
#include "platform/device/gdi/objects.h"

using namespace device::gdi;

namespace {

// A copy of the rectangle's rows, for copies within one surface.
struct Snapshot {
    std::vector<std::uint32_t> storage;
    // Points into storage, so it is valid only as long as the vector's buffer. Moving a Snapshot
    // keeps that buffer; a copied one would still point at the first one's pixels.
    Surface surface;
};

Snapshot snapshot(const Surface& source, const RECT& area)
{
    Snapshot copy;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    const int stride = rowBytes(width, source.format.bitsPerPixel);
    // The stride is a multiple of 4, so stride / 4 words hold one row exactly.
    copy.storage.assign(static_cast<std::size_t>(stride / 4) * static_cast<std::size_t>(height), 0);
    copy.surface = {reinterpret_cast<std::uint8_t*>(copy.storage.data()), stride, width, height,
                    source.format};
    for (int y = 0; y < height; ++y)
        copyRow(source, area.left, area.top + y, copy.surface, 0, y, width, noKey());
    return copy;
}

// Copies source pixels to the DC's logical rectangle; `sourceAt` is the
// source surface point that lands on the rectangle's top-left corner.
void copyArea(const DeviceContext& destination, RECT logical, const Surface& source, POINT sourceAt,
              const ColourKey& key)
{
    // Keep to the pixels the source has.
    const LONG dx = logical.left - sourceAt.x;
    const LONG dy = logical.top - sourceAt.y;
    // The source's extent in logical coordinates. If logical column 10 shows source column 3, dx
    // is 7, and a source 20 wide covers columns 7 to 27, the end excluded.
    const RECT sourceBounds = {dx, dy, dx + source.width, dy + source.height};
    if (!IntersectRect(&logical, &logical, &sourceBounds)) return;

    const Surface target = targetSurface(destination);
    // Parts arrive in surface coordinates, so the origin is taken off along with dx. With dx 7 and
    // origin 100, surface column 110 maps to source column 3.
    const LONG toSourceX = -(dx + destination.origin.x);
    const LONG toSourceY = -(dy + destination.origin.y);
    drawClipped(destination, logical, [&](const RECT& part) {
        RECT from = part;
        OffsetRect(&from, toSourceX, toSourceY);
        const int width = part.right - part.left;
        // An equal row0 means both sides are the same pixels. Copying directly could overwrite
        // rows of an overlapping area before they are read, so the part is read in full first.
        if (source.row0 == target.row0) {
            const Snapshot copy = snapshot(source, from);
            for (int y = 0; y < copy.surface.height; ++y)
                copyRow(copy.surface, 0, y, target, part.left, part.top + y, width, key);
            return;
        }
        for (int y = 0; y < part.bottom - part.top; ++y)
            copyRow(source, from.left, from.top + y, target, part.left, part.top + y, width, key);
    });
}

void fillArea(const DeviceContext& dc, const RECT& logical, COLORREF colour)
{
    const Surface target = targetSurface(dc);
    // Encoded once for the target's format, then reused for every row.
    const PixelValue value = encode(target.format, rgbOf(colour));
    drawClipped(dc, logical, [&](const RECT& part) {
        for (int y = part.top; y < part.bottom; ++y)
            fillRow(target, part.left, y, part.right - part.left, value);
    });
}

// The fills a raster operation stands for; false for operations that need
// a source.
bool fillColour(const DeviceContext& dc, DWORD rop, COLORREF& colour, bool& nothing)
{
    nothing = false;
    switch (rop) {
    case BLACKNESS: colour = RGB(0, 0, 0); return true;
    case WHITENESS: colour = RGB(255, 255, 255); return true;
    case PATCOPY:
        colour = dc.brush->brushColour;
        // A hollow brush still carries a colour, so this flag is what stops PATCOPY from painting
        // it while the call succeeds.
        nothing = dc.brush->hollowBrush;
        return true;
    default: return false;
    }
}

bool fill(const DeviceContext& dc, int x, int y, int width, int height, DWORD rop)
{
    COLORREF colour = 0;
    bool nothing = false;
    if (!fillColour(dc, rop, colour, nothing)) return false;
    if (!nothing) fillArea(dc, {x, y, x + width, y + height}, colour);
    return true;
}

}  // namespace

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
            int sourceY, DWORD rop)
{
    const DeviceContext* to = findDc(destination);
    if (!to) return FALSE;
    // Other operations never look at the source handle, so it may be null for them; those
    // fillColour does not know return FALSE.
    if (rop != SRCCOPY) return fill(*to, x, y, width, height, rop) ? TRUE : FALSE;
    const DeviceContext* from = findDc(source);
    if (!from) return FALSE;
    // The source point gets its DC's origin here, while the destination stays logical because
    // drawClipped adds its origin.
    copyArea(*to, {x, y, x + width, y + height}, targetSurface(*from),
             {sourceX + from->origin.x, sourceY + from->origin.y}, noKey());
    return TRUE;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    const DeviceContext* context = findDc(dc);
    return context && fill(*context, x, y, width, height, rop) ? TRUE : FALSE;
}

BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HGDIOBJ source,
                      int sourceX, int sourceY, int sourceWidth, int sourceHeight,
                      COLORREF transparent)
{
    const DeviceContext* to = findDc(destination);
    // Differing sizes would need scaling, so they are refused before anything is drawn.
    if (!to || width != sourceWidth || height != sourceHeight) return FALSE;
    Surface from{};
    POINT at{sourceX, sourceY};
    // The source may be a bitmap or a DC. A bitmap has no origin, so only the DC branch shifts the
    // point.
    if (const Object* bitmap = findBitmap(source)) {
        from = bitmap->bitmap.surface;
    } else if (const DeviceContext* dc = findDc(reinterpret_cast<HDC>(source))) {
        from = targetSurface(*dc);
        at = {sourceX + dc->origin.x, sourceY + dc->origin.y};
    } else {
        return FALSE;
    }
    // The key is made in the source's format, because it picks out source pixels to leave undrawn.
    const ColourKey key =
        transparent == CLR_NONE_TRANSPARENT ? noKey() : colourKey(from.format, transparent);
    copyArea(*to, {x, y, x + width, y + height}, from, at, key);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    const DeviceContext* context = findDc(dc);
    const Object* record = findObject(brush);
    if (!context || !rect || !record || record->kind != ObjectKind::Brush) return 0;
    // A hollow brush draws nothing but still counts as success.
    if (!record->hollowBrush) fillArea(*context, *rect, record->brushColour);
    return 1;
}
