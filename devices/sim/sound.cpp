// The simulated DSP and mixer of the sound card.
#include "sim.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/soundcard.h>

namespace devsim {
namespace {

// Called only after the answer is stored in the argument, so the trace shows the value granted,
// not the one asked for.
void value_field(std::string& f, long long v) {
    f += " value=" + std::to_string(v);
}

// Bytes in one sample of one channel. Only the four 16 bit formats count as two; dsp_read turns
// this into a byte rate.
int format_bytes(int fmt) {
    return fmt == AFMT_S16_LE || fmt == AFMT_S16_BE || fmt == AFMT_U16_LE || fmt == AFMT_U16_BE ? 2
                                                                                                : 1;
}

} // namespace

// The argument carries the wish in and the granted value out. RESET, SYNC and POST return before
// it is read and add no field to the trace.
int dsp_request(device& d, unsigned long req, void* arg, std::string& f) {
    dsp_state& s = d.dsp;
    int* v = static_cast<int*>(arg);
    switch (req) {
    case SNDCTL_DSP_RESET:
    case SNDCTL_DSP_SYNC:
    case SNDCTL_DSP_POST:
        return 0;
    case SNDCTL_DSP_SPEED:
        s.rate = std::max(s.rate_lo, std::min(*v, s.rate_hi));
        *v = s.rate;
        break;
    case SNDCTL_DSP_STEREO:
        // The request speaks of 0 or 1, the state of 1 or 2 channels, hence the conversion both
        // ways. A card with ch_lo of 2 answers 1 even when mono was asked for.
        s.channels = std::max(s.ch_lo, std::min(*v ? 2 : 1, s.ch_hi));
        *v = s.channels - 1;
        break;
    case SNDCTL_DSP_CHANNELS:
        s.channels = std::max(s.ch_lo, std::min(*v, s.ch_hi));
        *v = s.channels;
        break;
    case SNDCTL_DSP_SETFMT:
        // A format not on the list is no error: the current one stays, and the answer tells the
        // caller so.
        if (std::find(s.formats.begin(), s.formats.end(), *v) != s.formats.end()) s.format = *v;
        *v = s.format;
        break;
    case SNDCTL_DSP_GETFMTS:
        *v = 0;
        // Each AFMT value is a single bit, so the default formats 8 and 16 come out as 24.
        for (int fmt : s.formats)
            *v |= fmt;
        break;
    case SNDCTL_DSP_GETBLKSIZE:
        *v = s.blksize;
        break;
    case SNDCTL_DSP_SETFRAGMENT:
        break;
    default:
        return ENOTTY;
    }
    value_field(f, *v);
    return 0;
}

long dsp_read(device& d, opened& o, void* buf, std::size_t count, clock::time_point& until) {
    dsp_state& s = d.dsp;
    std::size_t block = static_cast<std::size_t>(std::max(1, s.blksize));
    // A request of at least one block is cut to whole blocks: 3000 bytes with a block of 1024 give
    // 2048. A smaller request is met in full.
    std::size_t n = count < block ? count : count / block * block;
    auto* p = static_cast<uint8_t*>(buf);
    // Every byte is the low eight bits of its position in the stream, so a reader can spot lost or
    // repeated data across reads.
    for (std::size_t i = 0; i < n; ++i)
        p[i] = static_cast<uint8_t>(o.read_pos + static_cast<long long>(i));
    if (o.read_pos == 0) o.read_start = clock::now();
    o.read_pos += static_cast<long long>(n);
    long long per_second = static_cast<long long>(s.rate) * s.channels * format_bytes(s.format);
    // The time comes from all bytes since the first read, so small delays between reads do not add
    // up. At 32000 bytes a second, position 4096 is due after 128 ms. The lower bound of 1 keeps
    // the division from failing.
    until =
        o.read_start + std::chrono::microseconds(o.read_pos * 1000000 / std::max(1LL, per_second));
    return static_cast<long>(n);
}

int mixer_request(device& d, unsigned long req, void* arg, std::string& f) {
    mixer_state& m = d.mixer;
    if (_IOC_TYPE(req) != 'M' || _IOC_SIZE(req) != sizeof(int)) return ENOTTY;
    int nr = static_cast<int>(_IOC_NR(req));
    // Reading and writing a control share one number; only the direction bits of the request tell
    // them apart.
    bool write = (_IOC_DIR(req) & _IOC_WRITE) != 0;
    int* v = static_cast<int*>(arg);
    // Sets bit n for each channel n that passes the test: channels 6, 7 and 8 give 0x1c0.
    auto mask = [&](auto pick) {
        int bits = 0;
        for (const auto& [n, c] : m.channels)
            if (pick(c)) bits |= 1 << n;
        return bits;
    };
    switch (nr) {
    case SOUND_MIXER_RECSRC:
        if (write) m.recsrc = *v & mask([](const mixer_channel& c) { return c.rec; });
        *v = m.recsrc;
        break;
    case SOUND_MIXER_DEVMASK:
        *v = mask([](const mixer_channel&) { return true; });
        break;
    case SOUND_MIXER_RECMASK:
        *v = mask([](const mixer_channel& c) { return c.rec; });
        break;
    case SOUND_MIXER_STEREODEVS:
        *v = mask([](const mixer_channel& c) { return c.stereo; });
        break;
    case SOUND_MIXER_CAPS:
        *v = 0;
        break;
    default: {
        f += " channel=" + std::to_string(nr);
        auto it = m.channels.find(nr);
        if (it == m.channels.end()) return EINVAL;
        mixer_channel& c = it->second;
        if (write) {
            // The left level sits in the low byte, the right one in the next, each capped at 100.
            // A mono channel ignores the right byte and repeats the left.
            c.left = std::min(*v & 0xff, 100);
            c.right = c.stereo ? std::min((*v >> 8) & 0xff, 100) : c.left;
        }
        *v = c.left | (c.right << 8);
        f += " left=" + std::to_string(c.left) + " right=" + std::to_string(c.right);
        // Returns here because the left and right fields stand in place of the value field.
        return 0;
    }
    }
    value_field(f, *v);
    return 0;
}

} // namespace devsim
