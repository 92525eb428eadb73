// The simulator's six entry points, replacing the device library's when
// preloaded: listed paths reach a simulated card, DSP or mixer; requests
// are traced to DEVSIM_TRACE and fail as the device's fail lines say.
#include "../zdev.h"
#include "sim.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/soundcard.h>
#include <span>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devsim {

// Stands in for the device calls: a listed path gets a placeholder descriptor tied to a simulated
// device, and other descriptors go to the real system calls. An ioctl is looked up by descriptor,
// named by request_name, checked against the fail rules, carried out by the handler for the
// device's kind and traced. The name links the fail lines, the trace and the check that the kind
// knows the request at all. fds_mu guards the descriptor table and each device's mutex its state;
// the two are not held together, and waits for simulated time happen after unlocking.
std::string request_name(kind what, unsigned long req) {
    struct entry {
        unsigned long req;
        const char* name;
    };
    static const entry card[] = {{VIDIOCGCAP, "VIDIOCGCAP"},     {VIDIOCGCHAN, "VIDIOCGCHAN"},
                                 {VIDIOCSCHAN, "VIDIOCSCHAN"},   {VIDIOCGTUNER, "VIDIOCGTUNER"},
                                 {VIDIOCSTUNER, "VIDIOCSTUNER"}, {VIDIOCGPICT, "VIDIOCGPICT"},
                                 {VIDIOCSPICT, "VIDIOCSPICT"},   {VIDIOCCAPTURE, "VIDIOCCAPTURE"},
                                 {VIDIOCGWIN, "VIDIOCGWIN"},     {VIDIOCSWIN, "VIDIOCSWIN"},
                                 {VIDIOCGFBUF, "VIDIOCGFBUF"},   {VIDIOCSFBUF, "VIDIOCSFBUF"},
                                 {VIDIOCGFREQ, "VIDIOCGFREQ"},   {VIDIOCSFREQ, "VIDIOCSFREQ"},
                                 {VIDIOCGAUDIO, "VIDIOCGAUDIO"}, {VIDIOCSAUDIO, "VIDIOCSAUDIO"},
                                 {VIDIOCSYNC, "VIDIOCSYNC"},     {VIDIOCMCAPTURE, "VIDIOCMCAPTURE"},
                                 {VIDIOCGMBUF, "VIDIOCGMBUF"}};
    static const entry dsp[] = {{SNDCTL_DSP_RESET, "SNDCTL_DSP_RESET"},
                                {SNDCTL_DSP_SYNC, "SNDCTL_DSP_SYNC"},
                                {SNDCTL_DSP_POST, "SNDCTL_DSP_POST"},
                                {SNDCTL_DSP_SPEED, "SNDCTL_DSP_SPEED"},
                                {SNDCTL_DSP_STEREO, "SNDCTL_DSP_STEREO"},
                                {SNDCTL_DSP_CHANNELS, "SNDCTL_DSP_CHANNELS"},
                                {SNDCTL_DSP_SETFMT, "SNDCTL_DSP_SETFMT"},
                                {SNDCTL_DSP_GETFMTS, "SNDCTL_DSP_GETFMTS"},
                                {SNDCTL_DSP_GETBLKSIZE, "SNDCTL_DSP_GETBLKSIZE"},
                                {SNDCTL_DSP_SETFRAGMENT, "SNDCTL_DSP_SETFRAGMENT"}};
    if (what == kind::mixer) {
        // Mixer requests are taken apart by their ioctl fields, since the channel number is part
        // of the request. Only type 'M' with an int argument counts.
        if (_IOC_TYPE(req) != 'M' || _IOC_SIZE(req) != sizeof(int)) return "";
        // OSS encodes a mixer write as both read and write, because the level set is handed back,
        // so the write bit alone tells the two apart.
        bool write = (_IOC_DIR(req) & _IOC_WRITE) != 0;
        switch (_IOC_NR(req)) {
        case SOUND_MIXER_RECSRC:
            return write ? "SOUND_MIXER_WRITE_RECSRC" : "SOUND_MIXER_READ_RECSRC";
        case SOUND_MIXER_DEVMASK:
            return "SOUND_MIXER_READ_DEVMASK";
        case SOUND_MIXER_RECMASK:
            return "SOUND_MIXER_READ_RECMASK";
        case SOUND_MIXER_STEREODEVS:
            return "SOUND_MIXER_READ_STEREODEVS";
        case SOUND_MIXER_CAPS:
            return "SOUND_MIXER_READ_CAPS";
        default:
            // The channels share one name, so a fail rule for SOUND_MIXER_READ hits a read of any
            // channel.
            return write ? "SOUND_MIXER_WRITE" : "SOUND_MIXER_READ";
        }
    }
    std::span<const entry> table =
        what == kind::card ? std::span<const entry>(card) : std::span<const entry>(dsp);
    for (const entry& e : table)
        if (e.req == req) return e.name;
    return "";
}

} // namespace devsim

namespace {

using namespace devsim;

// Guards the map only, not the records in it.
std::mutex fds_mu;
// Descriptors of the simulated devices; never destroyed (see config.cpp).
alignas(std::map<int, opened>) unsigned char fds_storage[sizeof(std::map<int, opened>)];
std::map<int, opened>* fds = nullptr;

// Creates the map on first use. The caller must hold fds_mu.
std::map<int, opened>& fd_table() {
    if (!fds) fds = ::new (static_cast<void*>(fds_storage)) std::map<int, opened>;
    return *fds;
}

// The pointer is used after the lock is released. That works because a std::map does not move its
// elements when others come or go, but it holds only until this descriptor is closed.
opened* find_open(int fd) {
    std::lock_guard<std::mutex> l(fds_mu);
    auto& t = fd_table();
    auto it = t.find(fd);
    return it == t.end() ? nullptr : &it->second;
}

// One line per request, written at once so that the lines of several
// threads and processes do not mix.
void trace(const std::string& path, const std::string& request, const std::string& fields,
           int err) {
    // Without a file name nothing is traced. A file that cannot be opened just loses the line; the
    // request itself goes on.
    const char* file = std::getenv("DEVSIM_TRACE");
    if (!file || !*file) return;
    std::string line = path + " " + request + fields;
    if (err) line += std::string(" error=") + error_name(err);
    line += '\n';
    int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    [[maybe_unused]] ssize_t w = write(fd, line.data(), line.size());
    close(fd);
}

int fail(int err) {
    errno = err;
    return -1;
}

} // namespace

extern "C" {

int zdev_open(const char* path, int flags) {
    if (!path) return fail(EFAULT);
    device* d = find_device(path);
    if (!d) {
        // Unlisted: plain files and /dev/null open for real, every other
        // device node is missing.
        struct stat st;
        // A failed stat has already set errno for the caller.
        if (stat(path, &st) != 0) return -1;
        if (!S_ISREG(st.st_mode) && std::strcmp(path, "/dev/null") != 0) return fail(ENOENT);
        return open(path, flags | O_CLOEXEC);
    }
    {
        std::lock_guard<std::mutex> l(d->mu);
        // Only failing opens are traced. The block ends the device lock before fds_mu is taken
        // further down.
        if (int err = take_failure(*d, "open")) {
            trace(d->path, "open", "", err);
            return fail(err);
        }
    }
    // The placeholder is a real descriptor, so its number cannot clash with another open file and
    // close works on it as usual. It is opened read-write whatever flags the caller gave.
    int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    std::lock_guard<std::mutex> l(fds_mu);
    // Every open gets its own record, so frame numbers start again at 0 for each descriptor even
    // on the same card.
    fd_table()[fd] = opened{d, 0, 0, clock::now()};
    return fd;
}

int zdev_close(int fd) {
    {
        // The entry goes before the descriptor is closed. The other way round, another thread's
        // zdev_open could get the same number in between and lose its new entry. For a descriptor
        // that is not simulated, erase does nothing.
        std::lock_guard<std::mutex> l(fds_mu);
        fd_table().erase(fd);
    }
    return close(fd);
}

int zdev_ioctl(int fd, unsigned long request, void* arg) {
    opened* o = find_open(fd);
    if (!o) {
        // Tells a closed descriptor, where fcntl sets EBADF, from an open one that is no simulated
        // device, which gets ENOTTY.
        if (fcntl(fd, F_GETFD) < 0) return -1;
        return fail(ENOTTY);
    }
    device& d = *o->dev;
    if (!arg) return fail(EFAULT);
    std::unique_lock<std::mutex> l(d.mu);
    std::string name = request_name(d.what, request);
    if (name.empty()) return fail(ENOTTY);
    std::string fields;
    // Checked before the handler runs, so a request made to fail leaves the device's state as it
    // was.
    if (int err = take_failure(d, name)) {
        trace(d.path, name, fields, err);
        return fail(err);
    }
    // A sync waits, outside the lock, for the time its frame is filled.
    clock::time_point until{};
    // The due time is read while the lock is held, because another thread may queue the slot again
    // once it is released. A frame number out of range leaves the time unset, and the handler then
    // refuses it.
    if (d.what == kind::card && request == VIDIOCSYNC) {
        int frame = *static_cast<int*>(arg);
        if (frame >= 0 && frame < d.card.frames)
            until = d.card.due[static_cast<std::size_t>(frame)];
    }
    int err = d.what == kind::card  ? card_request(d, *o, request, arg, fields)
              : d.what == kind::dsp ? dsp_request(d, request, arg, fields)
                                    : mixer_request(d, request, arg, fields);
    trace(d.path, name, fields, err);
    // Other threads can queue frames or change settings while this one sleeps. A failed request
    // returns without waiting.
    l.unlock();
    if (err) return fail(err);
    if (until != clock::time_point{}) card_wait(until);
    return 0;
}

ssize_t zdev_read(int fd, void* buf, size_t count) {
    opened* o = find_open(fd);
    if (!o) return read(fd, buf, count);
    device& d = *o->dev;
    std::unique_lock<std::mutex> l(d.mu);
    // Comes before the check of the kind, so a "read" rule also works on a card or mixer, where
    // the answer would otherwise be EINVAL.
    if (int err = take_failure(d, "read")) {
        trace(d.path, "read", "", err);
        return fail(err);
    }
    if (d.what != kind::dsp) return fail(EINVAL);
    clock::time_point until;
    // dsp_read sets the time at which the read is to return, and the wait for it follows the
    // unlock.
    long n = dsp_read(d, *o, buf, count, until);
    l.unlock();
    card_wait(until);
    return n;
}

void* zdev_mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
    opened* o = find_open(fd);
    if (!o) return mmap(addr, length, prot, flags, fd, offset);
    device& d = *o->dev;
    std::lock_guard<std::mutex> l(d.mu);
    // Each test runs only if the earlier ones found no error, so the first one decides.
    // card_memory has to precede the range test, which needs frame_size.
    int err = take_failure(d, "mmap");
    if (!err && d.what != kind::card) err = ENODEV;
    if (!err && !card_memory(d)) err = ENOMEM;
    if (!err &&
        static_cast<long>(offset) + static_cast<long>(length) > d.card.frame_size * d.card.frames)
        err = EINVAL;
    if (err) {
        trace(d.path, "mmap", "", err);
        // Set after trace, whose own file calls may change errno.
        errno = err;
        return MAP_FAILED;
    }
    // Maps the card's memory file in place of the placeholder, so a client mapping it shared sees
    // the frames that VIDIOCSYNC paints.
    return mmap(addr, length, prot, flags, d.card.mem_fd, offset);
}

// Needs no table, since simulated mappings are real ones too. The card's own mapping of the frames
// stays in place.
int zdev_munmap(void* addr, size_t length) {
    return munmap(addr, length);
}
}
