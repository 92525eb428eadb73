// The texts of the progress window's lost-frames, FPS and time labels.
#pragma once

#include <QString>

// The frame number the destination text ends in after its last "[", or
// n - 1 without one, less the frames done.
int lostFrames(int n, const char* dest);
// Frames per whole second elapsed; 0.0 before the first second.
QString fpsText(int n, long elapsed);
QString timeText(long elapsed);
