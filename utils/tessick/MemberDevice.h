// Access to the members of a set: block devices or image files, addressed
// with 64-bit offsets.  Members are opened exclusively so that a device the
// kernel holds (a running array, a mounted file system) is never touched.
#pragma once

#include "Superblock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessick {

constexpr size_t kBlockBytes = 1024;

// An open descriptor that closes itself.
class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd& operator=(Fd&& o) noexcept;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }
    int reset();

  private:
    int fd_ = -1;
};

// Opens a member exclusively; flags are O_RDONLY, O_WRONLY or O_RDWR.
Fd openMember(const std::string& name, int flags);

// Size in 512-byte sectors; false with errno set.
bool memberSectors(int fd, uint64_t& sectors);

// Where the superblock lies: the size rounded down to 64 kB, less 64 kB.
uint64_t superblockPositionKb(uint64_t sectors);

bool readSuperblock(int fd, uint64_t posKb, Superblock& sb);
bool writeSuperblock(int fd, uint64_t posKb, const Superblock& sb);

// One member as the row check sees it.
class MemberIo {
  public:
    virtual ~MemberIo() = default;
    // Opens for reading and writing.
    virtual bool open(const std::string& name) = 0;
    // The 1024 bytes of block b, valid until the next read; nullptr on a
    // short or failed read.
    virtual const uint8_t* read(uint64_t block) = 0;
    virtual bool write(uint64_t block, const uint8_t* data) = 0;
    // Positions the member at a byte offset; false with errno set.
    virtual bool seek(uint64_t offset) = 0;
    virtual void close() = 0;
};

using MemberIoFactory = std::function<std::unique_ptr<MemberIo>()>;

// The real members: large sequential reads served one block at a time.
std::unique_ptr<MemberIo> makeFileMemberIo();

} // namespace tessick
