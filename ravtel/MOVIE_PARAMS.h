// The parameters of one clip recording, filled by the clip window and
// read by the clip writers (which write the extension back).
#pragma once

struct MOVIE_PARAMS {
    int type = 0; // 0 AVI, 1 frame files, 2 raw
    char name[500] = {};
    char extension[20] = {};
    int format = 0; // row of the type's format table
    int width = 0, height = 0;
    int fps = 0;
    int reserved = 0;
    int audioformat = 0;
    int channels = 0; // 0: no sound
    int bits = 8;
    int rate = 0;
};
