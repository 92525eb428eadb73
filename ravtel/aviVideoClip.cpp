// The header is written twice: at open with the sizes still 0, and at close
// with the sizes and the sound format the device granted. Rows keep the
// bytes the card grabbed, 32-bit ones too, as the header says.
#include "aviVideoClip.h"

#include "dspInput.h"
#include "writeAll.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// RIFF sizes are 32 bits wide: the clip stops before they would overflow.
constexpr uint64_t riffLimit = 0xFFFFFFFFull - 1024;

void put32(std::vector<uint8_t>& b, int at, uint64_t v) {
    for (int i = 0; i < 4; ++i)
        b[static_cast<size_t>(at) + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, int at, int v) {
    b[static_cast<size_t>(at)] = static_cast<uint8_t>(v);
    b[static_cast<size_t>(at) + 1] = static_cast<uint8_t>(v >> 8);
}
void tag(std::vector<uint8_t>& b, int at, const char* four) {
    std::memcpy(b.data() + at, four, 4);
}

} // namespace

aviVideoClip::aviVideoClip() {
    descriptionText = "AVI video+audio";
}

aviVideoClip::~aviVideoClip() {
    closeClip();
}

std::vector<uint8_t> aviVideoClip::header() const {
    const int H = headerBytes();
    std::vector<uint8_t> b(static_cast<size_t>(H + 12), 0);
    const int fps = params.fps > 0 ? params.fps : 1;
    const int align = params.bits / 8 * params.channels;
    const int soundPerSecond = sound ? align * params.rate : 0;
    const uint64_t length = H + 12 + movieBytes;
    const bool closed = fd < 0;
    tag(b, 0, "RIFF");
    put32(b, 4, closed ? length - 8 : 0);
    tag(b, 8, "AVI ");
    tag(b, 12, "LIST");
    put32(b, 16, closed ? H - 20 : 0);
    tag(b, 20, "hdrl");
    tag(b, 24, "avih");
    put32(b, 28, 56);
    put32(b, 32, 1000000 / fps);
    put32(b, 36, static_cast<uint64_t>(bytesPerFrame) * fps + soundPerSecond);
    put32(b, 48, closed ? frames : 0);
    put32(b, 56, sound ? 2 : 1);
    put32(b, 64, params.width);
    put32(b, 68, params.height);
    tag(b, 88, "LIST");
    put32(b, 92, 108);
    tag(b, 96, "strl");
    tag(b, 100, "strh");
    put32(b, 104, 48);
    tag(b, 108, "vids");
    put32(b, 128, 1000000 / fps);
    put32(b, 132, 1000000);
    put32(b, 140, closed ? frames : 0);
    tag(b, 156, "strf");
    put32(b, 160, 40);
    put32(b, 164, 40);
    put32(b, 168, params.width);
    put32(b, 172, params.height);
    put16(b, 176, 1);
    put16(b, 178,
          params.width && params.height
              ? static_cast<int>(bytesPerFrame / params.width / params.height * 8)
              : 0);
    put32(b, 184, static_cast<uint64_t>(bytesPerFrame));
    if (sound) {
        tag(b, 204, "LIST");
        put32(b, 208, 84);
        tag(b, 212, "strl");
        tag(b, 216, "strh");
        put32(b, 220, 48);
        tag(b, 224, "auds");
        put32(b, 244, align);
        put32(b, 248, soundPerSecond);
        put32(b, 256, closed && align ? soundBytes / align : 0);
        put32(b, 268, align);
        tag(b, 272, "strf");
        put32(b, 276, 16);
        put16(b, 280, 1);
        put16(b, 282, params.channels);
        put32(b, 284, params.rate);
        put32(b, 288, soundPerSecond);
        put16(b, 292, align);
        put16(b, 294, params.bits);
    }
    tag(b, H, "LIST");
    put32(b, H + 4, closed ? 4 + movieBytes : 0);
    tag(b, H + 8, "movi");
    return b;
}

bool aviVideoClip::writeChecked(const void* data, size_t n, const char* what) {
    if (::write_all(fd, data, n)) return true;
    report(what, file, errno ? errno : EIO);
    return false;
}

bool aviVideoClip::writeRows(std::vector<iovec>& v, const char* what) {
    // writev takes at most IOV_MAX pieces, and may write less than asked.
    size_t at = 0;
    while (at < v.size()) {
        int count = static_cast<int>(std::min<size_t>(v.size() - at, 1024));
        ssize_t n = writev(fd, v.data() + at, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            report(what, file, errno ? errno : EIO);
            return false;
        }
        while (n > 0 && at < v.size()) {
            size_t take = std::min<size_t>(static_cast<size_t>(n), v[at].iov_len);
            v[at].iov_base = static_cast<char*>(v[at].iov_base) + take;
            v[at].iov_len -= take;
            n -= static_cast<ssize_t>(take);
            if (v[at].iov_len == 0) ++at;
        }
    }
    return true;
}

int aviVideoClip::openClip(const char* name, MOVIE_PARAMS* p) {
    const clipFormat* row = clipFormatRow(0, p->format);
    if (!row) row = &aviFormats[1];
    std::snprintf(p->extension, sizeof p->extension, "%s", ".avi");
    extensionText = ".avi";
    params = *p;
    sound = params.channels > 0;
    if (!sound) descriptionText = "AVI silent movie";
    file = withExtension(name, ".avi");
    palette = row->palette;
    bytesPerPixel = row->numerator / row->denominator;
    bytesPerFrame = frameBytes(*row, params.width, params.height);
    if (palette != 4 && palette != 5 && palette != 6) {
        std::fprintf(stderr, "%s:%d:%s\n", "avivideoclip", 341, "unsupported video format");
        problemText = "unsupported video format";
        stop = true;
        return -1;
    }
    fd = open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        report("open", file, errno);
        // Nothing can be written: the recording ends at once.
        stop = true;
        return -1;
    }
    if (sound) {
        dsp = std::make_unique<dspInput>("/dev/dsp");
        if (dsp->setup(&params) == 0) {
            sound = false;
            dsp.reset();
            problemText = "no sound device: the clip is recorded without sound";
        }
    }
    std::vector<uint8_t> h = header();
    if (!writeChecked(h.data(), h.size(), "write avi header")) {
        // Not even the header fits: no file is left.
        stop = true;
        close(fd);
        fd = -1;
        unlink(file.c_str());
        dsp.reset();
    }
    return stop ? -1 : 0;
}

// The sound of frame n's time: what the sample rate gives up to the end of
// that frame, less what the frames before took. One device block a frame
// held several frames' time of sound, and the picture ran ahead of it.
uint64_t aviVideoClip::soundForFrame(uint64_t n) const {
    const uint64_t fps = static_cast<uint64_t>(params.fps > 0 ? params.fps : 1);
    const uint64_t align = static_cast<uint64_t>(params.bits / 8 * params.channels);
    const uint64_t rate = static_cast<uint64_t>(params.rate);
    return (n + 1) * rate / fps * align - soundBytes;
}

int aviVideoClip::writeFrame(const unsigned char* frame) {
    if (fd < 0 || stop) return -1;
    const uint64_t due = sound ? soundForFrame(static_cast<uint64_t>(frames)) : 0;
    uint64_t next = movieBytes + 8 + bytesPerFrame + (sound ? 8 + due : 0);
    if (headerBytes() + 12 + next > riffLimit) {
        std::fprintf(stderr, "%s: %s: %s\n", "write frame", file.c_str(),
                     "the clip has reached the largest size an AVI file can tell");
        stop = true;
        return -1;
    }
    // A write that fails ends the clip; the file is cut back to the frames
    // written whole, which the header then counts.
    const off_t whole = static_cast<off_t>(headerBytes() + 12 + movieBytes);
    auto failed = [&] {
        stop = true;
        [[maybe_unused]] int cut = ftruncate(fd, whole);
        lseek(fd, whole, SEEK_SET);
        return -1;
    };
    uint64_t blockBytes = 0;
    if (sound) {
        const unsigned char* data = dsp->read(static_cast<size_t>(due));
        if (!data) {
            stop = true;
            return -1;
        }
        uint8_t chunk[8] = {'0', '1', 'w', 'b'};
        for (int i = 0; i < 4; ++i)
            chunk[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(due) >> (8 * i));
        if (!writeChecked(chunk, 8, "write audio header") ||
            !writeChecked(data, static_cast<size_t>(due), "write audio"))
            return failed();
        blockBytes = due;
    }
    uint8_t chunk[8] = {'0', '0', 'd', 'b'};
    for (int i = 0; i < 4; ++i)
        chunk[4 + i] = static_cast<uint8_t>(static_cast<uint64_t>(bytesPerFrame) >> (8 * i));
    if (!writeChecked(chunk, 8, "write frame header")) return failed();
    // The rows go out bottom-up straight from the grab buffer; a 32-bit
    // frame's fourth bytes, which the card leaves 0, are made opaque, as
    // players read them as alpha.
    const long line = static_cast<long>(params.width) * bytesPerPixel;
    if (bytesPerPixel == 4) {
        opaque.assign(frame, frame + bytesPerFrame);
        for (long i = 3; i < bytesPerFrame; i += 4)
            opaque[static_cast<size_t>(i)] = 255;
        frame = opaque.data();
    }
    std::vector<iovec>& v = rowVectors;
    v.resize(static_cast<size_t>(params.height));
    for (int y = 0; y < params.height; ++y)
        v[static_cast<size_t>(y)] = {const_cast<unsigned char*>(frame) +
                                         (params.height - 1 - y) * line,
                                     static_cast<size_t>(line)};
    if (!writeRows(v, "write frame")) return failed();
    if (sound) {
        movieBytes += blockBytes + 8;
        soundBytes += blockBytes;
    }
    movieBytes += static_cast<uint64_t>(bytesPerFrame) + 8;
    ++frames;
    return 0;
}

void aviVideoClip::closeClip() {
    if (fd < 0) return;
    int descriptor = fd;
    fd = -1; // the header now carries the final sizes
    std::vector<uint8_t> h = header();
    fd = descriptor;
    if (lseek(fd, 0, SEEK_SET) == 0) writeChecked(h.data(), h.size(), "write avi header");
    close(fd);
    fd = -1;
    dsp.reset();
    rowVectors.clear();
}
