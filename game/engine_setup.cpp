#include "game/engine_setup.h"

#include "engine/catalogue.h"
#include "engine/scene.h"
#include "game/application.h"
#include "game/board.h"
#include "resources/resource_ids.h"

Display display;
ImageBank imageBank;

void startEngine()
{
    openDisplay(&display, mainWindow, 0);
    loadImageBank(&imageBank, 67, IDB_FIRST_GEM, 66, appInstance);
    statusLineFrame = appendBlankFrame(&imageBank, 240, 13);
    allocateSlotArrays();
    createScene(&scene, &imageBank, &display, 200, 0, 0, 29, 240, 265);
    buildCatalogue();
}

void stopEngine()
{
    destroyScene(&scene);
    releaseImageBank(&imageBank);
    closeDisplay(&display);
    releaseCatalogue();
    releaseSlotArrays();
}
