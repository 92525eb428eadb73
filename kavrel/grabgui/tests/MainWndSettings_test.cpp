// The settings dialog: access by index and name, every kind's write and read,
// the dialog's own error texts, the mirrored frame limit, the width field
// and the presets.
#include "MainWndSettings.h"

#include "grabEnv.h"
#include "libgrab.h"

#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace {

// The whole text matches the pattern.
bool matches(const std::string& text, const QString& pattern) {
    // The group keeps an alternation inside the pattern between the two anchors, and \z, unlike $,
    // does not overlook a trailing newline.
    return QRegularExpression("\\A(?:" + pattern + ")\\z").match(text.c_str()).hasMatch();
}

// The test framework builds a new fixture for each test, so every test starts from a dialog with
// its default settings. The error text lives outside the fixture, which is why tests that compare
// it call takeErrorText first to drop what came before.
struct GrabSettings : ::testing::Test {
    // The application before the dialog.
    QApplication& app = grabApp();
    MainWndSettings dialog;

    std::string get(const char* name) {
        // The preset text shows up in the comparison if getOption reports success without writing
        // a value.
        std::string value = "unset";
        EXPECT_TRUE(dialog.getOption(name, value)) << name;
        return value;
    }
};

TEST_F(GrabSettings, EnumerationGivesTheFixedOrderAndStopsQuietlyAfterTheLast) {
    // The position in this list is the index that optionAt takes, so moving an option in the
    // dialog's order breaks the test.
    const char* order[] = {
        "grabdevice", "channel",       "width",         "height",        "limit",
        "sleeptime",  "skip",          "grablog",       "grabname",      "grab_file_fmt",
        "do_trace",   "do_sync",       "quality",       "lowdisk",       "conv_file_fmt",
        "first_conv", "video_bitrate", "audio_bitrate", "convname",      "do_sound",
        "soundfile",  "sounddevice",   "soundrate",     "soundchannels", "soundbits"};
    std::string name, value;
    for (int i = 0; i < 25; ++i) {
        // The assertion ends the test at the first index that fails, before a stale name is
        // compared.
        ASSERT_TRUE(dialog.optionAt(i, name, value)) << i;
        EXPECT_EQ(name, order[i]);
    }
    dialog.optionAt(0, name, value);
    EXPECT_EQ(value, "/dev/bttv");
    dialog.optionAt(24, name, value);
    EXPECT_EQ(value, "16");
    // Drops earlier text, so the check below covers just the two calls past the end. Running off
    // the end is how a caller's loop stops, hence false without a message.
    takeErrorText();
    EXPECT_FALSE(dialog.optionAt(25, name, value));
    EXPECT_FALSE(dialog.optionAt(400, name, value));
    EXPECT_EQ(takeErrorText(), "");
}

TEST_F(GrabSettings, DesignerDefaultsAreWhatTheEngineReceives) {
    // Options behind an unchecked box, such as limit, read as empty here even though their fields
    // may hold a number.
    const std::pair<const char*, const char*> defaults[] = {{"channel", "0"},
                                                            {"width", "640"},
                                                            {"height", "480"},
                                                            {"limit", ""},
                                                            {"sleeptime", ""},
                                                            {"skip", ""},
                                                            {"grablog", ""},
                                                            {"grabname", "output.pmm"},
                                                            {"grab_file_fmt", "pmm-good"},
                                                            {"do_trace", "0"},
                                                            {"do_sync", "0"},
                                                            {"quality", "50"},
                                                            {"lowdisk", "0"},
                                                            {"conv_file_fmt", ""},
                                                            {"first_conv", "0"},
                                                            {"video_bitrate", "1152"},
                                                            {"audio_bitrate", "128"},
                                                            {"convname", "output.mpg"},
                                                            {"do_sound", "1"},
                                                            {"soundfile", "grab.wav"},
                                                            {"sounddevice", "/dev/dsp"},
                                                            {"soundrate", "48000"},
                                                            {"soundchannels", "2"}};
    for (auto [name, value] : defaults)
        EXPECT_EQ(get(name), value) << name;
    // The simulated card's inputs, asked of the engine while the page was built.
    ASSERT_EQ(dialog.grab->ComboBox_1->count(), 2);
    // Entry 0 is the default channel; entry 1 shows that the names follow the card's order.
    EXPECT_EQ(dialog.grab->ComboBox_1->itemText(1), "Composite1");
}

// Each row: writes in order, then what reading gives.
struct KindCase {
    const char* name;
    std::vector<const char*> writes;
    const char* read;
};

// All rows run on one dialog, so a row starts from what the rows before it left. A value that a
// field or list cannot take is either ignored, as 11025 is for soundrate, which stays at 22050, or
// falls to the other choice, as "12" does for soundbits, which goes from 8 to 16. The flags read
// as numbers where they can: "0x" gives 0, while "yes" and an empty text give 1.
TEST_F(GrabSettings, EveryKindWritesAndReadsItsEdgeCases) {
    const KindCase cases[] = {
        {"grabname", {"a b/c.pmm"}, "a b/c.pmm"},
        {"limit", {""}, ""},
        {"limit", {"300", "0"}, "300"},
        {"limit", {"120"}, "120"},
        {"skip", {"-1"}, "-1"},
        {"do_trace", {""}, "1"},
        {"do_trace", {"0"}, "0"},
        {"do_trace", {"yes"}, "1"},
        {"do_sync", {"1", "0x"}, "0"},
        {"channel", {"1"}, "1"},
        {"quality", {"120"}, "120"},
        {"soundrate", {"22050", "11025"}, "22050"},
        {"soundrate", {"44100"}, "44100"},
        {"grab_file_fmt", {"ppm", "no-such"}, "ppm"},
        {"soundchannels", {"1"}, "1"},
        {"soundchannels", {"1", "mono"}, "2"},
        {"soundbits", {"8"}, "8"},
        {"soundbits", {"8", "12"}, "16"},
        {"conv_file_fmt", {"mpeg-2"}, "mpeg-2"},
        {"conv_file_fmt", {"mpeg-1"}, "mpeg-1"},
        {"conv_file_fmt", {"mpeg-2", ""}, ""},
    };
    for (const KindCase& c : cases) {
        // The return value tells whether the option is known, not whether the value was taken, so
        // refused values also return true.
        for (const char* v : c.writes)
            EXPECT_TRUE(dialog.setOption(c.name, v)) << c.name << " " << v;
        EXPECT_EQ(get(c.name), c.read) << c.name;
    }
    // The label still shows the 120 from the quality row, since no later row touches quality.
    EXPECT_EQ(dialog.output->Label_30->text(), "120");
}

TEST_F(GrabSettings, GuardedOptionsKeepTheirFieldAndDriveItsState) {
    dialog.setOption("limit", "250");
    EXPECT_TRUE(dialog.grab->LimitLineEdit->isEnabled());
    // An empty value unchecks the box and disables the field but leaves its text, so the number is
    // there when the option is switched on again.
    dialog.setOption("limit", "");
    EXPECT_FALSE(dialog.grab->LimitCheckBox->isChecked());
    EXPECT_FALSE(dialog.grab->LimitLineEdit->isEnabled());
    EXPECT_EQ(dialog.grab->LimitLineEdit->text(), "250");
    // Zero switches the option on without replacing the number, so 250 comes back.
    dialog.setOption("limit", "0");
    EXPECT_TRUE(dialog.grab->LimitCheckBox->isChecked());
    EXPECT_EQ(get("limit"), "250");
    dialog.setOption("grablog", "run.log");
    EXPECT_TRUE(dialog.grab->BrowsePushButton->isEnabled());
}

TEST_F(GrabSettings, MpegChoiceEnablesThePageAndRefusesOtherFormats) {
    // One write has to set both the switch and the format choice, and enable the fields that
    // depend on the switch.
    dialog.setOption("conv_file_fmt", "mpeg-2");
    EXPECT_TRUE(dialog.mpeg->SoundCheckBox->isChecked());
    EXPECT_TRUE(dialog.mpeg->M2RadioButton->isChecked());
    EXPECT_TRUE(dialog.mpeg->VBRLineEdit->isEnabled());
    EXPECT_TRUE(dialog.mpeg->BrowsePushButton->isEnabled());
    dialog.setOption("conv_file_fmt", "");
    EXPECT_FALSE(dialog.mpeg->VBRLineEdit->isEnabled());
    // The format choice outlives the switch, so turning conversion on again finds MPEG-2 still
    // selected.
    EXPECT_TRUE(dialog.mpeg->M2RadioButton->isChecked());
    // Empties the error text, because the match below has to cover the whole of it.
    takeErrorText();
    EXPECT_TRUE(dialog.setOption("conv_file_fmt", "jpg"));
    // The refused format leaves conversion off, as the empty value had set it.
    EXPECT_EQ(get("conv_file_fmt"), "");
    EXPECT_TRUE(
        matches(takeErrorText(),
                "MainWndSettings:[0-9]+: kavrelgrab_tests internal error: file format 'jpg' "
                "not supported for conversion"));
}

TEST_F(GrabSettings, UnknownNamesAndNullBuffersFailWithTheirTexts) {
    takeErrorText();
    std::string value;
    EXPECT_FALSE(dialog.setOption("colour", "1"));
    EXPECT_TRUE(matches(
        takeErrorText(),
        "MainWndSettings:[0-9]+: kavrelgrab_tests internal error: unknown option 'colour'"));
    // Option names are compared with case, so "Width" is as unknown as "colour".
    EXPECT_FALSE(dialog.getOption("Width", value));
    // Taking the text here also clears it for the match at the end of the test.
    EXPECT_NE(takeErrorText(), "");
    std::string name = "width";
    // One call lacks the value buffer and the other the name buffer; both have to be refused,
    // whether the option is chosen by name or by index.
    EXPECT_FALSE(dialog.accessOption(&name, nullptr, false, -1));
    EXPECT_FALSE(dialog.accessOption(nullptr, &value, true, 3));
    EXPECT_TRUE(
        matches(takeErrorText(),
                "MainWndSettings:[0-9]+: kavrelgrab_tests internal error: null pointer passed"));
}

TEST_F(GrabSettings, LongTextsAreCutToTheBuffer) {
    // 300 characters exceed the field's 250, so the last 50 are dropped and the call does not
    // fail.
    std::string path(300, 'x');
    dialog.setOption("soundfile", path.c_str());
    // The field holds 250 characters.
    EXPECT_EQ(get("soundfile"), std::string(250, 'x'));
}

TEST_F(GrabSettings, WidthFieldDrivesTheHeightAndStepsWithinItsRange) {
    QLineEdit* width = dialog.grab->WidthLineEdit;
    // With no width there is nothing to derive a height from, so it reads 0 instead of keeping the
    // old 480.
    width->clear();
    EXPECT_EQ(get("height"), "0");
    // Key clicks pass through the field's input check, which setText would bypass. The fourth
    // digit is refused, so the width stays 100 and the height becomes 100 * 3 / 4 = 75.
    QTest::keyClicks(width, "1000");
    EXPECT_EQ(width->text(), "100");
    EXPECT_EQ(get("height"), "75");
    // One step is 32: 736 goes to 768, with a height of 768 * 3 / 4 = 576. The next step up stops
    // at the upper end, and a step down returns to 736.
    dialog.setOption("width", "736");
    dialog.grab->increaseWidth();
    EXPECT_EQ(get("width"), "768");
    EXPECT_EQ(get("height"), "576");
    dialog.grab->increaseWidth();
    EXPECT_EQ(get("width"), "768");
    dialog.grab->decreaseWidth();
    EXPECT_EQ(get("width"), "736");
}

TEST_F(GrabSettings, FrameLimitAndLastFrameShowOneNumber) {
    // Each direction is written once with its own number, so a link that works only one way fails
    // one of the two checks.
    dialog.mpeg->EndLineEdit->setText("77");
    EXPECT_EQ(dialog.grab->LimitLineEdit->text(), "77");
    dialog.grab->LimitLineEdit->setText("1234");
    EXPECT_EQ(dialog.mpeg->EndLineEdit->text(), "1234");
}

TEST_F(GrabSettings, SoundSwitchEnablesThePage) {
    dialog.setOption("do_sound", "0");
    EXPECT_FALSE(dialog.sound->SampComboBox->isEnabled());
    // Either the button or its group may carry the disabled state; the check fails only if both
    // are enabled.
    EXPECT_FALSE(dialog.sound->MonoRadioButton->isEnabled() &&
                 dialog.sound->ChannelsButtonGroup->isEnabled());
    // The switch itself has to stay enabled, or sound could not be turned on again.
    EXPECT_TRUE(dialog.sound->SoundCheckBox->isEnabled());
    dialog.setOption("do_sound", "1");
    EXPECT_TRUE(dialog.sound->WavnameLineEdit->isEnabled());
}

// Pairs a preset, called through a member pointer, with the options to read afterwards. Options
// missing from the list are not checked for that preset.
struct PresetCase {
    void (MainWndSettings::*preset)();
    std::vector<std::pair<const char*, const char*>> expect;
};

TEST_F(GrabSettings, PresetsSetTheirValues) {
    // The presets run in this order on one dialog, so each must undo what an earlier one set. Web
    // TV turns sound off and shrinks the picture, for instance, and Defaults has to bring back
    // do_sound 1 and 640 by 480.
    const PresetCase cases[] = {
        {&MainWndSettings::presetHiQ,
         {{"width", "768"},
          {"height", "576"},
          {"do_trace", "1"},
          {"do_sync", "1"},
          {"grab_file_fmt", "pmm-best"},
          {"soundrate", "44100"},
          {"sleeptime", ""},
          {"conv_file_fmt", "mpeg-1"},
          {"quality", "50"}}},
        {&MainWndSettings::presetLowS,
         {{"width", "320"},
          {"height", "240"},
          {"quality", "35"},
          {"lowdisk", "1"},
          {"grab_file_fmt", "pmm-good"},
          {"conv_file_fmt", "mpeg-1"}}},
        {&MainWndSettings::presetWebTV,
         {{"width", "320"},
          {"height", "240"},
          {"do_sound", "0"},
          {"grab_file_fmt", "jpg"},
          {"sleeptime", "1"},
          {"grabname", "webtv.jpg"},
          {"conv_file_fmt", ""},
          {"lowdisk", "1"}}},
        {&MainWndSettings::presetDefaults,
         {{"width", "640"},
          {"height", "480"},
          {"limit", ""},
          {"skip", ""},
          {"sleeptime", ""},
          {"do_sound", "1"},
          {"grab_file_fmt", "pmm-good"},
          {"soundchannels", "2"},
          {"soundbits", "16"},
          {"grabname", "output.pmm"},
          {"conv_file_fmt", ""},
          {"quality", "50"},
          {"lowdisk", "0"}}},
    };
    // Starts from a switched-on limit of 900, so that Defaults has to switch it off and also put
    // 250 back into the field.
    dialog.setOption("limit", "900");
    dialog.setOption("grablog", "x.log");
    for (const PresetCase& c : cases) {
        (dialog.*c.preset)();
        for (auto [name, value] : c.expect)
            EXPECT_EQ(get(name), value) << name;
    }
    // Default leaves the fields ready for when the user switches them on.
    EXPECT_EQ(dialog.grab->LimitLineEdit->text(), "250");
    // These fields are read directly, because the options behind them read as empty while they are
    // switched off.
    EXPECT_EQ(dialog.grab->LineEdit_18->text(), "-1");
    EXPECT_EQ(dialog.grab->SleepLineEdit->text(), "1");
    // Conversion is off after Defaults, yet the MPEG-1 choice has to be selected for when it is
    // turned on.
    EXPECT_TRUE(dialog.mpeg->M1RadioButton->isChecked());
}

} // namespace
