// Sprite templates and sprites: one record layout. A sprite starts as a copy
// of its template and animates by the template's per-position mode list,
// one step each time the scene redraws it.
#pragma once

#include "engine/image_bank.h"
#include "platform/api/types.h"

struct Scene;

// Which point of the image a sprite's position names. Halves round toward zero.
enum Anchor : BYTE {
    AnchorCentre = 0,
    AnchorTopLeft = 1,
    AnchorTopRight = 2,
    AnchorBottomLeft = 3,
    AnchorBottomRight = 4,
};

// What the scene does with a sprite right after drawing it; other values do nothing.
enum FrameMode : BYTE {
    ModeAdvance = 0,   // next position, looping to 0, unless held
    ModeHold = 1,      // set held
    ModeDestroy = 2,   // free the sprite; it leaves the scene
    ModeJump = 3,      // setFrame(jumpTo)
    ModeJumpHold = 4,  // setFrameHeld(jumpTo)
    ModeHide = 5,      // clear visible
};

// In a template: `source` is null and `x` marks the frame list's owner
// (TemplateOwnsFrames or TemplateBorrowsFrames); the other per-sprite
// fields are unused. The lists are borrowed by every sprite made from it.
struct SpriteTemplate {
    const SpriteTemplate* source;  // the template a sprite was copied from
    BYTE anchor;
    SHORT x;
    SHORT y;
    SHORT prevX;         // x when last drawn
    SHORT prevY;         // y when last drawn
    const WORD* frames;  // image-bank frame per position
    const BYTE* modes;   // mode per position, or null
    const BYTE* jumps;   // jump target per position, or null
    WORD framePos;
    WORD prevFramePos;  // framePos when last drawn
    BYTE mode;          // mode of the current position
    BYTE jumpTo;        // jump target of the current position
    BYTE frameCount;
    BYTE held;     // while set, ModeAdvance stays put
    BYTE visible;  // only visible sprites are drawn and considered
    BYTE dirty;    // forces a redraw on the next frame step
    LONG colour;   // gem colour 0..5 (drawn opaque), or -1 (keyed)
    Scene* scene;  // the scene whose main list took it, or null
    BYTE stepping;  // in its undrawn scene's step list (see undrawScene)
};
using Sprite = SpriteTemplate;

constexpr SHORT TemplateOwnsFrames = -1;
constexpr SHORT TemplateBorrowsFrames = 1;

// Fills a template. Without a frame list it makes and owns one of
// frameCount entries firstFrame, firstFrame + 1, ... Without a mode list it
// starts in ModeHold; without a jump list jumpTo is 0.
SpriteTemplate* initTemplate(SpriteTemplate* spriteTemplate, WORD firstFrame, BYTE frameCount,
                             const WORD* frames, const BYTE* modes, const BYTE* jumps, BYTE anchor,
                             LONG colour);
// Frees the template's own frame list, if it made one, and the record (new).
void destroyTemplate(SpriteTemplate* spriteTemplate);

// Makes the sprite a copy of the template at (x, y), dirty, at position 0.
Sprite* initSprite(Sprite* sprite, const SpriteTemplate* spriteTemplate, BYTE visible, SHORT x,
                   SHORT y);
// Allocates a sprite, stores it in slots[slot] (overwriting, not freeing)
// and appends it to the scene, which then owns it. A full scene does not
// take it: the sprite is then never drawn nor freed by the scene.
void spawnSprite(Sprite** slots, WORD slot, Scene& target, const SpriteTemplate* spriteTemplate,
                 BYTE visible, SHORT x, SHORT y);
// The move shows on the next frame step.
void moveSprite(Sprite* sprite, SHORT x, SHORT y);
// Shown, it is drawn on the next frame step; hidden, it is no longer
// considered and its last image stays until something is drawn over it.
void showSprite(Sprite* sprite);
void hideSprite(Sprite* sprite);
// From the next frame step on it shows the template's images in its
// colour, keeping its place and animation state.
void restyleSprite(Sprite* sprite, const SpriteTemplate* look);
// Go to a position of the frame list, released (setFrame) or held
// (setFrameHeld). A position past the list changes nothing; without a mode
// list the sprite keeps its mode.
void setFrame(Sprite* sprite, WORD pos);
void setFrameHeld(Sprite* sprite, WORD pos);

// Where an image of width x height lies for the anchor and position.
inline RECT anchoredBounds(BYTE anchor, SHORT x, SHORT y, LONG width, LONG height)
{
    LONG left = x;
    LONG top = y;
    switch (anchor) {
    case AnchorCentre:
        left -= width / 2;
        top -= height / 2;
        break;
    case AnchorTopRight: left -= width; break;
    case AnchorBottomLeft: top -= height; break;
    case AnchorBottomRight:
        left -= width;
        top -= height;
        break;
    default:  // AnchorTopLeft, and any value the catalogue never uses
        break;
    }
    return RECT{left, top, left + width, top + height};
}
// The image of the current position at (x, y), and that of the position
// last drawn at (prevX, prevY).
RECT currentBounds(const Sprite& sprite, const ImageBank& bank);
RECT previousBounds(const Sprite& sprite, const ImageBank& bank);
