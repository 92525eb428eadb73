// Snapshot files: numbering past existing files, the PPM bytes, the JPEG
// picture, and failures that leave no success behind.
#include "snapshot.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/resource.h>
#include <vector>

namespace {

// Filled by collect() and emptied in SetUp(). It lives at file scope because
// qInstallMessageHandler takes a plain function pointer, which cannot carry the fixture along.
QStringList warnings;

void collect(QtMsgType, const QMessageLogContext&, const QString& text) {
    warnings << text;
}

// Gives each test its own temporary directory and routes Qt's messages into warnings while the
// test runs, so a test can check for silence as well as for an exact text.
class Snapshots : public testing::Test {
  protected:
    void SetUp() override {
        warnings.clear();
        qInstallMessageHandler(collect);
    }
    void TearDown() override { qInstallMessageHandler(nullptr); }
    // A file that cannot be opened reads as empty bytes, so a missing snapshot shows up as a
    // mismatch against the expected content.
    QByteArray read(const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    // Must stay below dir, since members are initialised in order of declaration and this one
    // reads dir.path().
    QString prefix = dir.path() + "/tv";
};

TEST_F(Snapshots, NumbersPastExistingFilesAndPpmBytes) {
    for (const char* n : {"/tv000.pnm", "/tv001.pnm"}) {
        QFile f(dir.path() + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    // 4 x 2 pixels as the card gives them: blue, green, red.
    std::vector<unsigned char> frame;
    for (int i = 0; i < 8; ++i)
        frame.insert(frame.end(), {1, 2, static_cast<unsigned char>(10 + i)});
    unsigned counter = 0;
    QString name = writeSnapshot(prefix, counter, frame.data(), 4, 2, 2, 75);
    EXPECT_EQ(name, prefix + "002.pnm");
    EXPECT_EQ(counter, 2u);
    // PPM stores red first, so every pixel comes out reversed: 1, 2, 10 from the card becomes 10,
    // 2, 1 in the file.
    QByteArray want = "P6\n4\n2\n255\n";
    for (int i = 0; i < 8; ++i) {
        want += char(10 + i);
        want += char(2);
        want += char(1);
    }
    EXPECT_EQ(read(name), want);
    EXPECT_EQ(read(prefix + "000.pnm"), "keep"); // untouched
    // The counter still holds 2, the number just used. 002 now exists, so the search moves on to
    // 003.
    EXPECT_EQ(writeSnapshot(prefix, counter, frame.data(), 4, 2, 4, 75), prefix + "003.pnm");
    // Numbers are lower-case hexadecimal with at least three digits: 0xfff gives "fff" and the
    // next one widens to "1000" instead of wrapping.
    counter = 0xfff;
    EXPECT_EQ(writeSnapshot(prefix, counter, frame.data(), 4, 2, 0, 75), prefix + "fff.pnm");
    ++counter;
    EXPECT_EQ(writeSnapshot(prefix, counter, frame.data(), 4, 2, 0, 75), prefix + "1000.pnm");
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(Snapshots, JpegDecodesToThePicture) {
    int w = 64, h = 48;
    std::vector<unsigned char> frame(static_cast<size_t>(w * h * 3));
    for (size_t i = 0; i < frame.size(); i += 3)
        frame[i] = 255; // blue from the card
    unsigned counter = 0;
    QString name = writeSnapshot(prefix, counter, frame.data(), w, h, 1, 75);
    ASSERT_EQ(name, prefix + "000.jpg");
    FILE* f = std::fopen(QFile::encodeName(name).constData(), "rb");
    ASSERT_NE(f, nullptr);
    jpeg_decompress_struct d{};
    jpeg_error_mgr e{};
    d.err = jpeg_std_error(&e);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    EXPECT_EQ(d.output_width, 64u);
    EXPECT_EQ(d.output_height, 48u);
    std::vector<unsigned char> row(64 * 3);
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&d, &r, 1);
    // JPEG is lossy, so the pure blue is checked against bounds and not for exact values.
    EXPECT_LT(row[0], 30);  // red
    EXPECT_GT(row[2], 220); // blue
    // One of the 48 lines was read. jpeg_finish_decompress treats unread lines as an error, so the
    // decompression is aborted instead.
    jpeg_abort_decompress(&d);
    jpeg_destroy_decompress(&d);
    std::fclose(f);
}

TEST_F(Snapshots, FailuresAreWarnedAndNothingIsReported) {
    std::vector<unsigned char> frame(64 * 48 * 3);
    unsigned counter = 0;
    EXPECT_EQ(writeSnapshot(dir.path() + "/no/such/tv", counter, frame.data(), 64, 48, 2, 75), "");
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "screen: Can't open file " + dir.path() +
                               "/no/such/tv000.pnm: No such file or directory");
    EXPECT_EQ(counter, 0u);
    // A file size limit cuts the write short.
    warnings.clear();
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which is
    // the "File too large" expected below.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // The picture alone needs 64 * 48 * 3 = 9216 bytes. Lowering just the soft limit lets the old
    // value be restored without privileges.
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    QString ppm = writeSnapshot(prefix, counter, frame.data(), 64, 48, 2, 75);
    QString jpg = writeSnapshot(prefix, counter, frame.data(), 64, 48, 1, 100);
    // Restored before the checks, because test output redirected to a file would fall under the
    // same limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(ppm, "");
    EXPECT_EQ(jpg, "");
    EXPECT_EQ(warnings,
              (QStringList{"screen: Can't write file " + prefix + "000.pnm: File too large",
                           "screen: Can't write file " + prefix + "000.jpg: File too large"}));
}

} // namespace
