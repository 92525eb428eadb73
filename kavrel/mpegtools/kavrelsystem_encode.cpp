// kavrelsystem_encode: joins an MPEG video and an MPEG audio elementary
// stream into one program stream with ffmpeg, one progress line ended by a
// carriage return at a time.
//   kavrelsystem_encode -o OUTPUT VIDEO DELAY AUDIO DELAY
#include "ffmpeg_run.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// An MPEG-2 video stream carries a sequence extension right after its
// sequence header; MPEG-1 has none.
bool is_mpeg2_video(const char* name) {
    std::ifstream in(name, std::ios::binary);
    char head[256] = {};
    in.read(head, sizeof head);
    std::streamsize got = in.gcount();
    for (std::streamsize i = 0; i + 3 < got; ++i)
        if (head[i] == 0 && head[i + 1] == 0 && head[i + 2] == 1 &&
            static_cast<unsigned char>(head[i + 3]) == 0xB5)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7 || std::strcmp(argv[1], "-o") != 0) {
        std::fprintf(stderr, "usage: kavrelsystem_encode -o output video 0 audio 0\n");
        return 2;
    }
    const char* video = argv[3];
    const char* audio = argv[5];
    ffmpeg_end_with_signals(argv[2]);
    ffmpeg_run ff;
    if (!ff.start({"-hide_banner",
                   "-nostats",
                   "-loglevel",
                   "error",
                   "-y",
                   "-progress",
                   "pipe:1",
                   "-f",
                   "mpegvideo",
                   "-i",
                   video,
                   "-f",
                   "mp3",
                   "-i",
                   audio,
                   "-map",
                   "0:v",
                   "-map",
                   "1:a",
                   "-c",
                   "copy",
                   "-f",
                   is_mpeg2_video(video) ? "vob" : "mpeg",
                   argv[2]},
                  false, true))
        return 1;
    std::string time = "0";
    for (std::string line; ff.read_line(line);) {
        if (line.rfind("out_time=", 0) == 0) time = line.substr(9);
        if (line.rfind("progress=", 0) == 0) {
            std::printf("kavrelsystem_encode: %s at %s\r", argv[2], time.c_str());
            std::fflush(stdout);
        }
    }
    if (!ff.finish()) {
        std::fprintf(stderr, "\nkavrelsystem_encode: multiplexing failed\n");
        return 1;
    }
    ffmpeg_output_done();
    std::printf("\n");
    return 0;
}
