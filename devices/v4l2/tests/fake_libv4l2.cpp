// The libv4l2 calls answered by the test camera. Its frames are BGR24 (what
// libv4l2 converts a webcam's to) with the sequence number in byte 0 and
// every blue byte set to 200 and red to 50.
#include "fake_libv4l2.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

namespace fake_v4l2 {

camera cam;
std::vector<std::string> calls;

namespace {

constexpr int fake_fd = 77;
uint32_t width = 0, height = 0, fourcc = 0;
std::vector<std::vector<uint8_t>> buffers;
std::deque<uint32_t> queued;

int fail(int e) {
    errno = e;
    return -1;
}

void note(const std::string& line) {
    calls.push_back(line);
}

bool native(uint32_t f) {
    return std::find(cam.native.begin(), cam.native.end(), f) != cam.native.end() ||
           f == V4L2_PIX_FMT_BGR24;
}

int control(v4l2_control& c, bool set) {
    int* v = c.id == V4L2_CID_BRIGHTNESS   ? &cam.brightness
             : c.id == V4L2_CID_AUDIO_MUTE ? &cam.mute
                                           : nullptr;
    if (!v) return fail(EINVAL);
    if (set) *v = c.value;
    c.value = *v;
    note(std::string(set ? "S_CTRL " : "G_CTRL ") + std::to_string(c.id) + " " +
         std::to_string(c.value));
    return 0;
}

int request(unsigned long req, void* arg) {
    switch (req) {
    case VIDIOC_QUERYCAP: {
        auto& c = *static_cast<v4l2_capability*>(arg);
        std::memset(&c, 0, sizeof c);
        std::strcpy(reinterpret_cast<char*>(c.card), "Fake Camera");
        c.capabilities =
            cam.capture ? V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING : V4L2_CAP_VIDEO_OUTPUT;
        return 0;
    }
    case VIDIOC_TRY_FMT:
    case VIDIOC_S_FMT: {
        auto& f = *static_cast<v4l2_format*>(arg);
        auto& p = f.fmt.pix;
        p.width = std::clamp<uint32_t>(p.width, cam.minw, cam.maxw);
        p.height = std::clamp<uint32_t>(p.height, cam.minh, cam.maxh);
        if (!native(p.pixelformat)) p.pixelformat = cam.native.front();
        p.bytesperline = p.width * (p.pixelformat == V4L2_PIX_FMT_BGR24 ? 3 : 2);
        p.sizeimage = p.bytesperline * p.height;
        if (req == VIDIOC_S_FMT) {
            width = p.width, height = p.height, fourcc = p.pixelformat;
            char text[64];
            std::snprintf(text, sizeof text, "S_FMT %ux%u %.4s", width, height,
                          reinterpret_cast<const char*>(&fourcc));
            note(text);
        }
        return 0;
    }
    case VIDIOC_ENUMINPUT: {
        auto& in = *static_cast<v4l2_input*>(arg);
        if (in.index > 1) return fail(EINVAL);
        std::strcpy(reinterpret_cast<char*>(in.name), in.index == 0 ? "Camera 1" : "Television");
        in.type = in.index == 0 ? V4L2_INPUT_TYPE_CAMERA : V4L2_INPUT_TYPE_TUNER;
        return 0;
    }
    case VIDIOC_S_INPUT:
        cam.input = *static_cast<int*>(arg);
        note("S_INPUT " + std::to_string(cam.input));
        return cam.input > 1 ? fail(EINVAL) : 0;
    case VIDIOC_S_STD:
        note("S_STD " + std::to_string(*static_cast<v4l2_std_id*>(arg)));
        return 0;
    case VIDIOC_G_TUNER: {
        auto& t = *static_cast<v4l2_tuner*>(arg);
        if (t.index != 0) return fail(EINVAL);
        std::strcpy(reinterpret_cast<char*>(t.name), "Fake Tuner");
        t.capability = cam.tuner_low ? V4L2_TUNER_CAP_LOW : 0;
        t.rangelow = cam.tuner_low ? 720000 : 720;
        t.rangehigh = cam.tuner_low ? 14000000 : 14000;
        t.signal = 40000;
        t.rxsubchans = V4L2_TUNER_SUB_STEREO;
        return 0;
    }
    case VIDIOC_S_TUNER:
        return 0;
    case VIDIOC_G_FREQUENCY:
        static_cast<v4l2_frequency*>(arg)->frequency = cam.freq;
        return 0;
    case VIDIOC_S_FREQUENCY:
        cam.freq = static_cast<v4l2_frequency*>(arg)->frequency;
        note("S_FREQUENCY " + std::to_string(cam.freq));
        return 0;
    case VIDIOC_QUERYCTRL: {
        auto& q = *static_cast<v4l2_queryctrl*>(arg);
        if (q.id == V4L2_CID_BRIGHTNESS) {
            q.minimum = cam.brightness_min;
            q.maximum = cam.brightness_max;
            return 0;
        }
        if (q.id == V4L2_CID_AUDIO_MUTE) {
            q.minimum = 0;
            q.maximum = 1;
            return 0;
        }
        return fail(EINVAL);
    }
    case VIDIOC_G_CTRL:
        return control(*static_cast<v4l2_control*>(arg), false);
    case VIDIOC_S_CTRL:
        return control(*static_cast<v4l2_control*>(arg), true);
    case VIDIOC_G_AUDIO:
        return fail(EINVAL);
    case VIDIOC_REQBUFS: {
        auto& rb = *static_cast<v4l2_requestbuffers*>(arg);
        buffers.assign(rb.count, std::vector<uint8_t>(width * height * 3));
        queued.clear();
        note("REQBUFS " + std::to_string(rb.count));
        return 0;
    }
    case VIDIOC_QUERYBUF: {
        auto& b = *static_cast<v4l2_buffer*>(arg);
        if (b.index >= buffers.size()) return fail(EINVAL);
        b.length = static_cast<uint32_t>(buffers[b.index].size());
        b.m.offset = b.index * 4096 * 1024;
        return 0;
    }
    case VIDIOC_QBUF:
        queued.push_back(static_cast<v4l2_buffer*>(arg)->index);
        return 0;
    case VIDIOC_DQBUF: {
        if (queued.empty()) return fail(EAGAIN);
        auto& b = *static_cast<v4l2_buffer*>(arg);
        b.index = queued.front();
        queued.pop_front();
        auto& frame = buffers[b.index];
        for (std::size_t i = 0; i + 2 < frame.size(); i += 3)
            frame[i] = 200, frame[i + 1] = 100, frame[i + 2] = 50;
        frame[0] = static_cast<uint8_t>(cam.sequence++);
        return 0;
    }
    case VIDIOC_STREAMON:
        note("STREAMON");
        return 0;
    case VIDIOC_STREAMOFF:
        note("STREAMOFF");
        return 0;
    default:
        return fail(ENOTTY);
    }
}

} // namespace

void reset() {
    cam = camera{};
    calls.clear();
    buffers.clear();
    queued.clear();
}

bool called(const std::string& prefix) {
    for (const auto& c : calls)
        if (c.rfind(prefix, 0) == 0) return true;
    return false;
}

} // namespace fake_v4l2

using namespace fake_v4l2;

extern "C" {

int v4l2_open(const char*, int, ...) {
    cam.open = true;
    return fake_fd;
}

int v4l2_close(int) {
    cam.open = false;
    note("close");
    return 0;
}

int v4l2_ioctl(int, unsigned long int req, ...) {
    va_list ap;
    va_start(ap, req);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    return request(req, arg);
}

ssize_t v4l2_read(int, void*, size_t) {
    return fail(EINVAL);
}

void* v4l2_mmap(void*, size_t, int, int, int, int64_t offset) {
    std::size_t i = static_cast<std::size_t>(offset) / (4096 * 1024);
    return i < buffers.size() ? buffers[i].data() : MAP_FAILED;
}

int v4l2_munmap(void*, size_t) {
    return 0;
}
}
