/*
 * Keeps brushes, bitmaps and DCs in two handle tables and implements the calls that create,
 * select, describe and delete them. The tables own the records, while DCs and the stock slots hold
 * plain pointers into them. Every selection goes through select, which counts it on the object,
 * and DeleteObject relies on that count to refuse objects still in use. Drawing code asks
 * targetSurface where a DC's pixels are: in the selected bitmap for a memory DC, on the screen
 * otherwise.
 */
#include "platform/device/gdi/objects.h"

#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/device/screen.h"

namespace device::gdi {
namespace {

// Larger bitmaps are refused rather than allocated.
constexpr int MaxBitmapSide = 8192;

// Object handles count up from one base, DC handles from another, so that
// neither is mistaken for the other (TransparentImage takes either).
constexpr std::uintptr_t FirstObjectHandle = 0x100000;
// With handles 4 apart, object handles would reach this base only after 268173312 objects.
constexpr std::uintptr_t FirstDcHandle = 0x40000000;

// Owns its records through unique_ptr, so a record's address stays the same when the map grows and
// plain pointers hold until remove.
template <typename Record>
struct Table {
    std::uintptr_t next;
    std::unordered_map<std::uintptr_t, std::unique_ptr<Record>> records;

    Record* add(std::unique_ptr<Record> record)
    {
        Record* added = record.get();
        records.emplace(next, std::move(record));
        // The handle type differs between objects and DCs, so the cast takes it from the record's
        // own field.
        added->handle = reinterpret_cast<decltype(added->handle)>(next);
        // Numbers only go up, so a removed handle is not given out again until resetObjects starts
        // over: 0x100000 is followed by 0x100004.
        next += 4;
        return added;
    }
    Record* find(const void* handle) const
    {
        // Null needs no special case: no record has handle 0, so it is simply not found.
        auto found = records.find(reinterpret_cast<std::uintptr_t>(handle));
        return found == records.end() ? nullptr : found->second.get();
    }
    void remove(const void* handle) { records.erase(reinterpret_cast<std::uintptr_t>(handle)); }
};

// Every object and DC of the run, and the stock objects GetStockObject and
// new memory DCs share, made on first use.
struct Objects {
    Table<Object> objects{FirstObjectHandle, {}};
    Table<DeviceContext> dcs{FirstDcHandle, {}};
    std::array<Object*, 6> stockBrushes{};
    Object* stockBitmap = nullptr;
};

Objects& state()
{
    static Objects all;
    return all;
}

Table<Object>& objects() { return state().objects; }

Table<DeviceContext>& dcs() { return state().dcs; }

Object* adopt(std::unique_ptr<Object> object) { return objects().add(std::move(object)); }

Object* makeBrush(COLORREF colour, bool hollow, bool stock)
{
    auto brush = std::make_unique<Object>();
    brush->kind = ObjectKind::Brush;
    brush->stock = stock;
    // Keeps the three colour bytes and drops the top byte of the COLORREF.
    brush->brushColour = colour & 0x00FFFFFF;
    brush->hollowBrush = hollow;
    return adopt(std::move(brush));
}

// GetStockObject's brushes by index.
Object* stockBrush(int index)
{
    // Ordered by stock index from WHITE_BRUSH to NULL_BRUSH. The last colour is only a filler, as
    // that brush is hollow.
    static constexpr std::array<COLORREF, 6> colours = {RGB(255, 255, 255), RGB(192, 192, 192),
                                                        RGB(128, 128, 128), RGB(64, 64, 64),
                                                        RGB(0, 0, 0),       RGB(0, 0, 0)};
    auto& brushes = state().stockBrushes;
    // Checked before the cast to an unsigned slot; stock indices outside the brushes give null.
    if (index < 0 || index >= static_cast<int>(brushes.size())) return nullptr;
    auto slot = static_cast<std::size_t>(index);
    if (!brushes[slot]) brushes[slot] = makeBrush(colours[slot], index == NULL_BRUSH, true);
    return brushes[slot];
}

// The 1 x 1 monochrome bitmap every memory DC starts with.
Object* stockBitmap()
{
    // A reference to the slot in the shared state, so the assignment below is what keeps the
    // bitmap for later calls.
    Object*& bitmap = state().stockBitmap;
    if (!bitmap) {
        bitmap = createBitmap(1, 1, true, paletteFormat(1, nullptr, 0),
                              {{0, 0, 0}, {255, 255, 255}}, false);
        bitmap->stock = true;
    }
    return bitmap;
}

// Moves a DC's slot from one object to another and keeps both counts right. Selecting the object
// already there leaves its count unchanged, and a null object just releases the slot.
void select(Object*& slot, Object* object)
{
    if (slot) --slot->selections;
    slot = object;
    if (slot) ++slot->selections;
}

DWORD maskAt(const BITMAPINFO* info, int index)
{
    DWORD mask;
    // The masks lie where the colour table would start, one every 4 bytes, so index 2 is at byte
    // 8. Copying the bytes avoids reading RGBQUAD entries through a DWORD pointer.
    std::memcpy(&mask, reinterpret_cast<const std::uint8_t*>(info->bmiColors) + 4 * index,
                sizeof mask);
    return mask;
}

// The format a DIB header describes, or false when it is not one we draw.
bool dibFormat(const BITMAPINFO* info, PixelFormat& format, std::vector<Rgb>& palette)
{
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const bool bitfields = header.biCompression == BI_BITFIELDS;
    if (!bitfields && header.biCompression != BI_RGB) return false;
    switch (header.biBitCount) {
    case 16:
        format = bitfields ? directFormat(16, maskAt(info, 0), maskAt(info, 1), maskAt(info, 2))
                           : directFormat(16, 0x7C00, 0x03E0, 0x001F);
        return true;
    // Bit fields are refused for 24 bits; the format already written is not used, as the caller
    // stops on false.
    case 24: format = directFormat(24, 0xFF0000, 0x00FF00, 0x0000FF); return !bitfields;
    case 32:
        format = bitfields ? directFormat(32, maskAt(info, 0), maskAt(info, 1), maskAt(info, 2))
                           : directFormat(32, 0xFF0000, 0x00FF00, 0x0000FF);
        return true;
    case 1:
    case 8: {
        if (bitfields) return false;
        // The most colours the depth can index, 2 for 1 bit and 256 for 8 bits; a zero or larger
        // biClrUsed means this many.
        const DWORD limit = 1U << header.biBitCount;
        const DWORD entries =
            header.biClrUsed == 0 || header.biClrUsed > limit ? limit : header.biClrUsed;
        for (DWORD i = 0; i < entries; ++i) {
            const RGBQUAD& quad = info->bmiColors[i];
            palette.push_back({quad.rgbRed, quad.rgbGreen, quad.rgbBlue});
        }
        format = paletteFormat(header.biBitCount, nullptr, 0);
        return true;
    }
    default: return false;
    }
}

}  // namespace

// Rounds a row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3
// words, so 12 bytes.
int rowBytes(int width, int bitsPerPixel) { return ((width * bitsPerPixel + 31) / 32) * 4; }

// Pixels start at zero and the returned object belongs to the table. The size is not checked here,
// so callers must pass sides that are positive and within their limits.
Object* createBitmap(int width, int height, bool topDown, const PixelFormat& format,
                     const std::vector<Rgb>& palette, bool isDibSection)
{
    auto object = std::make_unique<Object>();
    object->kind = ObjectKind::Bitmap;
    Bitmap& bitmap = object->bitmap;
    const int stride = rowBytes(width, format.bitsPerPixel);
    bitmap.storage.assign(static_cast<std::size_t>(stride / 4) * static_cast<std::size_t>(height),
                          0);
    bitmap.palette = palette;
    bitmap.isDibSection = isDibSection;
    bitmap.surface.format = format;
    if (!palette.empty() || format.bitsPerPixel <= 8) {
        // Must follow the palette copy above. The format has to point at the bitmap's own palette,
        // since the caller's vector may be gone once this returns.
        bitmap.surface.format.palette = bitmap.palette.data();
        bitmap.surface.format.paletteSize = static_cast<int>(bitmap.palette.size());
    }
    auto* bytes = reinterpret_cast<std::uint8_t*>(bitmap.storage.data());
    bitmap.surface.width = width;
    bitmap.surface.height = height;
    bitmap.surface.pitch = topDown ? stride : -stride;
    // A bottom-up bitmap has its top row last in memory and walks backwards. With height 3 and
    // stride 12, row 0 is at byte 24, row 1 at 12 and row 2 at 0.
    bitmap.surface.row0 =
        topDown ? bytes : bytes + static_cast<std::ptrdiff_t>(height - 1) * stride;
    return adopt(std::move(object));
}

Object* findObject(HGDIOBJ handle) { return objects().find(handle); }

Object* findBitmap(HGDIOBJ handle)
{
    Object* object = findObject(handle);
    return object && object->kind == ObjectKind::Bitmap ? object : nullptr;
}

DeviceContext* findDc(HDC handle) { return dcs().find(handle); }

// Starts with black text on an opaque white background and a white brush. Only a memory DC gets a
// bitmap; the others keep a null one and the clip they were given.
HDC createDc(DcKind kind, POINT origin, std::vector<RECT> clip)
{
    auto dc = std::make_unique<DeviceContext>();
    dc->kind = kind;
    dc->textColour = RGB(0, 0, 0);
    dc->backgroundColour = RGB(255, 255, 255);
    dc->backgroundMode = OPAQUE;
    dc->origin = origin;
    dc->clip = std::move(clip);
    select(dc->brush, stockBrush(WHITE_BRUSH));
    if (kind == DcKind::Memory) {
        select(dc->bitmap, stockBitmap());
        // Replaces the clip passed in, because a memory DC may draw only within its bitmap, here
        // the 1 x 1 stock one.
        dc->clip = {{0, 0, 1, 1}};
    }
    return dcs().add(std::move(dc))->handle;
}

// The selections are released before the record goes. Otherwise their counts would stay raised and
// DeleteObject would keep refusing those objects. The pointer is dead afterwards.
void destroyDc(DeviceContext* dc)
{
    select(dc->bitmap, nullptr);
    select(dc->brush, nullptr);
    dcs().remove(dc->handle);
}

// Destroys every record, stock objects included, so all pointers and handles from before are
// invalid. Numbering restarts, and an old handle value may come to name a new object.
void resetObjects() { state() = Objects{}; }

Surface screenSurface()
{
    return {reinterpret_cast<std::uint8_t*>(&screen().pixels[0][0]), ScreenStride, ScreenWidth,
            ScreenHeight, screenFormat()};
}

Surface targetSurface(const DeviceContext& dc)
{
    // A memory DC has a bitmap from createDc until destroyDc, as SelectObject only swaps it, so no
    // null test is needed. The surface points at pixels the bitmap owns and must not outlive it.
    return dc.kind == DcKind::Memory ? dc.bitmap->bitmap.surface : screenSurface();
}

}  // namespace device::gdi

using namespace device::gdi;

HDC CreateCompatibleDC(HDC /*dc*/) { return createDc(DcKind::Memory, {0, 0}, {}); }

BOOL DeleteDC(HDC dc)
{
    DeviceContext* context = findDc(dc);
    if (!context) return FALSE;
    destroyDc(context);
    return TRUE;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    DeviceContext* context = findDc(dc);
    Object* record = findObject(object);
    if (!context || !record) return nullptr;
    Object* previous = nullptr;
    if (record->kind == ObjectKind::Brush) {
        previous = context->brush;
        select(context->brush, record);
        return previous ? previous->handle : nullptr;
    }
    // Whatever is not a brush is handled as a bitmap, and only a memory DC can take one.
    if (context->kind != DcKind::Memory) return nullptr;
    previous = context->bitmap;
    select(context->bitmap, record);
    const Surface& surface = record->bitmap.surface;
    // The clip follows the new bitmap's size; keeping the old one would let drawing run past a
    // smaller bitmap or cut off a larger one.
    context->clip = {{0, 0, surface.width, surface.height}};
    return previous ? previous->handle : nullptr;
}

BOOL DeleteObject(HGDIOBJ object)
{
    Object* record = findObject(object);
    if (!record || record->selections > 0) return FALSE;
    // Deleting a stock object reports success but keeps it, since the stock slots and new DCs go
    // on using its pointer.
    if (!record->stock) objects().remove(object);
    return TRUE;
}

HGDIOBJ GetStockObject(int index)
{
    const Object* brush = stockBrush(index);
    return brush ? brush->handle : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF colour) { return makeBrush(colour, false, false)->handle; }

int GetObjectW(HGDIOBJ object, int size, LPVOID out)
{
    Object* record = findBitmap(object);
    if (!record) return 0;
    // A null buffer asks for the size needed. Brushes and unknown handles have already returned 0.
    if (!out) return sizeof(BITMAP);
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    Bitmap& bitmap = record->bitmap;
    BITMAP description{};
    description.bmWidth = bitmap.surface.width;
    description.bmHeight = bitmap.surface.height;
    description.bmWidthBytes = rowBytes(bitmap.surface.width, bitmap.surface.format.bitsPerPixel);
    description.bmPlanes = 1;
    description.bmBitsPixel = static_cast<WORD>(bitmap.surface.format.bitsPerPixel);
    // Only DIB sections expose their pixels. This is the start of the storage, which for a
    // bottom-up bitmap is the bottom row, not row0.
    description.bmBits = bitmap.isDibSection ? bitmap.storage.data() : nullptr;
    std::memcpy(out, &description, sizeof description);
    return sizeof(BITMAP);
}

HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, UINT usage, void** bits,
                         HANDLE /*section*/, DWORD /*offset*/)
{
    // Cleared first so that each failing return below leaves a null pointer behind.
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS) return nullptr;
    const BITMAPINFOHEADER& header = info->bmiHeader;
    // The height limits apply to both signs, so negating a top-down height below cannot overflow.
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biWidth <= 0 || header.biHeight == 0 ||
        header.biWidth > MaxBitmapSide || header.biHeight > MaxBitmapSide ||
        header.biHeight < -MaxBitmapSide)
        return nullptr;
    const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    PixelFormat format{};
    std::vector<Rgb> palette;
    if (!dibFormat(info, format, palette)) return nullptr;
    Object* object =
        createBitmap(header.biWidth, height, header.biHeight < 0, format, palette, true);
    // The pixels belong to the bitmap object, so this pointer is good only until the bitmap is
    // deleted.
    if (bits) *bits = object->bitmap.storage.data();
    return object->handle;
}
