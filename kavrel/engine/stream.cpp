// Stream layer and the file transport; the rows of the network and webcam
// transports point into their own files.
#include "stream.h"

#include "engine_internal.h"
#include "frame_name.h"
#include "module_option.h"
#include "modules.h"
#include "net.h"
#include "process_state.h"
#include "webcam.h"
#include "write_all.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

namespace {

// Also the limit that decides in stream_read and stream_write whether a request goes through the
// buffer or straight to the descriptor.
constexpr std::size_t BUFFER_BYTES = 1 << 16;

// The file transport's open functions overwrite fd without closing what it held, so a pass closes
// an end before opening it again.
process_state<stream_end> in_state, out_state;
stream_end& in_end = *in_state;
stream_end& out_end = *out_state;
int rformat = 0, wformat = 0;
int sync_flag = 0;
int engine_pid = 0;

const char* pfx() {
    return libgrab_pfx();
}

void syserr(const char* call, const std::string& object) {
    libgrab_error("%s error: %s (%s %s)", pfx(), std::strerror(errno), call, object.c_str());
}

// Turns a directory name into a file name. With raw24 in the header, "./" becomes "./p_%04d.raw24"
// when numbered and "./output.raw24" otherwise, and appended_at is 2. The header's name must
// therefore be filled in before the open.
void append_pattern(stream_end& e) {
    e.appended_at = std::string::npos;
    if (e.name.empty() || e.name.back() != '/') return;
    e.appended_at = e.name.size();
    e.name += e.numbered ? "p_%04d." : "output.";
    e.name += e.header.name;
}

// Restores the directory name so that the next pass can append the suffix of its own format. The
// size test covers a name that has become shorter than the remembered position.
void take_pattern_off(stream_end& e) {
    if (e.appended_at != std::string::npos && e.appended_at <= e.name.size())
        e.name.resize(e.appended_at);
    e.appended_at = std::string::npos;
}

// Declared ahead because flushing and closing report through it, while its body needs the
// transports table, which needs the file functions.
void write_failed(stream_end& e, const char* call, const std::string& object);

// Flushes our own write buffer; the caller names the file for messages.
void flush_out(stream_end& e, const std::string& object) {
    // The length is cleared before the write, so bytes that failed to go out are not sent a second
    // time when the end is closed.
    std::size_t len = std::exchange(e.len, 0);
    if (!write_all(e.fd, e.buffer.data(), len)) write_failed(e, "write", object);
}

const std::string& object_name(const stream_end& e) {
    return e.numbered ? e.current : e.name;
}

void close_end(stream_end& e, const std::string& object, bool writing) {
    if (e.fd < 0) return;
    if (writing && e.buffered) flush_out(e, object);
    // A failed flush may already have closed the descriptor and removed the frame file, so it is
    // checked again.
    if (e.fd < 0) return;
    int fd = e.fd;
    // Cleared before close(), so that write_failed, called when close() fails, does not close the
    // same descriptor twice.
    e.fd = -1;
    e.buffered = false;
    e.pos = e.len = 0;
    if (close(fd) == 0) return;
    if (writing)
        write_failed(e, "close", object);
    else
        syserr("close", object);
}

// Runs after the open, since an end without a descriptor stays unbuffered. The memory is kept from
// frame to frame and only the positions are reset.
void start_buffer(stream_end& e, bool buffered) {
    e.buffered = buffered && e.fd >= 0;
    e.pos = e.len = 0;
    if (e.buffered && e.buffer.size() != BUFFER_BYTES) e.buffer.resize(BUFFER_BYTES);
}

// --- file transport

void file_open_read(stream_end& e) {
    append_pattern(e);
    // Numbered input has no file to open yet. The descriptor stays -1 until file_next_read opens
    // the first frame, so -1 from stream_open_read is no failure here.
    if (e.numbered) return;
    e.fd = open(e.name.c_str(), O_RDONLY | O_CLOEXEC);
    if (e.fd < 0) syserr("open", e.name);
}

void file_open_write(stream_end& e) {
    append_pattern(e);
    if (e.numbered) return;
    e.fd = open(e.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (e.fd < 0) syserr("open", e.name);
}

void file_next_read(stream_end& e, int& n) {
    if (!e.numbered) return;
    e.fd = open(e.current.c_str(), O_RDONLY | O_CLOEXEC);
    // A frame file that does not open is not reported. The caller's number moves on by one, from 4
    // to 5 say, and the descriptor stays -1.
    if (e.fd < 0) n = n + 1;
}

void file_next_write(stream_end& e, int) {
    if (!e.numbered) return;
    e.fd = open(e.current.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (e.fd < 0) syserr("open", e.current);
}

void file_remove(stream_end& e, int n) {
    // The name is built from the pattern and n, not taken from current, so a frame other than the
    // one now open can be removed.
    unlink(frame_name(e.name, n).c_str());
}
void nothing(stream_end&) {}
void nothing_n(stream_end&, int) {}

void webcam_close_write(stream_end& e) {
    webcam_close(e, engine_pid);
}

// The row index is the value of rformat and wformat, and the entries follow the field order of
// struct transport. Webcam input is read as plain files. The net row has net_open_read in the
// read_header slot, so it runs from stream_read_header, before stream_open_read.
const transport transports[3] = {
    {"file", file_open_read, file_open_write, file_next_read, file_next_write, file_remove,
     file_remove, nothing, nothing, nothing, nothing},
    {"webcam", file_open_read, webcam_open_write, file_next_read, webcam_frame_done, file_remove,
     nothing_n, nothing, webcam_close_write, nothing, nothing},
    {"net", net_open_numbered, net_open_write, net_next_read, net_next_write, nothing_n, nothing_n,
     nothing, net_close_write, net_unread, net_open_read},
};

const transport& in_t() {
    return transports[rformat >= 0 && rformat < 3 ? rformat : 0];
}
const transport& out_t() {
    return transports[wformat >= 0 && wformat < 3 ? wformat : 0];
}

// A frame file that could not be written whole (a full disk) is removed, so
// that the frames left are all whole; one file of all frames keeps what
// its format can still read.
void write_failed(stream_end& e, const char* call, const std::string& object) {
    // close() and unlink() below can change errno, so the cause of the failure is kept for the
    // message.
    int err = errno;
    // Comparing the remove function picks out the file transport; the webcam and net rows have
    // nothing_n there. With fd at -1 afterwards, further writes to this frame end in the EBADF
    // branch of stream_write.
    if (&e == &out_end && e.numbered && out_t().remove_write == file_remove) {
        if (e.fd >= 0) close(e.fd);
        e.fd = -1;
        e.buffered = false;
        e.pos = e.len = 0;
        unlink(e.current.c_str());
    }
    errno = err;
    syserr(call, object);
}

// Reads or sets a transport by its name in the table. An unknown name is reported and leaves the
// index as it was.
void transport_by_name(OptionCall& c, int& index) {
    if (!c.set) {
        option_answer(c, transports[index >= 0 && index < 3 ? index : 0].name);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(c.buf, transports[i].name) == 0) {
            index = i;
            return;
        }
    }
    libgrab_error("%s error: unknown transport format '%s'", pfx(), c.buf);
}

void stream_option(const char* name, char* buf, bool set) {
    option_check_args(name, buf);
    OptionCall c{name, buf, set};
    if (c.is("rname")) return option_text(c, in_end.name);
    if (c.is("wname")) return option_text(c, out_end.name);
    if (c.is("rformat")) return option_int(c, rformat, 0, 2);
    if (c.is("wformat")) return option_int(c, wformat, 0, 2);
    // The number of transports can only be asked for; setting it is accepted and changes nothing.
    // It has to match the size of the table.
    if (c.is("format nr")) {
        if (!set) option_answer(c, "3");
        return;
    }
    if (c.is("rformat str")) return transport_by_name(c, rformat);
    if (c.is("wformat str")) return transport_by_name(c, wformat);
    if (c.is("sync")) return option_int(c, sync_flag, 0, 1);
    option_unknown(name);
}

// Builds the progress text, such as "./p_0003.raw24 [3]" for frame 3.
void set_frame_text(bool dest, const std::string& file, int n) {
    std::string text = file + " [" + std::to_string(n) + "]";
    if (dest)
        set_destprogress(text.c_str());
    else
        set_srcprogress(text.c_str());
}

// Shifting an unsigned copy gives the same bytes on any host: 640 becomes 80 02 00 00 in hex.
// get_le32 reverses it, negative values included.
void put_le32(unsigned char* p, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(u >> (8 * i));
}

int32_t get_le32(const unsigned char* p) {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(p[i]) << (8 * i);
    return static_cast<int32_t>(u);
}

} // namespace

void stream_configure(const char* name, const char* value) {
    stream_option(name, const_cast<char*>(value), true);
}
void stream_inquire(const char* name, char* answer) {
    stream_option(name, answer, false);
}
// The number is handed to webcam_close when webcam output ends, and is 0 until this has run.
void stream_remember_pid() {
    engine_pid = static_cast<int>(getpid());
}

// Layout: the revision in byte 0, the name from byte 1, width at 84 and height at 88. At most 82
// name bytes are copied, so byte 83 stays zero and ends the name.
void stream_header_pack(const stream_header& h, unsigned char out[STREAM_HEADER_BYTES]) {
    std::memset(out, 0, STREAM_HEADER_BYTES);
    out[0] = static_cast<unsigned char>(h.revision);
    std::memcpy(out + 1, h.name, strnlen(h.name, sizeof h.name - 1));
    put_le32(out + 84, h.width);
    put_le32(out + 88, h.height);
}

stream_header stream_header_unpack(const unsigned char in[STREAM_HEADER_BYTES]) {
    stream_header h;
    h.revision = in[0];
    std::memcpy(h.name, in + 1, sizeof h.name - 1);
    // The terminator is set here and not taken from the input, so a name that fills its whole
    // field still ends.
    h.name[sizeof h.name - 1] = '\0';
    h.width = get_le32(in + 84);
    h.height = get_le32(in + 88);
    return h;
}

// --- output side

int stream_write_header(const char* format, int width, int height, bool numbered, bool buffered) {
    set_destprogress(out_end.name.c_str());
    out_end.numbered = numbered;
    // The header is complete before open_write is called, because append_pattern takes the file
    // suffix from its name.
    out_end.header = stream_header{};
    std::snprintf(out_end.header.name, sizeof out_end.header.name, "%s", format);
    out_end.header.width = width;
    out_end.header.height = height;
    out_end.current = out_end.name;
    out_t().open_write(out_end);
    start_buffer(out_end, buffered);
    return out_end.fd;
}

int stream_next_write_frame(int n, bool buffered) {
    if (sync_flag && out_end.fd >= 0) {
        // fsync covers only what the kernel has been given, so our own buffer goes out first. Both
        // act on the previous frame and must come before its file is closed.
        if (out_end.buffered) flush_out(out_end, object_name(out_end));
        fsync(out_end.fd);
    }
    if (out_end.numbered) {
        // The old file is closed while current still names it; an error then reports, and
        // write_failed removes, the right file.
        close_end(out_end, out_end.current, true);
        out_end.current = frame_name(out_end.name, n);
    }
    set_frame_text(true, object_name(out_end), n);
    out_t().next_write(out_end, n);
    // A single file of all frames keeps the buffer set up with the header, as a reset here would
    // drop the bytes still waiting in it.
    if (out_end.numbered) start_buffer(out_end, buffered);
    return out_end.fd;
}

// Small writes collect in the buffer. One that no longer fits goes out together with the waiting
// bytes, and failures are reported through write_failed, not returned.
void stream_write(const void* bytes, std::size_t count) {
    stream_end& e = out_end;
    const std::string& object = object_name(e);
    if (e.fd < 0) {
        errno = EBADF;
        syserr("write", object);
        return;
    }
    auto* p = static_cast<const unsigned char*>(bytes);
    if (e.buffered) {
        // An exact fit still counts: with 16 bytes waiting, up to 65520 more are only copied.
        if (e.len + count <= e.buffer.size()) {
            std::memcpy(e.buffer.data() + e.len, p, count);
            e.len += count;
            return;
        }
        if (e.len > 0) {
            // The bytes waiting (a frame's header) go out with the frame in
            // one call.
            iovec v[2] = {{e.buffer.data(), e.len}, {const_cast<unsigned char*>(p), count}};
            e.len = 0;
            int first = 0;
            while (first < 2) {
                ssize_t w = writev(e.fd, v + first, 2 - first);
                if (w < 0 && errno == EINTR) continue;
                if (w <= 0) {
                    // A write of zero bytes sets no errno, so the message is given a cause.
                    if (w == 0) errno = ENOSPC;
                    write_failed(e, "write", object);
                    return;
                }
                auto n = static_cast<std::size_t>(w);
                // Steps past what a short write has sent. With pieces of 15 and 100000 bytes and
                // 40015 written, the first is done, and the second moves on by 40000 with 60000
                // left.
                while (first < 2 && n >= v[first].iov_len)
                    n -= v[first++].iov_len;
                if (first < 2) {
                    v[first].iov_base = static_cast<unsigned char*>(v[first].iov_base) + n;
                    v[first].iov_len -= n;
                }
            }
            return;
        }
    }
    // Reached without buffering, or with an empty buffer and a block larger than it.
    if (!write_all(e.fd, p, count)) write_failed(e, "write", object);
}

void stream_write_int32(int32_t v) {
    unsigned char b[4];
    put_le32(b, v);
    stream_write(b, 4);
}

void stream_remove_write_frame(int n) {
    // In a single file of all frames there is no separate frame to remove.
    if (out_end.numbered) out_t().remove_write(out_end, n);
}

// The transport's own closing step comes first, while the descriptor is open and buffered bytes
// are still waiting. The pattern comes off last, since errors in close_end need the full name.
void stream_close_write() {
    out_t().close_write(out_end);
    close_end(out_end, object_name(out_end), true);
    take_pattern_off(out_end);
    out_end.current = out_end.name;
}

const std::string& stream_write_current() {
    return object_name(out_end);
}

// --- input side

void stream_read_header(char* format, int& width, int& height) {
    set_srcprogress(in_end.name.c_str());
    in_end.header = stream_header{};
    std::snprintf(in_end.header.name, sizeof in_end.header.name, "%s", format);
    in_end.header.width = width;
    in_end.header.height = height;
    in_t().read_header(in_end);
    if (in_end.header.revision != 2)
        libgrab_error("%s error: input stream is rev. %i, need rev. %i", pfx(),
                      in_end.header.revision, 2);
    width = in_end.header.width;
    height = in_end.header.height;
    std::snprintf(format, sizeof in_end.header.name, "%s", in_end.header.name);
}

int stream_open_read(bool numbered, bool buffered) {
    in_end.numbered = numbered;
    // A value pushed back in an earlier pass must not turn up as the first number of this one.
    in_end.pushed = false;
    in_end.current = in_end.name;
    in_t().open_read(in_end);
    start_buffer(in_end, buffered);
    return in_end.fd;
}

int stream_next_read_frame(int& n, bool buffered) {
    if (in_end.numbered) {
        close_end(in_end, in_end.current, false);
        in_end.current = frame_name(in_end.name, n);
    }
    set_frame_text(false, object_name(in_end), n);
    in_t().next_read(in_end, n);
    if (in_end.numbered) start_buffer(in_end, buffered);
    return in_end.fd;
}

// Takes buffered bytes first, then refills the buffer for small requests or reads large ones
// straight into the caller's memory. On an error or early end it reports and returns, leaving the
// rest of the caller's memory as it was.
void stream_read(void* bytes, std::size_t count) {
    stream_end& e = in_end;
    auto* p = static_cast<unsigned char*>(bytes);
    while (count > 0) {
        if (e.buffered && e.pos < e.len) {
            std::size_t n = e.len - e.pos < count ? e.len - e.pos : count;
            std::memcpy(p, e.buffer.data() + e.pos, n);
            e.pos += n;
            p += n;
            count -= n;
            continue;
        }
        ssize_t r;
        if (e.fd < 0) {
            errno = EBADF;
            // The buffer is empty at this point, so refilling it from the start overwrites nothing
            // unread.
            r = -1;
        } else if (e.buffered && count < e.buffer.size()) {
            r = read(e.fd, e.buffer.data(), e.buffer.size());
            if (r > 0) {
                e.pos = 0;
                e.len = static_cast<std::size_t>(r);
                continue;
            }
        } else {
            r = read(e.fd, p, count);
            if (r > 0) {
                p += r;
                count -= static_cast<std::size_t>(r);
                continue;
            }
        }
        if (r < 0 && errno == EINTR) continue;
        if (r == 0)
            libgrab_error("%s error: end of file (read %s)", pfx(), object_name(e).c_str());
        else
            syserr("read", object_name(e));
        return;
    }
}

bool stream_read_at_end() {
    stream_end& e = in_end;
    // A pushed-back value is still to be read, so the input has not ended. Without a buffer there
    // is nowhere to keep a byte read ahead, so the answer is false.
    if (in_end.pushed || !e.buffered || e.fd < 0 || e.pos < e.len) return false;
    for (;;) {
        ssize_t r = read(e.fd, e.buffer.data(), e.buffer.size());
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return r == 0;
        // The bytes read to find out stay in the buffer for the next stream_read.
        e.pos = 0;
        e.len = static_cast<std::size_t>(r);
        return false;
    }
}

int32_t stream_read_int32() {
    if (in_end.pushed) {
        in_end.pushed = false;
        return in_end.pushed_value;
    }
    // Zeroed so that a read that fails at once gives 0 and not leftover memory.
    unsigned char b[4] = {};
    stream_read(b, 4);
    return get_le32(b);
}

// There is one slot: a second call before the next stream_read_int32 replaces the first value.
void stream_unread_int32(int32_t v) {
    in_end.pushed = true;
    in_end.pushed_value = v;
}

void stream_unread_frame() {
    in_t().unread(in_end);
}

void stream_remove_read_frame(int n) {
    if (in_end.numbered) in_t().remove_read(in_end, n);
}

void stream_close_read() {
    in_t().close_read(in_end);
    // Nothing is flushed on input; buffered bytes not yet read are dropped.
    close_end(in_end, object_name(in_end), false);
    take_pattern_off(in_end);
    in_end.current = in_end.name;
}
