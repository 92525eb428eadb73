// The video capture module: the card's options, the driver's mapped frame
// buffers and the capture thread that keeps two captures queued and hands
// finished frames to the run loop through the ready queue.
#include "engine_internal.h"
#include "module_option.h"
#include "modules.h"
#include "process_state.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <string>
#include <sys/mman.h>
#include <sys/time.h>
#include <v4l1.h>
#include <vector>
#include <zdev.h>

namespace {
// Keeps the capture options and runs one detached thread for each grab. capture_option opens the
// device briefly when an option needs the card, while capture_open checks the picture size, maps
// the buffers and starts the thread. The thread waits for buffer cur, puts it in ready and posts
// frame_ready; the consumer gets it from capture_wait_frame or capture_next_frame and gives it
// back with capture_release_frame. The ready, state and number tables are shared under mu. After
// capture_stop sets stop, the thread itself unmaps the buffers and closes the device.
struct norm_entry {
    const char* name;
    int value;
};
const norm_entry norms[4] = {{"PAL", 0}, {"NTSC", 1}, {"SECAM", 2}, {"AUTO", 3}};

// Setting color_fmt looks for set, while an inquiry takes the first row with the current palette
// and answers reported. YUV420 and YUV422 share palette 7, so after YUV420 is set the answer is
// YUV422S.
struct colour_entry {
    const char* set;
    int palette;
    const char* reported;
};
const colour_entry colours[6] = {{"RGB24", 4, "RGB24S"},   {"RGB16", 3, "RGB16"},
                                 {"PAL8", 2, "PAL8"},      {"YUV422", 7, "YUV422S"},
                                 {"YUV420", 7, "YUV422S"}, {"GREY8", 1, "GREY8"}};

struct capture_state {
    std::string device = "/dev/bttv";
    video_channel chan{};
    int norm = 3;
    int channels = 1;
    int width = 640, height = 480;
    int palette = 4;
    int sleep = 0;
    int skip = 0, skip_count = 0;
    std::string log;
    int fbs = 4;
    // One grab's device, mapping and tables.
    int fd = -1;
    video_mbuf mbuf{};
    unsigned char* map = nullptr;
    std::size_t map_bytes = 0;
    std::vector<frame_buffer> addrs;
    // Ready queue slots hold a buffer and the number it was captured as,
    // which stays with the frame even when the buffer is queued again.
    struct ready_slot {
        int buffer = -1;
        int number = -1;
    };
    std::vector<ready_slot> ready;
    // Both are indexed by buffer, like addrs. state is 0 for a free buffer, 1 for one queued with
    // the driver and 2 for one captured and waiting for its release; number is the capture number
    // given when it was queued.
    std::vector<int> state, number;
    int counter = 0;
    std::atomic<int> stop{1};
    std::atomic<bool> thread_alive{false};
    std::atomic<bool> reported{false};
    sem_t frame_ready, frame_free;
    pthread_mutex_t mu = PTHREAD_MUTEX_INITIALIZER;
    pthread_t thread{};
    FILE* logf = nullptr;
};
process_state<capture_state> cap_state;
capture_state& cap = *cap_state;

const char* pfx() {
    return libgrab_pfx();
}

// Guards ready, state and number between the capture thread and the consumer. The semaphore waits
// stay outside it, so neither side sleeps while holding the lock the other needs.
struct TableLock {
    TableLock() { pthread_mutex_lock(&cap.mu); }
    ~TableLock() { pthread_mutex_unlock(&cap.mu); }
};

// A short-lived read-only opening for the option requests.
class Probe {
  public:
    explicit Probe(const std::string& path) : fd_(zdev_open(path.c_str(), O_RDONLY)) {}
    ~Probe() {
        if (fd_ >= 0 && zdev_close(fd_) != 0)
            libgrab_error("%s error: %s (close %s)", pfx(), std::strerror(errno),
                          cap.device.c_str());
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;
    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }

  private:
    int fd_;
};

void apply_channel() {
    Probe p(cap.device);
    if (p.ok()) zdev_ioctl(p.fd(), VIDIOCSCHAN, &cap.chan);
}

// Runs whenever the device option is set and puts chan back to channel 0 with automatic norm, so
// device has to be set before channel and norm. channels stays 1 when the device cannot be opened
// or queried.
void probe_device() {
    Probe p(cap.device);
    cap.channels = 1;
    if (p.ok()) {
        video_capability vc{};
        if (zdev_ioctl(p.fd(), VIDIOCGCAP, &vc) != 0)
            libgrab_syserror(errno, "VIDIOCGCAP");
        else
            cap.channels = vc.channels;
    }
    cap.chan.channel = 0;
    cap.chan.norm = VIDEO_MODE_AUTO;
}

std::string channel_list() {
    Probe p(cap.device);
    if (!p.ok()) return "unknown";
    std::string list;
    for (int i = 0; i < cap.channels; ++i) {
        video_channel vc{};
        vc.channel = i;
        if (zdev_ioctl(p.fd(), VIDIOCGCHAN, &vc) != 0) {
            libgrab_syserror(errno, "VIDIOCGCHAN");
            continue;
        }
        if (!list.empty()) list += ' ';
        list += vc.name;
    }
    return list;
}

void capture_option(const char* name, char* buf, bool set) {
    option_check_args(name, buf);
    OptionCall c{name, buf, set};
    if (c.is("device")) {
        option_text(c, cap.device);
        if (set) probe_device();
        return;
    }
    if (c.is("channels")) {
        if (!set) option_answer_int(c, cap.channels);
        return;
    }
    if (c.is("channel list")) {
        if (!set) option_answer(c, channel_list());
        return;
    }
    if (c.is("channel")) {
        if (!set) return option_answer_int(c, cap.chan.channel);
        cap.chan.channel = option_atoi(buf);
        if (cap.chan.channel < 0 || cap.chan.channel > cap.channels - 1)
            libgrab_error("%s internal error: channel out of range", pfx());
        apply_channel();
        return;
    }
    if (c.is("norm")) {
        if (!set) return option_answer(c, norms[cap.norm].name);
        for (int i = 0; i < 4; ++i) {
            if (std::strcmp(buf, norms[i].name) == 0) {
                cap.norm = i;
                cap.chan.norm = static_cast<uint16_t>(norms[i].value);
                apply_channel();
                return;
            }
        }
        libgrab_error("%s error: Unknown video norm '%s'", pfx(), buf);
        return;
    }
    if (c.is("width")) return option_int(c, cap.width, 32, 768);
    if (c.is("height")) return option_int(c, cap.height, 32, 576);
    if (c.is("format")) return option_int_min(c, cap.palette, 0);
    if (c.is("color_fmt")) {
        if (set) {
            for (const auto& e : colours) {
                if (std::strcmp(buf, e.set) == 0) {
                    cap.palette = e.palette;
                    return;
                }
            }
            libgrab_error("%s internal error: unknown color format '%s'", pfx(), buf);
            return;
        }
        for (const auto& e : colours) {
            if (e.palette == cap.palette) return option_answer(c, e.reported);
        }
        libgrab_error("%s internal error: unknown color format '%i'", pfx(), cap.palette);
        return;
    }
    if (c.is("sleep")) return option_int(c, cap.sleep, 0, 1);
    if (c.is("skip")) return option_int(c, cap.skip, -100, 100);
    if (c.is("log")) return option_text(c, cap.log);
    if (c.is("fbs")) return option_int(c, cap.fbs, 1, 32);
    if (c.is("buf")) {
        if (!set) option_put_buffers(buf, cap.addrs.data(), static_cast<int>(cap.addrs.size()));
        return;
    }
    option_unknown(name);
}

// Errors of the capture thread: the first of a grab is raised, and the run
// loop's error path stops the thread; later ones would only repeat it.
void thread_error(int err, const char* what) {
    if (cap.stop.load() || cap.reported.exchange(true)) return;
    libgrab_error("%s error: %s (%s)", pfx(), std::strerror(err), what);
}

// Waits at most 20 ms, so callers can look at stop or at pending errors between tries.
// sem_timedwait wants an absolute time with tv_nsec below one second: 990000000 + 20000000 gives
// 1010000000, which is carried into one more second and 10000000 ns.
bool timed_take(sem_t& s) {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    t.tv_nsec += 20 * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return sem_timedwait(&s, &t) == 0;
}

// Waits for a release on the capture thread; false when the grab stops.
bool wait_free() {
    while (!timed_take(cap.frame_free))
        if (cap.stop.load()) return false;
    return true;
}

// VIDIOCMCAPTURE only starts the capture into buffer b; the VIDIOCSYNC in capture_thread later
// waits until that buffer is filled. The size and palette in req are fixed when the thread starts.
void queue_capture(std::vector<video_mmap>& req, int b) {
    if (zdev_ioctl(cap.fd, VIDIOCMCAPTURE, &req[static_cast<std::size_t>(b)]) != 0)
        thread_error(errno, "VIDIOCMCAPTURE");
}

// Marks buffer b queued under the next capture number (lock held).
void mark_queued(int b) {
    cap.state[static_cast<std::size_t>(b)] = 1;
    cap.number[static_cast<std::size_t>(b)] = cap.counter++;
}

// Gives back everything capture_open acquired, and also serves close_device when no thread was
// started. The checks on map, logf and fd allow a partly finished open. thread_alive is cleared
// last, because capture_stop takes it as the sign that the device is closed.
void capture_thread_exit() {
    if (cap.map) munmap(cap.map, cap.map_bytes);
    cap.map = nullptr;
    cap.addrs.clear();
    cap.ready.clear();
    cap.state.clear();
    cap.number.clear();
    if (cap.logf) std::fclose(cap.logf);
    cap.logf = nullptr;
    if (cap.fd >= 0) zdev_close(cap.fd);
    cap.fd = -1;
    cap.thread_alive = false;
}

void log_line(const char* fmt, long a, long b, long c) {
    if (cap.logf) std::fprintf(cap.logf, fmt, a, b, c);
}

// Hands over one frame at a time through ready[0]. With sleep set, the buffer is queued again only
// after the consumer releases it. Without sleep it is queued at once, and the wait moves to the
// start of the next cycle, so ready[0] is not overwritten before the release; handed_out skips
// that wait for the first frame. The slot copies the old number before mark_queued assigns a new
// one.
void waiting_cycle(std::vector<video_mmap>& req, int& cur, int& next, bool& handed_out) {
    if (!cap.sleep && handed_out && !wait_free()) return;
    int b = cur;
    {
        TableLock l;
        cap.state[static_cast<std::size_t>(b)] = 2;
        cap.ready[0] = {b, cap.number[static_cast<std::size_t>(b)]};
        cur = next;
        next = b;
        mark_queued(b);
    }
    sem_post(&cap.frame_ready);
    handed_out = true;
    if (cap.sleep && !wait_free()) return;
    queue_capture(req, b);
}

void queueing_cycle(std::vector<video_mmap>& req, int& cur, int& next) {
    int b;
    bool handed = false;
    {
        TableLock l;
        cap.state[static_cast<std::size_t>(cur)] = 2;
        int free = -1;
        for (std::size_t i = 0; i < cap.state.size(); ++i)
            if (cap.state[i] == 0) {
                free = static_cast<int>(i);
                break;
            }
        int number = cap.number[static_cast<std::size_t>(cur)];
        // With no free buffer the new frame is given up and its own buffer queued again, so the
        // driver still has two. With 4 buffers and no release, captures 0 and 1 go to ready while
        // buffers 2 and 3 are queued; capture 2 then finds nothing free, is logged as lost, and
        // buffer 2 is queued as number 4.
        if (free < 0) {
            b = cur;
            cur = next;
            next = b;
            log_line("%li lost\n", number, 0, 0);
        } else {
            timeval tv;
            gettimeofday(&tv, nullptr);
            log_line("%li %li %li\n", number, tv.tv_sec, tv.tv_usec);
            for (auto& slot : cap.ready)
                if (slot.buffer < 0) {
                    slot = {cur, number};
                    break;
                }
            cur = next;
            next = free;
            b = free;
            handed = true;
        }
        mark_queued(b);
    }
    if (handed) sem_post(&cap.frame_ready);
    queue_capture(req, b);
}

void* capture_thread(void*) {
    if (!cap.log.empty()) {
        cap.logf = std::fopen(cap.log.c_str(), "w");
        if (!cap.logf)
            libgrab_error("%s error: %s (open %s)", pfx(), std::strerror(errno), cap.log.c_str());
    }
    std::vector<video_mmap> req(static_cast<std::size_t>(cap.fbs));
    {
        TableLock l;
        for (int i = 0; i < cap.fbs; ++i)
            req[static_cast<std::size_t>(i)] = {static_cast<unsigned>(i), cap.height, cap.width,
                                                static_cast<unsigned>(cap.palette)};
        cap.counter = 0;
        for (int b = 0; b < 2; ++b) {
            queue_capture(req, b);
            mark_queued(b);
        }
    }
    int cur = 0, next = 1;
    // Two buffers are both needed by the driver, so there is never a free one to swap in; that
    // case and the sleep option use waiting_cycle instead of queueing_cycle.
    bool waiting = cap.sleep || cap.fbs == 2;
    bool handed_out = false;
    while (!cap.stop.load()) {
        int frame = cur;
        if (zdev_ioctl(cap.fd, VIDIOCSYNC, &frame) != 0) thread_error(errno, "VIDIOCSYNC");
        if (cap.stop.load()) break;
        if (waiting)
            waiting_cycle(req, cur, next, handed_out);
        else
            queueing_cycle(req, cur, next);
    }
    capture_thread_exit();
    return nullptr;
}

void open_failed(int err, const char* what) {
    libgrab_error("%s error: %s (%s)", pfx(), std::strerror(err), what);
}

void close_device() {
    capture_thread_exit();
}

} // namespace

void capture_configure(const char* name, const char* value) {
    capture_option(name, const_cast<char*>(value), true);
}
void capture_inquire(const char* name, char* answer) {
    capture_option(name, answer, false);
}

void capture_init() {
    cap.chan = video_channel{};
    cap.chan.norm = VIDEO_MODE_AUTO;
    cap.channels = 1;
    if (sem_init(&cap.frame_ready, 0, 0) != 0 || sem_init(&cap.frame_free, 0, 0) != 0)
        libgrab_error("%s error: sem_init", pfx());
}

void capture_open() {
    if (cap.fd >= 0) return;
    cap.fd = zdev_open(cap.device.c_str(), O_RDWR);
    if (cap.fd < 0) {
        libgrab_error("%s error: %s (open %s)", pfx(), std::strerror(errno), cap.device.c_str());
        return;
    }
    // Any failure below leaves the device closed again for the next grab.
    try {
        if (zdev_ioctl(cap.fd, VIDIOCGMBUF, &cap.mbuf) != 0) open_failed(errno, "VIDIOCGMBUF");
        if (cap.mbuf.frames < cap.fbs) cap.fbs = cap.mbuf.frames;
        // The capture thread keeps two captures queued at all times.
        if (cap.fbs < 2)
            libgrab_error("%s error: grab needs at least 2 frame buffers, not %i", pfx(), cap.fbs);
        std::size_t n = static_cast<std::size_t>(cap.fbs > 0 ? cap.fbs : 0);
        cap.ready.assign(n, {});
        cap.state.assign(n, 0);
        cap.number.assign(n, -1);
        video_capability vc{};
        if (zdev_ioctl(cap.fd, VIDIOCGCAP, &vc) != 0) open_failed(errno, "VIDIOCGCAP");
        if (cap.width < vc.minwidth || cap.width > vc.maxwidth)
            libgrab_error("%s error: grab width must be %i - %i", pfx(), vc.minwidth, vc.maxwidth);
        if (cap.height < vc.minheight || cap.height > vc.maxheight)
            libgrab_error("%s error: grab height must be %i - %i", pfx(), vc.minheight,
                          vc.maxheight);
        // The mapping is taken as equal parts, one for each driver frame, and only the first fbs
        // parts are mapped. A size of 4000000 with 8 frames and fbs 4 gives parts of 500000 and a
        // mapping of 2000000 bytes.
        int per = cap.mbuf.frames > 0 ? cap.mbuf.size / cap.mbuf.frames : 0;
        int bytes = per * cap.fbs;
        void* m = zdev_mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | PROT_WRITE,
                            MAP_SHARED, cap.fd, 0);
        if (m == MAP_FAILED) {
            libgrab_error("%s error: %s (mmap %i bytes)", pfx(), std::strerror(errno), bytes);
            return;
        }
        cap.map = static_cast<unsigned char*>(m);
        cap.map_bytes = static_cast<std::size_t>(bytes);
        cap.addrs.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            cap.addrs[i] = cap.map + static_cast<std::size_t>(per) * i;
        cap.stop = 0;
        cap.reported = false;
        // Posts left over from an earlier grab are drained before the thread starts; otherwise
        // capture_wait_frame would return before a frame of this grab is in ready.
        while (sem_trywait(&cap.frame_ready) == 0) {
        }
        while (sem_trywait(&cap.frame_free) == 0) {
        }
        cap.skip_count = 0;
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        // Set before pthread_create, since the new thread may finish and clear it before that call
        // returns; setting it afterwards would leave it true with no thread.
        cap.thread_alive = true;
        int rc = pthread_create(&cap.thread, &attr, capture_thread, nullptr);
        pthread_attr_destroy(&attr);
        if (rc != 0) {
            cap.thread_alive = false;
            cap.stop = 1;
            open_failed(rc, "pthread_create");
        }
    } catch (const RunAbort&) {
        // A running thread owns the mapping and the descriptor and releases them itself, so they
        // are closed here only when no thread exists.
        if (!cap.thread_alive) close_device();
        throw;
    }
    if (!cap.thread_alive && cap.stop.load()) close_device();
}

// Answers the buffer at the head of ready but leaves it there; capture_release_frame removes it.
// Asking twice without a release would use up another post and still answer the same head. Each 20
// ms without a frame runs libgrab_check_pending.
int capture_wait_frame() {
    while (!timed_take(cap.frame_ready))
        libgrab_check_pending();
    TableLock l;
    return cap.ready.empty() ? 0 : cap.ready[0].buffer;
}

void capture_release_frame() {
    {
        TableLock l;
        if (!cap.ready.empty()) {
            int head = cap.ready[0].buffer;
            if (head >= 0) cap.state[static_cast<std::size_t>(head)] = 0;
            for (std::size_t i = 0; i + 1 < cap.ready.size(); ++i)
                cap.ready[i] = cap.ready[i + 1];
            cap.ready.back() = {};
        }
    }
    sem_post(&cap.frame_free);
}

// A positive skip drops that many frames before each one returned: 2 keeps every third. A negative
// skip drops one frame at every |skip|th call: with -3 the count goes -1, -2, -3, the third call
// resets it and drops one, so three of four frames are kept.
int capture_next_frame() {
    if (cap.skip > 0) {
        // A long skip answers pause and quit as the frames go by.
        for (int k = 0; k < cap.skip; ++k) {
            libgrab_poll_grab();
            capture_wait_frame();
            capture_release_frame();
        }
    } else if (cap.skip < 0) {
        if (--cap.skip_count == cap.skip) {
            cap.skip_count = 0;
            capture_wait_frame();
            capture_release_frame();
        }
    }
    return capture_wait_frame();
}

// Belongs to the head of ready, so it has to be asked before capture_release_frame. Gaps between
// answers show lost or skipped frames; -1 means there is no frame.
int capture_frame_number() {
    TableLock l;
    return cap.ready.empty() ? -1 : cap.ready[0].number;
}

void capture_stop() {
    // On the capture thread itself the wait below could never succeed, so it cleans up and ends
    // here instead.
    if (cap.thread_alive && pthread_equal(pthread_self(), cap.thread)) {
        capture_thread_exit();
        pthread_exit(nullptr);
    }
    cap.stop = 1;
    // The next grab opens the device afresh, so wait (a bounded time) for
    // the thread to give it back.
    for (int i = 0; i < 500 && cap.thread_alive.load(); ++i) {
        timespec t{0, 10 * 1000000L};
        nanosleep(&t, nullptr);
    }
}

void capture_exit() {
    capture_stop();
}
