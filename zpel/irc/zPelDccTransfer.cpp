// DCC file transfer: files, blocks and acknowledgements.
#include "zPelDccTransfer.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Moves a file's bytes between disk and caller and keeps the counts on which DCC acknowledgements
// depend. A receiver is opened, fed through chunk, told through drained when an acknowledgement
// has left, and ended by finish, which also runs on destruction and before a new open. A sender is
// opened, asked for blocks until an empty one comes, and given the peer's bytes through acks.
// Neither touches a socket; the caller carries the bytes.
zPelDccReceiver::~zPelDccReceiver() {
    finish();
}

int zPelDccReceiver::open(const QByteArray& dir, const QByteArray& name, bool replace,
                          std::uint64_t size) {
    // Must come before the counts are reset, since it judges the earlier transfer by its own size
    // and total.
    finish();
    size_ = size;
    total_ = acked_ = 0;
    inFlight_ = false;
    const QByteArray path = dir + '/' + name;
    struct stat st {};
    // lstat describes a link itself, not its target, so the link test below can work.
    if (::lstat(path.constData(), &st) == 0) {
        if (!replace) return EEXIST;
        // Replace only a plain file: never a link, a device, a pipe or a
        // directory.
        if (S_ISLNK(st.st_mode)) return ELOOP;
        if (!S_ISREG(st.st_mode)) return EINVAL;
    }
    const QByteArray part = path + ".part";
    // Non-blocking so that a FIFO in the way cannot stall the open.
    const int fd =
        ::open(part.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return errno;
    int e = 0;
    // Checks the opened descriptor, not the path, so the answer concerns the very file that will
    // be written. The file is emptied only after it proved regular, and clearing the flags then
    // makes writes blocking again.
    if (::fstat(fd, &st) != 0)
        e = errno; // NOLINT(bugprone-branch-clone): each failed call gives its errno
    else if (!S_ISREG(st.st_mode))
        e = EINVAL;
    else if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0)
        e = errno;
    if (e) {
        ::close(fd);
        // Returns the saved value because close may change errno.
        return e;
    }
    fd_ = fd;
    path_ = path;
    part_ = part;
    return 0;
}

QByteArray zPelDccReceiver::ackBytes(std::uint64_t total) {
    const std::uint32_t t = std::uint32_t(total);
    QByteArray b(4, '\0');
    // A total of 5000 is 0x1388 and gives the bytes 00 00 13 88.
    b[0] = char(t >> 24);
    b[1] = char(t >> 16);
    b[2] = char(t >> 8);
    b[3] = char(t);
    return b;
}

void zPelDccReceiver::maybeAck(QByteArray* ack) {
    if (ack) ack->clear();
    // At most one acknowledgement is under way, and no total is acknowledged twice. With size 5000
    // and chunks of 2048, 2048 and 904, the totals 2048 and 4096 pass as multiples of 128 and 5000
    // passes as the final one.
    if (inFlight_ || total_ == acked_) return;
    if (total_ % 128 == 0 || (size_ && total_ == size_)) {
        acked_ = total_;
        inFlight_ = true;
        if (ack) *ack = ackBytes(total_);
    }
}

bool zPelDccReceiver::chunk(const char* data, int n, QByteArray* ack) {
    if (ack) ack->clear();
    if (fd_ < 0) return false;
    for (int done = 0; done < n;) {
        const ssize_t w = ::write(fd_, data + done, size_t(n - done));
        // An interrupted write is retried, and a short one continues behind the bytes already
        // written.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += int(w);
    }
    // Counted only once the whole chunk is written, so an acknowledgement never covers bytes that
    // failed.
    total_ += std::uint64_t(n);
    maybeAck(ack);
    return true;
}

void zPelDccReceiver::drained(QByteArray* ack) {
    inFlight_ = false;
    if (ack) ack->clear();
    // A multiple of 128 missed while busy waits for the next chunk; the
    // final total does not, as no chunk may follow it.
    if (size_ && total_ == size_) maybeAck(ack);
}

int zPelDccReceiver::finish(int* error) {
    if (error) *error = 0;
    // Computed before the descriptor test, so a repeated call returns the same result without
    // touching the files. With size 0, meaning none is known, any byte counts as long and the file
    // is still renamed.
    const int rc = total_ < size_ ? -1 : total_ > size_ ? 1 : 0;
    if (fd_ < 0) return rc;
    ::close(fd_);
    fd_ = -1;
    if (total_ == 0)
        ::unlink(part_.constData());
    else if (rc >= 0 && ::rename(part_.constData(), path_.constData()) != 0 && error)
        *error = errno;
    return rc;
}

zPelDccSender::~zPelDccSender() {
    if (fd_ >= 0) ::close(fd_);
}

int zPelDccSender::open(const QByteArray& path) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return errno;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        ::close(fd_);
        // Keeps the destructor and the next open from closing the descriptor again.
        fd_ = -1;
        return EINVAL;
    }
    size_ = std::uint64_t(st.st_size);
    sent_ = 0;
    // lastAck_ keeps its old value, but acks ignores it until this flag is set again.
    gotAck_ = false;
    partial_.clear();
    return 0;
}

bool zPelDccSender::nextBlock(QByteArray* block) {
    char buf[blockSize];
    ssize_t r;
    do
        r = ::read(fd_, buf, sizeof buf);
    while (r < 0 && errno == EINTR);
    if (r < 0) {
        block->clear();
        return false;
    }
    *block = QByteArray(buf, int(r));
    // A file of 5000 bytes gives blocks of 2048, 2048 and 904, then an empty one that adds
    // nothing.
    sent_ += std::uint64_t(r);
    return true;
}

bool zPelDccSender::acks(const char* data, int n) {
    // TCP may split an acknowledgement anywhere, so up to three bytes wait here for the next call.
    // Of several complete ones the last counts.
    partial_.append(data, n);
    while (partial_.size() >= 4) {
        const auto* b = reinterpret_cast<const unsigned char*>(partial_.constData());
        lastAck_ =
            std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
        gotAck_ = true;
        partial_.remove(0, 4);
    }
    // All three tests are needed. A size of exactly 2^32 has low bits 0, which equal the initial
    // lastAck_; and with a size of 2^32 + 2048 the acknowledgement of the first block already
    // matches, although most of the file is unsent.
    return gotAck_ && lastAck_ == std::uint32_t(size_) && sent_ == size_;
}
