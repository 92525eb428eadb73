// The real sound back end on ALSA: the OSS DSP on a capture PCM and the OSS
// mixer on a card's simple mixer elements, for the zdev calls.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace alsa_sound {

// "/dev/dsp" is ALSA's default capture PCM, "/dev/dspN" card N. Answers a
// descriptor that stands for the PCM, or -1 with errno.
int open_dsp(const char* path);
// "/dev/mixer" is card 0's simple mixer, "/dev/mixerN" card N's.
int open_mixer(const char* path);

bool owns(int fd);
int close_device(int fd);
int request(int fd, unsigned long req, void* arg);
ssize_t read_dsp(int fd, void* buf, std::size_t count);

} // namespace alsa_sound
