// Command line, device analysis, superblock reading and writing of tessick.
#include "Tessick.h"

#include "MemberDevice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tessick {

namespace {

// The configuration parser takes at most 99 characters of a device name as well, so a name from
// there is never longer than what is kept here.
constexpr size_t kForceSourceKept = 99;

void usage() {
    std::fprintf(stderr,
                 "usage: tessick [--fix] [--quiet] [--force-continue] [--force-source device] "
                 "[--force-skip-blocks blockcount] [--suggest-failed-disk-mask mask] conf_file\n");
}

// A short read counts as failure, so a partly filled number is never used. The fallback is seeded
// with the time in seconds and thus repeats within the same second.
uint32_t randomSetId() {
    uint32_t id = 0;
    Fd fd(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
    if (fd.ok() && ::read(fd.get(), &id, sizeof id) == static_cast<ssize_t>(sizeof id)) return id;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return static_cast<uint32_t>(std::rand());
}

// The third value keeps a failed read apart from a clear answer; analyzeDevices refuses the member
// for both yes and unknown.
enum class Mounted { no, yes, unknown };

// A mount table that opens but cannot be read is not taken for one that
// names nothing: a mounted member must never pass for a free one.
Mounted isMounted(const std::string& name) {
    std::ifstream mtab("/etc/mtab");
    std::string line;
    while (std::getline(mtab, line))
        if (line.find(name) != std::string::npos) return Mounted::yes;
    // Reaching the end of the table normally sets only the end and fail bits. The bad bit is left
    // for a real read error.
    return mtab.bad() ? Mounted::unknown : Mounted::no;
}

} // namespace

// Fills opt from the arguments and prints the usage text before each false result. Options and the
// file name may come in any order, and a repeated option takes the last value.
bool parseArguments(int argc, char** argv, Options& opt) {
    bool haveFile = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool needsValue = a == "--force-source" || a == "--force-skip-blocks" ||
                          a == "--suggest-failed-disk-mask";
        // Checked before any branch steps to the next argument, so the increments below cannot run
        // past the end.
        if (needsValue && i + 1 >= argc) {
            usage();
            return false;
        }
        if (a == "--fix") {
            opt.fix = true;
        } else if (a == "--quiet") {
            opt.quiet = true;
        } else if (a == "--force-continue") {
            opt.forceContinue = true;
        } else if (a == "--force-source") {
            opt.forceSource = std::string(argv[++i]).substr(0, kForceSourceKept);
        } else if (a == "--force-skip-blocks") {
            // Base 0 takes decimal, hexadecimal and octal: 16, 0x10 and 020 all mean sixteen. Text
            // that is no number gives 0, which skips nothing.
            opt.skipBlocks = std::strtoull(argv[++i], nullptr, 0);
        } else if (a == "--suggest-failed-disk-mask") {
            opt.failedMask = std::strtoull(argv[++i], nullptr, 0);
        } else if (a.rfind("--h", 0) == 0 || a.rfind("-h", 0) == 0 || haveFile) {
            usage();
            return false;
        } else {
            // The first argument that matches no option becomes the configuration file. A second
            // one falls into the branch above and ends in the usage text.
            opt.confFile = a;
            haveFile = true;
        }
    }
    if (!haveFile) {
        usage();
        return false;
    }
    return true;
}

// Completes the superblock that parseConfig began and checks every member against it. It also sets
// what later steps depend on: each member's sbPosKb, used to read and write superblocks, and the
// size word, used as the number of rows to check. It writes nothing to the members, and its first
// failure ends the analysis.
bool analyzeDevices(SetEntry& set) {
    std::printf("handling MD device %s\n", set.mdName.c_str());
    std::printf("analyzing super-block\n");
    std::fflush(stdout);
    Superblock& sb = set.built;
    uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    sb.w[SB_MAGIC] = kMagic;
    sb.w[SB_MAJOR] = kMajorVersion;
    sb.w[SB_MINOR] = kMinorVersion;
    sb.w[SB_PATCH] = kPatchVersion;
    sb.w[SB_GVALID] = 15;
    sb.w[SB_SET_ID] = randomSetId();
    sb.w[SB_CTIME] = now;
    sb.w[SB_NR_DISKS] = static_cast<uint32_t>(set.members.size());
    sb.w[SB_UTIME] = now;
    sb.w[SB_STATE] = 1;
    sb.w[SB_ACTIVE] = sb.w[SB_RAID_DISKS];
    sb.w[SB_WORKING] = sb.w[SB_NR_DISKS];
    sb.w[SB_FAILED] = 0;
    int level = set.level();
    if (level != 1 && level != 4 && level != 5) {
        std::fprintf(stderr, "%s: raid level %d not supported\n", set.mdName.c_str(), level);
        return false;
    }
    // Each "device" line must be accounted for: three raid disks and one spare need exactly four
    // of them.
    if (sb.w[SB_RAID_DISKS] + sb.w[SB_SPARE] != sb.w[SB_NR_DISKS]) {
        std::fprintf(stderr, "raid_disks + spare_disks != nr_disks\n");
        return false;
    }
    // Zero stands for "no member measured yet" in the minimum taken below.
    sb.w[SB_SIZE] = 0;
    int nrDisks = static_cast<int>(sb.w[SB_NR_DISKS]);
    for (size_t i = 0; i < set.members.size(); ++i) {
        Member& m = set.members[i];
        const char* name = m.name.c_str();
        struct stat st;
        if (stat(name, &st) != 0) {
            std::fprintf(stderr, "couldn't call stat() on device %s -- %s\n", name,
                         std::strerror(errno));
            return false;
        }
        // Raid disks count from 0, so four devices allow 0 to 3.
        if (m.raidDisk >= nrDisks) {
            std::fprintf(stderr, "raid_disk for %s (%d) > nr_disks (%d)\n", name, m.raidDisk,
                         nrDisks);
            return false;
        }
        // Comparing with the earlier members is enough, as every pair is then seen once.
        for (size_t j = 0; j < i; ++j) {
            if (set.members[j].raidDisk == m.raidDisk) {
                std::fprintf(stderr, "raid_disk conflict on %s and %s (%d)\n",
                             set.members[j].name.c_str(), name, m.raidDisk);
                return false;
            }
        }
        int d = static_cast<int>(i);
        sb.desc(d, D_NUMBER) = static_cast<uint32_t>(i);
        sb.desc(d, D_MAJOR) = major(st.st_rdev);
        sb.desc(d, D_MINOR) = minor(st.st_rdev);
        sb.desc(d, D_RAID_DISK) = static_cast<uint32_t>(m.raidDisk);
        // Members in a raid slot are described as active and in sync, those beyond as neither.
        // With three raid disks, slots 0 to 2 get state 6 and slot 3 gets 0.
        sb.desc(d, D_STATE) =
            static_cast<uint32_t>(m.raidDisk) < sb.w[SB_RAID_DISKS] ? DS_ACTIVE | DS_SYNC : 0;
        if ((level == 4 || level == 5) && set.chunkKb() == 0) {
            std::fprintf(stderr, "invalid chunk-size (%dkB)\n", 0);
            return false;
        }
        // Without O_NONBLOCK a FIFO named as a member would hang the open; it
        // is then refused as no block device.
        Fd fd = openMember(m.name, O_RDONLY | O_NONBLOCK);
        if (!fd.ok()) {
            std::fprintf(stderr, "couldn't open device %s -- %s\n", name, std::strerror(errno));
            return false;
        }
        uint64_t sectors = 0;
        if (!memberSectors(fd.get(), sectors)) {
            std::fprintf(stderr, "couldn't get device size for %s -- %s\n", name,
                         std::strerror(errno));
            return false;
        }
        // 256 sectors are 128 kB, which puts the superblock at 64 kB. Anything smaller would put
        // it at 0 and leave no room for data.
        if (sectors < 256) {
            std::fprintf(stderr, "%s: device too small (%lukB)\n", name, sectors / 2);
            return false;
        }
        // Example: 1000000 sectors are 500000 kB, rounded down to 499968, so the superblock lies
        // at 499904 kB.
        m.sbPosKb = superblockPositionKb(sectors);
        std::printf("disk %d: %s, %lukB, raid superblock at %lukB\n", d, name, sectors / 2,
                    m.sbPosKb);
        // The size word holds 32 bits of kB; larger members are used up to that.
        uint32_t pos32 = m.sbPosKb > 0xffffffffu ? 0xffffffffu : static_cast<uint32_t>(m.sbPosKb);
        // Data ends where the superblock begins, so the position is also the usable size. The
        // smallest member decides, since a row needs a block from each.
        if (sb.w[SB_SIZE] == 0 || pos32 < sb.w[SB_SIZE]) sb.w[SB_SIZE] = pos32;
        // For a chunk that is a power of two this drops a trailing partial chunk: 499904 kB with
        // 128 kB chunks becomes 499840. The 64-bit negation turns 128 into the mask ffffff80.
        if (level == 4 || level == 5)
            sb.w[SB_SIZE] &= static_cast<uint32_t>(-static_cast<int64_t>(set.chunkKb()));
        Mounted mounted = isMounted(m.name);
        if (mounted == Mounted::unknown) {
            std::fprintf(stderr, "couldn't read /etc/mtab\n");
            return false;
        }
        if (mounted == Mounted::yes) {
            std::fprintf(stderr, "%s is mounted\n", name);
            return false;
        }
    }
    std::fflush(stdout);
    return true;
}

// Reads the superblock of each member at the position found by analyzeDevices and keeps the newest
// in set.read. One good copy is enough; members without one keep validSb false, and the row check
// then treats them as failed.
bool readSuperblocks(SetEntry& set) {
    std::printf("reading raid superblock\n");
    std::fflush(stdout);
    bool found = false;
    for (Member& m : set.members) {
        Fd fd = openMember(m.name, O_RDONLY);
        if (!fd.ok()) continue;
        Superblock sb;
        if (!readSuperblock(fd.get(), m.sbPosKb, sb)) {
            std::fprintf(stderr, "%s: couldn't read superblock\n", m.name.c_str());
            continue;
        }
        if (sb.w[SB_MAGIC] != kMagic) {
            std::fprintf(stderr, "%s: invalid raid superblock magic (%x)\n", m.name.c_str(),
                         sb.w[SB_MAGIC]);
            continue;
        }
        m.validSb = true;
        // The higher update time wins, and on a tie the copy of the earlier member stays.
        if (!found || sb.w[SB_UTIME] > set.read.w[SB_UTIME]) set.read = sb;
        found = true;
    }
    if (!found) {
        std::fprintf(stderr, "couldn't find a valid raid superblock\n");
        return false;
    }
    const auto& w = set.read.w;
    // The version is tested on the chosen copy only: major 0 with a minor up to 36 passes,
    // whatever the patch level.
    if (w[SB_MAJOR] != 0 || w[SB_MINOR] > 36) {
        std::printf("unsupported raid array version %d.%d.%d\n", w[SB_MAJOR], w[SB_MINOR],
                    w[SB_PATCH]);
        return false;
    }
    return true;
}

// True means the check may go ahead. For /dev/md0 the search finds "/md" at 4 and takes the
// character at 7, giving "md0" to look for. A name without "/md" gives nothing to look up and
// passes.
bool refuseRunningSet(const SetEntry& set) {
    size_t at = set.mdName.find("/md");
    if (at == std::string::npos) return true;
    // Only the one character after "md" is compared, so md1 also stands for md10.
    std::string md = "md";
    if (at + 3 < set.mdName.size()) md += set.mdName[at + 3];
    std::ifstream mdstat("/proc/mdstat");
    std::string line;
    while (std::getline(mdstat, line)) {
        // A line that says "inactive" does not count as running, so such a set may still be
        // checked.
        if (line.find(md) != std::string::npos && line.find("inactive") == std::string::npos) {
            std::fprintf(stderr, "%s: active -- run trellon\n", set.mdName.c_str());
            return false;
        }
    }
    // Unreadable after it opened: whether the set runs is not known.
    if (mdstat.bad()) std::fprintf(stderr, "couldn't read /proc/mdstat\n");
    return !mdstat.bad();
}

// Marks the set as clean and complete on every member. It starts from the superblock read from
// disk, not the one built from the configuration, so set ID, creation time and device numbers stay
// as they were.
bool writeSuperblocks(SetEntry& set) {
    std::printf("writing raid superblock\n");
    Superblock sb = set.read;
    auto& w = sb.w;
    w[SB_STATE] = 1;
    w[SB_UTIME] = static_cast<uint32_t>(std::time(nullptr));
    w[SB_WORKING] = w[SB_NR_DISKS];
    w[SB_ACTIVE] = w[SB_RAID_DISKS];
    w[SB_FAILED] = 0;
    int described =
        w[SB_NR_DISKS] < uint32_t(kMaxDescriptors) ? int(w[SB_NR_DISKS]) : kMaxDescriptors;
    // Only entries in a raid slot become active and in sync, which also clears a faulty bit. Other
    // entries keep their state. The bound keeps a damaged disk count within the table.
    for (int i = 0; i < described; ++i)
        if (sb.desc(i, D_RAID_DISK) < w[SB_RAID_DISKS]) sb.desc(i, D_STATE) = DS_ACTIVE | DS_SYNC;
    printSuperblock(sb, stdout);
    std::fflush(stdout);
    for (size_t i = 0; i < set.members.size(); ++i) {
        Member& m = set.members[i];
        Fd fd = openMember(m.name, O_WRONLY);
        if (!fd.ok()) return false;
        // The copies differ only in these words, so they must be renewed for each member before
        // its write.
        sb.copyDescToThisDisk(static_cast<int>(i));
        // The flush makes a delayed device error show up here, while the member can still be
        // named. Members ahead of a failing one already carry the new superblock.
        if (!writeSuperblock(fd.get(), m.sbPosKb, sb) || fsync(fd.get()) != 0) {
            std::fprintf(stderr, "%s: couldn't write superblock\n", m.name.c_str());
            return false;
        }
        // Closed by hand because the destructor would drop the result, and an error at this last
        // step must count as a failed write.
        if (fd.reset() != 0) {
            std::fprintf(stderr, "%s: couldn't write superblock\n", m.name.c_str());
            return false;
        }
    }
    sync();
    return true;
}

} // namespace tessick
