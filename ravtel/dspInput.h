// The sound card's recording side for AVI clips with sound, on the device
// layer: a simulated card in tests, the real one through its back end.
#pragma once

#include <vector>

struct MOVIE_PARAMS;

class dspInput {
  public:
    explicit dspInput(const char* device);
    ~dspInput();
    dspInput(const dspInput&) = delete;
    dspInput& operator=(const dspInput&) = delete;

    // The descriptor, or 0 when sound is not possible (the block's
    // channels, bits and rate are then 0). The driver's answers are
    // written back into the block.
    int setup(MOVIE_PARAMS* params);
    // One whole block; null after a short read (warned), which ends the
    // recording.
    const unsigned char* readBlock();
    int blockSize() const { return static_cast<int>(block.size()); }
    // Exactly this many bytes (the sound of one frame's time, say); null
    // after a short read, as above.
    const unsigned char* read(std::size_t bytes);

  private:
    int fd = -1;
    std::vector<unsigned char> block;
};
