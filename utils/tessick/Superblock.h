// The md persistent superblock (version 0.36) as tessick reads, prints and
// writes it: 1024 little-endian words at a fixed place near each member's end.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

namespace tessick {

constexpr uint32_t kMagic = 0xa92b4efc;
constexpr int kMajorVersion = 0;
constexpr int kMinorVersion = 36;
constexpr int kPatchVersion = 4;
constexpr size_t kSuperblockBytes = 4096;
constexpr size_t kSuperblockWords = 1024;
constexpr int kMaxDevices = 12;

// Word offsets of the fields tessick uses.
enum SbWord : int {
    SB_MAGIC = 0,
    SB_MAJOR = 1,
    SB_MINOR = 2,
    SB_PATCH = 3,
    SB_GVALID = 4,
    SB_SET_ID = 5,
    SB_CTIME = 6,
    SB_LEVEL = 7,
    SB_SIZE = 8,
    SB_NR_DISKS = 9,
    SB_RAID_DISKS = 10,
    SB_UTIME = 32,
    SB_STATE = 33,
    SB_ACTIVE = 34,
    SB_WORKING = 35,
    SB_FAILED = 36,
    SB_SPARE = 37,
    SB_LAYOUT = 64,
    SB_CHUNK = 65,
    SB_DISKS = 128,
    SB_THIS_DISK = 992,
};
constexpr int kDescWords = 32;
// Descriptors that fit between the disk table and the member's own copy.
constexpr int kMaxDescriptors = (SB_THIS_DISK - SB_DISKS) / kDescWords;

enum DescWord : int { D_NUMBER = 0, D_MAJOR = 1, D_MINOR = 2, D_RAID_DISK = 3, D_STATE = 4 };
enum DiskState : uint32_t { DS_FAULTY = 1, DS_ACTIVE = 2, DS_SYNC = 4 };

struct Superblock {
    std::array<uint32_t, kSuperblockWords> w{};

    uint32_t& desc(int disk, int field) { return w[SB_DISKS + kDescWords * disk + field]; }
    uint32_t desc(int disk, int field) const { return w[SB_DISKS + kDescWords * disk + field]; }
    void copyDescToThisDisk(int disk);

    void toBytes(uint8_t* out) const;
    void fromBytes(const uint8_t* in);
};

// Name of a parity algorithm value, or nullptr above 3.
const char* parityName(uint32_t layout);
// Value of a parity algorithm name, or -1.
int parityValue(const char* name);

void printSuperblock(const Superblock& sb, FILE* out);

} // namespace tessick
