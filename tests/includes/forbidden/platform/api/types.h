// The api reaches down into the device.
#pragma once
#include "platform/device/screen.h"
