// Raw clips: every frame appended to one file, converted where the format
// row asks for it.
#pragma once

#include "videoClip.h"

#include <vector>

class rawVideoClip : public videoClip {
  public:
    rawVideoClip() { descriptionText = "RAW video file"; }
    ~rawVideoClip() override { closeClip(); }
    int openClip(const char* name, MOVIE_PARAMS* params) override;
    int writeFrame(const unsigned char* frame) override;
    void closeClip() override;

  private:
    const clipFormat* row = nullptr;
    long bytes = 0;
    std::vector<unsigned char> buffer;
};
