// OSS mixer requests on ALSA simple mixer elements.
#include "alsa_mixer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// The element each OSS channel stands for, by the names ALSA drivers use.
struct channel_name {
    int oss;
    const char* element;
};
// Several rows may name one channel. The first fitting element in the card's order gets it, not
// the first row here: a card that lists "Beep" before "PC Speaker" has Beep as its speaker
// channel. The oss value is used as an index into channels_.
const channel_name names[] = {
    {SOUND_MIXER_VOLUME, "Master"},   {SOUND_MIXER_BASS, "Bass"},
    {SOUND_MIXER_TREBLE, "Treble"},   {SOUND_MIXER_SYNTH, "Synth"},
    {SOUND_MIXER_PCM, "PCM"},         {SOUND_MIXER_SPEAKER, "PC Speaker"},
    {SOUND_MIXER_SPEAKER, "Beep"},    {SOUND_MIXER_LINE, "Line"},
    {SOUND_MIXER_MIC, "Mic"},         {SOUND_MIXER_CD, "CD"},
    {SOUND_MIXER_IMIX, "Mix"},        {SOUND_MIXER_RECLEV, "Capture"},
    {SOUND_MIXER_IGAIN, "IGain"},     {SOUND_MIXER_OGAIN, "OGain"},
    {SOUND_MIXER_LINE1, "Aux"},       {SOUND_MIXER_PHONEIN, "Phone"},
    {SOUND_MIXER_VIDEO, "Video"},     {SOUND_MIXER_RADIO, "Radio"},
    {SOUND_MIXER_MONITOR, "Monitor"},
};

// The volume helpers all choose their side here, so a channel is tested, read and written on the
// same side of its element.
bool capture_side(int channel) {
    return channel == SOUND_MIXER_RECLEV || channel == SOUND_MIXER_IGAIN;
}

bool has_volume(snd_mixer_elem_t* e, int channel) {
    return capture_side(channel) ? snd_mixer_selem_has_capture_volume(e)
                                 : snd_mixer_selem_has_playback_volume(e);
}

bool stereo(snd_mixer_elem_t* e, int channel) {
    return capture_side(channel) ? !snd_mixer_selem_is_capture_mono(e)
                                 : !snd_mixer_selem_is_playback_mono(e);
}

// ALSA's range to 0..100 and back, rounded to the nearest.
int to_percent(long v, long lo, long hi) {
    // Half the divisor is added before dividing, to round. With a range of 0 to 31, level 20 gives
    // (2000 + 15) / 31 = 65. An empty range answers 0 instead of dividing by zero.
    return hi > lo ? int(((v - lo) * 100 + (hi - lo) / 2) / (hi - lo)) : 0;
}
long from_percent(int p, long lo, long hi) {
    // The reverse of the example above: 65 percent of 0 to 31 gives (2015 + 50) / 100 = 20.
    return lo + ((hi - lo) * p + 50) / 100;
}

// Packs the level the OSS way, left in the low byte and right in the next: 50 and 60 give 50 + 60
// * 256 = 15410. A mono element has its one channel read twice, so both bytes agree.
int read_level(snd_mixer_elem_t* e, int channel) {
    long lo = 0, hi = 0, left = 0, right = 0;
    bool cap = capture_side(channel);
    auto chan = SND_MIXER_SCHN_FRONT_LEFT;
    auto other = stereo(e, channel) ? SND_MIXER_SCHN_FRONT_RIGHT : chan;
    if (cap) {
        snd_mixer_selem_get_capture_volume_range(e, &lo, &hi);
        snd_mixer_selem_get_capture_volume(e, chan, &left);
        snd_mixer_selem_get_capture_volume(e, other, &right);
    } else {
        snd_mixer_selem_get_playback_volume_range(e, &lo, &hi);
        snd_mixer_selem_get_playback_volume(e, chan, &left);
        snd_mixer_selem_get_playback_volume(e, other, &right);
    }
    return to_percent(left, lo, hi) | to_percent(right, lo, hi) << 8;
}

void write_level(snd_mixer_elem_t* e, int channel, int v) {
    // Each byte is capped at 100 by itself, so 0x32ff means left 100 and right 50. A mono element
    // takes the left value for both.
    int left = std::min(v & 0xff, 100), right = std::min((v >> 8) & 0xff, 100);
    if (!stereo(e, channel)) right = left;
    long lo = 0, hi = 0;
    if (capture_side(channel)) {
        snd_mixer_selem_get_capture_volume_range(e, &lo, &hi);
        snd_mixer_selem_set_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT,
                                           from_percent(left, lo, hi));
        snd_mixer_selem_set_capture_volume(e, SND_MIXER_SCHN_FRONT_RIGHT,
                                           from_percent(right, lo, hi));
    } else {
        snd_mixer_selem_get_playback_volume_range(e, &lo, &hi);
        snd_mixer_selem_set_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT,
                                            from_percent(left, lo, hi));
        snd_mixer_selem_set_playback_volume(e, SND_MIXER_SCHN_FRONT_RIGHT,
                                            from_percent(right, lo, hi));
    }
}

} // namespace

std::unique_ptr<alsa_mixer> alsa_mixer::open(int card, int& err) {
    std::unique_ptr<alsa_mixer> m(new alsa_mixer);
    std::string name = "hw:" + std::to_string(card);
    // Each step needs the one before it, so the first failure skips the rest. The early return
    // destroys m, whose destructor closes a handle that was already opened.
    int rc = snd_mixer_open(&m->handle_, 0);
    if (rc >= 0) rc = snd_mixer_attach(m->handle_, name.c_str());
    if (rc >= 0) rc = snd_mixer_selem_register(m->handle_, nullptr, nullptr);
    if (rc >= 0) rc = snd_mixer_load(m->handle_);
    if (rc < 0) {
        err = -rc;
        return nullptr;
    }
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(m->handle_); e; e = snd_mixer_elem_next(e)) {
        // Elements that share a name differ in their index; only the first of them, index 0, can
        // stand for a channel.
        if (!snd_mixer_selem_is_active(e) || snd_mixer_selem_get_index(e) != 0) continue;
        const char* elem = snd_mixer_selem_get_name(e);
        // A matching name is not enough: an element without a volume on the channel's side is
        // passed over. A channel nobody claims stays null and is left out of the masks.
        for (const channel_name& n : names)
            if (std::strcmp(elem, n.element) == 0 && m->channels_[n.oss] == nullptr &&
                has_volume(e, n.oss))
                m->channels_[n.oss] = e;
    }
    return m;
}

// The elements in channels_ belong to the handle and go with it, so they need no release of their
// own.
alsa_mixer::~alsa_mixer() {
    if (handle_) snd_mixer_close(handle_);
}

int alsa_mixer::request(unsigned long req, int* v) {
    // Only mixer requests that carry an int get further, which is what makes reading and writing
    // through v valid.
    if (_IOC_TYPE(req) != 'M' || _IOC_SIZE(req) != sizeof(int)) return -ENOTTY;
    int nr = int(_IOC_NR(req));
    bool write = (_IOC_DIR(req) & _IOC_WRITE) != 0;
    // Takes in changes other programs have made since the last request, so the answers below are
    // current.
    snd_mixer_handle_events(handle_);
    // Sets bit c for each channel that has an element and passes pick: volume (0) and PCM (4)
    // alone give 1 + 16 = 17.
    auto mask = [&](auto pick) {
        int bits = 0;
        for (int c = 0; c < SOUND_MIXER_NRDEVICES; ++c)
            if (channels_[c] && pick(channels_[c], c)) bits |= 1 << c;
        return bits;
    };
    auto recordable = [](snd_mixer_elem_t* e, int) {
        return snd_mixer_selem_has_capture_switch(e) != 0;
    };
    switch (nr) {
    case SOUND_MIXER_DEVMASK:
        *v = mask([](snd_mixer_elem_t*, int) { return true; });
        return 0;
    case SOUND_MIXER_RECMASK:
        *v = mask(recordable);
        return 0;
    case SOUND_MIXER_STEREODEVS:
        *v = mask([](snd_mixer_elem_t* e, int c) { return stereo(e, c); });
        return 0;
    case SOUND_MIXER_CAPS:
        *v = 0;
        return 0;
    // A write gives every recordable channel the state of its bit, so 0x80 turns the microphone
    // (7) on and the others off. Both directions then read the switches back, and the caller sees
    // what the card really took.
    case SOUND_MIXER_RECSRC:
        if (write)
            for (int c = 0; c < SOUND_MIXER_NRDEVICES; ++c)
                if (channels_[c] && recordable(channels_[c], c))
                    snd_mixer_selem_set_capture_switch_all(channels_[c], (*v >> c) & 1);
        *v = mask([&](snd_mixer_elem_t* e, int c) {
            int on = 0;
            return recordable(e, c) &&
                   snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on) == 0 && on;
        });
        return 0;
    default:
        break;
    }
    if (nr < 0 || nr >= SOUND_MIXER_NRDEVICES || channels_[nr] == nullptr) return -EINVAL;
    // The level is read back after a write because the card's steps may not hit the request. On a
    // range of 0 to 31, a request for 50 sets level 16, and the answer is 52.
    if (write) write_level(channels_[nr], nr, *v);
    *v = read_level(channels_[nr], nr);
    return 0;
}
