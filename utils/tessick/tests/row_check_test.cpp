// The row check against members held in memory, where read and write
// faults can be placed on chosen blocks.
#include "RowCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using namespace tessick;

namespace {

// One member device in memory. The two sets hold block numbers, not byte offsets, at which a read
// or a write is to fail.
struct MemMember {
    std::vector<uint8_t> data;
    std::set<uint64_t> badReads, badWrites;
};

// Hands the row check the fixture's own buffers, found by device name. Repairs therefore land
// directly in disks_, where a test can look at them after the run. The map must outlive the
// object, and open must succeed before read or write, since m_ is null until then.
class MemIo : public MemberIo {
  public:
    explicit MemIo(std::map<std::string, MemMember>& disks) : disks_(disks) {}
    bool open(const std::string& name) override {
        auto it = disks_.find(name);
        if (it == disks_.end()) return false;
        m_ = &it->second;
        return true;
    }
    const uint8_t* read(uint64_t b) override {
        // A null pointer is how a read error is reported. On success the pointer leads into the
        // member's data itself, so a later write to the block shows through it.
        if (m_->badReads.count(b)) return nullptr;
        return &m_->data[b * kBlockBytes];
    }
    bool write(uint64_t b, const uint8_t* d) override {
        // A failed write leaves the old bytes in place, so a test can tell that nothing was
        // repaired.
        if (m_->badWrites.count(b)) return false;
        std::copy(d, d + kBlockBytes, &m_->data[b * kBlockBytes]);
        return true;
    }
    // Reads and writes carry their block number, so there is no position to keep here.
    bool seek(uint64_t) override { return true; }
    void close() override {}

  private:
    std::map<std::string, MemMember>& disks_;
    MemMember* m_ = nullptr;
};

// A test calls makeSet, damages members through disk(i), sets opt_ and then runs check. makeSet
// renews the set and the disks but leaves opt_ alone, so options set for a first run still hold in
// a second one within the same test.
class RowCheckTest : public ::testing::Test {
  protected:
    // A consistent set: for parity levels the last member holds the xor.
    void makeSet(int level, int n, uint32_t kBlocks = 64) {
        // A new entry also clears rowsLeftUnfixed from an earlier run.
        set_ = SetEntry();
        set_.mdName = "/dev/md0";
        // The level and size go into the built superblock, the disk count and descriptors into the
        // one read from the members.
        set_.built.w[SB_LEVEL] = uint32_t(level);
        set_.built.w[SB_SIZE] = kBlocks;
        set_.read.w[SB_NR_DISKS] = uint32_t(n);
        // Drops the damage and the placed faults of an earlier run along with the data.
        disks_.clear();
        for (int i = 0; i < n; ++i) {
            std::string name = "/dev/d" + std::to_string(i);
            Member m;
            m.name = name;
            m.raidDisk = i;
            m.validSb = true;
            set_.members.push_back(m);
            set_.read.desc(i, D_NUMBER) = uint32_t(i);
            set_.read.desc(i, D_STATE) = DS_ACTIVE | DS_SYNC;
            disks_[name].data.assign(kBlocks * kBlockBytes, 0);
        }
        std::vector<uint8_t*> d;
        for (int i = 0; i < n; ++i)
            d.push_back(disk(i).data.data());
        // When i reaches the last member, x holds the xor of those before it. For k = 1 and three
        // members, d0 gets 31, d1 gets 48 and d2 gets 31 ^ 48 = 47. At level 1 the value doesn't
        // depend on i, so the members are equal.
        for (size_t k = 0; k < kBlocks * kBlockBytes; ++k) {
            uint8_t x = 0;
            for (int i = 0; i < n; ++i) {
                uint8_t v = level == 1 ? uint8_t(k * 7 + 3) : uint8_t(k * 31 + size_t(i) * 17);
                if (level != 1 && i == n - 1) v = x;
                d[size_t(i)][k] = v;
                x ^= v;
            }
        }
    }

    MemMember& disk(int i) { return disks_["/dev/d" + std::to_string(i)]; }

    // Runs the check once with both streams captured; out_ and err_ hold the text of the latest
    // run alone. Damage and repairs stay in disks_, so calling it again without makeSet continues
    // from what the first run left.
    int check(ElapsedClock clock = {}) {
        MemberIoFactory f = [this] { return std::make_unique<MemIo>(disks_); };
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int rc = checkSet(set_, opt_, f, std::move(clock));
        out_ = ::testing::internal::GetCapturedStdout();
        err_ = ::testing::internal::GetCapturedStderr();
        return rc;
    }

    SetEntry set_;
    Options opt_;
    std::map<std::string, MemMember> disks_;
    std::string out_, err_;
};

TEST_F(RowCheckTest, ReadErrorStopsOrIsCountedAndLeavesRowUnfixed) {
    makeSet(5, 3);
    disk(1).badReads.insert(5);
    EXPECT_EQ(check(), CHECK_READ);
    EXPECT_NE(err_.find("read error on device file /dev/d1, block #5=0x5\n"), std::string::npos);

    makeSet(5, 3);
    disk(1).badReads.insert(5);
    opt_.forceContinue = true;
    EXPECT_EQ(check(), CHECK_OK);
    // The check resumes at the block after the bad one: 6 x 1024 bytes = 6144.
    EXPECT_NE(err_.find("debug: continue: seek is now 6144=0x1800 (block 6=0x6)\ncontinuing ...\n"
                        "skipping block 5=0x5 because of read error\n"),
              std::string::npos);
    EXPECT_NE(err_.find("tessick: Error count: 1\n"), std::string::npos);
    EXPECT_TRUE(set_.rowsLeftUnfixed);
}

TEST_F(RowCheckTest, ParityWriteErrorByForceContinue) {
    makeSet(5, 3);
    // Without a valid superblock this member becomes the one to rebuild, which gives --fix a
    // target. Rows 7 and 9 are then damaged on it, and row 7 refuses the repair.
    set_.members[2].validSb = false; // the member to rebuild
    disk(2).data[7 * kBlockBytes] ^= 0xff;
    disk(2).data[9 * kBlockBytes] ^= 0xff;
    disk(2).badWrites.insert(7);
    opt_.fix = true;
    EXPECT_EQ(check(), CHECK_PARITY_WRITE);
    EXPECT_NE(err_.find("write error on device file /dev/d2, block #7=0x7\n"), std::string::npos);
    // The first run stops at row 7, so row 9 is still wrong when the second run, on the same data,
    // gets there.
    EXPECT_EQ(err_.find("row #9=0x9"), std::string::npos);

    opt_.forceContinue = true;
    EXPECT_EQ(check(), CHECK_OK);
    EXPECT_NE(err_.find("continuing with next row\nrow #9=0x9 incorrect\n ... synced.\n"),
              std::string::npos);
    EXPECT_NE(err_.find("tessick: Error count: 1\n"), std::string::npos);
    EXPECT_TRUE(set_.rowsLeftUnfixed);
    // Row 9 was really rewritten: its parity is the xor of the two data members again.
    EXPECT_EQ(disk(2).data[9 * kBlockBytes],
              disk(0).data[9 * kBlockBytes] ^ disk(1).data[9 * kBlockBytes]);
}

TEST_F(RowCheckTest, MirrorWriteErrorEndsTheRow) {
    makeSet(1, 3);
    // Both copies differ from d0 in the same row, and the first of them can't be written.
    disk(1).data[3 * kBlockBytes] ^= 1;
    disk(2).data[3 * kBlockBytes] ^= 1;
    disk(1).badWrites.insert(3);
    opt_.fix = true;
    EXPECT_EQ(check(), CHECK_MIRROR_WRITE);
    // The comparisons of the row end at the failed write: d2 is not reached.
    EXPECT_EQ(err_.find("on /dev/d2 differs"), std::string::npos);
    EXPECT_NE(disk(2).data[3 * kBlockBytes], disk(0).data[3 * kBlockBytes]);
}

TEST_F(RowCheckTest, MirrorWithoutUsableSourceIsRefused) {
    makeSet(1, 2);
    set_.members[0].validSb = false;
    // The mask has one bit per member, so 2 marks member 1. Member 0 has no valid superblock,
    // which leaves no source to compare with.
    opt_.failedMask = 2;
    EXPECT_EQ(check(), CHECK_FAILED_MEMBERS);
    EXPECT_NE(err_.find("no usable source disk for raid level 1 set /dev/md0\n"),
              std::string::npos);
    EXPECT_EQ(out_.find("source disk"), std::string::npos);

    // A forced source is taken even when it is marked failed.
    opt_.forceSource = "/dev/d1";
    EXPECT_EQ(check(), CHECK_OK);
    EXPECT_NE(out_.find("source disk 1 (/dev/d1)\n"), std::string::npos);
}

// A clock on which every reading is one second later than the one before.
ElapsedClock tickingClock() {
    // The count is shared, so copies of the clock go on from one another instead of each starting
    // afresh. The first reading is 1.
    auto t = std::make_shared<long>(0);
    return [t] { return ++*t; };
}

TEST_F(RowCheckTest, ProgressLineEvery256BlocksFromTheSkipCount) {
    makeSet(5, 3, 2100);
    // The first multiple of 256 from block 1000 on is 1024, and 1024 of 2100 blocks is 48.7
    // percent, printed as 48. rfind with position 0 matches at the very start, so nothing may be
    // printed before this text.
    opt_.skipBlocks = 1000;
    EXPECT_EQ(check(tickingClock()), CHECK_OK);
    EXPECT_EQ(err_.rfind("skipping 1000=0x3E8 blocks first ...\nblock 1024=0x400 (48% done; ~", 0),
              0u)
        << err_;
    EXPECT_NE(err_.find(" elapsed) \rblock 1280=0x500 (60% done; ~"), std::string::npos);
    EXPECT_NE(err_.find("block 2048=0x800 (97% done; ~"), std::string::npos);
    EXPECT_EQ(err_.find("block 768="), std::string::npos);

    // Left time: (2100 / 1024 - 1) x 2 seconds on the second reading.
    makeSet(5, 3, 2100);
    // Starting right on a multiple of 256 reports that block at once. The estimate comes to 1.05 x
    // 2 = 2.1 seconds, shown as 0:02.
    opt_.skipBlocks = 1024;
    EXPECT_EQ(check(tickingClock()), CHECK_OK);
    EXPECT_EQ(err_.rfind("skipping 1024=0x400 blocks first ...\nblock 1024=0x400 (48% done; ~0:02 "
                         "left 0:02 elapsed) \r",
                         0),
              0u)
        << err_;
}

TEST_F(RowCheckTest, ProgressOnAWrongRowAtBlockZeroOfATinySet) {
    // At block 0 no blocks are done to estimate from, so the time left is expected as 0:00. Fifty
    // blocks also keep the set below one full progress interval.
    makeSet(5, 3, 50);
    disk(0).data[0] ^= 1;
    EXPECT_EQ(check(tickingClock()), CHECK_OK);
    EXPECT_NE(err_.find("( 0% done; ~0:00 left 0:03 elapsed) row #0=0x0 incorrect\n"),
              std::string::npos)
        << err_;
}

TEST_F(RowCheckTest, TinySetAndUnfixableRowsAreFlagged) {
    makeSet(5, 3);
    // The members still hold 64 blocks; just the size given to the check shrinks.
    set_.built.w[SB_SIZE] = 7; // fewer than 100 blocks
    disk(0).data[2 * kBlockBytes] ^= 4;
    opt_.fix = true;
    // A wrong row that can't be repaired doesn't fail the check. The flag tested below is what
    // makes main withhold the superblocks.
    EXPECT_EQ(check(), CHECK_OK);
    EXPECT_NE(err_.find("row #2=0x2 incorrect\n ... not synced.\nno failed disk known or specified "
                        "so cannot fix\n"),
              std::string::npos);
    EXPECT_TRUE(set_.rowsLeftUnfixed);
}

} // namespace
