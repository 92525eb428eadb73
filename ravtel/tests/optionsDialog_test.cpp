// The options pages on their settings copies: each control's mapping to
// its setting, the quality box following the format, a size no row has,
// the mixer page's channel list and test slider on the simulated mixers.
#include "mixer.h"
#include "ofullscreen.h"
#include "ogeneral.h"
#include "omixdev.h"
#include "osnapshot.h"
#include "rcfile.h"
#include "simulatedCards.h"
#include "testApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives each test fresh settings to load into a page. The pages work on a copy, so a test compares
// page.data() with the settings to see what has changed.
class OptionsPages : public testing::Test {
  protected:
    void SetUp() override {
        ensureApp();
        // Must come before the rcfile is built, so that the user's own configuration is left out
        // of it.
        setenv("XDG_CONFIG_HOME", qPrintable(home.path()), 1);
        settings = std::make_unique<rcfile>();
    }
    QTemporaryDir home;
    std::unique_ptr<rcfile> settings;
};

// Several settings are not stored as the control shows them. The channel box stands for any
// ol_channel that is not -1, and once switched off and on again it gives 0, as the old 5 is gone.
// A list row is stored plus one, so row 3 becomes 4, and the tooltip box is stored inverted.
TEST_F(OptionsPages, GeneralPageMappings) {
    ogeneral page(nullptr);
    settings->ol_channel = 5;
    settings->posOfChannelBox = 3;
    settings->ol_tooltips = 1;
    page.setData(settings.get());
    EXPECT_TRUE(page.activeChannelBox()->isChecked());
    EXPECT_EQ(page.data().ol_channel, 5); // shown on, kept as it was
    EXPECT_EQ(page.positionList()->currentText(), "upper right");
    EXPECT_FALSE(page.positionList()->isEnabled());
    page.activeChannelBox()->setChecked(false);
    EXPECT_EQ(page.data().ol_channel, -1);
    page.activeChannelBox()->setChecked(true);
    EXPECT_EQ(page.data().ol_channel, 0);
    page.autoposSLOT(3);
    EXPECT_EQ(page.data().posOfChannelBox, 4);
    EXPECT_EQ(page.data().autoplaceChannelBox, 1);
    page.c_tooltipsSLOT(true);
    EXPECT_EQ(page.data().ol_tooltips, 0);
    page.captureSLOT(false);
    EXPECT_EQ(page.data().capture, 0);
    EXPECT_EQ(settings->capture, 1); // nothing reaches the settings before OK
}

TEST_F(OptionsPages, SnapshotPageFormatSizeAndDirectory) {
    osnapshot page(nullptr);
    settings->ss_format = 1;
    settings->ss_quality = 500; // out of range: the format's default
    // No row of the size list matches, yet the size must survive loading and saving unless the
    // user picks another.
    settings->ss_width = 352, settings->ss_height = 288;
    settings->ss_fixed = 0;
    settings->ss_prefix = "/pictures/";
    page.setData(settings.get());
    EXPECT_EQ(page.data().ss_quality, 75);
    EXPECT_EQ(page.data().ss_width, 352); // no row has it: it stays
    EXPECT_FALSE(page.sizeList()->isEnabled());
    page.imageformatSLOT(0);
    EXPECT_FALSE(page.qualityBox()->isEnabled());
    EXPECT_EQ(page.data().ss_format, 0);
    // This 40 is lost at once: choosing format 1 puts its default of 75 back.
    page.newQualitySLOT(40);
    page.imageformatSLOT(1);
    EXPECT_TRUE(page.qualityBox()->isEnabled());
    EXPECT_EQ(page.data().ss_quality, 75);
    page.buttonSLOT(1);
    EXPECT_TRUE(page.sizeList()->isEnabled());
    EXPECT_EQ(page.data().ss_fixed, 1);
    page.thesizeSLOT(5);
    EXPECT_EQ(page.data().ss_width, 640);
    EXPECT_EQ(page.data().ss_height, 480);
    EXPECT_EQ(page.getDirectory(), "/pictures/");
    // The directory is cut to 1023 characters, whatever length is typed.
    page.imagenameSLOT(QString(2000, 'x'));
    EXPECT_EQ(page.getDirectory().size(), 1023);
}

TEST_F(OptionsPages, ScreenPageMappings) {
    // The page takes the mode list by pointer, so the list is declared first and outlives the
    // page.
    QStringList none;
    ofullscreen page(nullptr, &none);
    settings->fs_switch_res = 0;
    page.setData(settings.get());
    EXPECT_EQ(page.data().fs_switch_res, 1);
    EXPECT_EQ(page.resolutionList()->currentText(), "<empty>");
    EXPECT_FALSE(page.resolutionList()->isEnabled());
    // Button 1 selects ratio 1; the other ids tried, 0 and the unknown 7, both end at 2.
    const struct { int id, ratio; } ratios[] = {{1, 1}, {0, 2}, {7, 2}};
    for (const auto& r : ratios) {
        page.buttonSLOT(r.id);
        EXPECT_EQ(page.data().aspect_ratio, r.ratio) << r.id;
    }
    // The box is stored as 2 or 0, not as 1 or 0.
    page.osdispSLOT(true);
    EXPECT_EQ(page.data().fs_infooverlay, 2);
    page.osdispSLOT(false);
    EXPECT_EQ(page.data().fs_infooverlay, 0);
    page.whattofixSLOT(2);
    EXPECT_EQ(page.data().fixar, 2);
    QStringList modes{"1024 x 768", "800 x 600"};
    ofullscreen withModes(nullptr, &modes);
    withModes.resSLOT(1);
    EXPECT_EQ(withModes.data().fs_res, 1);
}

// Unlike a mere settings page, this one acts on the mixer it was given: choosing a channel
// switches tv at once, and the test slider sets its level. Names match regardless of case, and an
// unknown name gives 255, which leaves tv without a channel.
TEST_F(OptionsPages, MixerPageChannelsAndTestSlider) {
    mixer tv("/dev/mixer-cdmono", 255, true);
    omixdev page(nullptr, &tv, true);
    // Line In, Microphone and CD can record on this card.
    ASSERT_EQ(page.sourceList()->count(), 3);
    EXPECT_EQ(page.sourceList()->itemText(2), "CD");
    settings->mixerDevice = 12; // not listed: the first one is taken
    settings->vol_right = 33;
    settings->use_master_volume = 1;
    page.setData(settings.get());
    EXPECT_EQ(page.data().mixerDevice, 6);
    EXPECT_EQ(page.testSlider()->value(), 33);
    // The box is stored inverted: checked gives 0.
    page.masterVolSLOT(true);
    EXPECT_EQ(page.data().use_master_volume, 0);
    page.mixDeviceSLOT("cd");
    EXPECT_EQ(page.data().mixerDevice, 8);
    EXPECT_EQ(tv.getChannel(), 8);
    page.testSlider()->setValue(64);
    EXPECT_EQ(tv.volume(VOL_LEFT), 64);
    page.mixDeviceSLOT("no such");
    EXPECT_EQ(page.data().mixerDevice, 255);
    EXPECT_EQ(tv.getChannel(), 255); // no channel: level writes are ignored

    mixer none("/dev/no-mixer", 255, true);
    // The masks are shared by all mixers, so they are cleared by hand, and before the page is
    // built, as it fills its list on construction. The list then holds a single placeholder row.
    mixer::devMask = mixer::recMask = 0;
    omixdev empty(nullptr, &none, false);
    ASSERT_EQ(empty.sourceList()->count(), 1);
    EXPECT_EQ(empty.sourceList()->itemText(0), "<empty>");
}

} // namespace
