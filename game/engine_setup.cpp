#include "game/engine_setup.h"

#include "engine/catalogue.h"
#include "engine/scene.h"
#include "game/application.h"
#include "game/board.h"
#include "game/status.h"
#include "resources/resource_ids.h"

Display display;
ImageBank imageBank;

namespace {

// The image bank: the gem and glyph bitmaps, then the status line's frame.
constexpr WORD SpriteBitmapCount = IDB_LAST_GLYPH - IDB_FIRST_GEM + 1;
constexpr WORD ImageBankCapacity = SpriteBitmapCount + 1;
// The most sprites the scene holds at once, on black.
constexpr WORD SceneCapacity = 200;
constexpr WORD SceneBackground = 0;

}  // namespace

namespace {

// The engine with the first `pictures` sprite bitmaps in the image bank.
void startEngineWith(WORD pictures)
{
    openDisplay(&display, mainWindow, 0);
    loadImageBank(&imageBank, ImageBankCapacity, IDB_FIRST_GEM, pictures, appInstance);
    statusLineFrame = appendBlankFrame(&imageBank, StatusLineWidth, StatusLineHeight);
    allocateSlotArrays();
    createScene(&scene, &imageBank, &display, SceneCapacity, SceneBackground, 0,
                ClientScreenY + SceneClientY, SceneWidth, SceneHeight);
    buildCatalogue();
}

}  // namespace

void startEngine() { startEngineWith(SpriteBitmapCount); }

void startUndrawnEngine()
{
    startEngineWith(0);
    undrawScene(&scene);
}

void stopEngine()
{
    destroyScene(&scene);
    releaseImageBank(&imageBank);
    closeDisplay(&display);
    releaseCatalogue();
    releaseSlotArrays();
}
