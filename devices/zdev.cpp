// The device calls on the real system: capture cards through the V4L2 back
// end, OSS sound nodes through the ALSA one; plain files pass through.
#include "zdev.h"

#include "alsa/alsa_sound.h"
#include "v4l2/v4l2_card.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

constexpr unsigned video_major = 81;

const char* base_name(const char* path) {
    const char* base = std::strrchr(path, '/');
    return base ? base + 1 : path;
}

// The old names of a capture card; on today's systems the first card.
const char* card_path(const char* path) {
    struct stat st;
    bool old_name = std::strcmp(path, "/dev/video") == 0 || std::strcmp(path, "/dev/bttv") == 0;
    if (old_name && stat(path, &st) != 0 && errno == ENOENT) return "/dev/video0";
    return path;
}

} // namespace

extern "C" {

int zdev_open(const char* path, int flags) {
    if (!path) {
        errno = EFAULT;
        return -1;
    }
    const char* base = base_name(path);
    if (std::strncmp(base, "dsp", 3) == 0) return alsa_sound::open_dsp(path);
    if (std::strncmp(base, "mixer", 5) == 0) return alsa_sound::open_mixer(path);
    path = card_path(path);
    struct stat st;
    if (stat(path, &st) != 0) return -1;
    if (S_ISCHR(st.st_mode) && major(st.st_rdev) == video_major)
        return v4l2_card::open_card(path, flags);
    // Card requests never reach another device: only plain files and the
    // null device pass through, where every request fails.
    if (!S_ISREG(st.st_mode) && std::strcmp(path, "/dev/null") != 0) {
        errno = ENODEV;
        return -1;
    }
    return open(path, flags | O_CLOEXEC);
}

int zdev_close(int fd) {
    if (v4l2_card::owns(fd)) return v4l2_card::close_card(fd);
    if (alsa_sound::owns(fd)) return alsa_sound::close_device(fd);
    return close(fd);
}

int zdev_ioctl(int fd, unsigned long request, void* arg) {
    if (v4l2_card::owns(fd)) return v4l2_card::request(fd, request, arg);
    if (alsa_sound::owns(fd)) return alsa_sound::request(fd, request, arg);
    return ioctl(fd, request, arg);
}

ssize_t zdev_read(int fd, void* buf, size_t count) {
    if (v4l2_card::owns(fd)) return v4l2_card::read_card(fd, buf, count);
    if (alsa_sound::owns(fd)) return alsa_sound::read_dsp(fd, buf, count);
    return read(fd, buf, count);
}

void* zdev_mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
    if (v4l2_card::owns(fd)) return v4l2_card::map_card(addr, length, prot, flags, fd, offset);
    return mmap(addr, length, prot, flags, fd, offset);
}

int zdev_munmap(void* addr, size_t length) {
    return munmap(addr, length);
}
}
