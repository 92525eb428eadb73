// The simulated capture card: inputs, tuner and stations, picture, audio,
// overlay window and the numbered frames that VIDIOCMCAPTURE paints.
#include "picture.h"
#include "sim.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace devsim {
namespace {

// Answers the Video4Linux 1 requests of a simulated card from its card_state, and adds the fields
// of a request to a trace string as " name=value" pairs. card_request offers a request to four
// group handlers in turn. A capture takes two steps: VIDIOCMCAPTURE notes the wanted picture, a
// number and a due time for one frame slot, and VIDIOCSYNC later paints that slot. The shared
// frame memory is made by card_memory on first need, and frame_size holds its value only from then
// on. No lock is taken here: callers hold the device's mutex while they touch the state.
void field(std::string& out, const char* name, long long v) {
    out += ' ';
    out += name;
    out += '=';
    out += std::to_string(v);
}

void text_field(std::string& out, const char* name, const char* v) {
    out += ' ';
    out += name;
    out += '=';
    out += v;
}

// Only an exact frequency match counts, and the first one in list order wins. The pointer goes
// into c.stations, so it holds only as long as that vector is unchanged.
const station* tuned(const card_state& c) {
    for (const auto& s : c.stations)
        if (s.freq == c.freq) return &s;
    return nullptr;
}

void trace_channel(std::string& f, const video_channel& v) {
    field(f, "channel", v.channel);
    text_field(f, "name", v.name);
    field(f, "tuners", v.tuners);
    field(f, "flags", v.flags);
    field(f, "type", v.type);
    field(f, "norm", v.norm);
}

void trace_tuner(std::string& f, const video_tuner& t) {
    field(f, "tuner", t.tuner);
    text_field(f, "name", t.name);
    field(f, "rangelow", static_cast<long long>(t.rangelow));
    field(f, "rangehigh", static_cast<long long>(t.rangehigh));
    field(f, "flags", t.flags);
    field(f, "mode", t.mode);
    field(f, "signal", t.signal);
}

void trace_picture(std::string& f, const video_picture& p) {
    field(f, "brightness", p.brightness);
    field(f, "hue", p.hue);
    field(f, "colour", p.colour);
    field(f, "contrast", p.contrast);
    field(f, "whiteness", p.whiteness);
    field(f, "depth", p.depth);
    field(f, "palette", p.palette);
}

void trace_audio(std::string& f, const video_audio& a) {
    field(f, "audio", a.audio);
    field(f, "volume", a.volume);
    field(f, "bass", a.bass);
    field(f, "treble", a.treble);
    field(f, "flags", a.flags);
    text_field(f, "name", a.name);
    field(f, "mode", a.mode);
}

// The clips come as a separate argument because the caller may want its own list or the card's
// copy traced. A null list or a clipcount of zero or less adds no clip; a clip at 10,20 of 30 by
// 40 adds " clip=10,20,30,40".
void trace_window(std::string& f, const video_window& w, const video_clip* clips) {
    field(f, "x", w.x);
    field(f, "y", w.y);
    field(f, "width", w.width);
    field(f, "height", w.height);
    field(f, "chromakey", w.chromakey);
    field(f, "flags", w.flags);
    field(f, "clipcount", w.clipcount);
    for (int i = 0; clips && i < w.clipcount; ++i)
        f += " clip=" + std::to_string(clips[i].x) + "," + std::to_string(clips[i].y) + "," +
             std::to_string(clips[i].width) + "," + std::to_string(clips[i].height);
}

// Asks for the size of a 1 by 1 picture, so a palette is accepted exactly when picture_bytes gives
// it a size above zero.
bool card_palette(unsigned p) {
    return picture_bytes(p, 1, 1) > 0;
}

// Queues one frame slot and returns 0 or EINVAL. Everything is checked before anything is stored,
// so a refused request neither uses up a number nor moves the card's schedule. A slot that is
// already queued is simply overwritten with the new request, number and due time.
int mcapture(card_state& c, opened& o, const video_mmap& m) {
    if (m.frame >= static_cast<unsigned>(c.frames) || m.width < c.minw || m.width > c.maxw ||
        m.height < c.minh || m.height > c.maxh || !card_palette(m.format))
        return EINVAL;
    std::size_t i = m.frame;
    c.asked[i] = m;
    c.numbers[i] = o.captures++;
    // The card fills queued frames one after another at its frame rate.
    clock::time_point now = clock::now();
    // With fps 25 a frame takes 1000000 / 25 = 40000 microseconds, so two captures queued together
    // on an idle card are due after 40 and 80 ms. Taking the later of now and last_due keeps a
    // card that stood idle from handing out due times in the past. Without a positive fps a frame
    // is due at once.
    if (c.fps > 0) {
        c.last_due = std::max(now, c.last_due) + std::chrono::microseconds(1000000 / c.fps);
        c.due[i] = c.last_due;
    } else {
        c.due[i] = now;
    }
    c.queued[i] = true;
    return 0;
}

} // namespace

// Makes the frame memory once and answers true at once on later calls. c.mem is set last, so it
// stays null after a failure and callers can rely on it as the sign that the memory is there.
bool card_memory(device& d) {
    card_state& c = d.card;
    if (c.mem) return true;
    // Each slot has room for the largest picture at 4 bytes a pixel, rounded up to a multiple of
    // 4096 so that every slot starts on such a boundary. A maximum of 100 by 100 needs 40000 bytes
    // and gets 40960.
    c.frame_size = (static_cast<long>(c.maxw) * c.maxh * 4 + 4095) / 4096 * 4096;
    std::size_t total = static_cast<std::size_t>(c.frame_size) * static_cast<std::size_t>(c.frames);
    // The frames live in a memory file and not in plain heap memory, so that zdev_mmap can map the
    // same pages for the client. MAP_SHARED below is what makes painted frames show up in that
    // other mapping.
    c.mem_fd = memfd_create("devsim-frames", MFD_CLOEXEC);
    if (c.mem_fd < 0 || ftruncate(c.mem_fd, static_cast<off_t>(total)) != 0) return false;
    void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, c.mem_fd, 0);
    if (p == MAP_FAILED) return false;
    c.mem = static_cast<uint8_t*>(p);
    return true;
}

// Returns at once for a time already past. It must be called without the device's mutex, or the
// other threads using the device would stall for the whole wait.
void card_wait(clock::time_point until) {
    std::this_thread::sleep_until(until);
}

namespace {

// The card, its inputs and the tuner: what they are and what they are set to.
int capability_request(device& d, opened& /*o*/, unsigned long req, void* arg, std::string& f) {
    card_state& c = d.card;
    switch (req) {
    case VIDIOCGCAP: {
        auto& v = *static_cast<video_capability*>(arg);
        std::memset(&v, 0, sizeof v);
        // snprintf cuts a long name to the record's array and still ends it with a zero byte.
        std::snprintf(v.name, sizeof v.name, "%s", c.name.c_str());
        v.type = c.type;
        v.channels = static_cast<int>(c.inputs.size());
        v.audios = 1;
        v.maxwidth = c.maxw, v.maxheight = c.maxh, v.minwidth = c.minw, v.minheight = c.minh;
        text_field(f, "name", v.name);
        field(f, "type", v.type);
        field(f, "channels", v.channels);
        field(f, "audios", v.audios);
        field(f, "maxwidth", v.maxwidth);
        field(f, "maxheight", v.maxheight);
        field(f, "minwidth", v.minwidth);
        field(f, "minheight", v.minheight);
        return 0;
    }
    case VIDIOCGCHAN: {
        auto& v = *static_cast<video_channel*>(arg);
        // The caller chooses the input through v.channel. On a refusal only that field is traced,
        // since the rest of the record has not been filled in.
        if (v.channel < 0 || v.channel >= static_cast<int>(c.inputs.size())) {
            field(f, "channel", v.channel);
            return EINVAL;
        }
        // Input 0 is the television input, whatever its configured name; the others are cameras
        // without tuner or audio.
        bool tv = v.channel == 0;
        std::snprintf(v.name, sizeof v.name, "%s",
                      c.inputs[static_cast<std::size_t>(v.channel)].c_str());
        v.tuners = tv ? 1 : 0;
        v.flags = tv ? VIDEO_VC_TUNER | VIDEO_VC_AUDIO : 0;
        v.type = tv ? VIDEO_TYPE_TV : VIDEO_TYPE_CAMERA;
        v.norm = static_cast<uint16_t>(c.norm);
        trace_channel(f, v);
        return 0;
    }
    case VIDIOCSCHAN: {
        auto& v = *static_cast<video_channel*>(arg);
        // Traced before the checks, so that a refused request also shows what was asked. The norm
        // is kept once for the whole card, and VIDIOCGCHAN reports it for every input.
        trace_channel(f, v);
        if (v.channel < 0 || v.channel >= static_cast<int>(c.inputs.size()) || v.norm > 3)
            return EINVAL;
        c.input = v.channel;
        c.norm = v.norm;
        return 0;
    }
    case VIDIOCGTUNER: {
        auto& t = *static_cast<video_tuner*>(arg);
        if (t.tuner != 0) {
            field(f, "tuner", t.tuner);
            return EINVAL;
        }
        std::snprintf(t.name, sizeof t.name, "%s", "Tuner");
        // Video4Linux 1 counts in steps of 1/16 MHz while VIDEO_TUNER_LOW is not set, so the range
        // runs from 720 / 16 = 45 MHz to 14000 / 16 = 875 MHz.
        t.rangelow = 720;
        t.rangehigh = 14000;
        t.flags = VIDEO_TUNER_PAL | VIDEO_TUNER_NTSC | VIDEO_TUNER_SECAM | VIDEO_TUNER_NORM;
        t.mode = static_cast<uint16_t>(c.tuner_mode);
        // There is a signal only while input 0 is selected and the frequency equals that of a
        // listed station; otherwise the strength is 0.
        const station* s = c.input == 0 ? tuned(c) : nullptr;
        t.signal = static_cast<uint16_t>(s ? s->signal : 0);
        trace_tuner(f, t);
        return 0;
    }
    case VIDIOCSTUNER: {
        auto& t = *static_cast<video_tuner*>(arg);
        trace_tuner(f, t);
        if (t.tuner != 0 || t.mode > 3) return EINVAL;
        c.tuner_mode = t.mode;
        return 0;
    }
    case VIDIOCGFREQ:
    case VIDIOCSFREQ: {
        bool set = req == VIDIOCSFREQ;
        auto& v = *static_cast<unsigned long*>(arg);
        // Setting stores the value without a range check, then both requests share the answer and
        // the trace.
        if (set) c.freq = v;
        v = c.freq;
        field(f, "value", static_cast<long long>(v));
        return 0;
    }
    default:
        return ENOTTY;
    }
}

// The picture and the sound settings.
int picture_request(device& d, opened& /*o*/, unsigned long req, void* arg, std::string& f) {
    card_state& c = d.card;
    switch (req) {
    case VIDIOCGPICT:
        *static_cast<video_picture*>(arg) = c.pict;
        trace_picture(f, c.pict);
        return 0;
    case VIDIOCSPICT:
        // The record is kept whole, palette included. Captures do not use that palette: they take
        // their format from the VIDIOCMCAPTURE record.
        c.pict = *static_cast<video_picture*>(arg);
        trace_picture(f, c.pict);
        return 0;
    case VIDIOCGAUDIO: {
        auto& a = *static_cast<video_audio*>(arg);
        if (a.audio != 0) {
            field(f, "audio", a.audio);
            return EINVAL;
        }
        a = c.audio;
        // In automatic mode the card reads back what the station sends.
        const station* s = tuned(c);
        // Only the answer is changed. c.audio.mode stays 0, so after the next change of frequency
        // the new station's mode is reported. A station with mode -1 has none to report and leaves
        // the 0.
        if (a.mode == 0 && s && s->mode >= 0) a.mode = static_cast<uint16_t>(s->mode);
        trace_audio(f, a);
        return 0;
    }
    case VIDIOCSAUDIO: {
        auto& a = *static_cast<video_audio*>(arg);
        trace_audio(f, a);
        if (a.audio != 0) return EINVAL;
        c.audio.volume = a.volume;
        c.audio.bass = a.bass;
        c.audio.treble = a.treble;
        c.audio.mode = a.mode;
        // Mute is the only flag a caller can change; the capability bits set by settle survive
        // even if the caller passes 0.
        c.audio.flags = (c.audio.flags & ~static_cast<uint32_t>(VIDEO_AUDIO_MUTE)) |
                        (a.flags & VIDEO_AUDIO_MUTE);
        return 0;
    }
    default:
        return ENOTTY;
    }
}

// The overlay: capture on or off, its window and clips, the frame buffer.
int overlay_request(device& d, opened& /*o*/, unsigned long req, void* arg, std::string& f) {
    card_state& c = d.card;
    switch (req) {
    case VIDIOCCAPTURE:
        c.capture = *static_cast<int*>(arg);
        field(f, "value", c.capture);
        // Called for switching off as well as on, after c.capture has its new value.
        card_overlay(c);
        return 0;
    case VIDIOCGWIN:
        *static_cast<video_window*>(arg) = c.win;
        trace_window(f, c.win, c.clips.data());
        return 0;
    case VIDIOCSWIN: {
        auto& w = *static_cast<video_window*>(arg);
        trace_window(f, w, w.clips);
        c.win = w;
        // The caller's clip array may be gone after the call, so the card keeps a copy. A null
        // pointer or a count of zero or less gives an empty list.
        c.clips.assign(w.clips, w.clips + (w.clips && w.clipcount > 0 ? w.clipcount : 0));
        // c.win was copied with the caller's pointer in it, so it is turned to the card's own
        // copy. This has to follow the assign, which may move the vector's storage.
        c.win.clips = c.clips.empty() ? nullptr : c.clips.data();
        if (c.capture) card_overlay(c);
        return 0;
    }
    case VIDIOCGFBUF:
    case VIDIOCSFBUF: {
        bool set = req == VIDIOCSFBUF;
        auto& b = *static_cast<video_buffer*>(arg);
        // As with the frequency, a set stores the record and then falls into the common answer.
        if (set) c.fbuf = b;
        b = c.fbuf;
        field(f, "width", b.width);
        field(f, "height", b.height);
        field(f, "depth", b.depth);
        field(f, "bytesperline", b.bytesperline);
        return 0;
    }
    default:
        return ENOTTY;
    }
}

// Captures into the shared frame memory.
int memory_request(device& d, opened& o, unsigned long req, void* arg, std::string& f) {
    card_state& c = d.card;
    switch (req) {
    case VIDIOCGMBUF: {
        // Must come before the sizes are read, because card_memory works out frame_size. Slot i
        // starts at frame_size * i, and settle keeps the number of frames within the offsets
        // array.
        if (!card_memory(d)) return ENOMEM;
        auto& m = *static_cast<video_mbuf*>(arg);
        std::memset(&m, 0, sizeof m);
        m.frames = c.frames;
        m.size = static_cast<int>(c.frame_size * c.frames);
        for (int i = 0; i < c.frames; ++i)
            m.offsets[i] = static_cast<int>(c.frame_size * i);
        field(f, "size", m.size);
        field(f, "frames", m.frames);
        return 0;
    }
    case VIDIOCMCAPTURE: {
        auto& m = *static_cast<video_mmap*>(arg);
        field(f, "frame", m.frame);
        field(f, "height", m.height);
        field(f, "width", m.width);
        field(f, "format", m.format);
        if (!card_memory(d)) return ENOMEM;
        int err = mcapture(c, o, m);
        // mcapture has already advanced the counter, so the number just given is one less.
        if (err == 0) field(f, "number", o.captures - 1);
        return err;
    }
    case VIDIOCSYNC: {
        int frame = *static_cast<int*>(arg);
        field(f, "value", frame);
        // A slot can be synced once per capture: the queued mark is cleared below, and a second
        // sync gets EINVAL. The mark also guarantees that c.mem exists, since VIDIOCMCAPTURE makes
        // the memory before it queues.
        if (frame < 0 || frame >= c.frames || !c.queued[static_cast<std::size_t>(frame)])
            return EINVAL;
        std::size_t i = static_cast<std::size_t>(frame);
        c.queued[i] = false;
        const video_mmap& m = c.asked[i];
        // RAW frames have the YUV 4:2:2 layout, so they are painted as that palette. Painting
        // happens now, even if the slot is not yet due; zdev_ioctl does the waiting afterwards.
        unsigned palette = m.format == VIDEO_PALETTE_RAW ? VIDEO_PALETTE_YUV422 : m.format;
        paint_picture(c.mem + c.frame_size * frame, palette, m.width, m.height, c.numbers[i]);
        return 0;
    }
    default:
        return ENOTTY;
    }
}

} // namespace

int card_request(device& d, opened& o, unsigned long req, void* arg, std::string& f) {
    // Each group answers the requests it knows and ENOTTY to the rest.
    using group = int (*)(device&, opened&, unsigned long, void*, std::string&);
    for (group g : {capability_request, picture_request, overlay_request, memory_request}) {
        // ENOTTY means "not mine" here, so a handler must not return it for a request it does
        // know, or the search would go on. Any other result, 0 included, ends it.
        int err = g(d, o, req, arg, f);
        if (err != ENOTTY) return err;
    }
    return ENOTTY;
}

} // namespace devsim
