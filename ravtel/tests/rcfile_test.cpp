// The settings record: defaults, reading and writing the file, and the
// rule that drops settings of old versions.
#include "rcfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A home and configuration directory of the test's own.
class Settings : public testing::Test {
  protected:
    // Both variables have to be set before a test makes its first rcfile, because a record writes
    // its file when it is destroyed, and that must land in the temporary directory.
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    }
    // The directory is made first, since QFile creates a file but not its parent directories.
    // Opening with WriteOnly empties an earlier file, so each call leaves just its own text.
    void write(const QByteArray& text) {
        QDir().mkpath(home.path() + "/config");
        QFile f(rcfile::configPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A missing file reads as an empty array, so a contains() check on it fails instead of
    // crashing.
    QByteArray stored() {
        QFile f(rcfile::configPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir home;
};

TEST_F(Settings, FirstStartHasTheDefaults) {
    {
        // The inner block ends the record's life before stored() looks at the file its destructor
        // wrote.
        rcfile r;
        EXPECT_EQ(r.readConfig(), 0);
        EXPECT_TRUE(QDir(home.path() + "/.ravtelrc").exists());
        struct {
            // References to the record's own strings, valid because r outlives the table.
            const QString& got;
            const char* want;
        } texts[] = {{r.country_name, "atlantis"},
                     {r.channelListName, "default.ch"},
                     {r.bttvDeviceName, "/dev/video"},
                     {r.ircDataName, "unused"},
                     {r.ircDeviceName, "unused"},
                     {r.mixerDeviceName, "/dev/mixer"},
                     {r.vc_tempName, "./"},
                     {r.ss_prefix, "./"}};
        for (auto& t : texts)
            EXPECT_EQ(t.got, t.want);
        EXPECT_EQ(r.dataDir, home.path() + "/.ravtelrc");
        struct {
            int got, want;
        } ints[] = {{r.og_first_time, 1},   {r.mixerDevice, 255},  {r.color, 254},
                    {r.contrast, 216},      {r.frequency, 772},    {r.capture, 1},
                    {r.posOfChannelBox, 3}, {r.vol_left, 20},      {r.vol_right, 20},
                    {r.unmuted, 1},         {r.ss_width, 160},     {r.ss_quality, 75},
                    {r.aspect_ratio, 2},    {r.fs_infooverlay, 2}, {r.vc_format, 6},
                    {r.vc_fps, 10},         {r.vc_bits, 8},        {r.vc_rate, 11025},
                    {r.vc_height, 120},     {r.ol_channel, 0},     {r.ol_allowdocking, 0},
                    {r.screensaver, 1},     {r.autosave, 1},       {r.sizeMenu, 0}};
        for (auto& i : ints)
            EXPECT_EQ(i.got, i.want);
        // A QRect's right edge is left + width - 1, so the empty rectangle at 0 gives -1.
        EXPECT_EQ(r.ol_geometry, QRect(0, 0, 0, 0));
        EXPECT_TRUE(r.ol_geometry.isNull());
        EXPECT_EQ(r.ol_geometry.right(), -1);
        // Version 0: the rule tries to delete a file that is not there.
        EXPECT_FALSE(r.checkVersion(true));
        // With false the same version 0 gives true, although there is still no file.
        EXPECT_TRUE(r.checkVersion(false));
    }
    // Deleting the record wrote it, as version 704.
    EXPECT_TRUE(stored().contains("version=704"));
    EXPECT_TRUE(stored().contains("[CONFIG__behaviour]"));
}

TEST_F(Settings, WrittenValuesReadBack) {
    {
        rcfile r;
        r.readConfig();
        r.frequency = 2804;
        r.bttvDeviceName = "/dev/video1";
        r.ol_geometry = QRect(10, 20, 300, 200);
        r.ol_allowdocking = 1;
        // Set to 1 here, yet 0 is expected after reading: this value does not survive the round
        // trip.
        r.sizeMenu = 1;
        // The number set here is not what is stored. Writing stamps the file with 704, which the
        // second record then gets from readConfig().
        r.version = 5;
        EXPECT_TRUE(r.writeConfig());
        // Locals go in reverse order, so the copy with frequency 1 is destroyed before r. The file
        // must hold 2804 afterwards.
        rcfile copy = r; // a dialog's copy writes nothing when it goes
        copy.frequency = 1;
    }
    EXPECT_TRUE(stored().contains("version=704"));
    rcfile r;
    EXPECT_EQ(r.readConfig(), 704);
    EXPECT_EQ(r.frequency, 2804);
    EXPECT_EQ(r.bttvDeviceName, "/dev/video1");
    EXPECT_EQ(r.ol_geometry, QRect(10, 20, 300, 200));
    EXPECT_EQ(r.ol_allowdocking, 1);
    EXPECT_EQ(r.sizeMenu, 0);
    EXPECT_FALSE(r.checkVersion(true));
}

TEST_F(Settings, OldVersionsLoseTheirFile) {
    // The two sides of the limit: 610 loses its file, 611 keeps it.
    for (int version : {610, 611}) {
        write("[CONFIG__config]\nversion=" + QByteArray::number(version) +
              "\n[CONFIG__general_config]\nfrequency=1000\n"
              "[CONFIG__path_to_somewhere]\ndataDir=" +
              home.path().toLocal8Bit() + "/gone\n");
        {
            rcfile r;
            // Reading comes first because checkVersion() judges the version found in the file.
            EXPECT_EQ(r.readConfig(), version);
            EXPECT_EQ(r.frequency, 1000);
            // A stored data directory that is missing is not made.
            EXPECT_FALSE(QDir(home.path() + "/gone").exists());
            EXPECT_EQ(r.checkVersion(true), version == 610);
            // Only the file is gone at this point. The record still holds frequency 1000 and
            // writes it again when the block ends, so both versions end with a file marked 704.
            EXPECT_EQ(QFile::exists(rcfile::configPath()), version == 611);
        }
        // The values read come back with the current version.
        EXPECT_TRUE(stored().contains("frequency=1000")) << version;
        EXPECT_TRUE(stored().contains("version=704")) << version;
    }
}

TEST_F(Settings, AFailedWriteIsReported) {
    // An ordinary file stands where a directory is needed, so the configuration path below it
    // cannot be created, whatever rights the user running the test has.
    QFile blocker(home.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    qputenv("XDG_CONFIG_HOME", (home.path() + "/file/config").toLocal8Bit());
    rcfile r;
    r.readConfig();
    EXPECT_FALSE(r.writeConfig());
}

} // namespace
