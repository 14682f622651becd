/*
 * Builds templates, makes sprites from them and changes what a sprite shows. Each sprite starts as
 * a struct copy that shares its template's frame, mode and jump lists, so the template must
 * outlive it. Moving, showing, restyling and changing frame write the sprite's fields first and
 * then call noteSpriteChange; hiding only clears a flag.
 */
#include "engine/sprite.h"

#include "engine/scene.h"

namespace {

// Refuses a position past the list before touching anything, so held stays as it was too. mode and
// jumpTo are cached from the lists here, which keeps them in step with framePos.
void goToPosition(Sprite* sprite, WORD pos, BYTE held)
{
    if (pos >= sprite->frameCount) {
        return;
    }
    sprite->framePos = pos;
    if (sprite->modes != nullptr) {
        sprite->mode = sprite->modes[pos];
    }
    if (sprite->jumps != nullptr) {
        sprite->jumpTo = sprite->jumps[pos];
    }
    sprite->held = held;
    noteSpriteChange(sprite);
}

RECT frameBounds(const Sprite& sprite, const ImageBank& bank, WORD pos, SHORT x, SHORT y)
{
    const ImageFrame& frame = bank.frames[sprite.frames[pos]];
    return anchoredBounds(sprite.anchor, x, y, frameWidth(frame), frameHeight(frame));
}

}  // namespace

SpriteTemplate* initTemplate(SpriteTemplate* spriteTemplate, WORD firstFrame, BYTE frameCount,
                             const WORD* frames, const BYTE* modes, const BYTE* jumps, BYTE anchor,
                             LONG colour)
{
    *spriteTemplate = SpriteTemplate{};
    spriteTemplate->anchor = anchor;
    spriteTemplate->colour = colour;
    spriteTemplate->frameCount = frameCount;
    if (frames != nullptr) {
        spriteTemplate->frames = frames;
        spriteTemplate->x = TemplateBorrowsFrames;
    } else {
        auto* generated = new WORD[frameCount];
        // With firstFrame 20 and frameCount 3 the list is 20, 21, 22.
        for (BYTE i = 0; i < frameCount; ++i) {
            generated[i] = static_cast<WORD>(firstFrame + i);
        }
        spriteTemplate->frames = generated;
        spriteTemplate->x = TemplateOwnsFrames;
    }
    spriteTemplate->modes = modes;
    spriteTemplate->mode = modes != nullptr ? modes[0] : BYTE{ModeHold};
    spriteTemplate->jumps = jumps;
    spriteTemplate->jumpTo = jumps != nullptr ? jumps[0] : BYTE{0};
    return spriteTemplate;
}

// Takes templates only: in a sprite x is a coordinate, and one standing at x = -1 would pass for
// the owner of a list it merely borrows.
void destroyTemplate(SpriteTemplate* spriteTemplate)
{
    if (spriteTemplate->x == TemplateOwnsFrames) {
        delete[] spriteTemplate->frames;
    }
    delete spriteTemplate;
}

Sprite* initSprite(Sprite* sprite, const SpriteTemplate* spriteTemplate, BYTE visible, SHORT x,
                   SHORT y)
{
    *sprite = *spriteTemplate;
    // Overwrites the ownership mark copied from the template's x. The previous position starts
    // equal to the current one, so previousBounds has a valid place to work from before the first
    // drawing.
    sprite->x = sprite->prevX = x;
    sprite->y = sprite->prevY = y;
    sprite->prevFramePos = sprite->framePos;
    sprite->source = spriteTemplate;
    sprite->visible = visible;
    sprite->dirty = 1;
    sprite->scene = nullptr;
    sprite->stepping = 0;
    return sprite;
}

void spawnSprite(Sprite** slots, WORD slot, Scene& target, const SpriteTemplate* spriteTemplate,
                 BYTE visible, SHORT x, SHORT y)
{
    Sprite* sprite = initSprite(new Sprite, spriteTemplate, visible, x, y);
    slots[slot] = sprite;
    addSprite(&target, sprite, target.spriteList, &target.spriteCount);
}

void moveSprite(Sprite* sprite, SHORT x, SHORT y)
{
    sprite->x = x;
    sprite->y = y;
    noteSpriteChange(sprite);
}

void showSprite(Sprite* sprite)
{
    sprite->dirty = 1;
    sprite->visible = 1;
    noteSpriteChange(sprite);
}

void hideSprite(Sprite* sprite) { sprite->visible = 0; }

// Swaps the images but keeps frameCount, framePos and modes, so look's frame list needs at least
// as many entries as the sprite's frameCount.
void restyleSprite(Sprite* sprite, const SpriteTemplate* look)
{
    sprite->colour = look->colour;
    sprite->frames = look->frames;
    sprite->dirty = 1;
    noteSpriteChange(sprite);
}

void setFrame(Sprite* sprite, WORD pos) { goToPosition(sprite, pos, 0); }

void setFrameHeld(Sprite* sprite, WORD pos) { goToPosition(sprite, pos, 1); }

RECT currentBounds(const Sprite& sprite, const ImageBank& bank)
{
    return frameBounds(sprite, bank, sprite.framePos, sprite.x, sprite.y);
}

RECT previousBounds(const Sprite& sprite, const ImageBank& bank)
{
    return frameBounds(sprite, bank, sprite.prevFramePos, sprite.prevX, sprite.prevY);
}
