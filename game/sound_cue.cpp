/*
 * Starts a sound resource by number and returns at once, or does nothing with sound off.
 */
#include "game/sound_cue.h"

#include "game/application.h"
#include "game/game_state.h"
#include "platform/api/resources.h"
#include "platform/api/sound.h"

void playCue(int cue)
{
    if (soundOn) {
        PlaySoundW(MAKEINTRESOURCEW(static_cast<unsigned>(cue)), appInstance,
                   SND_RESOURCE | SND_ASYNC);
    }
}
