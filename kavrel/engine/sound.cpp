// The sound module: a detached thread per grab reads an OSS DSP into a WAV
// file, whose sizes are put into its header when the thread ends.
#include "engine_internal.h"
#include "module_option.h"
#include "modules.h"
#include "process_state.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/soundcard.h>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <zdev.h>

namespace {

// Records sound from an OSS device into a WAV file on a thread of its own, through one state
// shared by the control functions and that thread. sound_init must lay down the fixed header
// fields before the first sound_start, which launches the thread; the thread sets up the device,
// writes a provisional header and copies blocks until stop is set. Its Recording then completes
// the header and clears running, which is what sound_exit and a following sound_start wait for.
struct sound_state {
    std::string device = "/dev/dsp";
    std::string file = "./grab.wav";
    int rate = 44100, bits = 16, channels = 2;
    // Atomic because the recording loop reads it without taking mu.
    std::atomic<bool> stop{false};
    // Set while a sound thread lives; guarded by mu, signalled through done.
    bool running = false;
    pthread_mutex_t mu = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t done = PTHREAD_COND_INITIALIZER;
    // Filled in stages: the constant fields by sound_init, the format by record, and the two sizes
    // by Recording's destructor.
    unsigned char header[44] = {};
};
process_state<sound_state> snd_state;
sound_state& snd = *snd_state;

const char* pfx() {
    return libgrab_pfx();
}

// Stores the low byte first whatever the host's byte order, as WAV requires: 44100 is 0xAC44 and
// is stored as 0x44, 0xAC.
void put16(int at, unsigned v) {
    snd.header[at] = uint8_t(v);
    snd.header[at + 1] = uint8_t(v >> 8);
}
void put32(int at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        snd.header[at + i] = uint8_t(v >> (8 * i));
}

void report(int err, const char* what) {
    libgrab_error("%s error: %s (%s)", pfx(), std::strerror(err), what);
}

// The descriptors of one recording; the destructor is the thread's exit
// clean-up, finishing the header with the sizes recorded.
struct Recording {
    // -1 marks a descriptor that was never opened, so the destructor can follow a failure at any
    // step.
    int dev = -1, out = -1;
    uint32_t total = 0;
    ~Recording() {
        if (dev >= 0) zdev_close(dev);
        if (out >= 0) {
            // The RIFF size counts everything after its own field: the 44 header bytes less the
            // first 8, plus the samples.
            put32(4, 36 + total);
            put32(40, total);
            if (lseek(out, 0, SEEK_SET) != 0 || write(out, snd.header, 44) != 44)
                report(errno, ("write " + snd.file).c_str());
            close(out);
        }
        // Cleared last, once the file is finished and closed, so whoever waits on running finds a
        // complete recording.
        pthread_mutex_lock(&snd.mu);
        snd.running = false;
        pthread_cond_broadcast(&snd.done);
        pthread_mutex_unlock(&snd.mu);
    }
};

// Returns on the first set-up failure after reporting it; closing whatever was opened is left to
// r's destructor.
void record(Recording& r) {
    std::string device = snd.device, file = snd.file;
    r.dev = zdev_open(device.c_str(), O_RDONLY);
    if (r.dev < 0) return report(errno, ("open " + device).c_str());
    int format = snd.bits == 8 ? AFMT_U8 : AFMT_S16_LE;
    char what[64];
    if (zdev_ioctl(r.dev, SNDCTL_DSP_SETFMT, &format) != 0) {
        std::snprintf(what, sizeof what, "sound format %i", snd.bits == 8 ? AFMT_U8 : AFMT_S16_LE);
        return report(errno, what);
    }
    // The driver may put a different value into the variable. It is kept in snd and used for the
    // header, and the same is done with the rate below.
    int channels = snd.channels;
    if (zdev_ioctl(r.dev, SNDCTL_DSP_CHANNELS, &channels) != 0) {
        std::snprintf(what, sizeof what, "%i sound channels", snd.channels);
        return report(errno, what);
    }
    snd.channels = channels;
    int rate = snd.rate;
    if (zdev_ioctl(r.dev, SNDCTL_DSP_SPEED, &rate) != 0) {
        std::snprintf(what, sizeof what, "sampling rate %i", snd.rate);
        return report(errno, what);
    }
    snd.rate = rate;
    // The header describes the samples as the driver delivers them.
    const int frame = (snd.bits + 7) / 8 * channels;
    put16(22, unsigned(channels));
    put32(24, uint32_t(rate));
    put32(28, uint32_t(frame * rate));
    put16(32, unsigned(frame));
    put16(34, unsigned(snd.bits));
    put32(4, 36);
    put32(40, 0);
    r.out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (r.out < 0) return report(errno, ("open " + file).c_str());
    if (write(r.out, snd.header, 44) != 44) return report(errno, ("write " + file).c_str());
    unsigned char block[4096];
    // The largest whole number of sample frames that fits the buffer: with 3 channels of 16 bits a
    // frame is 6 bytes and want is 682 * 6 = 4092.
    const std::size_t want = sizeof block / std::size_t(frame) * std::size_t(frame);
    // Limits the error output to one message for the whole recording, even if failures go on.
    bool failed = false;
    while (!snd.stop.load()) {
        ssize_t n = zdev_read(r.dev, block, want);
        if (n != ssize_t(want)) {
            // A short or failed read would shift every later sample: nothing
            // of it is written.
            if (!failed) report(n < 0 ? errno : EIO, "read sound data");
            failed = true;
            // The pause of 10 ms keeps a device that fails at once from turning the loop into a
            // busy one, while stop is still noticed quickly.
            usleep(10000);
            continue;
        }
        if (write(r.out, block, want) != ssize_t(want)) {
            if (!failed) report(errno, ("write " + file).c_str());
            failed = true;
            continue;
        }
        // Counts only blocks written in full, since this total becomes the data size in the
        // header.
        r.total += uint32_t(want);
    }
}

void* sound_thread(void*) {
    Recording r;
    record(r);
    return nullptr;
}

// Returns at once if no thread lives. The loop tests running again after each wake-up, as
// condition variables may wake without a signal.
void wait_for_thread() {
    pthread_mutex_lock(&snd.mu);
    while (snd.running)
        pthread_cond_wait(&snd.done, &snd.mu);
    pthread_mutex_unlock(&snd.mu);
}

void sound_option(const char* name, char* buf, bool set) {
    option_check_args(name, buf);
    OptionCall c{name, buf, set};
    if (c.is("device")) return option_text(c, snd.device);
    if (c.is("file")) return option_text(c, snd.file);
    if (c.is("rate")) return option_int(c, snd.rate, 4000, 48000);
    if (c.is("bits")) return option_int(c, snd.bits, 8, 16);
    if (c.is("channels")) return option_int(c, snd.channels, 1, 4);
    option_unknown(name);
}

} // namespace

void sound_configure(const char* name, const char* value) {
    // One handler with one writable buffer serves both setting and asking, hence the cast.
    sound_option(name, const_cast<char*>(value), true);
}
void sound_inquire(const char* name, char* answer) {
    sound_option(name, answer, false);
}

// 16 is the length of the format chunk and 1 marks plain PCM; the sizes describe an empty file
// until a recording ends.
void sound_init() {
    std::memcpy(snd.header, "RIFF", 4);
    put32(4, 36);
    std::memcpy(snd.header + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    std::memcpy(snd.header + 36, "data", 4);
    put32(40, 0);
}

// Does nothing while a recording runs that has not been told to stop.
void sound_start() {
    pthread_mutex_lock(&snd.mu);
    bool busy = snd.running && !snd.stop.load();
    pthread_mutex_unlock(&snd.mu);
    if (busy) return;
    // A thread told to stop finishes its file before the next one starts.
    wait_for_thread();
    // Cleared only after the old thread is gone; any earlier and that thread could miss the
    // request and record on.
    snd.stop = false;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t t;
    pthread_mutex_lock(&snd.mu);
    // Set before the thread exists, so that a sound_exit right after this call already waits for
    // it.
    snd.running = true;
    pthread_mutex_unlock(&snd.mu);
    int err = pthread_create(&t, &attr, sound_thread, nullptr);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        // No thread started, so no Recording will clear the flag; left set, it would make the next
        // wait endless.
        pthread_mutex_lock(&snd.mu);
        snd.running = false;
        pthread_mutex_unlock(&snd.mu);
        report(err, "pthread_create");
    }
}

// Only asks: the thread sees the flag between blocks and finishes the file by itself after this
// returns.
void sound_stop() {
    snd.stop = true;
}

// Unlike sound_stop, returns only once the thread has finished its file and closed its
// descriptors.
void sound_exit() {
    snd.stop = true;
    wait_for_thread();
}
