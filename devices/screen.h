// The X screen as a capture card's frame buffer sees it.
#pragma once

#include "v4l1.h"

namespace zdev {

// Fills width, height, depth and bytes per line from the default screen of
// DISPLAY; answers false (record zeroed) without a display.
bool x_screen_buffer(video_buffer& fb);

} // namespace zdev
