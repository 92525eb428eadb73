// The Video4Linux 1 device of the TV viewer. Every failing request is
// warned about and the object goes on with the values it has; a card that
// disagrees with the screen is a deviceFailure thrown to the caller.
#include "v4l1if.h"

#include "overlayFormat.h"
#include "zdev.h"

#include <QtGlobal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

// Drives one capture card through ioctl requests, keeping a copy of each driver record and
// changing fields there before the whole record is sent back. The constructor reads the records,
// mutes the card, settles the overlay palette and checks the frame buffer before it maps the grab
// memory. For the overlay, clips are collected first, then the window is filled in, and
// setCapAClip sends both. For pictures, setupGrab prepares two requests, and grab alternates
// between them, with counters telling how many frames are still outstanding.
v4l1if::v4l1if(const char* device, xserver& x) : v4lxif(device, 1) {
    int off = 0;
    request(VIDIOCCAPTURE, &off, "v4l1: VIDIOCCAPTURE in ::v4l1if");
    request(VIDIOCGCAP, &cap, "v4l1: VIDIOC_G_CAP in ::v4l1if");

    // A failed capability request leaves cap at zero, so the list is empty and hasInput refuses
    // each number. A negative count is treated as zero too.
    inputs.assign(static_cast<size_t>(std::max(cap.channels, 0)), video_channel{});
    for (size_t i = 0; i < inputs.size(); ++i) {
        // The number goes in before the request, because the driver reads it to know which input
        // to describe.
        inputs[i].channel = static_cast<int>(i);
        request(VIDIOCGCHAN, &inputs[i], "v4l1: VIDIOC_G_CHAN in ::v4l1if");
    }
    currentInput = 0;
    if (!inputs.empty()) {
        // Overrides the norm just read for the first input; the other inputs keep what the driver
        // reported.
        inputs[0].norm = VIDEO_MODE_PAL;
        request(VIDIOCSCHAN, &inputs[0], "v4l1: you need a newer bttv version (>= 0.5.14)");
    }

    audios.assign(static_cast<size_t>(std::max(cap.audios, 0)), video_audio{});
    for (size_t i = 0; i < audios.size(); ++i) {
        audios[i].audio = static_cast<int>(i);
        request(VIDIOCGAUDIO, &audios[i], "v4l1: VIDIOC_G_AUDIO in ::v4l1if");
    }
    currentAudio = 0;
    for (auto& a : audios) {
        // Sources that cannot be muted are left untouched. The others start silent until
        // setMute(false) is called.
        if (!(a.flags & VIDEO_AUDIO_MUTABLE)) continue;
        a.flags |= VIDEO_AUDIO_MUTE;
        request(VIDIOCSAUDIO, &a, "v4l1: VIDIOC_S_AUDIO in ::v4l1if");
    }
    mute = true;

    for (const auto& in : inputs) {
        if (in.tuners <= 1) continue;
        qWarning("v4l1: Found more than one [%d] tuner for source channel %s.", in.tuners, in.name);
        qWarning("v4l1: Only the first tuner of channel %s will be supported!", in.name);
        qWarning("v4l1: This warning can be ignored...");
    }

    currentTuner = 0;
    tuner = video_tuner{};
    // Without a tuner the record stays zeroed, so the tuner getters have zeros to fall back on.
    if (cap.type & VID_TYPE_TUNER)
        request(VIDIOCGTUNER, &tuner, "v4l1: VIDIOC_G_TUNER in ::v4l1if");

    request(VIDIOCGWIN, &win, "v4l1: VIDIOC_G_WIN in ::v4l1if");
    request(VIDIOCGPICT, &pict, "v4l1: VIDIOC_G_PICT in ::v4l1if");
    request(VIDIOCGFBUF, &fbuf, "v4l1: ioctl VIDIOC_G_FBUF in ::v4l1if");

    int depth = x.displayDepth();
    // The first argument is bytes per pixel: 32 bits give 4.
    format = overlayFormatFor(x.bitsPerPixel(depth) / 8, depth, x.msbFirst());
    // pict was read from the card above, so sending it back changes the palette and keeps the
    // brightness, contrast, colour and hue.
    pict.palette = static_cast<uint16_t>(overlayPalette(format));
    if (pict.palette == 0)
        qWarning("v4l1: unsupported overlay video format <%d-%s> in ::v4l1if", format,
                 overlayName(format));
    request(VIDIOCSPICT, &pict, "v4l1: VIDIOC_S_PICT in ::v4l1if");

    // Needs both fbuf and format, which are settled by now. It can throw at once, and nothing is
    // mapped yet that would have to be released.
    checkFrameBuffer(x);

    if (request(VIDIOCGMBUF, &mbuf, "v4l1: VIDIOC_G_MBUF in ::v4l1if") && mbuf.size > 0) {
        void* p = zdev_mmap(nullptr, static_cast<size_t>(mbuf.size), PROT_READ | PROT_WRITE,
                            MAP_SHARED, fd, 0);
        // After a failed mapping map stays null. The object remains usable for overlay, but grab
        // then returns no picture.
        if (p != MAP_FAILED) {
            map = static_cast<char*>(p);
            mapSize = static_cast<size_t>(mbuf.size);
        }
    }
    if (!map) qWarning("v4l1: unable to allocate memory for snap shots and video clips!");

    captures = syncs = 0;
    // With 1 here and both counters at 0, the first continuous grab queues frame 0, then frame 1,
    // and waits for frame 0.
    grabBuffer = 1;
    if (usable) return;
    // The warnings above said why; the caller ends the viewer.
    if (map) zdev_munmap(map, mapSize);
    // The destructor does not run for an object whose constructor throws, hence the unmapping just
    // above. The base part is complete by then, so its destructor still closes the node.
    throw deviceFailure("");
}

// Silences the card, collects an outstanding frame, stops the capture and unmaps the memory, in
// that order. The base destructor closes fd afterwards, so the requests here still have an open
// node.
v4l1if::~v4l1if() {
    for (auto& a : audios) {
        if (!(a.flags & VIDEO_AUDIO_MUTABLE)) continue;
        a.flags |= VIDEO_AUDIO_MUTE;
        request(VIDIOCSAUDIO, &a, "v4l1: VIDIOC_S_AUDIO in ::v4l1if");
    }
    mute = true;
    if (captures > syncs) {
        // The outstanding frame is the one grabBuffer does not name. After the first continuous
        // grab, for example, grabBuffer is 0 and frame 1 is still queued.
        int other = 1 - grabBuffer;
        if (request(VIDIOCSYNC, &other, "v4l1: VIDIOCSYNC in ::~v4l1if")) ++syncs;
    }
    // Only a warning: the settings written after the device is gone must
    // not be lost to a card that refuses to stop.
    int off = 0;
    request(VIDIOCCAPTURE, &off, "v4l1: ioctl VIDIOCCAPTURE in v4l1if::~v4l1if");
    if (map) zdev_munmap(map, mapSize);
}

// Sends one request and turns a failure into a warning and false. A null warning keeps the failure
// silent; no exception is thrown, so callers that need the answer must test the result.
bool v4l1if::request(unsigned long req, void* arg, const char* warning) {
    if (zdev_ioctl(fd, req, arg) == 0) return true;
    if (warning) qWarning("%s", warning);
    return false;
}

// Compares what the driver and the X server say about the screen. Mismatches are collected in
// usable rather than thrown one by one, so the user sees each disagreement in a single run.
// Without DGA direct video there is nothing to compare and the card is accepted.
void v4l1if::checkFrameBuffer(xserver& x) {
    if (!x.dgaDirectVideo()) return;
    int major = 0, minor = 0;
    x.dgaVersion(&major, &minor);
    // Only version 1.1 is compared further. Another version skips the check and leaves usable
    // true.
    if (major != 1 || minor != 1) {
        qWarning("v4l1: X-Server DGA extension version mismatch, disabled");
        qWarning("v4l1: server version %d.%d != included version %d.%d", major, minor, 1, 1);
        return;
    }
    unsigned long base = 0;
    int width = 0, bank = 0, mem = 0;
    x.dgaLinear(&base, &width, &bank, &mem);
    if (base == 0) throw deviceFailure("v4l1: can not allocate frame buffer base: 0x0");
    unsigned long fbBase = reinterpret_cast<unsigned long>(fbuf.base);
    // The lowest 12 bits are masked off, so the bases have to agree on the 4096-byte page only:
    // 0xe0000100 and 0xe0000000 count as equal.
    if ((fbBase & ~4095UL) != (base & ~4095UL)) {
        usable = false;
        qWarning("v4l1: Video4Linux and DGA disagree about the framebuffer base");
        qWarning("v4l1: Video4Linux: 0x%lx, dga: 0x%lx!", fbBase, base);
        // The hint prints the base in units of 1 MiB: 0xe0000000 becomes 0xe00.
        qWarning("v4l1: you probably want to insmod the bttv module with \"vidmem=0x%03lx\"\n",
                 base >> 20);
    }
    // Rounds up to whole bytes, so a depth of 15 is compared as (15 + 7) & ~7 = 16.
    int rounded = (fbuf.depth + 7) & ~7;
    if (rounded != overlayFormats[format].depth) {
        usable = false;
        qWarning("v4l1: Video4Linux and DGA disagree about the color depth");
        qWarning("v4l1: Video4Linux: %d, DGA: %d.", rounded, overlayFormats[format].depth);
        qWarning("v4l1: Is tvprep installed correctly?");
    }
    // Bytes per line follow from the server's line width: depth 15 takes (15 + 7) / 8 = 2 bytes a
    // pixel, so 1024 pixels make 2048 bytes.
    int line = (fbuf.depth + 7) / 8 * width;
    int dw = x.desktopWidth(), dh = x.desktopHeight();
    if (line != fbuf.bytesperline || dw != fbuf.width || dh != fbuf.height) {
        usable = false;
        qWarning("v4l1: Video4Linux and DGA disagree about the screen size");
        qWarning("v4l1: Video4Linux: %dx%dx%d, DGA: %dx%dx%d!", fbuf.width, fbuf.height,
                 fbuf.bytesperline, dw, dh, line);
        qWarning("v4l1: Is tvprep installed correctly?");
    }
}

void v4l1if::setCapture(bool on) {
    int v = on ? 1 : 0;
    request(VIDIOCCAPTURE, &v, "v4l1: VIDIOCCAPTURE in ::setCapture");
    // Stored even if the request failed, so getCapture tells what was last asked for.
    capture = on;
}

void v4l1if::setFreq(unsigned long frequency) {
    request(VIDIOCSFREQ, &frequency, "v4l1: VIDIOC_S_FREQ in ::setFreq");
}

void v4l1if::setBrightness(int v) {
    // Moves the signed range -128 to 127 onto the driver's 16 bits: -128 gives 0, 0 gives 32768
    // and 127 gives 65280. A value of 128 would wrap round to 0.
    pict.brightness = static_cast<uint16_t>((v + 128) << 8);
    request(VIDIOCSPICT, &pict, "v4l1: VIDIOC_S_PICT in ::setBrightness");
}

void v4l1if::setContrast(int v) {
    // Maps 0 to 511 onto 16 bits, with 256 landing on the middle value 32768. At 512 the result
    // wraps to 0.
    pict.contrast = static_cast<uint16_t>(v << 7);
    request(VIDIOCSPICT, &pict, "v4l1: VIDIOC_S_PICT in ::setContrast");
}

void v4l1if::setColor(int v) {
    // Uses the unsigned scale of setContrast, not the signed one of setBrightness and setHue.
    pict.colour = static_cast<uint16_t>(v << 7);
    request(VIDIOCSPICT, &pict, "v4l1: VIDIOC_S_PICT in ::setColor");
}

void v4l1if::setHue(int v) {
    pict.hue = static_cast<uint16_t>((v + 128) << 8);
    request(VIDIOCSPICT, &pict, "v4l1: VIDIOC_S_PICT in ::setHue");
}

void v4l1if::setChannel(int input) {
    if (!hasInput(input)) return;
    // The stored record carries the norm last set for this input, so switching back to an input
    // also restores its norm.
    request(VIDIOCSCHAN, &inputs[idx(input)], "v4l1: VIDIOC_S_CHAN in ::setChannel");
    currentInput = input;
    // The audio source follows the input number. If the card has no audio record with that number,
    // audioValid fails and no audio request is sent.
    currentAudio = input;
}

void v4l1if::setChannelNorm(int norm) {
    if (!hasInput(currentInput)) return;
    // Stays in the record of the current input, where getChannelNorm and a later setChannel find
    // it.
    inputs[idx(currentInput)].norm = static_cast<uint16_t>(norm);
    request(VIDIOCSCHAN, &inputs[idx(currentInput)], "v4l1: VIDIOC_S_CHAN in ::setChannelNorm");
}

// Sends nothing; the next tuner request carries the number.
void v4l1if::setTuner(int t) {
    currentTuner = t;
}

void v4l1if::setTunerMode(int mode) {
    tuner.tuner = currentTuner;
    tuner.mode = static_cast<uint16_t>(mode);
    request(VIDIOCSTUNER, &tuner, "v4l1: VIDIOC_S_TUNER in ::setTunerMode");
    qWarning("v4l1: Use ::setChannelNorm to set input NORM in ::setTunerMode");
}

// Refreshes the record of the current source in place. On failure the old contents normally
// remain, but the audio getters return false or 0 instead of using them.
bool v4l1if::readAudio(const char* warning) {
    if (!audioValid()) return false;
    return request(VIDIOCGAUDIO, &audios[static_cast<size_t>(currentAudio)], warning);
}

// Unlike the audio getters, the tuner getters ignore a false result and answer from the record as
// it stands.
bool v4l1if::readTuner(const char* warning) {
    tuner.tuner = currentTuner;
    return request(VIDIOCGTUNER, &tuner, warning);
}

void v4l1if::setMute(bool m) {
    if (audioValid()) {
        // Fetches the record first, so that the write below changes the mute bit and returns the
        // card's other settings as they are.
        readAudio("v4l1: VIDIOC_G_AUDIO in ::setMute");
        video_audio& a = audios[static_cast<size_t>(currentAudio)];
        if (m)
            a.flags |= VIDEO_AUDIO_MUTE;
        else
            a.flags &= ~static_cast<uint32_t>(VIDEO_AUDIO_MUTE);
        request(VIDIOCSAUDIO, &a, "v4l1: VIDIOC_S_AUDIO in ::setMute");
    }
    // Remembered even when there is no audio source to mute.
    mute = m;
}

void v4l1if::setVolume(int volume) {
    if (!audioValid()) return;
    video_audio& a = audios[static_cast<size_t>(currentAudio)];
    // The request sends the whole record, so the flags and mode last read or set go to the card
    // along with the volume.
    a.volume = static_cast<uint16_t>(volume);
    request(VIDIOCSAUDIO, &a, "v4l1: VIDIOC_S_AUDIO in ::setVolume");
}

void v4l1if::setAudioMode(int mode) {
    if (!audioValid()) return;
    video_audio& a = audios[static_cast<size_t>(currentAudio)];
    a.mode = static_cast<uint16_t>(mode);
    request(VIDIOCSAUDIO, &a, "v4l1: VIDIOC_S_AUDIO in ::setAudioMode");
}

void v4l1if::setOverlayFormat(int f) {
    // Kept besides the palette, because setCapAClip works the palette out from it again.
    format = f;
    pict.palette = static_cast<uint16_t>(overlayPalette(f));
    if (pict.palette == 0)
        qWarning("v4l1: unsupported overlay video format <%s> in ::v4l1if", overlayName(f));
    request(VIDIOCSPICT, &pict, "v4l1: VIDIOC_S_PICT in ::v4l1if");
}

int v4l1if::getTunerMode() {
    readTuner("v4l1: VIDIOC_G_TUNER in ::getTunerMode");
    return tuner.mode;
}

int v4l1if::getTunerSignal() {
    readTuner("v4l1: VIDIOC_G_TUNER in ::getTunerSignal");
    return tuner.signal;
}

unsigned v4l1if::getTunerFlags() {
    readTuner("v4l1: VIDIOC_G_TUNER in ::getTunerFlags");
    return tuner.flags;
}

// Asks the card instead of answering from the mute field. False can therefore also mean that there
// is no audio source or that the read failed.
bool v4l1if::getMute() {
    if (!readAudio("v4l1: VIDIOC_G_AUDIO in ::getMute")) return false;
    uint32_t flags = audios[static_cast<size_t>(currentAudio)].flags;
    qDebug("v4l1: getAudioMute %s, %d", flags & VIDEO_AUDIO_MUTE ? "true" : "false",
           static_cast<int>(flags));
    return flags & VIDEO_AUDIO_MUTE;
}

int v4l1if::getVolume() {
    if (!readAudio("v4l1: VIDIOC_G_AUDIO in ::getVolume")) return 0;
    return audios[static_cast<size_t>(currentAudio)].volume;
}

int v4l1if::getAudioMode() {
    if (!readAudio("v4l1: VIDIOC_G_AUDIO in ::getAudioMode")) return 0;
    return audios[static_cast<size_t>(currentAudio)].mode;
}

bool v4l1if::capAudioVolume() {
    if (!readAudio("v4l1: VIDIOC_G_AUDIO in ::capAudioVolume")) return false;
    return audios[static_cast<size_t>(currentAudio)].flags & VIDEO_AUDIO_VOLUME;
}

bool v4l1if::capAudioMutable() {
    if (!readAudio("v4l1: VIDIOC_G_AUDIO in ::capAudioMutable")) return false;
    return audios[static_cast<size_t>(currentAudio)].flags & VIDEO_AUDIO_MUTABLE;
}

// Tests whether stereo is being received now, so the answer can change with the station.
bool v4l1if::capTunerStereo() {
    readTuner("v4l1: VIDIOC_G_TUNER in ::getTunerMode");
    return tuner.flags & VIDEO_TUNER_STEREO_ON;
}

bool v4l1if::capTunerNorm() {
    readTuner("v4l1: VIDIOC_G_TUNER in ::getTunerMode");
    return tuner.flags & VIDEO_TUNER_NORM;
}

// The minimum comes from the card, the maximum from the norm of the current input: 640 x 480 for
// NTSC, otherwise 768 x 576.
void v4l1if::getCapAMinMax(int* minw, int* minh, int* maxw, int* maxh) {
    *minw = cap.minwidth;
    *minh = cap.minheight;
    // Norms beyond the three with a known size get PAL's.
    int norm = inputs.empty() ? 0 : inputs[static_cast<size_t>(currentInput)].norm;
    *maxw = norm == VIDEO_MODE_NTSC ? 640 : 768;
    *maxh = norm == VIDEO_MODE_NTSC ? 480 : 576;
}

void v4l1if::clearCapAClips() {
    // Only the count is reset. The old rectangles stay in the array so that addCapAClip can
    // compare the new ones with them.
    clipCount = 0;
    clipsChanged = false;
}

int v4l1if::addCapAClip(int x1, int y1, int x2, int y2, int ox, int oy) {
    // Without clipping support, or with the array full at 100, the clip is dropped and the count
    // returned unchanged.
    if (!(cap.type & VID_TYPE_CLIPPING) || clipCount >= 100) return clipCount;
    video_clip& c = clips[clipCount];
    // Corners become a position relative to the origin and a size: x1 = 110, x2 = 160 and ox = 100
    // give x = 10 and width = 50.
    video_clip n{x1 - ox, y1 - oy, x2 - x1, y2 - y1, nullptr};
    // c still holds the rectangle that had this position in the previous round, so it must be
    // compared before it is overwritten.
    if (c.x != n.x || c.y != n.y || c.width != n.width || c.height != n.height) clipsChanged = true;
    c = n;
    return ++clipCount;
}

// Only fills in the record; the card sees it when setCapAClip is called. The clips must have been
// added before, since their count is copied here.
int v4l1if::setCapAWin(int x, int y, int width, int height) {
    win.x = static_cast<uint32_t>(x);
    win.y = static_cast<uint32_t>(y);
    win.width = static_cast<uint32_t>(width);
    win.height = static_cast<uint32_t>(height);
    win.flags = 0;
    if (cap.type & VID_TYPE_CHROMAKEY) win.chromakey = 0;
    if (cap.type & VID_TYPE_CLIPPING) {
        win.clips = clips;
        win.clipcount = clipCount;
    }
    return clipCount;
}

void v4l1if::getCapAWin(int* x, int* y, int* width, int* height) {
    *x = static_cast<int>(win.x);
    *y = static_cast<int>(win.y);
    *width = static_cast<int>(win.width);
    *height = static_cast<int>(win.height);
}

bool v4l1if::setCapAClip(bool withClips) {
    // The count stays 0 until setCapAWin is called again.
    if (!withClips) win.clipcount = 0;
    request(VIDIOCSWIN, &win, "v4l1: VIDIOC_S_WIN in ::setCapAClip");
    // The palette is sent again after the window, and pict is then read back so that it holds what
    // the card actually uses.
    pict.palette = static_cast<uint16_t>(overlayPalette(format));
    request(VIDIOCSPICT, &pict, "v4l1: VIDIOC_S_PICT in ::v4l1if");
    request(VIDIOCGPICT, &pict, "v4l1: VIDIOC_G_PICT in ::v4l1if");
    return withClips;
}

// With useGiven the caller's size is used; otherwise the overlay window's size is used and written
// back through the pointers.
bool v4l1if::setupGrab(bool useGiven, int* width, int* height, int palette) {
    int w = useGiven ? *width : static_cast<int>(win.width);
    int h = useGiven ? *height : static_cast<int>(win.height);
    if (!useGiven) {
        *width = w;
        *height = h;
    }
    // The record takes the height before the width. Both requests get the same size and palette,
    // so either buffer can serve the next grab.
    for (unsigned i = 0; i < 2; ++i)
        grabReq[i] = video_mmap{i, h, w, static_cast<unsigned>(palette)};
    // Runs one frame at the new size; its picture is dropped and has no influence on the result.
    grab(true);
    return true;
}

bool v4l1if::grabOne(int n) {
    if (zdev_ioctl(fd, VIDIOCMCAPTURE, &grabReq[n]) != 0) {
        if (errno == EAGAIN) {
            // Not counted as a capture, since nothing was queued, and grab gives up for this call.
            qWarning("v4l1: Grabber chip can't sync");
            return false;
        }
        // Still counted: the card answers the later sync with an error, so
        // nothing waits for a frame that never comes.
        qWarning("v4l1: VIDIOCMCAPTURE in ::grabOne: %s", std::strerror(errno));
    }
    ++captures;
    return true;
}

// Counts the frame only on success. After a failure grab does the counting itself.
bool v4l1if::grabWait(int n) {
    if (zdev_ioctl(fd, VIDIOCSYNC, &n) != 0) {
        qWarning("v4l1: VIDIOCSYNC in ::grabWait (frame %d)", n);
        return false;
    }
    ++syncs;
    return true;
}

// Queues a frame and returns a finished one. A continuous grab keeps a second frame in work, so
// the card can fill one buffer while the caller reads the other. Null means no picture this time,
// and a later call may succeed.
char* v4l1if::grab(bool single) {
    int c = grabBuffer;
    // Nothing is outstanding, so the other buffer is queued first; it is the frame this call will
    // wait for.
    if (!single && captures == syncs && !grabOne(1 - c)) return nullptr;
    if (!grabOne(c)) return nullptr;
    int frame = c;
    // With two frames queued, the older one is in the other buffer. With captures = 2 and syncs =
    // 0, c = 1 makes this frame 0. A single grab with nothing outstanding waits for c itself.
    if (captures > syncs + 1) frame = 1 - c;
    // A frame whose wait failed is no picture: a snapshot of it wrote
    // whatever the buffer held. It counts as waited for, so the buffers
    // stay paired.
    bool synced = grabWait(frame);
    if (!synced) ++syncs;
    // Switched even after a failed wait, because the counters have moved on as well.
    grabBuffer = 1 - c;
    if (!map || !synced) return nullptr;
    // The driver's offset locates the frame inside the one mapping.
    return map + mbuf.offsets[frame];
}
