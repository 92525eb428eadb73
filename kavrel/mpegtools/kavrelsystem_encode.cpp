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

std::string head_of(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::string head(4096, '\0');
    in.read(&head[0], std::streamsize(head.size()));
    head.resize(std::size_t(in.gcount()));
    return head;
}

bool has_start_code(const std::string& head, unsigned char code) {
    for (std::size_t i = 0; i + 3 < head.size(); ++i)
        if (head[i] == 0 && head[i + 1] == 0 && head[i + 2] == 1 &&
            static_cast<unsigned char>(head[i + 3]) == code)
            return true;
    return false;
}

// The encoder hands over its video in a program stream (a pack header
// first), whose timestamps are copied as they are; a bare elementary
// stream has none to copy.
bool is_program_stream(const std::string& head) {
    return head.size() >= 4 && head.compare(0, 4, std::string("\0\0\1\xba", 4)) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7 || std::strcmp(argv[1], "-o") != 0) {
        std::fprintf(stderr, "usage: kavrelsystem_encode -o output video 0 audio 0\n");
        return 2;
    }
    const char* video = argv[3];
    const char* audio = argv[5];
    std::string head = head_of(video);
    // An MPEG-2 video stream carries a sequence extension right after its
    // sequence header; MPEG-1 has none.
    bool mpeg2 = has_start_code(head, 0xB5);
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
                   is_program_stream(head) ? "mpeg" : "mpegvideo",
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
                   mpeg2 ? "vob" : "mpeg",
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
