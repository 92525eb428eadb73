// The mixer channel on the device layer. Every message goes straight to
// standard error; no failure stops the viewer.
#include "mixer.h"

#include "zdev.h"

#include <cstdio>
#include <fcntl.h>
#include <linux/soundcard.h>
#include <strings.h>

// Drives one sound mixer channel through ioctl requests. The constructor opens the device, fills
// the four shared masks and settles on the requested channel or a fallback; a `chan` of 255 means
// none. Levels are kept as one 16-bit pair, left in the low byte and right in the high one, and
// are written as a whole. The walk by firstChannel and nextChannel reads the shared masks, so a
// mixer must have been opened before it, and constructing another one restarts it.
int mixer::devMask = 0, mixer::recMask = 0, mixer::recSrc = 0, mixer::stereoMask = 0;

namespace {

// Indexed by channel number. Names fill slots 0 to 16; slots 17 to 24 are null, hence the null
// tests before a label is printed or compared.
const char* const labels[25] = {"Volume",  "Bass",       "Treble", "Synth", "Pcm",  "Speaker",
                                "Line In", "Microphone", "CD",     "Mix",   "Pcm2", "RecMon",
                                "IGain",   "OGain",      "Line1",  "Line2", "Line3"};
// Where the channel walk stands. nextChannel advances before it tests, so -1 makes channel 0 the
// first candidate.
int position = -1;

// The range test runs first, so 255 gives false instead of an invalid shift. With mask 0x41,
// channels 0 and 6 are in and channel 1 is not.
bool in(int mask, int c) {
    return c >= 0 && c < 25 && (mask >> c & 1);
}

void say(const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

} // namespace

bool mixer::ask(int fd, unsigned long request, int* value, const char* warning) {
    if (zdev_ioctl(fd, request, value) == 0) return true;
    if (warning) say(warning);
    return false;
}

mixer::mixer(const char* device, int channel, bool recordSource) {
    position = -1;
    if (!device || !*device) {
        say("Warning: mixer: No device (/dev/mixer) given!");
        return;
    }
    fd = zdev_open(device, O_RDONLY);
    if (fd < 0) {
        std::fprintf(stderr, "Warning: mixer: Error opening mixer device %s\n", device);
        return;
    }
    // Cleared up front because the loop below stops at the first failed read: masks not reached
    // then stay 0 instead of keeping an earlier mixer's values.
    devMask = recMask = recSrc = stereoMask = 0;
    struct {
        unsigned long request;
        int* mask;
        const char* warning;
    } masks[] = {
        {SOUND_MIXER_READ_DEVMASK, &devMask, "Warning: mixer: Error mixer read devmask"},
        {SOUND_MIXER_READ_RECMASK, &recMask, "Warning: mixer: Error mixer read recmask"},
        {SOUND_MIXER_READ_RECSRC, &recSrc, "Warning: mixer: Error mixer read recscr"},
        {SOUND_MIXER_READ_STEREODEVS, &stereoMask, "Warning: mixer: Error mixer read stereodevs"}};
    for (auto& m : masks)
        if (!ask(fd, m.request, m.mask, m.warning)) {
            *m.mask = 0;
            // Resetting fd after the close keeps the destructor from closing the descriptor a
            // second time.
            zdev_close(fd);
            fd = -1;
            return;
        }
    // 255 asks for an automatic choice. A channel the device lacks also falls through to the
    // search below.
    if (channel != 255 && in(devMask, channel)) {
        if (!readLevel(channel, "Warning: mixer: Error mixer read values from device")) {
            zdev_close(fd);
            fd = -1;
            return;
        }
        if (recordSource) {
            // The request takes a bit mask, so channel 6 is sent as 64. The sources are then read
            // back, so recSrc holds what the driver reports; a failure here only warns and the
            // channel is still used.
            int src = 1 << channel;
            if (ask(fd, SOUND_MIXER_WRITE_RECSRC, &src,
                    "Warning: mixer: Error mixer write recsource"))
                ask(fd, SOUND_MIXER_READ_RECSRC, &recSrc,
                    "Warning: mixer: Error mixer read recsource");
        }
        chan = channel;
        return;
    }
    // The list of devices is printed only if the caller named a channel and wanted it as recording
    // source; otherwise the fallback is silent unless a read fails.
    bool report = channel != 255 && recordSource;
    if (report) {
        std::fprintf(stderr, "Warning: mixer: The mixer device <%s> is not suitable!\n",
                     channel >= 0 && channel < 25 && labels[channel] ? labels[channel] : "");
        say("mixer: Aviable devices are: ");
    }
    int last = 255, lastStereo = 255;
    for (int c = 0; c < 25; ++c) {
        if (!in(devMask, c) || !in(recMask, c)) continue;
        readLevel(c, "Warning: mixer: Error mixer read volume");
        last = c;
        if (in(stereoMask, c)) lastStereo = c;
        if (report)
            std::fprintf(stderr, "mixer: %s <%d,%d> [%s]%s\n", labels[c] ? labels[c] : "",
                         levels & 0xff, levels >> 8 & 0xff, in(stereoMask, c) ? "stereo" : "mono",
                         in(recSrc, c) ? " (active)" : "");
    }
    if (report) {
        std::fprintf(stderr, "\n\t Select <Options>|<General Options>|<Mixer> and choose\n"
                             "\t a suitable mixer device.\n"
                             "\t You can also use an external mixer like kmix and\n"
                             "\t try to get sound.\n"
                             "\t Remember: The line out of your tv tuner card has to be\n"
                             "\t connected to the line in of your sound card!\n\n");
        chan = last;
    } else {
        // Stereo is preferred here: if 6 is recordable in stereo and 7 in mono, `last` is 7 but 6
        // is chosen. After a report, 7 would be.
        chan = lastStereo != 255 ? lastStereo : last;
    }
    // Nothing recordable was found. With 255 kept, writeLevel and setChannel return before they
    // touch the closed device.
    if (chan == 255) {
        zdev_close(fd);
        fd = -1;
    }
}

mixer::~mixer() {
    if (fd >= 0) zdev_close(fd);
}

bool mixer::readLevel(int c, const char* warning) {
    int v = 0;
    if (!ask(fd, static_cast<unsigned long>(MIXER_READ(c)), &v, warning)) return false;
    // Keeps the two level bytes: 0x5a32 is left 50 and right 90.
    levels = v & 0xffff;
    return true;
}

void mixer::writeLevel() {
    if (chan == 255) return;
    // The ioctl gets a copy, so anything it stores there leaves `levels` as requested.
    int v = levels;
    if (zdev_ioctl(fd, static_cast<unsigned long>(MIXER_WRITE(chan)), &v) != 0)
        std::fprintf(stderr, "Warning: mixer: Error mixer write volume to dev %d\n", chan);
}

// Ignores case. A null or unknown label gives 255, which setChannel answers by giving up its
// channel.
int mixer::channelByName(const char* label) {
    for (int c = 0; c < 25; ++c)
        if (labels[c] && label && strcasecmp(labels[c], label) == 0) return c;
    return 255;
}

const char* mixer::firstChannel(int* number, bool recordable) {
    position = -1;
    return nextChannel(number, recordable);
}

const char* mixer::nextChannel(int* number, bool recordable) {
    for (++position; position < 25; ++position)
        if (in(devMask, position) && (!recordable || in(recMask, position))) break;
    if (position > 24) {
        *number = 0;
        return nullptr;
    }
    *number = position;
    return labels[position];
}

bool mixer::setChannel(int c) {
    if (chan == 255) return false;
    // No such channel (the options page's "<empty>" or an unknown name):
    // the mixer is left without one and ignores level writes.
    if (c < 0 || c > 24) {
        // Final for this object: the test at the top refuses later calls, so choosing a channel
        // again takes a new mixer.
        chan = 255;
        return false;
    }
    chan = c;
    int src = 1 << c;
    if (!ask(fd, SOUND_MIXER_WRITE_RECSRC, &src, "Warning: mixer: Error mixer write recsource"))
        return false;
    if (!ask(fd, SOUND_MIXER_READ_RECSRC, &recSrc, "Warning: mixer: Error mixer read recsource"))
        return false;
    return readLevel(c, "Warning: mixer: Error mixer read volume");
}

bool mixer::isStereo() const {
    return in(stereoMask, chan);
}

// Changes one byte and keeps the other: from 0x5a5a, level 50 on the left gives 0x5a32. Levels are
// cut to eight bits, not clamped, so 256 would become 0.
void mixer::setVolume(int level, int side) {
    int l = levels & 0xff, r = levels >> 8 & 0xff;
    if (side == VOL_LEFT)
        l = level;
    else if (side == VOL_RIGHT)
        r = level;
    else
        l = r = level;
    levels = (l & 0xff) | (r & 0xff) << 8;
    writeLevel();
}

void mixer::setVolumes(int right, int left) {
    levels = (left & 0xff) | (right & 0xff) << 8;
    writeLevel();
}

int mixer::volume(int side) const {
    if (side == VOL_LEFT) return levels & 0xff;
    if (side == VOL_RIGHT) return levels >> 8 & 0xff;
    // The two sides may differ, so there is no single answer for both.
    say("Warning: mixer: Can not get VOL_BOTH!");
    return 0;
}
