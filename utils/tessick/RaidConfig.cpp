// Parser of the RAID configuration file.
#include "RaidConfig.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace tessick {

namespace {

// Each line is read into a buffer of this size; a longer one arrives in pieces.
constexpr int kLineBuffer = 100;

// Only a leading digit makes a number: "64" gives 64 and "64k" also gives 64, while an empty
// value, a name or "-3" gives -1. Callers use that -1 both to reject bad input and to recognise a
// name.
int numericValue(const char* value) {
    if (!std::isdigit(static_cast<unsigned char>(value[0]))) return -1;
    return static_cast<int>(std::strtol(value, nullptr, 10));
}

// Handles one keyword; returns false on an error (after its message, if it has one).
bool applyKeyword(SetList& sets, const char* key, const char* value) {
    // The new section goes to the front, and sets.front() is what each later keyword fills in
    // until the next "raiddev".
    if (std::strcmp(key, "raiddev") == 0) {
        sets.emplace_front();
        sets.front().mdName = value;
        return true;
    }
    // A keyword ahead of the first "raiddev" has no set to go to. No message is printed here;
    // parseConfig shows the offending line.
    if (sets.empty()) return false;
    SetEntry& set = sets.front();
    Superblock& sb = set.built;
    int num = numericValue(value);
    // The level stays 0 until "raid-level" has been read, so that line must come before
    // "parity-algorithm", "chunk-size" and "parity-disk", which test it.
    int level = set.level();

    if (std::strcmp(key, "raid-level") == 0) {
        if (num != 1 && num != 4 && num != 5) {
            std::fprintf(stderr, "raid level %d not supported\n", num);
            return false;
        }
        sb.w[SB_LEVEL] = static_cast<uint32_t>(num);
        return true;
    }
    if (std::strcmp(key, "nr-raid-disks") == 0) {
        if (num < 0) return false;
        sb.w[SB_RAID_DISKS] = static_cast<uint32_t>(num);
        return true;
    }
    if (std::strcmp(key, "nr-spare-disks") == 0) {
        if (num < 0) return false;
        sb.w[SB_SPARE] = static_cast<uint32_t>(num);
        return true;
    }
    if (std::strcmp(key, "parity-algorithm") == 0) {
        if (level != 5) {
            std::fprintf(stderr, "parity-algorithm undefined for raid level %d\n", level);
            return false;
        }
        // Accepts the number or the name: "left-symmetric" is no number, so parityValue looks it
        // up and stores 2.
        int layout = num >= 0 ? num : parityValue(value);
        if (layout < 0) return false;
        sb.w[SB_LAYOUT] = static_cast<uint32_t>(layout);
        return true;
    }
    if (std::strcmp(key, "chunk-size") == 0) {
        if (level != 4 && level != 5) {
            std::fprintf(stderr, "chunk-size undefined for raid level %d\n", level);
            return false;
        }
        if (num <= 0 || num % 4 != 0) {
            std::fprintf(stderr, "invalid chunk-size (%dkB)\n", num);
            return false;
        }
        // The file gives kB but the superblock word holds bytes: 64 is stored as 65536, and
        // chunkKb() divides it back to 64.
        sb.w[SB_CHUNK] = static_cast<uint32_t>(num) * 1024;
        return true;
    }
    if (std::strcmp(key, "device") == 0) {
        if (set.members.size() >= size_t(kMaxDevices)) {
            std::fprintf(stderr, "a maximum of %d devices in a set is supported\n", kMaxDevices);
            return false;
        }
        Member m;
        m.name = value;
        // The position in the list is the default raid disk; a "raid-disk", "spare-disk" or
        // "parity-disk" line that follows may replace it.
        m.raidDisk = static_cast<int>(set.members.size());
        set.members.push_back(m);
        return true;
    }
    bool raidDisk = std::strcmp(key, "raid-disk") == 0;
    bool spareDisk = std::strcmp(key, "spare-disk") == 0;
    bool parityDisk = std::strcmp(key, "parity-disk") == 0;
    if (!raidDisk && !spareDisk && !parityDisk) {
        std::fprintf(stderr, "unrecognized option %s\n", key);
        return false;
    }
    if (parityDisk && level != 4) {
        std::fprintf(stderr, "parity_disk only supported for raid level 4\n");
        return false;
    }
    if (set.members.empty()) {
        std::fprintf(stderr, "\"device\" line expected\n");
        return false;
    }
    // These three keywords qualify the latest "device" line, so their order in the file matters.
    // "raid-disk" and "parity-disk" also need "nr-raid-disks" to have been read, since that count
    // is still 0 before.
    Member& last = set.members.back();
    if (raidDisk) {
        // Unsigned, so that a non-number (-1) fails as well.
        if (static_cast<uint32_t>(num) >= sb.w[SB_RAID_DISKS]) {
            std::fprintf(stderr, "raid-disk should be smaller than raid_disks\n");
            return false;
        }
        last.raidDisk = num;
    } else if (spareDisk) {
        last.raidDisk = static_cast<int>(set.members.size()) - 1;
    } else {
        // The parity disk takes the last raid slot: with five raid disks it becomes number 4.
        last.raidDisk = static_cast<int>(sb.w[SB_RAID_DISKS]) - 1;
    }
    return true;
}

} // namespace

// Feeds each line's first two words to applyKeyword and stops at the first refusal. On failure the
// list keeps the sections read so far, so the caller must go by the result.
bool parseConfig(FILE* in, SetList& sets) {
    std::printf("parsing configuration file\n");
    char line[kLineBuffer];
    int lineno = 0;
    while (std::fgets(line, sizeof line, in) != nullptr) {
        ++lineno;
        char key[kLineBuffer] = "";
        char value[kLineBuffer] = "";
        // The width 99 leaves room for the terminating zero in both buffers. A missing second word
        // leaves value empty, and further words are ignored.
        int words = std::sscanf(line, "%99s %99s", key, value);
        if (words < 1 || key[0] == '#') continue;
        if (!applyKeyword(sets, key, value)) {
            std::printf("detected error on line %d:\n\t%s", lineno, line);
            return false;
        }
    }
    // A read that fails (a directory, an I/O error) also ends fgets: the
    // sets read so far are not the whole file.
    return !std::ferror(in);
}

} // namespace tessick
