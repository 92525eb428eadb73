// The RAID configuration file: one set entry per "raiddev" section.
#pragma once

#include "Superblock.h"

#include <cstdint>
#include <cstdio>
#include <list>
#include <string>
#include <vector>

namespace tessick {

struct Member {
    std::string name;
    int raidDisk = 0;
    uint64_t sbPosKb = 0;
    bool validSb = false;
};

struct SetEntry {
    std::string mdName;
    Superblock built; // from the configuration, then the device analysis
    Superblock read;  // newest valid copy found on the members
    std::vector<Member> members;
    // Rows the check left wrong (unfixable, failed write) or could not read.
    bool rowsLeftUnfixed = false;

    int level() const { return static_cast<int>(built.w[SB_LEVEL]); }
    uint32_t chunkKb() const { return built.w[SB_CHUNK] / 1024; }
};

// New sections go to the front, so sets are handled last-first.
using SetList = std::list<SetEntry>;

// Parses the whole file; reports the first error with its line and returns false.
bool parseConfig(FILE* in, SetList& sets);

} // namespace tessick
