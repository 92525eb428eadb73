// The two ends of a DCC file transfer without their sockets: the receiver
// writes chunks to its file and says which 4-byte acknowledgement to send
// when; the sender hands out the file in blocks of 2048 and follows the
// acknowledgements to the final total.  Counts are 64-bit; an
// acknowledgement carries the total modulo 2^32, most significant byte first.
#pragma once

#include <QByteArray>

#include <cstdint>

class zPelDccReceiver {
  public:
    zPelDccReceiver() = default;
    ~zPelDccReceiver();
    zPelDccReceiver(const zPelDccReceiver&) = delete;
    zPelDccReceiver& operator=(const zPelDccReceiver&) = delete;

    // Opens dir/name.part for writing (never through a symbolic link, a
    // part file left by an earlier try starts again); dir/name itself must
    // not exist, or be a regular file and replace set.  Returns 0 or the
    // errno.
    int open(const QByteArray& dir, const QByteArray& name, bool replace, std::uint64_t size);
    // Writes a chunk.  False on a write error (the transfer ends, nothing is
    // acknowledged).  *ack is set to the 4 bytes to send, or left empty.
    bool chunk(const char* data, int n, QByteArray* ack);
    // The socket's write buffer drained; *ack as for chunk (the final total
    // when it was held back while the previous one was in flight).
    void drained(QByteArray* ack);
    // The connection closed: 0 complete, < 0 short, > 0 long.  Once the
    // whole size has arrived the part file takes the name; a short one
    // keeps its ".part" (for the user to resume by hand) and one that got
    // no byte is removed.  *error is set to the errno of a failed rename.
    int finish(int* error = nullptr);
    // The file being written, and the name it gets once whole.
    const QByteArray& partPath() const { return part_; }

    std::uint64_t total() const { return total_; }
    std::uint64_t size() const { return size_; }

    static QByteArray ackBytes(std::uint64_t total);

  private:
    void maybeAck(QByteArray* ack);
    int fd_ = -1;
    QByteArray path_, part_;
    std::uint64_t size_ = 0, total_ = 0, acked_ = 0;
    bool inFlight_ = false;
};

class zPelDccSender {
  public:
    enum { blockSize = 2048 };
    zPelDccSender() = default;
    ~zPelDccSender();
    zPelDccSender(const zPelDccSender&) = delete;
    zPelDccSender& operator=(const zPelDccSender&) = delete;

    // 0 or the errno; an empty file is refused with EINVAL.
    int open(const QByteArray& path);
    std::uint64_t size() const { return size_; }
    // The next block; empty at the end of the file (then shut down the
    // sending side and wait for the final acknowledgement).  False on a
    // read error.
    bool nextBlock(QByteArray* block);
    // Bytes received from the peer; true once the final total is acknowledged.
    bool acks(const char* data, int n);
    std::uint64_t sent() const { return sent_; }
    std::uint32_t lastAck() const { return lastAck_; }

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0, sent_ = 0;
    std::uint32_t lastAck_ = 0;
    bool gotAck_ = false;
    QByteArray partial_;
};
