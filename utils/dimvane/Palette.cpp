// Reading the DAC palette and writing it back at a given level.
#include "Palette.h"

namespace dimvane {

void Palette::save(PortIO& io) {
    for (unsigned i = 0; i < saved_.size(); ++i) {
        io.out(readIndexPort, static_cast<uint8_t>(i));
        for (auto& c : saved_[i])
            c = io.in(dataPort);
    }
}

void Palette::writeScaled(PortIO& io, int level) const {
    for (unsigned i = 0; i < saved_.size(); ++i) {
        io.out(writeIndexPort, static_cast<uint8_t>(i));
        for (uint8_t c : saved_[i])
            io.out(dataPort, static_cast<uint8_t>(c * level / fullLevel));
    }
    io.flush();
}

int levelFromPosition(float position) {
    // The step is kept in single precision, as the scale has always used.
    const float step = 100.0f / 63.0f;
    int level = static_cast<int>(100.0 * position / step) + 1;
    if (level < 1) level = 1;
    if (level > fullLevel) level = fullLevel;
    return level;
}

} // namespace dimvane
