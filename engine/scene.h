// The scene compositor: sprites composed into one 16-bit back buffer, and
// each frame only the rectangle that changed is redrawn and presented.
#pragma once

#include "engine/image_bank.h"
#include "engine/sprite.h"
#include "platform/api/types.h"

struct Display;

// Between frames every sprite of the scene is in the main list and the
// redraw list is empty. List order is not stable: taking an entry out moves
// the last one into its place, and each frame appends the sprites it drew.
// The scene owns its lists, its back buffer and every sprite in its lists.
struct Scene {
    ImageBank* bank;      // frames the sprites index (not owned)
    Display* display;     // where frames are presented (not owned)
    Sprite** spriteList;  // main list, `capacity` places
    Sprite** redrawList;  // sprites to draw in the current frame
    RECT* shownBounds;    // per main-list place: where its sprite was last
                          // drawn, empty before its first frame
    Sprite** stepList;    // undrawn: the sprites that may have changed
    WORD spriteCount;
    WORD redrawCount;
    WORD stepCount;
    WORD capacity;
    DWORD background;         // fill colour; its low 16 bits are a pixel
    HBITMAP bitmap;           // the back buffer; null while no scene exists
    BitmapDescription* info;  // owned
    WORD* pixels;
    DWORD stride;
    SHORT originX;  // screen position of the scene's top-left pixel
    SHORT originY;
    SHORT width;
    SHORT height;
    RECT dirtyRect;  // the rectangle of the current frame
    BYTE drawn;      // frames reach the back buffer and the display; 0: see undrawScene
};

// The game's one scene.
extern Scene scene;
// Milliseconds runFrames sleeps after each frame (33; 50 in the demo).
extern BYTE frameDelayMs;

// The engine's globals as at program start: no scene, frameDelayMs 33, and
// the catalogue's globals zero. The run's start calls it before anything else.
void resetEngineGlobals();

Scene* createScene(Scene* target, ImageBank* bank, Display* display, WORD capacity, WORD background,
                   SHORT originX, SHORT originY, SHORT width, SHORT height);
// Frees the back buffer, every sprite and both lists; the record is left
// zeroed, so `bitmap` is null afterwards.
void destroyScene(Scene* target);

// From now on nothing of the scene is drawn, for a scene nobody sees (the
// verifier's): each frame only carries its changed sprites through their
// modes, and a redraw only the sprites it collected (collectOverlapping
// takes every visible one, as a frame's size is not looked at), so that
// every sprite, the lists' contents and the clock go on as if drawn (a
// sprite redrawn unchanged ends as it was). Only the lists' order, which
// decides what is drawn over what, may differ. A frame looks only at the
// step list: the sprites taken into the main list, moved, set to a frame,
// shown, restyled or redrawn since they were last found unchanged.
void undrawScene(Scene* target);
// Puts the sprite on its undrawn scene's step list; the sprite functions
// call it after every change, so in an undrawn scene nothing else may
// change a sprite's fields.
void noteSpriteChange(Sprite* sprite);

// Appends to one of the scene's two lists; a full list takes nothing.
void addSprite(Scene* target, Sprite* sprite, Sprite** list, WORD* count);
// Frees a sprite of the main list; the last entry takes its place. A sprite
// not in the main list is left alone.
void removeSprite(Scene* target, Sprite* sprite);

// One frame: collectChanged, then, when anything changed, collectOverlapping
// and redrawDirty.
void frameStep(Scene* target);
// Moves the changed sprites to the redraw list; dirtyRect covers their old
// and new images, clipped to the scene.
void collectChanged(Scene* target);
// Moves the visible sprites that touch dirtyRect to the redraw list.
void collectOverlapping(Scene* target);
// Fills dirtyRect, draws and advances the redraw list, returns its sprites
// (minus destroyed ones) to the main list and presents dirtyRect.
void redrawDirty(Scene* target);
void fillDirty(Scene* target);
// Draws the sprite's current image clipped to dirtyRect; keyed on its
// top-left pixel when `colour` is negative, opaque otherwise.
void drawSprite(Scene* target, const Sprite& sprite);

// The frame pump of the game's scene: `count` frames, one more when
// `extraFrame` is set, each followed by a sleep of frameDelayMs.
void runFrames(BYTE count, BYTE extraFrame);
