// Image frames: every picture a sprite can show, as 16-bit DIB sections in
// the back buffer's own pixel format, so that drawing is a plain copy.
#pragma once

#include "platform/api/gdi.h"
#include "platform/api/types.h"

// The bitmap description of a frame and of the scene's back buffer: the
// 40-byte header followed by the red, green and blue masks. Rows are stored
// top-down (negative height); green has five bits, 6 to 10.
struct BitmapDescription {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};
static_assert(sizeof(BitmapDescription) == 52, "the description is 52 bytes");

constexpr DWORD RedMask = 0xF800;
constexpr DWORD GreenMask = 0x07C0;
constexpr DWORD BlueMask = 0x001F;

struct ImageFrame {
    HBITMAP bitmap;           // the DIB section, for GDI drawing and blits
    BitmapDescription* info;  // owned; its width and height give the frame's size
    WORD* pixels;             // pixel rows, top row first
    DWORD stride;             // bytes per row, a multiple of four
};

struct ImageBank {
    ImageFrame* frames;  // `capacity` records; 0 .. count - 1 are in use
    WORD capacity;
    WORD count;
};

// Bytes of a 16-bit row of `width` pixels, rounded up to a multiple of four.
constexpr DWORD rowStride(LONG width) { return static_cast<DWORD>(((16 * width + 31) >> 3) & ~3); }

// A fresh description of a width x height frame (new; the caller owns it).
BitmapDescription* describeBitmap(LONG width, LONG height);

inline LONG frameWidth(const ImageFrame& frame) { return frame.info->header.biWidth; }
inline LONG frameHeight(const ImageFrame& frame) { return -frame.info->header.biHeight; }

// Frames 0 .. count - 1 from bitmap resources firstId .. firstId + count - 1
// of the module, converted to the frame format. Room for `capacity` frames.
ImageBank* loadImageBank(ImageBank* bank, WORD capacity, WORD firstId, WORD count,
                         HINSTANCE instance);
// A new frame of the given size with undefined pixels; returns its index.
// The caller has reserved the place: the capacity is not checked.
WORD appendBlankFrame(ImageBank* bank, SHORT width, SHORT height);
// Frees every frame in use and the frames array.
void releaseImageBank(ImageBank* bank);
