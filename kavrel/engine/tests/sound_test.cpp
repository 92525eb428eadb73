// Sound beside a grab: the simulated DSP grants its own rate and channels,
// and the WAV file's header tells what it delivered.
#include "devsim_preload.h"
#include "driver_run.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Builds the value from the highest byte down, so the byte at `at` ends up lowest: 0x22 0x56 gives
// 0x5622, which is 22050. There is no bounds check, so the caller must know that at + width lies
// inside b.
uint32_t le(const std::vector<uint8_t>& b, std::size_t at, int width) {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = v << 8 | b[at + std::size_t(i)];
    return v;
}

struct Case {
    int rate, bits, channels;     // asked for
    int granted_rate, granted_ch; // what the DSP below answers
};

// The first case asks for too high a rate (44100 becomes 22050) and the last for too many channels
// (4 becomes 3). The other two are granted as asked, with 8 and 12 bit samples.
TEST(Sound, WavHeaderAndSamplesFollowTheDevice) {
    // The DSP grants 8000..22050 samples a second and 1..3 channels.
    const Case cases[] = {{44100, 16, 2, 22050, 2},
                          {11025, 8, 1, 11025, 1},
                          {8000, 12, 2, 8000, 2},
                          {16000, 16, 4, 16000, 3}};
    for (const Case& k : cases) {
        // A fresh directory for each case keeps one case's grab.wav from being read as the next
        // one's.
        Scratch s;
        std::string card = "frames 8\n", dsp = "formats u8,s16le\nrates 8000-22050\nchannels 1-3\n";
        s.write("card", {card.begin(), card.end()});
        s.write("dsp", {dsp.begin(), dsp.end()});
        // Options already in the environment are kept and the extra one is appended. The link
        // order check has to be off because the preloaded library is loaded ahead of the sanitizer
        // runtime.
        const char* asan = std::getenv("ASAN_OPTIONS");
        s.env = zarntest::devsimPreloadEnv(DEVSIM_LIB);
        s.env.insert(
            s.env.end(),
            {"DEVSIM_MAP=/dev/bttv=" + s.path("card") + ",/dev/dsp=" + s.path("dsp"),
             std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"});
        // The settings come before the start, and the two gets come after the wait, so they print
        // what the device granted and not what was asked for.
        auto r = s.run({"set",
                        "always_abort",
                        "0",
                        "set",
                        "do_sound",
                        "1",
                        "set",
                        "soundfile",
                        s.path("grab.wav"),
                        "set",
                        "soundrate",
                        std::to_string(k.rate),
                        "set",
                        "soundbits",
                        std::to_string(k.bits),
                        "set",
                        "soundchannels",
                        std::to_string(k.channels),
                        "set",
                        "width",
                        "64",
                        "set",
                        "height",
                        "48",
                        "set",
                        "grab_file_fmt",
                        "raw24",
                        "set",
                        "limit",
                        "6",
                        "ctl",
                        "s",
                        "wait",
                        "10000",
                        "get",
                        "soundrate",
                        "get",
                        "soundchannels"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.has("soundrate=" + std::to_string(k.granted_rate) + "\n")) << r.out;
        EXPECT_TRUE(r.has("soundchannels=" + std::to_string(k.granted_ch) + "\n")) << r.out;
        auto w = s.read("grab.wav");
        // Stops here on a short file: the header reads below go up to byte 43, and w.size() - 44
        // would wrap round to a huge total.
        ASSERT_GE(w.size(), 44u) << k.rate;
        // Bits are rounded up to whole bytes: 12 bits give (12 + 7) / 8 = 2 bytes, so a stereo
        // frame has 4. Three channels of 16 bits give 6.
        const int frame = (k.bits + 7) / 8 * k.granted_ch;
        const uint32_t total = uint32_t(w.size() - 44);
        EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
        // The RIFF size leaves out its own 8 leading bytes, hence 36 of the 44 header bytes plus
        // the samples.
        EXPECT_EQ(le(w, 4, 4), 36 + total);
        EXPECT_EQ(le(w, 16, 4), 16u);
        EXPECT_EQ(le(w, 20, 2), 1u);
        EXPECT_EQ(le(w, 22, 2), uint32_t(k.granted_ch));
        EXPECT_EQ(le(w, 24, 4), uint32_t(k.granted_rate));
        EXPECT_EQ(le(w, 28, 4), uint32_t(frame * k.granted_rate));
        EXPECT_EQ(le(w, 32, 2), uint32_t(frame));
        // The header keeps the 12 that was asked for, although each such sample fills two bytes.
        EXPECT_EQ(le(w, 34, 2), uint32_t(k.bits));
        EXPECT_EQ(le(w, 40, 4), total);
        // Whole blocks of whole sample frames, none lost or repeated: the
        // simulated DSP counts its bytes.
        const uint32_t block = 4096 / uint32_t(frame) * uint32_t(frame);
        // A block is the largest multiple of the frame size within 4096: 4096 for frames of 1 or 4
        // bytes, but 682 * 6 = 4092 for frames of 6.
        EXPECT_GT(total, 0u) << k.rate;
        EXPECT_EQ(total % block, 0u) << k.rate;
        // The expected byte wraps from 255 to 0. The loop ends at the first mismatch, since one
        // lost byte would make nearly all later ones differ too.
        for (uint32_t i = 0; i < total; ++i)
            if (w[44 + i] != uint8_t(i)) {
                ADD_FAILURE() << "sample byte " << i << " of " << total;
                break;
            }
    }
}

} // namespace
