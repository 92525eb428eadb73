// The webcam-directory transport's output operations for the stream layer.
#pragma once

#include "stream.h"

void webcam_open_write(stream_end& e);
void webcam_frame_done(stream_end& e, int n);
void webcam_close(stream_end& e, int engine_pid);
