// The webcam-directory transport: every frame replaces one published image
// in a directory a web server serves, with two FIFOs for a reader outside.
#include "webcam.h"

#include "engine_internal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What this open made, so that the close removes that and nothing else.
struct webcam_state {
    // There is one such state for the process, so only one webcam stream can be open at a time. A
    // dir of -1 means closed. Each made_ flag is set only once its object has really been created.
    int dir = -1;
    std::string dirname, link;
    int status = -1, lock = -1;
    bool made_dir = false, made_htaccess = false, made_format = false, made_link = false;
    bool made_status = false, made_lock = false, made_image = false;
} wc;

const char* pfx() {
    return libgrab_pfx();
}
// Reads errno, so it must be called right after the call that failed.
void fail(const char* call, const std::string& name) {
    libgrab_error("%s error: %s (%s %s)", pfx(), std::strerror(errno), call,
                  (wc.dirname + "/" + name).c_str());
}

// Files are made afresh in the opened directory, never through a link.
int create(const char* name, bool& made) {
    // O_EXCL makes this fail with EEXIST if the name is taken, even by a link, so an existing file
    // is neither opened nor cut.
    int fd = openat(wc.dir, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    made = fd >= 0;
    return fd;
}

void write_file(const char* name, const std::string& text, bool& made, bool keep_existing) {
    int fd = create(name, made);
    if (fd < 0) {
        if (keep_existing && errno == EEXIST) return;
        return fail("open", name);
    }
    ssize_t w = write(fd, text.data(), text.size());
    // close() may change errno, so the error from the write is put aside and restored before it is
    // reported.
    int err = errno;
    if (close(fd) != 0) return fail("close", name);
    errno = err;
    if (w != ssize_t(text.size())) fail("write", name);
}

int fifo(const char* name, bool& made) {
    if (mkfifoat(wc.dir, name, 0644) != 0) {
        fail("mknod", name);
        return -1;
    }
    // Set before the open, so the FIFO is removed at close even if opening it fails.
    made = true;
    // Opening for both reading and writing does not wait for a partner, and lets the engine take
    // back a byte that it put in itself.
    int fd = openat(wc.dir, name, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) fail("open", name);
    return fd;
}

void put_byte(int fd, const char* name) {
    char nl = '\n';
    if (write(fd, &nl, 1) != 1) fail("write", name);
}
void take_byte(int fd, const char* name) {
    char b;
    ssize_t r;
    do
        r = read(fd, &b, 1);
    while (r < 0 && errno == EINTR);
    if (r != 1) fail("read", name);
}

void open_image_new(stream_end& e) {
    bool made;
    e.fd = create("image-new", made);
    if (e.fd < 0) fail("open", "image-new");
}

void remove(const char* name, bool made) {
    if (made && unlinkat(wc.dir, name, 0) != 0 && errno != ENOENT) fail("unlink", name);
}

} // namespace

// Splits the name at the last slash: "cam/pic.jpg" gives the directory "cam" and the link
// "pic.jpg". A bare name means the current directory, and "/pic.jpg" the root.
void webcam_open_write(stream_end& e) {
    std::size_t slash = e.name.rfind('/');
    wc = webcam_state{};
    wc.dirname = slash == std::string::npos ? "." : e.name.substr(0, slash);
    if (wc.dirname.empty()) wc.dirname = "/";
    // The result only tells whether the directory is ours to remove. An existing one is normal,
    // and a real failure shows in the open that follows.
    wc.made_dir = mkdir(wc.dirname.c_str(), 0755) == 0;
    wc.dir = open(wc.dirname.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (wc.dir < 0)
        return libgrab_error("%s error: %s (open %s)", pfx(), std::strerror(errno),
                             wc.dirname.c_str());
    // A server's own configuration is kept.
    write_file(".htaccess",
               "ExpiresActive On\nExpiresByType image/jpeg M1\nExpiresByType image/jpg  M1\n",
               wc.made_htaccess, true);
    write_file("format", e.header.name, wc.made_format, false);
    wc.status = fifo("status", wc.made_status);
    if (wc.status < 0) return;
    wc.lock = fifo("status-lock", wc.made_lock);
    if (wc.lock < 0) return;
    std::string image = e.name;
    // A name that ends in a slash has no file part, so "cam/" gets a link called "output." plus
    // the format's name.
    if (!image.empty() && image.back() == '/') image += std::string("output.") + e.header.name;
    wc.link = slash == std::string::npos ? image : image.substr(slash + 1);
    e.name = wc.dirname + "/image-new";
    e.current = e.name;
    // The link lies in the directory: "./image" is its neighbour.
    wc.made_link = !wc.link.empty() && symlinkat("./image", wc.dir, wc.link.c_str()) == 0;
    // One byte in status-lock means that the lock is free. It has to be there before the first
    // frame, or webcam_frame_done would wait for it forever.
    put_byte(wc.lock, "status-lock");
    if (!e.numbered) open_image_new(e);
}

// The rename swaps the picture in one step, so the web server finds either the old image or the
// new one, never half of one.
void webcam_frame_done(stream_end& e, int) {
    if (renameat(wc.dir, "image-new", wc.dir, "image") == 0) wc.made_image = true;
    // Waits while an outside reader holds the lock byte. The status byte is then offered and taken
    // back, and if a reader took it first, this waits until one is written. Afterwards status is
    // empty again and the lock holds one byte.
    take_byte(wc.lock, "status-lock");
    put_byte(wc.status, "status");
    take_byte(wc.status, "status");
    put_byte(wc.lock, "status-lock");
    if (e.numbered) open_image_new(e);
}

// Does nothing when no directory is open, so a second call is harmless. A process other than the
// engine, such as a forked child, closes its descriptors but leaves the files for the engine to
// remove.
void webcam_close(stream_end&, int engine_pid) {
    if (wc.dir < 0) return;
    bool own = getpid() == engine_pid;
    if (own) remove("format", wc.made_format);
    for (int* fd : {&wc.status, &wc.lock}) {
        if (*fd >= 0 && close(*fd) != 0) fail("close", fd == &wc.status ? "status" : "status-lock");
        *fd = -1;
    }
    if (own) {
        remove(".htaccess", wc.made_htaccess);
        remove(wc.link.c_str(), wc.made_link);
        remove("status", wc.made_status);
        remove("status-lock", wc.made_lock);
        remove("image", wc.made_image);
        // The result is ignored because image-new is often gone already, renamed to image.
        unlinkat(wc.dir, "image-new", 0);
    }
    close(wc.dir);
    wc.dir = -1;
    // Comes last because rmdir removes only an empty directory. If anything else lies in it, the
    // directory stays.
    if (own && wc.made_dir) rmdir(wc.dirname.c_str());
}
