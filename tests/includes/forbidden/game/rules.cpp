// The rules reach into the application, the device and the system.
#include "engine/sprite.h"
#include "shell/view.h"
#include "platform/device/screen.h"
#include <vector>
#include <unistd.h>
