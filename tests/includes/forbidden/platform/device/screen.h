// The device reaches into the system and up into the application.
#pragma once
#include "platform/api/types.h"
#include <fcntl.h>
#include "shell/view.h"
