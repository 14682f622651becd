// A contact sheet of every image, enlarged, for a person to look at.
#pragma once

#include <string>

#include "tools/art/artwork.h"

// Writes the sheet as a PNG, each pixel shown as `zoom` x `zoom`; false
// (with a line on standard error) when the file cannot be written.
bool writePreview(const Artwork& artwork, const std::string& path, int zoom);
