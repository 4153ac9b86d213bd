#pragma once
// The check a volume passes before anything is written to it: every chain
// that an entry reaches is whole (no loop, no free, bad or outside link),
// no cluster belongs to two entries, and no file is longer than its chain.
// A write never builds on a broken volume, so it cannot spread the damage
// (a "free" cluster that a broken chain still uses, given to a new file).
#include "fat_geometry.h"
#include "fat_sectors.h"
#include "fat_table.h"

namespace dos::fat {

// Throws DosError 57 for a broken volume.
void checkVolume(const Geometry& geometry, const FatTable& fat, SectorCache& sectors);

}  // namespace dos::fat
