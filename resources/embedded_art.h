// The bitmaps, sounds and icons drawn at build time by tools/art and compiled
// in by tools/embed, which defines these arrays.
#pragma once

#include <cstddef>
#include <cstdint>

struct EmbeddedFile {
    std::uint16_t id;  // the resource id, from the file's name
    const unsigned char* data;
    std::size_t size;
};

// BMP file images 1000..1066, in id order.
extern const EmbeddedFile artBitmaps[];
extern const std::size_t artBitmapsCount;
// RIFF WAVE images 7000..7003.
extern const EmbeddedFile artWaves[];
extern const std::size_t artWavesCount;
// Icon group 101: its 16, 32 and 48 pixel BMP images back to back.
extern const EmbeddedFile artIcons[];
extern const std::size_t artIconsCount;
