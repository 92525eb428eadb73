// The clip writers: AVI header bytes silent and with sound, rows stored
// bottom-up, the frame files' numbering and carry, raw YUV plane sizes,
// and the sound input's fallback and failing reads on simulated cards.
#include "MOVIE_PARAMS.h"
#include "aviVideoClip.h"
#include "dspInput.h"
#include "ppmVideoClip.h"
#include "rawVideoClip.h"
#include "simulatedCards.h"
#include "snapshot.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// Goes from the highest byte down. The cast keeps a byte of 0x80 or more from being sign extended:
// 40 9c 00 00 gives 0x9c40, which is 40000.
uint32_t le32(const QByteArray& b, int at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(b[at + i]);
    return v;
}
// Same byte order and same cast; the shift is done in int and narrowed at the end.
uint16_t le16(const QByteArray& b, int at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}
// A file that cannot be opened reads as empty, so the size checks catch it.
QByteArray slurp(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Leaves the sound fields alone; tests with sound set channels, bits and rate afterwards.
MOVIE_PARAMS block(int type, int format, int width, int height, int fps) {
    MOVIE_PARAMS p;
    p.type = type, p.format = format, p.width = width, p.height = height, p.fps = fps;
    return p;
}

// Each test has its own directory, removed with its files at the end. at() returns a temporary, so
// its c_str() is good just for the call it is passed to.
struct Clips : testing::Test {
    QTemporaryDir dir;
    std::string at(const char* name) { return dir.path().toStdString() + "/" + name; }
};

TEST_F(Clips, SilentAviHeaderAndSizes) {
    MOVIE_PARAMS p = block(0, 1, 320, 240, 25);
    aviVideoClip clip;
    ASSERT_EQ(clip.openClip(at("clip").c_str(), &p), 0);
    EXPECT_STREQ(p.extension, ".avi");
    EXPECT_EQ(clip.description(), "AVI silent movie");
    // Each row of the frame holds its own number: stored from the last up.
    std::vector<unsigned char> frame(320 * 240 * 3);
    // 960 is 320 pixels of three bytes, and the row numbers up to 239 fit in a byte.
    for (int y = 0; y < 240; ++y)
        std::memset(frame.data() + y * 960, y, 960);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(clip.writeFrame(frame.data()), 0);
    clip.closeClip();
    QByteArray f = slurp(at("clip.avi"));
    // 204 bytes of headers, 12 for the opening of the picture list, then ten chunks of 8 bytes
    // plus one frame.
    ASSERT_EQ(f.size(), 204 + 12 + 10 * (8 + 230400));
    EXPECT_EQ(f.left(4), "RIFF");
    EXPECT_EQ(le32(f, 4), static_cast<uint32_t>(f.size() - 8));
    // The length field ends at byte 20, so the header list covers the rest up to 204.
    EXPECT_EQ(le32(f, 16), 204u - 20);
    // At 25 frames a second a frame lasts 1000000 / 25 = 40000 microseconds; 1000000 over 40000
    // gives the rate back. The last length counts the four letters of "movi" as well as the
    // chunks.
    const struct {
        int offset;
        uint32_t value;
    } fields[] = {{32, 40000},
                  {36, 230400 * 25},
                  {48, 10},
                  {56, 1},
                  {64, 320},
                  {68, 240},
                  {128, 40000},
                  {132, 1000000},
                  {140, 10},
                  {164, 40},
                  {172, 240},
                  {184, 230400},
                  {208, 4 + 10 * (8 + 230400)}};
    for (const auto& fl : fields)
        EXPECT_EQ(le32(f, fl.offset), fl.value) << fl.offset;
    EXPECT_EQ(le16(f, 178), 24);
    EXPECT_EQ(f.mid(204, 4), "LIST");
    EXPECT_EQ(f.mid(212, 4), "movi");
    EXPECT_EQ(f.mid(216, 4), "00db");
    // The first chunk's data begins at 216 + 8 = 224.
    EXPECT_EQ(static_cast<uint8_t>(f[224]), 239); // the bottom row first
    EXPECT_EQ(static_cast<uint8_t>(f[224 + 239 * 960]), 0);
}

TEST_F(Clips, AviWithSoundInterleavesBlocks) {
    MOVIE_PARAMS p = block(0, 1, 160, 120, 25);
    p.channels = 2, p.bits = 16, p.rate = 44100;
    aviVideoClip clip;
    ASSERT_EQ(clip.openClip(at("sound.avi").c_str(), &p), 0);
    std::vector<unsigned char> frame(160 * 120 * 3, 7);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(clip.writeFrame(frame.data()), 0);
    clip.closeClip();
    QByteArray f = slurp(at("sound.avi")); // no second ".avi"
    // Fatal when too short, since fixed offsets up to this one are read below.
    ASSERT_GT(f.size(), 308);
    EXPECT_EQ(le32(f, 56), 2u);
    EXPECT_EQ(f.mid(224, 4), "auds");
    // Two channels of two bytes make 4 bytes a sample, and 4 * 44100 the bytes a second.
    EXPECT_EQ(le32(f, 244), 4u);
    EXPECT_EQ(le32(f, 248), 4u * 44100);
    EXPECT_EQ(le16(f, 282), 2);
    EXPECT_EQ(le16(f, 294), 16);
    EXPECT_EQ(f.mid(296, 4), "LIST");
    EXPECT_EQ(f.mid(304, 4), "movi");
    EXPECT_EQ(f.mid(308, 4), "01wb");
    // Read from the file because it depends on the sound input; the name hides the function
    // block() from here on. The size check below needs the later sound chunks to be as long as
    // this first one.
    uint32_t block = le32(f, 312);
    EXPECT_EQ(le32(f, 256), 3 * block / 4); // samples: bytes over the alignment
    // The sound data starts at 308 + 8 = 316, and the picture of the same frame follows it
    // directly.
    EXPECT_EQ(f.mid(316 + static_cast<int>(block), 4), "00db");
    EXPECT_EQ(f.size(), 308 + 3 * (8 + static_cast<int>(block) + 8 + 160 * 120 * 3));
}

// Picture and sound of a clip end together: each frame carries the sound
// of its own time, whatever block size the device has; decoders then agree
// on the clip's length.
TEST_F(Clips, AviSoundLastsAsLongAsThePicture) {
    // The rates split 22050 samples into 2205, 882 and 735 a frame.
    for (int fps : {10, 25, 30}) {
        SCOPED_TRACE(fps);
        MOVIE_PARAMS p = block(0, 1, 64, 48, fps);
        p.channels = 1, p.bits = 16, p.rate = 22050;
        aviVideoClip clip;
        ASSERT_EQ(clip.openClip(at("long.avi").c_str(), &p), 0);
        std::vector<unsigned char> frame(64 * 48 * 3, 7);
        // Four seconds of picture at any of the rates.
        for (int i = 0; i < 4 * fps; ++i)
            ASSERT_EQ(clip.writeFrame(frame.data()), 0);
        clip.closeClip();
        QByteArray f = slurp(at("long.avi"));
        double video = double(le32(f, 48)) / fps;
        double audio = double(le32(f, 256)) / p.rate;
        EXPECT_NEAR(video, 4.0, 1e-9);
        // Picture and sound may differ by one frame's time at most.
        EXPECT_NEAR(audio, video, 1.0 / fps);
        // The header has been checked by now; without ffprobe the decoder's view is skipped for
        // this rate.
        if (std::system("command -v ffprobe >/dev/null") != 0) continue;
        // The picture's length as a decoder times it, the sound's by its
        // sample count (PCM in AVI has no length of its own there).
        std::string cmd = "env -u LD_PRELOAD ffprobe -v error -show_entries "
                          "stream=duration,nb_frames -of csv=p=0 '" +
                          at("long.avi") + "'";
        FILE* pr = popen(cmd.c_str(), "r");
        ASSERT_NE(pr, nullptr);
        double seen = 0, samples = 0;
        // The first line holds the picture's duration and its frame count, which %*d skips; the
        // second has N/A and the sample count. Skipped fields are not counted, hence 2.
        EXPECT_EQ(std::fscanf(pr, "%lf,%*d N/A,%lf", &seen, &samples), 2);
        pclose(pr);
        EXPECT_NEAR(seen, samples / p.rate, 1.0 / fps);
    }
}

// After a failed open the clip is stopped, and a frame given to it is refused with -1.
TEST_F(Clips, AviThatCannotBeCreatedStopsAtOnce) {
    MOVIE_PARAMS p = block(0, 1, 160, 120, 25);
    aviVideoClip clip;
    EXPECT_EQ(clip.openClip(at("no/such/dir/clip").c_str(), &p), -1);
    EXPECT_TRUE(clip.stopped());
    std::vector<unsigned char> frame(160 * 120 * 3);
    EXPECT_EQ(clip.writeFrame(frame.data()), -1);
}

TEST_F(Clips, ThirtyTwoBitRowsAsGrabbedAndOpaque) {
    MOVIE_PARAMS p = block(0, 2, 8, 2, 10);
    aviVideoClip clip;
    ASSERT_EQ(clip.openClip(at("deep").c_str(), &p), 0);
    std::vector<unsigned char> frame(8 * 2 * 4);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<unsigned char>(i);
    clip.writeFrame(frame.data());
    clip.closeClip();
    // Turns the source into the expected picture after it was written: every fourth byte is 255 in
    // the file, the others are unchanged.
    for (size_t i = 3; i < frame.size(); i += 4)
        frame[i] = 255;
    QByteArray f = slurp(at("deep.avi"));
    EXPECT_EQ(le16(f, 178), 32);
    EXPECT_EQ(le32(f, 184), 64u);
    ASSERT_EQ(f.size(), 216 + 8 + 64);
    // A row has 8 * 4 = 32 bytes, so the second row, at byte 32 of the frame, must be the first in
    // the file.
    EXPECT_EQ(f.mid(224, 32), QByteArray(reinterpret_cast<char*>(frame.data()) + 32, 32));
}

// The digits right before the extension are counted, and their width stays: 99999 wraps to 00000.
// The carry ends at the first character that is no digit, so in "/x/9/a99" the directory keeps its
// 9.
TEST(FrameFiles, NumbersCountUpAndWrap) {
    const struct {
        const char *before, *after;
    } cases[] = {{"/tmp/tvvideo00000.ppm", "/tmp/tvvideo00001.ppm"},
                 {"/x/v00009.pgm", "/x/v00010.pgm"},
                 {"/x/v99999.jpeg", "/x/v00000.jpeg"},
                 {"/x/nodigits", "/x/nodigits"},
                 {"/x/9/a99", "/x/9/a00"}};
    for (const auto& c : cases) {
        std::string p = c.before;
        advanceNumber(p);
        EXPECT_EQ(p, c.after) << c.before;
    }
}

// Files written under this size limit fail as on a full disk (EFBIG).
struct FileSizeLimit {
    rlimit old{};
    void (*oldHandler)(int);
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process; ignored, it lets the write return EFBIG. It is set
        // before the limit drops.
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit r = old;
        // Just the soft limit is lowered, so the destructor can raise it again without privileges.
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        // The limit goes back first; otherwise the old handler could meet a write beyond it.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
};

// Snapshots and clips on a disk that fills: no file cut short or left
// empty, and an AVI cut back to the frames it holds whole, as its header
// counts them.
TEST_F(Clips, AFullDiskLeavesNoBrokenFile) {
    const int w = 64, h = 48;
    std::vector<unsigned char> frame(std::size_t(w) * h * 4);
    // Noise from a fixed seed, the same in each run, which JPEG cannot squeeze under the limit
    // below. Unsigned overflow wraps by definition, and the top byte is taken because it varies
    // best.
    unsigned seed = 7;
    for (auto& b : frame)
        b = static_cast<unsigned char>((seed = seed * 1103515245 + 12345) >> 24);
    const QString snaps = dir.path() + "/snap/image";
    QDir().mkpath(dir.path() + "/snap");
    for (int format : {0, 1}) { // PNM, JPEG
        unsigned counter = 0;
        // writeSnapshot() gets a copy, so both formats start from the same pixels.
        std::vector<unsigned char> copy = frame;
        QString name;
        {
            FileSizeLimit full(2000);
            name = writeSnapshot(snaps, counter, copy.data(), w, h, format, 75);
        }
        EXPECT_EQ(name, "") << format;
        EXPECT_EQ(QDir(dir.path() + "/snap").entryList(QDir::Files), QStringList()) << format;
    }

    MOVIE_PARAMS p = block(0, 1, w, h, 25);
    aviVideoClip avi;
    ASSERT_EQ(avi.openClip(at("full").c_str(), &p), 0);
    {
        // A frame takes 8 + 9216 bytes. Two end at 216 + 18448 = 18664; the third would reach
        // 27888, beyond the limit, and must be cut off again.
        FileSizeLimit full(20000);
        for (int n = 0; n < 5 && !avi.stopped(); ++n)
            avi.writeFrame(frame.data());
    }
    EXPECT_TRUE(avi.stopped());
    avi.closeClip();
    QByteArray a = slurp(at("full.avi"));
    const int whole = 204 + 12 + 2 * (8 + w * h * 3);
    EXPECT_EQ(a.size(), whole);
    EXPECT_EQ(avi.frameCount(), 2);
    EXPECT_EQ(le32(a, 48), 2u);  // frames in the main header
    EXPECT_EQ(le32(a, 140), 2u); // and in the stream header
    EXPECT_EQ(le32(a, 4), uint32_t(whole - 8));

    aviVideoClip none;
    {
        // Less than the 204 header bytes, so the opening itself fails and must take the file away
        // with it.
        FileSizeLimit full(100);
        EXPECT_EQ(none.openClip(at("none").c_str(), &p), -1);
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(at("none.avi"))));

    MOVIE_PARAMS q = block(1, 0, w, h, 10);
    ppmVideoClip stream;
    ASSERT_EQ(stream.openClip(at("stream").c_str(), &q), 0);
    {
        // The picture needs 9216 bytes for its colours alone, so the first file fails; neither it
        // nor the next number may remain.
        FileSizeLimit full(5000);
        EXPECT_EQ(stream.writeFrame(frame.data()), -1);
    }
    EXPECT_TRUE(stream.stopped());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(at("stream00000.ppm"))));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(at("stream00001.ppm"))));
}

// A write the disk takes only part of goes on until the disk refuses, so the
// message gives the disk's reason rather than that of an earlier call.
TEST_F(Clips, APartWrittenFrameIsReportedWithTheDisksReason) {
    const std::string full = std::strerror(EFBIG);
    std::vector<unsigned char> frame(64 * 48 * 4, 0x80);
    // This format takes one and a half bytes a pixel, 4608 for the frame, so the first 1000 fit
    // and the rest does not.
    MOVIE_PARAMS raw = block(2, 2, 64, 48, 10);
    rawVideoClip clip;
    ASSERT_EQ(clip.openClip(at("part").c_str(), &raw), 0);
    testing::internal::CaptureStderr();
    {
        FileSizeLimit limit(1000);
        // Cleared so that an error left by an earlier call cannot supply the expected text.
        errno = 0;
        EXPECT_EQ(clip.writeFrame(frame.data()), -1);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find(full), std::string::npos);
    clip.closeClip();

    MOVIE_PARAMS avi = block(0, 1, 64, 48, 25);
    aviVideoClip header;
    testing::internal::CaptureStderr();
    {
        // The same for the AVI header, where 100 of its bytes fit.
        FileSizeLimit limit(100);
        errno = 0;
        EXPECT_EQ(header.openClip(at("part").c_str(), &avi), -1);
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find(full), std::string::npos);
}

TEST_F(Clips, FrameFilesOnePerFrame) {
    MOVIE_PARAMS p = block(1, 1, 4, 2, 10);
    ppmVideoClip clip;
    ASSERT_EQ(clip.openClip(at("tvvideo").c_str(), &p), 0);
    EXPECT_STREQ(p.extension, ".pgm");
    unsigned char grey[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    clip.writeFrame(grey);
    clip.writeFrame(grey);
    EXPECT_EQ(clip.frameCount(), 2);
    // The second frame's file, as numbering starts at 00000; the grey bytes follow the text header
    // unchanged.
    EXPECT_EQ(slurp(at("tvvideo00001.pgm")),
              QByteArray("P5\n4 2\n255\n") + QByteArray(reinterpret_cast<char*>(grey), 8));
    EXPECT_EQ(clip.nextPath(), at("tvvideo00002.pgm"));
}

TEST_F(Clips, RawYuvPlanes) {
    // Two rows of four pixels, packed Y0 U Y1 V.
    const unsigned char packed[] = {10, 100, 11, 200, 12, 101, 13, 201,
                                    20, 110, 21, 210, 22, 111, 23, 211};
    // Both write the whole luminance first, then all U, then all V. Format 2 keeps the colour of
    // the first row of the pair and drops 110, 111, 210 and 211, giving 12 bytes; format 3 keeps
    // both rows and gives 16.
    const struct {
        int format;
        const char* name;
        std::vector<unsigned char> want;
    } cases[] = {
        {2, "clip.411", {10, 11, 12, 13, 20, 21, 22, 23, 100, 101, 200, 201}},
        {3, "clip.422", {10, 11, 12, 13, 20, 21, 22, 23, 100, 101, 110, 111, 200, 201, 210, 211}},
    };
    for (const auto& c : cases) {
        MOVIE_PARAMS p = block(2, c.format, 4, 2, 10);
        rawVideoClip clip;
        ASSERT_EQ(clip.openClip(at("clip").c_str(), &p), 0);
        clip.writeFrame(packed);
        clip.closeClip();
        QByteArray f = slurp(at(c.name));
        EXPECT_EQ(f, QByteArray(reinterpret_cast<const char*>(c.want.data()),
                                static_cast<int>(c.want.size())))
            << c.name;
    }
    // 320 * 240 * 3 / 2, the same share of colour as in the 12 bytes above.
    EXPECT_EQ(frameBytes(*clipFormatRow(2, 2), 320, 240), 115200);
}

TEST(SoundInput, FallsBackToEightBitsAndEndsOnAFailedRead) {
    MOVIE_PARAMS p;
    p.channels = 2, p.bits = 16, p.rate = 22050;
    dspInput eight("/dev/dsp-u8");
    EXPECT_GT(eight.setup(&p), 0);
    // setup() writes what the device accepted back into the block, so the caller must use these
    // values and not those it asked for.
    EXPECT_EQ(p.bits, 8);
    MOVIE_PARAMS q;
    q.channels = 1, q.bits = 12, q.rate = 8000;
    // A sample size of 12 bits is refused: the result is 0, and the channels set to 0 mark the
    // clip as silent.
    EXPECT_EQ(eight.setup(&q), 0);
    EXPECT_EQ(q.channels, 0);
    MOVIE_PARAMS r;
    r.channels = 1, r.bits = 8, r.rate = 8000;
    dspInput broken("/dev/dsp-broken");
    ASSERT_GT(broken.setup(&r), 0);
    // The set-up succeeds on this device; the failure shows at the first read, as null in place of
    // a block.
    EXPECT_EQ(broken.readBlock(), nullptr);
}

} // namespace
