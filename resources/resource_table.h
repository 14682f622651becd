// The program's resources as one table for the device (device::installResources).
//
// Shapes of the entries, beyond those of platform/api/resource_table.h:
// - a string (RT_STRING, id the string's number): `data` points to its
//   zero-terminated characters, `size` counts the bytes before the terminator;
// - menu-bar description (RT_RCDATA 102): an array of 16-bit words;
// - accelerators (RT_ACCELERATOR 208): an array of ACCEL, `size` its bytes;
// - dialogs (RT_DIALOG) and the menu (RT_MENU): one DLGTEMPLATE or MENUTEMPLATE;
// - icon group (RT_GROUP_ICON 101): BMP file images back to back, 16, 32 and
//   48 pixels square, each 32 bits per pixel (bytes B, G, R, straight alpha),
//   rows bottom-up; each image's file header gives its length.
#pragma once

#include "platform/api/resource_table.h"

const device::ResourceTable& programResources();
