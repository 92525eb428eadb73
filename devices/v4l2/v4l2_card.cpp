// Each Video4Linux 1 request of a card answered on a Video4Linux 2 device:
// inputs, standards, tuner, controls, audio and the numbered frame buffers
// that streaming fills, and a software overlay onto the X screen.
#include "v4l2_card.h"

#include "../screen.h"
#include "../v4l1.h"
#include "overlay.h"
#include "pixels.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace v4l2_card {
namespace {

constexpr int frame_count = 4;

int xioctl(int fd, unsigned long req, void* arg) {
    int rc;
    do
        rc = v4l2_ioctl(fd, req, arg);
    while (rc < 0 && errno == EINTR);
    return rc;
}

int fail(int err) {
    errno = err;
    return -1;
}

// A control on 0..65535, the scale of every Video4Linux 1 picture and
// audio value.
struct control {
    bool present = false;
    int min = 0, max = 0;
};

struct v4l2_buffer_map {
    void* start = nullptr;
    std::size_t length = 0;
};

class Card {
  public:
    explicit Card(int fd) : fd_(fd) {}
    ~Card();
    bool probe();
    int request(unsigned long req, void* arg);
    void* map(void* addr, std::size_t length, int prot, int flags, off_t offset);
    ssize_t read(void* buf, std::size_t count) { return v4l2_read(fd_, buf, count); }
    int set_capture(int on);

  private:
    void overlay_loop();
    bool overlay_frame(XOverlay& ov);
    int capability(video_capability& c);
    int channel(video_channel& c);
    int set_channel(const video_channel& c);
    int tuner(video_tuner& t);
    int set_tuner(const video_tuner& t);
    int frequency(unsigned long& f, bool set);
    int picture(video_picture& p);
    int set_picture(const video_picture& p);
    int audio(video_audio& a);
    int set_audio(const video_audio& a);
    int mbuf(video_mbuf& m);
    int mcapture(const video_mmap& m);
    int sync(int frame);
    int set_window(const video_window& w);
    void set_norm(int norm);
    control query(uint32_t id);
    int get_scaled(uint32_t id, uint16_t& v);
    void set_scaled(uint32_t id, uint16_t v);
    bool tuner_low();
    int stream_config(int width, int height, unsigned palette);
    void stop_stream();
    bool ensure_area();

    int fd_;
    char card_name_[32] = {};
    int norm_ = VIDEO_MODE_AUTO;
    int maxw_ = 0, maxh_ = 0, minw_ = 0, minh_ = 0;
    video_picture pict_{};
    video_window win_{};
    std::vector<video_clip> clips_;
    // The overlay thread, while capture to the screen is on.
    std::thread overlay_;
    std::atomic<bool> overlay_stop_{false};
    // The numbered frames live in one shared memory file so a caller's
    // mapping and unmapping are the system's own.
    int area_fd_ = -1;
    long frame_size_ = 0;
    uint8_t* area_ = nullptr;
    // Streaming as last configured.
    bool streaming_ = false;
    int sw_ = 0, sh_ = 0, stride_ = 0, cw_ = 0, ch_ = 0;
    uint32_t fourcc_ = 0;
    unsigned palette_ = 0;
    std::vector<v4l2_buffer_map> bufs_;
    std::deque<unsigned> queued_;
    std::mutex mu_;
};

Card::~Card() {
    set_capture(0);
    stop_stream();
    if (area_) munmap(area_, static_cast<std::size_t>(frame_size_) * frame_count);
    if (area_fd_ >= 0) close(area_fd_);
    v4l2_close(fd_);
}

bool Card::probe() {
    v4l2_capability cap{};
    if (xioctl(fd_, VIDIOC_QUERYCAP, &cap) < 0) return false;
    uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return false;
    std::snprintf(card_name_, sizeof card_name_, "%s", reinterpret_cast<const char*>(cap.card));
    // The size limits are what the driver makes of a tiny and a huge request.
    for (int big : {0, 1}) {
        v4l2_format f{};
        f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        f.fmt.pix.width = f.fmt.pix.height = big ? 16384 : 1;
        f.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
        f.fmt.pix.field = V4L2_FIELD_ANY;
        if (xioctl(fd_, VIDIOC_TRY_FMT, &f) < 0) return false;
        (big ? maxw_ : minw_) = static_cast<int>(f.fmt.pix.width);
        (big ? maxh_ : minh_) = static_cast<int>(f.fmt.pix.height);
    }
    pict_.palette = VIDEO_PALETTE_RGB24;
    pict_.depth = 24;
    return true;
}

control Card::query(uint32_t id) {
    v4l2_queryctrl q{};
    q.id = id;
    control c;
    if (xioctl(fd_, VIDIOC_QUERYCTRL, &q) < 0 || (q.flags & V4L2_CTRL_FLAG_DISABLED)) return c;
    c.present = true;
    c.min = q.minimum;
    c.max = q.maximum;
    return c;
}

int Card::get_scaled(uint32_t id, uint16_t& v) {
    control c = query(id);
    if (!c.present) return -1;
    v4l2_control ctl{id, 0};
    if (xioctl(fd_, VIDIOC_G_CTRL, &ctl) < 0) return -1;
    long span = c.max > c.min ? c.max - c.min : 1;
    v = static_cast<uint16_t>((static_cast<long>(ctl.value) - c.min) * 65535 / span);
    return 0;
}

void Card::set_scaled(uint32_t id, uint16_t v) {
    control c = query(id);
    if (!c.present) return;
    long span = c.max - c.min;
    v4l2_control ctl{id, static_cast<int>(c.min + (static_cast<long>(v) * span + 32767) / 65535)};
    xioctl(fd_, VIDIOC_S_CTRL, &ctl);
}

int Card::capability(video_capability& c) {
    std::memset(&c, 0, sizeof c);
    std::memcpy(c.name, card_name_, sizeof c.name);
    c.type = VID_TYPE_CAPTURE | VID_TYPE_OVERLAY | VID_TYPE_CLIPPING | VID_TYPE_SCALES;
    for (uint32_t i = 0;; ++i) {
        v4l2_input in{};
        in.index = i;
        if (xioctl(fd_, VIDIOC_ENUMINPUT, &in) < 0) break;
        ++c.channels;
        if (in.type == V4L2_INPUT_TYPE_TUNER) c.type |= VID_TYPE_TUNER;
    }
    if (c.channels == 0) c.channels = 1;
    v4l2_audio a{};
    c.audios = (xioctl(fd_, VIDIOC_G_AUDIO, &a) == 0 || query(V4L2_CID_AUDIO_VOLUME).present ||
                query(V4L2_CID_AUDIO_MUTE).present)
                   ? 1
                   : 0;
    c.maxwidth = maxw_;
    c.maxheight = maxh_;
    c.minwidth = minw_;
    c.minheight = minh_;
    return 0;
}

int Card::channel(video_channel& c) {
    v4l2_input in{};
    in.index = static_cast<uint32_t>(c.channel);
    if (c.channel < 0 || xioctl(fd_, VIDIOC_ENUMINPUT, &in) < 0) {
        // A camera without inputs to enumerate still has its one picture.
        if (c.channel != 0) return fail(EINVAL);
        std::snprintf(reinterpret_cast<char*>(in.name), sizeof in.name, "%s", "Camera");
        in.type = V4L2_INPUT_TYPE_CAMERA;
    }
    std::snprintf(c.name, sizeof c.name, "%s", reinterpret_cast<const char*>(in.name));
    bool tv = in.type == V4L2_INPUT_TYPE_TUNER;
    c.tuners = tv ? 1 : 0;
    c.flags = (tv ? VIDEO_VC_TUNER : 0) | (tv || in.audioset ? VIDEO_VC_AUDIO : 0);
    c.type = tv ? VIDEO_TYPE_TV : VIDEO_TYPE_CAMERA;
    c.norm = static_cast<uint16_t>(norm_);
    return 0;
}

void Card::set_norm(int norm) {
    static const v4l2_std_id stds[3] = {V4L2_STD_PAL, V4L2_STD_NTSC, V4L2_STD_SECAM};
    norm_ = norm;
    if (norm < 0 || norm > 2) return;
    v4l2_std_id id = stds[norm];
    // Cameras have no standard to set.
    xioctl(fd_, VIDIOC_S_STD, &id);
}

int Card::set_channel(const video_channel& c) {
    if (c.norm > VIDEO_MODE_AUTO) return fail(EINVAL);
    int index = c.channel;
    if (xioctl(fd_, VIDIOC_S_INPUT, &index) < 0 && !(c.channel == 0 && errno == ENOTTY)) return -1;
    set_norm(c.norm);
    return 0;
}

bool Card::tuner_low() {
    v4l2_tuner t{};
    return xioctl(fd_, VIDIOC_G_TUNER, &t) == 0 && (t.capability & V4L2_TUNER_CAP_LOW);
}

int Card::tuner(video_tuner& t) {
    v4l2_tuner v{};
    v.index = static_cast<uint32_t>(t.tuner);
    if (t.tuner < 0 || xioctl(fd_, VIDIOC_G_TUNER, &v) < 0) return -1;
    std::snprintf(t.name, sizeof t.name, "%s", reinterpret_cast<const char*>(v.name));
    unsigned long div = (v.capability & V4L2_TUNER_CAP_LOW) ? 1000 : 1;
    t.rangelow = v.rangelow / div;
    t.rangehigh = v.rangehigh / div;
    t.flags = VIDEO_TUNER_PAL | VIDEO_TUNER_NTSC | VIDEO_TUNER_SECAM | VIDEO_TUNER_NORM;
    if (v.rxsubchans & V4L2_TUNER_SUB_STEREO) t.flags |= VIDEO_TUNER_STEREO_ON;
    t.mode = static_cast<uint16_t>(norm_);
    t.signal = static_cast<uint16_t>(v.signal);
    return 0;
}

int Card::set_tuner(const video_tuner& t) {
    if (t.tuner != 0 || t.mode > VIDEO_MODE_AUTO) return fail(EINVAL);
    set_norm(t.mode);
    return 0;
}

int Card::frequency(unsigned long& f, bool set) {
    v4l2_frequency v{};
    v.tuner = 0;
    v.type = V4L2_TUNER_ANALOG_TV;
    unsigned long mul = tuner_low() ? 1000 : 1;
    if (set) {
        v.frequency = static_cast<uint32_t>(f * mul);
        return xioctl(fd_, VIDIOC_S_FREQUENCY, &v);
    }
    if (xioctl(fd_, VIDIOC_G_FREQUENCY, &v) < 0) return -1;
    f = v.frequency / mul;
    return 0;
}

int Card::picture(video_picture& p) {
    p = pict_;
    get_scaled(V4L2_CID_BRIGHTNESS, p.brightness);
    get_scaled(V4L2_CID_HUE, p.hue);
    get_scaled(V4L2_CID_SATURATION, p.colour);
    get_scaled(V4L2_CID_CONTRAST, p.contrast);
    get_scaled(V4L2_CID_WHITENESS, p.whiteness);
    return 0;
}

int Card::set_picture(const video_picture& p) {
    set_scaled(V4L2_CID_BRIGHTNESS, p.brightness);
    set_scaled(V4L2_CID_HUE, p.hue);
    set_scaled(V4L2_CID_SATURATION, p.colour);
    set_scaled(V4L2_CID_CONTRAST, p.contrast);
    set_scaled(V4L2_CID_WHITENESS, p.whiteness);
    pict_ = p;
    return 0;
}

int Card::audio(video_audio& a) {
    if (a.audio != 0) return fail(EINVAL);
    v4l2_audio va{};
    const char* name =
        xioctl(fd_, VIDIOC_G_AUDIO, &va) == 0 ? reinterpret_cast<char*>(va.name) : "Audio";
    // The driver's name need not end in a NUL within its field.
    size_t n = std::min(strnlen(name, sizeof va.name), sizeof a.name - 1);
    std::memcpy(a.name, name, n);
    a.name[n] = '\0';
    a.flags = 0;
    uint16_t v = 0;
    if (get_scaled(V4L2_CID_AUDIO_MUTE, v) == 0)
        a.flags |= VIDEO_AUDIO_MUTABLE | (v ? VIDEO_AUDIO_MUTE : 0);
    if (get_scaled(V4L2_CID_AUDIO_VOLUME, a.volume) == 0) a.flags |= VIDEO_AUDIO_VOLUME;
    if (get_scaled(V4L2_CID_AUDIO_BASS, a.bass) == 0) a.flags |= VIDEO_AUDIO_BASS;
    if (get_scaled(V4L2_CID_AUDIO_TREBLE, a.treble) == 0) a.flags |= VIDEO_AUDIO_TREBLE;
    if (get_scaled(V4L2_CID_AUDIO_BALANCE, a.balance) == 0) a.flags |= VIDEO_AUDIO_BALANCE;
    v4l2_tuner t{};
    a.mode = VIDEO_SOUND_MONO;
    if (xioctl(fd_, VIDIOC_G_TUNER, &t) == 0) {
        if (t.audmode == V4L2_TUNER_MODE_STEREO) a.mode = VIDEO_SOUND_STEREO;
        if (t.audmode == V4L2_TUNER_MODE_LANG1) a.mode = VIDEO_SOUND_LANG1;
        if (t.audmode == V4L2_TUNER_MODE_LANG2) a.mode = VIDEO_SOUND_LANG2;
    }
    return 0;
}

int Card::set_audio(const video_audio& a) {
    if (a.audio != 0) return fail(EINVAL);
    set_scaled(V4L2_CID_AUDIO_MUTE, (a.flags & VIDEO_AUDIO_MUTE) ? 65535 : 0);
    if (a.flags & VIDEO_AUDIO_VOLUME) set_scaled(V4L2_CID_AUDIO_VOLUME, a.volume);
    if (a.flags & VIDEO_AUDIO_BASS) set_scaled(V4L2_CID_AUDIO_BASS, a.bass);
    if (a.flags & VIDEO_AUDIO_TREBLE) set_scaled(V4L2_CID_AUDIO_TREBLE, a.treble);
    v4l2_tuner t{};
    if (a.mode != 0 && xioctl(fd_, VIDIOC_G_TUNER, &t) == 0) {
        t.audmode = a.mode == VIDEO_SOUND_STEREO  ? V4L2_TUNER_MODE_STEREO
                    : a.mode == VIDEO_SOUND_LANG1 ? V4L2_TUNER_MODE_LANG1
                    : a.mode == VIDEO_SOUND_LANG2 ? V4L2_TUNER_MODE_LANG2
                                                  : V4L2_TUNER_MODE_MONO;
        xioctl(fd_, VIDIOC_S_TUNER, &t);
    }
    return 0;
}

bool Card::ensure_area() {
    if (area_) return true;
    frame_size_ = (static_cast<long>(maxw_) * maxh_ * 4 + 4095) / 4096 * 4096;
    area_fd_ = memfd_create("zarndev-frames", MFD_CLOEXEC);
    if (area_fd_ < 0) return false;
    std::size_t total = static_cast<std::size_t>(frame_size_) * frame_count;
    if (ftruncate(area_fd_, static_cast<off_t>(total)) != 0) return false;
    void* p = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_SHARED, area_fd_, 0);
    if (p == MAP_FAILED) return false;
    area_ = static_cast<uint8_t*>(p);
    return true;
}

int Card::mbuf(video_mbuf& m) {
    if (!ensure_area()) return fail(ENOMEM);
    std::memset(&m, 0, sizeof m);
    m.frames = frame_count;
    m.size = static_cast<int>(frame_size_ * frame_count);
    for (int i = 0; i < frame_count; ++i)
        m.offsets[i] = static_cast<int>(frame_size_ * i);
    return 0;
}

void* Card::map(void* addr, std::size_t length, int prot, int flags, off_t offset) {
    if (!ensure_area()) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return mmap(addr, length, prot, flags, area_fd_, offset);
}

void Card::stop_stream() {
    if (streaming_) {
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        xioctl(fd_, VIDIOC_STREAMOFF, &type);
    }
    streaming_ = false;
    for (auto& b : bufs_)
        v4l2_munmap(b.start, b.length);
    bufs_.clear();
    if (palette_ != 0) {
        v4l2_requestbuffers rb{};
        rb.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        rb.memory = V4L2_MEMORY_MMAP;
        xioctl(fd_, VIDIOC_REQBUFS, &rb);
    }
    queued_.clear();
    palette_ = 0;
}

// Streams in the palette itself when the driver has it, else in BGR24,
// which libv4l2 makes of every webcam format.
int Card::stream_config(int width, int height, unsigned palette) {
    if (streaming_ && width == cw_ && height == ch_ && palette == palette_) return 0;
    stop_stream();
    v4l2_format f{};
    f.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    f.fmt.pix.width = static_cast<uint32_t>(width);
    f.fmt.pix.height = static_cast<uint32_t>(height);
    f.fmt.pix.pixelformat = fourcc_of_palette(palette);
    f.fmt.pix.field = V4L2_FIELD_ANY;
    if (xioctl(fd_, VIDIOC_S_FMT, &f) < 0 || f.fmt.pix.pixelformat != fourcc_of_palette(palette)) {
        f.fmt.pix.width = static_cast<uint32_t>(width);
        f.fmt.pix.height = static_cast<uint32_t>(height);
        f.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
        if (xioctl(fd_, VIDIOC_S_FMT, &f) < 0) return -1;
        if (f.fmt.pix.pixelformat != V4L2_PIX_FMT_BGR24) return fail(EINVAL);
    }
    sw_ = static_cast<int>(f.fmt.pix.width);
    sh_ = static_cast<int>(f.fmt.pix.height);
    fourcc_ = f.fmt.pix.pixelformat;
    stride_ = f.fmt.pix.bytesperline ? static_cast<int>(f.fmt.pix.bytesperline)
                                     : sw_ * (fourcc_ == V4L2_PIX_FMT_BGR24 ? 3 : 2);
    v4l2_requestbuffers rb{};
    rb.count = frame_count;
    rb.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    rb.memory = V4L2_MEMORY_MMAP;
    palette_ = palette;
    if (xioctl(fd_, VIDIOC_REQBUFS, &rb) < 0 || rb.count == 0) return fail(EIO);
    for (uint32_t i = 0; i < rb.count; ++i) {
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        b.index = i;
        if (xioctl(fd_, VIDIOC_QUERYBUF, &b) < 0) return -1;
        void* p = v4l2_mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, b.m.offset);
        if (p == MAP_FAILED) return -1;
        bufs_.push_back({p, b.length});
        if (xioctl(fd_, VIDIOC_QBUF, &b) < 0) return -1;
    }
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (xioctl(fd_, VIDIOC_STREAMON, &type) < 0) return -1;
    streaming_ = true;
    cw_ = width;
    ch_ = height;
    return 0;
}

int Card::mcapture(const video_mmap& m) {
    if (m.frame >= frame_count || m.width < minw_ || m.width > maxw_ || m.height < minh_ ||
        m.height > maxh_ || frame_bytes(m.format, m.width, m.height) == 0)
        return fail(EINVAL);
    if (std::find(queued_.begin(), queued_.end(), m.frame) != queued_.end()) return fail(EBUSY);
    if (!ensure_area()) return fail(ENOMEM);
    if (stream_config(m.width, m.height, m.format) < 0) {
        int err = errno;
        stop_stream();
        return fail(err);
    }
    queued_.push_back(m.frame);
    return 0;
}

// Frames come back in the order they were queued; syncing a later one
// fills the earlier ones on the way.
int Card::sync(int frame) {
    if (std::find(queued_.begin(), queued_.end(), static_cast<unsigned>(frame)) == queued_.end())
        return fail(EINVAL);
    for (;;) {
        unsigned next = queued_.front();
        v4l2_buffer b{};
        b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        b.memory = V4L2_MEMORY_MMAP;
        if (xioctl(fd_, VIDIOC_DQBUF, &b) < 0) return -1;
        if (b.index < bufs_.size())
            put_frame(static_cast<const uint8_t*>(bufs_[b.index].start), fourcc_, sw_, sh_, stride_,
                      palette_, cw_, ch_, area_ + frame_size_ * next);
        xioctl(fd_, VIDIOC_QBUF, &b);
        queued_.pop_front();
        if (next == static_cast<unsigned>(frame)) return 0;
    }
}

int Card::set_window(const video_window& w) {
    win_ = w;
    int n = std::max(0, w.clipcount);
    clips_.assign(w.clips, w.clips + (w.clips ? n : 0));
    win_.clips = clips_.empty() ? nullptr : clips_.data();
    win_.clipcount = static_cast<int>(clips_.size());
    return 0;
}

// Frames for the screen are taken only while no numbered capture waits for
// the stream.
bool Card::overlay_frame(XOverlay& ov) {
    std::lock_guard<std::mutex> l(mu_);
    if (!queued_.empty()) return false;
    if (stream_config(static_cast<int>(win_.width), static_cast<int>(win_.height), ov.palette()) <
        0)
        return false;
    v4l2_buffer b{};
    b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    b.memory = V4L2_MEMORY_MMAP;
    if (xioctl(fd_, VIDIOC_DQBUF, &b) < 0) return false;
    if (b.index < bufs_.size())
        put_frame(static_cast<const uint8_t*>(bufs_[b.index].start), fourcc_, sw_, sh_, stride_,
                  palette_, cw_, ch_, ov.pixels());
    xioctl(fd_, VIDIOC_QBUF, &b);
    return true;
}

void Card::overlay_loop() {
    XOverlay ov;
    bool ready;
    {
        std::lock_guard<std::mutex> l(mu_);
        ready = ov.open(win_, clips_);
    }
    while (ready && !overlay_stop_.load()) {
        if (overlay_frame(ov))
            ov.show();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int Card::set_capture(int on) {
    if (overlay_.joinable()) {
        overlay_stop_ = true;
        overlay_.join();
    }
    if (!on) return 0;
    overlay_stop_ = false;
    overlay_ = std::thread([this] { overlay_loop(); });
    return 0;
}

int Card::request(unsigned long req, void* arg) {
    if (!arg) return fail(EFAULT);
    // Switching the overlay waits for its thread, which takes the lock.
    if (req == VIDIOCCAPTURE) return set_capture(*static_cast<int*>(arg));
    std::lock_guard<std::mutex> l(mu_);
    switch (req) {
    case VIDIOCGCAP:
        return capability(*static_cast<video_capability*>(arg));
    case VIDIOCGCHAN:
        return channel(*static_cast<video_channel*>(arg));
    case VIDIOCSCHAN:
        return set_channel(*static_cast<video_channel*>(arg));
    case VIDIOCGTUNER:
        return tuner(*static_cast<video_tuner*>(arg));
    case VIDIOCSTUNER:
        return set_tuner(*static_cast<video_tuner*>(arg));
    case VIDIOCGFREQ:
        return frequency(*static_cast<unsigned long*>(arg), false);
    case VIDIOCSFREQ:
        return frequency(*static_cast<unsigned long*>(arg), true);
    case VIDIOCGPICT:
        return picture(*static_cast<video_picture*>(arg));
    case VIDIOCSPICT:
        return set_picture(*static_cast<video_picture*>(arg));
    case VIDIOCGAUDIO:
        return audio(*static_cast<video_audio*>(arg));
    case VIDIOCSAUDIO:
        return set_audio(*static_cast<video_audio*>(arg));
    case VIDIOCGMBUF:
        return mbuf(*static_cast<video_mbuf*>(arg));
    case VIDIOCMCAPTURE:
        return mcapture(*static_cast<video_mmap*>(arg));
    case VIDIOCSYNC:
        return sync(*static_cast<int*>(arg));
    case VIDIOCGWIN:
        *static_cast<video_window*>(arg) = win_;
        return 0;
    case VIDIOCSWIN:
        return set_window(*static_cast<video_window*>(arg));
    case VIDIOCGFBUF:
        zdev::x_screen_buffer(*static_cast<video_buffer*>(arg));
        return 0;
    case VIDIOCSFBUF:
        return 0;
    default:
        return fail(ENOTTY);
    }
}

std::mutex cards_mu;
std::map<int, std::shared_ptr<Card>> cards;

std::shared_ptr<Card> find(int fd) {
    std::lock_guard<std::mutex> l(cards_mu);
    auto it = cards.find(fd);
    return it == cards.end() ? nullptr : it->second;
}

} // namespace

int open_card(const char* path, int flags) {
    int fd = v4l2_open(path, flags);
    if (fd < 0) return -1;
    auto card = std::make_shared<Card>(fd);
    if (!card->probe()) {
        card.reset();
        return fail(ENODEV);
    }
    std::lock_guard<std::mutex> l(cards_mu);
    cards[fd] = card;
    return fd;
}

bool owns(int fd) {
    return find(fd) != nullptr;
}

int close_card(int fd) {
    std::shared_ptr<Card> c;
    {
        std::lock_guard<std::mutex> l(cards_mu);
        auto it = cards.find(fd);
        if (it == cards.end()) return fail(EBADF);
        c = it->second;
        cards.erase(it);
    }
    return 0;
}

int request(int fd, unsigned long req, void* arg) {
    auto c = find(fd);
    return c ? c->request(req, arg) : fail(EBADF);
}

ssize_t read_card(int fd, void* buf, std::size_t count) {
    auto c = find(fd);
    return c ? c->read(buf, count) : fail(EBADF);
}

void* map_card(void* addr, std::size_t length, int prot, int flags, int fd, off_t offset) {
    auto c = find(fd);
    if (!c) {
        errno = EBADF;
        return MAP_FAILED;
    }
    return c->map(addr, length, prot, flags, offset);
}

} // namespace v4l2_card
