// GDI objects (bitmaps, brushes) and device contexts as the device keeps
// them. Handles are numbers looked up in tables, never reused in a run, so
// a stale or foreign handle is refused instead of followed.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/api/gdi.h"
#include "platform/device/gdi/pixel_format.h"

namespace device::gdi {

enum class ObjectKind : std::uint8_t { Bitmap, Brush };

struct Bitmap {
    Surface surface;
    std::vector<std::uint32_t> storage;  // the pixel rows, 4-byte aligned
    std::vector<Rgb> palette;
    bool isDibSection;
};

struct Object {
    HGDIOBJ handle;
    ObjectKind kind;
    bool stock;
    int selections;  // device contexts holding it; a selected object is not deleted
    Bitmap bitmap;
    COLORREF brushColour;
    bool hollowBrush;
};

enum class DcKind : std::uint8_t { Memory, Window, Screen };

struct DeviceContext {
    HDC handle;
    DcKind kind;
    Object* bitmap;  // memory DCs: the selected bitmap
    Object* brush;
    COLORREF textColour;
    COLORREF backgroundColour;
    int backgroundMode;
    POINT origin;            // logical (0, 0) on the surface
    std::vector<RECT> clip;  // drawable parts, surface coordinates
};

Object* findObject(HGDIOBJ handle);
Object* findBitmap(HGDIOBJ handle);
DeviceContext* findDc(HDC handle);

// A new bitmap object of the given layout with zeroed pixels; rows are
// padded to four bytes.
Object* createBitmap(int width, int height, bool topDown, const PixelFormat& format,
                     const std::vector<Rgb>& palette, bool isDibSection);

// Row bytes of a bitmap row: the bits rounded up to a multiple of 32.
int rowBytes(int width, int bitsPerPixel);

// Window and screen DCs share the machinery of memory DCs.
HDC createDc(DcKind kind, POINT origin, std::vector<RECT> clip);
void destroyDc(DeviceContext* dc);

// The surface a DC draws on: its bitmap's, or the screen's.
Surface targetSurface(const DeviceContext& dc);
Surface screenSurface();

// Frees every object and DC: the tables start again as at program start.
void resetObjects();

}  // namespace device::gdi
