// Member devices and image files: exclusive opening, size, superblock I/O and
// the buffered block access of the row check.
#include "MemberDevice.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessick {

Fd& Fd::operator=(Fd&& o) noexcept {
    if (this != &o) {
        reset();
        fd_ = o.release();
    }
    return *this;
}

int Fd::reset() {
    int rc = 0;
    if (fd_ >= 0) rc = ::close(fd_);
    fd_ = -1;
    return rc;
}

Fd openMember(const std::string& name, int flags) {
    // O_EXCL on a block device fails with EBUSY while the kernel holds it.
    return Fd(::open(name.c_str(), flags | O_EXCL | O_CLOEXEC));
}

bool memberSectors(int fd, uint64_t& sectors) {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    if (S_ISREG(st.st_mode)) {
        sectors = static_cast<uint64_t>(st.st_size) / 512;
        return true;
    }
    if (!S_ISBLK(st.st_mode)) {
        errno = ENOTBLK;
        return false;
    }
    uint64_t bytes = 0;
    if (ioctl(fd, BLKGETSIZE64, &bytes) != 0) return false;
    sectors = bytes / 512;
    return true;
}

uint64_t superblockPositionKb(uint64_t sectors) {
    uint64_t kb = sectors / 2;
    return (kb & ~uint64_t(63)) - 64;
}

namespace {
bool fullPread(int fd, uint8_t* buf, size_t len, uint64_t off) {
    size_t done = 0;
    while (done < len) {
        ssize_t n = pread(fd, buf + done, len - done, static_cast<off_t>(off + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool fullPwrite(int fd, const uint8_t* buf, size_t len, uint64_t off) {
    size_t done = 0;
    while (done < len) {
        ssize_t n = pwrite(fd, buf + done, len - done, static_cast<off_t>(off + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
} // namespace

bool readSuperblock(int fd, uint64_t posKb, Superblock& sb) {
    uint8_t buf[kSuperblockBytes];
    if (!fullPread(fd, buf, sizeof buf, posKb * 1024)) return false;
    sb.fromBytes(buf);
    return true;
}

bool writeSuperblock(int fd, uint64_t posKb, const Superblock& sb) {
    uint8_t buf[kSuperblockBytes];
    sb.toBytes(buf);
    return fullPwrite(fd, buf, sizeof buf, posKb * 1024);
}

namespace {

// Reads ahead in large pieces: the check walks every member strictly in
// order, and one system call per 1 KB block would make it far slower than
// the disks.  A piece that cannot be read whole falls back to the one block.
class FileMemberIo : public MemberIo {
  public:
    bool open(const std::string& name) override {
        fd_ = openMember(name, O_RDWR);
        if (!fd_.ok()) return false;
        posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        buf_.resize(kReadAhead);
        return true;
    }

    const uint8_t* read(uint64_t block) override {
        uint64_t off = block * kBlockBytes;
        if (off >= bufOff_ && off + kBlockBytes <= bufOff_ + bufLen_) return &buf_[off - bufOff_];
        bufLen_ = 0;
        ssize_t n;
        do {
            n = pread(fd_.get(), buf_.data(), buf_.size(), static_cast<off_t>(off));
        } while (n < 0 && errno == EINTR);
        if (n >= static_cast<ssize_t>(kBlockBytes)) {
            bufOff_ = off;
            bufLen_ = static_cast<size_t>(n) / kBlockBytes * kBlockBytes;
            return buf_.data();
        }
        if (!fullPread(fd_.get(), buf_.data(), kBlockBytes, off)) return nullptr;
        bufOff_ = off;
        bufLen_ = kBlockBytes;
        return buf_.data();
    }

    bool write(uint64_t block, const uint8_t* data) override {
        uint64_t off = block * kBlockBytes;
        if (!fullPwrite(fd_.get(), data, kBlockBytes, off)) return false;
        // Keep the read-ahead copy equal to the member.
        if (off >= bufOff_ && off + kBlockBytes <= bufOff_ + bufLen_ &&
            data != &buf_[off - bufOff_])
            std::copy(data, data + kBlockBytes, &buf_[off - bufOff_]);
        return true;
    }

    bool seek(uint64_t offset) override {
        return lseek(fd_.get(), static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
    }

    void close() override {
        fd_.reset();
        buf_.clear();
        bufLen_ = 0;
    }

  private:
    static constexpr size_t kReadAhead = 64 << 10;
    Fd fd_;
    std::vector<uint8_t> buf_;
    uint64_t bufOff_ = 0;
    size_t bufLen_ = 0;
};

} // namespace

std::unique_ptr<MemberIo> makeFileMemberIo() {
    return std::make_unique<FileMemberIo>();
}

} // namespace tessick
