// A player's progress as one file, to carry it to another store (the page's,
// another computer's): `orbshift --export FILE` writes it, `--import FILE`
// merges it into the saved state. The format is the store's own, as the
// replays' is: a list of the saved-state files it holds, each named and
// sized, with a version and a checksum over the whole. A tar would need a
// manifest and a checksum of its own beside it, and a reader of its headers
// to fuzz as well; this one is read by the same few lines as every other
// file of the store.
//
// The bytes, integers little-endian:
//   "ORBS"                                                 4
//   version, 1                                             1
//   items, 1..64                                           1
//   each item:
//     kind                                                 1
//       1: the saved record, 768 bytes (exactly one)
//       2: the statistics file (store/stats.h; at most one)
//       3: a replay file of replays/: game.orbr or L-P.orbr (store/replay.h)
//     name: length 0..32, then its letters (kind 3 only)   1 + n
//     size, then the file's bytes                          4 + n
//   FNV-1a (32 bits) of every byte before it               4
// A later version adds kinds (the contest player key) and raises the
// version; a reader refuses a version or a kind it does not know.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/api/types.h"

namespace transfer {

constexpr BYTE Version = 1;
// No file of this format is longer (device::MaxProgressFileSize).
constexpr std::size_t MaxFileSize = std::size_t{8} << 20;
// The copy of the store file an import keeps before it changes anything.
constexpr const char* StoreBeforeImport = "registry.before-import";

// The saved state of the store open now (the device's), as one file; false,
// with one line for the player in `message`, when this run keeps the saved
// state in memory and so cannot read it whole.
bool exportProgress(std::vector<BYTE>& out, std::string& message);

// Merges the file into the store open now, which this run must own: the
// best ten of both for each level's table, each entry with its replay; the
// statistics of both (store/stats.h); the local game in progress, or the
// file's when there is none here. The store as it was is kept as
// registry.before-import. A file that is damaged, truncated, foreign or of
// a newer version is refused with the reason and changes nothing, and so
// does one that brings nothing new (the same file imported again). False
// when refused; `message` is one line for the player either way.
bool importProgress(const std::vector<BYTE>& file, std::string& message);

// The reading alone, for the fuzz target: false with the reason for bytes
// that are not a whole file of this format with whole files inside.
bool checkProgressFile(const std::vector<BYTE>& file, std::string& problem);

}  // namespace transfer
