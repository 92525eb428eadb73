// OSS sound requests answered from ALSA. The DSP keeps the OSS sequence
// (format, channels, rate one request at a time): each request applies the
// whole parameter set again and answers what ALSA granted.
#include "alsa_sound.h"

#include "alsa_mixer.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <linux/soundcard.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace alsa_sound {
namespace {

// Keeps ALSA capture streams and mixers behind plain descriptors. The open functions build a
// device and store it through keep under a fresh token; request and read_dsp fetch it again with
// find. They hold a shared pointer meanwhile, so a device closed by another thread lives until the
// running call ends. The mutex covers the map alone, not the ALSA calls. Helpers answer negative
// error codes, which the public functions turn into errno and -1.
struct dsp {
    snd_pcm_t* pcm = nullptr;
    snd_pcm_format_t format = SND_PCM_FORMAT_U8;
    unsigned channels = 1;
    unsigned rate = 8000;
    // Counted in frames, not bytes; 0 until apply has filled it in.
    snd_pcm_uframes_t period = 0;

    dsp() = default;
    dsp(const dsp&) = delete;
    dsp& operator=(const dsp&) = delete;
    ~dsp() {
        if (pcm) snd_pcm_close(pcm);
    }
};

// The open functions set exactly one of the two pointers, and request tells the kinds apart by
// whether pcm is set.
struct device {
    std::unique_ptr<dsp> pcm;
    std::unique_ptr<alsa_mixer> mixer;
};

std::mutex mu;
std::map<int, std::shared_ptr<device>> devices;

// ALSA's own diagnostics would land on a curses screen; the caller
// reports the failed open itself.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}

void quiet() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(quiet_alsa); });
}

// A descriptor the caller can hold and close; the device lives in the map.
int token() {
    // An eventfd is a real descriptor, so its number cannot clash with another one open in the
    // process. No sound passes through it.
    return eventfd(0, EFD_CLOEXEC);
}

// The card number after a node's base name ("dsp", "dsp1", "mixer2"); -1
// for the plain name, -2 for anything that is not a number.
int card_of(const char* path, const char* base) {
    // Only the length of base is used, to skip that many characters, so the node name must begin
    // with it: "/dev/dsp1" with "dsp" leaves "1".
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    const char* digits = name + std::strlen(base);
    if (*digits == '\0') return -1;
    char* end = nullptr;
    long n = std::strtol(digits, &end, 10);
    // Trailing characters and numbers above 31 are refused, so "dsp1x" and "dsp32" both give -2.
    if (*end != '\0' || n < 0 || n > 31) return -2;
    return int(n);
}

int oss_format(snd_pcm_format_t f) {
    return f == SND_PCM_FORMAT_S16_LE ? AFMT_S16_LE : AFMT_U8;
}

// Starts from everything the device can do and narrows it step by step; each choice limits the
// later ones, so the order counts. The near calls write the granted values back into d: if 8000 is
// asked and 44100 is the lowest rate left, d.rate becomes 44100, and the next request starts from
// there.
int apply(dsp& d) {
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    int rc = snd_pcm_hw_params_any(d.pcm, hw);
    if (rc < 0) return rc;
    snd_pcm_hw_params_set_access(d.pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (snd_pcm_hw_params_set_format(d.pcm, hw, d.format) < 0) {
        // The card's own format where ours is refused, and the caller
        // learns it from the answer.
        snd_pcm_format_t other =
            d.format == SND_PCM_FORMAT_U8 ? SND_PCM_FORMAT_S16_LE : SND_PCM_FORMAT_U8;
        if ((rc = snd_pcm_hw_params_set_format(d.pcm, hw, other)) < 0) return rc;
        d.format = other;
    }
    if ((rc = snd_pcm_hw_params_set_channels_near(d.pcm, hw, &d.channels)) < 0) return rc;
    if ((rc = snd_pcm_hw_params_set_rate_near(d.pcm, hw, &d.rate, nullptr)) < 0) return rc;
    if ((rc = snd_pcm_hw_params(d.pcm, hw)) < 0) return rc;
    snd_pcm_hw_params_get_period_size(hw, &d.period, nullptr);
    return 0;
}

// Two channels of 16 bits make 4 bytes, one channel of 8 bits makes 1.
int frame_bytes(const dsp& d) {
    return (d.format == SND_PCM_FORMAT_S16_LE ? 2 : 1) * int(d.channels);
}

int dsp_request(dsp& d, unsigned long req, int* v) {
    switch (req) {
    case SNDCTL_DSP_RESET:
    case SNDCTL_DSP_SYNC:
    case SNDCTL_DSP_POST:
        // Dropping leaves the stream stopped with its pending samples gone; it must be prepared
        // again before it can be read.
        snd_pcm_drop(d.pcm);
        return snd_pcm_prepare(d.pcm);
    case SNDCTL_DSP_SETFMT:
        // A format other than these two leaves d.format alone, and the answer then names the one
        // in force. AFMT_QUERY only reads it, without setting up the device again.
        if (*v == AFMT_U8 || *v == AFMT_S16_LE)
            d.format = *v == AFMT_U8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
        if (*v != AFMT_QUERY) {
            int rc = apply(d);
            if (rc < 0) return rc;
        }
        *v = oss_format(d.format);
        return 0;
    case SNDCTL_DSP_GETFMTS: {
        snd_pcm_hw_params_t* hw;
        snd_pcm_hw_params_alloca(&hw);
        // The test runs against the full range of the device, so the current settings do not
        // narrow the answer.
        snd_pcm_hw_params_any(d.pcm, hw);
        *v = 0;
        if (snd_pcm_hw_params_test_format(d.pcm, hw, SND_PCM_FORMAT_U8) == 0) *v |= AFMT_U8;
        if (snd_pcm_hw_params_test_format(d.pcm, hw, SND_PCM_FORMAT_S16_LE) == 0) *v |= AFMT_S16_LE;
        return 0;
    }
    case SNDCTL_DSP_CHANNELS:
    case SNDCTL_DSP_STEREO: {
        bool stereo_call = req == SNDCTL_DSP_STEREO;
        if (*v < 0) return -EINVAL;
        // STEREO carries a flag and CHANNELS a count. STEREO with 1 asks for two channels and
        // answers 1 if they are granted, 0 if only one is.
        d.channels = stereo_call ? (*v ? 2 : 1) : unsigned(*v);
        int rc = apply(d);
        if (rc < 0) return rc;
        *v = stereo_call ? int(d.channels) - 1 : int(d.channels);
        return 0;
    }
    case SNDCTL_DSP_SPEED: {
        if (*v <= 0) return -EINVAL;
        d.rate = unsigned(*v);
        int rc = apply(d);
        if (rc < 0) return rc;
        *v = int(d.rate);
        return 0;
    }
    // The block is one period in bytes: 1024 frames of 4 bytes give 4096.
    case SNDCTL_DSP_GETBLKSIZE:
        if (d.period == 0) {
            int rc = apply(d);
            if (rc < 0) return rc;
        }
        *v = int(d.period) * frame_bytes(d);
        return 0;
    // Accepted without effect; the period remains ALSA's choice, which GETBLKSIZE reports.
    case SNDCTL_DSP_SETFRAGMENT:
        return 0;
    default:
        return -ENOTTY;
    }
}

std::shared_ptr<device> find(int fd) {
    std::lock_guard<std::mutex> l(mu);
    auto it = devices.find(fd);
    return it == devices.end() ? nullptr : it->second;
}

// If no token can be made, d is destroyed on return, which closes the device.
int keep(std::shared_ptr<device> d) {
    int fd = token();
    if (fd < 0) return -1;
    std::lock_guard<std::mutex> l(mu);
    devices[fd] = std::move(d);
    return fd;
}

int fail(int rc) {
    errno = rc < 0 ? -rc : EIO;
    return -1;
}

} // namespace

int open_dsp(const char* path) {
    int card = card_of(path, "dsp");
    if (card == -2) {
        errno = ENODEV;
        return -1;
    }
    quiet();
    // A plain "dsp" goes to the default device of the ALSA configuration. A numbered node goes to
    // that card through the plug layer, which converts formats and rates the hardware lacks.
    std::string name = card < 0 ? "default" : "plughw:" + std::to_string(card);
    auto d = std::make_shared<device>();
    d->pcm = std::make_unique<dsp>();
    int rc = snd_pcm_open(&d->pcm->pcm, name.c_str(), SND_PCM_STREAM_CAPTURE, 0);
    if (rc < 0) {
        d->pcm->pcm = nullptr;
        return fail(rc);
    }
    // The OSS defaults: 8 bits, mono, 8000 samples a second.
    if ((rc = apply(*d->pcm)) < 0) return fail(rc);
    return keep(std::move(d));
}

int open_mixer(const char* path) {
    int card = card_of(path, "mixer");
    if (card == -2) {
        errno = ENODEV;
        return -1;
    }
    quiet();
    int err = 0;
    auto d = std::make_shared<device>();
    // The plain "mixer" node means card 0.
    d->mixer = alsa_mixer::open(card < 0 ? 0 : card, err);
    if (d->mixer == nullptr) {
        errno = err;
        return -1;
    }
    return keep(std::move(d));
}

bool owns(int fd) {
    return find(fd) != nullptr;
}

int close_device(int fd) {
    std::shared_ptr<device> d;
    {
        std::lock_guard<std::mutex> l(mu);
        auto it = devices.find(fd);
        if (it == devices.end()) {
            errno = EBADF;
            return -1;
        }
        // The entry leaves the map before the descriptor is closed. In the other order, another
        // thread could be given the same number by keep and lose its new entry to this erase.
        d = std::move(it->second);
        devices.erase(it);
    }
    // The device is let go outside the lock, so a slow ALSA close does not hold up other lookups.
    d.reset();
    return close(fd);
}

int request(int fd, unsigned long req, void* arg) {
    std::shared_ptr<device> d = find(fd);
    if (d == nullptr || arg == nullptr) {
        errno = d ? EFAULT : EBADF;
        return -1;
    }
    int rc = d->pcm ? dsp_request(*d->pcm, req, static_cast<int*>(arg))
                    : d->mixer->request(req, static_cast<int*>(arg));
    return rc < 0 ? fail(rc) : 0;
}

ssize_t read_dsp(int fd, void* buf, std::size_t count) {
    std::shared_ptr<device> d = find(fd);
    if (d == nullptr || d->pcm == nullptr) {
        errno = d ? EINVAL : EBADF;
        return -1;
    }
    dsp& p = *d->pcm;
    std::size_t fb = std::size_t(frame_bytes(p));
    // Only whole frames are read: 10 bytes at 4 per frame ask for 2 frames and return at most 8
    // bytes. A buffer smaller than one frame gets 0.
    snd_pcm_uframes_t frames = count / fb;
    if (frames == 0) return 0;
    for (;;) {
        snd_pcm_sframes_t got = snd_pcm_readi(p.pcm, buf, frames);
        if (got >= 0) return ssize_t(std::size_t(got) * fb);
        // An overrun loses samples, as an OSS DSP does, and reading goes on.
        if (snd_pcm_recover(p.pcm, int(got), 1) < 0) return fail(int(got));
    }
}

} // namespace alsa_sound
