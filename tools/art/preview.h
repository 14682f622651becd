// Sheets for a person to look at: every image, and the status glyphs as the
// status area spells them.
#pragma once

#include <string>

#include "tools/art/artwork.h"

// Writes the sheet as a PNG, each pixel shown as `zoom` x `zoom`; false
// (with a line on standard error) when the file cannot be written.
bool writePreview(const Artwork& artwork, const std::string& path, int zoom);
// Writes the level names, a few scores and attempts counters in the status
// glyphs on black, at 1x, 2x and 4x, as a PNG; false as above.
bool writeStatusSheet(const Artwork& artwork, const std::string& path);
