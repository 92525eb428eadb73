// The main window: the 25 keys saved in the configuration's default group
// and restored, the restored device's source list, and the settings that
// reach the engine for a conversion.
#include "Error.h"
#include "MainWnd.h"
#include "MainWndSettingsMPEG.h"

#include "grabEnv.h"
#include "libgrab.h"

#include <KConfig>
#include <KConfigGroup>
#include <KConfigGui>
#include <KSharedConfig>
#include <QFile>
#include <gtest/gtest.h>
#include <string>

namespace {

// Follows settings along their two ways out of the main window: into a configuration and back, and
// into the engine. option() reads what the dialog holds and inquire() what the engine holds, so a
// test can tell a value that was only set from one that was also copied. Settings reach the engine
// through copySettings or configureConversion, so inquire() has to come after one of them.
// Restoring is checked against a window that was never restored, whose values stand for the
// defaults.
std::string option(MainWnd& w, const char* name) {
    std::string value;
    w.SettingsTab->getOption(name, value);
    return value;
}

std::string inquire(const char* name) {
    // The engine writes its answer into the caller's buffer, which therefore has to be
    // LIBGRAB_TEXT long.
    char answer[LIBGRAB_TEXT];
    libgrab_inquire(name, answer);
    return answer;
}

TEST(MainWnd, SaveAndRestoreRoundTripTheTwentyFiveKeys) {
    grabApp();
    MainWnd saved;
    const std::pair<const char*, const char*> changes[] = {{"grabdevice", "/dev/kg-flags"},
                                                           {"width", "320"},
                                                           {"limit", "42"},
                                                           {"skip", "3"},
                                                           {"grabname", "take.pmm"},
                                                           {"do_trace", "1"},
                                                           {"quality", "77"},
                                                           {"conv_file_fmt", "mpeg-2"},
                                                           {"soundrate", "22050"},
                                                           {"soundchannels", "1"},
                                                           {"soundbits", "8"},
                                                           {"sleeptime", ""}};
    for (auto [name, value] : changes)
        saved.SettingsTab->setOption(name, value);
    // The source list has to be read again for the new device before the channel is set: channel 2
    // is the third input, and the default card has only two.
    saved.SettingsTab->grab->updateSrc();
    saved.SettingsTab->setOption("channel", "2");
    saved.saveSettings();

    std::string file = grabDir() + "/config/kavrelgrabrc";
    QFile f(file.c_str());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = f.readAll();
    // KConfig writes a group's name in brackets, so a file without any bracket has its keys in the
    // default group.
    EXPECT_FALSE(text.contains('[')) << "keys outside the default group: " << text.toStdString();
    // One line for each key, which also rules out a key being left out for having an empty value.
    EXPECT_EQ(text.count('\n'), 25);
    // The line breaks on both sides make this match the whole line, not a part of another key or
    // value.
    EXPECT_TRUE(text.contains("\nlimit=42\n"));
    EXPECT_TRUE(text.contains("\nsleeptime=\n"));

    MainWnd restored;
    // SimpleConfig reads this file alone, without merging in system-wide or global settings.
    KConfig config(file.c_str(), KConfig::SimpleConfig);
    restored.restoreSettings(&config);
    std::string name, value;
    // The saved window supplies the names, and optionAt returns false after the last, which ends
    // the loop.
    for (int i = 0; saved.SettingsTab->optionAt(i, name, value); ++i)
        EXPECT_EQ(option(restored, name.c_str()), value) << name;
    // The restored device's three inputs, the restored channel among them.
    EXPECT_EQ(restored.SettingsTab->grab->ComboBox_1->count(), 3);
    EXPECT_EQ(restored.SettingsTab->grab->ComboBox_1->currentText(), "S-Video");
}

TEST(MainWnd, SavingTheSessionWritesTheKeysIntoTheSessionConfiguration) {
    grabApp();
    MainWnd w;
    w.SettingsTab->setOption("grabname", "session.pmm");
    // Without a session nothing is written, and nothing breaks.
    w.saveSession();
    // From here on a session configuration exists, so the second saveSession has somewhere to
    // write.
    KConfigGui::setSessionConfig("s9", "k9");
    w.saveSession();
    EXPECT_TRUE(QFile::exists((grabDir() + "/config/session/kavrelgrab_s9_k9").c_str()));
    KConfigGroup group(KConfigGui::sessionConfig(), QString());
    EXPECT_EQ(group.keyList().size(), 25);
    EXPECT_EQ(group.readEntry("grabname", QString()), "session.pmm");
    // Saving a session must leave the ordinary configuration file alone; a saveSettings call in
    // this test would create it.
    EXPECT_FALSE(QFile::exists((grabDir() + "/config/kavrelgrabrc").c_str()));
}

TEST(MainWnd, MissingKeysLeaveTheControls) {
    grabApp();
    std::string file = grabDir() + "/partial";
    {
        // The inner scope matters: KConfig writes its changes to disk when destroyed, and the
        // second KConfig below has to find them there.
        KConfig config(file.c_str(), KConfig::SimpleConfig);
        KConfigGroup(&config, QString()).writeEntry("width", "160");
    }
    MainWnd w;
    KConfig config(file.c_str(), KConfig::SimpleConfig);
    w.restoreSettings(&config);
    EXPECT_EQ(option(w, "width"), "160");
    // No height was stored, so it follows from the width: 160 * 3 / 4 = 120.
    EXPECT_EQ(option(w, "height"), "120");
    EXPECT_EQ(option(w, "grabname"), "output.pmm");
}

// A restored value its field would refuse keeps the default, in the field
// and in the engine, with one warning for the lot.
TEST(MainWnd, RestoredValuesOutOfRangeKeepTheDefaults) {
    grabApp();
    // Each row goes into a window of its own with just this one key, so the warning has to name
    // that key and no other.
    const std::pair<const char*, std::string> lines[] = {
        {"limit", "-5"},
        {"skip", "99999999999"},
        {"sleeptime", "-3"},
        {"channel", "77"},
        {"quality", "500"},
        {"width", "9000"},
        {"height", "0"},
        {"soundfile", std::string(300, 'a') + ".wav"},
        {"soundrate", "12345"},
        {"grabdevice", ""},
        {"grabdevice", "bttv"},
        {"grabdevice", "/dev/bt\ntv"},
        {"sounddevice", "dsp"},
        {"grabname", ""},
        {"grabname", "out\x01.pmm"},
        {"convname", "a\tb.mpg"},
        {"soundfile", ""},
        {"grablog", "log\nfile"},
    };
    // Supplies the default values for comparison and is never restored from a file.
    MainWnd fresh;
    for (const auto& [key, value] : lines) {
        // Rows with the same key share a file, and the later row's value replaces the earlier one.
        std::string file = grabDir() + "/bad-" + key;
        {
            KConfig config(file.c_str(), KConfig::SimpleConfig);
            KConfigGroup(&config, QString()).writeEntry(key, QString::fromStdString(value));
        }
        MainWnd w;
        KConfig config(file.c_str(), KConfig::SimpleConfig);
        // The capture spans only the restore, and the comparison is exact, so a second warning or
        // extra output fails the test.
        testing::internal::CaptureStderr();
        w.restoreSettings(&config);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("kavrelgrab: settings out of range, defaults kept: ") + key + "\n");
        EXPECT_EQ(option(w, key), option(fresh, key)) << key;
        if (std::string(key) == "channel") continue;
        // The engine holds one set of values, so the default has to be read into wanted before the
        // other window's copy overwrites it.
        fresh.copySettings();
        std::string wanted = inquire(key);
        w.copySettings();
        EXPECT_EQ(inquire(key), wanted) << key;
    }
}

TEST(MainWnd, CopyingGivesTheEngineEverySettingAndConvertReadsTheGrabName) {
    grabApp();
    MainWnd w;
    w.SettingsTab->setOption("grabname", "frames/cap%d.ppm");
    w.SettingsTab->setOption("width", "96");
    w.SettingsTab->setOption("limit", "7");
    w.copySettings();
    EXPECT_EQ(inquire("grabname"), "frames/cap%d.ppm");
    EXPECT_EQ(inquire("width"), "96");
    // The height was not set here; it comes from the width, 96 * 3 / 4 = 72.
    EXPECT_EQ(inquire("height"), "72");
    EXPECT_EQ(inquire("limit"), "7");
    // A switched-off option reaches the engine empty.
    w.SettingsTab->setOption("limit", "");
    w.copySettings();
    // The engine answers "0" for a limit it was given as empty.
    EXPECT_EQ(inquire("limit"), "0");
    // Convert with MPEG output ends at the MPEG page's last frame.
    w.SettingsTab->setOption("conv_file_fmt", "mpeg-1");
    // The limit option is still switched off, so 250 can reach the engine only through the MPEG
    // page's field.
    w.SettingsTab->mpeg->EndLineEdit->setText("250");
    w.configureConversion();
    EXPECT_EQ(inquire("limit"), "250");
}

// An error box names the program without the directory it ran from.
TEST(ErrorBox, TheProgramWithoutItsDirectory) {
    EXPECT_EQ(errorBoxText("/usr/bin/kavrelgrab error: x (open /dev/bttv)", "/usr/bin/kavrelgrab"),
              "kavrelgrab error: x (open /dev/bttv)");
    // Without a directory in the program's name the text has to come back unchanged.
    EXPECT_EQ(errorBoxText("kavrelgrab error: y", "kavrelgrab"), "kavrelgrab error: y");
    EXPECT_EQ(errorBoxText("other text", "/usr/bin/kavrelgrab"), "other text");
}

} // namespace
