// Byte order, names and the printed form of the md superblock.
#include "Superblock.h"

#include <cstring>
#include <ctime>

namespace tessick {

namespace {
// The index is the value stored in the layout word, so the order must not change; parityName and
// parityValue both rely on it.
const char* const kParityNames[] = {"left-asymmetric", "right-asymmetric", "left-symmetric",
                                    "right-symmetric"};

// The label is followed directly by ctime's text, which brings its own line end. That is why the
// fallback text ends in one too.
void printTime(FILE* out, const char* label, uint32_t t) {
    time_t tt = static_cast<time_t>(t);
    char buf[64];
    // ctime's fixed 24-character form plus its newline.
    if (ctime_r(&tt, buf) == nullptr) std::snprintf(buf, sizeof buf, "(invalid time)\n");
    std::fprintf(out, "%s%s", label, buf);
}
} // namespace

// Copies the 32 words of a table entry to word 992 onwards, the member's own copy. Disk 2 starts
// at 128 + 64 = 192. The index must stay below kMaxDescriptors, as nothing is checked here.
void Superblock::copyDescToThisDisk(int disk) {
    for (int i = 0; i < kDescWords; ++i)
        w[SB_THIS_DISK + i] = desc(disk, i);
}

// Shifts make the byte order little-endian on any host: a92b4efc is stored as fc 4e 2b a9. The
// output must have room for 4096 bytes.
void Superblock::toBytes(uint8_t* out) const {
    for (size_t i = 0; i < kSuperblockWords; ++i) {
        uint32_t v = w[i];
        out[4 * i] = static_cast<uint8_t>(v);
        out[4 * i + 1] = static_cast<uint8_t>(v >> 8);
        out[4 * i + 2] = static_cast<uint8_t>(v >> 16);
        out[4 * i + 3] = static_cast<uint8_t>(v >> 24);
    }
}

// The inverse of toBytes. Each byte is widened to 32 unsigned bits first, since a byte of 80 or
// more shifted by 24 would overflow an int.
void Superblock::fromBytes(const uint8_t* in) {
    for (size_t i = 0; i < kSuperblockWords; ++i)
        w[i] = uint32_t(in[4 * i]) | uint32_t(in[4 * i + 1]) << 8 | uint32_t(in[4 * i + 2]) << 16 |
               uint32_t(in[4 * i + 3]) << 24;
}

const char* parityName(uint32_t layout) {
    return layout <= 3 ? kParityNames[layout] : nullptr;
}

// The match is exact, including case. The -1 lets applyKeyword reject an unknown name.
int parityValue(const char* name) {
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(name, kParityNames[i]) == 0) return i;
    return -1;
}

// Prints the words as they stand without judging them, so it also serves for a set read from disk
// whose values may be odd.
void printSuperblock(const Superblock& sb, FILE* out) {
    const auto& w = sb.w;
    std::fprintf(out, "MD ID:                   %x\n", w[SB_MAGIC]);
    std::fprintf(out, "Conforms to MD version:  %d.%d.%d\n", w[SB_MAJOR], w[SB_MINOR], w[SB_PATCH]);
    std::fprintf(out, "Raid set ID:             %x\n", w[SB_SET_ID]);
    printTime(out, "Creation time:           ", w[SB_CTIME]);
    printTime(out, "Update time:             ", w[SB_UTIME]);
    std::fprintf(out, "State:                   %d%s\n", w[SB_STATE],
                 (w[SB_STATE] & 1) ? " (clean)" : "");
    std::fprintf(out, "Raid level:              %d\n", w[SB_LEVEL]);
    std::fprintf(out, "Individual disk size:    %uMB (%ukB)\n", w[SB_SIZE] / 1024, w[SB_SIZE]);
    int level = static_cast<int>(w[SB_LEVEL]);
    // Chunk size has a meaning for levels 4 and 5 only, and the parity algorithm for level 5 only;
    // for other levels these words are not shown.
    if (level == 4 || level == 5)
        std::fprintf(out, "Chunk size:              %dkB\n", w[SB_CHUNK] / 1024);
    if (level == 5) {
        const char* name = parityName(w[SB_LAYOUT]);
        std::fprintf(out, "Parity algorithm:        %d (%s)\n", w[SB_LAYOUT],
                     name ? name : "unknown");
    }
    std::fprintf(out, "Total number of disks:   %d\n", w[SB_NR_DISKS]);
    std::fprintf(out, "Number of raid disks:    %d\n", w[SB_RAID_DISKS]);
    std::fprintf(out, "Number of active disks:  %d\n", w[SB_ACTIVE]);
    std::fprintf(out, "Number of working disks: %d\n", w[SB_WORKING]);
    std::fprintf(out, "Number of failed disks:  %d\n", w[SB_FAILED]);
    std::fprintf(out, "Number of spare disks:   %d\n", w[SB_SPARE]);
    std::fprintf(out, "\n");
    // A damaged copy may claim more disks than its table holds.
    uint32_t shown = w[SB_NR_DISKS] < uint32_t(kMaxDescriptors) ? w[SB_NR_DISKS] : kMaxDescriptors;
    for (uint32_t i = 0; i < shown; ++i) {
        int d = static_cast<int>(i);
        uint32_t state = sb.desc(d, D_STATE);
        std::fprintf(out, "Disk %d: raid_disk %d, ", sb.desc(d, D_NUMBER), sb.desc(d, D_RAID_DISK));
        // The three bits are decoded independently: state 6 prints as operational, active and
        // sync, state 0 as operational, not active and not in sync.
        std::fprintf(out, "state: %d (%s, %s, %s)\n", state,
                     (state & DS_FAULTY) ? "faulty" : "operational",
                     (state & DS_ACTIVE) ? "active" : "not active",
                     (state & DS_SYNC) ? "sync" : "not in sync");
    }
}

} // namespace tessick
