// The saved palette and its scaled copies: entries 0 to 254; entry 255 is
// never read, scaled or written.
#pragma once

#include "PortIO.h"

#include <array>

namespace dimvane {

constexpr unsigned readIndexPort = 0x3C7;
constexpr unsigned writeIndexPort = 0x3C8;
constexpr unsigned dataPort = 0x3C9;
constexpr int fullLevel = 63;

class Palette {
  public:
    void save(PortIO& io);
    void writeScaled(PortIO& io, int level) const;

  private:
    std::array<std::array<uint8_t, 3>, 255> saved_{};
};

// Level 1 to 63 for a thumb position from 0 to 1.
int levelFromPosition(float position);

} // namespace dimvane
