// One partition as the partitioner lists it.
#pragma once

#include <string>

struct PartitionEntry {
    int kind = 9;
    std::string device;
    int number = 0;
    int firstCylinder = 0;
    int lastCylinder = 0;
    unsigned id = 0;
    std::string typeName;
};

// Type codes of a listed entry and of the slot asked of createPartition.
enum PartitionKind {
    kindLinuxNative = 0,
    kindLinuxSwap = 1,
    kindFat = 2,
    kindHpfs = 3,
    kindExtended = 4,
    kindPrimarySlot = 5,
    kindLogicalSlot = 6,
    kindLvm = 7,
    kindRaid = 8,
    kindOther = 9,
};

// Reads one listed partition line (today's columns: Device, Boot, Start,
// End, Cylinders, Size, Id, Type) and classifies it.
PartitionEntry parsePartitionLine(const std::string& line);
// Sets kind and the normalised type name from id and type name.
void classifyPartition(PartitionEntry& entry);
