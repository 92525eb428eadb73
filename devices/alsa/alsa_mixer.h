// The OSS mixer over a card's ALSA simple mixer: OSS channels found by
// element name, masks from what each element can do, levels 0 to 100.
#pragma once

#include <alsa/asoundlib.h>
#include <linux/soundcard.h>

#include <memory>

class alsa_mixer {
  public:
    // Answers nullptr with err set when the card has no mixer.
    static std::unique_ptr<alsa_mixer> open(int card, int& err);
    ~alsa_mixer();
    alsa_mixer(const alsa_mixer&) = delete;
    alsa_mixer& operator=(const alsa_mixer&) = delete;

    // An OSS mixer request; 0 or a negative errno.
    int request(unsigned long req, int* v);

  private:
    alsa_mixer() = default;
    snd_mixer_t* handle_ = nullptr;
    snd_mixer_elem_t* channels_[SOUND_MIXER_NRDEVICES] = {};
};
