#include "engine/scene.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engine/catalogue.h"
#include "engine/display.h"
#include "engine/rows.h"
#include "platform/api/clock.h"
#include "platform/api/gdi.h"

Scene scene;
BYTE frameDelayMs = 33;

void resetEngineGlobals()
{
    scene = Scene{};
    frameDelayMs = 33;
    std::memset(boardGemModes, 0, sizeof boardGemModes);
    std::memset(launcherGemModes, 0, sizeof launcherGemModes);
    std::memset(launcherGemJumps, 0, sizeof launcherGemJumps);
    catalogue = nullptr;
    statusLineFrame = 0;
}

namespace {

// A visible sprite that moved, shows another frame or was marked dirty since
// it was last drawn.
bool isChanged(const Sprite& sprite)
{
    const bool moved = sprite.x != sprite.prevX || sprite.y != sprite.prevY;
    const bool newFrame = sprite.framePos != sprite.prevFramePos;
    return sprite.visible != 0 && (moved || newFrame || sprite.dirty != 0);
}

bool isEmpty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

RECT intersection(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

void grow(RECT& rect, const RECT& cover)
{
    rect.left = std::min(rect.left, cover.left);
    rect.top = std::min(rect.top, cover.top);
    rect.right = std::max(rect.right, cover.right);
    rect.bottom = std::max(rect.bottom, cover.bottom);
}

// The dirty rectangle as far as it lies inside the back buffer; whatever a
// caller stored in dirtyRect, no pixel outside the buffer is touched.
RECT dirtyInScene(const Scene& target)
{
    return intersection(target.dirtyRect, RECT{0, 0, target.width, target.height});
}

// Pixel (x, y) of rows `stride` bytes apart.
template <typename Pixel>
Pixel* pixelAt(Pixel* pixels, std::ptrdiff_t stride, LONG x, LONG y)
{
    using Byte = std::conditional_t<std::is_const_v<Pixel>, const BYTE, BYTE>;
    return reinterpret_cast<Pixel*>(reinterpret_cast<Byte*>(pixels) + y * stride) + x;
}

bool overlaps(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Takes entry `place` out of the main list; the last entry moves into it.
void takeOut(Scene& target, WORD place)
{
    --target.spriteCount;
    target.spriteList[place] = target.spriteList[target.spriteCount];
    target.shownBounds[place] = target.shownBounds[target.spriteCount];
    target.spriteList[target.spriteCount] = nullptr;
}

// Puts a drawn sprite back in the main list, noting where it is shown.
void putBack(Scene& target, Sprite* sprite, const RECT& shown)
{
    const WORD place = target.spriteCount;
    addSprite(&target, sprite, target.spriteList, &target.spriteCount);
    if (target.spriteCount > place) {
        target.shownBounds[place] = shown;
    }
}

// Walks the main list and moves every sprite that `take(sprite, place)`
// picks to the redraw list, examining a place again after its entry was
// taken out.
template <typename Predicate>
void collectWhere(Scene& target, Predicate take)
{
    WORD place = 0;
    while (place < target.spriteCount) {
        Sprite* sprite = target.spriteList[place];
        if (take(*sprite, place)) {
            addSprite(&target, sprite, target.redrawList, &target.redrawCount);
            takeOut(target, place);
        } else {
            ++place;
        }
    }
}

// The step of the sprite's mode list after it was drawn; false when the
// sprite is to be freed.
bool carryOutMode(Sprite* sprite)
{
    switch (sprite->mode) {
    case ModeAdvance:
        if (sprite->held == 0) {
            const bool last = sprite->framePos + 1 >= sprite->frameCount;
            setFrame(sprite, last ? WORD{0} : static_cast<WORD>(sprite->framePos + 1));
        }
        return true;
    case ModeHold: sprite->held = 1; return true;
    case ModeDestroy: return false;
    case ModeJump: setFrame(sprite, sprite->jumpTo); return true;
    case ModeJumpHold: setFrameHeld(sprite, sprite->jumpTo); return true;
    case ModeHide: sprite->visible = 0; return true;
    default: return true;
    }
}

// What drawing a sprite leaves: it shows what it is now, and it takes the
// next step of its mode list. False when the sprite is to be freed.
bool finishDrawing(Sprite* sprite)
{
    sprite->prevX = sprite->x;
    sprite->prevY = sprite->y;
    sprite->prevFramePos = sprite->framePos;
    sprite->dirty = 0;
    return carryOutMode(sprite);
}

// Takes entry `place` out of the step list; the last entry moves into it.
void dropStep(Scene& target, WORD place)
{
    target.stepList[place]->stepping = 0;
    --target.stepCount;
    target.stepList[place] = target.stepList[target.stepCount];
    target.stepList[target.stepCount] = nullptr;
}

// Frees a sprite that is in neither of the scene's two lists.
void freeSprite(Scene& target, Sprite* sprite)
{
    if (sprite->stepping != 0) {
        Sprite** const end = target.stepList + target.stepCount;
        dropStep(target, static_cast<WORD>(std::find(target.stepList, end, sprite) - target.stepList));
    }
    delete sprite;
}

// `frames` frames of an undrawn scene with no other change between them:
// what redrawing them would leave of the changed sprites. An undrawn
// sprite steps by itself, so each takes all its steps at once. The
// unchanged ones a drawn frame redraws as well end as they were: their last
// step left them where they are. Every changed sprite is on the step list;
// one found unchanged leaves it until it changes again.
void stepUndrawn(Scene& target, int frames)
{
    WORD place = 0;
    while (place < target.stepCount) {
        Sprite* sprite = target.stepList[place];
        bool kept = true;
        for (int frame = 0; frame < frames && kept && isChanged(*sprite); ++frame) {
            kept = finishDrawing(sprite);
        }
        if (!kept || !isChanged(*sprite)) {
            dropStep(target, place);
        } else {
            ++place;
        }
        if (!kept) {
            removeSprite(&target, sprite);
        }
    }
}

// One comparison per pixel; the store is unconditional so that the loop
// vectorises into compare-and-blend.
void drawKeyedRow(WORD* destination, const WORD* source, LONG count, WORD key)
{
    for (LONG i = 0; i < count; ++i) {
        const WORD pixel = source[i];
        destination[i] = pixel == key ? destination[i] : pixel;
    }
}

// collectOverlapping after collectChanged: the sprites left in the main
// list are unchanged and show what they last drew, so their shown bounds are
// tested first and only the sprites that touch the rectangle are looked at.
void collectUnchangedOverlapping(Scene& target)
{
    const RECT dirty = target.dirtyRect;
    const RECT* const shown = target.shownBounds;
    collectWhere(target, [dirty, shown](const Sprite& sprite, WORD place) {
        return overlaps(shown[place], dirty) && sprite.visible != 0;
    });
}

}  // namespace

Scene* createScene(Scene* target, ImageBank* bank, Display* display, WORD capacity, WORD background,
                   SHORT originX, SHORT originY, SHORT width, SHORT height)
{
    *target = Scene{};
    target->bank = bank;
    target->display = display;
    target->spriteList = new Sprite*[capacity]();
    target->redrawList = new Sprite*[capacity]();
    target->shownBounds = new RECT[capacity]();
    target->stepList = new Sprite*[capacity]();
    target->capacity = capacity;
    target->background = background;
    target->info = describeBitmap(width, height);
    void* bits = nullptr;
    target->bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(target->info),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    target->pixels = static_cast<WORD*>(bits);
    target->stride = rowStride(width);
    target->originX = originX;
    target->originY = originY;
    target->width = width;
    target->height = height;
    target->drawn = 1;
    return target;
}

void undrawScene(Scene* target)
{
    target->drawn = 0;
    std::for_each(target->spriteList, target->spriteList + target->spriteCount, noteSpriteChange);
}

void noteSpriteChange(Sprite* sprite)
{
    Scene* const owner = sprite->scene;
    if (owner == nullptr || owner->drawn != 0 || sprite->stepping != 0 ||
        owner->stepCount >= owner->capacity) {
        return;
    }
    owner->stepList[owner->stepCount] = sprite;
    ++owner->stepCount;
    sprite->stepping = 1;
}

void destroyScene(Scene* target)
{
    DeleteObject(target->bitmap);
    delete target->info;
    while (target->spriteCount > 0) {
        removeSprite(target, target->spriteList[0]);
    }
    delete[] target->spriteList;
    delete[] target->redrawList;
    delete[] target->shownBounds;
    delete[] target->stepList;
    *target = Scene{};
}

void addSprite(Scene* target, Sprite* sprite, Sprite** list, WORD* count)
{
    if (*count >= target->capacity) {
        return;
    }
    list[*count] = sprite;
    ++*count;
    if (list == target->spriteList) {
        target->shownBounds[*count - 1] = RECT{0, 0, 0, 0};
        sprite->scene = target;
        noteSpriteChange(sprite);
    }
}

void removeSprite(Scene* target, Sprite* sprite)
{
    Sprite** const end = target->spriteList + target->spriteCount;
    Sprite** const found = std::find(target->spriteList, end, sprite);
    if (found == end) {
        return;
    }
    takeOut(*target, static_cast<WORD>(found - target->spriteList));
    freeSprite(*target, sprite);
}

void frameStep(Scene* target)
{
    if (target->drawn == 0) {
        stepUndrawn(*target, 1);
        return;
    }
    collectChanged(target);
    if (target->redrawCount == 0) {
        return;
    }
    collectUnchangedOverlapping(*target);
    redrawDirty(target);
}

void collectChanged(Scene* target)
{
    RECT& dirty = target->dirtyRect;
    dirty = RECT{0, 0, 0, 0};
    bool first = true;
    const ImageBank& bank = *target->bank;
    collectWhere(*target, [&](const Sprite& sprite, WORD /*place*/) {
        if (!isChanged(sprite)) {
            return false;
        }
        RECT cover = previousBounds(sprite, bank);
        grow(cover, currentBounds(sprite, bank));
        if (first) {
            dirty = cover;
            first = false;
        } else {
            grow(dirty, cover);
        }
        return true;
    });
    dirty.left = std::max<LONG>(dirty.left, 0);
    dirty.top = std::max<LONG>(dirty.top, 0);
    dirty.right = std::min<LONG>(dirty.right, target->width);
    dirty.bottom = std::min<LONG>(dirty.bottom, target->height);
}

void collectOverlapping(Scene* target)
{
    // Redrawn, an unchanged sprite ends as it was: an undrawn scene, whose
    // frames cannot be measured, takes every visible one.
    if (target->drawn == 0) {
        collectWhere(*target, [](const Sprite& sprite, WORD /*place*/) { return sprite.visible != 0; });
        return;
    }
    const ImageBank& bank = *target->bank;
    const RECT dirty = target->dirtyRect;
    collectWhere(*target, [&](const Sprite& sprite, WORD /*place*/) {
        return sprite.visible != 0 && overlaps(currentBounds(sprite, bank), dirty);
    });
}

void redrawDirty(Scene* target)
{
    if (target->drawn != 0) {
        fillDirty(target);
    }
    const WORD drawn = target->redrawCount;
    WORD place = 0;
    while (place < target->redrawCount) {
        Sprite* sprite = target->redrawList[place];
        RECT shown{};
        if (target->drawn != 0) {
            drawSprite(target, *sprite);
            shown = currentBounds(*sprite, *target->bank);
        }
        if (finishDrawing(sprite)) {
            putBack(*target, sprite, shown);
            ++place;
        } else {
            freeSprite(*target, sprite);
            --target->redrawCount;
            target->redrawList[place] = target->redrawList[target->redrawCount];
        }
    }
    std::fill_n(target->redrawList, drawn, nullptr);
    target->redrawCount = 0;
    if (target->drawn != 0) {
        presentDirty(target);
    }
}

void fillDirty(Scene* target)
{
    const RECT area = dirtyInScene(*target);
    if (isEmpty(area)) {
        return;
    }
    const auto width = static_cast<std::size_t>(area.right - area.left);
    rows::fill(
        {reinterpret_cast<BYTE*>(pixelAt(target->pixels, target->stride, area.left, area.top)),
         static_cast<std::ptrdiff_t>(target->stride), nullptr, 0, width * sizeof(WORD),
         area.bottom - area.top},
        static_cast<WORD>(target->background));
}

void drawSprite(Scene* target, const Sprite& sprite)
{
    const ImageFrame& frame = target->bank->frames[sprite.frames[sprite.framePos]];
    const RECT bounds =
        anchoredBounds(sprite.anchor, sprite.x, sprite.y, frameWidth(frame), frameHeight(frame));
    const RECT area = intersection(bounds, dirtyInScene(*target));
    if (isEmpty(area)) {
        return;
    }
    const LONG width = area.right - area.left;
    const WORD* source = pixelAt(static_cast<const WORD*>(frame.pixels), frame.stride,
                                 area.left - bounds.left, area.top - bounds.top);
    WORD* destination = pixelAt(target->pixels, target->stride, area.left, area.top);
    const LONG height = area.bottom - area.top;
    if (sprite.colour < 0) {
        const WORD key = frame.pixels[0];
        for (LONG row = 0; row < height; ++row) {
            drawKeyedRow(destination, source, width, key);
            source = pixelAt(source, frame.stride, 0, 1);
            destination = pixelAt(destination, target->stride, 0, 1);
        }
    } else {
        rows::copy(
            {reinterpret_cast<BYTE*>(destination), static_cast<std::ptrdiff_t>(target->stride),
             reinterpret_cast<const BYTE*>(source), static_cast<std::ptrdiff_t>(frame.stride),
             static_cast<std::size_t>(width) * sizeof(WORD), height});
    }
}

void runFrames(BYTE count, BYTE extraFrame)
{
    const int frames = count + (extraFrame != 0 ? 1 : 0);
    // Nothing but the sleeps runs between the frames: an undrawn scene
    // steps them all at once.
    if (scene.drawn == 0) {
        stepUndrawn(scene, frames);
    }
    for (int i = 0; i < frames; ++i) {
        if (scene.drawn != 0) {
            frameStep(&scene);
        }
        Sleep(frameDelayMs);
    }
}
