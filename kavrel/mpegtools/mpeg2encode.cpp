// mpeg2encode: reads an encoder parameter file and the planar YUV frame
// files it names, and encodes them with ffmpeg's MPEG-1/2 video encoder,
// reporting each frame as "Encoding frame N." the way callers expect.
#include "ffmpeg_run.h"
#include "frame_name.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct parameters {
    std::string pattern;
    long frames = 0, first = 0, gop = 12, width = 0, height = 0, rate_code = 3;
    bool mpeg1 = true;
    std::string bitrate;
    long vbv = 112;
};

bool number(const std::string& line, long& v) {
    return parse_count(line.c_str(), v);
}

bool read_parameters(const char* file, parameters& p) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.size() < 55) return false;
    long mpeg1 = 0;
    p.pattern = lines[1] + ".yuv";
    double bits = 0;
    try {
        bits = std::stod(lines[18]);
    } catch (...) {
        return false;
    }
    p.bitrate = std::to_string(long(bits));
    bool ok = number(lines[7], p.frames) && number(lines[8], p.first) && number(lines[10], p.gop) &&
              number(lines[12], mpeg1) && number(lines[14], p.width) &&
              number(lines[15], p.height) && number(lines[17], p.rate_code);
    p.mpeg1 = mpeg1 == 1;
    // The VBV buffer size, in units of 16 kbit; a stream without one is
    // read by probers as of a rate it does not have.
    if (!number(lines[19], p.vbv) || p.vbv <= 0) p.vbv = 112;
    return ok;
}

const char* frame_rate(long code) {
    static const char* rates[] = {nullptr, "24000/1001", "24",         "25", "30000/1001",
                                  "30",    "50",         "60000/1001", "60"};
    return code >= 1 && code <= 8 ? rates[code] : nullptr;
}

// A frame file is read only once it is whole: the caller writes it while
// we may already be waiting for it. One that does not come ends the input.
bool wait_complete(const std::string& name, off_t bytes) {
    using clock = std::chrono::steady_clock;
    auto last_change = clock::now();
    off_t last_size = -1;
    for (;;) {
        struct stat st;
        off_t size = stat(name.c_str(), &st) == 0 ? st.st_size : -1;
        if (size >= bytes) return true;
        if (size != last_size) {
            last_size = size;
            last_change = clock::now();
        }
        if (clock::now() - last_change > std::chrono::seconds(10)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool read_frame(const std::string& name, std::vector<unsigned char>& frame) {
    int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t got = 0;
    while (got < frame.size()) {
        ssize_t n = read(fd, frame.data() + got, frame.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    close(fd);
    return got == frame.size();
}

// The video the engine multiplexes with its sound afterwards ("NAME-video")
// goes into a program stream of its own, which keeps the encoder's
// timestamps for the multiplexer: a bare stream has none, and a remux of
// one gave the first picture twice and no timestamp to the next.
bool for_multiplex(const std::string& output) {
    static const std::string tail = "-video";
    return output.size() >= tail.size() &&
           output.compare(output.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mpeg2encode parameter-file output\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    parameters p;
    if (!read_parameters(argv[1], p)) {
        std::fprintf(stderr, "mpeg2encode: cannot read parameter file %s\n", argv[1]);
        return 1;
    }
    const char* rate = frame_rate(p.rate_code);
    if (rate == nullptr || p.width < 2 || p.height < 2 || p.width % 2 || p.height % 2) {
        std::fprintf(stderr, "mpeg2encode: unsupported picture %ldx%ld, rate code %ld\n", p.width,
                     p.height, p.rate_code);
        return 1;
    }
    std::printf("mpeg2encode over ffmpeg: %ldx%ld, %ld frames from %ld\n", p.width, p.height,
                p.frames, p.first);
    std::fflush(stdout);
    std::string size = std::to_string(p.width) + "x" + std::to_string(p.height);
    const char* codec = p.mpeg1 ? "mpeg1video" : "mpeg2video";
    ffmpeg_end_with_signals(argv[2]);
    // A constant rate with its buffer, as the parameter file states it:
    // the stream's header then carries that rate.
    std::string bufsize = std::to_string(p.vbv * 16384);
    const char* container = for_multiplex(argv[2]) ? (p.mpeg1 ? "mpeg" : "vob") : codec;
    ffmpeg_run ff;
    if (!ff.start({"-hide_banner", "-nostats", "-loglevel",
                   "error",        "-y",       "-f",
                   "rawvideo",     "-pix_fmt", "yuv420p",
                   "-s",           size,       "-r",
                   rate,           "-i",       "pipe:0",
                   "-c:v",         codec,      "-b:v",
                   p.bitrate,      "-minrate", p.bitrate,
                   "-maxrate",     p.bitrate,  "-bufsize",
                   bufsize,        "-g",       std::to_string(p.gop),
                   "-bf",          "2",        "-f",
                   container,      argv[2]},
                  true, false))
        return 1;
    std::vector<unsigned char> frame(std::size_t(p.width * p.height + p.width * p.height / 2));
    // Each frame is reported once the next one has gone to the encoder, and
    // the last once the encoder has finished, so that a failing encoder
    // never looks like a finished stream.
    long pending = -1;
    for (long k = 0; k < p.frames; ++k) {
        std::string name = frame_name(p.pattern, int(p.first + k));
        if (!wait_complete(name, off_t(frame.size()))) break;
        if (!read_frame(name, frame)) {
            std::fprintf(stderr, "mpeg2encode: cannot read %s\n", name.c_str());
            return 1;
        }
        if (!ff.write(frame.data(), frame.size())) {
            std::fprintf(stderr, "mpeg2encode: the encoder stopped\n");
            return 1;
        }
        if (pending >= 0) std::printf("Encoding frame %ld.\n", pending);
        std::fflush(stdout);
        pending = k;
    }
    if (!ff.finish()) {
        std::fprintf(stderr, "mpeg2encode: encoding failed\n");
        return 1;
    }
    ffmpeg_output_done();
    if (pending >= 0) std::printf("Encoding frame %ld.\n", pending);
    return 0;
}
