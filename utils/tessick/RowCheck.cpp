// Walks a set in rows of 1 KB blocks: parity sets must exclusive-or to zero,
// mirrors must equal their source member.
#include "RowCheck.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace tessick {

namespace {

// Checks one set from start to end: prepare opens the members and picks the source or the failed
// one, then rows reads one block from each member and hands the row to mirrorRow or parityRow. The
// members' order in set_ is the index used for io_, the descriptors and the failed-disk mask
// alike. An object serves a single run, because its counters and choices are never reset.
class RowChecker {
  public:
    // The set, options and factory are held by reference and must outlive the object. The row
    // count is the size word of the built superblock, in kB, which equals the number of 1 KB
    // blocks; analyzeDevices has to have computed it.
    RowChecker(SetEntry& set, const Options& opt, const MemberIoFactory& makeIo, ElapsedClock clock)
        : set_(set), opt_(opt), makeIo_(makeIo), clock_(std::move(clock)),
          n_(static_cast<int>(set.members.size())), total_(set.built.w[SB_SIZE]) {}

    int run() {
        int result = prepare();
        if (result == CHECK_OK) result = rows();
        // Reached on failure too, so members opened before an error are closed. A member whose
        // open failed was never added to the list.
        for (auto& io : io_)
            io->close();
        // This counts read and write failures that were passed over in force-continue mode, not
        // rows that differ. Those are reported through rowsLeftUnfixed.
        if (errors_ > 0)
            std::fprintf(stderr, "tessick: Error count: %lu\n", errors_);
        else
            std::fprintf(stderr, "tessick: No errors\n");
        return result;
    }

  private:
    const std::string& name(int i) const { return set_.members[size_t(i)].name; }

    // Opens every member before judging the set, and returns a non-zero code as soon as the check
    // cannot go on. Nothing is written here.
    int prepare() {
        start_ = std::chrono::steady_clock::now();
        std::printf("checking raid level %d set %s\n", set_.level(), set_.mdName.c_str());
        printSuperblock(set_.read, stdout);
        std::fflush(stdout);

        for (int i = 0; i < n_; ++i) {
            auto io = makeIo_();
            if (!io->open(name(i))) {
                std::fprintf(stderr, "couldn't open device file %s\n", name(i).c_str());
                return CHECK_OPEN;
            }
            io_.push_back(std::move(io));
            // The state comes from the newest superblock found, not from the configuration. After
            // masking, only 6 (active 2 plus sync 4) is good: 7 has the faulty bit set, and 2
            // lacks sync. The member's own superblock must have been valid as well.
            uint32_t state = set_.read.desc(i, D_STATE) & (DS_FAULTY | DS_ACTIVE | DS_SYNC);
            bool good = set_.members[size_t(i)].validSb && state == (DS_ACTIVE | DS_SYNC);
            if (!good) std::fprintf(stderr, "failed device %s\n", name(i).c_str());
            // Bit i of the mask stands for member i, so 0x4 names the third one. The bound keeps
            // the shift below the 64 bits of the mask, as a larger shift is undefined.
            bool suggested = i < 64 && ((opt_.failedMask >> i) & 1) != 0;
            if (suggested)
                std::fprintf(stderr, "suggested failed device %s, disk %d\n", name(i).c_str(), i);
            if (!good || suggested) {
                // Holds the latest failed member; with more than one, the count below makes a
                // parity set stop, so the index is used there only when it is unique.
                failed_ = i;
                ++nFailed_;
            } else if (source_ < 0) {
                source_ = i;
            }
            // A forced source wins over the first good member, even if it was just counted as
            // failed. The name must match the configured one exactly.
            if (opt_.forceSource && name(i) == *opt_.forceSource) source_ = i;
        }

        std::printf("array size: %lukB=0x%lX\n", total_, total_ * 1024);
        if (set_.level() == 1) {
            if (source_ < 0) {
                // Every member failed or was suggested failed: nothing to copy from.
                std::fprintf(stderr, "no usable source disk for raid level 1 set %s\n",
                             set_.mdName.c_str());
                return CHECK_FAILED_MEMBERS;
            }
            std::printf("source disk %d (%s)\n", source_, name(source_).c_str());
        } else {
            // One parity block per row can restore one missing block, so two failed members leave
            // nothing to compute them from.
            if (nFailed_ > 1) {
                std::fprintf(stderr, "Unrecoverable raid level %d set (%d failed disks)\n",
                             set_.level(), nFailed_);
                return CHECK_FAILED_MEMBERS;
            }
            if (nFailed_ == 1)
                std::fprintf(stderr, "Disk %d (%s) not in sync with the raid set\n", failed_,
                             name(failed_).c_str());
        }
        std::fflush(stdout);

        if (opt_.skipBlocks > 0) {
            std::fprintf(stderr, "skipping %lu=0x%lX blocks first ...\n", opt_.skipBlocks,
                         opt_.skipBlocks);
            // Moves each member to the block at which rows starts. Skipping 1000 blocks seeks to
            // byte 1024000.
            for (int i = 0; i < n_; ++i) {
                if (!io_[size_t(i)]->seek(opt_.skipBlocks * kBlockBytes)) {
                    std::perror("executing skip option");
                    std::fprintf(stderr, "on disk %d\n", i);
                    return CHECK_SKIP_SEEK;
                }
            }
        }
        return CHECK_OK;
    }

    // Whole seconds since the check began, on a clock that counts from the
    // start itself, so the first second is a full second.
    long elapsedSeconds() const {
        if (clock_) return clock_();
        auto d = std::chrono::steady_clock::now() - start_;
        return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
    }

    // Shows the progress line; false while the first second has not passed.
    bool showProgress(uint64_t b) {
        long elapsed = elapsedSeconds();
        if (elapsed <= 0) return false;
        // Sets under 100 blocks and block 0 would divide by zero.
        unsigned pct = total_ >= 100 ? unsigned(b / (total_ / 100)) : unsigned(b * 100 / total_);
        // Assumes the rest runs at the average speed so far: at block 250 of 1000 after 10
        // seconds, (4 - 1) * 10 gives 30 seconds left.
        long left =
            b > 0 ? static_cast<long>((double(total_) / double(b) - 1.0) * double(elapsed)) : 0;
        std::fprintf(stderr, "block %lu=0x%lX (%2d%% done; ~%ld:%02ld left %ld:%02ld elapsed) ", b,
                     b, pct, left / 60, left % 60, elapsed / 60, elapsed % 60);
        std::fflush(stderr);
        return true;
    }

    // Each pointer in blk stays valid only until the next read of that member, so a row has to be
    // compared and repaired before the next one is read.
    int rows() {
        std::vector<const uint8_t*> blk(size_t(n_), nullptr);
        alignas(8) uint8_t x[kBlockBytes];
        for (uint64_t b = opt_.skipBlocks; b < total_; ++b) {
            // The clock is asked once per 256 blocks to keep it out of the inner work, and the
            // line is redrawn at most once per second.
            if (b % 256 == 0) {
                long now = elapsedSeconds();
                if (now > lastShown_) {
                    if (showProgress(b)) std::fputc('\r', stderr);
                    lastShown_ = now;
                }
            }
            bool readFailed = false;
            for (int i = 0; i < n_; ++i) {
                blk[size_t(i)] = io_[size_t(i)]->read(b);
                if (blk[size_t(i)] != nullptr) continue;
                std::fprintf(stderr, "read error on device file %s, block #%lu=0x%lX\n",
                             name(i).c_str(), b, b);
                if (!opt_.forceContinue) return CHECK_READ;
                ++errors_;
                readFailed = true;
                // Puts the member just past the bad block so that reading can go on: after a
                // failure at block 7 the offset is 8192. The other members of the row are still
                // read.
                uint64_t pos = (b + 1) * kBlockBytes;
                if (!io_[size_t(i)]->seek(pos)) {
                    std::perror("tessick: recover from block read error seek");
                    return CHECK_RECOVER_SEEK;
                }
                std::fprintf(stderr, "debug: continue: seek is now %lu=0x%lX (block %lu=0x%lX)\n",
                             pos, pos, pos / kBlockBytes, pos / kBlockBytes);
                std::fprintf(stderr, "continuing ...\n");
            }
            // With a block missing the row can be neither compared nor rebuilt, so it is left as
            // it is and the set is marked.
            if (readFailed) {
                std::fprintf(stderr, "skipping block %lu=0x%lX because of read error\n", b, b);
                set_.rowsLeftUnfixed = true;
                continue;
            }
            int rc = set_.level() == 1 ? mirrorRow(b, blk) : parityRow(b, blk, x);
            if (rc != CHECK_OK) return rc;
        }
        return CHECK_OK;
    }

    // Works on eight bytes at a time, which divides the 1024 evenly. The copies through memcpy
    // allow source blocks of any alignment.
    static void xorInto(uint8_t* acc, const uint8_t* src) {
        for (size_t k = 0; k < kBlockBytes; k += 8) {
            uint64_t a, v;
            std::memcpy(&a, acc + k, 8);
            std::memcpy(&v, src + k, 8);
            a ^= v;
            std::memcpy(acc + k, &a, 8);
        }
    }

    static bool allZero(const uint8_t* p) {
        uint64_t any = 0;
        for (size_t k = 0; k < kBlockBytes; k += 8) {
            uint64_t v;
            std::memcpy(&v, p + k, 8);
            any |= v;
        }
        return any == 0;
    }

    // Data and parity blocks of an intact row cancel out: bytes 5A and 3C have parity 66, and the
    // three together give 0. It does not matter which member holds the parity, so the layout and
    // chunk size play no part.
    int parityRow(uint64_t b, const std::vector<const uint8_t*>& blk, uint8_t* x) {
        std::memset(x, 0, kBlockBytes);
        for (int i = 0; i < n_; ++i)
            xorInto(x, blk[size_t(i)]);
        static const uint8_t zero[kBlockBytes] = {};
        if (std::memcmp(x, zero, kBlockBytes) == 0) return CHECK_OK;

        showProgress(b);
        if (!opt_.quiet) std::fprintf(stderr, "row #%lu=0x%lX incorrect\n", b, b);
        // A non-zero result tells that the row is wrong but not which member is. Only a known
        // failed member can be rewritten.
        if (opt_.fix && failed_ >= 0) {
            if (!opt_.quiet) std::fprintf(stderr, " ... synced.\n");
            // Starts afresh and leaves out the failed member, so the result is what that member
            // ought to hold: with 3C lost, 5A and 66 give 3C again.
            std::memset(x, 0, kBlockBytes);
            for (int i = 0; i < n_; ++i)
                if (i != failed_) xorInto(x, blk[size_t(i)]);
            if (!io_[size_t(failed_)]->write(b, x)) {
                std::fprintf(stderr, "write error on device file %s, block #%lu=0x%lX\n",
                             name(failed_).c_str(), b, b);
                // Set before the return, so the mark holds whether the run stops or continues.
                set_.rowsLeftUnfixed = true;
                if (!opt_.forceContinue) return CHECK_PARITY_WRITE;
                ++errors_;
                std::fprintf(stderr, "continuing with next row\n");
            }
            return CHECK_OK;
        }
        if (!opt_.quiet) std::fprintf(stderr, " ... not synced.\n");
        if (opt_.fix) std::fprintf(stderr, "no failed disk known or specified so cannot fix\n");
        set_.rowsLeftUnfixed = true;
        return CHECK_OK;
    }

    // Compares each member with the source block and, when fixing, overwrites those that differ.
    // Without fixing it goes through all members, so each differing copy is reported.
    int mirrorRow(uint64_t b, const std::vector<const uint8_t*>& blk) {
        const uint8_t* src = blk[size_t(source_)];
        bool writeFailed = false;
        for (int i = 0; i < n_; ++i) {
            if (i == source_ || std::memcmp(blk[size_t(i)], src, kBlockBytes) == 0) continue;
            showProgress(b);
            if (!opt_.quiet)
                std::fprintf(stderr, "block #%lu=0x%lX on %s differs", b, b, name(i).c_str());
            if (!opt_.fix) {
                if (!opt_.quiet) std::fprintf(stderr, " ... not synced.\n");
                set_.rowsLeftUnfixed = true;
                continue;
            }
            if (!opt_.quiet) std::fprintf(stderr, " ... synced.\n");
            if (!io_[size_t(i)]->write(b, src)) {
                std::fprintf(stderr, "write error on device file %s, block #%lu=0x%lX\n",
                             name(i).c_str(), b, b);
                writeFailed = true;
                // The first failed write ends this row: later members are not compared, and the
                // row adds one to the error count.
                break;
            }
        }
        if (!writeFailed) return CHECK_OK;
        set_.rowsLeftUnfixed = true;
        if (!opt_.forceContinue) return CHECK_MIRROR_WRITE;
        ++errors_;
        std::fprintf(stderr, "continuing with next row\n");
        return CHECK_OK;
    }

    SetEntry& set_;
    const Options& opt_;
    const MemberIoFactory& makeIo_;
    // An empty function selects the steady clock, measured from start_.
    ElapsedClock clock_;
    int n_;
    uint64_t total_;
    std::vector<std::unique_ptr<MemberIo>> io_;
    // For both indices -1 means none. The source matters to mirrors, the failed member to parity
    // sets.
    int source_ = -1;
    int failed_ = -1;
    int nFailed_ = 0;
    unsigned long errors_ = 0;
    std::chrono::steady_clock::time_point start_;
    long lastShown_ = 0; // whole seconds after the start
};

} // namespace

// The checker lives only for this one expression, which is why it may keep references to the
// arguments.
int checkSet(SetEntry& set, const Options& opt, const MemberIoFactory& makeIo,
             ElapsedClock elapsed) {
    return RowChecker(set, opt, makeIo, std::move(elapsed)).run();
}

} // namespace tessick
