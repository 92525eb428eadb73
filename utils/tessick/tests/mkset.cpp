// Test helper: writes a consistent RAID set of image files, with the md
// superblocks tessick expects, so tests can damage it in known ways.
//
// usage: tessick-mkset --level L [--chunk KB] [--raid-disks N] [--kb SIZE]
//                      [--seed N] [--utime T] member...
// Members beyond the raid disks are spares (zero data, descriptor state 0).
#include "MemberDevice.h"
#include "Superblock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace tessick;

namespace {

// State of an xorshift generator. The fixed start makes runs with equal arguments write equal
// images. A state of zero would yield nothing but zeros, and the + 1 in --seed keeps seed 0 off
// it.
uint64_t rng = 88172645463325252ull;
uint64_t next() {
    rng ^= rng << 13;
    rng ^= rng >> 7;
    rng ^= rng << 17;
    return rng;
}

[[noreturn]] void fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "tessick-mkset: %s %s\n", what, name.c_str());
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    int level = 5, chunk = 4, raidDisks = -1;
    uint64_t kb = 2048;
    uint32_t utime = 1000000000;
    std::vector<std::string> members;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps the loop's own index, so the value of an option is not taken for a member name on
        // the next round.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) fail("missing value for", a);
            return argv[++i];
        };
        if (a == "--level")
            level = std::atoi(value());
        else if (a == "--chunk")
            chunk = std::atoi(value());
        else if (a == "--raid-disks")
            raidDisks = std::atoi(value());
        else if (a == "--kb")
            kb = std::strtoull(value(), nullptr, 0);
        else if (a == "--seed")
            rng = std::strtoull(value(), nullptr, 0) * 2654435761u + 1;
        else if (a == "--utime")
            utime = static_cast<uint32_t>(std::strtoul(value(), nullptr, 0));
        else
            members.push_back(a);
    }
    int n = static_cast<int>(members.size());
    if (raidDisks < 0) raidDisks = n;
    if (n == 0 || raidDisks > n || raidDisks < 1 || chunk <= 0) fail("bad arguments", "");

    // The data area ends where the superblock begins, so the position found here also serves as
    // the size of each member's data.
    uint64_t pos = superblockPositionKb(kb * 2);
    uint32_t size = static_cast<uint32_t>(pos);
    // Rounds down to whole chunks: with chunk 4 the mask clears the low two bits and 1023 becomes
    // 1020. This holds for chunks that are powers of two.
    if (level != 1) size &= static_cast<uint32_t>(-chunk);

    std::vector<int> fds;
    for (auto& m : members) {
        int fd = ::open(m.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(kb * 1024)) != 0) fail("cannot create", m);
        fds.push_back(fd);
    }
    // Data in pieces of 256 blocks per member.
    constexpr size_t kPiece = 256;
    // 128 words of 8 bytes make one block of 1024 bytes, so each member's buffer holds one piece
    // of 256 KB.
    std::vector<std::vector<uint64_t>> buf(size_t(n), std::vector<uint64_t>(kPiece * 128));
    for (uint64_t b0 = 0; b0 < size; b0 += kPiece) {
        uint64_t count = std::min<uint64_t>(kPiece, size - b0);
        for (uint64_t k = 0; k < count; ++k) {
            uint64_t b = b0 + k;
            // At level 5 the parity moves down one member per chunk. With 3 disks and chunk 4,
            // blocks 0-3 have it on member 2, blocks 4-7 on member 1, blocks 8-11 on member 0, and
            // block 12 is back on member 2. Level 1 ignores the result.
            int parity = level == 4
                             ? raidDisks - 1
                             : raidDisks - 1 - int((b / uint64_t(chunk)) % uint64_t(raidDisks));
            for (size_t w = 0; w < 128; ++w) {
                // v0 is drawn at every level, though just level 1 stores it. Dropping the draw
                // elsewhere would change the images that a given seed produces.
                uint64_t x = 0, v0 = next();
                for (int i = 0; i < n; ++i) {
                    uint64_t v;
                    if (i >= raidDisks)
                        v = 0;
                    else if (level == 1)
                        v = v0;
                    else if (i == parity)
                        continue;
                    else
                        v = next();
                    buf[size_t(i)][k * 128 + w] = v;
                    x ^= v;
                }
                // Stored after the loop, once x has gathered all data members. Spares add zero to
                // it, so they don't disturb the parity.
                if (level != 1) buf[size_t(parity)][k * 128 + w] = x;
            }
        }
        for (int i = 0; i < n; ++i) {
            size_t len = count * kBlockBytes;
            if (pwrite(fds[size_t(i)], buf[size_t(i)].data(), len, off_t(b0 * kBlockBytes)) !=
                ssize_t(len))
                fail("cannot write", members[size_t(i)]);
        }
    }

    // One superblock serves all members; the last loop changes nothing but its "this disk" part
    // between writes.
    Superblock sb;
    auto& w = sb.w;
    w[SB_MAGIC] = kMagic;
    w[SB_MAJOR] = kMajorVersion;
    w[SB_MINOR] = kMinorVersion;
    w[SB_PATCH] = kPatchVersion;
    w[SB_GVALID] = 15;
    w[SB_SET_ID] = 0x12345678;
    w[SB_CTIME] = utime;
    w[SB_LEVEL] = uint32_t(level);
    w[SB_SIZE] = size;
    w[SB_NR_DISKS] = uint32_t(n);
    w[SB_RAID_DISKS] = uint32_t(raidDisks);
    w[SB_UTIME] = utime;
    w[SB_STATE] = 1;
    w[SB_ACTIVE] = uint32_t(raidDisks);
    w[SB_WORKING] = uint32_t(n);
    w[SB_SPARE] = uint32_t(n - raidDisks);
    // Layout 0 goes with the parity rotation used for the data above; change both together.
    if (level == 5) w[SB_LAYOUT] = 0;
    if (level != 1) w[SB_CHUNK] = uint32_t(chunk) * 1024;
    for (int i = 0; i < n; ++i) {
        sb.desc(i, D_NUMBER) = uint32_t(i);
        sb.desc(i, D_RAID_DISK) = uint32_t(i);
        // Spares keep state 0 but still get a descriptor, numbered after the raid disks.
        sb.desc(i, D_STATE) = i < raidDisks ? DS_ACTIVE | DS_SYNC : 0;
    }
    for (int i = 0; i < n; ++i) {
        // Must come before the write, or the member would carry the description of the one before
        // it.
        sb.copyDescToThisDisk(i);
        if (!writeSuperblock(fds[size_t(i)], pos, sb))
            fail("cannot write superblock", members[size_t(i)]);
        ::close(fds[size_t(i)]);
    }
    return 0;
}
