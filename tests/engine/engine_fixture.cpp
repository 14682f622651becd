/*
 * Builds the engine state the tests share: an image bank with made-up pictures, a display, a 240
 * by 265 scene and the catalogue. The bank's pixels depend on the frame index, so a test can tell
 * from one pixel which frame was drawn. SetUp creates these parts in the order they need each
 * other, spawn and the template helpers add to them, and TearDown releases them together with the
 * templates the tests made.
 */
#include "tests/engine/engine_fixture.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace enginetest {

namespace {

template <typename Pixel>
Pixel* row(Pixel* pixels, DWORD stride, LONG y)
{
    using Byte = std::conditional_t<std::is_const_v<Pixel>, const BYTE, BYTE>;
    // Strides are in bytes, so the step to row y is made on a byte pointer.
    return reinterpret_cast<Pixel*>(reinterpret_cast<Byte*>(pixels) +
                                    static_cast<std::ptrdiff_t>(y) * stride);
}

void paintFrame(ImageFrame& frame, WORD index)
{
    const LONG width = frameWidth(frame);
    const LONG height = frameHeight(frame);
    for (LONG y = 0; y < height; ++y) {
        WORD* pixels = row(frame.pixels, frame.stride, y);
        for (LONG x = 0; x < width; ++x) {
            // The 42 gem frames have zero corners; the others are key colour round a 4 by 4 square
            // of ink.
            if (index < 42) {
                const bool corner = (x == 0 || x == width - 1) && (y == 0 || y == height - 1);
                pixels[x] = corner ? WORD{0} : gemBody(index);
            } else {
                const bool ink = x >= 2 && x < 6 && y >= 2 && y < 6;
                pixels[x] = ink ? glyphInk(index) : GlyphKey;
            }
        }
    }
}

}  // namespace

void buildTestBank(ImageBank& bank)
{
    bank.frames = new ImageFrame[BankFrames]();
    bank.capacity = BankFrames;
    bank.count = 0;
    // The order matters: a gem image is found at colour * 7 + step, so colour 3 at step 2 is frame
    // 23.
    for (int colour = 0; colour < 6; ++colour) {
        for (int step = 0; step < 7; ++step) {
            const auto size = static_cast<SHORT>(gemSize(step));
            appendBlankFrame(&bank, size, size);
        }
    }
    while (bank.count < StatusFrame) {
        appendBlankFrame(&bank, 8, 8);
    }
    appendBlankFrame(&bank, 240, 13);
    for (WORD index = 0; index < BankFrames; ++index) {
        paintFrame(bank.frames[index], index);
    }
}

WORD framePixel(const ImageFrame& frame, LONG x, LONG y)
{
    return row(static_cast<const WORD*>(frame.pixels), frame.stride, y)[x];
}

void EngineTest::SetUp()
{
    device::setHost(&host);
    buildTestBank(bank);
    openDisplay(&screenDisplay, nullptr, 0);
    createScene(&scene, &bank, &screenDisplay, 200, 0, 0, 29, 240, 265);
    // The catalogue's status line entry takes this frame, so it must be set before buildCatalogue.
    statusLineFrame = StatusFrame;
    buildCatalogue();
}

void EngineTest::TearDown()
{
    // The scene goes first, while its bank, display and templates still exist.
    destroyScene(&scene);
    releaseCatalogue();
    releaseImageBank(&bank);
    closeDisplay(&screenDisplay);
    for (OwnedTemplate* owned : templates) {
        destroyTemplate(owned->spriteTemplate);
        delete owned;
    }
}

WORD EngineTest::pixel(LONG x, LONG y) const
{
    return row(static_cast<const WORD*>(scene.pixels), scene.stride, y)[x];
}

Sprite* EngineTest::spawn(const SpriteTemplate* spriteTemplate, SHORT x, SHORT y)
{
    spawnSprite(slots, nextSlot, scene, spriteTemplate, 1, x, y);
    return slots[nextSlot++];
}

SpriteTemplate* EngineTest::stillTemplate(WORD frame, LONG colour)
{
    auto* owned = new OwnedTemplate{new SpriteTemplate, {}, {}, {}};
    templates.push_back(owned);
    return initTemplate(owned->spriteTemplate, frame, 1, nullptr, nullptr, nullptr, AnchorCentre,
                        colour);
}

SpriteTemplate* EngineTest::animatedTemplate(std::vector<WORD> frames, std::vector<BYTE> modes,
                                             std::vector<BYTE> jumps)
{
    // The vectors move into owned before their data is passed on, so the pointers stay valid until
    // TearDown deletes it.
    auto* owned = new OwnedTemplate{new SpriteTemplate, std::move(frames), std::move(modes),
                                    std::move(jumps)};
    templates.push_back(owned);
    return initTemplate(owned->spriteTemplate, 0, static_cast<BYTE>(owned->frames.size()),
                        owned->frames.data(), owned->modes.data(),
                        owned->jumps.empty() ? nullptr : owned->jumps.data(), AnchorCentre, 0);
}

bool EngineTest::inMainList(const Sprite* sprite) const
{
    // Compares pointers without reading the sprite, so it may be asked about one already freed.
    return std::find(scene.spriteList, scene.spriteList + scene.spriteCount, sprite) !=
           scene.spriteList + scene.spriteCount;
}

}  // namespace enginetest
