/*
 * Turns bitmap resources into top-down 16-bit DIB sections whose rows can be copied directly.
 * Loading goes through two memory DCs: one holds the resource's bitmap, the other the new section,
 * and a blit between them converts the pixels. Blank frames take the same creation path without
 * the blit. Each frame in use owns its section and its description, and the bank's count tells
 * release how many records to free.
 */
#include "engine/image_bank.h"

#include <algorithm>

#include "platform/api/resources.h"

namespace {

constexpr LONG PixelsPerMetre = 2816;

// The masks lie directly behind the header, where GDI looks for them when biCompression is
// BI_BITFIELDS.
const BITMAPINFO* asBitmapInfo(const BitmapDescription* description)
{
    return reinterpret_cast<const BITMAPINFO*>(description);
}

// Creates the frame's DIB section in `dc` from a fresh description.
void createFrame(ImageFrame& frame, HDC dc, LONG width, LONG height)
{
    frame.info = describeBitmap(width, height);
    frame.stride = rowStride(width);
    void* bits = nullptr;
    frame.bitmap =
        CreateDIBSection(dc, asBitmapInfo(frame.info), DIB_RGB_COLORS, &bits, nullptr, 0);
    frame.pixels = static_cast<WORD*>(bits);
}

// Loads one bitmap resource into `frame`, converting it with a SRCCOPY blit.
void loadFrame(ImageFrame& frame, HDC source, HDC destination, WORD resourceId, HINSTANCE instance)
{
    HBITMAP loaded = LoadBitmapW(instance, MAKEINTRESOURCEW(resourceId));
    HGDIOBJ sourceBefore = SelectObject(source, loaded);
    BITMAP size = {};
    GetObjectW(loaded, sizeof size, &size);
    createFrame(frame, destination, size.bmWidth, size.bmHeight);
    HGDIOBJ destinationBefore = SelectObject(destination, frame.bitmap);
    BitBlt(destination, 0, 0, size.bmWidth, size.bmHeight, source, 0, 0, SRCCOPY);
    // Both bitmaps leave their DCs before the loaded one is deleted: GDI does not delete a bitmap
    // that is still selected.
    SelectObject(destination, destinationBefore);
    SelectObject(source, sourceBefore);
    DeleteObject(loaded);
}

}  // namespace

BitmapDescription* describeBitmap(LONG width, LONG height)
{
    auto* description = new BitmapDescription();
    BITMAPINFOHEADER& header = description->header;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 16;
    header.biCompression = BI_BITFIELDS;
    // For 15 x 15 pixels a row is 30 bytes, padded to 32, so the image takes 480.
    header.biSizeImage = rowStride(width) * static_cast<DWORD>(height);
    header.biXPelsPerMeter = PixelsPerMetre;
    header.biYPelsPerMeter = PixelsPerMetre;
    description->masks[0] = RedMask;
    description->masks[1] = GreenMask;
    description->masks[2] = BlueMask;
    return description;
}

ImageBank* loadImageBank(ImageBank* bank, WORD capacity, WORD firstId, WORD count,
                         HINSTANCE instance)
{
    bank->capacity = capacity;
    bank->count = 0;
    bank->frames = new ImageFrame[capacity]();
    // Resources beyond the capacity are left out, so the loop stays within the array.
    const WORD loaded = std::min(count, capacity);
    HDC source = CreateCompatibleDC(nullptr);
    HDC destination = CreateCompatibleDC(nullptr);
    for (WORD i = 0; i < loaded; ++i) {
        loadFrame(bank->frames[i], source, destination, static_cast<WORD>(firstId + i), instance);
    }
    DeleteDC(source);
    DeleteDC(destination);
    bank->count = loaded;
    return bank;
}

WORD appendBlankFrame(ImageBank* bank, SHORT width, SHORT height)
{
    HDC dc = CreateCompatibleDC(nullptr);
    createFrame(bank->frames[bank->count], dc, width, height);
    DeleteDC(dc);
    return bank->count++;
}

void releaseImageBank(ImageBank* bank)
{
    for (WORD i = 0; i < bank->count; ++i) {
        // The section's pixel memory goes with the bitmap, so `pixels` needs no free of its own.
        DeleteObject(bank->frames[i].bitmap);
        delete bank->frames[i].info;
    }
    delete[] bank->frames;
    *bank = ImageBank{};
}
