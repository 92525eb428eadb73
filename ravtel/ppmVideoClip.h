// Frame-file clips: one numbered PPM, PGM or JPEG file per frame.
#pragma once

#include "videoClip.h"

#include <vector>

class ppmVideoClip : public videoClip {
  public:
    ppmVideoClip() { descriptionText = "stream files"; }
    int openClip(const char* name, MOVIE_PARAMS* params) override;
    int writeFrame(const unsigned char* frame) override;
    void closeClip() override { buffer.clear(); }
    const std::string& nextPath() const { return path; }
    bool stopped() const override { return stop; }

  private:
    bool stop = false;
    const clipFormat* row = nullptr;
    int rowNumber = 0;
    std::string path;
    std::vector<unsigned char> buffer;
};

// The path with its last number counted up; 99999 turns to 00000.
void advanceNumber(std::string& path);
