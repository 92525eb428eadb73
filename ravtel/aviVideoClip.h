// AVI clips: uncompressed frames stored bottom-up, interleaved with PCM
// sound blocks when the clip has sound.
#pragma once

#include "videoClip.h"

#include <cstdint>
#include <memory>
#include <sys/uio.h>
#include <vector>

class dspInput;

class aviVideoClip : public videoClip {
  public:
    aviVideoClip();
    ~aviVideoClip() override;
    int openClip(const char* name, MOVIE_PARAMS* params) override;
    int writeFrame(const unsigned char* frame) override;
    void closeClip() override;
    bool stopped() const override { return stop; }

    // The header blocks and the "movi" list header as they stand now.
    std::vector<uint8_t> header() const;
    // Where the movie data begins: 204 + 12 without sound, 296 + 12 with.
    int headerBytes() const { return sound ? 296 : 204; }

  private:
    bool writeChecked(const void* data, size_t n, const char* what);
    bool writeRows(std::vector<iovec>& v, const char* what);
    uint64_t soundForFrame(uint64_t n) const;

    bool sound = false;
    bool stop = false;
    long bytesPerFrame = 0;
    int bytesPerPixel = 0;
    int palette = 0;
    uint64_t soundBytes = 0, movieBytes = 0;
    std::vector<iovec> rowVectors;
    std::vector<unsigned char> opaque;
    std::unique_ptr<dspInput> dsp;
};
