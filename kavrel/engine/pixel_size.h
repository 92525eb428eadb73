// Bytes of one frame by pixel-format name, as writers and readers count them.
#pragma once

#include <cstddef>

// Answers false for a name outside the size table; a size beyond what a
// frame can sensibly hold answers true with bytes set to 0.
bool pixel_frame_bytes(const char* format, int width, int height, std::size_t& bytes);
