// Setting up the sound device in the order the driver expects: format,
// channels, rate, then the fragment size; input starts last.
#include "dspInput.h"

#include "MOVIE_PARAMS.h"
#include "zdev.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/soundcard.h>

// Recording from a sound device: the constructor opens it, setup agrees the format with the driver
// and starts input, and the read methods then fill one shared block. A failed open is only
// reported here and shows later, when setup returns 0. setup must succeed before anything is read,
// because it also sizes the block.
dspInput::dspInput(const char* device) {
    fd = zdev_open(device, O_RDONLY);
    if (fd < 0) std::fprintf(stderr, "%s: %s: %s\n", "open", device, std::strerror(errno));
}

dspInput::~dspInput() {
    if (fd >= 0) zdev_close(fd);
}

// p goes in as the wish and comes back as what was agreed. On failure its channels, bits and rate
// are all 0 and so is the result; otherwise the result is the descriptor.
int dspInput::setup(MOVIE_PARAMS* p) {
    auto off = [p] {
        p->channels = p->bits = p->rate = 0;
        return 0;
    };
    if (p->bits != 8 && p->bits != 16) {
        std::fprintf(stderr, "%d bit sound not supported\n", p->bits);
        return off();
    }
    if (fd < 0) return off();
    if (p->bits == 16) {
        int format = AFMT_S16_LE;
        // The driver may accept the call yet put another format into the variable, so both are
        // checked. On failure bits becomes 8 and the next block tries that.
        if (zdev_ioctl(fd, SNDCTL_DSP_SETFMT, &format) != 0 || format != AFMT_S16_LE) {
            std::fprintf(stderr, "no 16 bit sound, trying 8 bit...\n");
            p->bits = 8;
        }
    }
    if (p->bits == 8) {
        int format = AFMT_U8;
        if (zdev_ioctl(fd, SNDCTL_DSP_SETFMT, &format) != 0 || format != AFMT_U8) {
            std::fprintf(stderr, "Oops: no 8 bit sound ?\n");
            return off();
        }
    }
    // The driver writes back the values it really uses, which may differ from those asked for.
    zdev_ioctl(fd, SNDCTL_DSP_CHANNELS, &p->channels);
    zdev_ioctl(fd, SNDCTL_DSP_SPEED, &p->rate);
    int size = 0;
    // Asked after format, channels and rate, since the fragment size can depend on them.
    if (zdev_ioctl(fd, SNDCTL_DSP_GETBLKSIZE, &size) != 0 || size <= 0) return off();
    block.assign(static_cast<size_t>(size), 0);
    // Input is switched off and then on, so recording starts here and not during the setup.
    int trigger = ~PCM_ENABLE_INPUT;
    zdev_ioctl(fd, SNDCTL_DSP_SETTRIGGER, &trigger);
    trigger = PCM_ENABLE_INPUT;
    zdev_ioctl(fd, SNDCTL_DSP_SETTRIGGER, &trigger);
    return fd;
}

// Reads as much as the block holds: one fragment after setup, more once read has enlarged it.
const unsigned char* dspInput::readBlock() {
    return read(block.size());
}

// Returns the shared block, valid until the next read, or null on failure.
const unsigned char* dspInput::read(std::size_t bytes) {
    if (bytes > block.size()) block.resize(bytes);
    size_t got = 0;
    // A read may bring less than was asked for, so the parts are gathered: 4096 bytes may come as
    // 1024 and 3072.
    while (got < bytes) {
        ssize_t n = zdev_read(fd, block.data() + got, bytes - got);
        // A signal interrupted the call before any data came; it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        // End of data counts as a failure too, and the bytes already gathered are given up.
        if (n <= 0) {
            std::fprintf(stderr, "read /dev/dsp: %s\n",
                         n < 0 ? std::strerror(errno) : "short read");
            return nullptr;
        }
        got += static_cast<size_t>(n);
    }
    return block.data();
}
