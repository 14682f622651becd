// Everything the game calls outside the standard library.
#pragma once

#include "platform/api/clock.h"
#include "platform/api/gapi.h"
#include "platform/api/gdi.h"
#include "platform/api/registry.h"
#include "platform/api/resources.h"
#include "platform/api/shell.h"
#include "platform/api/sound.h"
#include "platform/api/trace.h"
#include "platform/api/types.h"
#include "platform/api/windows.h"
#include "platform/api/winmain.h"
