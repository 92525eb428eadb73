// The listing line reader and the classification of partition types.
#include "PartitionEntry.h"

#include <cctype>
#include <cstdlib>

namespace {

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// Removes everything up to the first blank, then the blanks after it.
void dropWord(const std::string& line, std::size_t& at) {
    while (at < line.size() && !blank(line[at]))
        ++at;
    while (at < line.size() && blank(line[at]))
        ++at;
}

long readNumber(const std::string& line, std::size_t at, int base) {
    return std::strtol(line.c_str() + at, nullptr, base);
}

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

bool oneOf(unsigned id, std::initializer_list<unsigned> ids) {
    for (unsigned i : ids)
        if (i == id) return true;
    return false;
}

} // namespace

PartitionEntry parsePartitionLine(const std::string& line) {
    PartitionEntry e;
    std::size_t end = 0;
    while (end < line.size() && !blank(line[end]))
        ++end;
    e.device = line.substr(0, end);
    std::size_t digits = e.device.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(e.device[digits - 1])))
        --digits;
    e.number = static_cast<int>(std::strtol(e.device.c_str() + digits, nullptr, 10));
    std::size_t at = 0;
    dropWord(line, at);
    if (at < line.size() && !std::isdigit(static_cast<unsigned char>(line[at])))
        dropWord(line, at); // the boot mark
    e.firstCylinder = static_cast<int>(readNumber(line, at, 10));
    dropWord(line, at);
    e.lastCylinder = static_cast<int>(readNumber(line, at, 10));
    dropWord(line, at);
    dropWord(line, at); // the size in cylinders
    dropWord(line, at); // the size in bytes, a column the old listing lacked
    e.id = static_cast<unsigned>(readNumber(line, at, 16));
    dropWord(line, at);
    e.typeName = line.substr(at);
    classifyPartition(e);
    return e;
}

// Beside each old listing text, today's fdisk's name for the same ids:
// "W95 Ext'd (LBA)" (0f), "Linux LVM" (8e), "W95 FAT32", "W95 FAT16 (LBA)"
// (0b, 0c, 0e).
void classifyPartition(PartitionEntry& e) {
    const std::string& t = e.typeName;
    unsigned id = e.id;
    if (contains(t, "Extended") || contains(t, "Linux extended") || contains(t, "Win95 Extended") ||
        contains(t, "W95 Ext'd") || oneOf(id, {0x05, 0x15, 0x0f, 0x1f, 0x85, 0x95})) {
        e.kind = kindExtended;
        return;
    }
    if (id == 0xfe || contains(t, "Linux LVM")) {
        e.kind = kindLvm;
        e.typeName = "Linux LVM";
        return;
    }
    if (id == 0xfd) {
        e.kind = kindRaid;
        e.typeName = "Linux Raid";
        return;
    }
    if (contains(t, "DOS") || contains(t, "Win95 FAT") || contains(t, "W95 FAT") ||
        oneOf(id, {0x01, 0x04, 0x06, 0x11, 0x14, 0x16, 0x1b, 0x1c, 0x1e})) {
        e.kind = kindFat;
        bool dos = contains(t, "DOS") || oneOf(id, {0x01, 0x04, 0x06, 0x11, 0x14, 0x16});
        if (dos && !contains(t, "DOS"))
            e.typeName = "DOS";
        else if (!dos && !contains(t, "Win95 FAT"))
            e.typeName = "Win95 FAT";
        return;
    }
    if (contains(t, "HPFS") || contains(t, "OS/2") || oneOf(id, {0x07, 0x17, 0x1a})) {
        e.kind = kindHpfs;
        return;
    }
    if (contains(t, "Linux") || id == 0x92 || id == 0x93) {
        if (contains(t, "swap") || id == 0x92) {
            e.kind = kindLinuxSwap;
            if (!contains(t, "swap")) e.typeName = "Linux swap";
        } else {
            e.kind = kindLinuxNative;
            if (!contains(t, "native")) e.typeName = "Linux native";
        }
        return;
    }
    e.kind = kindOther;
}
