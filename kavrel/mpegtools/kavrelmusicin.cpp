// kavrelmusicin: encodes a stretch of a PCM WAV file as an MPEG audio
// layer II stream with ffmpeg, printing the frames done as "{N}".
//   kavrelmusicin -x SKIP -n SAMPLES -b KBITS WAVFILE OUTPUT
#include "ffmpeg_run.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Cuts a stretch out of a WAV file and streams it through ffmpeg. read_wav() fills this record
// with the format and the place of the samples; main() limits the requested stretch to what is
// there, then copies it in blocks of 1152 sample frames to the encoder's input. Progress runs one
// block behind, so the last number appears only after finish() has reported success.
struct wav {
    int channels = 0, rate = 0, bits = 0;
    std::streamoff data_at = 0;
    std::uint64_t data_bytes = 0;
};

// Each byte is widened before its shift, as a top byte of 0x80 or more would overflow an int.
// Bytes 44 AC 00 00 give 44100.
std::uint32_t le32(const unsigned char* b) {
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

// Walks the RIFF chunks to "fmt " and "data". A data size of 0 (a grab cut
// short before its header was finished) means the rest of the file.
bool read_wav(std::ifstream& in, wav& w) {
    unsigned char head[12];
    if (!in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        std::uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            unsigned char f[16];
            if (!in.read(reinterpret_cast<char*>(f), 16)) return false;
            // Format tag 1, low byte first, is PCM; other encodings are refused.
            if (f[0] != 1 || f[1] != 0) return false;
            w.channels = f[2] | f[3] << 8;
            w.rate = int(le32(f + 4));
            w.bits = f[14] | f[15] << 8;
            // Skips what a longer format chunk holds after its 16 bytes, plus the pad byte of an
            // odd size: 18 skips 2, 17 also skips 2.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
            continue;
        }
        if (std::memcmp(chunk, "data", 4) == 0) {
            w.data_at = in.tellg();
            in.seekg(0, std::ios::end);
            std::uint64_t rest = std::uint64_t(in.tellg() - w.data_at);
            // A size larger than the file is cut to the bytes present.
            w.data_bytes = size == 0 ? rest : std::min<std::uint64_t>(size, rest);
            // The format chunk must come before the data, or these are still 0. The check also
            // keeps the caller's frame size from being 0 in its division.
            return w.channels > 0 && w.rate > 0 && w.bits > 0;
        }
        in.seekg(size + (size & 1), std::ios::cur);
    }
    return false;
}

// Layer II takes these rates only; others are resampled to the nearest.
int layer2_rate(int rate) {
    // On a tie the lower rate stays, since only a smaller distance replaces it: 46050 gives 44100.
    static const int rates[] = {16000, 22050, 24000, 32000, 44100, 48000};
    int best = rates[0];
    for (int r : rates)
        if (std::abs(r - rate) < std::abs(best - rate)) best = r;
    return best;
}

} // namespace

int main(int argc, char** argv) {
    // parse_count() yields no negative number, so -1 marks an option not given.
    long skip = -1, samples = -1, kbits = -1;
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
        long* v = std::strcmp(argv[i], "-x") == 0   ? &skip
                  : std::strcmp(argv[i], "-n") == 0 ? &samples
                  : std::strcmp(argv[i], "-b") == 0 ? &kbits
                                                    : nullptr;
        if (v == nullptr || !parse_count(argv[i + 1], *v)) break;
    }
    if (argc - i != 2 || skip < 0 || samples < 0 || kbits <= 0) {
        std::fprintf(stderr, "usage: kavrelmusicin -x skip -n samples -b kbit/s wavfile output\n");
        return 2;
    }
    // With the signal ignored, a vanished encoder makes write() return false instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    const char* wavname = argv[i];
    std::ifstream in(wavname, std::ios::binary);
    wav w;
    if (!in || !read_wav(in, w)) {
        std::fprintf(stderr, "kavrelmusicin: %s is not a PCM WAV file\n", wavname);
        return 1;
    }
    const int sample_bytes = w.bits <= 8 ? 1 : 2;
    // Skip and sample counts are per channel: 16-bit stereo takes 4 bytes for each.
    const std::uint64_t frame_bytes = std::uint64_t(sample_bytes) * std::uint64_t(w.channels);
    std::uint64_t available = w.data_bytes / frame_bytes;
    std::uint64_t start = std::min<std::uint64_t>(std::uint64_t(skip), available);
    // With 1000 available, skip 900 and 500 wanted, this gives 100. start never exceeds available,
    // so the subtraction cannot wrap.
    std::uint64_t count = std::min<std::uint64_t>(std::uint64_t(samples), available - start);
    in.clear();
    in.seekg(w.data_at + std::streamoff(start * frame_bytes));

    std::vector<std::string> args = {"-hide_banner",
                                     "-nostats",
                                     "-loglevel",
                                     "error",
                                     "-y",
                                     "-f",
                                     sample_bytes == 1 ? "u8" : "s16le",
                                     "-ar",
                                     std::to_string(w.rate),
                                     "-ac",
                                     std::to_string(w.channels),
                                     "-i",
                                     "pipe:0"};
    // Options after the input apply to the output: Layer II carries at most two channels here, so
    // more are mixed down.
    if (w.channels > 2) args.insert(args.end(), {"-ac", "2"});
    if (layer2_rate(w.rate) != w.rate)
        args.insert(args.end(), {"-ar", std::to_string(layer2_rate(w.rate))});
    args.insert(args.end(),
                {"-c:a", "mp2", "-b:a", std::to_string(kbits) + "k", "-f", "mp2", argv[i + 1]});
    ffmpeg_end_with_signals(argv[i + 1]);
    ffmpeg_run ff;
    if (!ff.start(args, true, false)) return 1;
    std::vector<char> block(1152 * frame_bytes);
    long done = 0;
    // A count of 2500 goes out as 1152, 1152 and 196. The second pass prints {1}, the third {2},
    // and {3} follows after the loop.
    for (std::uint64_t left = count; left > 0;) {
        std::uint64_t take = std::min<std::uint64_t>(left, 1152);
        if (!in.read(block.data(), std::streamsize(take * frame_bytes))) break;
        if (!ff.write(block.data(), take * frame_bytes)) {
            std::fprintf(stderr, "kavrelmusicin: the encoder stopped\n");
            return 1;
        }
        left -= take;
        // The count of a frame is shown once the next is under way, the
        // last once the encoder has finished.
        if (done > 0) std::printf("{%ld}", done);
        std::fflush(stdout);
        ++done;
    }
    if (!ff.finish()) {
        std::fprintf(stderr, "kavrelmusicin: encoding failed\n");
        return 1;
    }
    // From here a signal must leave the completed output in place.
    ffmpeg_output_done();
    if (done > 0) std::printf("{%ld}\n", done);
    return 0;
}
